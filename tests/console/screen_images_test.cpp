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
  int row;
  int lastColumn;
};
struct Colour {
  int row, first, last;
  std::uint8_t attr;
};
struct Text {
  int row, column;
  std::string_view text;
};
struct Fill {
  int row, first, last;
  std::uint8_t ch;
};
struct Layout {
  std::vector<WrittenRow> rows;
  std::vector<Colour> colours;
  std::vector<Text> texts;
  std::vector<Fill> fills;
};

constexpr Cell Cleared{' ', 0x4E};  // the screen's clear, yellow on red

// The expected page: the clear everywhere, and on each written row blanks
// from column 1 to its last column, with the layout's texts, fills and colours.
std::array<Cell, 2000> ExpectedPage(const Layout& layout) {
  std::array<Cell, 2000> page;
  page.fill(Cleared);
  std::array<bool, 2000> coloured{};
  auto at = [](int column, int row) { return static_cast<std::size_t>((row - 1) * 80 + column - 1); };
  for (const WrittenRow& r : layout.rows) {
    for (int column = 1; column <= r.lastColumn; ++column) {
      page[at(column, r.row)] = Cell{' ', 0x00};
    }
  }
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
    for (int column = 1; column <= r.lastColumn; ++column) {
      EXPECT_TRUE(coloured[at(column, r.row)]) << "layout leaves row " << r.row << " column " << column;
    }
  }
  return page;
}

std::string Hex(std::uint8_t value) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[value >> 4], digits[value & 15]};
}

// Draws the image on a cleared page and compares every row with the layout.
void ExpectImageDrawsLayout(std::span<const std::uint8_t> image, const Layout& layout) {
  platform::ResetConsole();
  platform::Page().cells.fill(Cleared);
  DrawCrunchedImage(image.data(), 0, static_cast<std::uint16_t>(image.size()));
  const auto expected = ExpectedPage(layout);
  const auto& actual = platform::Page().cells;
  for (int row = 1; row <= 25; ++row) {
    std::string wantText, gotText, wantAttr, gotAttr;
    for (int column = 1; column <= 80; ++column) {
      const auto i = static_cast<std::size_t>((row - 1) * 80 + column - 1);
      wantText.push_back(static_cast<char>(expected[i].ch));
      gotText.push_back(static_cast<char>(actual[i].ch));
      wantAttr += Hex(expected[i].attr) + " ";
      gotAttr += Hex(actual[i].attr) + " ";
    }
    EXPECT_EQ(gotText, wantText) << "characters of row " << row;
    EXPECT_EQ(gotAttr, wantAttr) << "attributes of row " << row;
  }
}

// Row 2 of the status and help screens: the short name, the title and the credit.
void AddTitleRow(Layout& layout) {
  layout.texts.push_back({2, 2, "DRVN"});
  layout.texts.push_back({2, 20, "Most Downloaded Files Lister"});
  layout.texts.push_back({2, 60, credits::ScreenCredit});
  layout.colours.push_back({2, 1, 1, 0x19});
  layout.colours.push_back({2, 2, 78, 0x1B});
}

// The maker's board line, on the given row.
void AddBoardRow(Layout& layout, int row) {
  layout.texts.push_back({row, 2, credits::BoardName});
  layout.texts.push_back({row, 41, credits::BoardPhone});
  layout.texts.push_back({row, 58, credits::ScreenAddresses});
  layout.colours.push_back({row, 1, 1, 0x19});
  layout.colours.push_back({row, 2, 78, 0x1B});
}

// A whole row of one glyph in one colour, columns 1-78.
void AddBarRow(Layout& layout, int row, std::uint8_t ch, std::uint8_t attr) {
  layout.fills.push_back({row, 1, 78, ch});
  layout.colours.push_back({row, 1, 78, attr});
}

