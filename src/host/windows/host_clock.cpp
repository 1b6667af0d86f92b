// The steady clock and the sleep on Windows: the sleep waits on the break
// event, so Ctrl-C ends it at once.
#include "terminal/host_clock.h"

#include <windows.h>

#include "host/windows/break_event.h"

namespace drvn::platform {

long long SteadyNowNs() { return static_cast<long long>(GetTickCount64()) * 1'000'000LL; }

bool SleepUninterrupted(long long& nanosecondsLeft) {
  const ULONGLONG start = GetTickCount64();
  const long long milliseconds = (nanosecondsLeft + 999'999) / 1'000'000;
  if (WaitForSingleObject(windows::BreakEvent(), static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
    nanosecondsLeft = 0;
    return true;
  }
  windows::TakeBreakEvent();
  const long long slept = static_cast<long long>(GetTickCount64() - start) * 1'000'000LL;
  nanosecondsLeft = slept >= nanosecondsLeft ? 0 : nanosecondsLeft - slept;
  return false;
}

}  // namespace drvn::platform
