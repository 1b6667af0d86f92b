// The history's part in runs in sequence, over the small board held in
// memory whose counts the cases change between runs, each run at a time the
// case sets and wired as the driver wires it (the history's sink in front of
// --new's and the table, the model listed from the table, then annotated,
// then stored): what is stored, the gains and the run they count from, the
// files' own counts beside their gains, the trends and the chart's caption,
// and histories that cannot be used. The history itself is a file in a
// temporary directory.
#include "history/history_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "listing/json_list.h"
#include "listing/new_files.h"
#include "listing/top_table.h"
#include "support/bbs_fixture.h"
#include "support/memory_board.h"
#include "support/memory_disk.h"
#include "support/sqlite_query.h"
#include "values/civil_days.h"

namespace drvn {
namespace {

using testing::DirEntry;
using testing::Query;

// What the run's options give the history: its file (empty for none),
// --since, --new and whether the page is written.
HistoryRun::Options Chosen(std::string file, std::optional<int> sinceDays = {},
                           std::optional<int> newDays = {}, bool trends = false) {
  return {std::move(file), sinceDays, newDays, trends};
}

struct Ran {
  std::optional<HistoryRefusal> refusal;
  std::vector<std::string> lines;  // every line of the run, in order
  ListModel model;
  // The listed files as "NAME count", the count the list shows, top first.
  std::vector<std::string> rows;
  bool failed = false;
};

class HistoryRunTest : public ::testing::Test {
 protected:
  // A run at the time given: the history opened, the board's two bases
  // scanned into a table of ten, the model listed and annotated, the run
  // stored. A refusal ends it after the open, as the error report does.
  Ran Run(const std::string& at, HistoryRun::Options options, bool keepUnvalidated = false) {
    Ran ran;
    const std::optional<int> newDays = options.newDays;
    HistoryRun history(std::move(options));
    const auto take = [&] {
      for (std::string& line : history.TakeLines()) ran.lines.push_back(std::move(line));
    };
    ran.refusal = history.Open(at);
    take();
    if (ran.refusal) return ran;
    Board board(drive_.files);
    EXPECT_EQ(board.Open(board_.bbsDir, std::nullopt).code, 0);
    EXPECT_EQ(board.OpenExtended(ExtendedFormat::NineLine).code, 0);
    TopTable table;
    ClearTable(table, 10);
    table.SetKeepsUnvalidated(keepUnvalidated);
    RankingSink* ranking = &table;
    std::optional<NewFilesSink> newFiles;
    if (newDays) ranking = &newFiles.emplace(table, platform::DayOfIsoTime(at).value_or(0), *newDays);
    RecordSink& sink = history.Sink(*ranking, board.ScannedBases());
    for (const char* base : {"GAMES", "UTILS"}) EXPECT_EQ(board.ScanBase(base, sink, nullptr).code, 0);
    ran.model.basesRead = board.ScannedBases();
    ran.model.files = ListedFiles(table, board, false);
    history.Annotate(ran.model);
    take();
    history.Store();
    take();
    for (const ListedFile& file : ran.model.files)
      ran.rows.push_back(file.fileName.str() + " " + std::to_string(file.Shown()));
    ran.failed = history.Failed();
    return ran;
  }
  HistoryRun::Options Kept() const { return Chosen(history_); }
  HistoryRun::Options Since(int days) const { return Chosen(history_, days); }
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

const std::vector<std::string> AllTime = {"PKZIP.EXE 65", "DOOM.ZIP 40", "ARJ.EXE 12", "TETRIS.ZIP 12"};

TEST_F(HistoryRunTest, RunsInSequenceRankTheGainsSinceTheRunChosen) {
  EXPECT_EQ(Run("2026-12-17T04:15:00+01:00", Chosen("")).rows, AllTime) << "without a history";
  const Ran first = Run("2026-12-17T04:15:00+01:00", Kept());
  EXPECT_EQ(first.rows, AllTime) << "the list is the same with a history";
  EXPECT_TRUE(first.lines.empty());
  SetCounts(45, 12, 66, 12);
  EXPECT_FALSE(Run("2026-12-20T04:15:00+01:00", Kept()).failed);
  SetCounts(50, 20, 66, 13);
  EXPECT_FALSE(Run("2026-12-24T04:15:00+01:00", Kept()).failed);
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
    std::vector<std::string> lines;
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
    const Ran ran = Run("2026-12-24T12:00:00+01:00", Since(c.days));
    ASSERT_FALSE(ran.refusal.has_value()) << ran.refusal->diagnostic;
    EXPECT_FALSE(ran.failed);
    EXPECT_EQ(ran.rows, c.rows);
    EXPECT_EQ(ran.lines, c.lines);
  }
  EXPECT_EQ(Query(history_, "SELECT count(*) FROM runs; SELECT max(run) FROM counts"), "8\n3\n")
      << "each run is stored; the unchanged counts are not";
}

// The oldest run's date in the line of a history younger than --since asks,
// by the calendar: across a month's end, a leap day and a year's end.
TEST_F(HistoryRunTest, AYoungHistorysLineNamesTheDateOfItsOldestRun) {
  struct Case {
    const char* first;
    const char* now;
    const char* line;
  };
  const Case cases[] = {
      {"2028-02-29T23:00:00+01:00", "2028-03-01T04:00:00+01:00", "covers 1 day (since 2028-02-29), not 9"},
      {"2026-12-31T04:00:00+01:00", "2027-01-02T04:00:00+01:00", "covers 2 days (since 2026-12-31), not 9"},
      {"2026-12-24T04:00:00+01:00", "2026-12-24T05:00:00+01:00", "covers 0 days (since 2026-12-24), not 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove(history_);
    SetCounts(40, 12, 65, 12);
    ASSERT_TRUE(Run(c.first, Kept()).lines.empty());
    SetCounts(41, 12, 65, 12);
    const Ran ran = Run(c.now, Since(9));
    EXPECT_EQ(ran.lines, std::vector<std::string>{history_ + ": the history " + c.line +
                                                  "; the gains count from its oldest run"});
  }
}

// --since with no run to count from: the refusal's second line tells a
// path that finds no file (a path mistyped) from a history with no run in
// it, and neither stores anything.
TEST_F(HistoryRunTest, SinceNeedsAnEarlierRun) {
  const struct {
    const char* name;
    bool fileThere;  // an empty file at the path, as a history not yet stored in
    std::string diagnostic;
  } cases[] = {
      {"no file at the path", false,
       ": file not found, so no run is stored there; check the path (a run with --history FILE and without "
       "--since makes the file and stores the first)"},
      {"a history with no run in it", true,
       ": no run is stored in it yet; a run with --history FILE and without --since stores the first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(history_);
    if (c.fileThere) testing::WriteFile(history_, "");
    const Ran ran = Run("2026-12-24T04:15:00+01:00", Since(7));
    ASSERT_TRUE(ran.refusal.has_value());
    EXPECT_EQ(ran.refusal->message, "--since needs an earlier run with --history.");
    EXPECT_EQ(ran.refusal->diagnostic, history_ + c.diagnostic);
    EXPECT_TRUE(ran.lines.empty());
    EXPECT_EQ(testing::Exists(history_), c.fileThere) << "nothing made";
    if (c.fileThere) {
      EXPECT_EQ(Query(history_, "SELECT count(*) FROM sqlite_master"), "0\n") << "nothing stored";
    }
  }
}

TEST_F(HistoryRunTest, AFileDeletedAndUploadedAgainIsANewFile) {
  ASSERT_FALSE(Run("2026-12-20T04:15:00+01:00", Kept()).failed);
  // DOOM.ZIP taken off the board and uploaded again on the 23rd: its count
  // starts again.
  drive_.disk.Put(board_.gamesDirPath,
                  testing::DirFileBytes({{"TETRIS.ZIP", "Falling blocks", 14, -1},
                                         DirEntry{"DOOM.ZIP", "Doom again", 3, 0, "12/23/26"}}));
  const Ran ran = Run("2026-12-24T04:15:00+01:00", Since(1));
  EXPECT_EQ(ran.rows, (std::vector<std::string>{"DOOM.ZIP 3", "TETRIS.ZIP 2"}))
      << "the files that gained nothing are left out";
  const nlohmann::json table = nlohmann::json::parse(JsonList(ran.model));
  EXPECT_EQ(table["files"][0]["downloads"], 3);
  EXPECT_EQ(table["files"][0]["gained"], 3);
  EXPECT_EQ(table["files"][0]["uploaded"], "2026-12-23");
  EXPECT_EQ(table["files"][1]["downloads"], 14);
  EXPECT_EQ(table["files"][1]["gained"], 2);
  EXPECT_EQ(
      Query(history_, "SELECT run, file, uploaded, count FROM history WHERE file = 'DOOM.ZIP' ORDER BY run"),
      "1|DOOM.ZIP|2026-12-24|40\n2|DOOM.ZIP|2026-12-23|3\n");
}

// A base may hold two records of one name and upload date. The history
// knows them as one file, the last record's count the one stored and the
// one each record's gain counts from; yet each listed record shows its own
// all-time count, in the JSON and as its trend's last point.
TEST_F(HistoryRunTest, TwoRecordsOfOneNameAndDateEachShowTheirOwnCount) {
  const auto put = [&](std::uint16_t first, std::uint16_t second) {
    drive_.disk.Put(board_.gamesDirPath, testing::DirFileBytes({{"TWICE.ZIP", "The first", first, -1},
                                                                {"TWICE.ZIP", "The second", second, -1}}));
  };
  put(10, 20);
  ASSERT_FALSE(Run("2026-12-20T04:15:00+01:00", Kept()).failed);
  EXPECT_EQ(Query(history_, "SELECT count FROM history WHERE file = 'TWICE.ZIP'"), "20\n");
  put(30, 25);
  HistoryRun::Options since = Since(1);
  since.trends = true;
  const Ran ran = Run("2026-12-24T04:15:00+01:00", since);
  EXPECT_EQ(ran.rows, (std::vector<std::string>{"TWICE.ZIP 10", "TWICE.ZIP 5"}));
  const nlohmann::json files = nlohmann::json::parse(JsonList(ran.model))["files"];
  struct Want {
    const char* description;
    int downloads;
    int gained;
  };
  const Want wanted[] = {{"The first", 30, 10}, {"The second", 25, 5}};
  for (const Want& want : wanted) {
    SCOPED_TRACE(want.description);
    const auto file = std::find_if(files.begin(), files.end(), [&](const nlohmann::json& f) {
      return f["description"] == want.description;
    });
    ASSERT_NE(file, files.end());
    EXPECT_EQ((*file)["fileName"], "TWICE.ZIP");
    EXPECT_EQ((*file)["downloads"], want.downloads) << "the record's own count";
    EXPECT_EQ((*file)["gained"], want.gained);
  }
  for (const ListedFile& file : ran.model.files) {
    if (file.fileName.str() != "TWICE.ZIP") continue;
    SCOPED_TRACE(file.description.str());
    EXPECT_EQ(file.trend, (std::vector<DownloadCount>{20, file.downloads}));
  }
}

// --new with --since: the new files rank by their gains.
TEST_F(HistoryRunTest, NewFilesRankByTheirGains) {
  SetCounts(40, 12, 65, 12);
  ASSERT_FALSE(Run("2026-12-24T04:15:00+01:00", Kept()).failed);
  SetCounts(41, 19, 70, 12);
  const Ran ran = Run("2026-12-24T12:00:00+01:00", Chosen(history_, 0, 1));
  EXPECT_EQ(ran.rows, (std::vector<std::string>{"TETRIS.ZIP 7", "PKZIP.EXE 5", "DOOM.ZIP 1"}))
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
  };
  const Case cases[] = {
      {"the gains without it", 41, false, {"DOOM.ZIP 1"}},
      {"the gains with it", 41, true, {"PKZIP.EXE 15", "DOOM.ZIP 1"}},
      {"it alone gained: no file to list, but a file did gain, so no line says none did", 40, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(history_);
    put(40, 65);
    const Ran all = Run("2026-12-20T04:15:00+01:00", Kept(), c.keep);
    std::vector<std::string> expected = {"DOOM.ZIP 40", "ARJ.EXE 12", "TETRIS.ZIP 12"};
    if (c.keep) expected.insert(expected.begin(), "PKZIP.EXE 65");
    EXPECT_EQ(all.rows, expected) << "all time";
    put(c.doom, 80);
    const Ran gains = Run("2026-12-24T04:15:00+01:00", Since(1), c.keep);
    EXPECT_EQ(gains.rows, c.rows);
    EXPECT_TRUE(gains.lines.empty());
    EXPECT_EQ(Query(history_, "SELECT count FROM history WHERE file = 'PKZIP.EXE' ORDER BY run"), "65\n80\n")
        << "its count stored on every run that read it changed";
  }
}

// Each listed file's counts at the last stored runs and this one, for the
// page's lines: the last TrendRuns - 1 runs stored, then this run's own
// count, 0 before a file's first run.
TEST_F(HistoryRunTest, TheTrendsAreTheCountsOfTheLastRunsAndThisOne) {
  constexpr int Stored = static_cast<int>(HistoryRun::TrendRuns) + 1;
  for (int k = 1; k <= Stored; ++k) {
    SetCounts(static_cast<std::uint16_t>(100 + k), 12, 65, 12);
    const std::string at =
        "2026-12-24T04:" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ":00+01:00";
    ASSERT_FALSE(Run(at, Kept()).failed) << at;
  }
  SetCounts(200, 12, 65, 12);
  HistoryRun::Options page = Kept();
  page.trends = true;
  const Ran ran = Run("2026-12-24T05:00:00+01:00", page);
  ASSERT_EQ(ran.rows.front(), "DOOM.ZIP 200");
  std::vector<DownloadCount> doom;
  for (int k = Stored - static_cast<int>(HistoryRun::TrendRuns) + 2; k <= Stored; ++k)
    doom.push_back(static_cast<DownloadCount>(100 + k));
  doom.push_back(200);
  EXPECT_EQ(ran.model.files.front().trend, doom) << "the last 29 runs stored, then this one";
  EXPECT_EQ(ran.model.files.front().trend.size(), HistoryRun::TrendRuns);
  EXPECT_EQ(ran.model.files.back().trend, std::vector<DownloadCount>(HistoryRun::TrendRuns, 12));
  EXPECT_EQ(ran.model.chartCaption, "Downloads\nLines: each file's count, the last 30 runs");

  const Ran withoutPage = Run("2026-12-24T06:00:00+01:00", Kept());
  for (const ListedFile& file : withoutPage.model.files)
    EXPECT_TRUE(file.trend.empty()) << "no page, no lines";
}

TEST_F(HistoryRunTest, TheChartsCaptionSaysWhatTheBarsAndLinesAre) {
  ASSERT_FALSE(Run("2026-12-17T04:15:00+01:00", Kept()).failed);
  SetCounts(45, 12, 66, 12);
  struct Case {
    const char* what;
    HistoryRun::Options options;
    const char* caption;
  };
  const Case cases[] = {
      {"no history", Chosen(""), "Downloads"},
      {"no history, --new 1", Chosen("", {}, 1), "Downloads\nFiles uploaded today"},
      {"no history, --new 7 and a page", Chosen("", {}, 7, true),
       "Downloads\nFiles uploaded in the last 7 days"},
      {"the history, no page: a second run stored", Kept(), "Downloads"},
      {"the history and a page: the two runs stored and this one", Chosen(history_, {}, {}, true),
       "Downloads\nLines: each file's count, the last 3 runs"},
      {"the gains, --new 30, a page", Chosen(history_, 7, 30, true),
       "Downloads gained since 2026-12-17\nFiles uploaded in the last 30 days\nLines: each file's count, the "
       "last "
       "4 runs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each run the 24th's: SetCounts dates every file then, so --new keeps them.
    EXPECT_EQ(Run("2026-12-24T04:15:00+01:00", c.options).model.chartCaption, c.caption);
  }
}

// A history that cannot be used: a line that says which file and why, the
// list made as without it, nothing written to the file; with --since the
// list cannot be made, and Open says so. A history that turns into one
// between the open and the store fails the store alone.
TEST_F(HistoryRunTest, AHistoryThatCannotBeUsedIsLeftAsItIs) {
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
      {"another program's", [](const std::string& path) { Query(path, "PRAGMA application_id = 7"); },
       "not a DRVN history: its application id is another program's"},
  };
  const std::string notStored = "; the history is left as it is and this run's counts are not stored";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(history_);
    ASSERT_FALSE(Run("2026-12-23T04:15:00+01:00", Kept()).failed);
    ASSERT_EQ(Query(history_, "PRAGMA wal_checkpoint(TRUNCATE)"), "0|0|0\n") << "all in the file itself";
    c.spoil(history_);
    const std::string before = testing::ReadFile(history_);
    HistoryRun::Options page = Kept();
    page.trends = true;
    const Ran ran = Run("2026-12-24T04:15:00+01:00", page);
    EXPECT_TRUE(ran.failed);
    EXPECT_EQ(ran.rows, AllTime) << "the list is made";
    EXPECT_EQ(ran.lines, std::vector<std::string>{history_ + ": " + c.why + notStored});
    EXPECT_TRUE(ran.model.files.front().trend.empty());
    EXPECT_EQ(ran.model.chartCaption, "Downloads");
    EXPECT_TRUE(testing::ReadFile(history_) == before) << "never rebuilt";

    const Ran since = Run("2026-12-24T04:15:00+01:00", Since(1));
    ASSERT_TRUE(since.refusal.has_value());
    EXPECT_EQ(since.refusal->message, "The history cannot be read.");
    EXPECT_EQ(since.refusal->diagnostic, history_ + ": " + c.why);
  }

  // Open, then a newer drvn's schema before the store.
  std::filesystem::remove(history_);
  ASSERT_FALSE(Run("2026-12-23T04:15:00+01:00", Kept()).failed);
  HistoryRun history(Kept());
  ASSERT_FALSE(history.Open("2026-12-24T04:15:00+01:00").has_value());
  TopTable table;
  ClearTable(table, 10);
  const std::vector<std::string> bases;
  history.Sink(table, bases);
  Query(history_, "PRAGMA user_version = 9");
  history.Store();
  EXPECT_TRUE(history.Failed());
  EXPECT_EQ(
      history.TakeLines(),
      std::vector<std::string>{history_ +
                               ": a history of schema version 9, newer than this drvn's 1: refused (a newer "
                               "drvn wrote it)" +
                               notStored});
  EXPECT_EQ(Query(history_, "SELECT count(*) FROM runs"), "1\n");
}

}  // namespace
}  // namespace drvn
