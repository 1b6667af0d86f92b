// The process-wide console state over the text page.
#include "terminal/text_console.h"

#include <atomic>

#include "terminal/host_clock.h"
#include "terminal/run_end.h"

namespace drvn::platform {
namespace {

// The console: the text page everything is drawn into, and the presenter that
// shows it (the session's; none before the session starts, and in most tests).
// Every write reaches the presenter from here, so that a running scan is seen.
struct ConsoleState {
  TextPage page;
  Presenter* presenter = nullptr;
};
ConsoleState TheConsole;

// Set by the SIGINT handler, or by the thread that Windows runs its console
// control handler on; lock-free, so a signal handler may set it.
std::atomic<int> BreakFlag = 0;
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

TextPage& Page() { return TheConsole.page; }

void ClearScreen() {
  CheckBreak();
  TheConsole.page.Clear();
}

void WriteChar(std::uint8_t ch) {
  CheckBreak();
  TheConsole.page.Write(ch);
  PresentIfDue();
}

void WriteText(std::string_view text) {
  CheckBreak();
  TheConsole.page.Write(text);
  PresentIfDue();
}

void StoreCell(int index, Cell cell) { TheConsole.page.Store(index, cell); }

void SetAttribute(std::uint8_t attribute) {
  if (TheConsole.page.attribute != attribute) {
    TheConsole.page.attribute = attribute;
    ++TheConsole.page.version;
  }
}
std::uint8_t Attribute() { return TheConsole.page.attribute; }

void MoveCursor(int column, int row) { TheConsole.page.MoveCursor(column, row); }

void SetCursorShown(bool shown) {
  TheConsole.page.cursorVisible = shown;
  ++TheConsole.page.version;
}

void DelayMs(unsigned milliseconds) {
  long long left = static_cast<long long>(milliseconds) * 1'000'000LL;
  while (!SleepUninterrupted(left)) {
    CheckBreak();
  }
}

void RequestBreak() { BreakFlag = 1; }
bool BreakPending() { return BreakFlag != 0; }

void CheckBreak() {
  if (BreakFlag != 0) {
    BreakFlag = 0;
    TheConsole.page.Write("^C\r\n");
    EndRun(ExitCode::Stopped);
  }
}

void SetPresenter(Presenter* presenter) {
  TheConsole.presenter = presenter;
  if (presenter != nullptr) presenter->ForgetShownFrame();
}

Presenter* CurrentPresenter() { return TheConsole.presenter; }

bool PresenterShowsFrames() { return TheConsole.presenter != nullptr && TheConsole.presenter->ShowsFrames(); }

void PresentIfDue() {
  if (TheConsole.presenter != nullptr) TheConsole.presenter->ShowIfDue(TheConsole.page);
}

void PresentNow() {
  if (TheConsole.presenter != nullptr) TheConsole.presenter->ShowIfChanged(TheConsole.page);
}

void ResetConsole() {
  // The change count goes on rising, so nothing that remembered a count from
  // before takes the fresh page for the old one.
  const std::uint64_t version = TheConsole.page.version + 1;
  TheConsole.page = TextPage{};
  TheConsole.page.version = version;
  BreakFlag = 0;
  if (TheConsole.presenter != nullptr) TheConsole.presenter->ForgetShownFrame();
}

}  // namespace drvn::platform
