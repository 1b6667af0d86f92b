// The base tagger as a sysop uses it: /M on a terminal, keys typed, the
// tagger's screen read back, then the DIR list file and the run over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"
#include "support/screen_reader.h"

namespace drvn::testing {
namespace {

constexpr const char* Down = "\x1b[B";
constexpr const char* PgDn = "\x1b[6~";

// Twelve bases, each with one file whose count tells the bases apart.
class TaggerBoard {
 public:
  explicit TaggerBoard(int baseCount = 12) {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    std::string bases;
    for (int i = 1; i <= baseCount; ++i) {
      std::string name = "BASE000" + std::to_string(i);
      name.erase(4, name.size() - 8);  // BASE0001 .. BASE0012: eight characters
      bases += BaseRecordBytes(name);
      WriteFile(dir / ("RG/DATA/" + name + ".DIR"),
                DirFileBytes({{"FILE" + std::to_string(i) + ".ZIP", "from " + name,
                               static_cast<std::uint16_t>(i), -1}}));
    }
    WriteFile(dir / "RG/DATA/FBASES.DAT", bases);
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", "");
    std::filesystem::create_directories(dir / "RG/MISC");
    WriteFile(dir / "DIRS.LST", DosLines({"BASE0001"}));
    WriteFile(dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"}));
  }

  ProcessResult Run(const std::vector<KeyStep>& keys) const {
    ProcessOptions options;
    options.workingDirectory = dir.path();
    return RunInTerminal({DRVN_BINARY, "--drive", "C=" + dir.path(), "/CC:\\DRVN.CFG", "/M"}, keys, options);
  }

  TempDir dir;
};

std::vector<KeyStep> TagSecondThirdAndLast(const char* endKey) {
  return {{400, Down}, {60, " "}, {60, Down}, {60, " "}, {60, PgDn}, {60, " "}, {500, endKey}};
}

TEST(Tagger, KeysTagBasesAndTheRunScansThem) {
  TaggerBoard board;
  const auto result = board.Run(TagSecondThirdAndLast("\r"));
  ASSERT_EQ(result.exitCode, 0) << result.out;

  // The tagger's screen as it stood before Enter.
  ASSERT_EQ(result.outAtStep.size(), 7u);
  ScreenReader tagger;
  tagger.Feed(result.out.substr(0, result.outAtStep[6]));
  EXPECT_EQ(tagger.RowTrimmed(3), std::string(30, ' ') + "DRVN .DIR Tagger");
  EXPECT_EQ(tagger.At(31, 3).attr, 0x1B);
  // The list's frame inside the image's frame, columns 32 to 46.
  EXPECT_EQ(tagger.At(30, 7).ch, U'\u2551');
  EXPECT_EQ(tagger.At(32, 7).ch, U'\u250c');
  EXPECT_EQ(tagger.At(46, 7).ch, U'\u2510');
  EXPECT_EQ(tagger.At(32, 18).ch, U'\u2514');
  // PgDn from item 3 of 12 went to the last item, with items 3 to 12 showing:
  // the up mark shows, the down mark is the frame again.
  EXPECT_EQ(tagger.At(46, 8).ch, U'\u2191');
  EXPECT_EQ(tagger.At(46, 17).ch, U'\u2502');
  // Item 3, tagged, as a normal line on the first item row, its hot letter
  // white on blue.
  EXPECT_EQ(tagger.At(34, 8).ch, U'\u221a');
  EXPECT_EQ(tagger.At(36, 8).ch, U'B');
  EXPECT_EQ(tagger.At(36, 8).attr, 0x1F);
  EXPECT_EQ(tagger.At(37, 8).attr, 0x17);
  // Item 12 highlighted on the last item row.
  EXPECT_EQ(tagger.At(33, 17).ch, U'\u25ba');
  EXPECT_EQ(tagger.At(34, 17).ch, U'\u221a');
  EXPECT_EQ(tagger.At(36, 17).ch, U'B');
  EXPECT_EQ(tagger.At(45, 17).ch, U'\u25c4');
  EXPECT_EQ(tagger.At(38, 17).attr, 0x4F);

  EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), "BASE0002\r\nBASE0003\r\nBASE0012\r\n");
  const std::string list = ReadFile(board.dir / "RG/MISC/TOPTEN.ASC");
  EXPECT_NE(list.find("|11FILE12.ZIP|12   12  |10from BASE0012\r\n|11FILE3.ZIP|12    3  |10from BASE0003\r\n"
                      "|11FILE2.ZIP|12    2  |10from BASE0002\r\n"),
            std::string::npos)
      << list;
  EXPECT_EQ(list.find("FILE1.ZIP"), std::string::npos) << "the old DIR list file was replaced";

  // The run that followed left its status screen and gave the terminal back.
  ScreenReader final;
  final.Feed(result.out);
  EXPECT_EQ(final.RowTrimmed(7).substr(0, 22), "Processing: [BASE0012]");
  EXPECT_EQ(final.CursorRow(), 12);
  EXPECT_EQ(final.CursorColumn(), 1);
  EXPECT_TRUE(final.CursorVisible());
  EXPECT_NE(result.out.rfind("\x1b[?1003l"), std::string::npos) << "mouse reporting switched off";
}

TEST(Tagger, EscKeepsTheTagsAsTheyStand) {
  TaggerBoard board;
  const auto result = board.Run(TagSecondThirdAndLast("\x1b"));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), "BASE0002\r\nBASE0003\r\nBASE0012\r\n");
}

