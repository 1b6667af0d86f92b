// The most-downloaded table fed from hand-built .DIR and EXTENDED.DAT files:
// the ranking over one or more bases, what an entry keeps of its record,
// when EXTENDED.DAT is read, and what the scan reports to the progress bar.
#include "listing/top_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "platform/console.h"
#include "support/dir_fixture.h"
#include "support/dos_file_fixture.h"

namespace drvn {
namespace {

using testing::DirEntry;
using testing::PutDirFile;
using testing::PutExtendedFile;
using testing::ScanBase;
using testing::TempDir;

using Ranking = std::vector<std::pair<std::string, int>>;

Ranking CurrentRanking(const RunSettings& settings) {
  Ranking ranking;
  for (int p = 1; p <= settings.filesToList; ++p) {
    const RankedFile& entry = Table().At(p);
    ranking.emplace_back(entry.fileName.str(), entry.downloads);
  }
  return ranking;
}

std::vector<std::string> ExtendedLines(const RankedFile& entry) {
  std::vector<std::string> lines;
  for (const auto& line : entry.extended) lines.push_back(line.str());
  return lines;
}

const std::vector<std::string> NoLines(9);

class TopTableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseDirFile();
    CloseExtendedFile(ExtendedFormat::NineLine);
    CloseExtendedFile(ExtendedFormat::FourLine);
  }

  void OpenExtended() {
    const auto format = settings_.fourLineFormat ? ExtendedFormat::FourLine : ExtendedFormat::NineLine;
    ASSERT_EQ(OpenExtendedFile(dir_.path(), format), 0);
  }

  // Writes the bases as BASE1.DIR, BASE2.DIR, ... and scans them in order
  // into a cleared table.
  void ScanBases(const std::vector<std::vector<DirEntry>>& bases) {
    ClearTable(settings_);
    for (std::size_t i = 0; i < bases.size(); ++i) {
      const std::string name = "BASE" + std::to_string(i + 1);
      PutDirFile(dir_, name, bases[i]);
      ScanBase(dir_.path(), name, settings_);
    }
  }

  TempDir dir_;
  RunSettings settings_;
};

