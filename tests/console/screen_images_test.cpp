// The three stored screens, decoded onto a page cleared in another colour and
// compared row by row with their layouts: each written row's text and
// attributes from column 1 to its last column, and every other cell left
// as the clear made it.
#include "console/screen_images.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/credits.h"
#include "console/crunched_image.h"
#include "support/console_kit_page.h"

namespace drvn {
namespace {

using platform::Cell;

// The layout of a screen, as its designer wrote it down.
struct WrittenRow {
  // Rows and columns count from 1, as on the 80 by 25 text page. A row missing from the list is
  // expected to keep the clear in all 80 columns.
  int row;
  // Inclusive. Columns beyond it must still hold the clear, so 78 leaves columns 79 and 80
  // untouched.
  int lastColumn;
};
// An attribute for columns first to last of one row, both ends included. It sets only the
// attribute, so blanks need a range as much as letters do.
struct Colour {
  int row, first, last;
  std::uint8_t attr;
};
// Characters placed from column onwards, one cell for each byte. Bytes from 80h up stand for
// themselves as screen characters, and the colour comes from a separate Colour range.
struct Text {
  int row, column;
  std::string_view text;
};
// One character repeated over columns first to last, both included. When first equals last it is a
// single cell, as for the sides of the tagger's frame.
struct Fill {
  int row, first, last;
  std::uint8_t ch;
};
// The four lists are applied in turn by ExpectedPage: rows lay down blanks, texts and fills put
// characters on them, colours set attributes. Where two entries of a kind overlap, the later one
// wins.
struct Layout {
  std::vector<WrittenRow> rows;
  std::vector<Colour> colours;
  std::vector<Text> texts;
  std::vector<Fill> fills;
};

// None of the layouts uses 4Eh, so a cell the image skips by mistake, or writes outside its rows,
// differs from what is expected even when it is a blank.
constexpr Cell Cleared{' ', 0x4E};  // the screen's clear, yellow on red

// The expected page: the clear everywhere, and on each written row blanks
// from column 1 to its last column, with the layout's texts, fills and colours.
std::array<Cell, 2000> ExpectedPage(const Layout& layout) {
  std::array<Cell, 2000> page;
  page.fill(Cleared);
  // Marks the cells that a Colour range reaches. The attribute alone could not tell a forgotten
  // cell from one deliberately given 00h.
  std::array<bool, 2000> coloured{};
  // Turns a position counted from 1 into an index: column 1 of row 1 gives 0, column 80 of row 25
  // gives 24 * 80 + 79 = 1999. Nothing checks the range, so layout entries must stay on the page.
  auto at = [](int column, int row) { return static_cast<std::size_t>((row - 1) * 80 + column - 1); };
  for (const WrittenRow& r : layout.rows) {
    for (int column = 1; column <= r.lastColumn; ++column) {
      // The 00h here is a placeholder until the colours are applied. The blank itself stays
      // wherever no text or fill lands, as in the gaps between words.
      page[at(column, r.row)] = Cell{' ', 0x00};
    }
  }
  // Only the character changes, so the attribute is left for the colour pass. This must follow the
  // blanking of the rows, which would wipe the text out.
  for (const Text& t : layout.texts) {
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      page[at(t.column + static_cast<int>(i), t.row)].ch = static_cast<std::uint8_t>(t.text[i]);
    }
  }
  for (const Fill& f : layout.fills) {
    for (int column = f.first; column <= f.last; ++column) {
      page[at(column, f.row)].ch = f.ch;
    }
  }
  for (const Colour& c : layout.colours) {
    for (int column = c.first; column <= c.last; ++column) {
      page[at(column, c.row)].attr = c.attr;
      coloured[at(column, c.row)] = true;
    }
  }
  // The layout itself must give every written cell a colour.
  for (const WrittenRow& r : layout.rows) {
    // A gap in the table is reported here as a fault of the layout, with its row and column,
    // rather than only as a wrong attribute of the image. The check does not stop the test, so one
    // run lists every gap.
    for (int column = 1; column <= r.lastColumn; ++column) {
      EXPECT_TRUE(coloured[at(column, r.row)]) << "layout leaves row " << r.row << " column " << column;
    }
  }
  return page;
}

// Two upper-case hex digits, high half first: 4Eh gives "4E", background then foreground.
std::string Hex(std::uint8_t value) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[value >> 4], digits[value & 15]};
}

