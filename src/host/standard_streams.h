// The three standard streams made sure at start-up. A program started with
// one of them closed (`drvn ... <&-`, a careless scheduler) would get the
// first file it opens under that number: RENEGADE.DAT read as the keys, the
// screen written into the list, the diagnostics into a temporary file.
#pragma once

namespace drvn::platform {

// Opens the null device on each of standard input, output and error that
// is not open (POSIX descriptors 0 to 2; nothing to do on Windows, where a
// missing standard handle is no number a file can take). Call it first.
void OpenClosedStandardStreams();

}  // namespace drvn::platform
