// Record files read through their buffer: in order across many fills, by
// number in any order, the ends, and failures as DOS numbers or I/O-error
// stops. The files are held in memory.
#include "dosfiles/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "dosfiles/text_reader.h"
#include "support/dos_file_fixture.h"
#include "support/memory_disk.h"
#include "terminal/run_end.h"

namespace drvn::platform {
namespace {

using drvn::testing::CatchRunEnd;
using drvn::testing::MemoryDisk;

// Record k of the test files holds k in its first four bytes and a byte
// pattern of k after that, so a record read from the wrong offset shows.
std::string NumberedRecords(std::uint32_t count, std::size_t size) {
  std::string bytes;
  bytes.reserve(count * size);
  for (std::uint32_t k = 0; k < count; ++k) {
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t value = i < 4 ? (k >> (8 * i)) : (k * 7 + static_cast<std::uint32_t>(i));
      bytes += static_cast<char>(value & 0xFF);
    }
  }
  return bytes;
}

std::uint32_t NumberOf(const std::uint8_t* record) {
  return static_cast<std::uint32_t>(record[0]) | static_cast<std::uint32_t>(record[1]) << 8 |
         static_cast<std::uint32_t>(record[2]) << 16 | static_cast<std::uint32_t>(record[3]) << 24;
}

bool PatternIntact(const std::uint8_t* record, std::uint32_t k, std::size_t size) {
  for (std::size_t i = 4; i < size; ++i) {
    if (record[i] != ((k * 7 + i) & 0xFF)) return false;
  }
  return true;
}

class RecordFileTest : public ::testing::Test {
 protected:
  drvn::testing::MemoryDrive drive_;
  MemoryDisk& disk_ = drive_.disk;
  const DosFiles& files_ = drive_.files;
};

TEST_F(RecordFileTest, RecordsReadInOrderAcrossManyBufferFills) {
  // 3000 records of 146 bytes: well over one buffer, and records straddle
  // the buffer's end.
  constexpr std::uint32_t count = 3000;
  constexpr std::size_t size = 146;
  disk_.Put("/bbs/DATA/GAMES.DIR", NumberedRecords(count, size));
  RecordFile file;
  ASSERT_EQ(file.Open(files_, "C:\\DATA\\GAMES.DIR", size).code, 0);
  EXPECT_EQ(file.SizeBytes(), static_cast<std::int64_t>(count * size));
  EXPECT_EQ(file.RecordCount(), count);
  std::uint32_t read = 0;
  while (!file.AtEnd()) {
    const std::uint8_t* record = file.ReadRecord();
    ASSERT_EQ(NumberOf(record), read);
    ASSERT_TRUE(PatternIntact(record, read, size)) << "record " << read;
    ++read;
  }
  EXPECT_EQ(read, count);
}

TEST_F(RecordFileTest, ManyRecordsAtOnceAreTheSameAsOneByOne) {
  constexpr std::uint32_t count = 3000;
  constexpr std::size_t size = 146;
  disk_.Put("/bbs/DATA/GAMES.DIR", NumberedRecords(count, size));
  RecordFile file;
  ASSERT_EQ(file.Open(files_, "C:\\DATA\\GAMES.DIR", size).code, 0);
  std::uint32_t read = 0;
  while (!file.AtEnd()) {
    std::size_t got = 0;
    const std::uint8_t* records = file.ReadRecords(1000, got);
    ASSERT_GE(got, 1u);
    ASSERT_LE(got, 1000u);
    for (std::size_t i = 0; i < got; ++i, ++read) {
      ASSERT_EQ(NumberOf(records + i * size), read);
      ASSERT_TRUE(PatternIntact(records + i * size, read, size)) << "record " << read;
    }
  }
  EXPECT_EQ(read, count);
}

TEST_F(RecordFileTest, RecordsReadByNumberInAnyOrder) {
  constexpr std::uint32_t count = 5000;
  constexpr std::size_t size = 459;
  disk_.Put("/bbs/EXTENDED.DAT", NumberedRecords(count, size));
  RecordFile file;
  ASSERT_EQ(file.Open(files_, "C:\\EXTENDED.DAT", size).code, 0);
  const std::uint32_t order[] = {4999, 0, 1, 2500, 2501, 17, 4998, 571, 570, 0, 4999, 3000};
  for (std::uint32_t k : order) {
    file.SeekRecord(k);
    const std::uint8_t* record = file.ReadRecord();
    ASSERT_EQ(NumberOf(record), k);
    ASSERT_TRUE(PatternIntact(record, k, size)) << "record " << k;
  }
}

// What reaches the disk: a record looked up far from the last is read on
// its own (a tie-heavy board looks up thousands of EXTENDED.DAT records at
// random), while reading on in order, from the start or after a jump, comes
// back to whole buffers and reads no byte twice.
TEST_F(RecordFileTest, AJumpReadsTheRecordAloneAndReadingOnReadsWholeBuffers) {
  constexpr std::uint32_t count = 5000;
  constexpr std::size_t size = 459;
  constexpr std::size_t wholeBuffer = 64 * 1024;
  disk_.Put("/bbs/EXTENDED.DAT", NumberedRecords(count, size));
  RecordFile file;
  ASSERT_EQ(file.Open(files_, "C:\\EXTENDED.DAT", size).code, 0);

  for (std::uint32_t k : {4999u, 17u, 2500u, 1000u, 3u, 4000u}) {
    disk_.ForgetReads();
    file.SeekRecord(k);
    const std::uint8_t* record = file.ReadRecord();
    ASSERT_EQ(NumberOf(record), k);
    ASSERT_TRUE(PatternIntact(record, k, size)) << "record " << k;
    ASSERT_EQ(disk_.Reads().size(), 1u) << "record " << k;
    EXPECT_EQ(disk_.Reads()[0].offset, static_cast<std::int64_t>(k) * static_cast<std::int64_t>(size));
    EXPECT_EQ(disk_.Reads()[0].count, size) << "record " << k;
  }

  // On in order from record 10 to the end.
  file.SeekRecord(9);
  file.ReadRecord();
  disk_.ForgetReads();
  for (std::uint32_t k = 10; k < count; ++k) {
    const std::uint8_t* record = file.ReadRecord();
    ASSERT_EQ(NumberOf(record), k);
    ASSERT_TRUE(PatternIntact(record, k, size)) << "record " << k;
  }
  std::int64_t next = 10 * static_cast<std::int64_t>(size);
  std::size_t largest = 0;
  for (const auto& read : disk_.Reads()) {
    EXPECT_GE(read.offset, next) << "bytes read twice";
    next = read.offset + static_cast<std::int64_t>(read.count);
    largest = std::max(largest, read.count);
  }
  EXPECT_EQ(largest, wholeBuffer);
  const std::size_t rest = (count - 10) * size;
  EXPECT_LE(disk_.Reads().size(), rest / wholeBuffer + 10) << "the window grows back to a whole buffer";

  // A file read from its start reads whole buffers at once.
  RecordFile dir;
  disk_.Put("/bbs/DATA/GAMES.DIR", NumberedRecords(3000, 146));
  ASSERT_EQ(dir.Open(files_, "C:\\DATA\\GAMES.DIR", 146).code, 0);
  disk_.ForgetReads();
  dir.ReadRecord();
  ASSERT_EQ(disk_.Reads().size(), 1u);
  EXPECT_EQ(disk_.Reads()[0].offset, 0);
  EXPECT_EQ(disk_.Reads()[0].count, wholeBuffer);
}

TEST_F(RecordFileTest, ARecordBeyondTheBytesIsReadPastTheEnd) {
  constexpr std::size_t size = 100;
  disk_.Put("/bbs/TAIL.DAT", NumberedRecords(2, size) + std::string(50, 'x'));
  RecordFile file;
  ASSERT_EQ(file.Open(files_, "C:\\TAIL.DAT", size).code, 0);
  EXPECT_EQ(file.RecordCount(), 2);
  file.ReadRecord();
  file.ReadRecord();
  EXPECT_FALSE(file.AtEnd()) << "the incomplete tail is not the end by the byte test";
  const RunEnd end = CatchRunEnd([&] { file.ReadRecord(); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.runtimeErrorLine, "Runtime error 100: read past the end of a file (C:\\TAIL.DAT)");

  // Positions before, at and far beyond the end all read past it.
  const std::int64_t outside[] = {-1, 3, std::numeric_limits<std::int64_t>::max() / 2,
                                  std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t number : outside) {
    SCOPED_TRACE(number);
    file.SeekRecord(number);
    EXPECT_EQ(CatchRunEnd([&] { file.ReadRecord(); }).exitCode, 100);
  }
  file.SeekByte(-5);
  EXPECT_EQ(CatchRunEnd([&] { file.ReadRecord(); }).exitCode, 100);
  // And the file still reads where it has records.
  file.SeekRecord(1);
  EXPECT_EQ(NumberOf(file.ReadRecord()), 1u);
}

TEST_F(RecordFileTest, AFileCutShortSinceItWasOpenedIsReadPastTheEnd) {
  disk_.Put("/bbs/GAMES.DIR", NumberedRecords(10, 146));
  RecordFile file;
  ASSERT_EQ(file.Open(files_, "C:\\GAMES.DIR", 146).code, 0);
  disk_.Put("/bbs/GAMES.DIR", NumberedRecords(3, 146));
  file.SeekRecord(5);
  EXPECT_EQ(CatchRunEnd([&] { file.ReadRecord(); }).exitCode, 100);
}

TEST_F(RecordFileTest, AnEmptyFileIsAtItsEnd) {
  disk_.Put("/bbs/EMPTY.DIR", "");
  RecordFile file;
  ASSERT_EQ(file.Open(files_, "C:\\EMPTY.DIR", 146).code, 0);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.RecordCount(), 0);
}

TEST_F(RecordFileTest, OpenResultsAreDosErrorNumbers) {
  disk_.Put("/bbs/RG/DATA/FBASES.DAT", NumberedRecords(1, 237));
  struct Case {
    const char* dosName;
    int result;
  };
  const Case cases[] = {
      {"C:\\RG\\DATA\\FBASES.DAT", 0},
      {"c:\\rg\\data\\fbases.dat", 0},
      {"C:\\RG\\DATA\\MISSING.DAT", 2},
      {"C:\\RG\\NODATA\\FBASES.DAT", 3},
      {"C:\\RG\\DATA\\FBASES.DAT\\X", 3},  // a file on the way
      {"C:\\RG\\DATA\\FBASES.DAT\\", 3},   // a file is no directory
      {"C:\\RG\\DATA", 5},                 // a directory is no file
      {"C:\\RG\\DATA\\", 5},
      {"Q:\\RG\\DATA\\FBASES.DAT", 3},  // no such drive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    RecordFile records;
    EXPECT_EQ(records.Open(files_, c.dosName, 237).code, c.result);
    EXPECT_EQ(records.IsOpen(), c.result == 0);
    TextReader text;
    EXPECT_EQ(text.Open(files_, c.dosName).code, c.result);
    EXPECT_EQ(text.IsOpen(), c.result == 0);
  }
  EXPECT_EQ(disk_.OpenFiles(), 0u) << "every file opened is closed again";
}

TEST_F(RecordFileTest, DiskFailuresAreIoErrorStopsWithTheirNumbers) {
  disk_.Put("/bbs/GAMES.DIR", NumberedRecords(3, 146));
  disk_.Fail(MemoryDisk::Operation::Open, "/bbs/LOCKED.DIR", 5);
  disk_.Put("/bbs/LOCKED.DIR", NumberedRecords(3, 146));
  RecordFile file;
  EXPECT_EQ(file.Open(files_, "C:\\LOCKED.DIR", 146).code, 5);

  ASSERT_EQ(file.Open(files_, "C:\\GAMES.DIR", 146).code, 0);
  disk_.Fail(MemoryDisk::Operation::Read, "/bbs/GAMES.DIR", 4);
  const RunEnd reading = CatchRunEnd([&] { file.ReadRecord(); });
  EXPECT_EQ(reading.exitCode, 4);
  EXPECT_EQ(reading.runtimeErrorLine, "Runtime error 4: too many open files (C:\\GAMES.DIR)");

  disk_.Fail(MemoryDisk::Operation::Close, "/bbs/GAMES.DIR", 5);
  EXPECT_EQ(CatchRunEnd([&] { file.Close(); }).exitCode, 5);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(disk_.OpenFiles(), 0u);
  // A closed file has no size to ask for.
  EXPECT_EQ(CatchRunEnd([&] { file.SizeBytes(); }).exitCode, 103);
}

TEST_F(RecordFileTest, OpeningAgainClosesTheFileBefore) {
  disk_.Put("/bbs/A.DAT", NumberedRecords(2, 10));
  disk_.Put("/bbs/B.DAT", NumberedRecords(4, 10));
  RecordFile file;
  ASSERT_EQ(file.Open(files_, "C:\\A.DAT", 10).code, 0);
  file.ReadRecord();
  ASSERT_EQ(file.Open(files_, "C:\\B.DAT", 10).code, 0);
  EXPECT_EQ(disk_.OpenFiles(), 1u);
  EXPECT_EQ(file.RecordCount(), 4);
  EXPECT_EQ(NumberOf(file.ReadRecord()), 0u) << "the new file reads from its start";
  EXPECT_EQ(file.Name(), "C:\\B.DAT");
}

}  // namespace
}  // namespace drvn::platform