Layout StatusLayout() {
  Layout layout;
  for (int row = 1; row <= 10; ++row) layout.rows.push_back({row, 78});
  AddBarRow(layout, 1, 0xDC, 0x09);
  AddTitleRow(layout);
  AddBarRow(layout, 3, 0xDF, 0x08);
  layout.texts.insert(layout.texts.end(), {
                                              {4, 1, "["},
                                              {4, 4, "]"},
                                              {4, 6, "Files Listed"},
                                              {4, 25, "["},
                                              {4, 27, "]"},
                                              {4, 29, "10 line descriptions"},
                                              {4, 55, "Name of List:"},
                                              {4, 69, "["},
                                              {4, 78, "]"},
                                              {5, 1, "Header:"},
                                              {5, 9, "["},
                                              {5, 22, "]"},
                                              {5, 27, "Footer:"},
                                              {5, 35, "["},
                                              {5, 48, "]"},
                                              {5, 52, "Config File:"},
                                              {5, 65, "["},
                                              {5, 78, "]"},
                                              {7, 1, "Processing:"},
                                              {7, 13, "["},
                                              {7, 22, "]"},
                                              {7, 27, "Progress:"},
                                              {7, 37, "["},
                                              {7, 78, "]"},
                                          });
  layout.colours.insert(layout.colours.end(), {
                                                  {4, 1, 5, 0x0A},
                                                  {4, 6, 24, 0x0E},
                                                  {4, 25, 28, 0x0A},
                                                  {4, 29, 68, 0x0E},
                                                  {4, 69, 78, 0x0A},
                                                  {5, 1, 8, 0x0E},
                                                  {5, 9, 26, 0x0A},
                                                  {5, 27, 34, 0x0E},
                                                  {5, 35, 51, 0x0A},
                                                  {5, 52, 64, 0x0E},
                                                  {5, 65, 78, 0x0A},
                                                  {7, 1, 12, 0x0B},
                                                  {7, 13, 26, 0x09},
                                                  {7, 27, 36, 0x0B},
                                                  {7, 37, 78, 0x09},
                                              });
  AddBarRow(layout, 6, 0xC4, 0x0F);
  AddBarRow(layout, 8, 0xDC, 0x09);
  AddBoardRow(layout, 9);
  AddBarRow(layout, 10, 0xDF, 0x08);
  return layout;
}

// One switch line of the help screen: the switch at 4, "-" at 20, its text at 22.
void AddSwitchRow(Layout& layout, int row, int last, std::string_view sw, std::string_view text,
                  std::uint8_t leadAttr) {
  layout.rows.push_back({row, last});
  layout.texts.insert(layout.texts.end(), {{row, 4, sw}, {row, 20, "-"}, {row, 22, text}});
  layout.colours.insert(
      layout.colours.end(),
      {{row, 1, 3, leadAttr}, {row, 4, 19, 0x09}, {row, 20, 21, 0x0F}, {row, 22, last, 0x01}});
}

// One colour switch line of the help screen, with its "(DEFAULT)" mark.
void AddColourRow(Layout& layout, int row, std::string_view sw, std::string_view text, std::uint8_t leadAttr,
                  std::uint8_t defaultAttr) {
  layout.rows.push_back({row, 77});
  layout.texts.insert(
      layout.texts.end(),
      {{row, 6, sw}, {row, 11, ":"}, {row, 13, text}, {row, 69, "("}, {row, 70, "DEFAULT"}, {row, 77, ")"}});
  layout.colours.insert(layout.colours.end(), {{row, 1, 5, leadAttr},
                                               {row, 6, 10, 0x09},
                                               {row, 11, 12, 0x0F},
                                               {row, 13, 68, 0x01},
                                               {row, 69, 69, 0x08},
                                               {row, 70, 76, defaultAttr},
                                               {row, 77, 77, 0x08}});
}

