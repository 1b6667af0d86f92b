// The history's database, read back with plain SQL as a sysop would: the
// schema and its version, the rows a run stores (only the counts that
// changed, a file known by base, name and upload day), the counts as of an
// earlier run and over runs, the files it refuses and leaves as they were:
// damaged, another program's, of a newer schema; a WAL a crash left, taken
// in or (damaged) refused; and a run stored while another process reads.
#include "history/count_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "history/file_key.h"
#include "history/scanned_files.h"
#include "support/bbs_fixture.h"
#include "support/sqlite_query.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/host_disk.h"
#endif

namespace drvn {
namespace {

using testing::Query;
using testing::QueryKeepingWal;
using testing::ReadFile;
using testing::TempDir;

// A file as a test lists it. The base is a position in the list of base names handed to Store,
// counted from 0, whereas the database numbers its bases from 1.
struct File {
  std::uint32_t base;  // the scan's base
  std::string name;
  std::int32_t day;
  DownloadCount count;
};

// The hash is made of name and day without the base, so the same file in two bases has one hash,
// and the base must be part of any key that tells them apart.
ScannedFiles Scanned(const std::vector<File>& files) {
  ScannedFiles scanned;
  for (const File& f : files) scanned.Add(f.base, f.name, f.day, f.count, FileHash(f.name, f.day));
  return scanned;
}

const std::vector<std::string> Bases = {"GAMES", "UTILS"};
// Days are counted from 1970-01-01, so Day - 2 is 22 December and Day + 1 is Christmas Day.
constexpr std::int32_t Day = 20811;  // 2026-12-24

class CountHistoryTest : public ::testing::Test {
 protected:
  // Opens the history afresh for each run, so a run can know the earlier ones only from what is on
  // disk. Returns the error text, or an empty string on success, so that comparing with "" prints
  // the reason when it fails.
  std::string Store(const std::string& at, const std::vector<File>& files,
                    const std::vector<std::string>& bases = Bases) {
    CountHistory history(path_);
    if (!history.Open()) return history.Error();
    if (!history.Store(at, bases, Scanned(files))) return history.Error();
    return {};
  }
  // Nothing is left in the WAL beside the file after a run: the file's own
  // bytes are the whole history, for a case to spoil.
  void Checkpoint() { ASSERT_EQ(Query(path_, "PRAGMA wal_checkpoint(TRUNCATE)"), "0|0|0\n"); }

