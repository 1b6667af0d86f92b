// The six-line configuration file named with /C.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dosfiles/dos_name.h"
#include "dosfiles/text_reader.h"
#include "driver/run_settings.h"
#include "values/diagnostics.h"

namespace drvn {

// Reads and checks the configuration file named by configPath; a bad
// configuration ends the run through the error report. What the sysop
// should know of a file that is read all the same goes to diagnostics.
void ReadConfiguration(const platform::DosFiles& files, RunSettings& settings,
                       platform::Diagnostics& diagnostics);
// The warning for a sysop's text file that began with a UTF-8 byte-order
// mark, which was skipped.
std::string ByteOrderMarkNote(std::string_view fileName);
// The count on line 5: bytes of 20h or below skipped across line ends, a
// token of at most 32 bytes, decimal or "$" hexadecimal with a sign; 0 at
// the end of the file; anything else is the I/O-error stop with 106, naming
// fileName.
std::int32_t ReadConfigNumber(platform::TextReader& reader, std::string_view fileName = {});

}  // namespace drvn