Layout HelpLayout() {
  Layout layout;
  for (int row : {1, 2, 3, 21, 22, 23}) layout.rows.push_back({row, 78});
  AddBarRow(layout, 1, 0xDC, 0x09);
  AddTitleRow(layout);
  AddBarRow(layout, 3, 0xDF, 0x08);

  layout.rows.push_back({4, 25});
  layout.texts.push_back({4, 2, "Commandline Parameters -"});
  layout.colours.insert(layout.colours.end(), {{4, 1, 1, 0x08}, {4, 2, 25, 0x0B}});

  AddSwitchRow(layout, 5, 38, "/?", "This help screen.", 0x0B);
  AddSwitchRow(layout, 6, 57, "/C<configfile>", "Specify config file.", 0x01);
  layout.texts.push_back({6, 44, "IE: /Cdrvn.cfg"});

  layout.rows.push_back({7, 10});
  layout.texts.push_back({7, 2, "Options -"});
  layout.colours.insert(layout.colours.end(), {{7, 1, 1, 0x01}, {7, 2, 10, 0x0B}});

  AddSwitchRow(layout, 8, 41, "/M", "Make a .DIR listing.", 0x0B);
  AddSwitchRow(layout, 9, 62, "/S", "Strip RG's color codes from descriptions.", 0x01);
  AddSwitchRow(layout, 10, 55, "/P", "Add a %PA code to the end of list.", 0x01);

  layout.rows.push_back({11, 74});
  layout.texts.insert(layout.texts.end(), {{11, 4, "/5"},
                                           {11, 20, "-"},
                                           {11, 22, "*"},
                                           {11, 23, "USE THIS SWITCH IF YOU ARE USING RG 10-05 or OLDER!"},
                                           {11, 74, "*"}});
  layout.colours.insert(layout.colours.end(), {{11, 1, 3, 0x01},
                                               {11, 4, 19, 0x09},
                                               {11, 20, 21, 0x0F},
                                               {11, 22, 22, 0x8F},
                                               {11, 23, 73, 0x0C},
                                               {11, 74, 74, 0x8F}});

  layout.rows.push_back({12, 72});
  layout.texts.insert(
      layout.texts.end(),
      {{12, 4, "Colors:"}, {12, 13, "xx denotes a 2 digit number which corresponds with RG's pipe"}});
  layout.colours.insert(layout.colours.end(), {{12, 1, 3, 0x8F}, {12, 4, 12, 0x0A}, {12, 13, 72, 0x02}});

  layout.rows.push_back({13, 75});
  layout.texts.insert(
      layout.texts.end(),
      {{13, 13, "codes."}, {13, 21, "IE: 01 would produce blue while 15 would produce white."}});
  layout.colours.insert(
      layout.colours.end(),
      {{13, 1, 41, 0x02}, {13, 42, 46, 0x01}, {13, 47, 69, 0x02}, {13, 70, 74, 0x0F}, {13, 75, 75, 0x02}});

  AddColourRow(layout, 14, "/Fxx", "Color of FILENAME.EXE of file.", 0x02, 0x0B);
  AddColourRow(layout, 15, "/Nxx", "Color of number of downloads.", 0x08, 0x0C);
  AddColourRow(layout, 16, "/Dxx", "Color of first line of description.", 0x08, 0x0A);
  AddColourRow(layout, 17, "/Exx", "Color of extended description.", 0x08, 0x02);

  layout.rows.push_back({19, 43});
  layout.texts.insert(layout.texts.end(),
                      {{19, 2, "Syntax"}, {19, 10, "-"}, {19, 12, "DRVN /C<configfile> [options...]"}});
  layout.colours.insert(layout.colours.end(), {{19, 1, 1, 0x08}, {19, 2, 11, 0x0B}, {19, 12, 43, 0x09}});

  layout.rows.push_back({20, 54});
  layout.texts.insert(
      layout.texts.end(),
      {{20, 2, "Example"}, {20, 10, "-"}, {20, 12, "DRVN /Cc:\\temp\\drvn.cfg /F09 /N13 /D11 /E03"}});
  layout.colours.insert(layout.colours.end(), {{20, 1, 1, 0x09}, {20, 2, 11, 0x0B}, {20, 12, 54, 0x09}});

  AddBarRow(layout, 21, 0xDC, 0x09);
  AddBoardRow(layout, 22);
  AddBarRow(layout, 23, 0xDF, 0x08);
  return layout;
}