TEST(TopTableOrder, OpenPositionMovesTheLastSlotUpAndShiftsTheRestDown) {
  struct Case {
    int p;
    int last;
    std::vector<int> slotsAtPositions1To7;
  };
  const Case cases[] = {
      {1, 5, {4, 0, 1, 2, 3, 5, 6}}, {3, 5, {0, 1, 4, 2, 3, 5, 6}}, {2, 6, {0, 5, 1, 2, 3, 4, 6}},
      {5, 5, {0, 1, 2, 3, 4, 5, 6}},  // the last position itself: nothing moves
      {1, 1, {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    TopTable table;
    for (int p = 1; p <= TopTable::MaxPositions; ++p)
      table.At(p).downloads = static_cast<std::uint16_t>(p - 1);
    table.OpenPosition(c.p, c.last);
    std::vector<int> slots;
    for (int p = 1; p <= 7; ++p) slots.push_back(table.At(p).downloads);
    EXPECT_EQ(slots, c.slotsAtPositions1To7) << "OpenPosition(" << c.p << ", " << c.last << ")";
  }

  TopTable full;
  for (int p = 1; p <= TopTable::MaxPositions; ++p) full.At(p).downloads = static_cast<std::uint16_t>(p - 1);
  full.OpenPosition(1, 50);
  EXPECT_EQ(full.At(1).downloads, 49);
  EXPECT_EQ(full.At(2).downloads, 0);
  EXPECT_EQ(full.At(50).downloads, 48);
  full.ResetOrder();
  EXPECT_EQ(full.At(1).downloads, 0);
  EXPECT_EQ(full.At(50).downloads, 49);
}

TEST_F(TopTableTest, RanksByCountWithLaterFilesAboveEarlierOnesOfTheSameCount) {
  struct Case {
    const char* what;
    int filesToList;
    std::vector<std::vector<DirEntry>> bases;
    Ranking expected;
  };
  const Case cases[] = {
      {"ties within one base",
       3,
       {{{"A", "", 5}, {"B", "", 5}, {"C", "", 5}}},
       {{"C", 5}, {"B", 5}, {"A", 5}}},
      {"ties across bases",
       3,
       {{{"A", "", 5}, {"B", "", 9}}, {{"C", "", 5}}},
       {{"B", 9}, {"C", 5}, {"A", 5}}},
      {"one position keeps the last read of the highest",
       1,
       {{{"A", "", 9}, {"B", "", 3}, {"C", "", 9}}, {{"D", "", 9}, {"E", "", 1}}},
       {{"D", 9}}},
      {"a full table drops the lowest",
       2,
       {{{"A", "", 5}, {"B", "", 7}, {"C", "", 4}, {"D", "", 6}}},
       {{"B", 7}, {"D", 6}}},
      {"fewer files than positions leave empty ones",
       4,
       {{{"A", "", 2}, {"B", "", 0}}},
       {{"A", 2}, {"B", 0}, {"", 0}, {"", 0}}},
      {"a new zero goes above older zeros and below every other count",
       4,
       {{{"Z1", "", 0}, {"H", "", 3}}, {{"Z2", "", 0}}},
       {{"H", 3}, {"Z2", 0}, {"Z1", 0}, {"", 0}}},
      {"counts from 32768 up rank above smaller ones",
       4,
       {{{"L", "", 32767}, {"M", "", 32768}, {"X", "", 65535}, {"S", "", 1}}},
       {{"X", 65535}, {"M", 32768}, {"L", 32767}, {"S", 1}}},
      {"an empty file name still takes its position",
       3,
       {{{"A", "", 5}, {"", "", 6}, {"B", "", 4}, {"C", "", 1}}},
       {{"", 6}, {"A", 5}, {"B", 4}}},
      {"a base without records changes nothing", 2, {{{"A", "", 3}}, {}}, {{"A", 3}, {"", 0}}},
  };
  for (const auto& c : cases) {
    settings_.filesToList = static_cast<std::uint8_t>(c.filesToList);
    ScanBases(c.bases);
    EXPECT_EQ(CurrentRanking(settings_), c.expected) << c.what;
  }
}

TEST_F(TopTableTest, ClearTableEmptiesEveryTextAndCount) {
  PutExtendedFile(dir_, {{"line one", "line two"}});
  OpenExtended();
  settings_.filesToList = 2;
  ScanBases({{{"A.ZIP", "first", 4, 0}, {"B.ZIP", "second", 3, -1}}});
  ASSERT_EQ(Table().At(1).extended[0].str(), "line one");

  ClearTable(settings_);
  for (int p = 1; p <= 2; ++p) {
    const RankedFile& entry = Table().At(p);
    EXPECT_EQ(entry.fileName.size(), 0u);
    EXPECT_EQ(entry.downloads, 0);
    EXPECT_EQ(entry.description.size(), 0u);
    EXPECT_EQ(ExtendedLines(entry), NoLines);
  }
}

TEST_F(TopTableTest, EntryTakesTheNineExtendedLinesOrNoneForIndexMinusOne) {
  PutExtendedFile(dir_, {{"skipped"}, {"|12one", "two", "", "four", "5", "6", "7", "8", "nine"}});
  OpenExtended();
  settings_.filesToList = 1;
  ScanBases({{{"A.ZIP", "a", 9, 1}}});
  const RankedFile& read = Table().At(1);
  EXPECT_EQ(read.fileName.str(), "A.ZIP");
  EXPECT_EQ(read.description.str(), "a");
  EXPECT_EQ(ExtendedLines(read),
            (std::vector<std::string>{"|12one", "two", "", "four", "5", "6", "7", "8", "nine"}));

  // A drops to the last position and B, entering, takes over A's slot with
  // its lines: index -1 must leave B with none although EXTENDED.DAT has them.
  settings_.filesToList = 2;
  ScanBases({{{"A.ZIP", "a", 5, 1}, {"C.ZIP", "c", 9, -1}, {"B.ZIP", "b|14^1", 9, -1}}});
  const RankedFile& entered = Table().At(1);
  EXPECT_EQ(entered.fileName.str(), "B.ZIP");
  EXPECT_EQ(entered.description.str(), "b|14^1");  // codes stay without stripCodes
  EXPECT_EQ(ExtendedLines(entered), NoLines);
  EXPECT_EQ(Table().At(2).fileName.str(), "C.ZIP");
}

TEST_F(TopTableTest, StripCodesCleansDescriptionAndEveryLineButNotTheFileName) {
  PutExtendedFile(dir_, {{"|15|17Big", "ok|99", "^3", "", "^1x", "a", "b", "c", "|01|02"}});
  OpenExtended();
  settings_.stripCodes = true;
  settings_.filesToList = 1;
  ScanBases({{{"A|12^1.ZIP", "^1Hello |14World", 1, 0}}});

  const RankedFile& entry = Table().At(1);
  EXPECT_EQ(entry.fileName.str(), "A|12^1.ZIP");
  EXPECT_EQ(entry.description.str(), "Hello World");
  EXPECT_EQ(ExtendedLines(entry), (std::vector<std::string>{"Big", "ok", "", "", "x", "a", "b", "c", ""}));
}

TEST_F(TopTableTest, FourLineFormatTakesFourLinesAndLeavesTheOtherFiveEmpty) {
  // Record 1 lies at byte 204; the bytes after each line's text are junk.
  PutExtendedFile(dir_, {{"r0 one", "r0 two", "r0 three", "r0 four"}, {"one", "two", "three", "four"}},
                  /*fourLine=*/true);
  settings_.fourLineFormat = true;
  OpenExtended();
  settings_.filesToList = 1;
  ScanBases({{{"A.ZIP", "", 1, 1}}});

  EXPECT_EQ(ExtendedLines(Table().At(1)),
            (std::vector<std::string>{"one", "two", "three", "four", "", "", "", "", ""}));
}

TEST_F(TopTableTest, ExtendedRecordIsReadOnlyForRecordsThatEnterTheTable) {
  PutExtendedFile(dir_, {{"only record"}});
  OpenExtended();
  settings_.filesToList = 1;
  // Index 7 lies past the end of EXTENDED.DAT: reading it would stop the run.
  ScanBases({{{"A.ZIP", "", 9, 0}, {"B.ZIP", "", 8, 7}}});
  EXPECT_EQ(Table().At(1).fileName.str(), "A.ZIP");

  const platform::RunEnd end = testing::CatchRunEnd([&] { ScanBases({{{"C.ZIP", "", 9, 7}}}); });
  EXPECT_EQ(end.exitCode, 100);
}

std::vector<std::pair<int, int>> ProgressCalls;
std::uint32_t RecordProgress(std::uint16_t done, std::uint16_t total) {
  ProgressCalls.emplace_back(done, total);
  return 1;
}

TEST_F(TopTableTest, ReportsRecordsReadAndTheRecordCountAfterEveryRecord) {
  settings_.filesToList = 1;
  ClearTable(settings_);
  PutDirFile(dir_, "SMALL", {{"A", "", 1}, {"B", "", 2}, {"C", "", 3}});
  PutDirFile(dir_, "EMPTY", {});
  ProgressCalls.clear();
  ScanBase(dir_.path(), "SMALL", settings_, RecordProgress);
  ScanBase(dir_.path(), "EMPTY", settings_, RecordProgress);
  EXPECT_EQ(ProgressCalls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

  // 65537 records: the count and the counter both run in 16 bits.
  const std::string record = testing::DirRecordBytes({"F", "", 1});
  std::string bytes;
  bytes.reserve(record.size() * 65537);
  for (int i = 0; i < 65537; ++i) bytes += record;
  testing::WriteFile(dir_ / "HUGE.DIR", bytes);
  ProgressCalls.clear();
  ScanBase(dir_.path(), "HUGE", settings_, RecordProgress);
  ASSERT_EQ(ProgressCalls.size(), 65537u);
  EXPECT_EQ(ProgressCalls[65534], (std::pair<int, int>{65535, 1}));
  EXPECT_EQ(ProgressCalls[65535], (std::pair<int, int>{0, 1}));
  EXPECT_EQ(ProgressCalls[65536], (std::pair<int, int>{1, 1}));
}

// The progress picture may say how long it stays as it is: the scan then
// passes those records without a call, unless Ctrl-Break is pending.
std::uint32_t QuietForThree(std::uint16_t done, std::uint16_t total) {
  ProgressCalls.emplace_back(done, total);
  return 3;
}
std::uint32_t BreakAfterFirst(std::uint16_t done, std::uint16_t total) {
  ProgressCalls.emplace_back(done, total);
  if (done == 1) platform::RequestBreak();
  return 100;
}

TEST_F(TopTableTest, PassesRecordsTheProgressPictureDoesNotNeed) {
  settings_.filesToList = 2;
  ClearTable(settings_);
  PutDirFile(
      dir_, "SEVEN",
      {{"A", "", 1}, {"B", "", 7}, {"C", "", 3}, {"D", "", 4}, {"E", "", 5}, {"F", "", 6}, {"G", "", 2}});
  ProgressCalls.clear();
  ScanBase(dir_.path(), "SEVEN", settings_, QuietForThree);
  EXPECT_EQ(ProgressCalls, (std::vector<std::pair<int, int>>{{1, 7}, {4, 7}, {7, 7}}));
  EXPECT_EQ(Table().At(1).fileName.str(), "B");  // every record still entered
  EXPECT_EQ(Table().At(2).fileName.str(), "F");

  ProgressCalls.clear();
  ScanBase(dir_.path(), "SEVEN", settings_, BreakAfterFirst);
  // With a break pending every record calls, so the bar's drawing notices it.
  EXPECT_EQ(ProgressCalls,
            (std::vector<std::pair<int, int>>{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}));
  EXPECT_TRUE(platform::BreakPending());
  platform::ResetConsole();
}

}  // namespace
}  // namespace drvn
