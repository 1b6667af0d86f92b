// Frames for a terminal: the whole page at first (and after a resize or a
// resume), afterwards the changed runs of each row, every frame buffered and
// handed to the sink in one write.
#include "terminal/terminal_presenter.h"

#include <algorithm>
#include <utility>

#include "values/cp437.h"

namespace drvn::platform {
namespace {

// ANSI colour index for each PC colour 0-7: the PC counts blue before red,
// ANSI red before blue.
constexpr std::array<int, 8> AnsiHue = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

void AppendCursorPosition(std::string& out, int column, int row) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

}  // namespace

TerminalPresenter::TerminalPresenter(Sink sink, int columns, int rows)
    : sink_(std::move(sink)), columns_(std::max(columns, 1)), rows_(std::max(rows, 1)) {}

std::string TerminalPresenter::AttributeSgr(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  std::string sgr = "\x1b[0;";
  AppendNumber(sgr, (foreground < 8 ? 30 : 90) + AnsiHue[static_cast<std::size_t>(foreground & 7)]);
  sgr += ';';
  AppendNumber(sgr, 40 + AnsiHue[static_cast<std::size_t>(background)]);
  if ((attribute & 0x80) != 0) {
    sgr += ";5";
  }
  sgr += 'm';
  return sgr;
}

void TerminalPresenter::Resize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  fullRedraw_ = true;
}

int TerminalPresenter::VisibleColumns() const { return std::min(columns_, TextPage::Columns); }
int TerminalPresenter::VisibleRows() const { return std::min(rows_, TextPage::Rows); }

void TerminalPresenter::AppendRun(std::string& out, const TextPage& page, int row, int firstColumn,
                                  int lastColumn) {
  AppendCursorPosition(out, firstColumn, row);
  for (int column = firstColumn; column <= lastColumn; ++column) {
    const Cell& cell = page.At(column, row);
    if (cell.attr != sentAttribute_) {
      out += AttributeSgr(cell.attr);
      sentAttribute_ = cell.attr;
    }
    AppendCp437Glyph(out, cell.ch);
  }
}

void TerminalPresenter::AppendFrame(std::string& out, const TextPage& page) {
  const int columns = VisibleColumns();
  const int rows = VisibleRows();
  if (fullRedraw_) {
    // Line wrapping off, so that a cell in the last column never moves the
    // cursor on or scrolls the terminal.
    out += "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";
    sentAttribute_ = -1;
    for (int row = 1; row <= rows; ++row) {
      AppendRun(out, page, row, 1, columns);
    }
    fullRedraw_ = false;
  } else {
    for (int row = 1; row <= rows; ++row) {
      const Cell* now = &page.cells[TextPage::IndexOf(1, row)];
      const Cell* before = &shown_[TextPage::IndexOf(1, row)];
      int column = 0;
      while (column < columns) {
        if (now[column] == before[column]) {
          ++column;
          continue;
        }
        const int first = column;
        while (column < columns && !(now[column] == before[column])) {
          ++column;
        }
        AppendRun(out, page, row, first + 1, column);
      }
    }
  }
  shown_ = page.cells;

  AppendCursorPosition(out, std::min(page.cursorColumn, columns_), std::min(page.cursorRow, rows_));
  out += page.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
}

void TerminalPresenter::Show(const TextPage& page) {
  std::string out;
  AppendFrame(out, page);
  sink_(out);
}

void TerminalPresenter::Finish(const TextPage& page, std::string_view runtimeErrorLine) {
  std::string out;
  AppendFrame(out, page);
  out += "\x1b[0m\x1b[?7h";
  sentAttribute_ = -1;
  if (!runtimeErrorLine.empty()) {
    if (std::min(page.cursorColumn, columns_) > 1) {
      out += "\r\n";
    }
    // The line is the program's own text, code page 437 like all it shows;
    // as glyphs, no byte of it can act as a terminal control.
    out += Cp437ToUtf8(runtimeErrorLine);
    out += "\r\n";
  }
  out += "\x1b[?25h";
  sink_(out);
}

}  // namespace drvn::platform
