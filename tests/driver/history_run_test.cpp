// Runs with --history, --since and --new through the driver, in-process
// over the small board held in memory whose counts the cases change between
// runs, each run at a time the case sets: how the driver wires the history
// (tests/history/history_run_test.cpp tests its policy itself): the list
// the same with it as without, the window of --new across a day's end, the
// lines on a list with no file, a run stopped mid-scan, the error report of
// --since without a run, histories that cannot be used (exit code 9 after
// the list), and the forms of a list of gains. The history itself is a file
// in a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_driver.h"
#include "support/bbs_fixture.h"
#include "support/breaking_disk.h"
#include "support/key_script.h"
#include "support/memory_board.h"
#include "support/memory_disk.h"
#include "support/sqlite_query.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"
#include "values/diagnostics.h"

namespace drvn {
namespace {

using testing::DirEntry;
using testing::MemoryDisk;
using testing::Query;

// One keyboard serves all the cases, so Run resets it before its run and TearDown after the case;
// keys of one case must not reach the next.
testing::ScriptedKeyboard Script;

const char* const ConfigSwitch = "/CC:\\DRVN.CFG";

// What one run left behind. The list is read from the disk whether or not the run ended early, so
// a run that writes none shows the list of the run before it unless the case removes that first.
struct RunResult {
  // Empty when RunDriver returned; otherwise a copy of the RunEnd it threw, with its exit code and
  // diagnostic.
  std::optional<platform::RunEnd> end;
  std::vector<std::string> diagnostics;
  std::string list;
  // The list's rows as "NAME count", top first.
  std::vector<std::string> rows;
};

// Picks the rows out of the list by their colour codes: a row starts at a line end followed by
// |11, its name runs up to |12, and the next five characters are the count, padded on the left.
// "\r\n|11DOOM.ZIP|12   40" becomes "DOOM.ZIP 40". A row without |12 after its name does not fit
// this reading.
std::vector<std::string> RowsOf(const std::string& list) {
  std::vector<std::string> rows;
  // The search goes on two characters after the match, past its own CR LF, so a row is not found
  // twice and the line end before the next row is still ahead.
  for (std::size_t at = list.find("\r\n|11"); at != std::string::npos; at = list.find("\r\n|11", at + 2)) {
    const std::size_t name = at + 5;
    const std::size_t count = list.find("|12", name);
    std::string shown = list.substr(count + 3, 5);
    shown.erase(0, shown.find_first_not_of(' '));
    rows.push_back(list.substr(name, count - name) + " " + shown);
  }
  return rows;
}

using testing::BreakingDisk;

class HistoryWiringTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::ResetConsole();
    Script.Reset();
  }

  // A run at the time given, with the options of the case.
  RunResult Run(const char* at, RunOptions options = {}, const platform::DosFiles* files = nullptr) {
    platform::ResetConsole();
    Script.Reset();
    // The case's time replaces whatever the options held, so the age of a stored run depends on
    // the case and not on the clock.
    options.writtenAt = at;
    // An empty name means the fixture's history here, so a run without any history cannot be made
    // through this method; the cases that need one call RunDriver themselves.
    if (options.historyFile.empty()) options.historyFile = history_;
    // Declared outside the try, so that the lines reported before a RunEnd was thrown can still be
    // read after it.
    platform::Diagnostics diagnostics;
    RunResult result;
    try {
      RunDriver(CommandLine{{ConfigSwitch}}, files != nullptr ? *files : drive_.files, Script.Keys(),
                diagnostics, options);
    } catch (const platform::RunEnd& end) {
      result.end = end;
    }
    // All but the summary line of a run whose output is no terminal.
    for (const std::string& line : diagnostics.Lines()) {
      if (line.find(" listed from ") == std::string::npos) result.diagnostics.push_back(line);
    }
    result.list = drive_.disk.Bytes(board_.listPath);
    result.rows = RowsOf(result.list);
    return result;
  }
  RunOptions Since(int days) {
    RunOptions options;
    options.sinceDays = days;
    return options;
  }
  // The board's counts: GAMES holds DOOM.ZIP and TETRIS.ZIP, UTILS PKZIP.EXE
  // and ARJ.EXE, as the shared board has them.
  void SetCounts(std::uint16_t doom, std::uint16_t tetris, std::uint16_t pkzip, std::uint16_t arj) {
    // Both DIR files are replaced whole. The entries give no upload date and so take DirEntry's
    // own, which the cases see as 2026-12-24; a date a case had set before is lost.
    drive_.disk.Put(board_.gamesDirPath,
                    testing::DirFileBytes({{"DOOM.ZIP", "Shareware Doom", doom, 0},
                                           {"TETRIS.ZIP", "Falling blocks", tetris, -1}}));
    drive_.disk.Put(board_.utilsDirPath, testing::DirFileBytes({{"PKZIP.EXE", "The zipper", pkzip, 1},
                                                                {"ARJ.EXE", "Another archiver", arj, -1}}));
  }
  std::string Runs() { return Query(history_, "SELECT run, at FROM runs ORDER BY run"); }

