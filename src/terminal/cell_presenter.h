// Shows the text page on a console that takes cells rather than bytes (the
// Win32 console): each cell's code page 437 byte as its Unicode glyph with
// the PC attribute, drawn from the console window's top-left cell and cut at
// its edges. After the first frame only the changed part of each changed row
// is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "terminal/presenter.h"
#include "terminal/text_page.h"

namespace drvn::platform {

// One cell as such a console takes it: a UTF-16 glyph and the attribute bits
// (foreground bits 3-0, background bits 6-4, as on the PC).
struct ScreenCell {
  char16_t glyph = u' ';
  std::uint16_t attributes = 0x07;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// The console the cells go to; columns and rows count from 1 at the window's
// top-left cell.
class CellScreen {
 public:
  virtual ~CellScreen() = default;
  // Blanks over the whole window in the console's own attribute.
  virtual void Clear() = 0;
  // count cells from the column onwards on the row.
  virtual void DrawCells(int column, int row, const ScreenCell* cells, int count) = 0;
  virtual void PlaceCursor(int column, int row) = 0;
  virtual void ShowCursor(bool visible) = 0;
  // Text at the cursor in the console's own attribute, as a stream (line
  // ends move on, the bottom line scrolls): the I/O-error stop's line.
  virtual void WriteText(std::u16string_view text) = 0;
};

class CellPresenter final : public Presenter {
 public:
  // The console window's size in cells.
  CellPresenter(CellScreen& screen, int columns, int rows);

  void Show(const TextPage& page) override;
  // The final frame, the cursor where the page has it, then the I/O-error
  // stop's line on a line of its own; the cursor shown.
  void Finish(const TextPage& page, std::string_view runtimeErrorLine) override;
  bool ShowsFrames() const override { return true; }

  // The window has a new size: the next frame clears it and draws the whole
  // page again, cut to the new edges.
  void Resize(int columns, int rows);
  void Invalidate() { fullRedraw_ = true; }

  // A page cell as the console shows it. The console has no blink: bit 7
  // would brighten the background instead, so it is dropped.
  static ScreenCell ScreenCellFor(Cell cell);

 private:
  void DrawFrame(const TextPage& page);
  void DrawRun(const TextPage& page, int row, int firstColumn, int lastColumn);

  CellScreen& screen_;
  int columns_;
  int rows_;
  bool fullRedraw_ = true;
  // What the console shows, as of the last frame.
  std::array<Cell, TextPage::CellCount> shown_{};
};

}  // namespace drvn::platform
