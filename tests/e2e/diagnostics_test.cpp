// The lines on standard error that tell a sysop what failed and where: one
// for every error report and I/O-error stop, with the host path a DOS name
// resolved to; warnings for switches the program does not know; and the
// summary line of a run whose output is not a terminal. Also the mends that
// keep a real board's files safe, run end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

// A small board whose DOS names are on drive C:, the temporary directory.
class Board {
 public:
  Board() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/GAMES.DIR",
              DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, -1}}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first episode", "Id Software"}));
    WriteFile(dir / "RG/MISC/TOPTEN.ASC", "yesterday's list\r\n");
    WriteFile(dir / "DIRS.LST", DosLines({"GAMES"}));
    Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
  }
  void Config(std::initializer_list<std::string_view> lines) const {
    WriteFile(dir / "DRVN.CFG", DosLines(lines));
  }
  ProcessResult Run(std::vector<std::string> parameters, bool mapDrive = true) const {
    std::vector<std::string> args{DRVN_BINARY};
    if (mapDrive) args.insert(args.end(), {"--drive", "C=" + dir.path()});
    args.insert(args.end(), parameters.begin(), parameters.end());
    ProcessOptions options;
    options.workingDirectory = dir.path();
    return RunProcess(args, options);
  }
  std::string List() const { return ReadFile(dir / "RG/MISC/TOPTEN.ASC"); }

  TempDir dir;
};

// A run's standard error, with the board's directory written as "{C}".
std::string ErrorLines(const ProcessResult& result, const Board& board) {
  return std::regex_replace(result.err, std::regex(board.dir.path()), "{C}");
}

struct DiagnosticCase {
  const char* name;
  void (*arrange)(Board&);
  std::vector<std::string> parameters;
  bool mapDrive;
  int exitCode;
  std::string err;  // the whole of standard error, the board's directory as {C}
};

TEST(Diagnostics, EveryFailureSaysWhatWhereAndWhy) {
  const DiagnosticCase cases[] = {
      {"the drive letter is not mapped",
       [](Board&) {},
       {"/CDRVN.CFG"},
       false,
       1,
       "drvn: C:\\RG\\RENEGADE.DAT: drive C: is not mapped; add --drive C=DIR (line 1 of DRVN.CFG)\n"},
      {"no configuration named",
       [](Board&) {},
       {"/S"},
       true,
       1,
       "drvn: no configuration file was named: give one with /C, e.g. /Cdrvn.cfg\n"},
      {"the configuration is not there",
       [](Board&) {},
       {"/CC:\\NOPE\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\NOPE\\DRVN.CFG ({C}/NOPE/DRVN.CFG): file not found; no name matched, without regard to "
       "case, in {C}\n"},
      {"RENEGADE.DAT not in the directory of line 1",
       [](Board& b) {
         b.Config({"C:\\BBS\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\BBS\\RENEGADE.DAT ({C}/BBS/RENEGADE.DAT): file not found; no name matched, without regard "
       "to case, in {C} (line 1 of C:\\DRVN.CFG)\n"},
      {"a .DIR file is missing",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES", "UTILS"}));
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\RG\\DATA\\UTILS.DIR ({C}/RG/DATA/UTILS.DIR): file not found; no name matched, without "
       "regard to case, in {C}/RG/DATA (1996 data layout)\n"},
      // Control bytes in a name are shown as \xNN, never written raw.
      {"a base named with control bytes is missing",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES", "U\x01T\x1BS\x7F"}));
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\RG\\DATA\\U\\x01T\\x1BS\\x7F.DIR ({C}/RG/DATA/U\\x01T\\x1BS\\x7F.DIR): file not found; no "
       "name "
       "matched, without regard to case, in {C}/RG/DATA (1996 data layout)\n"},
      // C1 controls too (9Bh is CSI on an 8-bit terminal), raw or in UTF-8.
      {"a base named with C1 controls is missing",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES",
                                                 "\x9B"
                                                 "J\xC2\x9B"
                                                 "K\x85"}));
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\RG\\DATA\\\\x9BJ\\xC2\\x9BK\\x85.DIR ({C}/RG/DATA/\\x9BJ\\xC2\\x9BK\\x85.DIR): file not "
       "found; no name matched, without regard to case, in {C}/RG/DATA (1996 data layout)\n"},
      // Path not found: the deepest directory on the way that is there.
      {"the data path's directories are not there",
       [](Board& b) {
         WriteFile(b.dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\OLD\\DATA\\", "C:\\RG\\MISC\\"));
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\RG\\OLD\\DATA\\EXTENDED.DAT ({C}/RG/OLD/DATA/EXTENDED.DAT): path not found; no name "
       "matched, without regard to case, in {C}/RG (1996 data layout)\n"},
      {"a .DIR file cut mid-record",
       [](Board& b) {
         WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"A.ZIP", "a", 1, -1}}) + "cut");
       },
       {"/CC:\\DRVN.CFG"},
       true,
       100,
       "drvn: C:\\RG\\DATA\\GAMES.DIR ({C}/RG/DATA/GAMES.DIR): read past the end: 146 bytes at byte 146 of a "
       "file of 149 (1996 data layout)\n"},
      {"the count of files is no number",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTEN", "", "", "1a", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       true,
       106,
       "drvn: C:\\DRVN.CFG: the count of files to list, \"1a\", is not a number\n"},
      {"a list name too long",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTENFILES", "", "", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\DRVN.CFG: line 2, the list's name \"TOPTENFILES\", is longer than 8 characters or holds a "
       "dot\n"},
      {"unknown switches are warned of, and the run goes on",
       [](Board&) {},
       {"/CC:\\DRVN.CFG", "/X", "-q9", "/S"},
       true,
       0,
       "drvn: /X is not a switch of this program; ignored\n"
       "drvn: -q is not a switch of this program; ignored\n"},
      {"a quoted value over several parameters is no switch",
       [](Board& b) { WriteFile(b.dir / "MY /QDIR/DRVN.CFG", ReadFile(b.dir / "DRVN.CFG")); },
       {"/C[C:\\MY", "/QDIR\\DRVN.CFG]"},
       true,
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.arrange(board);
    const auto result = board.Run(c.parameters, c.mapDrive);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    std::string err = ErrorLines(result, board);
    // The summary line of a successful run is checked on its own below.
    if (c.exitCode == 0) err = std::regex_replace(err, std::regex("drvn: \\S+ wrote [^\n]*\n"), "");
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(result.out.find("drvn: "), std::string::npos) << "nothing of it on standard output";
    if (c.exitCode != 0) {
      EXPECT_EQ(board.List(), "yesterday's list\r\n");
    }
  }
}

