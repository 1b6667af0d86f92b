// The break event.
#include "host/windows/break_event.h"

#include <windows.h>

#include "terminal/text_console.h"

namespace drvn::platform::windows {

void* BreakEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void SignalBreak() {
  RequestBreak();
  SetEvent(BreakEvent());
}

bool TakeBreakEvent() {
  if (WaitForSingleObject(BreakEvent(), 0) != WAIT_OBJECT_0) return false;
  ResetEvent(BreakEvent());
  return true;
}

}  // namespace drvn::platform::windows