// Draws the image on a cleared page and compares every row with the layout.
void ExpectImageDrawsLayout(std::span<const std::uint8_t> image, const Layout& layout) {
  platform::ResetConsole();
  // The fill comes after the reset, so the page starts in the clear's colour whatever the reset
  // leaves on it.
  platform::Page().cells.fill(Cleared);
  // The length is narrowed to 16 bits, so an image passed here must be no longer than 65535 bytes.
  DrawCrunchedImage(image.data(), 0, static_cast<std::uint16_t>(image.size()));
  const auto expected = ExpectedPage(layout);
  const auto& actual = platform::Page().cells;
  // All 2000 cells are compared, including those the image must leave alone. Joining a row into
  // one string gives a single readable failure for it instead of up to 80, and characters and
  // attributes are kept apart to show which of them went wrong.
  for (int row = 1; row <= 25; ++row) {
    std::string wantText, gotText, wantAttr, gotAttr;
    for (int column = 1; column <= 80; ++column) {
      const auto i = static_cast<std::size_t>((row - 1) * 80 + column - 1);
      wantText.push_back(static_cast<char>(expected[i].ch));
      gotText.push_back(static_cast<char>(actual[i].ch));
      // Each cell takes three characters, so column 30 starts at offset 87 of the printed string.
      wantAttr += Hex(expected[i].attr) + " ";
      gotAttr += Hex(actual[i].attr) + " ";
    }
    EXPECT_EQ(gotText, wantText) << "characters of row " << row;
    EXPECT_EQ(gotAttr, wantAttr) << "attributes of row " << row;
  }
}

// The layouts, row by row. Rows 2 and 9 of the status screen (the title row
// with the maker's credit, and the board line) come back on the help screen
// as rows 2 and 22.
// clang-format off
Layout StatusLayout() {
  // The space between brackets is expected to be blank but coloured. The progress field, for
  // example, has its brackets in columns 37 and 78, which leaves 40 blanks in 09h.
  return {
      .rows = {{1, 78}, {2, 78}, {3, 78}, {4, 78}, {5, 78}, {6, 78}, {7, 78}, {8, 78}, {9, 78}, {10, 78}},
      .colours = {
          {1, 1, 78, 0x09},
          {2, 1, 1, 0x19}, {2, 2, 78, 0x1B},
          {3, 1, 78, 0x08},
          {4, 1, 5, 0x0A}, {4, 6, 24, 0x0E}, {4, 25, 28, 0x0A}, {4, 29, 68, 0x0E}, {4, 69, 78, 0x0A},
          {5, 1, 8, 0x0E}, {5, 9, 26, 0x0A}, {5, 27, 34, 0x0E}, {5, 35, 51, 0x0A}, {5, 52, 64, 0x0E},
          {5, 65, 78, 0x0A},
          {6, 1, 78, 0x0F},
          {7, 1, 12, 0x0B}, {7, 13, 26, 0x09}, {7, 27, 36, 0x0B}, {7, 37, 78, 0x09},
          {8, 1, 78, 0x09},
          {9, 1, 1, 0x19}, {9, 2, 78, 0x1B},
          {10, 1, 78, 0x08}},
      .texts = {
          {2, 2, "DRVN"}, {2, 20, "Most Downloaded Files Lister"}, {2, 60, credits::ScreenCredit},
          {4, 1, "["}, {4, 4, "]"}, {4, 6, "Files Listed"}, {4, 25, "["}, {4, 27, "]"},
          {4, 29, "10 line descriptions"}, {4, 55, "Name of List:"}, {4, 69, "["}, {4, 78, "]"},
          {5, 1, "Header:"}, {5, 9, "["}, {5, 22, "]"}, {5, 27, "Footer:"}, {5, 35, "["}, {5, 48, "]"},
          {5, 52, "Config File:"}, {5, 65, "["}, {5, 78, "]"},
          {7, 1, "Processing:"}, {7, 13, "["}, {7, 22, "]"}, {7, 27, "Progress:"}, {7, 37, "["}, {7, 78, "]"},
          {9, 2, credits::BoardName}, {9, 41, credits::BoardPhone}, {9, 58, credits::ScreenAddresses}},
      .fills = {{1, 1, 78, 0xDC}, {3, 1, 78, 0xDF}, {6, 1, 78, 0xC4}, {8, 1, 78, 0xDC}, {10, 1, 78, 0xDF}},
  };
}

