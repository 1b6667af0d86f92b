// The history's database, read back with plain SQL as a sysop would: the
// schema and its version, the rows a run stores (only the counts that
// changed, a file known by base, name and upload day), the counts as of an
// earlier run and over runs, and the files it refuses and leaves as they
// were: damaged, another program's, of a newer schema.
#include "history/count_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/file_key.h"
#include "history/scanned_files.h"
#include "support/bbs_fixture.h"
#include "support/sqlite_query.h"

namespace drvn {
namespace {

using testing::Query;
using testing::ReadFile;
using testing::TempDir;

struct File {
  std::uint32_t base;  // the scan's base
  std::string name;
  std::int32_t day;
  DownloadCount count;
};

ScannedFiles Scanned(const std::vector<File>& files) {
  ScannedFiles scanned;
  for (const File& f : files) scanned.Add(f.base, f.name, f.day, f.count, FileHash(f.name, f.day));
  return scanned;
}

const std::vector<std::string> Bases = {"GAMES", "UTILS"};
constexpr std::int32_t Day = 20811;  // 2026-12-24

class CountHistoryTest : public ::testing::Test {
 protected:
  std::string Store(const std::string& at, const std::vector<File>& files,
                    const std::vector<std::string>& bases = Bases) {
    CountHistory history(path_);
    if (!history.Open()) return history.Error();
    if (!history.Store(at, bases, Scanned(files))) return history.Error();
    return {};
  }
  // What the last runs left in the WAL beside the file, written into it,
  // so that a case can spoil the file's own bytes.
  void Checkpoint() { ASSERT_EQ(Query(path_, "PRAGMA wal_checkpoint(TRUNCATE)"), "0|0|0\n"); }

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
  EXPECT_EQ(Query(path_, "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') ORDER BY name"),
            "base_counts\nbase_files\nbases\ncounts\nhistory\nruns\n");
  CountHistory reopened(path_);
  ASSERT_TRUE(reopened.Open()) << reopened.Error();
  ASSERT_EQ(reopened.Runs().size(), 1u);
  EXPECT_EQ(reopened.Runs()[0].day, Day);
}

TEST_F(CountHistoryTest, AHistoryDeletedWithoutItsWalStartsAnew) {
  ASSERT_EQ(Store("2026-12-23T04:15:00+01:00", {{0, "OLD.ZIP", Day, 7}}), "");
  ASSERT_TRUE(testing::Exists(path_ + "-wal")) << "a small run's pages wait in the WAL";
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
  ASSERT_EQ(Store("2026-12-26T04:15:00+01:00", {{0, "DOOM.ZIP", Day, 45},
                                                {0, "TETRIS.ZIP", Day, 12},
                                                {0, "TETRIS.ZIP", Day + 1, 0},
                                                {1, "PKZIP.EXE", NoDay, 65},
                                                {1, "ARJ.EXE", Day, 0}}),
            "");
  EXPECT_EQ(Query(path_, "SELECT run, at FROM runs ORDER BY run"),
            "1|2026-12-24T04:15:00+01:00\n2|2026-12-25T04:15:00+01:00\n3|2026-12-26T04:15:00+01:00\n");
  EXPECT_EQ(Query(path_, "SELECT base, name FROM bases ORDER BY base"), "1|GAMES\n2|UTILS\n");
  EXPECT_EQ(
      Query(path_, "SELECT run, base, name, uploaded, count FROM counts ORDER BY run, base, name, uploaded"),
      "1|1|DOOM.ZIP|20811|40\n"
      "1|1|TETRIS.ZIP|20811|12\n"
      "1|2|PKZIP.EXE|-1|65\n"
      "2|1|DOOM.ZIP|20811|45\n"
      "2|1|TETRIS.ZIP|20812|0\n"
      "2|2|ARJ.EXE|20811|0\n");
  EXPECT_EQ(Query(path_, "SELECT at, base, file, uploaded, count FROM history WHERE file = 'PKZIP.EXE'"),
            "2026-12-24T04:15:00+01:00|UTILS|PKZIP.EXE|NULL|65\n");
  EXPECT_EQ(Query(path_, "SELECT uploaded FROM history WHERE file = 'ARJ.EXE'"), "2026-12-24\n");
}

TEST_F(CountHistoryTest, NamesAreStoredAsTheirCharacters) {
  std::string name;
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
  EXPECT_EQ(earlier.counts.Get(BoardFileKey(games, FileHash("DOOM.ZIP", Day))), 10u);
  EXPECT_EQ(earlier.counts.Get(BoardFileKey(utils, FileHash("PKZIP.EXE", Day))), 4u);
  EXPECT_EQ(earlier.counts.Get(BoardFileKey(games, FileHash("NEW.ZIP", Day))), HashTable::None);
  EXPECT_EQ(earlier.counts.Get(BoardFileKey(utils, FileHash("DOOM.ZIP", Day))), HashTable::None)
      << "another base's file of the same name is another file";

  std::vector<DownloadCount> counts;
  ASSERT_TRUE(history.CountsAt("GAMES", "DOOM.ZIP", Day, {2, 3, 4}, counts));
  EXPECT_EQ(counts, (std::vector<DownloadCount>{10, 17, 18}));
  ASSERT_TRUE(history.CountsAt("UTILS", "PKZIP.EXE", Day, {3, 4}, counts));
  EXPECT_EQ(counts, (std::vector<DownloadCount>{4, 4})) << "its last count while it is gone";
  ASSERT_TRUE(history.CountsAt("GAMES", "NEW.ZIP", Day, {1, 2, 3, 4}, counts));
  EXPECT_EQ(counts, (std::vector<DownloadCount>{0, 0, 0, 2}));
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
    EXPECT_TRUE(ReadFile(path_) == before) << "never rebuilt";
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

}  // namespace
}  // namespace drvn
