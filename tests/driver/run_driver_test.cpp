// Whole runs of the driver in-process, over a small board held in memory:
// the list file's bytes, the final screen and the way the run ends (the
// normal end, the help screen, an error report, an I/O-error stop or
// Ctrl-Break), and that an early end leaves the previous list as it was.
#include "driver/run_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/credits.h"
#include "dosfiles/dos_error.h"
#include "dosfiles/dos_name.h"
#include "support/breaking_disk.h"
#include "support/key_script.h"
#include "support/memory_board.h"
#include "support/memory_disk.h"
#include "terminal/keyboard.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"
#include "values/diagnostics.h"

namespace drvn {
namespace {

// The keys the cases type, read as a terminal would send them.
testing::ScriptedKeyboard Script;

using testing::MemoryDisk;

constexpr std::string_view PreviousList = "the list of the run before\r\n";
constexpr const char* ConfigSwitch = "/CC:\\DRVN.CFG";

// Every case starts from the shared small board on drive C: (the directory
// /C), with the list file of an earlier run. What it holds, for the cases'
// paths and expected bytes:
const testing::MemoryBoard Board = [] {
  MemoryDisk disk;
  return testing::PutBoard(disk, "/C", PreviousList);
}();
// Sysops type base names in either case: the DIR list names the second in
// lower case.
const std::string DirList = testing::DosLines({"GAMES", "utils"});

using testing::BreakingDisk;

// The list file as the writer lays it out: the default header, a row per
// ranked file with its extended lines, and the trailer, for the known table.
using testing::DefaultHeader;
using testing::Trailer;
const std::string BothBasesList = DefaultHeader("10") + Board.rows + Trailer;
const std::string GamesOnlyList = DefaultHeader("10") + Board.gamesRows + Trailer;

// The page's row, blanks at its end dropped.
std::string RowText(int row) {
  std::string text = platform::Page().RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string PageText() {
  std::string text;
  for (int row = 1; row <= platform::TextPage::Rows; ++row) text += RowText(row) + "\n";
  return text;
}

// A row of the final screen: its start, and the attribute of some of its cells.
struct ScreenRow {
  int row = 0;
  std::string text{};
  int attrFrom = 0;  // columns attrFrom..attrTo have attr; none when 0
  int attrTo = 0;
  std::uint8_t attr = 0;
};

struct RunCase {
  const char* name = "";
  std::vector<std::string> parameters{};
  std::function<void(MemoryDisk&)> change{};  // what differs from the board
  std::string keys{};                         // for the tagger
  std::string_view breakOn{};                 // Ctrl-Break when this file is opened
  bool breakFirst = false;                    // Ctrl-Break before the run
  std::optional<int> exitCode{};              // none for the normal end
  std::string runtimeErrorLine{};
  std::string list{};  // the list file's bytes after the run
  std::vector<ScreenRow> screen{};
  std::string pageHolds{};  // text somewhere on the final screen
  std::string dirList = DirList;
  bool inPlace = false;  // the list rewritten in place
};

// The error report: "Error:" blinking light red, the message light red below.
std::vector<ScreenRow> ErrorScreen(const std::string& message) {
  return {{1, "Dorvane Files Lister 7.0\xE2"},
          {6, "Error:", 1, 6, 0x8C},
          {7, "       " + message, 1, 7 + static_cast<int>(message.size()), 0x0C}};
}

// The status screen's "Processing:" field, the base in light magenta.
ScreenRow Processing(const std::string& base) {
  std::string field = base;
  field.resize(8, ' ');
  return {7, "Processing: [" + field + "]", 14, 13 + static_cast<int>(base.size()), 0x0D};
}

const std::vector<ScreenRow> HelpScreen = {{4, " Commandline Parameters -"},
                                           {19, " Syntax  - DRVN /C<configfile> [options...]"}};

class RunDriverTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::ResetConsole();
    Script.Reset();
  }
};

TEST_F(RunDriverTest, WholeRuns) {
  const RunCase cases[] = {
      {.name = "two bases ranked in one list",
       .parameters = {ConfigSwitch},
       .list = BothBasesList,
       .screen = {Processing("UTILS"), {4, "[10]"}}},
      {.name = "the tagger's choice is scanned",
       .parameters = {"/M", ConfigSwitch},
       .keys = " \r",
       .list = GamesOnlyList,
       .screen = {Processing("GAMES")},
       .dirList = "GAMES\r\n"},
      {.name = "no parameters: the help screen",
       .parameters = {},
       .exitCode = 2,
       .list = std::string(PreviousList),
       .screen = HelpScreen},
      {.name = "/? wins over everything",
       .parameters = {"/S", ConfigSwitch, "/M", "/?"},
       .exitCode = 2,
       .list = std::string(PreviousList),
       .screen = HelpScreen},
      {.name = "no config file",
       .parameters = {"/CC:\\NOPE.CFG"},
       .exitCode = 1,
       .list = std::string(PreviousList),
       .screen = ErrorScreen("Config file not found.")},
      {.name = "a .DIR file missing",
       .parameters = {ConfigSwitch},
       .change = [](MemoryDisk& disk) { disk.Remove(Board.gamesDirPath); },
       .exitCode = 1,
       .list = std::string(PreviousList),
       .screen = ErrorScreen("Problem reading GAMES.DIR.")},
      {.name = "a .DIR file cut in mid-record",
       .parameters = {ConfigSwitch},
       .change =
           [](MemoryDisk& disk) {
             // The first of its two 146-byte records whole, the second cut.
             disk.Put(Board.utilsDirPath, disk.Bytes(Board.utilsDirPath).substr(0, 146 + 50));
           },
       .exitCode = platform::DosError::ReadPastEnd,
       .runtimeErrorLine = "Runtime error 100: read past the end of a file (C:\\RG\\DATA\\UTILS.DIR)",
       .list = std::string(PreviousList),
       .screen = {Processing("UTILS")}},
      {.name = "the list file's write refused",
       .parameters = {ConfigSwitch},
       .change = [](MemoryDisk& disk) { disk.LimitWrites(100); },
       .exitCode = platform::DosError::DiskWriteError,
       .runtimeErrorLine = "Runtime error 101: disk write error (C:\\RG\\MISC\\TOPTEN.ASC)",
       .list = std::string(PreviousList),
       .screen = {Processing("UTILS")}},
      {.name = "no room for the new list beside the old",
       .parameters = {ConfigSwitch},
       .change =
           [](MemoryDisk& disk) {
             disk.Fail(MemoryDisk::Operation::CreateTemporary, Board.listPath,
                       platform::DosError::DiskWriteError, "No space left on device");
           },
       .exitCode = platform::DosError::DiskWriteError,
       .runtimeErrorLine = "Runtime error 101: disk write error (C:\\RG\\MISC\\TOPTEN.ASC)",
       .list = std::string(PreviousList)},  // made before the scan: nothing is scanned
      {.name = "no descriptor left for the new list",
       .parameters = {ConfigSwitch},
       .change =
           [](MemoryDisk& disk) {
             disk.Fail(MemoryDisk::Operation::CreateTemporary, Board.listPath,
                       platform::DosError::TooManyOpenFiles, "Too many open files");
           },
       .exitCode = platform::DosError::TooManyOpenFiles,
       .runtimeErrorLine = "Runtime error 4: too many open files (C:\\RG\\MISC\\TOPTEN.ASC)",
       .list = std::string(PreviousList)},  // made before the scan: nothing is scanned
      {.name = "no room for the tagger's new DIR list",
       .parameters = {"/M", ConfigSwitch},
       .change =
           [](MemoryDisk& disk) {
             disk.Fail(MemoryDisk::Operation::CreateTemporary, Board.dirListPath,
                       platform::DosError::DiskWriteError, "Disk quota exceeded");
           },
       .keys = " \r",
       .exitCode = platform::DosError::DiskWriteError,
       .runtimeErrorLine = "Runtime error 101: disk write error (C:\\DIRS.LST)",
       .list = std::string(PreviousList)},
      {.name = "the list's directory refuses a new file: rewritten in place",
       .parameters = {ConfigSwitch},
       .change =
           [](MemoryDisk& disk) {
             disk.Fail(MemoryDisk::Operation::CreateTemporary, Board.listPath,
                       platform::DosError::AccessDenied);
           },
       .list = BothBasesList,
       .screen = {Processing("UTILS")},
       .inPlace = true},
      {.name = "rewritten in place, with no room for the new list",
       .parameters = {ConfigSwitch},
       .change =
           [](MemoryDisk& disk) {
             disk.Fail(MemoryDisk::Operation::CreateTemporary, Board.listPath,
                       platform::DosError::AccessDenied);
             disk.LimitWrites(100);
           },
       .exitCode = platform::DosError::DiskWriteError,
       .runtimeErrorLine = "Runtime error 101: disk write error (C:\\RG\\MISC\\TOPTEN.ASC)",
       .list = std::string(PreviousList),
       .screen = {Processing("UTILS")},
       .inPlace = true},
      {.name = "the finished list refused its place",
       .parameters = {ConfigSwitch},
       .change =
           [](MemoryDisk& disk) {
             disk.Fail(MemoryDisk::Operation::Rename, Board.listPath, platform::DosError::AccessDenied);
           },
       .exitCode = platform::DosError::AccessDenied,
       .runtimeErrorLine = "Runtime error 5: access denied (C:\\RG\\MISC\\TOPTEN.ASC)",
       .list = std::string(PreviousList),
       .screen = {Processing("UTILS")}},
      {.name = "Ctrl-Break before the run",
       .parameters = {ConfigSwitch},
       .breakFirst = true,
       .exitCode = 255,
       .list = std::string(PreviousList),
       .screen = {{1, "^C"}}},
      {.name = "Ctrl-Break during the scan",
       .parameters = {ConfigSwitch},
       .breakOn = Board.gamesDirPath,
       .exitCode = 255,
       .list = std::string(PreviousList),
       .screen = {Processing("GAMES")},
       .pageHolds = "^C"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ResetConsole();
    Script.Reset();
    testing::MemoryDrive drive("/C");
    testing::PutBoard(drive.disk, "/C", PreviousList);
    drive.disk.Put(Board.dirListPath, DirList);
    if (c.change) c.change(drive.disk);
    const std::vector<std::string> pathsBefore = drive.disk.Paths();
    BreakingDisk breaking(drive.disk, c.breakOn);
    const platform::DosFiles files(breaking, drive.drives);
    Script.Feed(c.keys);
    if (c.breakFirst) platform::RequestBreak();

    platform::Diagnostics diagnostics;
    std::optional<platform::RunEnd> end;
    try {
      RunDriver(CommandLine{c.parameters}, files, Script.Keys(), diagnostics);
    } catch (const platform::RunEnd& caught) {
      end = caught;
    }

    ASSERT_EQ(end.has_value(), c.exitCode.has_value()) << PageText();
    if (end) {
      EXPECT_EQ(end->exitCode, c.exitCode);
      EXPECT_EQ(end->runtimeErrorLine, c.runtimeErrorLine);
    }
    EXPECT_EQ(drive.disk.Bytes(Board.listPath), c.list);
    EXPECT_EQ(drive.disk.Bytes(Board.dirListPath), c.dirList);
    EXPECT_EQ(drive.disk.Paths(), pathsBefore) << "no temporary file left, no other file made";
    EXPECT_EQ(drive.disk.Rewritten().count(Board.listPath), c.inPlace ? 1u : 0u);
    EXPECT_EQ(drive.disk.Rewritten().size(), c.inPlace ? 1u : 0u) << "no other file rewritten in place";
    for (const ScreenRow& expected : c.screen) {
      EXPECT_EQ(RowText(expected.row).substr(0, expected.text.size()), expected.text)
          << "row " << expected.row << "\n"
          << PageText();
      for (int column = expected.attrFrom; expected.attrFrom > 0 && column <= expected.attrTo; ++column) {
        EXPECT_EQ(platform::Page().At(column, expected.row).attr, expected.attr)
            << "row " << expected.row << " column " << column;
      }
    }
    EXPECT_NE(PageText().find(c.pageHolds), std::string::npos) << c.pageHolds << "\n" << PageText();
  }
}

}  // namespace
}  // namespace drvn
