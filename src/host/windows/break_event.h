// The event that Ctrl-C and Ctrl-Break set besides the console's break flag,
// so that a wait for keys or a delay ends at once instead of at its timeout.
#pragma once

namespace drvn::platform::windows {

// A manual-reset event (a Win32 HANDLE), made at first use.
void* BreakEvent();
// Raises the console's break and sets the event; safe on any thread.
void SignalBreak();
// Whether the event was set, resetting it.
bool TakeBreakEvent();

}  // namespace drvn::platform::windows
