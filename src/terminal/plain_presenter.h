// Shows the text page where there is no terminal to draw on (cron, a pipe, a
// CI log): nothing while the run goes on, and at the end the final screen as
// plain UTF-8 text, so a log holds what a person would have seen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "terminal/presenter.h"
#include "terminal/text_page.h"

namespace drvn::platform {

class PlainPresenter final : public Presenter {
 public:
  // Receives the final text in one piece.
  using Sink = std::function<void(std::string_view)>;

  explicit PlainPresenter(Sink sink);

  void Show(const TextPage&) override {}
  void Finish(const TextPage& page, std::string_view runtimeErrorLine) override;
  bool ShowsFrames() const override { return false; }

  // The final screen as text: each row's glyphs in UTF-8 with its trailing
  // blanks trimmed, trailing empty rows dropped, "\n" line ends; the
  // I/O-error stop's line last when there is one. Never an escape byte.
  static std::string PlainText(const TextPage& page, std::string_view runtimeErrorLine);

 private:
  Sink sink_;
};

}  // namespace drvn::platform
