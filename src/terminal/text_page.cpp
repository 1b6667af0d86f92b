// Console output at the cursor over the text page.
#include "terminal/text_page.h"

#include <algorithm>

namespace drvn::platform {

void TextPage::Clear() {
  cells.fill(Cell{' ', attribute});
  cursorColumn = 1;
  cursorRow = 1;
  ++version;
}

void TextPage::ScrollUp() {
  std::copy(cells.begin() + Columns, cells.end(), cells.begin());
  std::fill(cells.end() - Columns, cells.end(), Cell{' ', attribute});
  ++version;
}

void TextPage::Write(std::uint8_t ch) {
  if (ch == '\r') {
    cursorColumn = 1;
  } else if (ch == '\n') {
    if (cursorRow == Rows) {
      ScrollUp();
    } else {
      ++cursorRow;
    }
  } else {
    At(cursorColumn, cursorRow) = Cell{ch, attribute};
    if (++cursorColumn > Columns) {
      cursorColumn = 1;
      if (cursorRow == Rows) {
        ScrollUp();
      } else {
        ++cursorRow;
      }
    }
  }
  ++version;
}

void TextPage::Write(std::string_view text) {
  for (char c : text) {
    Write(static_cast<std::uint8_t>(c));
  }
}

void TextPage::MoveCursor(int column, int row) {
  if (column >= 1 && column <= Columns && row >= 1 && row <= Rows) {
    cursorColumn = column;
    cursorRow = row;
    ++version;
  }
}

std::string TextPage::RowText(int row) const {
  std::string text(Columns, ' ');
  for (int column = 1; column <= Columns; ++column) {
    text[static_cast<std::size_t>(column - 1)] = static_cast<char>(At(column, row).ch);
  }
  return text;
}

}  // namespace drvn::platform
