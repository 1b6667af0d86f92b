// Runs with --history, --since and --new in sequence, in-process over the
// small board held in memory whose counts the cases change between runs,
// each run at a time the case sets: what is stored, the gains and the run
// they count from, the window of --new across a day's end, a file deleted
// and uploaded again, a run stopped mid-scan, and histories that cannot be
// used. The history itself is a file in a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_driver.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/run_end.h"
#include "support/bbs_fixture.h"
#include "support/breaking_disk.h"
#include "support/key_script.h"
#include "support/memory_board.h"
#include "support/memory_disk.h"
#include "support/sqlite_query.h"

namespace drvn {
namespace {

using testing::DirEntry;
using testing::MemoryDisk;
using testing::Query;

testing::ScriptedKeyboard Script;

const char* const ConfigSwitch = "/CC:\\DRVN.CFG";

struct RunResult {
  std::optional<platform::RunEnd> end;
  std::vector<std::string> diagnostics;
  std::string list;
  // The list's rows as "NAME count", top first.
  std::vector<std::string> rows;
};

std::vector<std::string> RowsOf(const std::string& list) {
  std::vector<std::string> rows;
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

class HistoryRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::ResetConsole();
    Script.Reset();
  }

  // A run at the time given, with the options of the case.
  RunResult Run(const char* at, RunOptions options = {}, const platform::DosFiles* files = nullptr) {
    platform::ResetConsole();
    Script.Reset();
    options.writtenAt = at;
    if (options.historyFile.empty()) options.historyFile = history_;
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
    drive_.disk.Put(board_.gamesDirPath,
                    testing::DirFileBytes({{"DOOM.ZIP", "Shareware Doom", doom, 0},
                                           {"TETRIS.ZIP", "Falling blocks", tetris, -1}}));
    drive_.disk.Put(board_.utilsDirPath, testing::DirFileBytes({{"PKZIP.EXE", "The zipper", pkzip, 1},
                                                                {"ARJ.EXE", "Another archiver", arj, -1}}));
  }
  std::string Runs() { return Query(history_, "SELECT run, at FROM runs ORDER BY run"); }

