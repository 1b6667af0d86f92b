// Plain access to the host's standard output, for the
// jobs that stream text instead of drawing the page (--view), and the one
// check whether standard output is a terminal to draw on. The host's
// implementations are in posix/host_output.cpp and windows/host_output.cpp.
#pragma once

#include <string>
#include <string_view>

namespace drvn::platform {

// Standard output is a terminal that can show colours and be drawn on (TERM
// set, not "dumb").
bool StandardOutputIsTerminal();
// Standard error is a terminal (a person reads it), not a log or a pipe.
bool StandardErrorIsTerminal();
void WriteStandardOutput(std::string_view bytes);
// The SGR sequence for an attribute byte, as the terminal presenter sends it.
std::string TerminalAttribute(unsigned char attribute);
std::string TerminalReset();

}  // namespace drvn::platform