  testing::MemoryDrive drive_{"/C"};
  // The order of these members matters: the board is put on drive_, and the history's path is made
  // from dir_, so each must be declared after the one it uses.
  testing::MemoryBoard board_ = testing::PutBoard(drive_.disk, "/C");
  testing::TempDir dir_;
  std::string history_ = dir_ / "counts.db";
};

TEST_F(HistoryWiringTest, AListWithAHistoryIsTheListWithout) {
  const std::string plain = [&] {
    RunOptions none;
    none.historyFile = "";
    platform::ResetConsole();
    platform::Diagnostics diagnostics;
    RunDriver(CommandLine{{ConfigSwitch}}, drive_.files, Script.Keys(), diagnostics, none);
    return drive_.disk.Bytes(board_.listPath);
  }();
  const RunResult first = Run("2026-12-17T04:15:00+01:00");
  ASSERT_FALSE(first.end.has_value()) << first.end->diagnostic;
  EXPECT_TRUE(first.list == plain) << "the list is the same with a history";
  EXPECT_EQ(Runs(), "1|2026-12-17T04:15:00+01:00\n");
}

TEST_F(HistoryWiringTest, SinceNeedsAnEarlierRun) {
  const RunResult result = Run("2026-12-24T04:15:00+01:00", Since(7));
  ASSERT_TRUE(result.end.has_value());
  EXPECT_EQ(result.end->exitCode, 1);
  std::string screen;
  for (int row = 1; row <= platform::TextPage::Rows; ++row) screen += platform::Page().RowText(row) + "\n";
  EXPECT_NE(screen.find("Error:"), std::string::npos);
  EXPECT_NE(screen.find("       --since needs an earlier run with --history."), std::string::npos) << screen;
  EXPECT_EQ(result.end->diagnostic,
            history_ +
                ": file not found, so no run is stored there; check the path (a run with --history FILE and "
                "without --since makes the file and stores the first)")
      << "no file at the path";
  EXPECT_EQ(result.list, "") << "no list";
  EXPECT_FALSE(testing::Exists(history_)) << "nothing stored";
}

TEST_F(HistoryWiringTest, NewTakesTheUploadsOfTheLastDaysUpToTheRunsOwnDay) {
  drive_.disk.Put(board_.gamesDirPath,
                  testing::DirFileBytes({DirEntry{"DOOM.ZIP", "Shareware Doom", 40, 0, "12/18/26"},
                                         DirEntry{"TETRIS.ZIP", "Falling blocks", 12, -1, "12/24/26"},
                                         DirEntry{"NODATE.ZIP", "No date", 90, -1, "someday!"}}));
  RunOptions recent;
  recent.historyFile = "-";  // no history: --new alone
  recent.newDays = 7;
  const auto without = [&](const char* at) {
    RunOptions options = recent;
    options.writtenAt = at;
    options.historyFile.clear();
    platform::ResetConsole();
    platform::Diagnostics diagnostics;
    RunDriver(CommandLine{{ConfigSwitch}}, drive_.files, Script.Keys(), diagnostics, options);
    return RowsOf(drive_.disk.Bytes(board_.listPath));
  };
  EXPECT_EQ(without("2026-12-24T23:59:59+01:00"),
            (std::vector<std::string>{"PKZIP.EXE 65", "DOOM.ZIP 40", "ARJ.EXE 12", "TETRIS.ZIP 12"}))
      << "the 18th is the sixth day before the 24th";
  EXPECT_EQ(without("2026-12-25T00:00:00+01:00"),
            (std::vector<std::string>{"PKZIP.EXE 65", "ARJ.EXE 12", "TETRIS.ZIP 12"}))
      << "a second later it is the seventh before the 25th";
  // The JSON names the window, so that a consumer knows the list is of new
  // files; no gains without --since.
  recent.jsonFile = "/C/RG/MISC/TOPNEW.JSON";
  without("2026-12-24T23:59:59+01:00");
  const nlohmann::json table = nlohmann::json::parse(drive_.disk.Bytes(recent.jsonFile));
  EXPECT_EQ(table["newDays"], 7);
  EXPECT_TRUE(table["since"].is_null());
}

