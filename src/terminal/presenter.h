// What shows the text page to a person: the terminal presenter draws it on a
// terminal as it changes, the plain presenter prints the final screen as text.
// A presenter that draws frames paces them itself: it knows which change of
// the page it last showed and when.
#pragma once

#include <cstdint>
#include <string_view>

#include "terminal/text_page.h"

namespace drvn::platform {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Brings the display up to date with the page (a frame).
  virtual void Show(const TextPage& page) = 0;
  // The end of the run: the final screen, then the I/O-error stop's line when
  // there is one. Leaves the cursor where the page has it.
  virtual void Finish(const TextPage& page, std::string_view runtimeErrorLine) = 0;
  // Whether frames are shown while the run goes on (the plain presenter shows
  // only the end).
  virtual bool ShowsFrames() const = 0;
  // Whether the display needs a frame although the page has not changed
  // (the terminal was resized, or the process resumed after a stop).
  virtual bool WantsFrame() const { return false; }

  // Frames as the run goes on, for a presenter that shows them. ShowIfDue
  // shows a changed page at most about 60 times a second, looking at the
  // clock only once per so many changes, so that it may be called at every
  // write. ShowIfChanged shows it at once when it changed since the last
  // frame or the display wants a frame (before a key is awaited).
  void ShowIfDue(const TextPage& page);
  void ShowIfChanged(const TextPage& page);
  // The next frame is shown whatever the last one was (a fresh page).
  void ForgetShownFrame() { shownVersion_ = NoVersion; }

 private:
  static constexpr std::uint64_t NoVersion = ~std::uint64_t{0};

  void ShowFrame(const TextPage& page);

  std::uint64_t shownVersion_ = NoVersion;  // the page's version at the last frame
  std::uint64_t clockCheckedVersion_ = 0;   // the page's version when the clock was last read
  long long lastFrameNs_ = 0;
};

}  // namespace drvn::platform
