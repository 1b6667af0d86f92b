// The screens as a person at a terminal sees them: the program runs on a
// pseudo-terminal and the screen is read back from what the terminal got.
#include <gtest/gtest.h>

#include <string>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"
#include "support/screen_reader.h"

namespace drvn::testing {
namespace {

ScreenReader ScreenOf(const ProcessResult& result) {
  ScreenReader screen;
  screen.Feed(result.out);
  return screen;
}

std::string Repeat(std::string_view glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

// Attributes of a run of cells on one row.
void ExpectAttr(const ScreenReader& screen, int row, int first, int last, std::uint8_t attr) {
  for (int c = first; c <= last; ++c) {
    EXPECT_EQ(screen.At(c, row).attr, attr) << "row " << row << " column " << c;
  }
}

TEST(Screens, HelpScreenOnATerminal) {
  const auto result = RunInTerminal({DRVN_BINARY}, {});
  ASSERT_EQ(result.exitCode, 2);
  const auto screen = ScreenOf(result);
  EXPECT_EQ(screen.RowTrimmed(1), Repeat("\u2584", 78));
  EXPECT_EQ(screen.RowTrimmed(2),
            " DRVN 7.0\u0393         Most Downloaded Files Lister            by Corwin Halloway");
  ExpectAttr(screen, 2, 7, 10, 0x1D);
  ExpectAttr(screen, 2, 11, 19, 0x1B);
  EXPECT_EQ(screen.RowTrimmed(4), " Commandline Parameters -");
  EXPECT_EQ(screen.RowTrimmed(5), "   /?              - This help screen.");
  EXPECT_EQ(screen.RowTrimmed(11),
            "   /5              - *USE THIS SWITCH IF YOU ARE USING RG 10-05 or OLDER!*");
  ExpectAttr(screen, 11, 22, 22, 0x8F);
  ExpectAttr(screen, 11, 23, 73, 0x0C);
  EXPECT_EQ(screen.RowTrimmed(18), "");
  EXPECT_EQ(screen.RowTrimmed(19), " Syntax  - DRVN /C<configfile> [options...]");
  EXPECT_EQ(screen.RowTrimmed(20), " Example - DRVN /Cc:\\temp\\drvn.cfg /F09 /N13 /D11 /E03");
  EXPECT_EQ(screen.RowTrimmed(22),
            " Quillback Hollow BBS of Marrowfield    (555)010-4477    1:9999/42 & 77:100/3");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_TRUE(screen.CursorVisible());
}

TEST(Screens, HelpScreenAsPlainText) {
  const auto result = RunProcess({DRVN_BINARY});
  ASSERT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  EXPECT_NE(
      result.out.find(" DRVN 7.0\u0393         Most Downloaded Files Lister            by Corwin Halloway\n"),
      std::string::npos);
  // Trailing blank rows are dropped: the last row written is the board line's frame.
  EXPECT_EQ(result.out.substr(result.out.size() - 4), "\u2580\n");
}

TEST(Screens, ErrorReportOnATerminal) {
  const auto result = RunInTerminal({DRVN_BINARY, "/S"}, {});
  ASSERT_EQ(result.exitCode, 1);
  const auto screen = ScreenOf(result);
  EXPECT_EQ(screen.RowTrimmed(1), "Dorvane Files Lister 7.0\u0393");
  ExpectAttr(screen, 1, 1, 25, 0x09);
  EXPECT_EQ(screen.RowTrimmed(2), "  by Corwin Halloway of Lanternfly Software");
  ExpectAttr(screen, 2, 3, 44, 0x09);
  EXPECT_EQ(screen.RowTrimmed(4), "  Type DRVN /? for help.");
  ExpectAttr(screen, 4, 3, 25, 0x0B);
  EXPECT_EQ(screen.RowTrimmed(6), "Error:");
  ExpectAttr(screen, 6, 1, 6, 0x8C);
  EXPECT_EQ(screen.RowTrimmed(7), "       Config file not found.");
  ExpectAttr(screen, 7, 8, 29, 0x0C);
  // Below the final screen, once the terminal is given back: what was looked for.
  EXPECT_EQ(screen.RowTrimmed(8), "drvn: no configuration file was named: give one with /C, e.g. /Cdrvn.cfg");
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_TRUE(screen.CursorVisible());
}

}  // namespace
}  // namespace drvn::testing
