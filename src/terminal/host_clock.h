// The host's clock and sleep as the console paces frames and delays: a
// steady clock read cheaply, and a sleep that a break (Ctrl-C) cuts short.
// The host's implementations are in posix/host_clock.cpp and
// windows/host_clock.cpp.
#pragma once

namespace drvn::platform {

// Nanoseconds on a clock that never goes back (coarse where the host has a
// cheaper coarse clock): for pacing frames, not for measuring.
long long SteadyNowNs();

// Sleeps for nanosecondsLeft. False when something (a break, another signal)
// cut the sleep short; nanosecondsLeft then holds what was left of it.
bool SleepUninterrupted(long long& nanosecondsLeft);

}  // namespace drvn::platform