// A list of gains with no file: the history's line when no file gained,
// the driver's own when one did but the table took none (PKZIP.EXE, not
// yet validated).
TEST_F(HistoryWiringTest, AListOfGainsWithNoFileSaysWhy) {
  struct Case {
    const char* what;
    std::uint16_t pkzip;  // on the second run, from 65
    std::vector<std::string> diagnostics;
  };
  const Case cases[] = {
      {"nothing gained",
       65,
       {"no file gained a download since the run of 2026-12-20T04:15:00+01:00: the list names no file"}},
      {"only a file not validated gained",
       80,
       {"the list names no file: the 2 bases read from C:\\DIRS.LST hold none to list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(history_);
    const auto put = [&](std::uint16_t pkzip) {
      drive_.disk.Put(board_.utilsDirPath,
                      testing::DirFileBytes({{"PKZIP.EXE", "The zipper", pkzip, 1, "12/24/26", 0, 0, 0x01},
                                             {"ARJ.EXE", "Another archiver", 12, -1}}));
    };
    put(65);
    ASSERT_FALSE(Run("2026-12-20T04:15:00+01:00").end.has_value());
    put(c.pkzip);
    const RunResult gains = Run("2026-12-24T04:15:00+01:00", Since(1));
    ASSERT_FALSE(gains.end.has_value());
    EXPECT_TRUE(gains.rows.empty());
    EXPECT_EQ(gains.diagnostics, c.diagnostics);
  }
}

TEST_F(HistoryWiringTest, ARunStoppedMidScanStoresNothing) {
  ASSERT_FALSE(Run("2026-12-23T04:15:00+01:00").end.has_value());
  SetCounts(50, 20, 70, 13);
  BreakingDisk breaking(drive_.disk, board_.utilsDirPath);
  const platform::DosFiles files(breaking, drive_.files.drives());
  const RunResult stopped = Run("2026-12-24T04:15:00+01:00", {}, &files);
  ASSERT_TRUE(stopped.end.has_value());
  EXPECT_EQ(stopped.end->exitCode, 255);
  EXPECT_EQ(Runs(), "1|2026-12-23T04:15:00+01:00\n");
  EXPECT_EQ(Query(history_, "SELECT count(*) FROM counts"), "4\n");

  std::filesystem::remove(history_);
  ASSERT_TRUE(Run("2026-12-24T04:15:00+01:00", {}, &files).end.has_value());
  EXPECT_FALSE(testing::Exists(history_)) << "a first run stopped makes no file";
}

TEST_F(HistoryWiringTest, AHistoryThatCannotBeUsedEndsTheRunWithCode9AfterTheList) {
  struct Case {
    const char* what;
    void (*spoil)(const std::string& path);
    const char* why;
  };
  const Case cases[] = {
      {"bytes overwritten",
       [](const std::string& path) {
         std::string bytes = testing::ReadFile(path);
         for (std::size_t i = 0; i < 100; ++i) bytes[i] = 'x';
         testing::WriteFile(path, bytes);
       },
       "file is not a database"},
      {"a newer schema version", [](const std::string& path) { Query(path, "PRAGMA user_version = 9"); },
       "a history of schema version 9, newer than this drvn's 1: refused (a newer drvn wrote it)"},
      {"a directory",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       "a directory, not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(history_);
    ASSERT_FALSE(Run("2026-12-23T04:15:00+01:00").end.has_value());
    ASSERT_EQ(Query(history_, "PRAGMA wal_checkpoint(TRUNCATE)"), "0|0|0\n") << "all in the file itself";
    c.spoil(history_);
    const std::string before = std::filesystem::is_regular_file(history_) ? testing::ReadFile(history_) : "";
    drive_.disk.Remove(board_.listPath);
    const RunResult result = Run("2026-12-24T04:15:00+01:00");
    ASSERT_TRUE(result.end.has_value());
    EXPECT_EQ(result.end->exitCode, 9);
    EXPECT_EQ(result.end->runtimeErrorLine, "") << "no file operation failed";
    EXPECT_EQ(result.rows,
              (std::vector<std::string>{"PKZIP.EXE 65", "DOOM.ZIP 40", "ARJ.EXE 12", "TETRIS.ZIP 12"}))
        << "the list is written";
    EXPECT_EQ(result.diagnostics,
              std::vector<std::string>{history_ + ": " + c.why +
                                       "; the history is left as it is and this run's counts "
                                       "are not stored"});
    if (!before.empty()) {
      EXPECT_TRUE(testing::ReadFile(history_) == before) << "never rebuilt";
    }

    // --since cannot make its list from it: the error report, no list.
    drive_.disk.Remove(board_.listPath);
    const RunResult since = Run("2026-12-24T04:15:00+01:00", Since(1));
    ASSERT_TRUE(since.end.has_value());
    EXPECT_EQ(since.end->exitCode, 1);
    EXPECT_EQ(since.end->diagnostic, history_ + ": " + c.why);
    EXPECT_EQ(since.list, "");
  }
}

// A run that ended before its checkpoint left its run in the WAL: the next
// run takes it in, says so, ranks from it and ends as any run; a WAL damaged
// in that run's pages ends the run with code 9, the files as they were.
TEST_F(HistoryWiringTest, ARunLeftInTheWalIsTakenInWithALineAndADamagedOneRefused) {
  ASSERT_FALSE(Run("2026-12-22T04:15:00+01:00").end.has_value());
  // The run of the 23rd, committed and never checkpointed: its row, and
  // DOOM.ZIP's count of 45 in it and in its base's snapshot (the base's
  // first file), as a run stores them together.
  const std::string crashed =
      "INSERT INTO runs(at) VALUES('2026-12-23T04:15:00+01:00');"
      "INSERT INTO counts(run, base, name, uploaded, count)"
      " SELECT 2, base, name, uploaded, 45 FROM counts WHERE name = 'DOOM.ZIP';"
      "UPDATE base_counts SET counts = CAST(x'2D000000' || substr(counts, 5) AS BLOB)"
      " WHERE base = (SELECT base FROM counts WHERE name = 'DOOM.ZIP')";
  ASSERT_EQ(testing::QueryKeepingWal(history_, {"BEGIN; " + crashed + "; COMMIT"}), "");
  const std::string wal = testing::ReadFile(history_ + "-wal");
  const std::string file = testing::ReadFile(history_);
  ASSERT_GT(wal.size(), 32u);

  SetCounts(50, 12, 65, 12);
  const RunResult taken = Run("2026-12-24T04:15:00+01:00", Since(1));
  EXPECT_FALSE(taken.end.has_value());
  ASSERT_FALSE(taken.diagnostics.empty());
  EXPECT_EQ(taken.diagnostics[0].rfind(history_ + "-wal: holds ", 0), 0u) << taken.diagnostics[0];
  EXPECT_NE(taken.diagnostics[0].find(
                "SQLite reads them with the file, and this run's checkpoint writes them into it"),
            std::string::npos);
  EXPECT_EQ(taken.rows, std::vector<std::string>{"DOOM.ZIP 5"}) << "the gain since the run the WAL held";
  EXPECT_EQ(Runs(),
            "1|2026-12-22T04:15:00+01:00\n2|2026-12-23T04:15:00+01:00\n3|2026-12-24T04:15:00+01:00\n");

  // The same WAL again, its last page damaged, over the file as it was.
  testing::WriteFile(history_, file);
  std::string damaged = wal;
  damaged[damaged.size() - 100] = static_cast<char>(damaged[damaged.size() - 100] ^ 0x5A);
  testing::WriteFile(history_ + "-wal", damaged);
  drive_.disk.Remove(board_.listPath);
  const RunResult refused = Run("2026-12-24T04:15:00+01:00");
  ASSERT_TRUE(refused.end.has_value());
  EXPECT_EQ(refused.end->exitCode, 9);
  EXPECT_FALSE(refused.rows.empty()) << "the list is written";
  ASSERT_EQ(refused.diagnostics.size(), 1u);
  EXPECT_EQ(refused.diagnostics[0].rfind(history_ + "-wal: frame ", 0), 0u) << refused.diagnostics[0];
  EXPECT_TRUE(testing::ReadFile(history_) == file && testing::ReadFile(history_ + "-wal") == damaged);
}

// The golden files, in tests/driver/golden. DRVN_UPDATE_GOLDEN=1 in the
// environment writes them anew from the run (to be read over before they
// are committed).
std::string Golden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(DRVN_SOURCE_DIR) + "/tests/driver/golden/" + name;
  // Only the value 1 updates. The file is then written from the actual text and read back, so in
  // such a run the comparison with it holds whatever the output was.
  if (const char* update = std::getenv("DRVN_UPDATE_GOLDEN");
      update != nullptr && std::string(update) == "1") {
    testing::WriteFile(path, actual);
  }
  return testing::ReadFile(path);
}

TEST_F(HistoryWiringTest, TheTableAndThePageOfGainsOnTheSmallBoard) {
  ASSERT_FALSE(Run("2026-12-17T04:15:00+01:00").end.has_value());
  SetCounts(45, 12, 66, 12);
  ASSERT_FALSE(Run("2026-12-20T04:15:00+01:00").end.has_value());
  SetCounts(50, 20, 66, 13);
  RunOptions forms = Since(7);
  forms.htmlFile = "/C/RG/MISC/TOPWEEK.HTML";
  forms.jsonFile = "/C/RG/MISC/TOPWEEK.JSON";
  ASSERT_FALSE(Run("2026-12-24T04:15:00+01:00", forms).end.has_value());
  const std::string table = drive_.disk.Bytes(forms.jsonFile);
  const std::string page = drive_.disk.Bytes(forms.htmlFile);
  EXPECT_EQ(table, Golden("history_since.json", table));
  EXPECT_EQ(page, Golden("history_since.html", page));
  // Of the runs of 12-17 and 12-20, the newest at least seven days old.
  EXPECT_EQ(nlohmann::json::parse(table)["since"], "2026-12-17");
  EXPECT_TRUE(nlohmann::json::parse(table)["newDays"].is_null());
  const nlohmann::json files = nlohmann::json::parse(table)["files"];
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0]["fileName"], "DOOM.ZIP");
  EXPECT_EQ(files[0]["downloads"], 50);
  EXPECT_EQ(files[0]["gained"], 10);
  EXPECT_NE(page.find("<g class=\"file\" data-count=\"10\"><title>DOOM.ZIP: 10</title>"), std::string::npos);
  EXPECT_NE(page.find("viewBox=\"0 0 2 100\""), std::string::npos)
      << "DOOM.ZIP's line over its three runs: 40, 45, 50";
  EXPECT_NE(page.find("points=\"0,100 1,50 2,0\""), std::string::npos);
}

