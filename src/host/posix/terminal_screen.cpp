// Standard output as the terminal the page is drawn on.
#include "host/posix/terminal_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include "host/posix/write_all.h"

namespace drvn::platform::posix {
namespace {

// Sent on every end while the terminal is held. Fixed bytes, so that a
// signal handler can send them with one write().
constexpr char GiveBackBytes[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1003l\x1b[?1006l\x1b[?1000l";

constexpr int DefaultColumns = 80;
constexpr int DefaultRows = 25;

// Read by the signal handlers.
struct SignalReachable {
  volatile std::sig_atomic_t held = 0;  // the give-back bytes are due at the end
};
SignalReachable Screen;

}  // namespace

void PosixTerminalScreen::Write(std::string_view bytes) {
  // A closed or broken output: nothing more can be shown.
  [[maybe_unused]] const int failure = WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void PosixTerminalScreen::Size(int& columns, int& rows) const {
  winsize size{};
  columns = DefaultColumns;
  rows = DefaultRows;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
}

void PosixTerminalScreen::Hold() { Screen.held = 1; }

void PosixTerminalScreen::GiveBack() {
  SendGiveBackBytesNow();
  Screen.held = 0;
}

void SendGiveBackBytesNow() {
  if (Screen.held != 0) {
    [[maybe_unused]] const int failure = WriteAll(STDOUT_FILENO, GiveBackBytes, sizeof GiveBackBytes - 1);
  }
}

}  // namespace drvn::platform::posix
