// The input modes of the terminal that keys are typed at, as the session
// needs them. The host's implementations are in posix/terminal_modes.h and
// windows/console_input.h.
#pragma once

namespace drvn::platform {

class TerminalModes {
 public:
  virtual ~TerminalModes() = default;
  // Whether keys come from a terminal (and not a pipe or a file).
  virtual bool InputIsTerminal() const = 0;
  // Keys read one by one as they are typed and never echoed, so that typing
  // cannot garble the screen; Ctrl-C still a break. Enter arrives as CR and
  // Ctrl-S / Ctrl-Q as keys, as on the PC.
  virtual void SetRunModes() = 0;
  // The modes as they were before SetRunModes.
  virtual void Restore() = 0;
};

}  // namespace drvn::platform
