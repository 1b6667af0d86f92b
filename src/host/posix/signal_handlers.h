// The POSIX signal handlers of a run: SIGINT a break, SIGTSTP and the fatal
// signals give the terminal back first (its modes and its screen), SIGWINCH
// and SIGCONT noticed for the next frame, SIGPIPE ignored. An exit() that
// bypasses the session's end gives the terminal back too.
#pragma once

#include <array>
#include <csignal>
#include <memory>

#include "terminal/signal_watch.h"

namespace drvn::platform::posix {

class PosixSignalHandlers final : public SignalWatch {
 public:
  static constexpr std::size_t HandledCount = 13;

  void Install(void (*discardFiles)()) override;
  void Uninstall() override;
  bool TakeResize() override;
  bool TakeResume() override;
  bool ChangePending() const override;

 private:
  void InstallOne(std::size_t index, void (*handler)(int), int flags);

  std::array<struct sigaction, HandledCount> previous_{};
  std::array<bool, HandledCount> installed_{};
  // A stack of its own for the fatal-signal handler, so that a stack
  // overflow still gives the terminal back.
  std::unique_ptr<char[]> alternateStack_;
  bool haveAlternateStack_ = false;
};

}  // namespace drvn::platform::posix