  // Must stay declared before path_, whose initializer uses it: members are initialized in the
  // order of their declaration.
  TempDir dir_;
  std::string path_ = dir_ / "history.db";
};

TEST_F(CountHistoryTest, AMissingFileIsAnEmptyHistoryMadeWhenARunIsStored) {
  CountHistory history(path_);
  ASSERT_TRUE(history.Open()) << history.Error();
  EXPECT_TRUE(history.Runs().empty());
  EXPECT_FALSE(testing::Exists(path_)) << "opening alone makes nothing";
  ASSERT_TRUE(history.Store("2026-12-24T04:15:00+01:00", Bases, Scanned({{0, "DOOM.ZIP", Day, 40}})));
  EXPECT_EQ(Query(path_, "PRAGMA user_version; PRAGMA application_id; PRAGMA journal_mode"),
            "1\n1146246734\nwal\n");
  // The type filter leaves indexes out, so the list pins the tables and views alone.
  EXPECT_EQ(Query(path_, "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') ORDER BY name"),
            "base_counts\nbase_files\nbases\ncounts\nhistory\nruns\n");
  CountHistory reopened(path_);
  ASSERT_TRUE(reopened.Open()) << reopened.Error();
  ASSERT_EQ(reopened.Runs().size(), 1u);
  // The day is taken from the run's time: 2026-12-24 gives 20811.
  EXPECT_EQ(reopened.Runs()[0].day, Day);
}

TEST_F(CountHistoryTest, AHistoryDeletedWithoutItsWalStartsAnew) {
  ASSERT_EQ(Store("2026-12-23T04:15:00+01:00", {{0, "OLD.ZIP", Day, 7}}), "");
  // A run the WAL holds still, as one that ended before its checkpoint
  // leaves it.
  ASSERT_EQ(QueryKeepingWal(path_, {"INSERT INTO runs(at) VALUES('2026-12-23T05:15:00+01:00')"}), "");
  ASSERT_GT(std::filesystem::file_size(path_ + "-wal"), 32u);
  std::filesystem::remove(path_);
  ASSERT_EQ(Store("2026-12-24T04:15:00+01:00", {{0, "NEW.ZIP", Day, 1}}), "");
  EXPECT_EQ(Query(path_, "SELECT run, at FROM runs; SELECT file FROM history"),
            "1|2026-12-24T04:15:00+01:00\nNEW.ZIP\n");
}

TEST_F(CountHistoryTest, ARunStoresOnlyTheCountsThatChanged) {
  ASSERT_EQ(Store("2026-12-24T04:15:00+01:00",
                  {{0, "DOOM.ZIP", Day, 40}, {0, "TETRIS.ZIP", Day, 12}, {1, "PKZIP.EXE", NoDay, 65}}),
            "");
  // DOOM.ZIP gained 5; TETRIS.ZIP stayed; PKZIP.EXE stayed; ARJ.EXE is new
  // with no download yet; TETRIS.ZIP uploaded again the next day is
  // another file.
  ASSERT_EQ(Store("2026-12-25T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 45},
                                                {0, "TETRIS.ZIP", Day, 12},
                                                {0, "TETRIS.ZIP", Day + 1, 0},
                                                {1, "PKZIP.EXE", NoDay, 65},
                                                {1, "ARJ.EXE", Day, 0}}),
            "");
  // The third run repeats the second's counts: it gets its row in runs but adds none to counts.
  ASSERT_EQ(Store("2026-12-26T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 45},
                                                {0, "TETRIS.ZIP", Day, 12},
                                                {0, "TETRIS.ZIP", Day + 1, 0},
                                                {1, "PKZIP.EXE", NoDay, 65},
                                                {1, "ARJ.EXE", Day, 0}}),
            "");
  EXPECT_EQ(Query(path_, "SELECT run, at FROM runs ORDER BY run"),
            "1|2026-12-24T04:15:00+01:00\n2|2026-12-25T04:15:00+01:00\n3|2026-12-26T04:15:00+01:00\n");
  EXPECT_EQ(Query(path_, "SELECT base, name FROM bases ORDER BY base"), "1|GAMES\n2|UTILS\n");
  // Six rows stand for the thirteen records scanned (3 + 5 + 5). ARJ.EXE has a row although its
  // count is 0, since a file not seen before is stored whatever its count.
  EXPECT_EQ(
      Query(path_, "SELECT run, base, name, uploaded, count FROM counts ORDER BY run, base, name, uploaded"),
      "1|1|DOOM.ZIP|20811|40\n"
      "1|1|TETRIS.ZIP|20811|12\n"
      "1|2|PKZIP.EXE|-1|65\n"
      "2|1|DOOM.ZIP|20811|45\n"
      "2|1|TETRIS.ZIP|20812|0\n"
      "2|2|ARJ.EXE|20811|0\n");
  // A file without an upload day has -1 in the counts table, which the history view shows as NULL;
  // a known day such as 20811 comes out as a date.
  EXPECT_EQ(Query(path_, "SELECT at, base, file, uploaded, count FROM history WHERE file = 'PKZIP.EXE'"),
            "2026-12-24T04:15:00+01:00|UTILS|PKZIP.EXE|NULL|65\n");
  EXPECT_EQ(Query(path_, "SELECT uploaded FROM history WHERE file = 'ARJ.EXE'"), "2026-12-24\n");
}

