// Shows the text page on a terminal: drawn on the terminal's main screen from
// its top-left cell with plain VT/ANSI sequences, each cell's code page 437
// byte as its UTF-8 glyph. After the first frame only the cells that changed
// are sent, so a running scan costs a few bytes per frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/presenter.h"
#include "terminal/text_page.h"

namespace drvn::platform {

class TerminalPresenter final : public Presenter {
 public:
  // Receives each frame's bytes in one piece.
  using Sink = std::function<void(std::string_view)>;

  // The terminal's size in cells; a page larger than it is cut at its edges.
  TerminalPresenter(Sink sink, int columns, int rows);

  void Show(const TextPage& page) override;
  // The final frame, the cursor where the page has it, then the I/O-error
  // stop's line on a line of its own, and the terminal's attributes, cursor
  // and line wrapping back to normal.
  void Finish(const TextPage& page, std::string_view runtimeErrorLine) override;
  bool ShowsFrames() const override { return true; }

  // The terminal has a new size: the next frame clears it and draws the whole
  // page again, cut to the new edges.
  void Resize(int columns, int rows);
  // What the terminal shows can no longer be trusted (the process was stopped
  // and resumed): the next frame is drawn in full.
  void Invalidate() { fullRedraw_ = true; }

  // The SGR sequence that selects an attribute byte's colours and blink.
  static std::string AttributeSgr(std::uint8_t attribute);

 private:
  void AppendFrame(std::string& out, const TextPage& page);
  void AppendRun(std::string& out, const TextPage& page, int row, int firstColumn, int lastColumn);
  int VisibleColumns() const;
  int VisibleRows() const;

  Sink sink_;
  int columns_;
  int rows_;
  bool fullRedraw_ = true;
  // What the terminal shows, as of the last frame.
  std::array<Cell, TextPage::CellCount> shown_{};
  // The attribute the terminal draws in now; -1 when not known.
  int sentAttribute_ = -1;
};

}  // namespace drvn::platform
