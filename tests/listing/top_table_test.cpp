// The most-downloaded table fed from hand-built .DIR and EXTENDED.DAT files
// on a disk in memory: the ranking over one or more bases, what an entry
// keeps of its record, when EXTENDED.DAT is read, and when the scan tells
// the progress picture.
#include "listing/top_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "platform/console.h"
#include "support/dir_fixture.h"
#include "support/dos_file_fixture.h"
#include "support/memory_board.h"

namespace drvn {
namespace {

using testing::DirEntry;
using testing::MemoryDrive;
using testing::PutDirFile;
using testing::PutExtendedFile;
using testing::ScanBase;

using Ranking = std::vector<std::pair<std::string, int>>;
using Calls = std::vector<std::pair<int, int>>;

const char* const DataDir = "C:\\DATA";  // /c/DATA on the disk
const char* const DataPath = "/c/DATA";

Ranking RankingOf(const TopTable& table, const RunSettings& settings) {
  Ranking ranking;
  for (int p = 1; p <= settings.filesToList; ++p) {
    const RankedFile& entry = table.At(p);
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

// The progress picture's side of the scan: every call recorded, each
// answered from a list (its last answer kept for the calls after), and
// Ctrl-Break raised during a chosen call.
class RecordingProgress final : public ScanProgress {
 public:
  explicit RecordingProgress(std::vector<std::uint32_t> answers, std::size_t breakDuringCall = 0)
      : answers_(std::move(answers)), breakDuringCall_(breakDuringCall) {}

  std::uint32_t Show(std::uint16_t done, std::uint16_t total) override {
    calls.emplace_back(done, total);
    if (calls.size() == breakDuringCall_) platform::RequestBreak();
    return answers_[std::min(calls.size(), answers_.size()) - 1];
  }

  Calls calls;

 private:
  std::vector<std::uint32_t> answers_;
  std::size_t breakDuringCall_;
};

// A Ctrl-Break a case raises is taken back at its end, pass or fail.
struct BreakReset {
  ~BreakReset() { platform::ResetConsole(); }
};

// One board for a case: the disk, the table, EXTENDED.DAT and the settings
// the scan is given, all built afresh.
class TopTableTest : public ::testing::Test {
 protected:
  void PutExtended(const std::vector<std::vector<std::string>>& records, bool fourLine = false) {
    PutExtendedFile(drive_.disk, DataPath, records, fourLine);
  }

  void OpenExtended() {
    const auto format = settings_.fourLineFormat ? ExtendedFormat::FourLine : ExtendedFormat::NineLine;
    ASSERT_EQ(OpenExtendedFile(extended_, drive_.files, DataDir, format).code, 0);
  }

  void Scan(std::string_view base, ScanProgress* progress = nullptr) {
    ScanBase(drive_.files, DataDir, base, table_, extended_, settings_, progress);
  }

  // Puts the bases as BASE1.DIR, BASE2.DIR, ... and scans them in order
  // into a cleared table.
  void ScanBases(const std::vector<std::vector<DirEntry>>& bases) {
    ClearTable(table_, settings_);
    for (std::size_t i = 0; i < bases.size(); ++i) {
      const std::string name = "BASE" + std::to_string(i + 1);
      PutDirFile(drive_.disk, DataPath, name, bases[i]);
      Scan(name);
    }
  }

  MemoryDrive drive_{"/c"};
  TopTable table_;
  ExtendedFile extended_;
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

TEST(TopTableRanking, RanksByCountWithLaterFilesAboveEarlierOnesOfTheSameCount) {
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
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    TopTable table;
    ExtendedFile extended;  // never read: no record has an extended description
    RunSettings settings;
    settings.filesToList = static_cast<std::uint8_t>(c.filesToList);
    ClearTable(table, settings);
    for (std::size_t i = 0; i < c.bases.size(); ++i) {
      const std::string name = "BASE" + std::to_string(i + 1);
      PutDirFile(drive.disk, DataPath, name, c.bases[i]);
      ScanBase(drive.files, DataDir, name, table, extended, settings);
    }
    EXPECT_EQ(RankingOf(table, settings), c.expected);
  }
}

TEST_F(TopTableTest, EachEntryKeepsTheBaseItWasReadFromAcrossMoves) {
  settings_.filesToList = 3;
  // B.ZIP and C.ZIP move down as later bases' files enter above them; the
  // slot D.ZIP takes over was A.ZIP's, from another base.
  ScanBases({{{"A.ZIP", "", 1}, {"B.ZIP", "", 5}}, {{"C.ZIP", "", 4}}, {{"D.ZIP", "", 9}}});
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"D.ZIP", "BASE3"}, {"B.ZIP", "BASE1"}, {"C.ZIP", "BASE2"}};
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(table_.At(p).fileName.str(), expected[static_cast<std::size_t>(p - 1)].first);
    EXPECT_EQ(table_.At(p).baseName.str(), expected[static_cast<std::size_t>(p - 1)].second) << p;
  }
  ClearTable(table_, settings_);
  EXPECT_EQ(table_.At(1).baseName.size(), 0u);
}

TEST(TopTableExclusion, ExcludedNamesAreNeverOfferedSoTheyTakeNoPosition) {
  struct Case {
    const char* what;
    std::vector<std::string> patterns;
    Ranking expected;
  };
  const std::vector<DirEntry> base = {{"ALLFILES.ZIP", "", 90}, {"DOOM.ZIP", "", 40},
                                      {"allfiles.txt", "", 80}, {"NEWFILES", "", 70},
                                      {"TETRIS.ZIP", "", 12},   {"ARJ.EXE", "", 30}};
  const Case cases[] = {
      {"nothing excluded", {}, {{"ALLFILES.ZIP", 90}, {"allfiles.txt", 80}, {"NEWFILES", 70}}},
      {"one pattern, any case", {"ALLFILES.*"}, {{"NEWFILES", 70}, {"DOOM.ZIP", 40}, {"ARJ.EXE", 30}}},
      {"patterns add up", {"allfiles.*", "NEW*.*", "*.EXE"}, {{"DOOM.ZIP", 40}, {"TETRIS.ZIP", 12}, {"", 0}}},
      {"a pattern that matches nothing",
       {"*.ARC"},
       {{"ALLFILES.ZIP", 90}, {"allfiles.txt", 80}, {"NEWFILES", 70}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    TopTable table;
    ExtendedFile extended;
    RunSettings settings;
    settings.filesToList = 3;
    ClearTable(table, settings);
    table.SetExcluded(c.patterns);
    PutDirFile(drive.disk, DataPath, "BASE1", base);
    ScanBase(drive.files, DataDir, "BASE1", table, extended, settings);
    EXPECT_EQ(RankingOf(table, settings), c.expected);
  }
}

TEST_F(TopTableTest, ClearTableEmptiesEveryTextAndCount) {
  PutExtended({{"line one", "line two"}});
  OpenExtended();
  settings_.filesToList = 2;
  ScanBases({{{"A.ZIP", "first", 4, 0}, {"B.ZIP", "second", 3, -1}}});
  ASSERT_EQ(table_.At(1).extended[0].str(), "line one");

  ClearTable(table_, settings_);
  for (int p = 1; p <= 2; ++p) {
    const RankedFile& entry = table_.At(p);
    EXPECT_EQ(entry.fileName.size(), 0u);
    EXPECT_EQ(entry.downloads, 0);
    EXPECT_EQ(entry.description.size(), 0u);
    EXPECT_EQ(ExtendedLines(entry), NoLines);
  }
}

TEST_F(TopTableTest, EntryTakesTheNineExtendedLinesOrNoneForIndexMinusOne) {
  PutExtended({{"skipped"}, {"|12one", "two", "", "four", "5", "6", "7", "8", "nine"}});
  OpenExtended();
  settings_.filesToList = 1;
  ScanBases({{{"A.ZIP", "a", 9, 1}}});
  const RankedFile& read = table_.At(1);
  EXPECT_EQ(read.fileName.str(), "A.ZIP");
  EXPECT_EQ(read.description.str(), "a");
  EXPECT_EQ(ExtendedLines(read),
            (std::vector<std::string>{"|12one", "two", "", "four", "5", "6", "7", "8", "nine"}));

  // A drops to the last position and B, entering, takes over A's slot with
  // its lines: index -1 must leave B with none although EXTENDED.DAT has them.
  settings_.filesToList = 2;
  ScanBases({{{"A.ZIP", "a", 5, 1}, {"C.ZIP", "c", 9, -1}, {"B.ZIP", "b|14^1", 9, -1}}});
  const RankedFile& entered = table_.At(1);
  EXPECT_EQ(entered.fileName.str(), "B.ZIP");
  EXPECT_EQ(entered.description.str(), "b|14^1");  // codes stay without stripCodes
  EXPECT_EQ(ExtendedLines(entered), NoLines);
  EXPECT_EQ(table_.At(2).fileName.str(), "C.ZIP");
}

TEST_F(TopTableTest, StripCodesCleansDescriptionAndEveryLineButNotTheFileName) {
  PutExtended({{"|15|17Big", "ok|99", "^3", "", "^1x", "a", "b", "c", "|01|02"}});
  OpenExtended();
  settings_.stripCodes = true;
  settings_.filesToList = 1;
  ScanBases({{{"A|12^1.ZIP", "^1Hello |14World", 1, 0}}});

  const RankedFile& entry = table_.At(1);
  EXPECT_EQ(entry.fileName.str(), "A|12^1.ZIP");
  EXPECT_EQ(entry.description.str(), "Hello World");
  EXPECT_EQ(ExtendedLines(entry), (std::vector<std::string>{"Big", "ok", "", "", "x", "a", "b", "c", ""}));
}

TEST_F(TopTableTest, FourLineFormatTakesFourLinesAndLeavesTheOtherFiveEmpty) {
  // Record 1 lies at byte 204; the bytes after each line's text are junk.
  PutExtended({{"r0 one", "r0 two", "r0 three", "r0 four"}, {"one", "two", "three", "four"}},
              /*fourLine=*/true);
  settings_.fourLineFormat = true;
  OpenExtended();
  settings_.filesToList = 1;
  ScanBases({{{"A.ZIP", "", 1, 1}}});

  EXPECT_EQ(ExtendedLines(table_.At(1)),
            (std::vector<std::string>{"one", "two", "three", "four", "", "", "", "", ""}));
}

TEST_F(TopTableTest, ExtendedRecordIsReadOnlyForRecordsThatEnterTheTable) {
  PutExtended({{"only record"}});
  OpenExtended();
  settings_.filesToList = 1;
  // Index 7 lies past the end of EXTENDED.DAT: reading it would stop the run.
  ScanBases({{{"A.ZIP", "", 9, 0}, {"B.ZIP", "", 8, 7}}});
  EXPECT_EQ(table_.At(1).fileName.str(), "A.ZIP");

  const platform::RunEnd end = testing::CatchRunEnd([&] { ScanBases({{{"C.ZIP", "", 9, 7}}}); });
  EXPECT_EQ(end.exitCode, 100);
}

// Only the files that stand in the table at the end have their lines read,
// but a record number past the end stops the run the moment its file
// enters, as reading it then would, even when a later file pushes it out.
TEST_F(TopTableTest, AnExtendedRecordPastTheEndStopsWhenItsFileEntersThoughItIsPushedOut) {
  PutExtended({{"only record"}});
  OpenExtended();
  settings_.filesToList = 1;
  const platform::RunEnd end = testing::CatchRunEnd([&] {
    ScanBases({{{"BAD.ZIP", "", 5, 1}, {"GOOD.ZIP", "", 9, 0}}});
  });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_NE(end.diagnostic.find("459 bytes at byte 459 of a file of 459"), std::string::npos)
      << end.diagnostic;
}

TEST_F(TopTableTest, TheLinesOfAFilePushedOutAreNeverReadAndTheRestAreReadOnce) {
  PutExtended({{"zero"}, {"one"}, {"two"}});
  OpenExtended();
  settings_.filesToList = 2;
  ClearTable(table_, settings_);
  PutDirFile(drive_.disk, DataPath, "BASE", {{"A", "", 1, 0}, {"B", "", 2, 1}, {"C", "", 3, 2}});
  DirFile dirFile;
  ASSERT_EQ(OpenDirFile(dirFile, drive_.files, "BASE.DIR", DataDir).code, 0);
  drive_.disk.ForgetReads();
  ScanDirFile(dirFile, table_, extended_, settings_, nullptr);
  EXPECT_EQ(table_.At(1).pendingExtended, 2) << "not read while the scan goes on";
  EXPECT_EQ(drive_.disk.Reads().size(), 1u) << "the .DIR file alone";
  drive_.disk.ForgetReads();
  ReadPendingExtended(table_, extended_, settings_);
  EXPECT_EQ(ExtendedLines(table_.At(1))[0], "two");
  EXPECT_EQ(ExtendedLines(table_.At(2))[0], "one");
  EXPECT_EQ(table_.At(1).pendingExtended, -1);
  EXPECT_EQ(drive_.disk.Reads().size(), 2u) << "one read for each listed file, none for A";
}

TEST_F(TopTableTest, TellsRecordsReadAndTheRecordCountAfterEveryRecord) {
  settings_.filesToList = 1;
  ClearTable(table_, settings_);
  PutDirFile(drive_.disk, DataPath, "SMALL", {{"A", "", 1}, {"B", "", 2}, {"C", "", 3}});
  PutDirFile(drive_.disk, DataPath, "EMPTY", {});
  RecordingProgress progress({1});
  Scan("SMALL", &progress);
  Scan("EMPTY", &progress);
  EXPECT_EQ(progress.calls, (Calls{{1, 3}, {2, 3}, {3, 3}}));

  // 65537 records: the count and the counter both run in 16 bits.
  const std::string record = testing::DirRecordBytes({"F", "", 1});
  std::string bytes;
  bytes.reserve(record.size() * 65537);
  for (int i = 0; i < 65537; ++i) bytes += record;
  drive_.disk.Put(std::string(DataPath) + "/HUGE.DIR", bytes);
  RecordingProgress huge({1});
  Scan("HUGE", &huge);
  ASSERT_EQ(huge.calls.size(), 65537u);
  EXPECT_EQ(huge.calls[0], (std::pair<int, int>{1, 1}));
  EXPECT_EQ(huge.calls[65534], (std::pair<int, int>{65535, 1}));
  EXPECT_EQ(huge.calls[65535], (std::pair<int, int>{0, 1}));
  EXPECT_EQ(huge.calls[65536], (std::pair<int, int>{1, 1}));
}

// The progress picture answers how many records, counting the one just
// told, leave it as it is: the scan passes those without a call, unless a
// Ctrl-Break is pending, when every record calls so that the picture's
// drawing notices the break at once. Every record is entered either way.
TEST(TopTableProgress, PassesTheRecordsThePictureAnswersForUnlessABreakIsPending) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> answers;
    Calls expected;
    bool breakBefore = false;
    std::size_t breakDuringCall = 0;
  };
  const Calls everyRecord = {{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}};
  const Case cases[] = {
      {"1: after every record", {1}, everyRecord},
      {"0 asks no more than 1", {0}, everyRecord},
      {"3: records 2, 3 and 5, 6 passed", {3}, {{1, 7}, {4, 7}, {7, 7}}},
      {"answers as they come", {2, 4, 1}, {{1, 7}, {3, 7}, {7, 7}}},
      {"the rest of the file: no second call", {7}, {{1, 7}}},
      {"more than the file holds", {65535}, {{1, 7}}},
      {"a break raised during the first call", {100}, everyRecord, false, 1},
      {"a break raised during a later call", {2}, {{1, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}, false, 2},
      {"a break pending before the scan", {100}, everyRecord, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BreakReset resetBreak;
    MemoryDrive drive{"/c"};
    TopTable table;
    ExtendedFile extended;
    RunSettings settings;
    settings.filesToList = 2;
    ClearTable(table, settings);
    PutDirFile(
        drive.disk, DataPath, "SEVEN",
        {{"A", "", 1}, {"B", "", 7}, {"C", "", 3}, {"D", "", 4}, {"E", "", 5}, {"F", "", 6}, {"G", "", 2}});
    if (c.breakBefore) platform::RequestBreak();
    RecordingProgress progress(c.answers, c.breakDuringCall);
    ScanBase(drive.files, DataDir, "SEVEN", table, extended, settings, &progress);
    EXPECT_EQ(progress.calls, c.expected);
    EXPECT_EQ(RankingOf(table, settings), (Ranking{{"B", 7}, {"F", 6}}));
    // The scan leaves the break to the console, which ends the run with it.
    EXPECT_EQ(platform::BreakPending(), c.breakBefore || c.breakDuringCall != 0);
  }
}

TEST(TopTableProgress, EachFileStartsWithACallWhateverTheLastAnswer) {
  MemoryDrive drive{"/c"};
  TopTable table;
  ExtendedFile extended;
  RunSettings settings;
  settings.filesToList = 1;
  ClearTable(table, settings);
  PutDirFile(drive.disk, DataPath, "THREE", {{"A", "", 1}, {"B", "", 2}, {"C", "", 3}});
  PutDirFile(drive.disk, DataPath, "FOUR", {{"D", "", 1}, {"E", "", 2}, {"F", "", 3}, {"G", "", 4}});
  RecordingProgress progress({1000});
  for (const char* base : {"THREE", "FOUR", "THREE"}) {
    ScanBase(drive.files, DataDir, base, table, extended, settings, &progress);
  }
  EXPECT_EQ(progress.calls, (Calls{{1, 3}, {1, 4}, {1, 3}}));
}

}  // namespace
}  // namespace drvn
