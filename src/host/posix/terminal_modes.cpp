// Standard input's terminal modes for the run.
#include "host/posix/terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace drvn::platform::posix {
namespace {

// Read by the signal handlers.
struct SignalReachable {
  volatile std::sig_atomic_t changed = 0;  // saved must be put back
  termios saved{};
  termios run{};
};
SignalReachable Modes;

}  // namespace

PosixTerminalModes::PosixTerminalModes() : inputIsTerminal_(isatty(STDIN_FILENO) != 0) {}

void PosixTerminalModes::SetRunModes() {
  if (tcgetattr(STDIN_FILENO, &Modes.saved) != 0) {
    return;
  }
  Modes.run = Modes.saved;
  Modes.run.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  Modes.run.c_lflag |= ISIG;
  Modes.run.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
  Modes.run.c_cc[VMIN] = 1;
  Modes.run.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &Modes.run) == 0) {
    Modes.changed = 1;
  }
}

void PosixTerminalModes::Restore() {
  RestoreSavedModesNow();
  Modes.changed = 0;
}

void RestoreSavedModesNow() {
  if (Modes.changed != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &Modes.saved);
  }
}

void ReapplyRunModesNow() {
  if (Modes.changed != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &Modes.run);
  }
}

}  // namespace drvn::platform::posix
