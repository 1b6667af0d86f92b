// The process-wide console state over the text page.
#include "platform/console.h"

#include <csignal>
#include <ctime>

#include "platform/run_end.h"

namespace drvn::platform {
namespace {

TextPage ThePage;
// Set by the SIGINT handler.
volatile std::sig_atomic_t BreakFlag = 0;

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

long long CoarseNowNs() {
  timespec ts{};
#ifdef CLOCK_MONOTONIC_COARSE
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
#else
  clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

void ShowFrame() {
  Frames.presenter->Show(ThePage);
  Frames.shownVersion = ThePage.version;
  Frames.lastFrameNs = CoarseNowNs();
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
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000L};
  while (nanosleep(&ts, &ts) != 0) {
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
  if (CoarseNowNs() - Frames.lastFrameNs >= FrameIntervalNs) {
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