TEST_F(CountHistoryTest, NamesAreStoredAsTheirCharacters) {
  std::string name;
  // In code page 437 the bytes 81 and 84 are u and a with umlaut. The literal is in two pieces
  // because B and E are hex digits, which the escape would otherwise swallow; the L after 84 is
  // not one, so the base name needs no split.
  StoredName(
      "\x81"
      "BER.ZIP",
      name);
  ASSERT_EQ(Store("2026-12-24T04:15:00+01:00", {{0, name, Day, 3}}, {"SP\x84L"}), "");
  EXPECT_EQ(Query(path_, "SELECT base, file FROM history"), "SP\u00E4L|\u00FCBER.ZIP\n");
}

TEST_F(CountHistoryTest, CountsAsOfAnEarlierRunAndOverRuns) {
  ASSERT_EQ(Store("2026-12-20T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 10}, {1, "PKZIP.EXE", Day, 1}}), "");
  ASSERT_EQ(Store("2026-12-21T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 10}, {1, "PKZIP.EXE", Day, 4}}), "");
  ASSERT_EQ(Store("2026-12-22T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 17}, {1, "PKZIP.EXE", Day, 4}}), "");
  ASSERT_EQ(Store("2026-12-23T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 18}, {0, "NEW.ZIP", Day, 2}}), "");

  EXPECT_EQ(Query(path_, "SELECT run, name, count FROM counts WHERE run IN (2, 3) ORDER BY run"),
            "2|PKZIP.EXE|4\n3|DOOM.ZIP|17\n")
      << "the count changed in place in the base's snapshot is not stored again";

  CountHistory history(path_);
  ASSERT_TRUE(history.Open()) << history.Error();
  ASSERT_EQ(history.Runs().size(), 4u);
  EXPECT_EQ(history.Runs()[2].at, "2026-12-22T04:15:00+01:00");
  EXPECT_EQ(history.Runs()[2].day, Day - 2);

  EarlierCounts earlier;
  ASSERT_TRUE(history.LoadCountsAsOf(2, earlier)) << history.Error();
  ASSERT_EQ(earlier.bases.size(), 2u);
  const std::int64_t games = earlier.bases.at("GAMES");
  const std::int64_t utils = earlier.bases.at("UTILS");
  EXPECT_EQ(earlier.Get(games, FileHash("DOOM.ZIP", Day)), 10u);
  EXPECT_EQ(earlier.Get(utils, FileHash("PKZIP.EXE", Day)), 4u);
  EXPECT_EQ(earlier.Get(games, FileHash("NEW.ZIP", Day)), HashTable::None);
  EXPECT_EQ(earlier.Get(utils, FileHash("DOOM.ZIP", Day)), HashTable::None)
      << "another base's file of the same name is another file";

  std::vector<DownloadCount> counts;
  ASSERT_TRUE(history.CountsAt("GAMES", "DOOM.ZIP", Day, {2, 3, 4}, counts));
  EXPECT_EQ(counts, (std::vector<DownloadCount>{10, 17, 18}));
  ASSERT_TRUE(history.CountsAt("UTILS", "PKZIP.EXE", Day, {3, 4}, counts));
  EXPECT_EQ(counts, (std::vector<DownloadCount>{4, 4})) << "its last count while it is gone";
  ASSERT_TRUE(history.CountsAt("GAMES", "NEW.ZIP", Day, {1, 2, 3, 4}, counts));
  EXPECT_EQ(counts, (std::vector<DownloadCount>{0, 0, 0, 2}));
}

// What --runs shows: per run, the files it stored first (new to the
// history), the counts of known files it stored (changed) and their bases.
TEST_F(CountHistoryTest, RunSummariesTellWhatEachRunStored) {
  ASSERT_EQ(Store("2026-12-20T04:15:00+01:00",
                  {{0, "DOOM.ZIP", Day, 10}, {0, "TETRIS.ZIP", Day, 3}, {1, "PKZIP.EXE", Day, 1}}),
            "");
  // Nothing changed: a run with no count.
  ASSERT_EQ(Store("2026-12-21T04:15:00+01:00",
                  {{0, "DOOM.ZIP", Day, 10}, {0, "TETRIS.ZIP", Day, 3}, {1, "PKZIP.EXE", Day, 1}}),
            "");
  // DOOM.ZIP gained; TETRIS.ZIP uploaded again is a new file beside the
  // old one; ARJ.EXE new in a base read for the first time.
  ASSERT_EQ(Store("2026-12-22T04:15:00+01:00",
                  {{0, "DOOM.ZIP", Day, 12},
                   {0, "TETRIS.ZIP", Day, 3},
                   {0, "TETRIS.ZIP", Day + 2, 0},
                   {1, "PKZIP.EXE", Day, 1},
                   {2, "ARJ.EXE", NoDay, 5}},
                  {"GAMES", "UTILS", "ARCHIVE"}),
            "");
  // Only PKZIP.EXE's count changed (down: a sysop's reset).
  ASSERT_EQ(Store("2026-12-23T04:15:00+01:00", {{1, "PKZIP.EXE", Day, 0}}), "");

  CountHistory history(path_);
  ASSERT_TRUE(history.Open(CountHistory::Access::ReadOnly)) << history.Error();
  std::vector<RunSummary> runs;
  ASSERT_TRUE(history.RunSummaries(runs)) << history.Error();
  const struct {
    std::int64_t run;
    const char* at;
    std::int64_t newFiles, changed, bases;
  } expected[] = {
      {1, "2026-12-20T04:15:00+01:00", 3, 0, 2},
      {2, "2026-12-21T04:15:00+01:00", 0, 0, 0},
      {3, "2026-12-22T04:15:00+01:00", 2, 1, 2},
      {4, "2026-12-23T04:15:00+01:00", 0, 1, 1},
  };
  ASSERT_EQ(runs.size(), std::size(expected));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(expected[i].run);
    EXPECT_EQ(runs[i].run, expected[i].run);
    EXPECT_EQ(runs[i].at, expected[i].at);
    EXPECT_EQ(runs[i].newFiles, expected[i].newFiles);
    EXPECT_EQ(runs[i].changed, expected[i].changed);
    EXPECT_EQ(runs[i].bases, expected[i].bases);
  }
}

// What --file shows: every file of the name (any letter case), by base and
// upload day, with its count at each run from its first on.
TEST_F(CountHistoryTest, FileCountsFollowEachFileOfTheNameOverTheRuns) {
  ASSERT_EQ(Store("2026-12-20T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 10}, {1, "PKZIP.EXE", Day, 1}}), "");
  ASSERT_EQ(Store("2026-12-21T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 10}, {1, "DOOM.ZIP", NoDay, 2}}), "");
  ASSERT_EQ(Store("2026-12-22T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 17}, {1, "DOOM.ZIP", NoDay, 2}}), "");
  // DOOM.ZIP of GAMES is gone from the board: its last count stays.
  ASSERT_EQ(Store("2026-12-23T04:15:00+01:00", {{1, "DOOM.ZIP", NoDay, 3}}), "");

  CountHistory history(path_);
  ASSERT_TRUE(history.Open(CountHistory::Access::ReadOnly)) << history.Error();
  std::vector<FileOverRuns> files;
  ASSERT_TRUE(history.FileCounts("doom.zip", files)) << history.Error();
  ASSERT_EQ(files.size(), 2u);
  const auto runs = [](const FileOverRuns& file) {
    std::string text;
    for (const FileOverRuns::AtRun& run : file.runs) {
      text += std::to_string(run.run) + ":" + std::to_string(run.count) + (run.stored ? "*" : "") + " ";
    }
    return text;
  };
  EXPECT_EQ(files[0].base, "GAMES");
  EXPECT_EQ(files[0].name, "DOOM.ZIP");
  EXPECT_EQ(files[0].day, Day);
  EXPECT_EQ(runs(files[0]), "1:10* 2:10 3:17* 4:17 ");
  EXPECT_EQ(files[0].runs[2].at, "2026-12-22T04:15:00+01:00");
  EXPECT_EQ(files[1].base, "UTILS");
  EXPECT_EQ(files[1].day, NoDay);
  EXPECT_EQ(runs(files[1]), "2:2* 3:2 4:3* ") << "from the run that first stored it";

  ASSERT_TRUE(history.FileCounts("DOOM", files)) << history.Error();
  EXPECT_TRUE(files.empty()) << "a name is matched whole";
  ASSERT_TRUE(history.FileCounts("%.ZIP", files)) << history.Error();
  EXPECT_TRUE(files.empty()) << "a name is no pattern";
}

TEST_F(CountHistoryTest, AHistoryOnlyReadIsNeitherMadeNorWritten) {
  CountHistory missing(path_);
  EXPECT_FALSE(missing.Open(CountHistory::Access::ReadOnly));
  EXPECT_EQ(missing.Error(), path_ + ": no history there: no run with --history has stored one yet");
  EXPECT_FALSE(testing::Exists(path_));

  // An empty database in SQLite's own journal mode: a run's open would
  // set the WAL.
  ASSERT_EQ(Query(path_, "PRAGMA journal_mode"), "delete\n");
  const std::string before = ReadFile(path_);
  CountHistory empty(path_);
  ASSERT_TRUE(empty.Open(CountHistory::Access::ReadOnly)) << empty.Error();
  std::vector<RunSummary> runs;
  ASSERT_TRUE(empty.RunSummaries(runs)) << empty.Error();
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(ReadFile(path_) == before);
  EXPECT_EQ(Query(path_, "PRAGMA journal_mode"), "delete\n");
}

TEST_F(CountHistoryTest, FilesThatAreNoHistoryOfThisDrvnAreRefusedAndLeftAsTheyWere) {
  struct Case {
    const char* what;
    void (*spoil)(const std::string& path);
    const char* error;
  };
  const Case cases[] = {
      {"its first bytes overwritten",
       [](const std::string& path) {
         std::string bytes = ReadFile(path);
         bytes.replace(0, 16, "not an sqlite db");
         testing::WriteFile(path, bytes);
       },
       "file is not a database"},
      {"a schema of a newer drvn", [](const std::string& path) { Query(path, "PRAGMA user_version = 2"); },
       "a history of schema version 2, newer than this drvn's 1: refused (a newer drvn wrote it)"},
      {"another program's tables",
       [](const std::string& path) {
         std::filesystem::remove(path);
         Query(path, "CREATE TABLE notes(text)");
       },
       "not a DRVN history: it holds tables of another program"},
      {"another program's application id",
       [](const std::string& path) { Query(path, "PRAGMA application_id = 7"); },
       "not a DRVN history: its application id is another program's"},
      {"a trigger another user added, to run when drvn stores",
       [](const std::string& path) {
         Query(path, "CREATE TRIGGER slow AFTER INSERT ON runs BEGIN SELECT 1; END");
       },
       "not a DRVN history: it holds triggers or views that drvn does not make"},
      {"a view another user added",
       [](const std::string& path) { Query(path, "CREATE VIEW everything AS SELECT * FROM runs"); },
       "not a DRVN history: it holds triggers or views that drvn does not make"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    ASSERT_EQ(Store("2026-12-24T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 40}}), "");
    Checkpoint();
    c.spoil(path_);
    const std::string before = ReadFile(path_);
    CountHistory history(path_);
    EXPECT_FALSE(history.Open());
    EXPECT_EQ(history.Error(), path_ + ": " + c.error);
    CountHistory reader(path_);
    EXPECT_FALSE(reader.Open(CountHistory::Access::ReadOnly)) << "only read, it is held to the same checks";
    EXPECT_EQ(reader.Error(), path_ + ": " + c.error);
    EXPECT_TRUE(ReadFile(path_) == before) << "never rebuilt";
  }
}

// The store looks at the schema again, in its own transaction: another
// program or another drvn may have changed the file since the open. It is
// held to the open's check and stores nothing where that fails.
TEST_F(CountHistoryTest, AStoreChecksTheSchemaAsTheOpenDoes) {
  struct Case {
    const char* what;
    bool empty;  // the file an empty database when opened
    const char* change;
    const char* error;  // none: stored
    const char* runs;   // the runs then stored
  };
  const Case cases[] = {
      {"a schema of a newer drvn", false, "PRAGMA user_version = 2",
       "a history of schema version 2, newer than this drvn's 1: refused (a newer drvn wrote it)", "1\n"},
      {"another program's application id", false, "PRAGMA application_id = 7",
       "not a DRVN history: its application id is another program's", "1\n"},
      {"an empty database given another program's tables", true, "CREATE TABLE notes(text)",
       "not a DRVN history: it holds tables of another program", "error: no such table: runs"},
      {"an empty database made a history by another run", true, "", nullptr, "2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    if (c.empty) {
      Query(path_, "PRAGMA journal_mode = WAL");
    } else {
      ASSERT_EQ(Store("2026-12-23T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 40}}), "");
    }
    CountHistory history(path_);
    ASSERT_TRUE(history.Open()) << history.Error();
    if (std::string(c.change).empty()) {
      CountHistory other(path_);
      ASSERT_TRUE(other.Open());
      ASSERT_TRUE(other.Store("2026-12-23T04:15:00+01:00", Bases, Scanned({{0, "DOOM.ZIP", Day, 40}})));
    } else {
      Query(path_, c.change);
    }
    const bool stored =
        history.Store("2026-12-24T04:15:00+01:00", Bases, Scanned({{0, "DOOM.ZIP", Day, 41}}));
    EXPECT_EQ(stored, c.error == nullptr);
    if (c.error != nullptr) {
      EXPECT_EQ(history.Error(), path_ + ": " + c.error);
    }
    EXPECT_EQ(Query(path_, "SELECT count(*) FROM runs"), c.runs);
  }
}

TEST_F(CountHistoryTest, APageDamagedInsideTheFileFailsTheStoreAndChangesNothing) {
  std::vector<File> files;
  for (int i = 0; i < 3000; ++i) files.push_back({0, "F" + std::to_string(i) + ".ZIP", Day, 1});
  ASSERT_EQ(Store("2026-12-24T04:15:00+01:00", files), "");
  Checkpoint();
  std::string bytes = ReadFile(path_);
  ASSERT_GT(bytes.size(), 5u * 4096);
  for (std::size_t i = 2 * 4096; i < 5 * 4096; ++i) bytes[i] = '\xA5';  // pages 3 to 5
  testing::WriteFile(path_, bytes);
  for (File& f : files) f.count = 2;
  CountHistory history(path_);
  EXPECT_FALSE(history.Open()) << "the pages are looked at before anything is read from the file";
  EXPECT_NE(history.Error().find(": damaged ("), std::string::npos) << history.Error();
  EXPECT_TRUE(ReadFile(path_) == bytes) << "the file is as it was";
}

#if defined(_WIN32)
constexpr bool ReceiptsKept = false;  // every run checks the file whole there
#else
constexpr bool ReceiptsKept = true;
// The receipt the last store left for the file at path, from the user's
// own directory, changed by one byte of its hash.
void SpoilReceiptOf(const std::string& path) {
  struct stat file;
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  std::string why;
  const int own = platform::posix::OpenOwnDirectory(why);
  ASSERT_GE(own, 0) << why;
  const std::string name = "history-" + std::to_string(static_cast<std::uint64_t>(file.st_dev)) + "-" +
                           std::to_string(static_cast<std::uint64_t>(file.st_ino)) + ".checked";
  const int receipt = ::openat(own, name.c_str(), O_RDWR);
  ::close(own);
  ASSERT_GE(receipt, 0) << "a receipt in the user's own directory";
  char last = 0;
  ASSERT_EQ(::pread(receipt, &last, 1, 50), 1);
  last = last == '0' ? '1' : '0';
  ASSERT_EQ(::pwrite(receipt, &last, 1, 50), 1);
  ::close(receipt);
}
#endif

// A file as the user's last store left it needs no check of its pages
// again: its receipt says so. Any change since, to a byte, to its WAL or to
// the file that stands at its name, brings the whole check back, and the
// next store leaves a new receipt.
TEST_F(CountHistoryTest, AFileAsTheLastStoreLeftItIsNotCheckedAgainAndAnyChangeBringsTheCheckBack) {
  std::vector<File> files;
  for (int i = 0; i < 300; ++i) files.push_back({0, "F" + std::to_string(i) + ".ZIP", Day, 1});
  struct Case {
    const char* what;
    std::function<void()> change;
    bool checkedWhole;
  };
  const Case cases[] = {
    {"left as the store left it", [] {}, false},
    {"a name changed in the file, which stays sound",
     [this] {
       std::string bytes = ReadFile(path_);
       const std::size_t at = bytes.rfind("F299.ZIP");
       ASSERT_NE(at, std::string::npos);
       bytes[at] = 'G';
       testing::WriteFile(path_, bytes);
     },
     true},
    {"a run committed in its WAL",
     [this] {
       ASSERT_EQ(QueryKeepingWal(path_, {"INSERT INTO runs(at) VALUES('2026-12-24T05:15:00+01:00')"}), "");
     },
     true},
#if !defined(_WIN32)
    {"its receipt changed", [this] { SpoilReceiptOf(path_); }, true},
#endif
    {"a copy of it put in its place",
     [this] {
       const std::string copy = path_ + ".copy";
       std::filesystem::copy_file(path_, copy);
       std::filesystem::rename(copy, path_);
     },
     true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    ASSERT_EQ(Store("2026-12-24T04:15:00+01:00", files), "");
    c.change();
    {
      CountHistory history(path_);
      ASSERT_TRUE(history.Open()) << history.Error();
      EXPECT_EQ(history.CheckedWhole(), c.checkedWhole || !ReceiptsKept);
      ASSERT_TRUE(history.Store("2026-12-25T04:15:00+01:00", Bases, Scanned(files))) << history.Error();
    }
    CountHistory next(path_);
    ASSERT_TRUE(next.Open()) << next.Error();
    EXPECT_EQ(next.CheckedWhole(), !ReceiptsKept) << "the store left a receipt of the file as it stands";
  }
}

// A page damaged far into a file whose header is intact: its counts would
// be read as they now stand, so the history is refused before any run is
// ranked from it.
TEST_F(CountHistoryTest, ADamagedPageOfCountsIsFoundBeforeTheRunsAreRankedFrom) {
  std::vector<File> files;
  for (int i = 0; i < 3000; ++i) files.push_back({0, "F" + std::to_string(i) + ".ZIP", Day, 3});
  ASSERT_EQ(Store("2026-12-24T04:15:00+01:00", files), "");
  Checkpoint();
  std::string bytes = ReadFile(path_);
  const std::size_t pages = bytes.size() / 4096;
  ASSERT_GT(pages, 6u);
  // The first bytes of a page near the end: what kind of page it is, and
  // where its cells lie.
  for (std::size_t i = (pages - 2) * 4096; i < (pages - 2) * 4096 + 12; ++i) bytes[i] = '\x08';
  testing::WriteFile(path_, bytes);
  CountHistory history(path_);
  EXPECT_FALSE(history.Open());
  EXPECT_NE(history.Error().find(": damaged ("), std::string::npos) << history.Error();
  EXPECT_TRUE(ReadFile(path_) == bytes);
}

// A run that ended before its checkpoint (a crash) leaves its runs in the
// WAL: the next run takes them in, and says so; a WAL of which SQLite would
// drop committed runs is refused, the files left as they are.
TEST_F(CountHistoryTest, AWalACrashLeftIsTakenInAndADamagedOneRefused) {
  struct Case {
    const char* what;
    std::size_t spoilAt;  // a byte of the WAL turned, 0 for none
    std::string error;    // after "FILE-wal: "; empty: taken in
  };
  constexpr std::size_t FrameSize = 24 + 4096;
  const Case cases[] = {
      {"as the crash left it", 0, ""},
      {"its first run's page damaged", 32 + 24 + 100,
       "frame 1 of its 2 is damaged, and SQLite would drop it and the runs committed after it: refused, the "
       "history and its WAL left as they are (move the WAL aside to go on from the file alone, as of its "
       "last "
       "checkpoint)"},
      {"its last run's page damaged", 32 + FrameSize + 24 + 100,
       "frame 2 of its 2 is damaged, and SQLite would drop it and the runs committed after it: refused, the "
       "history and its WAL left as they are (move the WAL aside to go on from the file alone, as of its "
       "last "
       "checkpoint)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    ASSERT_EQ(Store("2026-12-23T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 40}}), "");
    ASSERT_EQ(QueryKeepingWal(path_, {"INSERT INTO runs(at) VALUES('2026-12-24T04:15:00+01:00')",
                                      "INSERT INTO runs(at) VALUES('2026-12-25T04:15:00+01:00')"}),
              "");
    std::string wal = ReadFile(path_ + "-wal");
    ASSERT_EQ(wal.size(), 32 + 2 * FrameSize) << "a frame a run";
    if (c.spoilAt != 0) {
      wal[c.spoilAt] = static_cast<char>(wal[c.spoilAt] ^ 0x5A);
      testing::WriteFile(path_ + "-wal", wal);
    }
    const std::string file = ReadFile(path_);
    CountHistory history(path_);
    const bool opened = history.Open();
    if (!c.error.empty()) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(history.Error(), path_ + "-wal: " + c.error);
      EXPECT_TRUE(ReadFile(path_) == file && ReadFile(path_ + "-wal") == wal) << "both left as they are";
      continue;
    }
    ASSERT_TRUE(opened) << history.Error();
    EXPECT_EQ(history.Runs().size(), 3u) << "the runs the WAL held";
    EXPECT_EQ(history.TakeNotes(),
              std::vector<std::string>{
                  path_ + "-wal: holds 2 pages that a checkpoint had not finished with, left by a run "
                          "that ended before its checkpoint did (a crash, or a reader of the history "
                          "at the time): SQLite reads them with the file, and this run's checkpoint "
                          "writes them into it"});
    ASSERT_TRUE(history.Store("2026-12-26T04:15:00+01:00", Bases, Scanned({{0, "DOOM.ZIP", Day, 41}})));
    EXPECT_EQ(std::filesystem::file_size(path_ + "-wal"), 0u);
    EXPECT_EQ(Query(path_, "SELECT count(*) FROM runs"), "4\n");
  }
}

// A reader of an older snapshot keeps the checkpoint from writing the run's
// pages into the file: the run is stored all the same, in the WAL, and
// says so; the next run's checkpoint writes them in.
TEST_F(CountHistoryTest, ARunStoredWhileAnotherReadsIsStoredAndWrittenInByTheNext) {
  ASSERT_EQ(Store("2026-12-23T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 40}}), "");
  const auto runsInFileAlone = [this] {
    const std::string copy = dir_ / "copy.db";
    std::filesystem::remove(copy);
    std::filesystem::copy_file(path_, copy);
    return Query(copy, "SELECT count(*) FROM runs");
  };
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_db_config(reader, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM runs", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    CountHistory history(path_);
    ASSERT_TRUE(history.Open()) << history.Error();
    ASSERT_TRUE(history.Store("2026-12-24T04:15:00+01:00", Bases, Scanned({{0, "DOOM.ZIP", Day, 45}})))
        << history.Error();
    const std::vector<std::string> notes = history.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind(path_ + ": this run is stored, but not yet in the file alone: ", 0), 0u)
        << notes[0];
    EXPECT_NE(notes[0].find(" wait in " + path_ + "-wal for a later run's checkpoint"), std::string::npos)
        << notes[0];
  }
  EXPECT_EQ(Query(path_, "SELECT count(*) FROM runs"), "2\n") << "read with its WAL";
  EXPECT_EQ(runsInFileAlone(), "1\n");
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  CountHistory next(path_);
  ASSERT_TRUE(next.Open()) << next.Error();
  ASSERT_TRUE(next.Store("2026-12-25T04:15:00+01:00", Bases, Scanned({{0, "DOOM.ZIP", Day, 46}})));
  EXPECT_EQ(runsInFileAlone(), "3\n");
  EXPECT_EQ(Query(path_, "SELECT count FROM history ORDER BY run"), "40\n45\n46\n");
}

}  // namespace
}  // namespace drvn
