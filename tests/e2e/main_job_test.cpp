// The main job from a sysop's side: a run on a terminal leaves its status
// screen, DOS names resolve through --drive whatever the case on disk, the
// colour switches colour the list's rows (and refuse what is no colour), and
// --view shows a list as callers see it, a screen at a time on a terminal;
// the other forms of the list (--html, --json, --ans) beside it, and
// --view's file as a page or an ANSI file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"
#include "support/screen_reader.h"

namespace drvn::testing {
namespace {

// A board whose files are all in lower case on disk, named in upper case by
// the configuration, RENEGADE.DAT and the DIR list file.
class LowerCaseBoard {
 public:
  LowerCaseBoard() {
    WriteFile(dir / "rg/renegade.dat", RenegadeDat("C:\\RG\\DATA", "C:\\RG\\MISC\\"));
    WriteFile(dir / "rg/data/games.dir",
              DirFileBytes({{"DOOM.ZIP", "|14Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, -1}}));
    WriteFile(dir / "rg/data/extended.dat", ExtendedRecordBytes({"Id Software", "x"}));
    std::filesystem::create_directories(dir / "rg/misc");
    WriteFile(dir / "dirs.lst", DosLines({"Games"}));
    WriteFile(dir / "drvn.cfg",
              DosLines({"C:\\RG\\", "TOPTEN", "C:\\RG\\MISC\\HEAD.ANS", "", "5", "C:\\DIRS.LST"}));
  }
  std::vector<std::string> Args() const {
    return {DRVN_BINARY, "--drive", "C=" + dir.path(), "/CC:\\DRVN.CFG"};
  }
  TempDir dir;
};

TEST(MainJob, DosNamesResolveThroughTheDriveWhateverTheCase) {
  LowerCaseBoard board;
  const auto result = RunProcess(board.Args());
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const std::string list = ReadFile(board.dir / "rg/misc/TOPTEN.ASC");
  EXPECT_NE(list.find("|11DOOM.ZIP|12   40  |10|14Doom\r\n                   |02Id Software\r\n"
                      "|11TETRIS.ZIP|12   12  |10Blocks\r\n"),
            std::string::npos)
      << list;
  EXPECT_EQ(list.rfind("%PA\r\n"), list.size() - 5);
}

// /F, /N, /D and /E: the pipe codes before a row's file name, its count, its
// description and each of its extended lines; each switch its own part.
TEST(MainJob, TheColourSwitchesColourEachPartOfTheRows) {
  struct Case {
    std::vector<std::string> switches;
    std::string fileName, count, description, extended;
  };
  const Case cases[] = {
      {{}, "|11", "|12", "|10", "|02"},       {{"/F14", "/N09", "/D03", "/E05"}, "|14", "|09", "|03", "|05"},
      {{"/F14"}, "|14", "|12", "|10", "|02"}, {{"/N09"}, "|11", "|09", "|10", "|02"},
      {{"/D03"}, "|11", "|12", "|03", "|02"}, {{"/E05"}, "|11", "|12", "|10", "|05"},
  };
  for (const Case& c : cases) {
    LowerCaseBoard board;
    std::vector<std::string> args = board.Args();
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    SCOPED_TRACE(::testing::PrintToString(c.switches));
    const auto result = RunProcess(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string list = ReadFile(board.dir / "rg/misc/TOPTEN.ASC");
    const std::string rows = c.fileName + "DOOM.ZIP" + c.count + "   40  " + c.description + "|14Doom\r\n" +
                             std::string(19, ' ') + c.extended + "Id Software\r\n" + c.fileName +
                             "TETRIS.ZIP" + c.count + "   12  " + c.description + "Blocks\r\n";
    EXPECT_NE(list.find(rows), std::string::npos) << list;
  }
}

// A colour switch's value is two digits from 00 to 31, one digit taken with
// a leading 0; without a value the default stays. Any other value is the
// error report naming the switch, and the list of the run before stays.
TEST(MainJob, TheColourSwitchesTakeTwoDigitsFrom00To31) {
  struct Case {
    std::vector<std::string> switches;
    std::string fileName, count, description, extended;  // the codes written; empty for the error
    std::string error = {};
  };
  const std::string invalid = "Invalid color for /";
  const Case cases[] = {
      {{"/F5"}, "|05", "|12", "|10", "|02"},
      {{"/F0", "/N31", "/D7", "/E24"}, "|00", "|31", "|07", "|24"},
      {{"-f09", "/n'3'"}, "|09", "|03", "|10", "|02"},
      {{"/F", "/N", "/D", "/E"}, "|11", "|12", "|10", "|02"},
      {{"/F5x"}, "", "", "", "", invalid + "F: use two digits from 00 to 31."},
      {{"/f1E"}, "", "", "", "", invalid + "F: use two digits from 00 to 31."},
      {{"/N32"}, "", "", "", "", invalid + "N: use two digits from 00 to 31."},
      {{"/D123"}, "", "", "", "", invalid + "D: use two digits from 00 to 31."},
      {{"/F05", "/E-1"}, "", "", "", "", invalid + "E: use two digits from 00 to 31."},
      {{"/E+5", "/N9x"}, "", "", "", "", invalid + "N: use two digits from 00 to 31."},
  };
  for (const Case& c : cases) {
    LowerCaseBoard board;
    WriteFile(board.dir / "rg/misc/TOPTEN.ASC", "the list before\r\n");
    std::vector<std::string> args = board.Args();
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    SCOPED_TRACE(::testing::PrintToString(c.switches));
    const auto result = RunProcess(args);
    const std::string list = ReadFile(board.dir / "rg/misc/TOPTEN.ASC");
    if (!c.error.empty()) {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_NE(result.out.find("Error:\n       " + c.error + "\n"), std::string::npos) << result.out;
      EXPECT_EQ(list, "the list before\r\n");
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.out;
    const std::string rows = c.fileName + "DOOM.ZIP" + c.count + "   40  " + c.description + "|14Doom\r\n" +
                             std::string(19, ' ') + c.extended + "Id Software\r\n" + c.fileName +
                             "TETRIS.ZIP" + c.count + "   12  " + c.description + "Blocks\r\n";
    EXPECT_NE(list.find(rows), std::string::npos) << list;
  }
}

TEST(MainJob, StatusScreenStaysAfterARunOnATerminal) {
  LowerCaseBoard board;
  // The header and the base file are there, so no warning of them follows
  // the screen.
  WriteFile(board.dir / "rg/misc/head.ans", "The header\r\n");
  WriteFile(board.dir / "rg/data/fbases.dat", BaseRecordBytes("GAMES"));
  const auto result = RunInTerminal(board.Args(), {});
  ASSERT_EQ(result.exitCode, 0);
  ScreenReader screen;
  screen.Feed(result.out);
  EXPECT_EQ(screen.RowTrimmed(4).substr(0, 5), "[5 ] ");
  EXPECT_EQ(screen.At(2, 4).attr, 0x0D);
  EXPECT_EQ(screen.At(26, 4).ch, U'\u221a');
  EXPECT_EQ(screen.Row(5).substr(0, 22), "Header: [HEAD.ANS    ]");
  EXPECT_EQ(screen.Row(7).substr(0, 22), "Processing: [GAMES   ]");
  for (int c = 14; c <= 18; ++c) EXPECT_EQ(screen.At(c, 7).attr, 0x0D) << c;
  for (int c = 38; c <= 77; ++c) {
    EXPECT_EQ(screen.At(c, 7).ch, U'\u2588') << c;
    EXPECT_EQ(screen.At(c, 7).attr, 0x09) << c;
  }
  EXPECT_EQ(screen.CursorRow(), 12);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_TRUE(screen.CursorVisible());
  // The terminal is given back with its attributes reset.
  EXPECT_NE(result.out.rfind("\x1b[0m"), std::string::npos);
}

// --quiet, for a log: no screen drawn, on a terminal or not; only the
// warnings, the errors and the summary line, each a line of standard error.
TEST(MainJob, QuietDrawsNoScreenAndWritesOnlyTheRunsLines) {
  {
    LowerCaseBoard board;  // no header file, no FBASES.DAT: two warnings
    std::vector<std::string> args = board.Args();
    args.insert(args.begin() + 1, "--quiet");
    const auto onTerminal = RunInTerminal(args, {});
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.out;
    EXPECT_EQ(onTerminal.out.find('\x1b'), std::string::npos) << onTerminal.out;
    // Every byte the terminal got is one of the run's lines.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < onTerminal.out.size();) {
      const std::size_t end = onTerminal.out.find('\n', at);
      ASSERT_NE(end, std::string::npos) << onTerminal.out;
      lines.push_back(onTerminal.out.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_EQ(lines.size(), 3u) << onTerminal.out;
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("drvn: ", 0), 0u) << line;
    EXPECT_NE(lines[0].find("HEAD.ANS"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("TOPTEN.ASC: 2 files listed from 1 base"), std::string::npos) << lines[2];
    EXPECT_NE(ReadFile(board.dir / "rg/misc/TOPTEN.ASC").find("DOOM.ZIP"), std::string::npos);

    const auto inLog = RunProcess(args);
    ASSERT_EQ(inLog.exitCode, 0) << inLog.err;
    EXPECT_EQ(inLog.out, "");
    EXPECT_NE(inLog.err.find("2 files listed from 1 base"), std::string::npos) << inLog.err;
  }
  // The error report's message is a line of its own, before what failed.
  {
    LowerCaseBoard board;
    std::filesystem::remove(board.dir / "dirs.lst");
    std::vector<std::string> args = board.Args();
    args.insert(args.begin() + 1, "--quiet");
    const auto result = RunProcess(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    const std::size_t message = result.err.find(" File listing .DIRs to process does not exist.\n");
    ASSERT_NE(message, std::string::npos) << result.err;
    EXPECT_NE(result.err.find("DIRS.LST", message), std::string::npos) << result.err;
  }
  // The tagger needs its screen; the help screen is shown as ever.
  {
    LowerCaseBoard board;
    std::vector<std::string> args = board.Args();
    args.insert(args.begin() + 1, "--quiet");
    args.push_back("/M");
    const auto tagger = RunProcess(args);
    EXPECT_EQ(tagger.exitCode, 2);
    EXPECT_NE(tagger.err.find("--quiet draws no screen, and /M's tagger needs one"), std::string::npos)
        << tagger.err;
    const auto help = RunProcess({DRVN_BINARY, "--quiet"});
    EXPECT_EQ(help.exitCode, 2);
    EXPECT_NE(help.out.find("/?"), std::string::npos) << help.out;
  }
}

TEST(MainJob, ViewShowsTheListAsCallersSeeIt) {
  TempDir dir;
  WriteFile(dir / "TOP.ASC",
            "|11DOOM\xB3|12  40\r\n|17|14 boxed |16\x1a"
            "after the end");
  const auto plain = RunProcess({DRVN_BINARY, "--view", dir / "TOP.ASC"});
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out, "DOOM\u2502  40\n boxed \n");

  const auto shown = RunInTerminal({DRVN_BINARY, "--view", dir / "TOP.ASC"}, {});
  EXPECT_EQ(shown.exitCode, 0);
  ScreenReader screen;
  screen.Feed(shown.out);
  EXPECT_EQ(screen.RowTrimmed(1), "DOOM\u2502  40");
  EXPECT_EQ(screen.At(1, 1).attr, 0x0B);
  EXPECT_EQ(screen.At(6, 1).attr, 0x0C);
  EXPECT_EQ(screen.At(2, 2).attr, 0x1E);

  const auto missing = RunProcess({DRVN_BINARY, "--view", dir / "NONE.ASC"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("NONE.ASC"), std::string::npos);
}

std::string LineName(int number) { return (number < 10 ? "Line 0" : "Line ") + std::to_string(number); }

// "Line 01" ... "Line 60" in changing colours, line 10 a pause of its own.
std::string SixtyLineDisplayFile() {
  std::string text;
  for (int i = 1; i <= 60; ++i) {
    text += (i == 10 ? std::string("%PA") : "|1" + std::to_string(i % 6) + LineName(i)) + "\r\n";
  }
  return text;
}

ScreenReader ScreenAt(const ProcessResult& run, std::size_t step) {
  ScreenReader screen;
  screen.Feed(std::string_view(run.out).substr(
      0, step < run.outAtStep.size() ? run.outAtStep[step] : run.out.size()));
  return screen;
}

TEST(MainJob, ViewOnATerminalStopsAtEachPauseAndEachFullScreen) {
  TempDir dir;
  WriteFile(dir / "TOP.ASC", SixtyLineDisplayFile());
  const auto run = RunInTerminal({DRVN_BINARY, "--view", dir / "TOP.ASC"}, {{1000, " "}, {1000, "q"}});
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.outAtStep.size(), 2u);

  // %PA on line 10: the nine lines before it and the prompt.
  const ScreenReader first = ScreenAt(run, 0);
  for (int row = 1; row <= 9; ++row) {
    EXPECT_EQ(first.RowTrimmed(row), LineName(row)) << row;
  }
  EXPECT_EQ(first.RowTrimmed(10), "[Press any key]");
  EXPECT_EQ(first.At(1, 10).attr, 0x0F);
  EXPECT_EQ(first.At(2, 10).attr, 0x0B);
  EXPECT_EQ(first.RowTrimmed(11), "");

  // A key: the prompt's line is cleared and 24 more rows come (that line and
  // lines 11 to 33), then the prompt again at the bottom.
  const ScreenReader second = ScreenAt(run, 1);
  EXPECT_EQ(second.RowTrimmed(1), "");
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(second.RowTrimmed(row), LineName(row + 9)) << row;
  }
  EXPECT_EQ(second.RowTrimmed(25), "[Press any key]");

  // q: the prompt is erased, nothing more is shown, the terminal is given back.
  const ScreenReader last = ScreenAt(run, 2);
  EXPECT_EQ(last.RowTrimmed(24), "Line 33");
  EXPECT_EQ(run.out.find("Line 34"), std::string::npos);
  EXPECT_EQ(last.RowTrimmed(25), "");
  EXPECT_NE(run.out.find("\x1b[0m", run.out.rfind("Press any key")), std::string::npos) << "attributes reset";
  EXPECT_NE(run.out.find("\x1b[?25h", run.out.rfind("Press any key")), std::string::npos) << "cursor shown";

  // Output that is no terminal gets the whole file; %PA is not shown there
  // either, its line stays empty.
  const auto piped = RunProcess({DRVN_BINARY, "--view", dir / "TOP.ASC"});
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_NE(piped.out.find("Line 09\n\nLine 11\n"), std::string::npos) << piped.out;
  EXPECT_NE(piped.out.find("Line 60\n"), std::string::npos);
  EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);
}

TEST(MainJob, CtrlCInTheViewEndsWith255) {
  TempDir dir;
  WriteFile(dir / "TOP.ASC", SixtyLineDisplayFile());
  for (const char* key : {"\x03", "\x1b"}) {
    SCOPED_TRACE(key[0] == 3 ? "Ctrl-C" : "Esc");
    const auto run = RunInTerminal({DRVN_BINARY, "--view", dir / "TOP.ASC"}, {{1000, key}});
    const ScreenReader screen = ScreenAt(run, 1);
    if (key[0] == 3) {
      EXPECT_EQ(run.exitCode, 255);
      EXPECT_EQ(screen.RowTrimmed(10), "[Press any key]^C");
    } else {
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(screen.RowTrimmed(10), "");
    }
    EXPECT_EQ(run.out.find("Line 11"), std::string::npos);
    EXPECT_NE(run.out.find("\x1b[?25h", run.out.rfind("Press any key")), std::string::npos)
        << "terminal given back";
  }
}

TEST(MainJob, TheListAsAPageAndAsDataBesideTheListFile) {
  LowerCaseBoard board;
  const auto before = RunProcess(board.Args());
  ASSERT_EQ(before.exitCode, 0);
  const std::string plainList = ReadFile(board.dir / "rg/misc/TOPTEN.ASC");

  // Host paths as given: the case on disk is not searched for them.
  std::vector<std::string> args = board.Args();
  const std::vector<std::string> extras = {
      "--html", board.dir / "Web/Top.html", "--json", board.dir / "Web/Top.json", "--exclude", "tetris.*",
      "--ans",  board.dir / "Web/Top.ans"};
  args.insert(args.end(), extras.begin(), extras.end());
  std::filesystem::create_directories(board.dir / "Web");
  WriteFile(board.dir / "web/top.html", "another file");
  const auto result = RunProcess(args);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFile(board.dir / "web/top.html"), "another file");
  const std::string list = ReadFile(board.dir / "rg/misc/TOPTEN.ASC");
  EXPECT_EQ(list.find("TETRIS"), std::string::npos);
  EXPECT_EQ(plainList.find("|11DOOM.ZIP"), list.find("|11DOOM.ZIP"))
      << "the same list up to the excluded row";
  const std::string page = ReadFile(board.dir / "Web/Top.html");
  EXPECT_NE(page.find("<title>TOPTEN, "), std::string::npos);
  EXPECT_NE(page.find("<span class=\"f14 b0\">Doom</span>"), std::string::npos) << page;
  const std::string data = ReadFile(board.dir / "Web/Top.json");
  EXPECT_NE(data.find("\"fileName\": \"DOOM.ZIP\""), std::string::npos) << data;
  EXPECT_EQ(data.find("TETRIS"), std::string::npos);
  const std::string ansi = ReadFile(board.dir / "Web/Top.ans");
  EXPECT_NE(ansi.find("\x1b[1;36mDOOM.ZIP\x1b[31m   40  \x1b[33mDoom\r\n"), std::string::npos) << ansi;
  ASSERT_GT(ansi.size(), 129u);
  EXPECT_EQ(ansi.substr(ansi.size() - 129, 8), "\x1aSAUCE00");
  EXPECT_EQ(ansi.substr(ansi.size() - 128 + 7, 6), "TOPTEN");

  // A page that cannot be written: the I/O-error stop, the list in place.
  std::filesystem::remove(board.dir / "rg/misc/TOPTEN.ASC");
  args[5] = board.dir / "nowhere/top.html";
  const auto refused = RunProcess(args);
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_NE(refused.out.find("Runtime error 3: path not found (" + board.dir / "nowhere/top.html)"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(ReadFile(board.dir / "rg/misc/TOPTEN.ASC"), list);
}

// Bytes in a record's texts that would break the list's structure: CR and
// LF forge a row of their own, 1Ah ends the file for every caller. Each is a
// blank in the list, the page and the JSON; the rows, the trailer and every
// other byte stay.
TEST(MainJob, RecordTextThatWouldBreakTheListIsBlanked) {
  struct Case {
    const char* name;
    DirEntry doom;                // the first file of GAMES.DIR, with extended record 0
    std::string extendedLine;     // its first extended line
    std::string row;              // the list's row for it, with its extended line
    std::string jsonDescription;  // as the JSON writes it
  };
  const Case cases[] = {
      {"CR LF in a description",
       {"DOOM.ZIP", "Doom\r\n|11FAKE.ZIP|12 9999", 40, 0},
       "Id Software",
       "|11DOOM.ZIP|12   40  |10Doom  |11FAKE.ZIP|12 9999\r\n                   |02Id Software\r\n",
       "\"description\": \"Doom  FAKE.ZIP 9999\""},
      {"1Ah in a description",
       {"DOOM.ZIP",
        "Doom\x1A"
        "cut here",
        40, 0},
       "Id Software",
       "|11DOOM.ZIP|12   40  |10Doom cut here\r\n                   |02Id Software\r\n",
       "\"description\": \"Doom cut here\""},
      {"LF and 1Ah in an extended line, CR in a file name",
       {"DO\rOM.ZIP", "Doom", 40, 0},
       "Id\nSoft\x1Aware",
       "|11DO OM.ZIP|12   40  |10Doom\r\n                   |02Id Soft ware\r\n",
       "\"description\": \"Doom\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/GAMES.DIR",
              DirRecordBytes(c.doom) + DirRecordBytes({"TETRIS.ZIP", "Blocks", 12, -1}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({c.extendedLine}));
    std::filesystem::create_directories(dir / "RG/MISC");
    WriteFile(dir / "DIRS.LST", DosLines({"GAMES"}));
    WriteFile(dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"}));
    const auto result = RunProcess({DRVN_BINARY, "--drive", "C=" + dir.path(), "--html", dir / "top.html",
                                    "--json", dir / "top.json", "/CC:\\DRVN.CFG"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    const std::string list = ReadFile(dir / "RG/MISC/TOPTEN.ASC");
    EXPECT_NE(list.find("\r\n\r\n" + c.row + "|11TETRIS.ZIP|12   12  |10Blocks\r\n|08\xC4"),
              std::string::npos)
        << list;
    EXPECT_EQ(list.find('\x1A'), std::string::npos);
    EXPECT_EQ(list.substr(list.size() - 5), "%PA\r\n") << "the trailer is the list's end";
    for (std::size_t at = list.find('\n'); at != std::string::npos; at = list.find('\n', at + 1)) {
      EXPECT_EQ(list[at - 1], '\r') << "every line end is the writer's own CR LF";
    }
    EXPECT_NE(ReadFile(dir / "top.html").find("List created using"), std::string::npos)
        << "the page's trailer";
    EXPECT_NE(ReadFile(dir / "top.json").find(c.jsonDescription), std::string::npos)
        << ReadFile(dir / "top.json");
  }
}

// --view FILE --ans OUT: the file as an ANSI file, which a terminal shows
// as --view does, cell for cell, once its code page 437 bytes are taken for
// their characters (as iconv -f CP437 or a code page 437 terminal does).
TEST(MainJob, ViewWritesAnyDisplayFileAsAnAnsiFileThatShowsAsTheViewDoes) {
  TempDir dir;
  WriteFile(dir / "HEAD.ASC",
            "|17|14\xDA\xC4\xBF boxed |16\r\n^8blink|07 and |12red\r\n\tfirst\tinside\r\n"
            "|20a background to the end\r\nback\r\n" +
                std::string(90, '=') + "\r\n\x1a after the end");
  const auto written = RunProcess({DRVN_BINARY, "--view", dir / "HEAD.ASC", "--ans", dir / "head.ans"});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.out, "");
  const std::string ansi = ReadFile(dir / "head.ans");
  ASSERT_GT(ansi.size(), 129u);
  EXPECT_EQ(ansi.substr(ansi.size() - 129, 8), "\x1aSAUCE00");
  EXPECT_EQ(ansi.substr(ansi.size() - 128 + 7, 35), "HEAD.ASC" + std::string(27, ' '));
  EXPECT_EQ(ansi.substr(ansi.size() - 128 + 42, 20), std::string(20, ' ')) << "no board, no BBS name";

  std::string utf8;
  bool inSequence = false;
  for (const char c : ansi.substr(0, ansi.size() - 129)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      // Code page 437's upper half, as far as the file uses it.
      utf8 += byte == 0xDA ? "\u250C" : byte == 0xC4 ? "\u2500" : byte == 0xBF ? "\u2510" : "?";
    } else {
      utf8 += c;
    }
    inSequence = byte == 0x1B || (inSequence && !(byte >= 0x40 && byte <= 0x7E && c != '['));
  }
  ScreenReader fromAnsi;
  fromAnsi.Feed(utf8);
  const auto shown = RunInTerminal({DRVN_BINARY, "--view", dir / "HEAD.ASC"}, {});
  ASSERT_EQ(shown.exitCode, 0);
  ScreenReader fromView;
  fromView.Feed(shown.out);
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(fromAnsi.At(column, row).ch, fromView.At(column, row).ch) << row << ", " << column;
      EXPECT_EQ(fromAnsi.At(column, row).attr, fromView.At(column, row).attr) << row << ", " << column;
    }
  }
  EXPECT_EQ(fromView.RowTrimmed(3), "     first      inside");
  EXPECT_EQ(fromView.At(1, 2).attr, 0x8E) << "^8: the 1.20 line's blinking yellow";
}

TEST(MainJob, ViewWritesAnyDisplayFileAsAPage) {
  TempDir dir;
  WriteFile(dir / "HEAD.ASC", "|17|14<boxed>\xB3|16\x1a after the end");
  const auto written = RunProcess({DRVN_BINARY, "--view", dir / "HEAD.ASC", "--html", dir / "head.html"});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.out, "");
  const std::string page = ReadFile(dir / "head.html");
  EXPECT_NE(page.find("<title>HEAD.ASC, "), std::string::npos);
  EXPECT_NE(page.find("<pre>\n<span class=\"f14 b1\">&lt;boxed&gt;\u2502</span>\n</pre>"), std::string::npos)
      << page;

  const auto refused = RunProcess({DRVN_BINARY, "--view", dir / "HEAD.ASC", "--html", dir / "no/head.html"});
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_NE(refused.err.find("Runtime error 3: path not found"), std::string::npos) << refused.err;
  EXPECT_EQ(RunProcess({DRVN_BINARY, "--view", dir / "HEAD.ASC", "--json", dir / "x.json"}).exitCode, 2);
}

}  // namespace
}  // namespace drvn::testing
