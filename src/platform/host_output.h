// Plain access to the host's standard output and to whole files, for the
// jobs that stream text instead of drawing the page (--view), and the one
// check whether standard output is a terminal to draw on. The host's
// implementation is in posix/host_output.cpp.
#pragma once

#include <string>
#include <string_view>

namespace drvn::platform {

// Standard output is a terminal that can show colours and be drawn on (TERM
// set, not "dumb").
bool StandardOutputIsTerminal();
void WriteStandardOutput(std::string_view bytes);
// Reads a whole file by its DOS name; 0 or the DOS error number.
int ReadWholeFile(std::string_view dosName, std::string& bytes);
// The SGR sequence for an attribute byte, as the terminal presenter sends it.
std::string TerminalAttribute(unsigned char attribute);
std::string TerminalReset();

}  // namespace drvn::platform
