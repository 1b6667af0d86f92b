// The terminal on standard output: frames written to it, its size from the
// kernel, and the bytes that give it back, sendable from a signal handler.
#pragma once

#include "terminal/terminal_screen.h"

namespace drvn::platform::posix {

class PosixTerminalScreen final : public TerminalScreen {
 public:
  void Write(std::string_view bytes) override;
  void Size(int& columns, int& rows) const override;
  void Hold() override;
  void GiveBack() override;
};

// Sends the give-back bytes when the terminal is held; async-signal-safe.
void SendGiveBackBytesNow();

}  // namespace drvn::platform::posix
