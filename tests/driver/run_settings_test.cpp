// The run's settings as the switches give them: the configuration file, /5,
// /S and the four colours with their defaults, a colour switch's bad value
// as the error report naming it; and the list style made of them.
#include "driver/run_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/console_kit_page.h"
#include "terminal/run_end.h"
#include "terminal/text_page.h"

namespace drvn {
namespace {

class RunSettingsTest : public testing_console::ConsolePageTest {
 protected:
  // Whether a row of the page holds the text.
  static bool PageShows(const std::string& text) {
    for (int row = 1; row <= platform::TextPage::Rows; ++row) {
      if (CharsOf(row, 1, platform::TextPage::Columns).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(RunSettingsTest, TheSwitchesGiveTheConfigurationFileTheFormatAndTheColours) {
  struct Case {
    const char* tail;
    std::string configPath;
    bool fourLineFormat, stripCodes;
    std::string fileName, downloads, description, extended;
  };
  const Case cases[] = {
      {"", "", false, false, "|11", "|12", "|10", "|02"},
      {"/CDRVN.CFG /5 /S", "DRVN.CFG", true, true, "|11", "|12", "|10", "|02"},
      {"-s -cBOARD\\DRVN.CFG", "BOARD\\DRVN.CFG", false, true, "|11", "|12", "|10", "|02"},
      {"/C\"MY BOARD\\DRVN.CFG\" /5", "MY BOARD\\DRVN.CFG", true, false, "|11", "|12", "|10", "|02"},
      {"/F5 /N31 /d07 /e24", "", false, false, "|05", "|31", "|07", "|24"},
      // Without a value a colour switch keeps its default.
      {"/F /N /D /E /CX.CFG", "X.CFG", false, false, "|11", "|12", "|10", "|02"},
      {"/D'3' /F00", "", false, false, "|00", "|12", "|03", "|02"},
  };
  for (const Case& c : cases) {
    const RunSettings settings = SettingsFromSwitches(SplitCommandLine(c.tail));
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(settings.configPath.view(), c.configPath);
    EXPECT_EQ(settings.fourLineFormat, c.fourLineFormat);
    EXPECT_EQ(settings.stripCodes, c.stripCodes);
    EXPECT_EQ(settings.fileNameColour.view(), c.fileName);
    EXPECT_EQ(settings.downloadsColour.view(), c.downloads);
    EXPECT_EQ(settings.descriptionColour.view(), c.description);
    EXPECT_EQ(settings.extendedColour.view(), c.extended);
    // What the configuration file fills is left for it.
    EXPECT_TRUE(settings.bbsDir.empty());
    EXPECT_TRUE(settings.listName.empty());
    EXPECT_EQ(settings.filesToList, 0);
  }
}

// The first of /F, /N, /D and /E with a bad value is the one named, whatever
// the order on the command line.
TEST_F(RunSettingsTest, ABadColourIsTheErrorReportNamingItsSwitch) {
  const std::pair<const char*, char> cases[] = {
      {"/F5x", 'F'}, {"/f1E", 'F'}, {"/N32", 'N'}, {"/D123", 'D'}, {"/F05 /E-1", 'E'}, {"/E+5 /N9x", 'N'},
  };
  for (const auto& [tail, letter] : cases) {
    SCOPED_TRACE(tail);
    platform::ResetConsole();
    try {
      SettingsFromSwitches(SplitCommandLine(tail));
      ADD_FAILURE() << "taken";
    } catch (const platform::RunEnd& end) {
      EXPECT_EQ(end.exitCode, platform::ExitCode::ErrorReport);
    }
    EXPECT_TRUE(PageShows(std::string("Invalid color for /") + letter + ": use two digits from 00 to 31."));
  }
}

TEST(StyleOf, TakesTheColoursAndTheStrippingOfTheSettings) {
  RunSettings settings;
  settings.fileNameColour = "|01";
  settings.downloadsColour = "|02";
  settings.descriptionColour = "|03";
  settings.extendedColour = "|04";
  for (const bool strip : {false, true}) {
    settings.stripCodes = strip;
    const ListStyle style = StyleOf(settings);
    EXPECT_EQ(style.fileNameColour.view(), "|01");
    EXPECT_EQ(style.downloadsColour.view(), "|02");
    EXPECT_EQ(style.descriptionColour.view(), "|03");
    EXPECT_EQ(style.extendedColour.view(), "|04");
    EXPECT_EQ(style.stripCodes, strip);
  }
}

}  // namespace
}  // namespace drvn