  testing::MemoryDrive drive_{"/C"};
  testing::MemoryBoard board_ = testing::PutBoard(drive_.disk, "/C");
  testing::TempDir dir_;
  std::string history_ = dir_ / "counts.db";
};

TEST_F(HistoryRunTest, RunsInSequenceRankTheGainsSinceTheRunChosen) {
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
  SetCounts(45, 12, 66, 12);
  ASSERT_FALSE(Run("2026-12-20T04:15:00+01:00").end.has_value());
  SetCounts(50, 20, 66, 13);
  ASSERT_FALSE(Run("2026-12-24T04:15:00+01:00").end.has_value());
  EXPECT_EQ(Runs(),
            "1|2026-12-17T04:15:00+01:00\n2|2026-12-20T04:15:00+01:00\n3|2026-12-24T04:15:00+01:00\n");
  EXPECT_EQ(Query(history_, "SELECT run, file, count FROM history ORDER BY run, base, file"),
            "1|DOOM.ZIP|40\n1|TETRIS.ZIP|12\n1|ARJ.EXE|12\n1|PKZIP.EXE|65\n"
            "2|DOOM.ZIP|45\n2|PKZIP.EXE|66\n"
            "3|DOOM.ZIP|50\n3|TETRIS.ZIP|20\n3|ARJ.EXE|13\n");

  struct Case {
    const char* what;
    int days;
    std::vector<std::string> rows;
    std::vector<std::string> diagnostics;
  };
  // The next day, with the counts of the day before unchanged.
  const Case cases[] = {
      {"--since 7: the run of 2026-12-17, seven days before",
       7,
       {"DOOM.ZIP 10", "TETRIS.ZIP 8", "ARJ.EXE 1", "PKZIP.EXE 1"},
       {}},
      {"--since 5: the newest run at least five days old is still that one",
       5,
       {"DOOM.ZIP 10", "TETRIS.ZIP 8", "ARJ.EXE 1", "PKZIP.EXE 1"},
       {}},
      {"--since 4: the run of 2026-12-20; PKZIP.EXE gained nothing and is no file of the list",
       4,
       {"TETRIS.ZIP 8", "DOOM.ZIP 5", "ARJ.EXE 1"},
       {}},
      {"--since 0: the last run (the case's before), nothing gained: no file, and a line that says so",
       0,
       {},
       {"no file gained a download since the run of 2026-12-24T12:00:00+01:00: the list names no file"}},
      {"--since 30: a history younger than that counts from its oldest run",
       30,
       {"DOOM.ZIP 10", "TETRIS.ZIP 8", "ARJ.EXE 1", "PKZIP.EXE 1"},
       {history_ +
        ": the history covers 7 days (since 2026-12-17), not 30; the gains count from its oldest run"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = Run("2026-12-24T12:00:00+01:00", Since(c.days));
    ASSERT_FALSE(result.end.has_value()) << result.end->diagnostic;
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(result.diagnostics, c.diagnostics);
  }
  EXPECT_EQ(Query(history_, "SELECT count(*) FROM runs; SELECT max(run) FROM counts"), "8\n3\n")
      << "each run is stored; the unchanged counts are not";
}

TEST_F(HistoryRunTest, SinceNeedsAnEarlierRun) {
  const RunResult result = Run("2026-12-24T04:15:00+01:00", Since(7));
  ASSERT_TRUE(result.end.has_value());
  EXPECT_EQ(result.end->exitCode, 1);
  std::string screen;
  for (int row = 1; row <= platform::TextPage::Rows; ++row) screen += platform::Page().RowText(row) + "\n";
  EXPECT_NE(screen.find("Error:"), std::string::npos);
  EXPECT_NE(screen.find("       --since needs an earlier run with --history."), std::string::npos) << screen;
  EXPECT_EQ(
      result.end->diagnostic,
      history_ +
          ": no run is stored in it yet; a run with --history FILE and without --since stores the first");
  EXPECT_EQ(result.list, "") << "no list";
  EXPECT_FALSE(testing::Exists(history_)) << "nothing stored";
}

TEST_F(HistoryRunTest, AFileDeletedAndUploadedAgainIsANewFile) {
  ASSERT_FALSE(Run("2026-12-20T04:15:00+01:00").end.has_value());
  // DOOM.ZIP taken off the board and uploaded again on the 23rd: its count
  // starts again.
  drive_.disk.Put(board_.gamesDirPath,
                  testing::DirFileBytes({{"TETRIS.ZIP", "Falling blocks", 14, -1},
                                         DirEntry{"DOOM.ZIP", "Doom again", 3, 0, "12/23/26"}}));
  RunOptions since = Since(1);
  since.jsonFile = "/C/RG/MISC/TOP.JSON";
  const RunResult result = Run("2026-12-24T04:15:00+01:00", since);
  ASSERT_FALSE(result.end.has_value())
      << result.end->exitCode << result.end->diagnostic << result.end->runtimeErrorLine;
  EXPECT_EQ(result.rows, (std::vector<std::string>{"DOOM.ZIP 3", "TETRIS.ZIP 2"}))
      << "the files that gained nothing are left out";
  const nlohmann::json table = nlohmann::json::parse(drive_.disk.Bytes("/C/RG/MISC/TOP.JSON"));
  EXPECT_EQ(table["files"][0]["downloads"], 3);
  EXPECT_EQ(table["files"][0]["gained"], 3);
  EXPECT_EQ(table["files"][0]["uploaded"], "2026-12-23");
  EXPECT_EQ(table["files"][1]["downloads"], 14);
  EXPECT_EQ(table["files"][1]["gained"], 2);
  EXPECT_EQ(
      Query(history_, "SELECT run, file, uploaded, count FROM history WHERE file = 'DOOM.ZIP' ORDER BY run"),
      "1|DOOM.ZIP|2026-12-24|40\n2|DOOM.ZIP|2026-12-23|3\n");
}

TEST_F(HistoryRunTest, NewTakesTheUploadsOfTheLastDaysUpToTheRunsOwnDay) {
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
  // With the history and --since the new files rank by their gains.
  SetCounts(40, 12, 65, 12);
  ASSERT_FALSE(Run("2026-12-24T04:15:00+01:00").end.has_value());
  SetCounts(41, 19, 70, 12);
  RunOptions both = Since(0);
  both.newDays = 1;
  const RunResult result = Run("2026-12-24T12:00:00+01:00", both);
  ASSERT_FALSE(result.end.has_value());
  EXPECT_EQ(result.rows, (std::vector<std::string>{"TETRIS.ZIP 7", "PKZIP.EXE 5", "DOOM.ZIP 1"}))
      << "SetCounts dates every file the 24th; ARJ.EXE gained nothing";
}

// PKZIP.EXE not yet validated: the history keeps its count on every run,
// but neither the all-time list nor the gains list it, unless asked.
TEST_F(HistoryRunTest, AFileNotValidatedIsStoredButListedOnlyWhenAsked) {
  const auto put = [&](std::uint16_t doom, std::uint16_t pkzip) {
    drive_.disk.Put(board_.gamesDirPath, testing::DirFileBytes({{"DOOM.ZIP", "Shareware Doom", doom, 0},
                                                                {"TETRIS.ZIP", "Falling blocks", 12, -1}}));
    drive_.disk.Put(board_.utilsDirPath,
                    testing::DirFileBytes({{"PKZIP.EXE", "The zipper", pkzip, 1, "12/24/26", 0, 0, 0x01},
                                           {"ARJ.EXE", "Another archiver", 12, -1}}));
  };
  struct Case {
    const char* what;
    std::uint16_t doom;  // on the second run; PKZIP.EXE goes from 65 to 80
    bool keep;
    std::vector<std::string> rows;
    std::vector<std::string> diagnostics;
  };
  const Case cases[] = {
      {"the gains without it", 41, false, {"DOOM.ZIP 1"}, {}},
      {"the gains with it", 41, true, {"PKZIP.EXE 15", "DOOM.ZIP 1"}, {}},
      {"it alone gained: no file to list, but a file did gain",
       40,
       false,
       {},
       {"the list names no file: the 2 bases read from C:\\DIRS.LST hold none to list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(history_);
    put(40, 65);
    RunOptions first;
    first.keepUnvalidated = c.keep;
    const RunResult all = Run("2026-12-20T04:15:00+01:00", first);
    ASSERT_FALSE(all.end.has_value());
    const std::vector<std::string> listed = {"DOOM.ZIP 40", "ARJ.EXE 12", "TETRIS.ZIP 12"};
    std::vector<std::string> expected = listed;
    if (c.keep) expected.insert(expected.begin(), "PKZIP.EXE 65");
    EXPECT_EQ(all.rows, expected) << "all time";
    put(c.doom, 80);
    RunOptions since = Since(1);
    since.keepUnvalidated = c.keep;
    const RunResult gains = Run("2026-12-24T04:15:00+01:00", since);
    ASSERT_FALSE(gains.end.has_value());
    EXPECT_EQ(gains.rows, c.rows);
    EXPECT_EQ(gains.diagnostics, c.diagnostics);
    EXPECT_EQ(Query(history_, "SELECT count FROM history WHERE file = 'PKZIP.EXE' ORDER BY run"), "65\n80\n")
        << "its count stored on every run that read it changed";
  }
}

TEST_F(HistoryRunTest, ARunStoppedMidScanStoresNothing) {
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

TEST_F(HistoryRunTest, AHistoryThatCannotBeUsedEndsTheRunWithCode9AfterTheList) {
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
       "unable to open database file"},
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

// The golden files, in tests/driver/golden. DRVN_UPDATE_GOLDEN=1 in the
// environment writes them anew from the run (to be read over before they
// are committed).
std::string Golden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(DRVN_SOURCE_DIR) + "/tests/driver/golden/" + name;
  if (const char* update = std::getenv("DRVN_UPDATE_GOLDEN");
      update != nullptr && std::string(update) == "1") {
    testing::WriteFile(path, actual);
  }
  return testing::ReadFile(path);
}

TEST_F(HistoryRunTest, TheTableAndThePageOfGainsOnTheSmallBoard) {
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

}  // namespace
}  // namespace drvn
