// --view: shows a pipe-coded display file (the list file, a header or a
// footer) the way the BBS shows it to its callers.
#pragma once

#include <string>
#include <string_view>

#include "platform/diagnostics.h"
#include "platform/dos_name.h"

namespace drvn {

// Writes the file to standard output: on a terminal with its pipe colours
// obeyed and code page 437 as UTF-8, a screen at a time (%PA and a full
// screen wait for a key; q or Esc stops); otherwise (or with plain) the whole
// file as text with the codes removed. Returns the exit code: 0, 1 when the
// file cannot be read (the reason in diagnostics), 255 after Ctrl-C.
int ViewDisplayFile(const platform::DosFiles& files, std::string_view dosName, bool plain,
                    platform::Diagnostics& diagnostics);

// --view FILE --html OUT: writes the display file as a web page to the host
// path instead of showing it. Returns 0, 1 when the file cannot be read, or
// the DOS error number when the page cannot be written (with its "Runtime
// error N" line in runtimeErrorLine); the reason goes to diagnostics.
int WriteDisplayPage(const platform::DosFiles& files, std::string_view dosName, std::string_view htmlFile,
                     platform::Diagnostics& diagnostics, std::string& runtimeErrorLine);

}  // namespace drvn
