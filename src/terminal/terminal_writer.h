// Bytes to the terminal that is drawn on and typed at: the presenter's frames,
// the mouse mode switches. The host's implementations are the terminal
// screens (posix/terminal_screen.h, windows/console_screen.h) and, for the
// mouse mode on Windows, windows/console_input.h.
#pragma once

#include <string_view>

namespace drvn::platform {

class TerminalWriter {
 public:
  virtual ~TerminalWriter() = default;
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace drvn::platform
