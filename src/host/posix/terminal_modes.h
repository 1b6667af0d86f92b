// The termios modes of standard input while the run reads keys from it, and
// putting them back, also from a signal handler.
#pragma once

#include "terminal/terminal_modes.h"

namespace drvn::platform::posix {

class PosixTerminalModes final : public TerminalModes {
 public:
  PosixTerminalModes();

  bool InputIsTerminal() const override { return inputIsTerminal_; }
  void SetRunModes() override;
  void Restore() override;

 private:
  bool inputIsTerminal_;
};

// The modes from before the run (a stop, a fatal signal, an exit), and the
// run's modes again (a resume); both only while the run's modes are set, and
// both async-signal-safe.
void RestoreSavedModesNow();
void ReapplyRunModesNow();

}  // namespace drvn::platform::posix