// Row 18 is absent, and the rows with text end where their text ends. Blanks leading a row often
// carry the colour the row before ended in: row 12 starts with three cells of 8Fh after the last
// asterisk of row 11. One text may also cross several ranges: in row 13 the sentence starting at
// column 21 has "blue" at columns 42 to 45 in 01h and "white" at 70 to 74 in 0Fh.
Layout HelpLayout() {
  return {
      .rows = {{1, 78}, {2, 78}, {3, 78}, {4, 25}, {5, 38}, {6, 57}, {7, 10}, {8, 41}, {9, 62}, {10, 55},
               {11, 74}, {12, 72}, {13, 75}, {14, 77}, {15, 77}, {16, 77}, {17, 77},
               {19, 43}, {20, 54}, {21, 78}, {22, 78}, {23, 78}},
      .colours = {
          {1, 1, 78, 0x09},
          {2, 1, 1, 0x19}, {2, 2, 78, 0x1B},
          {3, 1, 78, 0x08},
          {4, 1, 1, 0x08}, {4, 2, 25, 0x0B},
          {5, 1, 3, 0x0B}, {5, 4, 19, 0x09}, {5, 20, 21, 0x0F}, {5, 22, 38, 0x01},
          {6, 1, 3, 0x01}, {6, 4, 19, 0x09}, {6, 20, 21, 0x0F}, {6, 22, 57, 0x01},
          {7, 1, 1, 0x01}, {7, 2, 10, 0x0B},
          {8, 1, 3, 0x0B}, {8, 4, 19, 0x09}, {8, 20, 21, 0x0F}, {8, 22, 41, 0x01},
          {9, 1, 3, 0x01}, {9, 4, 19, 0x09}, {9, 20, 21, 0x0F}, {9, 22, 62, 0x01},
          {10, 1, 3, 0x01}, {10, 4, 19, 0x09}, {10, 20, 21, 0x0F}, {10, 22, 55, 0x01},
          {11, 1, 3, 0x01}, {11, 4, 19, 0x09}, {11, 20, 21, 0x0F}, {11, 22, 22, 0x8F}, {11, 23, 73, 0x0C},
          {11, 74, 74, 0x8F},
          {12, 1, 3, 0x8F}, {12, 4, 12, 0x0A}, {12, 13, 72, 0x02},
          {13, 1, 41, 0x02}, {13, 42, 46, 0x01}, {13, 47, 69, 0x02}, {13, 70, 74, 0x0F}, {13, 75, 75, 0x02},
          {14, 1, 5, 0x02}, {14, 6, 10, 0x09}, {14, 11, 12, 0x0F}, {14, 13, 68, 0x01}, {14, 69, 69, 0x08},
          {14, 70, 76, 0x0B}, {14, 77, 77, 0x08},
          {15, 1, 5, 0x08}, {15, 6, 10, 0x09}, {15, 11, 12, 0x0F}, {15, 13, 68, 0x01}, {15, 69, 69, 0x08},
          {15, 70, 76, 0x0C}, {15, 77, 77, 0x08},
          {16, 1, 5, 0x08}, {16, 6, 10, 0x09}, {16, 11, 12, 0x0F}, {16, 13, 68, 0x01}, {16, 69, 69, 0x08},
          {16, 70, 76, 0x0A}, {16, 77, 77, 0x08},
          {17, 1, 5, 0x08}, {17, 6, 10, 0x09}, {17, 11, 12, 0x0F}, {17, 13, 68, 0x01}, {17, 69, 69, 0x08},
          {17, 70, 76, 0x02}, {17, 77, 77, 0x08},
          {19, 1, 1, 0x08}, {19, 2, 11, 0x0B}, {19, 12, 43, 0x09},
          {20, 1, 1, 0x09}, {20, 2, 11, 0x0B}, {20, 12, 54, 0x09},
          {21, 1, 78, 0x09},
          {22, 1, 1, 0x19}, {22, 2, 78, 0x1B},
          {23, 1, 78, 0x08}},
      .texts = {
          {2, 2, "DRVN"}, {2, 20, "Most Downloaded Files Lister"}, {2, 60, credits::ScreenCredit},
          {4, 2, "Commandline Parameters -"},
          {5, 4, "/?"}, {5, 20, "-"}, {5, 22, "This help screen."},
          {6, 4, "/C<configfile>"}, {6, 20, "-"}, {6, 22, "Specify config file."}, {6, 44, "IE: /Cdrvn.cfg"},
          {7, 2, "Options -"},
          {8, 4, "/M"}, {8, 20, "-"}, {8, 22, "Make a .DIR listing."},
          {9, 4, "/S"}, {9, 20, "-"}, {9, 22, "Strip RG's color codes from descriptions."},
          {10, 4, "/P"}, {10, 20, "-"}, {10, 22, "Add a %PA code to the end of list."},
          {11, 4, "/5"}, {11, 20, "-"}, {11, 22, "*"},
          {11, 23, "USE THIS SWITCH IF YOU ARE USING RG 10-05 or OLDER!"}, {11, 74, "*"},
          {12, 4, "Colors:"}, {12, 13, "xx denotes a 2 digit number which corresponds with RG's pipe"},
          {13, 13, "codes."}, {13, 21, "IE: 01 would produce blue while 15 would produce white."},
          {14, 6, "/Fxx"}, {14, 11, ":"}, {14, 13, "Color of FILENAME.EXE of file."}, {14, 69, "("},
          {14, 70, "DEFAULT"}, {14, 77, ")"},
          {15, 6, "/Nxx"}, {15, 11, ":"}, {15, 13, "Color of number of downloads."}, {15, 69, "("},
          {15, 70, "DEFAULT"}, {15, 77, ")"},
          {16, 6, "/Dxx"}, {16, 11, ":"}, {16, 13, "Color of first line of description."}, {16, 69, "("},
          {16, 70, "DEFAULT"}, {16, 77, ")"},
          {17, 6, "/Exx"}, {17, 11, ":"}, {17, 13, "Color of extended description."}, {17, 69, "("},
          {17, 70, "DEFAULT"}, {17, 77, ")"},
          {19, 2, "Syntax"}, {19, 10, "-"}, {19, 12, "DRVN /C<configfile> [options...]"},
          {20, 2, "Example"}, {20, 10, "-"}, {20, 12, "DRVN /Cc:\\temp\\drvn.cfg /F09 /N13 /D11 /E03"},
          {22, 2, credits::BoardName}, {22, 41, credits::BoardPhone}, {22, 58, credits::ScreenAddresses}},
      .fills = {{1, 1, 78, 0xDC}, {3, 1, 78, 0xDF}, {21, 1, 78, 0xDC}, {23, 1, 78, 0xDF}},
  };
}

