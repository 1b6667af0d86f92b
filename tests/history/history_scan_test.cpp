// The history's sink behind a board's scan of .DIR files put byte by byte
// in each layout: the records below the table's bar are kept from their
// name, upload date and count alone, and what the history keeps of them
// (and with --since, which gained) is exactly what a parse of every record
// keeps. And the day of a stored date counted straight from its number is
// the day of its calendar date.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/board.h"
#include "e2e/layout_records.h"
#include "history/file_key.h"
#include "history/history_sink.h"
#include "listing/new_files.h"
#include "listing/top_table.h"
#include "support/bbs_fixture.h"
#include "support/dir_fixture.h"
#include "support/memory_disk.h"

namespace drvn {
namespace {

const char* const DataDir = "C:\\DATA";
const char* const DataPath = "/c/DATA";

// One file's record: its name, count, status flags and upload date, the
// date as each layout stores it (a day number or a date text; a packed
// date).
struct File {
  std::string name;
  std::uint16_t downloads = 0;
  std::uint8_t flags = 0;
  std::uint16_t dayNumber = 0;        // 1996 and 2000: days since 1985-01-01, 0 for the text
  std::string dateText = "12/24/26";  // 1996 and 2000, where dayNumber is 0
  std::int32_t packed = 0;            // 1.x: seconds since 1970
};

// The .DIR bytes of the files in a layout, at the layout's offsets.
std::string DirBytes(BbsLayout layout, const std::vector<File>& files) {
  std::string bytes;
  for (const File& f : files) {
    switch (layout) {
      case BbsLayout::Dos1996:
        // name 0, downloads 76, date text string[8] 120, day number 129, flags 135
        bytes += testing::DirRecordBytes(
            {f.name, "about it", f.downloads, -1, f.dateText, f.dayNumber, 0, f.flags});
        break;
      case BbsLayout::Dos2000: {
        // name 0, downloads 76, date text string[10] 120, day number 131, flags 137
        std::string record = testing::DirRecord2000(f.name, "about it", f.downloads, -1, f.flags);
        testing::PutCounted(record, 120, f.dateText);
        testing::PutU16(record, 131, f.dayNumber);
        bytes += record;
        break;
      }
      case BbsLayout::Line1x: {
        // name 0, downloads 66 (32-bit), packed date 113, flags 123
        std::string record = testing::DirRecord120({f.name, "about it", f.downloads, -1, 0, f.flags});
        testing::PutI32(record, 113, f.packed);
        bytes += record;
        break;
      }
    }
  }
  return bytes;
}

// What the history keeps of a scan, file by file, in every field.
std::vector<std::string> Kept(const ScannedFiles& files) {
  std::vector<std::string> kept;
  for (std::size_t b = 0; b < files.Bases().size(); ++b) {
    for (const ScannedFile& f : files.Bases()[b]) {
      kept.push_back(std::to_string(b) + " " + std::string(files.NameOf(f)) + " day " +
                     std::to_string(f.day) + " count " + std::to_string(f.count) + " hash " +
                     std::to_string(f.hash));
    }
  }
  return kept;
}

// 2026-12-24: day 15332 after 1985-01-01, day 20811 after 1970-01-01.
constexpr std::uint16_t DayNumber = 15332;
constexpr std::int32_t Packed = 20811 * 86400 + 1;

TEST(HistoryScan, RecordsBelowTheBarAreKeptAsAWholeParseKeepsThem) {
  // Two bases; in the first, records of one name and date (one file to the
  // history, the later count its count), files not validated, offline, to
  // resume later, never downloaded, dated by text, undated, of a date that
  // does not parse, past 2099, and a name in code page 437.
  const std::vector<File> games = {
      {"DOOM.ZIP", 40, 0, DayNumber, "", Packed},
      {"TWICE.ZIP", 30, 0, DayNumber, "", Packed},
      {"NEWONE.ZIP", 9, 0x01, DayNumber + 1, "", Packed + 86400},
      {"TWICE.ZIP", 25, 0, DayNumber, "", Packed},
      {"GONE.ARJ", 3, 0x02, 100, "", 100 * 86400 + 1},
      {"LATER.ZIP", 7, 0x04, 42002, "", 24855 * 86400 + 1},  // 2099-12-31; 2038-01-19
      {"NEVER.ZIP", 0, 0, 42003, "", 0x7FFFFFFF},            // 2100-01-01; the last packed second
      {"TEXT.ZIP", 12, 0, 0, "03/05/97", -1},                // packed: no date
      {"BADDATE.ZIP", 5, 0, 0, "13/45/97", -86400},
      {"\x81"
       "BER.ZIP",
       8, 0, 65535, "", 1},
      {"TWICE.ZIP", 31, 0, DayNumber, "", Packed},
  };
  const std::vector<File> utils = {
      {"PKZIP.EXE", 65, 0, DayNumber, "", Packed},
      {"TWICE.ZIP", 2, 0, DayNumber, "", Packed},  // another base: another file
      {"ARJ.EXE", 1, 0x01, 0, "", 0},
  };
  const std::vector<std::string> bases = {"GAMES", "UTILS"};
  // The earlier counts of --since (2026-12-24 is day 20811): gains, a
  // count that fell, one that stayed; the other files are new.
  EarlierCounts earlier;
  earlier.bases = {{"GAMES", 1}, {"UTILS", 2}};
  earlier.counts[1].Put(FileHash("DOOM.ZIP", 20811), 30);
  earlier.counts[1].Put(FileHash("TWICE.ZIP", 20811), 28);
  earlier.counts[1].Put(FileHash("TEXT.ZIP", 9925), 20);
  earlier.counts[2].Put(FileHash("PKZIP.EXE", 20811), 65);

  const BbsLayout layouts[] = {BbsLayout::Dos1996, BbsLayout::Dos2000, BbsLayout::Line1x};
  for (const BbsLayout layout : layouts) {
    SCOPED_TRACE(std::string(LayoutName(layout)));
    testing::MemoryDrive drive{"/c"};
    drive.disk.Put(std::string(DataPath) + "/GAMES.DIR", DirBytes(layout, games));
    drive.disk.Put(std::string(DataPath) + "/UTILS.DIR", DirBytes(layout, utils));
    for (const bool since : {false, true}) {
      SCOPED_TRACE(since ? "--since" : "all time");
      // Every record parsed whole: a table with room for them all keeps its
      // bar at 0. Most passed below the bar: a table of one place.
      struct Scan {
        TopTable table;
        std::unique_ptr<HistorySink> sink;
      };
      Scan whole;
      Scan passed;
      ClearTable(whole.table, 20);
      ClearTable(passed.table, 1);
      for (Scan* scan : {&whole, &passed}) {
        Board board(drive.files, testing::DataDirConfig(DataDir, layout));
        scan->sink = std::make_unique<HistorySink>(scan->table, bases, since ? &earlier : nullptr);
        ASSERT_EQ(board.ScanBase("GAMES", *scan->sink, nullptr).code, 0);
        ASSERT_EQ(board.ScanBase("UTILS", *scan->sink, nullptr).code, 0);
        board.Close();
      }
      const std::vector<std::string> kept = Kept(whole.sink->Files());
      ASSERT_EQ(kept.size(), games.size() + utils.size());
      EXPECT_EQ(Kept(passed.sink->Files()), kept);
      EXPECT_EQ(passed.sink->FilesGaining(), whole.sink->FilesGaining());
      EXPECT_EQ(passed.table.At(1).fileName.str(), whole.table.At(1).fileName.str());
      EXPECT_EQ(passed.table.At(1).Ranked(), whole.table.At(1).Ranked());
      EXPECT_GT(passed.table.Bar(), 0u) << "the records after the first ranked were passed below the bar";

      // --new's window turns most records away by their dates before they
      // are parsed whole: the history keeps them all the same.
      TopTable windowTable;
      ClearTable(windowTable, 20);
      NewFilesSink window(windowTable, 20811, 1);  // 2026-12-24, the day of DayNumber and Packed
      Board board(drive.files, testing::DataDirConfig(DataDir, layout));
      HistorySink windowed(window, bases, since ? &earlier : nullptr);
      ASSERT_EQ(board.ScanBase("GAMES", windowed, nullptr).code, 0);
      ASSERT_EQ(board.ScanBase("UTILS", windowed, nullptr).code, 0);
      board.Close();
      EXPECT_EQ(Kept(windowed.Files()), kept);
      EXPECT_EQ(windowed.FilesGaining(), whole.sink->FilesGaining());
      std::vector<std::string> listed;
      for (int p = 1; p <= windowTable.Positions() && !windowTable.At(p).fileName.empty(); ++p)
        listed.push_back(windowTable.At(p).fileName.str());
      // The whole table's files in the window, in its order: what the
      // window lets through when nothing is turned away early.
      std::vector<std::string> inWindow;
      for (int p = 1; p <= whole.table.Positions() && !whole.table.At(p).fileName.empty(); ++p) {
        const RankedFile& entry = whole.table.At(p);
        const std::optional<std::int32_t> day = DaysSince1970(entry.uploaded);
        if (day && 20811 - *day < 1) inWindow.push_back(entry.fileName.str());
      }
      ASSERT_GT(inWindow.size(), 2u);
      EXPECT_LT(inWindow.size(), kept.size()) << "the window turns some away";
      EXPECT_EQ(listed, inWindow);
    }
  }
}

TEST(HistoryScan, TheDayOfAStoredNumberIsTheDayOfItsDate) {
  // Every day number, and packed dates over the whole range a record holds
  // (each second of a day is that day): counted straight, or through the
  // date, the same day.
  for (std::int32_t number = 0; number <= 0xFFFF; ++number) {
    StoredDate stored;
    stored.storage = UploadDateStorage::TextAndDayNumber;
    stored.number = number;
    stored.text = "12/24/26";
    ASSERT_EQ(StoredDay(stored), StoredDay(DateOf(stored))) << "day number " << number;
  }
  const std::int32_t packed[] = {-0x7FFFFFFF - 1, -86400, -1, 0, 1, 86399, 86400, 0x7FFFFFFF};
  for (const std::int32_t number : packed) {
    StoredDate stored;
    stored.storage = UploadDateStorage::Packed;
    stored.number = number;
    ASSERT_EQ(StoredDay(stored), StoredDay(DateOf(stored))) << "packed " << number;
  }
  for (std::int64_t number = 0; number <= 0x7FFFFFFF; number += 86400 * 7 + 12345) {
    StoredDate stored;
    stored.storage = UploadDateStorage::Packed;
    stored.number = static_cast<std::int32_t>(number);
    ASSERT_EQ(StoredDay(stored), StoredDay(DateOf(stored))) << "packed " << number;
  }
}

}  // namespace
}  // namespace drvn
