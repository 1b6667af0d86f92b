// --view: shows a pipe-coded display file (the list file, a header or a
// footer) the way the BBS shows it to its callers, in the colour scheme the
// BBS makes for a board without SCHEME.DAT (the 1.20 line's).
#pragma once

#include <string>
#include <string_view>

#include "dosfiles/dos_name.h"
#include "values/diagnostics.h"

namespace drvn {

// Writes the file to standard output: on a terminal with its pipe colours
// obeyed and code page 437 as UTF-8, a screen at a time (%PA and a full
// screen wait for a key; q or Esc stops); otherwise (or with plain) the whole
// file as text with the codes removed. Returns the exit code: 0, 1 when the
// file cannot be read (the reason in diagnostics), 255 after Ctrl-C.
int ViewDisplayFile(const platform::DosFiles& files, std::string_view dosName, bool plain,
                    platform::Diagnostics& diagnostics);

// --view FILE with --html OUT and --ans OUT (either or both): writes the
// display file as a web page and as an ANSI file to the host paths instead
// of showing it. Returns 0, 1 when the file cannot be read, or the DOS error
// number when a form cannot be written (with its "Runtime error N" line in
// runtimeErrorLine); the reason goes to diagnostics.
int WriteDisplayForms(const platform::DosFiles& files, std::string_view dosName, std::string_view htmlFile,
                      std::string_view ansFile, platform::Diagnostics& diagnostics,
                      std::string& runtimeErrorLine);

}  // namespace drvn
