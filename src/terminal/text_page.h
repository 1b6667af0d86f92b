// The 80 x 25 text page: the program's one picture of the screen. Everything
// drawn lands here first (cells stored directly, text written at the cursor,
// images decoded into it); the presenters show it and the tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace drvn::platform {

struct Cell {
  std::uint8_t ch = ' ';     // code page 437
  std::uint8_t attr = 0x07;  // blink bit 7, background bits 6-4, foreground bits 3-0
  friend bool operator==(const Cell&, const Cell&) = default;
};

class TextPage {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;
  static constexpr int CellCount = Columns * Rows;

  TextPage() { cells.fill(Cell{}); }

  // Cells by 1-based column and row, or by 0-based cell index.
  Cell& At(int column, int row) { return cells[IndexOf(column, row)]; }
  const Cell& At(int column, int row) const { return cells[IndexOf(column, row)]; }
  static std::size_t IndexOf(int column, int row) {
    return static_cast<std::size_t>(row - 1) * Columns + static_cast<std::size_t>(column - 1);
  }
  // Stores a cell by index; an index off the page is dropped.
  void Store(int index, Cell cell) {
    if (index >= 0 && index < CellCount) {
      cells[static_cast<std::size_t>(index)] = cell;
      ++version;
    }
  }

  // Console behaviour at the cursor, in the current attribute.
  void Clear();                 // blanks everywhere, cursor to (1, 1)
  void Write(std::uint8_t ch);  // CR, LF, wrap after column 80, scroll after row 25
  void Write(std::string_view text);
  void ScrollUp();  // rows 2-25 up one, row 25 blank in the current attribute
  void MoveCursor(int column, int row);

  // The characters of one row (1-based), 80 bytes of code page 437.
  std::string RowText(int row) const;

  std::array<Cell, CellCount> cells;
  int cursorColumn = 1;
  int cursorRow = 1;
  bool cursorVisible = true;
  std::uint8_t attribute = 0x07;
  // Counts every change (cells, cursor, attribute), so a presenter or a
  // redraw can tell cheaply whether anything happened since it looked.
  std::uint64_t version = 0;
};

}  // namespace drvn::platform
