// The console's control events as the session needs them: Ctrl-C and
// Ctrl-Break are a break (the run writes "^C" and ends with 255, giving the
// console back on its way out), closing the console window, logging off and
// shutting down give the console back and remove the pending temporary files
// before Windows ends the process. A window-size event, which comes with the
// console's input, is noticed for the next frame; there is no stop and resume.
#pragma once

#include "terminal/signal_watch.h"

namespace drvn::platform::windows {

class ControlHandler final : public SignalWatch {
 public:
  // discardFiles may run on the control handler's thread.
  void Install(void (*discardFiles)()) override;
  void Uninstall() override;
  bool TakeResize() override;
  bool TakeResume() override { return false; }
  bool ChangePending() const override;

 private:
  bool installed_ = false;
};

}  // namespace drvn::platform::windows