Layout TaggerLayout() {
  Layout layout;
  for (int row = 2; row <= 20; ++row) layout.rows.push_back({row, 48});
  layout.fills.push_back({2, 30, 48, 0xDC});
  layout.colours.insert(layout.colours.end(), {{2, 1, 29, 0x0F}, {2, 30, 48, 0x09}});

  layout.texts.push_back({3, 31, "DRVN .DIR Tagger"});
  layout.colours.insert(layout.colours.end(), {{3, 1, 29, 0x09}, {3, 30, 30, 0x19}, {3, 31, 48, 0x1B}});

  layout.fills.push_back({4, 30, 48, 0xDF});
  layout.colours.insert(layout.colours.end(), {{4, 1, 29, 0x0B}, {4, 30, 48, 0x08}});

  layout.texts.insert(layout.texts.end(),
                      {{5, 30, "["}, {5, 31, "SPACE"}, {5, 36, "]"}, {5, 38, "-"}, {5, 40, "Tags base"}});
  layout.colours.insert(layout.colours.end(), {{5, 1, 29, 0x08},
                                               {5, 30, 30, 0x0A},
                                               {5, 31, 35, 0x0F},
                                               {5, 36, 37, 0x0A},
                                               {5, 38, 39, 0x0B},
                                               {5, 40, 48, 0x0E}});

  // The frame's top and bottom edges share their layout but for the corners,
  // the arrow and the page key.
  struct Edge {
    int row;
    std::uint8_t left, arrow, right;
    std::string_view pageKey;
    std::uint8_t leadAttr;
    int leadLast;
  };
  for (const Edge& e :
       {Edge{6, 0xC9, 0x18, 0xBB, "pg/up", 0x0E, 29}, Edge{19, 0xC8, 0x19, 0xBC, "pg/dn", 0x0F, 31}}) {
    layout.fills.insert(layout.fills.end(), {{e.row, 30, 30, e.left},
                                             {e.row, 31, 31, 0xCD},
                                             {e.row, 33, 33, e.arrow},
                                             {e.row, 35, 39, 0xCD},
                                             {e.row, 47, 47, 0xCD},
                                             {e.row, 48, 48, e.right}});
    layout.texts.insert(
        layout.texts.end(),
        {{e.row, 32, "["}, {e.row, 34, "]"}, {e.row, 40, "["}, {e.row, 41, e.pageKey}, {e.row, 46, "]"}});
    layout.colours.push_back({e.row, 1, e.leadLast, e.leadAttr});
    if (e.leadLast == 29) layout.colours.push_back({e.row, 30, 31, 0x0F});
    layout.colours.insert(layout.colours.end(), {{e.row, 32, 32, 0x0C},
                                                 {e.row, 33, 33, 0x0F},
                                                 {e.row, 34, 34, 0x0C},
                                                 {e.row, 35, 39, 0x0F},
                                                 {e.row, 40, 40, 0x0C},
                                                 {e.row, 41, 45, 0x0F},
                                                 {e.row, 46, 46, 0x0C},
                                                 {e.row, 47, 48, 0x0F}});
  }

  for (int row = 7; row <= 18; ++row) {
    layout.fills.insert(layout.fills.end(), {{row, 30, 30, 0xBA}, {row, 48, 48, 0xBA}});
    layout.colours.insert(layout.colours.end(),
                          {{row, 1, 30, 0x0F}, {row, 31, 47, 0x1F}, {row, 48, 48, 0x0F}});
  }

  layout.texts.insert(layout.texts.end(), {{20, 30, "["},
                                           {20, 31, "ENTER"},
                                           {20, 36, "]"},
                                           {20, 37, "/"},
                                           {20, 38, "<"},
                                           {20, 39, "ESC"},
                                           {20, 42, ">"},
                                           {20, 44, "-"},
                                           {20, 46, "End"}});
  layout.colours.insert(layout.colours.end(), {{20, 1, 29, 0x0F},
                                               {20, 30, 30, 0x0A},
                                               {20, 31, 35, 0x0F},
                                               {20, 36, 36, 0x0A},
                                               {20, 37, 37, 0x0B},
                                               {20, 38, 38, 0x0A},
                                               {20, 39, 41, 0x0F},
                                               {20, 42, 43, 0x0A},
                                               {20, 44, 45, 0x0B},
                                               {20, 46, 48, 0x0E}});
  return layout;
}

TEST(ScreenImagesTest, StatusImageDrawsTheStatusScreen) {
  ExpectImageDrawsLayout(StatusImage(), StatusLayout());
}

TEST(ScreenImagesTest, HelpImageDrawsTheHelpScreen) { ExpectImageDrawsLayout(HelpImage(), HelpLayout()); }

TEST(ScreenImagesTest, TaggerImageDrawsTheTaggersFrame) {
  ExpectImageDrawsLayout(TaggerImage(), TaggerLayout());
}

}  // namespace
}  // namespace drvn
