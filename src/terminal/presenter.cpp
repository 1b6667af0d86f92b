// The pacing of a presenter's frames: a frame only when the page changed, and
// while the run writes, at most about 60 a second.
#include "terminal/presenter.h"

#include "terminal/host_clock.h"

namespace drvn::platform {
namespace {

// The clock is looked at once per this many changes of the page, not for
// every character: a progress bar redraw makes about 43.
constexpr std::uint64_t ChangesPerClockCheck = 32;

constexpr long long FrameIntervalNs = 1'000'000'000LL / 60;

}  // namespace

void Presenter::ShowIfDue(const TextPage& page) {
  if (page.version == shownVersion_ || page.version - clockCheckedVersion_ < ChangesPerClockCheck ||
      !ShowsFrames()) {
    return;
  }
  clockCheckedVersion_ = page.version;
  if (SteadyNowNs() - lastFrameNs_ >= FrameIntervalNs) {
    ShowFrame(page);
  }
}

void Presenter::ShowIfChanged(const TextPage& page) {
  if (ShowsFrames() && (page.version != shownVersion_ || WantsFrame())) {
    ShowFrame(page);
  }
}

void Presenter::ShowFrame(const TextPage& page) {
  Show(page);
  shownVersion_ = page.version;
  lastFrameNs_ = SteadyNowNs();
}

}  // namespace drvn::platform
