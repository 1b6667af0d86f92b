// --new DAYS: the window of upload days, and the filter between the scan and
// the table, over .DIR records of each layout whose dates are laid out at
// their offsets: the 1996-99 MM/DD/YY text and day number, the 2000
// release's MM-DD-YYYY text and day number, the 1.x line's packed date.
#include "listing/new_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/top_table.h"
#include "support/dir_fixture.h"
#include "support/dos_file_fixture.h"
#include "support/memory_board.h"

namespace drvn {
namespace {

using testing::MemoryDrive;

constexpr std::int32_t Christmas = 20812;  // 2026-12-25, days since 1970

TEST(NewFiles, TheWindowEndsToday) {
  struct Case {
    std::optional<UploadDate> uploaded;
    std::int32_t days;
    bool isNew;
  };
  const Case cases[] = {
      {UploadDate{2026, 12, 25}, 1, true},    // --new 1: today's
      {UploadDate{2026, 12, 24}, 1, false},   // yesterday's is not
      {UploadDate{2026, 12, 19}, 7, true},    // the sixth day before
      {UploadDate{2026, 12, 18}, 7, false},   // the seventh is out
      {UploadDate{2027, 1, 3}, 1, true},      // a date after today
      {UploadDate{1985, 1, 1}, 99999, true},  // far back, in a wide window
      {std::nullopt, 99999, false},           // an unknown date never
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UploadedInLastDays(c.uploaded, Christmas, c.days), c.isNew)
        << (c.uploaded ? std::to_string(c.uploaded->year) + "-" + std::to_string(c.uploaded->month) + "-" +
                             std::to_string(c.uploaded->day)
                       : "unknown")
        << ", --new " << c.days;
  }
}

// A record of each layout with its name, count and upload date stored as
// the layout stores it.
std::string Record1996(const char* name, std::uint16_t count, const char* text, std::uint16_t dayNumber) {
  testing::DirEntry entry{name, "a file", count, -1};
  entry.dateText = text;
  entry.dayNumber = dayNumber;
  return testing::DirRecordBytes(entry);
}

// The 2000 release: MM-DD-YYYY string[10] at 120, day number at 131, the
// status flags at 137 (validated); 148 bytes.
std::string Record2000(const char* name, std::uint16_t count, const char* text, std::uint16_t dayNumber) {
  std::string record = testing::Junk(148, 21);
  testing::PutCounted(record, 0, name);
  testing::PutCounted(record, 13, "a file");
  testing::PutU16(record, 76, count);
  testing::PutCounted(record, 120, text);
  testing::PutU16(record, 131, dayNumber);
  testing::PutI32(record, 133, -1);
  record[137] = 0;
  return record;
}

// The 1.x line: a 32-bit count at 66, the packed date at 113 (seconds since
// 1970 to 00:00:01 of the day), no extended lines, the status flags at 123
// (validated); 124 bytes.
std::string Record1x(const char* name, std::int32_t count, std::int32_t packed) {
  std::string record = testing::Junk(124, 22);
  testing::PutCounted(record, 0, name);
  testing::PutCounted(record, 13, "a file");
  testing::PutI32(record, 66, count);
  testing::PutI32(record, 113, packed);
  testing::PutI32(record, 117, -1);
  testing::PutU16(record, 121, 0);
  record[123] = 0;
  return record;
}

// Day numbers count from 1 January 1985: 2026-12-25 is day 15333.
constexpr std::uint16_t ChristmasDayNumber = 15333;
std::int32_t Packed(std::int32_t day) { return day * 86400 + 1; }

TEST(NewFiles, OnlyTheRecentUploadsOfEachLayoutReachTheTable) {
  struct Case {
    const char* layout;
    BbsLayout id;
    std::string records;
  };
  const Case cases[] = {
      {"1996-99, by day number or else by text", BbsLayout::Dos1996,
       Record1996("TODAY.ZIP", 5, "01/01/99", ChristmasDayNumber) +
           Record1996("SIXDAYS.ZIP", 9, "12/19/26", 0) + Record1996("SEVEN.ZIP", 50, "12/18/26", 0) +
           Record1996("OLDNUM.ZIP", 60, "12/25/26", ChristmasDayNumber - 7) +
           Record1996("NODATE.ZIP", 70, "garbage!", 0)},
      {"2000", BbsLayout::Dos2000,
       Record2000("TODAY.ZIP", 5, "01-01-1999", ChristmasDayNumber) +
           Record2000("SIXDAYS.ZIP", 9, "12-19-2026", 0) + Record2000("SEVEN.ZIP", 50, "12-18-2026", 0) +
           Record2000("OLDNUM.ZIP", 60, "12-25-2026", ChristmasDayNumber - 7) +
           Record2000("NODATE.ZIP", 70, "12/25/2026", 0)},
      {"1.x", BbsLayout::Line1x,
       Record1x("TODAY.ZIP", 5, Packed(Christmas)) + Record1x("SIXDAYS.ZIP", 9, Packed(Christmas - 6)) +
           Record1x("SEVEN.ZIP", 50, Packed(Christmas - 7)) +
           Record1x("OLDNUM.ZIP", 60, Packed(Christmas - 70)) + Record1x("NODATE.ZIP", 70, -5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    MemoryDrive drive{"/c"};
    drive.disk.Put("/c/DATA/NEW.DIR", c.records);
    Board board(drive.files, testing::DataDirConfig("C:\\DATA", c.id));
    TopTable table;
    ClearTable(table, 10);
    NewFilesSink sink(table, Christmas, 7);
    ASSERT_EQ(board.ScanBase("NEW", sink, nullptr).code, 0);
    std::vector<std::string> listed;
    for (int p = 1; p <= table.Positions() && !table.At(p).fileName.empty(); ++p)
      listed.push_back(table.At(p).fileName.str());
    EXPECT_EQ(listed, (std::vector<std::string>{"SIXDAYS.ZIP", "TODAY.ZIP"}));
  }
}

TEST(NewFiles, TheFilterKeepsTheTablesBar) {
  TopTable table;
  ClearTable(table, 1);
  NewFilesSink sink(table, Christmas, 7);
  DirRecord record;
  record.fileName = "A.ZIP";
  record.downloads = 40;
  record.uploaded = StoredDateOf(UploadDate{2026, 12, 25});
  EXPECT_TRUE(sink.Offer(record, FileRef{}));
  EXPECT_EQ(sink.Bar(), 40u) << "the scan may pass records below the table's last count";
}

}  // namespace
}  // namespace drvn