// --view's own lines name the file too: the same escaping, whether the file
// cannot be read or the page cannot be written.
TEST(Diagnostics, ViewLinesShowControlBytesEscaped) {
  Board board;
  WriteFile(board.dir / "SHOW.ANS", "|11shown\r\n");
  const std::string name =
      "C:\\\x1b[2J\x9b"
      "31m\xc2\x9b"
      "0m.ANS";
  const std::string shown = "\\x1B[2J\\x9B31m\\xC2\\x9B0m.ANS";
  struct Case {
    const char* what;
    std::vector<std::string> parameters;
  };
  const Case cases[] = {
      {"a file that cannot be read", {"--view", name}},
      {"a page that cannot be written",
       {"--view", "C:\\SHOW.ANS", "--html", board.dir / ("NODIR/" + name.substr(3))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = board.Run(c.parameters);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find(shown), std::string::npos) << result.err;
    for (const char raw : {'\x1b', '\x9b'}) {
      EXPECT_EQ(result.err.find(raw), std::string::npos) << "a raw control byte: " << result.err;
    }
  }
}

TEST(Diagnostics, AScheduledRunEndsWithItsSummaryLine) {
  struct Case {
    std::string dirList;  // DIRS.LST
    const char* count;    // line 5 of the configuration: how many files to list
    std::string counted;
  };
  const Case cases[] = {
      {DosLines({"GAMES", "games"}), "10", "4 files listed from 2 bases"},
      {DosLines({"GAMES"}), "1", "1 file listed from 1 base"},
      {DosLines({"GAMES"}), "10", "2 files listed from 1 base"},
      {DosLines({"GAMES", "games"}), "1", "1 file listed from 2 bases"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counted);
    Board board;
    WriteFile(board.dir / "DIRS.LST", c.dirList);
    board.Config({"C:\\RG\\", "TOPTEN", "", "", c.count, "C:\\DIRS.LST"});
    const auto result = board.Run({"/CC:\\DRVN.CFG"});
    ASSERT_EQ(result.exitCode, 0) << result.out;
    const std::regex summary(
        "drvn: [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2} wrote "
        "\\{C\\}/RG/MISC/TOPTEN.ASC: " +
        c.counted + "\n");
    EXPECT_TRUE(std::regex_match(ErrorLines(result, board), summary)) << result.err;
  }
}

TEST(Diagnostics, AParameterPassedWholeIsTakenWhole) {
  Board board;
  WriteFile(board.dir / "my board/drvn.cfg", ReadFile(board.dir / "DRVN.CFG"));
  const auto result = board.Run({"/C" + board.dir.path() + "/my board/drvn.cfg"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(board.List().find("DOOM.ZIP"), std::string::npos);
}

// A header or footer that names the list file itself would copy in the
// previous list on every run and grow it: it is taken as empty.
TEST(Diagnostics, TheListFileAsItsOwnHeaderOrFooterIsTakenAsEmpty) {
  for (const bool asHeader : {true, false}) {
    SCOPED_TRACE(asHeader ? "header" : "footer");
    Board board;
    const std::string self = "C:\\RG\\MISC\\topten.asc";  // another spelling of the same file
    board.Config({"C:\\RG\\", "TOPTEN", asHeader ? self : "", asHeader ? "" : self, "10", "C:\\DIRS.LST"});
    ASSERT_EQ(board.Run({"/CC:\\DRVN.CFG"}).exitCode, 0);
    const std::string first = board.List();
    ASSERT_EQ(board.Run({"/CC:\\DRVN.CFG"}).exitCode, 0);
    EXPECT_EQ(board.List(), first) << "the list does not grow";
    EXPECT_EQ(first.find("yesterday's list"), std::string::npos);
    EXPECT_EQ(first.rfind(asHeader ? "|11DOOM.ZIP" : "                         |1210", 0), 0u) << first;
  }
}

}  // namespace
}  // namespace drvn::testing