// A list of gains says so: under the built-in header its first line counts
// the files that gained and says over how many days; a header file's codes
// say from which run's day, and a name that is no code is kept and told.
TEST_F(HistoryWiringTest, AListOfGainsSaysSinceWhenInItsHeader) {
  ASSERT_FALSE(Run("2026-12-17T04:15:00+01:00").end.has_value());
  SetCounts(50, 20, 65, 12);  // DOOM.ZIP and TETRIS.ZIP gained
  RunOptions options = Since(7);
  options.newDays = 14;
  const RunResult builtIn = Run("2026-12-24T04:15:00+01:00", options);
  ASSERT_FALSE(builtIn.end.has_value()) << builtIn.end->diagnostic;
  EXPECT_EQ(builtIn.list.substr(0, builtIn.list.find("\r\n")),
            std::string(6, ' ') + "|122 |11Uploads of 14 Days That Gained the Most Downloads in 7 Days");
  EXPECT_EQ(builtIn.rows, (std::vector<std::string>{"DOOM.ZIP 10", "TETRIS.ZIP 8"}));

  drive_.disk.Put(board_.configPath,
                  testing::DosLines({"C:\\RG\\", "TOPTEN", "C:\\RG\\HOT.ANS", "", "10", "C:\\DIRS.LST"}));
  drive_.disk.Put("/C/RG/HOT.ANS", "|12@COUNT@ |11gained since @SINCE@ (@DAYS@ days), @WRITTEN@ @HOT@\r\n");
  SetCounts(60, 21, 65, 12);
  const RunResult coded = Run("2026-12-31T04:15:00+01:00", options);
  ASSERT_FALSE(coded.end.has_value()) << coded.end->diagnostic;
  EXPECT_EQ(coded.list.substr(0, coded.list.find("\r\n")),
            "|122 |11gained since 2026-12-24 (7 days), 2026-12-31 @HOT@");
  EXPECT_EQ(coded.diagnostics, (std::vector<std::string>{
                                   "C:\\RG\\HOT.ANS line 1: @HOT@ is no code of this program; left as it is "
                                   "(the codes: @COUNT@, @DAYS@, @NEW@, @SINCE@, @WRITTEN@)"}));
}

}  // namespace
}  // namespace drvn
