// What shows the text page to a person: the terminal presenter draws it on a
// terminal as it changes, the plain presenter prints the final screen as text.
#pragma once

#include <string_view>

#include "platform/text_page.h"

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
};

}  // namespace drvn::platform
