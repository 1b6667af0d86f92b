// Plain access to the host's standard output and to whole files, for the
// jobs that stream text instead of drawing the page (--view).
#pragma once

#include <string>
#include <string_view>

namespace drvn::platform {

// Standard output is a terminal that can show colours (TERM set, not "dumb").
bool StandardOutputIsTerminal();
void WriteStandardOutput(std::string_view bytes);
// The SGR sequence for an attribute byte, as the terminal presenter sends it.
std::string TerminalAttribute(unsigned char attribute);
std::string TerminalReset();

}  // namespace drvn::platform
