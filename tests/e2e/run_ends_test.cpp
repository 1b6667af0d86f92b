// Every way a run can end, tried against the built program over small
// hand-made boards: the help screen, each error report and the I/O-error
// stops, each with its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

// The last non-empty line of a plain-mode run's output.
std::string LastLine(const std::string& out) {
  // Only line feeds are stripped, so blank lines at the end do not hide the last message:
  // "a\nb\n\n" gives "b". Text without a line feed comes back whole, and empty output gives an
  // empty string.
  std::string text = out;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const auto cut = text.rfind('\n');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

// A small, complete board in a temporary directory: C: is the directory.
class Board {
 public:
  // The directory member is built before this body runs, so the files can be written straight into
  // it. GAMES.DIR refers to EXTENDED.DAT by index: DOOM.ZIP uses record 0, the single record
  // written here, and TETRIS.ZIP has -1, which needs no record. A case that changes one of the two
  // files has to keep the other in mind.
  Board() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/GAMES.DIR",
              DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, -1}}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first episode", "Id Software"}));
    std::filesystem::create_directories(dir / "RG/MISC");
    WriteFile(dir / "DIRS.LST", DosLines({"GAMES"}));
    // These six lines are the valid set-up that the cases below vary one at a time: BBS directory,
    // list name, two optional lines left empty, number of files, and the file naming the .DIRs.
    // The fifth and sixth are told apart by position, so empty lines must stay in place.
    Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
  }
  // Replaces the whole file, so a case must give every line it wants, not just the one it changes.
  void Config(std::initializer_list<std::string_view> lines) { WriteFile(dir / "DRVN.CFG", DosLines(lines)); }
  void ConfigBytes(std::string_view bytes) { WriteFile(dir / "DRVN.CFG", bytes); }

  // Passing switches replaces the default instead of adding to it, so a test that still wants the
  // configuration must name it again. In "/CC:\DRVN.CFG" the first C belongs to the switch and the
  // path is C:\DRVN.CFG.
  ProcessResult Run(std::vector<std::string> switches = {"/CC:\\DRVN.CFG"}) const {
    // Maps C: to the temporary directory, so C:\DIRS.LST in a configuration is DIRS.LST directly
    // under it. The host option goes ahead of the DOS-style switches.
    std::vector<std::string> args{DRVN_BINARY, "--drive", "C=" + dir.path()};
    args.insert(args.end(), switches.begin(), switches.end());
    ProcessOptions options;
    options.workingDirectory = dir.path();
    return RunProcess(args, options);
  }

  // Public because the arrange functions and the tests change and inspect the board's files
  // directly.
  TempDir dir;
};

TEST(RunEnds, NoParametersShowTheHelpScreen) {
  Board board;
  const auto result = RunProcess({DRVN_BINARY});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.out.find("Commandline Parameters -"), std::string::npos);
  EXPECT_NE(result.out.find("DRVN /C<configfile> [options...]"), std::string::npos);
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "plain output must hold no escape sequence";
  EXPECT_FALSE(Exists(board.dir / "RG/MISC/TOPTEN.ASC"));
}

