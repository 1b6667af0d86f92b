// The console control handler. Windows calls it on a thread of its own, so
// it only sets the break (lock-free) or gives the console back and removes
// files (calls that are safe on any thread).
#include "host/windows/control_handler.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "host/windows/break_event.h"
#include "host/windows/console_input.h"
#include "host/windows/console_screen.h"

namespace drvn::platform::windows {
namespace {

std::atomic<void (*)()> DiscardFiles = nullptr;

void GiveConsoleBack() {
  GiveConsoleBackNow();
  RestoreInputModesNow();
}

BOOL WINAPI OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      SignalBreak();
      return TRUE;
    default:
      // The window is closing, or the session ends: Windows ends the process
      // when this returns.
      GiveConsoleBack();
      if (void (*discard)() = DiscardFiles.load(); discard != nullptr) discard();
      return FALSE;
  }
}

// An exit() that bypasses the session's end still gives the console back;
// after the end there is nothing held and this does nothing.
void GiveBackAtExit() { GiveConsoleBack(); }

}  // namespace

void ControlHandler::Install(void (*discardFiles)()) {
  DiscardFiles = discardFiles;
  installed_ = SetConsoleCtrlHandler(OnControlEvent, TRUE) != 0;
  std::atexit(GiveBackAtExit);
}

void ControlHandler::Uninstall() {
  if (installed_) SetConsoleCtrlHandler(OnControlEvent, FALSE);
  installed_ = false;
  DiscardFiles = nullptr;
}

bool ControlHandler::TakeResize() { return ConsoleInput::TakeResize(); }

bool ControlHandler::ChangePending() const { return ConsoleInput::ResizePending(); }

}  // namespace drvn::platform::windows
