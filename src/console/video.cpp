// The direct video writer: text, blocks, frames and lines stored cell by cell
// into the text page with an explicit attribute. Nothing here moves the
// cursor except MoveCursor, and nothing scrolls.
#include "console/video.h"

#include "terminal/text_console.h"
#include "terminal/text_page.h"

namespace drvn {

// The page is the console's own cell array, so the display is always a
// colour one that takes stores at any time.
bool IsColour = true;
std::uint8_t ScreenRows = platform::TextPage::Rows;

namespace {

constexpr int RowWidth = platform::TextPage::Columns;
constexpr std::uint8_t Blank = 0x20;

// The six frame characters of a box style.
struct BoxChars {
  std::uint8_t topLeft;
  std::uint8_t topRight;
  std::uint8_t bottomLeft;
  std::uint8_t bottomRight;
  std::uint8_t horizontal;
  std::uint8_t vertical;
};

constexpr BoxChars BoxStyles[] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // 0: blanks
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // 1: single
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // 2: double
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},  // 3: double sides, single top and bottom
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // 4: single sides, double top and bottom
};

BoxChars BoxCharsFor(std::uint16_t style) {
  if (style < std::size(BoxStyles)) {
    return BoxStyles[style];
  }
  const auto ch = static_cast<std::uint8_t>(style & 0xFF);
  return {ch, ch, ch, ch, ch, ch};
}

std::uint8_t LineCharFor(std::uint8_t style) {
  switch (style) {
    case 0:
      return Blank;
    case 1:
    case 4:
    case 6:
    case 8:
      return 0xB3;
    case 2:
    case 3:
    case 7:
    case 9:
      return 0xBA;
    default:
      return style;
  }
}

// Stores the text's characters in consecutive cells of a page of rowWidth
// columns, from (column, row) on; a text running past the last column goes on
// in the next row. Cells off the page are dropped by the page itself.
void PutCells(int rowWidth, int column, int row, std::uint8_t attribute, std::string_view text) {
  int index = (row - 1) * rowWidth + (column - 1);
  for (char ch : text) {
    platform::StoreCell(index++, platform::Cell{static_cast<std::uint8_t>(ch), attribute});
  }
}

// A run of count copies of ch; a count of zero or less is no run at all.
CountedString<80> RunOf(int count, std::uint8_t ch) {
  if (count <= 0) {
    return {};
  }
  return RepeatChar(static_cast<std::uint8_t>(count > 80 ? 80 : count), ch);
}

void WriteCells(int column, int row, std::uint8_t attribute, std::string_view text) {
  PutCells(RowWidth, column, row, attribute, text.substr(0, 80));
}

void WriteCell(int column, int row, std::uint8_t attribute, std::uint8_t ch) {
  const char c = static_cast<char>(ch);
  WriteCells(column, row, attribute, std::string_view(&c, 1));
}

}  // namespace

void InitVideo() { DetectDisplay(); }

void DetectDisplay() { IsColour = true; }

void InitScreenInfo() { ScreenRows = platform::TextPage::Rows; }

std::uint8_t MakeAttribute(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>((background << 4) | foreground);
}

void WriteAt(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::string_view text) {
  WriteCells(column, row, attribute, text);
}

CountedString<80> RepeatChar(std::uint8_t count, std::uint8_t ch) {
  CountedString<80> run;
  for (int i = 0; i < count && run.size() < 80; ++i) {
    run.Append(static_cast<char>(ch));
  }
  return run;
}

void ClearBlock(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                std::uint8_t foreground, std::uint8_t background) {
  if (right > 80) {
    right = 80;
  }
  if (top > bottom) {
    return;
  }
  const std::uint8_t attribute = MakeAttribute(foreground, background);
  const auto blanks = RunOf(right - left + 1, Blank);
  for (int row = top; row <= bottom; ++row) {
    WriteCells(left, row, attribute, blanks.view());
  }
}

void DrawBox(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
             std::uint8_t foreground, std::uint8_t background, std::uint16_t style) {
  const BoxChars box = BoxCharsFor(style);
  const std::uint8_t attribute = MakeAttribute(foreground, background);
  const auto horizontal = RunOf(right - left - 1, box.horizontal);

  WriteCell(left, top, attribute, box.topLeft);
  WriteCells(left + 1, top, attribute, horizontal.view());
  WriteCell(right, top, attribute, box.topRight);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    WriteCell(left, row, attribute, box.vertical);
    WriteCell(right, row, attribute, box.vertical);
  }
  WriteCell(left, bottom, attribute, box.bottomLeft);
  WriteCells(left + 1, bottom, attribute, horizontal.view());
  WriteCell(right, bottom, attribute, box.bottomRight);
}

void DrawVLine(std::uint8_t column, std::uint8_t row1, std::uint8_t row2, std::uint8_t foreground,
               std::uint8_t background, std::uint8_t style) {
  const std::uint8_t ch = LineCharFor(style);
  const std::uint8_t attribute = MakeAttribute(foreground, background);
  const int first = row1 < row2 ? row1 : row2;
  const int last = row1 < row2 ? row2 : row1;
  for (int row = first; row <= last; ++row) {
    WriteCell(column, row, attribute, ch);
  }
}

void MoveCursor(std::uint8_t column, std::uint8_t row) { platform::MoveCursor(column, row); }

void SetCursorVisible(bool visible) { platform::SetCursorShown(visible); }

}  // namespace drvn
