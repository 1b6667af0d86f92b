// The status screen's fields over the stored status image, path splitting,
// and the progress bar, including its shortcut for an unchanged bar.
#include "driver/status_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/crunched_image.h"
#include "console/pipe_text.h"
#include "console/screen_images.h"
#include "console/video.h"
#include "support/console_kit_page.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

constexpr std::uint8_t FieldAttr = 0x0D;    // light magenta on black
constexpr std::uint8_t BracketAttr = 0x0A;  // the image's colour inside the brackets of rows 4 and 5
constexpr std::uint8_t BarAttr = 0x09;      // light blue on black

TEST(SplitPath, SplitsDirectoryNameAndExtension) {
  struct Case {
    std::string path;
    std::string directory, name, extension;
  };
  const Case cases[] = {
      {"C:\\RG\\MISC\\TOPHEAD.ANS", "C:\\RG\\MISC\\", "TOPHEAD", ".ANS"},
      {"TOPTEN", "", "TOPTEN", ""},
      {"", "", "", ""},
      {"C:FILE.TXT", "C:", "FILE", ".TXT"},
      {"A\\B:C.D", "A\\B:", "C", ".D"},
      {"A:B\\C.D", "A:B\\", "C", ".D"},
      {"DIR.X\\NAME", "DIR.X\\", "NAME", ""},  // a dot in the directory is not the extension's
      {"X.TAR.GZ", "", "X", ".TAR"},           // the first dot starts the extension
      {"VERYLONGNAME.TEXT", "", "VERYLONG", ".TEX"},
      {".CFG", "", "", ".CFG"},
      {"NAME.", "", "NAME", "."},
      {"C:\\RG\\", "C:\\RG\\", "", ""},
      {"\\" + std::string(70, 'D') + "\\F.X", "\\" + std::string(66, 'D'), "F", ".X"},
      // SplitPath itself cuts nothing but its parts: the 79-character cut of
      // the status screen is the caller's (see FileFieldsShowNameAndExtension).
      {"C:\\" + std::string(71, 'D') + "\\TOPHEAD.ANS", "C:\\" + std::string(64, 'D'), "TOPHEAD", ".ANS"},
  };
  for (const Case& c : cases) {
    const SplitPathResult parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

class StatusScreenTest : public testing_console::ConsolePageTest {
 protected:
  static RunSettings TypicalSettings() {
    RunSettings settings;
    settings.configPath = "C:\\DRVN\\DRVN.CFG";
    settings.bbsDir = "C:\\RG\\";
    settings.listName = "TOPTEN";
    settings.headerFile = "C:\\RG\\MISC\\TOPHEAD.ANS";
    settings.filesToList = 25;
    settings.dirListFile = "C:\\RG\\DIRS.LST";
    return settings;
  }

  static void DrawStatusScreen() {
    platform::ClearScreen();
    const auto image = StatusImage();
    DrawCrunchedImage(image.data(), 0, static_cast<std::uint16_t>(image.size()));
  }

  static void ShowScreen(const RunSettings& settings) {
    DrawStatusScreen();
    ShowStatusFields(settings);
  }

  // A field of the image: the text written in the field colour from its first
  // cell, the rest of its width left blank in the image's colour.
  static void ExpectField(int column, int row, int width, const std::string& text,
                          std::uint8_t writtenAttr = FieldAttr, std::uint8_t imageAttr = BracketAttr) {
    ASSERT_LE(static_cast<int>(text.size()), width) << text;
    const int last = column + width - 1;
    const int textEnd = column + static_cast<int>(text.size()) - 1;
    std::string expected = text;
    expected.resize(static_cast<std::size_t>(width), ' ');
    EXPECT_EQ(CharsOf(row, column, last), expected) << "row " << row << " column " << column;
    EXPECT_TRUE(AllAttr(row, column, textEnd, writtenAttr)) << text;
    EXPECT_TRUE(AllAttr(row, textEnd + 1, last, imageAttr)) << text;
  }
};

TEST_F(StatusScreenTest, ShowsTheSettingsInTheirBrackets) {
  ShowScreen(TypicalSettings());

  ExpectField(7, 2, 13, "7.0\xE2", 0x1D, 0x1B);  // light magenta on blue
  ExpectField(2, 4, 2, "25");
  ExpectField(26, 4, 1, "\xFB");
  ExpectField(70, 4, 8, "TOPTEN");
  ExpectField(10, 5, 12, "TOPHEAD.ANS");
  ExpectField(36, 5, 12, "<None>");
  ExpectField(66, 5, 12, "DRVN.CFG");

  // The image around the fields is untouched.
  EXPECT_EQ(CharsOf(2, 1, 5), " DRVN");
  EXPECT_EQ(CharsOf(4, 1, 6), "[25] F");
  EXPECT_EQ(CharsOf(4, 25, 29), "[\xFB] 1");
  EXPECT_EQ(CharsOf(4, 69, 78), "[TOPTEN  ]");
  EXPECT_EQ(CharsOf(5, 9, 22), "[TOPHEAD.ANS ]");
  EXPECT_EQ(CharsOf(5, 35, 48), "[<None>      ]");
  EXPECT_EQ(CharsOf(5, 65, 78), "[DRVN.CFG    ]");
  EXPECT_EQ(CharsOf(7, 13, 22), "[        ]");
  EXPECT_EQ(CharsOf(7, 37, 78), "[" + std::string(40, ' ') + "]");
}

TEST_F(StatusScreenTest, FilesToListAndTheTenLineMark) {
  RunSettings settings = TypicalSettings();
  settings.filesToList = 5;
  settings.fourLineFormat = true;
  ShowScreen(settings);
  ExpectField(2, 4, 2, "5");
  ExpectField(26, 4, 1, "");

  settings.filesToList = 50;
  settings.fourLineFormat = false;
  ShowScreen(settings);
  ExpectField(2, 4, 2, "50");
  ExpectField(26, 4, 1, "\xFB");
}

TEST_F(StatusScreenTest, FileFieldsShowNameAndExtension) {
  struct Case {
    std::string path;
    std::string header, footer, config;
  };
  // The path is cut to its first 79 characters before it is split.
  const std::string deep = "C:\\" + std::string(76, 'D') + "\\HEAD.ANS";       // the cut leaves no separator
  const std::string inName = "C:\\" + std::string(71, 'D') + "\\TOPHEAD.ANS";  // 75 + "TOPH"
  const std::string inExtension = "C:\\" + std::string(70, 'D') + "\\HEAD.ANS";  // 74 + "HEAD."
  const Case cases[] = {
      {"", "<Default>", "<None>", ""},
      {"C:\\RG\\MISC\\TOPHEAD.ANS", "TOPHEAD.ANS", "TOPHEAD.ANS", "TOPHEAD.ANS"},
      {"HEAD", "HEAD", "HEAD", "HEAD"},
      {"C:\\X\\VERYLONGNAME.TEXT", "VERYLONG.TEX", "VERYLONG.TEX", "VERYLONG.TEX"},
      {"D:LONGFILENAME.CONFIG", "LONGFILE.CON", "LONGFILE.CON", "LONGFILE.CON"},
      {"C:\\RG\\MISC\\", "<Default>", "<None>", ""},
      {".ANS", "<Default>", "<None>", ".ANS"},
      {deep, "DDDDDDDD", "DDDDDDDD", "DDDDDDDD"},
      {inName, "TOPH", "TOPH", "TOPH"},
      {inExtension, "HEAD.", "HEAD.", "HEAD."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RunSettings settings = TypicalSettings();
    settings.headerFile.Assign(c.path);
    settings.footerFile.Assign(c.path);
    settings.configPath.Assign(c.path);
    ShowScreen(settings);
    ExpectField(10, 5, 12, c.header);
    ExpectField(36, 5, 12, c.footer);
    ExpectField(66, 5, 12, c.config);
  }
}

TEST_F(StatusScreenTest, TheListNameShowsWhatFollowsAnyDirectory) {
  const std::pair<std::string, std::string> cases[] = {
      {"TOPTEN", "TOPTEN"}, {"EIGHTCHR", "EIGHTCHR"}, {"RG\\TOP", "TOP"}, {"C:TOP", "TOP"}, {"", ""},
  };
  for (const auto& [listName, shown] : cases) {
    RunSettings settings = TypicalSettings();
    settings.listName.Assign(listName);
    ShowScreen(settings);
    ExpectField(70, 4, 8, shown);
  }
}

TEST(ProgressBlocks, FollowsTheRoundedShareOf41) {
  struct Case {
    std::uint16_t done, total;
    int blocks;
  };
  const Case cases[] = {
      {1, 100, 0},
      {1, 41, 0},
      {2, 41, 1},
      {1, 3, 13},
      {1, 2, 20},  // 20.5 rounds up
      // Exact halves that a sum in doubles lands a hair below: 47 / 82 x 41
      // is 23.5, so 24, and the bar shows one block less than that.
      {47, 82, 23},
      {57, 82, 28},
      {141, 246, 23},
      {39, 40, 39},
      {40, 41, 39},
      {3, 4, 30},
      {1, 1, 40},
      {41, 41, 40},
      {65535, 65535, 40},
      {1, 65535, 0},
      {65534, 65535, 40},
      // Counts cut to 16 bits: never a failure, never more than 40 blocks.
      {0, 0, 40},
      {7, 0, 40},
      {5, 3, 40},
      {65535, 1, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressBlocks(c.done, c.total), c.blocks) << c.done << " of " << c.total;
  }
}

TEST_F(StatusScreenTest, TheBarFillsItsBracketsInLightBlue) {
  const std::pair<std::pair<std::uint16_t, std::uint16_t>, int> cases[] = {
      {{1, 3}, 13}, {{1, 100}, 0}, {{9, 9}, 40}, {{3, 0}, 40}, {{9, 2}, 40},
  };
  for (const auto& [share, blocks] : cases) {
    DrawStatusScreen();
    ProgressBar progress;
    DrawProgressBar(progress, 38, 7, share.first, share.second);
    const std::string bar = std::string(static_cast<std::size_t>(blocks), '\xDB') +
                            std::string(static_cast<std::size_t>(40 - blocks), '\xFE');
    EXPECT_EQ(CharsOf(7, 37, 78), "[" + bar + "]") << share.first << " of " << share.second;
    EXPECT_TRUE(AllAttr(7, 38, 77, BarAttr));
    EXPECT_EQ(Page().cursorColumn, 78);
    EXPECT_EQ(Page().cursorRow, 7);
    EXPECT_EQ(Page().attribute, BarAttr);
  }
}

// Everything a redraw of the bar can change.
struct Snapshot {
  std::array<platform::Cell, platform::TextPage::CellCount> cells;
  int cursorColumn, cursorRow;
  std::uint8_t attribute;
  int exitCode;
  bool operator==(const Snapshot&) const = default;
};

// Runs the steps and takes a snapshot after each. With forceRedraw the page
// is touched (the cursor "moved" where it stands) before every bar, so every
// bar is drawn in full.
// Each run keeps its own bar, as a run of the program does.
std::vector<Snapshot> RunSteps(const std::vector<std::function<void(ProgressBar&)>>& steps,
                               const std::vector<bool>& isBar, bool forceRedraw) {
  platform::ResetConsole();
  ProgressBar progress;
  std::vector<Snapshot> snapshots;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    int exitCode = -1;
    try {
      if (forceRedraw && isBar[i]) {
        platform::MoveCursor(platform::Page().cursorColumn, platform::Page().cursorRow);
      }
      steps[i](progress);
    } catch (const platform::RunEnd& end) {
      exitCode = end.exitCode;
    }
    const platform::TextPage& page = platform::Page();
    snapshots.push_back({page.cells, page.cursorColumn, page.cursorRow, page.attribute, exitCode});
  }
  return snapshots;
}

TEST(DrawProgressBar, AnUnchangedBarLeavesWhatARedrawWould) {
  std::vector<std::function<void(ProgressBar&)>> steps;
  std::vector<bool> isBar;
  auto bar = [&](std::uint8_t column, std::uint8_t row, std::uint16_t done, std::uint16_t total) {
    steps.push_back([=](ProgressBar& progress) { DrawProgressBar(progress, column, row, done, total); });
    isBar.push_back(true);
  };
  auto other = [&](std::function<void()> step) {
    steps.push_back([step = std::move(step)](ProgressBar&) { step(); });
    isBar.push_back(false);
  };
  platform::TextPage afterBar;

  other([] {
    platform::ClearScreen();
    const auto image = StatusImage();
    DrawCrunchedImage(image.data(), 0, static_cast<std::uint16_t>(image.size()));
  });
  bar(38, 7, 1, 100);
  bar(38, 7, 1, 100);
  bar(38, 7, 2, 100);  // still no block
  bar(38, 7, 50, 100);
  bar(38, 7, 50, 100);
  other([] { SetTextColour(14); });  // the attribute alone changes
  bar(38, 7, 51, 100);
  other([] { WriteAt(40, 7, 0x4F, "XX"); });  // cells over the bar
  bar(38, 7, 52, 100);
  other([] { MoveCursor(14, 7); });
  bar(38, 7, 52, 100);
  other([] { WritePipeText("|13GAMES"); });
  bar(38, 7, 53, 100);
  bar(38, 8, 53, 100);  // another place
  bar(38, 7, 53, 100);
  other([] { SetBackgroundColour(1); });
  bar(38, 7, 53, 100);
  bar(38, 7, 100, 100);
  bar(38, 7, 100, 100);
  bar(41, 7, 100, 100);  // reaches the last column: the cursor wraps
  bar(41, 7, 100, 100);
  bar(38, 7, 100, 100);
  // A fresh page with the same cursor and attribute: only its cells differ.
  other([&] { afterBar = platform::Page(); });
  other([&] {
    platform::ResetConsole();
    platform::TextPage& page = platform::Page();
    page.attribute = afterBar.attribute;
    page.cursorColumn = afterBar.cursorColumn;
    page.cursorRow = afterBar.cursorRow;
  });
  bar(38, 7, 100, 100);
  // Ctrl-Break is noticed where the redraw writes.
  bar(38, 7, 1, 2);
  other([] { platform::RequestBreak(); });
  bar(38, 7, 1, 2);

  const std::vector<Snapshot> shortcut = RunSteps(steps, isBar, false);
  const std::vector<Snapshot> redrawn = RunSteps(steps, isBar, true);
  ASSERT_EQ(shortcut.size(), redrawn.size());
  for (std::size_t i = 0; i < shortcut.size(); ++i) {
    EXPECT_TRUE(shortcut[i] == redrawn[i]) << "after step " << i;
  }
  EXPECT_EQ(redrawn.back().exitCode, 255);
  platform::ResetConsole();
}

// A scan draws the bar for done = 1, 2, ... total; every bar on the page must
// show the count worked out afresh for that record.
TEST(DrawProgressBar, ASweepShowsTheCountOfEveryRecord) {
  for (std::uint16_t total :
       std::initializer_list<std::uint16_t>{1, 2, 3, 40, 41, 82, 100, 1000, 4919, 65535}) {
    platform::ResetConsole();
    ProgressBar progress;
    for (std::uint32_t done = 1; done <= total; ++done) {
      DrawProgressBar(progress, 38, 7, static_cast<std::uint16_t>(done), total);
      int blocks = 0;
      while (blocks < 40 && platform::Page().At(38 + blocks, 7).ch == 0xDB) ++blocks;
      ASSERT_EQ(blocks, ProgressBlocks(static_cast<std::uint16_t>(done), total)) << done << " of " << total;
      // The records the scan may pass without a call give the same bar.
      const std::uint32_t same = RecordsWithSameBar(progress, static_cast<std::uint16_t>(done));
      ASSERT_GE(same, 1u);
      for (std::uint32_t later = done; later < done + same && later <= total; ++later) {
        ASSERT_EQ(ProgressBlocks(static_cast<std::uint16_t>(later), total), blocks)
            << later << " of " << total;
      }
      if (done + same <= total) {
        ASSERT_NE(ProgressBlocks(static_cast<std::uint16_t>(done + same), total), blocks)
            << "passed no further";
      }
    }
  }
  platform::ResetConsole();
}

}  // namespace
}  // namespace drvn
