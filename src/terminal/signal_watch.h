// The process's signals as the session needs them: Ctrl-C is a break, a stop
// and a fatal signal give the terminal back first, and a resize or a resume
// is noticed for the next frame. The host's implementations are in
// posix/signal_handlers.h and windows/control_handler.h.
#pragma once

namespace drvn::platform {

class SignalWatch {
 public:
  virtual ~SignalWatch() = default;
  // discardFiles runs before a fatal signal ends the process; it must be
  // async-signal-safe.
  virtual void Install(void (*discardFiles)()) = 0;
  // The handlers that were there before Install.
  virtual void Uninstall() = 0;
  // Whether the terminal was resized, or the process resumed after a stop,
  // since the last look; the look clears it.
  virtual bool TakeResize() = 0;
  virtual bool TakeResume() = 0;
  // Whether either is waiting to be taken.
  virtual bool ChangePending() const = 0;
};

}  // namespace drvn::platform
