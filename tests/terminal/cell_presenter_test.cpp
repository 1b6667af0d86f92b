// What the cell presenter draws on a cell console (the Win32 console's way):
// the glyphs and attributes of the cells, the whole page at first and after a
// resize, then only the changed span of each changed row, the cut at a small
// window's edges, the cursor, and the I/O-error stop's line at the end.
#include "terminal/cell_presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drvn::platform {
namespace {

// A console window that keeps what is drawn on it and how.
class RecordingScreen final : public CellScreen {
 public:
  struct Span {
    int column, row, count;
    friend bool operator==(const Span&, const Span&) = default;
  };

  RecordingScreen() { cells_.assign(static_cast<std::size_t>(Width * Height), ScreenCell{u'?', 0}); }

  void Clear() override {
    ++clears;
    cells_.assign(cells_.size(), ScreenCell{});
  }
  void DrawCells(int column, int row, const ScreenCell* cells, int count) override {
    spans.push_back({column, row, count});
    for (int i = 0; i < count; ++i) At(column + i, row) = cells[i];
  }
  void PlaceCursor(int column, int row) override {
    cursorColumn = column;
    cursorRow = row;
  }
  void ShowCursor(bool visible) override { cursorVisible = visible; }
  void WriteText(std::u16string_view written) override { text += written; }

  ScreenCell& At(int column, int row) {
    return cells_[static_cast<std::size_t>((row - 1) * Width + (column - 1))];
  }

  static constexpr int Width = 100;
  static constexpr int Height = 30;
  int clears = 0;
  std::vector<Span> spans;
  int cursorColumn = 0;
  int cursorRow = 0;
  bool cursorVisible = false;
  std::u16string text;

