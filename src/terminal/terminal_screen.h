// The terminal that the page is drawn on, as the session needs it: bytes to
// it, its size, and giving it back as it was. The host's implementations are
// in posix/terminal_screen.h and windows/console_screen.h.
#pragma once

#include "terminal/terminal_writer.h"

namespace drvn::platform {

class TerminalScreen : public TerminalWriter {
 public:
  // The size in cells; 80 x 25 when the terminal does not say.
  virtual void Size(int& columns, int& rows) const = 0;
  // From now on every end of the process gives the terminal back, a fatal
  // signal and a stop too.
  virtual void Hold() = 0;
  // Gives the held terminal back now: attributes reset, cursor shown, line
  // wrapping on, mouse reporting off.
  virtual void GiveBack() = 0;
};

}  // namespace drvn::platform
