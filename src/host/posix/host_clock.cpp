// The steady clock and the sleep on POSIX: a signal (SIGINT) ends nanosleep
// early, so a break is seen at once.
#include "terminal/host_clock.h"

#include <ctime>

namespace drvn::platform {

constexpr long long NsPerSecond = 1'000'000'000LL;

long long SteadyNowNs() {
  timespec ts{};
#ifdef CLOCK_MONOTONIC_COARSE
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
#else
  clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return static_cast<long long>(ts.tv_sec) * NsPerSecond + ts.tv_nsec;
}

bool SleepUninterrupted(long long& nanosecondsLeft) {
  timespec ts{static_cast<time_t>(nanosecondsLeft / NsPerSecond),
              static_cast<long>(nanosecondsLeft % NsPerSecond)};
  if (nanosleep(&ts, &ts) == 0) {
    nanosecondsLeft = 0;
    return true;
  }
  nanosecondsLeft = static_cast<long long>(ts.tv_sec) * NsPerSecond + ts.tv_nsec;
  return false;
}

}  // namespace drvn::platform
