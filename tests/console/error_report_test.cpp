// The error report: what the screen shows afterwards, and the end of the run
// with exit code 1.
#include "console/error_report.h"

#include <gtest/gtest.h>

#include <string>

#include "console/credits.h"
#include "support/console_kit_page.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

using platform::Cell;

class ErrorReportTest : public testing_console::ConsolePageTest {
 protected:
  // Runs the report and gives the exit code it ended the run with.
  static int ReportAndCatch(std::string_view message) {
    try {
      ReportError(message);
    } catch (const platform::RunEnd& end) {
      EXPECT_TRUE(end.runtimeErrorLine.empty());
      return end.exitCode;
    }
    ADD_FAILURE() << "ReportError returned";
    return -1;
  }
  static std::string Padded(std::string text) {
    text.resize(80, ' ');
    return text;
  }
};

TEST_F(ErrorReportTest, ShowsTheBannerThenTheBlinkingErrorAndTheMessage) {
  Page().Write("old text that the report clears");
  Page().MoveCursor(40, 20);
  platform::SetCursorShown(false);

  EXPECT_EQ(ReportAndCatch("Config file not found."), 1);

  const std::string credit = "  " + std::string(credits::BannerCredit) + " ";
  EXPECT_EQ(Page().RowText(1), Padded("Dorvane Files Lister 7.0\xE2"));
  EXPECT_EQ(Page().RowText(2), Padded(credit));
  EXPECT_EQ(Page().RowText(3), Padded(""));
  EXPECT_EQ(Page().RowText(4), Padded("  Type DRVN /? for help. "));
  EXPECT_EQ(Page().RowText(5), Padded(""));
  EXPECT_EQ(Page().RowText(6), Padded("Error:"));
  EXPECT_EQ(Page().RowText(7), Padded("       Config file not found."));
  for (int row = 8; row <= 25; ++row) {
    EXPECT_EQ(Page().RowText(row), Padded("")) << "row " << row;
  }

  // Light blue banner, light cyan help hint, blinking light red "Error:",
  // steady light red message; all on the black the screen was cleared in.
  EXPECT_TRUE(AllAttr(1, 1, 25, 0x09));
  EXPECT_TRUE(AllAttr(2, 1, static_cast<int>(credit.size()), 0x09));
  EXPECT_TRUE(AllAttr(4, 1, 2, 0x09));
  EXPECT_TRUE(AllAttr(4, 3, 25, 0x0B));
  EXPECT_TRUE(AllAttr(6, 1, 6, 0x8C));
  EXPECT_TRUE(AllAttr(7, 1, 29, 0x0C));
  EXPECT_EQ(CellAt(80, 25).attr, 0x07);  // the clear's colour

  EXPECT_EQ(Page().cursorColumn, 1);
  EXPECT_EQ(Page().cursorRow, 8);
  EXPECT_TRUE(Page().cursorVisible);
  EXPECT_EQ(platform::Attribute(), 0x0C);  // the colours are not set back
}

TEST_F(ErrorReportTest, ClearsInTheCurrentColoursAndKeepsTheBackground) {
  platform::SetAttribute(0x1F);  // white on blue
  EXPECT_EQ(ReportAndCatch("Problem reading GAMES.DIR."), 1);
  EXPECT_EQ(CellAt(80, 25), (Cell{' ', 0x1F}));
  EXPECT_EQ(CellAt(1, 1), (Cell{'D', 0x19}));
  EXPECT_EQ(CellAt(1, 6), (Cell{'E', 0x9C}));
  EXPECT_EQ(CellAt(8, 7), (Cell{'P', 0x1C}));
}

TEST_F(ErrorReportTest, ABarInTheMessageShowsAsABar) {
  EXPECT_EQ(ReportAndCatch("Bad colour |12 in line |"), 1);
  EXPECT_EQ(Page().RowText(7), Padded("       Bad colour |12 in line |"));
  EXPECT_TRUE(AllAttr(7, 1, 31, 0x0C));
}

}  // namespace
}  // namespace drvn
