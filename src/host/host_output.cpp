// The terminal's colour sequences for the streaming jobs, as the terminal
// presenter sends them.
#include "host/host_output.h"

#include "terminal/terminal_presenter.h"

namespace drvn::platform {

std::string TerminalAttribute(unsigned char attribute) { return TerminalPresenter::AttributeSgr(attribute); }
std::string TerminalReset() { return "\x1b[0m"; }

}  // namespace drvn::platform
