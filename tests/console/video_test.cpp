// The direct video writer: cells, attributes, blocks, frames and lines on the
// text page, the display's kind and the cursor.
#include "console/video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_kit_page.h"

namespace drvn {
namespace {

using platform::Cell;

// A cell no operation writes, so untouched cells show.
constexpr Cell Untouched{0xB0, 0x5A};

class VideoTest : public testing_console::ConsolePageTest {
 protected:
  void SetUp() override {
    ConsolePageTest::SetUp();
    FillPage(Untouched);
  }
  // Cells of the page that differ from the untouched fill.
  static int TouchedCount() {
    int count = 0;
    for (const Cell& cell : Page().cells) {
      count += cell == Untouched ? 0 : 1;
    }
    return count;
  }
};

TEST_F(VideoTest, WriteAtStoresTextInOneAttributeWithoutMovingTheCursor) {
  Page().MoveCursor(5, 20);
  WriteAt(10, 2, 0x1F, "Hello");
  EXPECT_EQ(CharsOf(2, 9, 15), "\xB0Hello\xB0");
  EXPECT_TRUE(AllAttr(2, 10, 14, 0x1F));
  EXPECT_EQ(TouchedCount(), 5);
  EXPECT_EQ(Page().cursorColumn, 5);
  EXPECT_EQ(Page().cursorRow, 20);
}

// Where a text lands at the edges: past column 80 it goes on in the next
// row, past the page's last cell it is dropped, and only 80 characters count.
TEST_F(VideoTest, WriteAtEdgeCases) {
  std::string alphabet100;
  for (int i = 0; i < 100; ++i) {
    alphabet100.push_back(static_cast<char>('A' + i % 26));
  }
  struct Span {
    int row, column;
    std::string text;
  };
  const struct {
    const char* name;
    int column, row;
    std::string text;
    std::vector<Span> written;  // all in the case's attribute; no other cell touched
  } cases[] = {
      {"empty text", 1, 1, "", {}},
      {"only the first 80 characters", 1, 5, alphabet100, {{5, 1, alphabet100.substr(0, 80)}}},
      {"past column 80 into the next row", 75, 3, "0123456789", {{3, 75, "012345"}, {4, 1, "6789"}}},
      {"off the end of the page", 78, 25, "ABCDEF", {{25, 78, "ABC"}}},
  };
  for (const auto& c : cases) {
    FillPage(Untouched);
    WriteAt(static_cast<std::uint8_t>(c.column), static_cast<std::uint8_t>(c.row), 0x0A, c.text);
    int written = 0;
    for (const Span& span : c.written) {
      const int last = span.column + static_cast<int>(span.text.size()) - 1;
      EXPECT_EQ(CharsOf(span.row, span.column, last), span.text) << c.name;
      EXPECT_TRUE(AllAttr(span.row, span.column, last, 0x0A)) << c.name;
      written += static_cast<int>(span.text.size());
    }
    EXPECT_EQ(TouchedCount(), written) << c.name;
  }
}

TEST(MakeAttributeTest, ShiftsTheBackgroundAndKeepsEightBits) {
  struct Case {
    std::uint8_t foreground, background, attribute;
  };
  const Case cases[] = {
      {15, 1, 0x1F},  // white on blue
      {14, 8, 0x8E},  // a background of 8-15 sets the blink bit
      {16, 0, 0x10},  // a foreground above 15 spills into the background
      {7, 0, 0x07},  {0, 7, 0x70}, {15, 15, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAttribute(c.foreground, c.background), c.attribute)
        << int{c.foreground} << "," << int{c.background};
  }
}

TEST(RepeatCharTest, GivesCountCopiesUpTo80) {
  EXPECT_TRUE(RepeatChar(0, 'x').empty());
  EXPECT_EQ(RepeatChar(1, 0xC4).str(), "\xC4");
  EXPECT_EQ(RepeatChar(80, '-').str(), std::string(80, '-'));
  EXPECT_EQ(RepeatChar(200, '-').size(), 80u);
}

// The rectangle becomes blanks in the colours given; its right edge is cut
// to column 80 (nothing wraps into the next row), and a top below the bottom
// clears nothing.
TEST_F(VideoTest, ClearBlockFillsTheRectangleWithBlanks) {
  const struct {
    const char* name;
    std::int16_t x1, y1, x2, y2;
    std::uint8_t foreground, background;
    int firstRow, lastRow, firstColumn, lastColumn;  // the cells cleared; none when firstRow > lastRow
    std::uint8_t attribute;
  } cases[] = {
      {"inside the page", 3, 2, 6, 4, 15, 1, 2, 4, 3, 6, 0x1F},
      {"right edge beyond column 80", 70, 10, 100, 11, 7, 0, 10, 11, 70, 80, 0x07},
      {"top below bottom", 1, 10, 80, 9, 7, 0, 1, 0, 1, 80, 0x07},
  };
  for (const auto& c : cases) {
    FillPage(Untouched);
    ClearBlock(c.x1, c.y1, c.x2, c.y2, c.foreground, c.background);
    const int width = c.lastColumn - c.firstColumn + 1;
    for (int row = c.firstRow; row <= c.lastRow; ++row) {
      EXPECT_EQ(CharsOf(row, c.firstColumn, c.lastColumn), std::string(static_cast<std::size_t>(width), ' '))
          << c.name << ", row " << row;
      EXPECT_TRUE(AllAttr(row, c.firstColumn, c.lastColumn, c.attribute)) << c.name << ", row " << row;
    }
    const int rows = c.firstRow <= c.lastRow ? c.lastRow - c.firstRow + 1 : 0;
    EXPECT_EQ(TouchedCount(), rows * width) << c.name;
  }
}

TEST_F(VideoTest, DrawBoxDrawsTheFrameInOrderAndLeavesTheInside) {
  DrawBox(10, 5, 14, 8, 14, 1, 2);
  EXPECT_EQ(CharsOf(5, 10, 14), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(CharsOf(6, 10, 14), "\xBA\xB0\xB0\xB0\xBA");
  EXPECT_EQ(CharsOf(7, 10, 14), "\xBA\xB0\xB0\xB0\xBA");
  EXPECT_EQ(CharsOf(8, 10, 14), "\xC8\xCD\xCD\xCD\xBC");
  EXPECT_TRUE(AllAttr(5, 10, 14, 0x1E));
  EXPECT_EQ(CellAt(10, 6).attr, 0x1E);
  EXPECT_EQ(TouchedCount(), 14);
}

TEST_F(VideoTest, DrawBoxStylesGiveTheirCharacters) {
  struct Case {
    std::uint16_t style;
    const char* top;     // top-left, horizontal, top-right
    const char* side;    // vertical
    const char* bottom;  // bottom-left, horizontal, bottom-right
  };
  const Case cases[] = {
      {0, "   ", " ", "   "},
      {1, "\xDA\xC4\xBF", "\xB3", "\xC0\xC4\xD9"},
      {2, "\xC9\xCD\xBB", "\xBA", "\xC8\xCD\xBC"},
      {3, "\xD6\xC4\xB7", "\xBA", "\xD3\xC4\xBD"},
      {4, "\xD5\xCD\xB8", "\xB3", "\xD4\xCD\xBE"},
      {7, "\x07\x07\x07", "\x07", "\x07\x07\x07"},
      {0x12B1, "\xB1\xB1\xB1", "\xB1", "\xB1\xB1\xB1"},  // the style's low byte
  };
  for (const Case& c : cases) {
    FillPage(Untouched);
    DrawBox(1, 1, 3, 3, 4, 2, c.style);
    EXPECT_EQ(CharsOf(1, 1, 3), c.top) << "style " << c.style;
    EXPECT_EQ(CharsOf(2, 1, 1) + CharsOf(2, 3, 3), std::string(2, c.side[0])) << "style " << c.style;
    EXPECT_EQ(CellAt(2, 2), Untouched) << "style " << c.style;
    EXPECT_EQ(CharsOf(3, 1, 3), c.bottom) << "style " << c.style;
    EXPECT_TRUE(AllAttr(3, 1, 3, 0x24)) << "style " << c.style;
  }
}

TEST_F(VideoTest, DrawBoxTwoRowsHighHasNoSides) {
  DrawBox(1, 1, 4, 2, 7, 0, 1);
  EXPECT_EQ(CharsOf(1, 1, 4), "\xDA\xC4\xC4\xBF");
  EXPECT_EQ(CharsOf(2, 1, 4), "\xC0\xC4\xC4\xD9");
  EXPECT_EQ(TouchedCount(), 8);
}

TEST_F(VideoTest, DrawBoxTwoColumnsWideHasNoHorizontalRun) {
  DrawBox(5, 1, 6, 3, 7, 0, 1);
  EXPECT_EQ(CharsOf(1, 4, 7), "\xB0\xDA\xBF\xB0");
  EXPECT_EQ(CharsOf(2, 4, 7), "\xB0\xB3\xB3\xB0");
  EXPECT_EQ(CharsOf(3, 4, 7), "\xB0\xC0\xD9\xB0");
  EXPECT_EQ(TouchedCount(), 6);
}

TEST_F(VideoTest, DrawVLineStyleCharacters) {
  struct Case {
    std::uint8_t style, ch;
  };
  const Case cases[] = {{0, 0x20}, {1, 0xB3}, {4, 0xB3}, {6, 0xB3},  {8, 0xB3},  {2, 0xBA}, {3, 0xBA},
                        {7, 0xBA}, {9, 0xBA}, {5, 0x05}, {10, 0x0A}, {200, 200}, {255, 255}};
  for (const Case& c : cases) {
    DrawVLine(40, 12, 12, 11, 0, c.style);
    EXPECT_EQ(CellAt(40, 12), (Cell{c.ch, 0x0B})) << "style " << int{c.style};
  }
  EXPECT_EQ(TouchedCount(), 1);
}

TEST_F(VideoTest, DrawVLineRunsFromTheSmallerRowToTheLarger) {
  DrawVLine(20, 8, 3, 15, 0, 1);
  for (int row = 1; row <= 10; ++row) {
    const bool drawn = row >= 3 && row <= 8;
    EXPECT_EQ(CellAt(20, row), (drawn ? Cell{0xB3, 0x0F} : Untouched)) << "row " << row;
  }
  EXPECT_EQ(TouchedCount(), 6);
}

TEST_F(VideoTest, StartUpReportsAColourDisplay) {
  IsColour = false;
  ScreenRows = 0;
  InitVideo();
  InitScreenInfo();
  EXPECT_TRUE(IsColour);
  EXPECT_EQ(ScreenRows, 25);
}

TEST_F(VideoTest, CursorPositionAndVisibilityGoToTheConsole) {
  MoveCursor(14, 7);
  EXPECT_EQ(Page().cursorColumn, 14);
  EXPECT_EQ(Page().cursorRow, 7);
  MoveCursor(81, 3);  // off the screen: the cursor stays
  EXPECT_EQ(Page().cursorColumn, 14);
  EXPECT_EQ(Page().cursorRow, 7);
  SetCursorVisible(false);
  EXPECT_FALSE(Page().cursorVisible);
  SetCursorVisible(true);
  EXPECT_TRUE(Page().cursorVisible);
  EXPECT_EQ(TouchedCount(), 0);
}

}  // namespace
}  // namespace drvn