// The configuration given here is a working one, so without /? the run would write the list. Exit
// code 2 and the absent TOPTEN.ASC together show that the help ended the run first, although /?
// comes last.
TEST(RunEnds, HelpSwitchWinsOverEverything) {
  Board board;
  const auto result = board.Run({"/S", "/CC:\\DRVN.CFG", "/?"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_FALSE(Exists(board.dir / "RG/MISC/TOPTEN.ASC"));
}

// Host options do not count as parameters: the result is the help screen and code 2, whereas a
// lone /S gets as far as the missing configuration and code 1.
TEST(RunEnds, OnlyHostOptionsLeaveAnEmptyCommandLine) {
  const auto result = RunProcess({DRVN_BINARY, "--plain", "--drive", "C=/tmp"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.out.find("Commandline Parameters -"), std::string::npos);
}

// The host's own help and version end with 0, unlike the DOS-style help screen, which ends with 2.
TEST(RunEnds, HostHelpAndVersion) {
  const auto help = RunProcess({DRVN_BINARY, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--drive"), std::string::npos);
  const auto version = RunProcess({DRVN_BINARY, "--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.out.find("7.0"), std::string::npos);
}

// One error report: the change made to a valid board, the switches for the run and the expected
// message. The name becomes part of the test's name, so it must be unique in its suite and made of
// letters and digits. A plain function pointer is enough for arrange because the lambdas capture
// nothing.
struct ReportCase {
  const char* name;
  void (*arrange)(Board&);
  std::vector<std::string> switches;
  std::string message;
};

// Stands in where only the switches matter, since the test calls arrange without checking for
// null.
void NoChange(Board&) {}

class ErrorReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReports, ShowTheMessageAndExitWithOne) {
  Board board;
  GetParam().arrange(board);
  const auto result = board.Run(GetParam().switches);
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("Dorvane Files Lister 7.0"), std::string::npos) << result.out;
  // The line feeds and the seven spaces are part of the match, so the message must fill its line
  // exactly; a longer text that merely contains it fails.
  EXPECT_NE(result.out.find("Error:\n       " + GetParam().message + "\n"), std::string::npos) << result.out;
  EXPECT_FALSE(Exists(board.dir / "RG/MISC/TOPTEN.ASC"));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorReports,
    ::testing::Values(ReportCase{"NoConfigSwitch", NoChange, {"/S"}, "Config file not found."},
                      ReportCase{"ConfigMissing", NoChange, {"/CC:\\NOPE.CFG"}, "Config file not found."},
                      ReportCase{"UnclosedQuoteGivesEmptyPath", NoChange, {"/C["}, "Config file not found."},
                      ReportCase{"BbsDirWithoutRenegadeDat",
                                 [](Board& b) {
                                   // This directory exists on the board, but RENEGADE.DAT lies one
                                   // level above it, so the report is about the file and not about
                                   // a bad path.
                                   b.Config({"C:\\RG\\DATA", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
                                 },
                                 {"/CC:\\DRVN.CFG"},
                                 "RENEGADE.DAT not found in specified path."},
                      ReportCase{"TrailingBlankOnLineOne",
                                 [](Board& b) {
                                   // The blank counts as part of the path. The same path without
                                   // it, and without a closing backslash, is accepted by the cases
                                   // below, which get as far as later checks.
                                   b.Config({"C:\\RG ", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
                                 },
                                 {"/CC:\\DRVN.CFG"},
                                 "RENEGADE.DAT not found in specified path."},
                      ReportCase{"ListNameWithDot",
                                 [](Board& b) {
                                   b.Config({"C:\\RG", "TOP.ASC", "", "", "10", "C:\\DIRS.LST"});
                                 },
                                 {"/CC:\\DRVN.CFG"},
                                 "Name of list: 8 characters, no path, no extention. Try it..."},
                      ReportCase{"FourLines",
                                 [](Board& b) {
                                   // With no fifth line at all the count is reported as out of
                                   // range, code 1. An empty fifth line followed by a path is a
                                   // different end: it stops with 106 among the I/O-error stops.
                                   b.Config({"C:\\RG", "TOPTEN", "", ""});
                                 },
                                 {"/CC:\\DRVN.CFG"},
                                 "The valid range of file to list is 1-50.  0 is not an option."},
                      ReportCase{"CountAboveFifty",
                                 [](Board& b) {
                                   // 51 is the first value above the limit, so an off-by-one in
                                   // the check would show.
                                   b.Config({"C:\\RG", "TOPTEN", "", "", "51", "C:\\DIRS.LST"});
                                 },
                                 {"/CC:\\DRVN.CFG"},
                                 "Maximum files to list: 50.  Value exceeded."},
                      ReportCase{"RenegadeDatIsADirectory",
                                 [](Board& b) {
                                   // The file has to go first, as a directory cannot be created
                                   // over a regular file. The name still exists afterwards, so the
                                   // run reports a reading error and not a missing file.
                                   std::filesystem::remove(b.dir / "RG/RENEGADE.DAT");
                                   std::filesystem::create_directories(b.dir / "RG/RENEGADE.DAT");
                                 },
                                 {"/CC:\\DRVN.CFG"},
                                 "An error occurred reading RENEGADE.DAT."},
                      ReportCase{"FiveLinesLeaveNoDirList",
                                 [](Board& b) {
                                   b.Config({"C:\\RG", "TOPTEN", "", "", "10"});
                                 },
                                 {"/CC:\\DRVN.CFG"},
                                 "File listing .DIRs to process does not exist."},
                      ReportCase{"ExtendedDatMissing",
                                 [](Board& b) { std::filesystem::remove(b.dir / "RG/DATA/EXTENDED.DAT"); },
                                 {"/CC:\\DRVN.CFG"},
                                 "An error occurred reading EXTENDED.DAT."},
                      ReportCase{"DirFileMissing",
                                 [](Board& b) {
                                   // The lower-case "games" does not stop the run, since the
                                   // message names the second entry, and it does so in capitals.
                                   // The test also checks that no list results when a later entry
                                   // fails.
                                   WriteFile(b.dir / "DIRS.LST", DosLines({"games", "utils"}));
                                 },
                                 {"/CC:\\DRVN.CFG"},
                                 "Problem reading UTILS.DIR."},
                      ReportCase{"EmptyDirListLine",
                                 [](Board& b) { WriteFile(b.dir / "DIRS.LST", DosLines({""})); },
                                 {"/CC:\\DRVN.CFG"},
                                 "Problem reading .DIR."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Holds no switches, because every stop is reached with the default command line; the cases differ
// only in the board and the expected code.
struct StopCase {
  const char* name;
  void (*arrange)(Board&);
  int code;
};

class IoErrorStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(IoErrorStops, EndWithTheErrorNumber) {
  Board board;
  const std::string previous = "the list the callers saw yesterday\r\n";
  // Written before arrange runs, because the OutputDirMissing case removes the whole directory;
  // the other way round, that case would be undone or the write would fail.
  WriteFile(board.dir / "RG/MISC/TOPTEN.ASC", previous);
  GetParam().arrange(board);
  const auto result = board.Run();
  EXPECT_EQ(result.exitCode, GetParam().code) << result.out;
  // Searching backwards from position 0 can match only at the start, so this is a "begins with"
  // test. The text after the number is left open.
  EXPECT_EQ(LastLine(result.out).rfind("Runtime error " + std::to_string(GetParam().code), 0), 0u)
      << result.out;
  // The list the BBS shows is never left half written.
  if (Exists(board.dir / "RG/MISC")) {
    // The old list must survive byte for byte, and the count below must be exactly one, so a run
    // that stops may leave neither a partial list nor a temporary file beside it.
    EXPECT_EQ(ReadFile(board.dir / "RG/MISC/TOPTEN.ASC"), previous);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(board.dir / "RG/MISC")) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 1u) << "no stray temporary file";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, IoErrorStops,
    ::testing::Values(
        StopCase{"CountWithLetters",
                 [](Board& b) {
                   // The leading digits are not taken as 25: letters after the number stop the
                   // run.
                   b.Config({"C:\\RG", "TOPTEN", "", "", "25files", "C:\\DIRS.LST"});
                 },
                 106},
        StopCase{"EmptyCountLineThenAPath",
                 [](Board& b) {
                   b.Config({"C:\\RG", "TOPTEN", "", "", "", "C:\\DIRS.LST"});
                 },
                 106},
        StopCase{"OutputDirMissing", [](Board& b) { std::filesystem::remove_all(b.dir / "RG/MISC"); }, 3},
        StopCase{"RenegadeDatCutShort",
                 [](Board& b) {
                   WriteFile(b.dir / "RG/RENEGADE.DAT",
                             RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\").substr(0, 9000));
                 },
                 100},
        StopCase{"DirFileCutMidRecord",
                 [](Board& b) {
                   // One whole record comes first and 100 bytes of a second follow, so the run
                   // meets the short read after a good record. Both use -1, which keeps
                   // EXTENDED.DAT out of the matter.
                   WriteFile(b.dir / "RG/DATA/GAMES.DIR",
                             DirFileBytes({{"A.ZIP", "a", 1, -1}}) +
                                 DirRecordBytes({"B.ZIP", "b", 2, -1}).substr(0, 100));
                 },
                 100},
        StopCase{"ExtendedIndexPastTheEnd",
                 [](Board& b) {
                   // The board's EXTENDED.DAT holds one record, so 0 is the only index that lies
                   // inside it.
                   WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"A.ZIP", "a", 1, 7}}));
                 },
                 100},
        StopCase{"NegativeExtendedIndex",
                 [](Board& b) {
                   // Only -1 is seen to mean "no extended record"; the next negative number is not
                   // treated the same way.
                   WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"A.ZIP", "a", 1, -2}}));
                 },
                 100},
        StopCase{"HugeExtendedIndex",
                 [](Board& b) {
                   // 9,357,300 x 459 wraps around to byte 33,404 in 32 bits, which
                   // lies inside this EXTENDED.DAT of 100 records.
                   std::string extended;
                   // 100 records of 459 bytes make 45,900 bytes. A wrapped offset of 33,404 would
                   // read up to 33,863, still inside the file, so the read would succeed and the
                   // run would not stop. With fewer than 74 records the wrapped read would fail
                   // too, and the case would prove nothing.
                   for (int i = 0; i < 100; ++i) extended += ExtendedRecordBytes({"line"});
                   WriteFile(b.dir / "RG/DATA/EXTENDED.DAT", extended);
                   WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"A.ZIP", "a", 1, 9357300}}));
                 },
                 100},
        StopCase{"HeaderIsADirectory",
                 [](Board& b) {
                   std::filesystem::create_directories(b.dir / "HEAD.ANS");
                   b.Config({"C:\\RG", "TOPTEN", "C:\\HEAD.ANS", "", "10", "C:\\DIRS.LST"});
                 },
                 5},
        StopCase{"HeaderIsADanglingLink",
                 [](Board& b) {
                   // The link itself exists but its target does not. The run stops, with a code
                   // different from that of a header that is a directory.
                   std::filesystem::create_symlink(b.dir / "GONE.ANS", b.dir / "HEAD.ANS");
                   b.Config({"C:\\RG", "TOPTEN", "C:\\HEAD.ANS", "", "10", "C:\\DIRS.LST"});
                 },
                 2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Two ends a scheduled run's wrapper must tell apart by the code alone: a
// file operation that failed (the list's directory is gone: "Runtime error
// 3", no list) and a history that cannot be used (the list written, no
// Runtime error line).
TEST(RunEnds, APathNotFoundAndAHistoryNotUsableEndWithCodesApart) {
  struct Case {
    const char* what;
    void (*arrange)(Board&);
    int code;
    const char* runtimeError;  // the start of the last line, or null for none
    bool listWritten;
  };
  const Case cases[] = {
      {"the list's directory is gone", [](Board& b) { std::filesystem::remove_all(b.dir / "RG/MISC"); }, 3,
       "Runtime error 3: path not found (C:\\RG\\MISC\\TOPTEN.ASC)", false},
      {"the history is a directory",
       [](Board& b) { std::filesystem::create_directories(b.dir / "counts.db"); }, 9, nullptr, true},
  };
  std::vector<int> codes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    c.arrange(board);
    // The history is given as a host path, while the configuration is a DOS path on the mapped
    // drive.
    const auto result = board.Run({"--history", board.dir / "counts.db", "/CC:\\DRVN.CFG"});
    EXPECT_EQ(result.exitCode, c.code) << result.out << result.err;
    if (c.runtimeError != nullptr) {
      EXPECT_EQ(LastLine(result.out).rfind(c.runtimeError, 0), 0u) << result.out;
    } else {
      EXPECT_EQ(result.out.find("Runtime error"), std::string::npos) << result.out;
      // The two ends also differ in stream: a Runtime error is looked for on standard output, the
      // history's message on standard error.
      EXPECT_NE(result.err.find("the history is left as it is"), std::string::npos) << result.err;
    }
    EXPECT_EQ(Exists(board.dir / "RG/MISC/TOPTEN.ASC"), c.listWritten);
    codes.push_back(result.exitCode);
  }
  // Relies on each pass having added its code, which holds because the checks in the loop are
  // EXPECTs and do not leave the test early.
  EXPECT_NE(codes[0], codes[1]) << "a wrapper could not tell the ends apart";
}

// A path that exists but is a directory is an I/O-error stop with code 5, not the "Config file not
// found." report with code 1 that a missing name gives.
TEST(RunEnds, ConfigurationNamingADirectoryStops) {
  Board board;
  std::filesystem::create_directories(board.dir / "CFGDIR");
  const auto result = board.Run({"/CC:\\CFGDIR"});
  EXPECT_EQ(result.exitCode, 5) << result.out;
  EXPECT_EQ(LastLine(result.out).rfind("Runtime error 5", 0), 0u) << result.out;
}

}  // namespace
}  // namespace drvn::testing
