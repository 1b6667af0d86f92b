// One table of display files and the caller's screen each gives under the
// BBS's rules, cell by cell (character, foreground, background, blink),
// checked in every form that shows it: the terminal of --view, the HTML page
// and the ANSI file, each read back as a screen.
#include "support/display_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace drvn {
namespace {

using namespace std::string_literals;
using testing::ScreenReader;

// Cells from a row and column on (both 1-based): the text's characters in
// one colour.
struct Cells {
  int row;
  int column;
  std::string text;  // UTF-8
  int foreground;
  int background = 0;
  bool blink = false;
};

struct ScreenCase {
  const char* rule;
  std::string file;
  std::vector<Cells> cells;  // every other cell a blank in light grey on black
};

std::u32string CodePoints(const std::string& utf8) {
  std::u32string points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    points += point;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return points;
}

// Every cell of the first rows as the case expects it; the first that
// differs is reported.
void ExpectScreen(const ScreenReader& screen, const ScreenCase& c, const char* form) {
  constexpr int Rows = 24;
  std::vector<ScreenReader::Cell> expected(80 * Rows);
  for (const Cells& run : c.cells) {
    int column = run.column;
    for (const char32_t point : CodePoints(run.text)) {
      const auto attribute =
          static_cast<std::uint8_t>(run.foreground | (run.background << 4) | (run.blink ? 0x80 : 0));
      expected[static_cast<std::size_t>((run.row - 1) * 80 + column - 1)] = {point, attribute};
      ++column;
    }
  }
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenReader::Cell& want = expected[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
      const ScreenReader::Cell& got = screen.At(column, row);
      if (got.ch != want.ch || got.attr != want.attr) {
        ADD_FAILURE() << form << ", " << c.rule << ": row " << row << " column " << column << " holds U+"
                      << std::hex << static_cast<unsigned>(got.ch) << " in "
                      << static_cast<unsigned>(got.attr) << ", not U+" << static_cast<unsigned>(want.ch)
                      << " in " << static_cast<unsigned>(want.attr) << "\n  row: " << screen.RowTrimmed(row);
        return;
      }
    }
  }
}

void ExpectEveryForm(const std::vector<ScreenCase>& cases, const ColourScheme& scheme) {
  const std::pair<const char*, std::function<ScreenReader(std::string_view, const ColourScheme&)>> forms[] = {
      {"--view on a terminal", testing::TerminalScreen},
      {"the page", testing::PageScreen},
      {"the ANSI file", testing::AnsiScreen},
  };
  for (const ScreenCase& c : cases) {
    for (const auto& [form, render] : forms) ExpectScreen(render(c.file, scheme), c, form);
  }
}

const std::string X80(80, 'x');