TEST(Tagger, ScriptedKeysWithoutATerminal) {
  TaggerBoard board;
  ProcessOptions options;
  options.workingDirectory = board.dir.path();
  options.input = std::string(Down) + " ";  // then the end of input reads as Esc
  const auto result =
      RunProcess({DRVN_BINARY, "--drive", "C=" + board.dir.path(), "/CC:\\DRVN.CFG", "/M"}, options);
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), "BASE0002\r\n");
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
}

// Ctrl-C at the tagger ends the run with 255 and leaves "^C" below the
// tagger's screen, with the cursor under it for the shell's prompt: the box
// stays whole.
TEST(Tagger, CtrlCLeavesTheCursorBelowTheTaggersScreen) {
  TaggerBoard board;
  const auto result = board.Run({{400, Down}, {300, "\x03"}});
  ASSERT_EQ(result.exitCode, 255) << result.out;
  ScreenReader screen;
  screen.Feed(result.out);
  EXPECT_EQ(screen.RowTrimmed(1), "");
  EXPECT_EQ(screen.RowTrimmed(3), std::string(30, ' ') + "DRVN .DIR Tagger");
  EXPECT_EQ(screen.At(30, 19).ch, U'\u255a') << "the box's bottom left";
  EXPECT_EQ(screen.RowTrimmed(21), "^C");
  EXPECT_EQ(screen.CursorRow(), 22);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), "BASE0001\r\n") << "the DIR list file as it was";
}

// The tagger's screen is 80 x 25 cells: a smaller terminal cuts its box and
// its key help, and a line after the screen says so.
TEST(Tagger, ATerminalSmallerThanTheScreenIsWarnedOf) {
  const std::string warning = "drvn: the terminal is ";
  const struct {
    int columns, rows;
    const char* line;  // none when empty
  } cases[] = {
      {80, 25, ""},
      {132, 50, ""},
      {79, 25, "79x25, smaller than the 80x25 of the tagger's screen: its box and its key help are cut off"},
      {80, 24, "80x24, smaller than the 80x25 of the tagger's screen: its box and its key help are cut off"},
      {60, 15, "60x15, smaller than the 80x25 of the tagger's screen: its box and its key help are cut off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    TaggerBoard board;
    ProcessOptions options;
    options.workingDirectory = board.dir.path();
    const auto result =
        RunInTerminal({DRVN_BINARY, "--drive", "C=" + board.dir.path(), "/CC:\\DRVN.CFG", "/M"},
                      {{400, " "}, {100, "\r"}}, options, c.columns, c.rows);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    if (*c.line == '\0') {
      EXPECT_EQ(result.out.find(warning), std::string::npos) << result.out;
    } else {
      EXPECT_NE(result.out.find(warning + c.line), std::string::npos) << result.out;
    }
  }
}

// With no DIR list file named, the tagged names go to standard output: in a
// log they stand before the final screen; on a terminal they are written on
// the screen (thirty of them scroll it), which the error report that follows
// then clears whole.
TEST(Tagger, AnEmptyDirListNameSendsTheNamesToStandardOutput) {
  TaggerBoard board(30);
  WriteFile(board.dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "", "", "10", ""}));
  std::string tagAll;
  for (int i = 0; i < 30; ++i) tagAll += std::string(" ") + Down;
  ProcessOptions options;
  options.workingDirectory = board.dir.path();
  options.input = tagAll;
  const auto plain =
      RunProcess({DRVN_BINARY, "--drive", "C=" + board.dir.path(), "/CC:\\DRVN.CFG", "/M"}, options);
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_EQ(plain.out.rfind("BASE0001\r\nBASE0002\r\n", 0), 0u) << plain.out;
  EXPECT_NE(plain.out.find("BASE0030\r\n"), std::string::npos);
  EXPECT_NE(plain.out.find("       File listing .DIRs to process does not exist."), std::string::npos);

  const auto shown = RunInTerminal({DRVN_BINARY, "--drive", "C=" + board.dir.path(), "/CC:\\DRVN.CFG", "/M"},
                                   {{400, tagAll}, {600, "\r"}}, options);
  EXPECT_EQ(shown.exitCode, 1);
  ScreenReader screen;
  screen.Feed(shown.out);
  EXPECT_EQ(screen.RowTrimmed(1), "Dorvane Files Lister 7.0\u0393");
  EXPECT_EQ(screen.RowTrimmed(3), "");
  EXPECT_EQ(screen.RowTrimmed(7), "       File listing .DIRs to process does not exist.");
  EXPECT_EQ(screen.RowTrimmed(8), "drvn: line 6 of C:\\DRVN.CFG names no DIR list file (1996 data layout)");
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(screen.RowTrimmed(row), "") << "row " << row;
}

}  // namespace
}  // namespace drvn::testing
