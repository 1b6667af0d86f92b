// The process-wide console state over the text page.
#include "platform/console.h"

#include <atomic>

#include "platform/host_clock.h"
#include "platform/run_end.h"

namespace drvn::platform {
namespace {

TextPage ThePage;
// Set by the SIGINT handler, or by the thread that Windows runs its console
// control handler on; lock-free, so a signal handler may set it.
std::atomic<int> BreakFlag = 0;
static_assert(std::atomic<int>::is_always_lock_free);

// The presenter and the pacing of its frames.
struct FramePacer {
  Presenter* presenter = nullptr;
  bool framesWanted = false;  // a presenter that shows frames as the run goes on
  std::uint64_t shownVersion = ~std::uint64_t{0};
  std::uint64_t clockCheckedVersion = 0;
  long long lastFrameNs = 0;
};
FramePacer Frames;

// The clock is looked at once per this many changes of the page, not for
// every character: a progress bar redraw makes about 43.
constexpr std::uint64_t ChangesPerClockCheck = 32;

constexpr long long FrameIntervalNs = 1'000'000'000LL / 60;

void ShowFrame() {
  Frames.presenter->Show(ThePage);
  Frames.shownVersion = ThePage.version;
  Frames.lastFrameNs = SteadyNowNs();
}

}  // namespace

TextPage& Page() { return ThePage; }

void ClearScreen() {
  CheckBreak();
  ThePage.Clear();
}

void WriteChar(std::uint8_t ch) {
  CheckBreak();
  ThePage.Write(ch);
  PresentIfDue();
}

void WriteText(std::string_view text) {
  CheckBreak();
  ThePage.Write(text);
  PresentIfDue();
}

void StoreCell(int index, Cell cell) { ThePage.Store(index, cell); }

void SetAttribute(std::uint8_t attribute) {
  if (ThePage.attribute != attribute) {
    ThePage.attribute = attribute;
    ++ThePage.version;
  }
}
std::uint8_t Attribute() { return ThePage.attribute; }

void MoveCursor(int column, int row) { ThePage.MoveCursor(column, row); }

void SetCursorShown(bool shown) {
  ThePage.cursorVisible = shown;
  ++ThePage.version;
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
    ThePage.Write("^C\r\n");
    EndRun(255);
  }
}

void SetPresenter(Presenter* presenter) {
  Frames.presenter = presenter;
  Frames.framesWanted = presenter != nullptr && presenter->ShowsFrames();
  Frames.shownVersion = ~std::uint64_t{0};
}

Presenter* CurrentPresenter() { return Frames.presenter; }

bool PresenterShowsFrames() { return Frames.framesWanted; }

void PresentIfDue() {
  if (!Frames.framesWanted || ThePage.version == Frames.shownVersion ||
      ThePage.version - Frames.clockCheckedVersion < ChangesPerClockCheck) {
    return;
  }
  Frames.clockCheckedVersion = ThePage.version;
  if (SteadyNowNs() - Frames.lastFrameNs >= FrameIntervalNs) {
    ShowFrame();
  }
}

void PresentNow() {
  if (Frames.framesWanted && (ThePage.version != Frames.shownVersion || Frames.presenter->WantsFrame())) {
    ShowFrame();
  }
}

void ResetConsole() {
  // The change count goes on rising, so nothing that remembered a count from
  // before takes the fresh page for the old one.
  const std::uint64_t version = ThePage.version + 1;
  ThePage = TextPage{};
  ThePage.version = version;
  BreakFlag = 0;
  Frames.shownVersion = ~std::uint64_t{0};
}

}  // namespace drvn::platform