// In the scheme --view shows a file in, the 1.20 line's defaults: ^0 15,
// ^1 7, ^5 14, ^6 31, ^8 142 (blinking yellow), ^9 10.
TEST(DisplayForms, EveryFormShowsTheScreenTheBbsShows) {
  ExpectEveryForm(
      {
          {"a caller starts in light grey on black", "Hi\r\n", {{1, 1, "Hi", 7}}},
          {"00-15 set the foreground over the background and blink, 16-23 the background",
           "^8a|12b|17c|03d\r\n",
           {{1, 1, "a", 14, 0, true}, {1, 2, "b", 12, 0, true}, {1, 3, "c", 12, 1}, {1, 4, "d", 3, 1}}},
          {"24-99 change nothing and are not shown", "|12a|24b|99c\r\n", {{1, 1, "abc", 12}}},
          {"a bar without two decimal digits is text", "|1E| 5|+5|$F|\r\n", {{1, 1, "|1E| 5|+5|$F|", 7}}},
          {"^ and a digit: the scheme's colour",
           "^1a^5b^6c\r\n",
           {{1, 1, "a", 7}, {1, 2, "b", 14}, {1, 3, "c", 15, 1}}},
          {"^ without a digit is text", "^x^\r\n", {{1, 1, "^x^", 7}}},
          {"^S and a number: that scheme colour",
           "\x13\x07"
           "a\x13\x05"
           "b\r\n",
           {{1, 1, "a", 15, 1}, {1, 2, "b", 9}}},
          {"%PA is not shown", "a%PAb\r\n", {{1, 1, "ab", 7}}},
          {"a tab first in a line: five blanks in the colour", "|12\r\n\tx\r\n", {{2, 1, "     x", 12}}},
          {"a tab inside a line: the next tab stop, the cells passed over untouched",
           "|17ab\tc\r\n",
           {{1, 1, "ab", 7, 1}, {1, 9, "c", 7, 1}}},
          {"a tab last in the file: five blanks", "|12ab\t", {{1, 1, "ab     ", 12}}},
          {"a tab on a wrapped row: from that row's start",
           X80 + "ab\tc\r\n",
           {{1, 1, X80, 7}, {2, 1, "ab", 7}, {2, 9, "c", 7}}},
          {"a background ends at the line's end: the scheme's ^0",
           "|17a\r\nb\r\n",
           {{1, 1, "a", 7, 1}, {2, 1, "b", 15}}},
          {"blink ends there too", "^8a\r\nb", {{1, 1, "a", 14, 0, true}, {2, 1, "b", 15}}},
          {"a foreground carries on from line to line",
           "|11one\r\ntwo\r\n\r\nthree",
           {{1, 1, "one", 11}, {2, 1, "two", 11}, {4, 1, "three", 11}}},
          {"1Ah ends the file",
           "ab\x1A"
           "cd\r\n",
           {{1, 1, "ab", 7}}},
          {"1Dh as a line's last byte is not shown", "ab\x1D", {{1, 1, "ab", 7}}},
          {"a code cut by the 255 bytes of a line is text",
           std::string(253, 'x') + "|12y\r\n",
           {{1, 1, X80, 7}, {2, 1, X80, 7}, {3, 1, X80, 7}, {4, 1, std::string(13, 'x') + "|12y", 7}}},
          {"the rest of a long line begins a line: a tab first in it is blanks",
           std::string(255, 'x') + "\ty\r\n",
           {{1, 1, X80, 7}, {2, 1, X80, 7}, {3, 1, X80, 7}, {4, 1, std::string(15, 'x') + "     y", 7}}},
          {"CR goes back to the row's start", "abc\rX\r\n", {{1, 1, "Xbc", 7}}},
          {"a line past 80 columns goes on at the next row",
           X80 + "yz\r\n",
           {{1, 1, X80, 7}, {2, 1, "yz", 7}}},
          {"code page 437 bytes as their characters", "\xDA\xC4\xBF\xB3\xE2\r\n", {{1, 1, "┌─┐│Γ", 7}}},
      },
      DefaultColourScheme(BbsLayout::Line1x));
}

// A board's own scheme: ^ codes, ^S and the colour a line's end gives
// follow it.
TEST(DisplayForms, TheSchemeGivenColoursTheCodes) {
  ColourScheme scheme = DefaultColourScheme(BbsLayout::Dos2000);
  scheme.colour[1] = 0x1E;  // ^0: yellow on blue
  scheme.colour[4] = 0x8C;  // ^3: blinking light red
  scheme.colour[150] = 0x2B;
  ExpectEveryForm(
      {
          {"^ codes", "^3a^1b\r\n", {{1, 1, "a", 12, 0, true}, {1, 2, "b", 3}}},
          {"^S and a number",
           "\x13\x96"
           "a\r\n",
           {{1, 1, "a", 11, 2}}},
          {"the line's end gives ^0, a background and all",
           "|20a\r\nb\r\nc",
           {{1, 1, "a", 7, 4}, {2, 1, "b", 14, 1}, {3, 1, "c", 14, 1}}},
      },
      scheme);
}

}  // namespace
}  // namespace drvn