 private:
  std::vector<ScreenCell> cells_;
};

// A page whose neighbouring cells all differ, so a cell drawn in the wrong
// place always shows.
TextPage DistinctPage() {
  TextPage page;
  for (int row = 1; row <= TextPage::Rows; ++row) {
    for (int column = 1; column <= TextPage::Columns; ++column) {
      page.At(column, row) = Cell{static_cast<std::uint8_t>('!' + (row * 7 + column) % 90),
                                  static_cast<std::uint8_t>((row + column) % 2 == 0 ? 0x1E : 0x07)};
    }
  }
  return page;
}

TEST(CellPresenter, CellsAreTheirCodePage437GlyphsWithTheAttributeLessBlink) {
  struct Case {
    Cell cell;
    ScreenCell shown;
  };
  const Case cases[] = {
      {{'A', 0x07}, {u'A', 0x07}},       {{0x01, 0x1F}, {u'\u263A', 0x1F}}, {{0xDB, 0x09}, {u'\u2588', 0x09}},
      {{0xB3, 0xCE}, {u'\u2502', 0x4E}},  // blink bit off, background red kept
      {{0x00, 0x70}, {u' ', 0x70}},      {{0xFF, 0x07}, {u' ', 0x07}},      {{0x0D, 0x0A}, {u'\u266A', 0x0A}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellPresenter::ScreenCellFor(c.cell), c.shown) << int{c.cell.ch} << "/" << int{c.cell.attr};
  }
}

TEST(CellPresenter, FirstFrameClearsAndDrawsThePageCutAtTheWindowsEdges) {
  struct Case {
    int columns, rows;
  };
  for (const Case size : {Case{80, 25}, Case{100, 30}, Case{40, 10}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    RecordingScreen screen;
    CellPresenter presenter(screen, size.columns, size.rows);
    const TextPage page = DistinctPage();
    presenter.Show(page);
    EXPECT_EQ(screen.clears, 1);
    const int columns = std::min(size.columns, 80);
    const int rows = std::min(size.rows, 25);
    ASSERT_EQ(screen.spans.size(), static_cast<std::size_t>(rows));
    for (int row = 1; row <= RecordingScreen::Height; ++row) {
      for (int column = 1; column <= RecordingScreen::Width; ++column) {
        const ScreenCell expected = column <= columns && row <= rows
                                        ? CellPresenter::ScreenCellFor(page.At(column, row))
                                        : ScreenCell{};  // cleared, never drawn on
        ASSERT_EQ(screen.At(column, row), expected) << column << "," << row;
      }
    }
  }
}

TEST(CellPresenter, LaterFramesDrawOnlyTheChangedSpanOfEachChangedRow) {
  RecordingScreen screen;
  CellPresenter presenter(screen, 80, 25);
  TextPage page = DistinctPage();
  presenter.Show(page);
  screen.spans.clear();

  presenter.Show(page);
  EXPECT_TRUE(screen.spans.empty()) << "an unchanged page draws nothing";

  page.At(5, 3) = Cell{'x', 0x4F};
  page.At(9, 3) = Cell{'y', 0x4F};  // one span from the first to the last change
  page.At(80, 25) = Cell{'z', 0x02};
  page.At(1, 12).attr = 0x70;  // a change of colour alone
  presenter.Show(page);
  EXPECT_EQ(screen.spans, (std::vector<RecordingScreen::Span>{{5, 3, 5}, {1, 12, 1}, {80, 25, 1}}));
  EXPECT_EQ(screen.At(9, 3), (ScreenCell{u'y', 0x4F}));
  EXPECT_EQ(screen.At(80, 25), (ScreenCell{u'z', 0x02}));
  EXPECT_EQ(screen.At(1, 12).attributes, 0x70);
  EXPECT_EQ(screen.clears, 1);
}

TEST(CellPresenter, AResizeClearsAndDrawsThePageAgainToTheNewEdges) {
  RecordingScreen screen;
  CellPresenter presenter(screen, 80, 25);
  const TextPage page = DistinctPage();
  presenter.Show(page);
  screen.spans.clear();
  presenter.Resize(60, 20);
  presenter.Show(page);
  EXPECT_EQ(screen.clears, 2);
  ASSERT_EQ(screen.spans.size(), 20u);
  for (const auto& span : screen.spans) EXPECT_EQ(span.count, 60);

  screen.spans.clear();
  presenter.Invalidate();
  presenter.Show(page);
  EXPECT_EQ(screen.clears, 3);
  EXPECT_EQ(screen.spans.size(), 20u);
}

TEST(CellPresenter, TheCursorIsPlacedAndShownAsThePageHasItWithinTheWindow) {
  struct Case {
    int column, row;
    bool visible;
    int windowColumns, windowRows;
    int shownColumn, shownRow;
  };
  const Case cases[] = {
      {12, 7, true, 80, 25, 12, 7},
      {1, 25, false, 80, 25, 1, 25},
      {70, 20, true, 40, 10, 40, 10},  // kept inside a small window
  };
  for (const Case& c : cases) {
    RecordingScreen screen;
    CellPresenter presenter(screen, c.windowColumns, c.windowRows);
    TextPage page;
    page.cursorColumn = c.column;
    page.cursorRow = c.row;
    page.cursorVisible = c.visible;
    presenter.Show(page);
    EXPECT_EQ(screen.cursorColumn, c.shownColumn);
    EXPECT_EQ(screen.cursorRow, c.shownRow);
    EXPECT_EQ(screen.cursorVisible, c.visible);
  }
}

TEST(CellPresenter, FinishDrawsTheLastFrameThenTheStopsLineOnALineOfItsOwn) {
  struct Case {
    int cursorColumn;
    std::string line;
    std::u16string written;
  };
  const Case cases[] = {
      {1, "", u""},
      {1, "Runtime error 2", u"Runtime error 2\r\n"},
      {7, "Runtime error 5", u"\r\nRuntime error 5\r\n"},
      // The line's own bytes are glyphs: none of them can move the cursor.
      {1, "Runtime error 3 (A\rB\x1b)", u"Runtime error 3 (A\u266AB\u2190)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RecordingScreen screen;
    CellPresenter presenter(screen, 80, 25);
    TextPage page;
    page.At(3, 4) = Cell{'Q', 0x0C};
    page.cursorColumn = c.cursorColumn;
    page.cursorRow = 12;
    page.cursorVisible = false;
    presenter.Finish(page, c.line);
    EXPECT_EQ(screen.At(3, 4), (ScreenCell{u'Q', 0x0C}));
    EXPECT_EQ(screen.cursorColumn, c.cursorColumn);
    EXPECT_EQ(screen.cursorRow, 12);
    EXPECT_EQ(screen.text, c.written);
    EXPECT_TRUE(screen.cursorVisible) << "the cursor is given back shown";
  }
}

}  // namespace
}  // namespace drvn::platform
