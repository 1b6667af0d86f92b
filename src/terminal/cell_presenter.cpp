// Frames for a cell console: the whole page at first (and after a resize),
// afterwards from the first to the last changed cell of each changed row.
#include "terminal/cell_presenter.h"

#include <algorithm>
#include <string>

#include "values/cp437.h"

namespace drvn::platform {

CellPresenter::CellPresenter(CellScreen& screen, int columns, int rows)
    : screen_(screen), columns_(std::max(columns, 1)), rows_(std::max(rows, 1)) {}

ScreenCell CellPresenter::ScreenCellFor(Cell cell) {
  // Every glyph of code page 437 lies in the Basic Multilingual Plane.
  return ScreenCell{static_cast<char16_t>(Cp437ToUnicode(cell.ch)),
                    static_cast<std::uint16_t>(cell.attr & 0x7F)};
}

void CellPresenter::Resize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  fullRedraw_ = true;
}

void CellPresenter::DrawRun(const TextPage& page, int row, int firstColumn, int lastColumn) {
  std::array<ScreenCell, TextPage::Columns> run;
  int count = 0;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    run[static_cast<std::size_t>(count++)] = ScreenCellFor(page.At(column, row));
  }
  screen_.DrawCells(firstColumn, row, run.data(), count);
}

void CellPresenter::DrawFrame(const TextPage& page) {
  const int columns = std::min(columns_, TextPage::Columns);
  const int rows = std::min(rows_, TextPage::Rows);
  if (fullRedraw_) {
    screen_.Clear();
    for (int row = 1; row <= rows; ++row) DrawRun(page, row, 1, columns);
    fullRedraw_ = false;
  } else {
    for (int row = 1; row <= rows; ++row) {
      const Cell* now = &page.cells[TextPage::IndexOf(1, row)];
      const Cell* before = &shown_[TextPage::IndexOf(1, row)];
      int first = 0;
      while (first < columns && now[first] == before[first]) ++first;
      if (first == columns) continue;
      int last = columns - 1;
      while (now[last] == before[last]) --last;
      DrawRun(page, row, first + 1, last + 1);
    }
  }
  shown_ = page.cells;
  screen_.PlaceCursor(std::min(page.cursorColumn, columns_), std::min(page.cursorRow, rows_));
  screen_.ShowCursor(page.cursorVisible);
}

void CellPresenter::Show(const TextPage& page) { DrawFrame(page); }

void CellPresenter::Finish(const TextPage& page, std::string_view runtimeErrorLine) {
  DrawFrame(page);
  if (!runtimeErrorLine.empty()) {
    std::u16string text;
    if (std::min(page.cursorColumn, columns_) > 1) text += u"\r\n";
    for (const char c : runtimeErrorLine) {
      text += static_cast<char16_t>(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    }
    text += u"\r\n";
    screen_.WriteText(text);
  }
  screen_.ShowCursor(true);
}

}  // namespace drvn::platform