// The frame occupies columns 30 to 48, yet each row is written from column 1, so the 29 blanks to
// its left need colours too. The layout is a local variable because its row list and the frame's
// sides are added by loops afterwards.
Layout TaggerLayout() {
  Layout layout{
      .rows = {},
      .colours = {
          {2, 1, 29, 0x0F}, {2, 30, 48, 0x09},
          {3, 1, 29, 0x09}, {3, 30, 30, 0x19}, {3, 31, 48, 0x1B},
          {4, 1, 29, 0x0B}, {4, 30, 48, 0x08},
          {5, 1, 29, 0x08}, {5, 30, 30, 0x0A}, {5, 31, 35, 0x0F}, {5, 36, 37, 0x0A}, {5, 38, 39, 0x0B},
          {5, 40, 48, 0x0E},
          {6, 1, 29, 0x0E}, {6, 30, 31, 0x0F}, {6, 32, 32, 0x0C}, {6, 33, 33, 0x0F}, {6, 34, 34, 0x0C},
          {6, 35, 39, 0x0F}, {6, 40, 40, 0x0C}, {6, 41, 45, 0x0F}, {6, 46, 46, 0x0C}, {6, 47, 48, 0x0F},
          {19, 1, 31, 0x0F}, {19, 32, 32, 0x0C}, {19, 33, 33, 0x0F}, {19, 34, 34, 0x0C},
          {19, 35, 39, 0x0F}, {19, 40, 40, 0x0C}, {19, 41, 45, 0x0F}, {19, 46, 46, 0x0C}, {19, 47, 48, 0x0F},
          {20, 1, 29, 0x0F}, {20, 30, 30, 0x0A}, {20, 31, 35, 0x0F}, {20, 36, 36, 0x0A}, {20, 37, 37, 0x0B},
          {20, 38, 38, 0x0A}, {20, 39, 41, 0x0F}, {20, 42, 43, 0x0A}, {20, 44, 45, 0x0B}, {20, 46, 48, 0x0E}},
      .texts = {
          {3, 31, "DRVN .DIR Tagger"},
          {5, 30, "["}, {5, 31, "SPACE"}, {5, 36, "]"}, {5, 38, "-"}, {5, 40, "Tags base"},
          {6, 30, "\xC9\xCD[\x18]\xCD\xCD\xCD\xCD\xCD[pg/up]\xCD\xBB"},
          {19, 30, "\xC8\xCD[\x19]\xCD\xCD\xCD\xCD\xCD[pg/dn]\xCD\xBC"},
          {20, 30, "["}, {20, 31, "ENTER"}, {20, 36, "]"}, {20, 37, "/"}, {20, 38, "<"}, {20, 39, "ESC"},
          {20, 42, ">"}, {20, 44, "-"}, {20, 46, "End"}},
      .fills = {{2, 30, 48, 0xDC}, {4, 30, 48, 0xDF}},
  };
  // Rows 2-20 are all written to column 48; rows 7-18 are the frame's sides
  // around the white-on-blue list area.
  for (int row = 2; row <= 20; ++row) layout.rows.push_back({row, 48});
  // Each of these twelve rows gets a side at columns 30 and 48, with 17 blanks in 1Fh between
  // them. The first colour range runs to column 30 so that it takes in the left side as well.
  for (int row = 7; row <= 18; ++row) {
    layout.fills.insert(layout.fills.end(), {{row, 30, 30, 0xBA}, {row, 48, 48, 0xBA}});
    layout.colours.insert(layout.colours.end(), {{row, 1, 30, 0x0F}, {row, 31, 47, 0x1F},
    {row, 48, 48, 0x0F}});
  }
  return layout;
}
// clang-format on

TEST(ScreenImagesTest, StatusImageDrawsTheStatusScreen) {
  // Rows 11 to 25 must still show the clear, so this also fails if the image draws beyond row 10.
  ExpectImageDrawsLayout(StatusImage(), StatusLayout());
}

// The image has to pass over row 18 without blanking it, and must not pad its short rows: row 7
// ends at column 10.
TEST(ScreenImagesTest, HelpImageDrawsTheHelpScreen) { ExpectImageDrawsLayout(HelpImage(), HelpLayout()); }

// Row 1, the rows below 20 and columns 49 to 80 must come through untouched.
TEST(ScreenImagesTest, TaggerImageDrawsTheTaggersFrame) {
  ExpectImageDrawsLayout(TaggerImage(), TaggerLayout());
}

}  // namespace
}  // namespace drvn
