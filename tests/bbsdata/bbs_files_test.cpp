// The BBS's record files on a disk in memory under drive C: finding,
// opening, counting and reading RENEGADE.DAT, FBASES.DAT, .DIR files and
// EXTENDED.DAT, the download count the scan reads from a record's bytes, and
// the reads and disk failures that stop the run.
#include "bbsdata/bbs_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/dos_file_fixture.h"
#include "support/memory_board.h"

namespace drvn {
namespace {

using testing::BaseRecordBytes;
using testing::CatchRunEnd;
using testing::DirEntry;
using testing::DirRecordBytes;
using testing::ExtendedRecordBytes;
using testing::Junk;
using testing::MemoryDisk;
using testing::MemoryDrive;

// A .DIR record whose description tells its name, as the scan test reads it.
std::string DirBytes(const std::string& fileName, std::uint16_t downloads, std::int32_t extendedIndex) {
  return DirRecordBytes({fileName, "about " + fileName, downloads, extendedIndex});
}

// An EXTENDED.DAT record whose lines read "tag 1", "tag 2", ...
std::string ExtendedBytes(std::size_t lineCount, std::string_view tag) {
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < lineCount; ++k) lines.push_back(std::string(tag) + " " + std::to_string(k + 1));
  return ExtendedRecordBytes(lines, lineCount == 4);
}

class BbsFilesTest : public ::testing::Test {
 protected:
  MemoryDrive drive_{"/c"};  // C: is /c
};

TEST(WithBackslashText, AddsABackslashOnlyWhenMissing) {
  struct Case {
    const char* directory;
    const char* result;
  };
  const Case cases[] = {
      {"C:\\BBS\\DATA", "C:\\BBS\\DATA\\"},
      {"C:\\BBS\\DATA\\", "C:\\BBS\\DATA\\"},
      {"", "\\"},
      {"C:", "C:\\"},
      {"DATA/", "DATA/\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithBackslash(c.directory), c.result) << c.directory;
}

TEST_F(BbsFilesTest, OpensFindTheirFilesWithOrWithoutTheBackslash) {
  // Stored in lower case, as a copy from a DOS disk often is.
  drive_.disk.Put("/c/bbs/data/fbases.dat", BaseRecordBytes("GAMES"));
  drive_.disk.MakeDirectory("/c/bbs/Empty");
  struct Case {
    const char* dataDir;
    int result;
  };
  const Case cases[] = {
      {"C:\\BBS\\DATA", 0},  {"C:\\BBS\\DATA\\", 0}, {"c:\\Bbs\\Data", 0},
      {"C:\\BBS\\EMPTY", 2}, {"C:\\BBS\\NODATA", 3}, {"D:\\BBS\\DATA", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataDir);
    BaseFile bases;
    EXPECT_EQ(OpenBaseFile(bases, drive_.files, c.dataDir).code, c.result);
  }
}

TEST_F(BbsFilesTest, TheConfigRecordIsRecordZeroOfRenegadeDat) {
  drive_.disk.Put("/c/RG/RENEGADE.DAT",
                  testing::RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\") + Junk(9471));
  BbsConfigFile file;
  ASSERT_EQ(OpenBbsConfig(file, drive_.files, "C:\\RG").code, 0);
  BbsConfigRecord config;
  ReadBbsConfig(file, config);
  ReadBbsConfig(file, config);  // positions at record 0 each time
  EXPECT_EQ(config.dataDir.view(), "C:\\RG\\DATA\\");
  EXPECT_EQ(config.outputDir.view(), "C:\\RG\\MISC\\");
  CloseBbsConfig(file);
}

TEST_F(BbsFilesTest, AShortRenegadeDatIsReadPastTheEnd) {
  drive_.disk.Put("/c/RG/RENEGADE.DAT", Junk(9470));
  BbsConfigFile file;
  ASSERT_EQ(OpenBbsConfig(file, drive_.files, "C:\\RG\\").code, 0);
  BbsConfigRecord config;
  const platform::RunEnd end = CatchRunEnd([&] { ReadBbsConfig(file, config); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.runtimeErrorLine, "Runtime error 100: read past the end of a file (C:\\RG\\RENEGADE.DAT)");
}

TEST_F(BbsFilesTest, BasesAreCountedWholeAndReadByIndex) {
  drive_.disk.Put("/c/DATA/FBASES.DAT", BaseRecordBytes("GAMES") + BaseRecordBytes("UTILITIES") +
                                            BaseRecordBytes("text") + Junk(236));
  BaseFile file;
  ASSERT_EQ(OpenBaseFile(file, drive_.files, "C:\\DATA").code, 0);
  EXPECT_EQ(BaseCount(file), 3);
  BaseRecord base;
  ReadBaseRecord(file, base, 2);
  EXPECT_EQ(base.dirName.view(), "text");
  ReadBaseRecord(file, base, 0);
  EXPECT_EQ(base.dirName.view(), "GAMES");
  ReadBaseRecord(file, base, 1);
  EXPECT_EQ(base.dirName.view(), "UTILITIE");
  for (std::int16_t index : {std::int16_t{3}, std::int16_t{-1}, std::numeric_limits<std::int16_t>::min()}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(CatchRunEnd([&] { ReadBaseRecord(file, base, index); }).exitCode, 100);
  }
  CloseBaseFile(file);
}

TEST_F(BbsFilesTest, ADirFileIsScannedToItsEnd) {
  // Enough records to need several buffer fills.
  constexpr int count = 4000;
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    bytes +=
        DirBytes("F" + std::to_string(k) + ".ZIP", static_cast<std::uint16_t>(k * 17), k % 3 == 0 ? -1 : k);
  }
  drive_.disk.Put("/c/DATA/GAMES.DIR", bytes);
  DirFile file;
  ASSERT_EQ(OpenDirFile(file, drive_.files, "GAMES.DIR", "C:\\DATA\\").code, 0);
  EXPECT_EQ(DirRecordCount(file), count);
  int k = 0;
  DirRecord record;
  while (!DirAtEnd(file)) {
    ReadNextDirRecord(file, record);
    ASSERT_EQ(record.fileName.view(), "F" + std::to_string(k) + ".ZIP");
    ASSERT_EQ(record.description.view(), "about F" + std::to_string(k) + ".ZIP");
    ASSERT_EQ(record.downloads, static_cast<std::uint16_t>(k * 17));
    ASSERT_EQ(record.extendedIndex, k % 3 == 0 ? -1 : k);
    ++k;
  }
  EXPECT_EQ(k, count);
  CloseDirFile(file);
}

TEST_F(BbsFilesTest, RunsOfRecordsGiveTheFileAsSingleReadsWould) {
  // 4000 records of 146 bytes span several 64 KiB buffers, and 146 does not
  // divide the buffer: runs must end on whole records at every refill.
  constexpr int count = 4000;
  std::string bytes;
  for (int k = 0; k < count; ++k)
    bytes += DirBytes("R" + std::to_string(k), static_cast<std::uint16_t>(k), k);
  drive_.disk.Put("/c/DATA/RUNS.DIR", bytes);
  for (std::size_t maxRecords : {std::size_t{1}, std::size_t{7}, std::size_t{449}, std::size_t{4096}}) {
    SCOPED_TRACE(maxRecords);
    DirFile file;
    ASSERT_EQ(OpenDirFile(file, drive_.files, "RUNS.DIR", "C:\\DATA").code, 0);
    std::string read;
    while (!DirAtEnd(file)) {
      std::size_t got = 0;
      const std::uint8_t* run = ReadNextDirRecordRun(file, maxRecords, got);
      ASSERT_GE(got, 1u);
      ASSERT_LE(got, maxRecords);
      read.append(reinterpret_cast<const char*>(run), got * DirRecord::Size);
    }
    EXPECT_TRUE(read == bytes) << "runs gave " << read.size() / DirRecord::Size << " records";
  }
}

// The scan ranks a record by the count at offset 76 (two bytes, low byte
// first) before parsing it. Each record has other bytes around the count,
// so a read one byte off or in the wrong order gives another number.
TEST_F(BbsFilesTest, StoredDownloadsIsTheCountAtOffset76LowByteFirst) {
  struct Case {
    std::uint8_t at74to79[6];
    std::uint16_t downloads;
  };
  const Case cases[] = {
      {{0x11, 0x22, 0x34, 0x12, 0x56, 0x78}, 0x1234},
      {{0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF}, 0},
      {{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}, 65535},
      {{0x7F, 0x7F, 0x01, 0x00, 0x7F, 0x7F}, 1},
      {{0x01, 0x01, 0x00, 0x01, 0x01, 0x01}, 256},
      {{0x80, 0x80, 0x00, 0x80, 0x80, 0x80}, 32768},  // read as signed it would be negative
      {{0x00, 0x00, 0x80, 0x00, 0x00, 0x00}, 128},    // a sign-extended low byte would set the high one
  };
  std::string bytes;
  for (const Case& c : cases) {
    std::string record = Junk(DirRecord::Size, 9);
    for (std::size_t i = 0; i < 6; ++i) record[74 + i] = static_cast<char>(c.at74to79[i]);
    bytes += record;
  }
  drive_.disk.Put("/c/DATA/COUNTS.DIR", bytes);
  DirFile file;
  ASSERT_EQ(OpenDirFile(file, drive_.files, "COUNTS.DIR", "C:\\DATA").code, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.downloads);
    const std::uint8_t* record = ReadNextDirRecordBytes(file);
    EXPECT_EQ(StoredDownloads(record), c.downloads);
    // The parsed record must agree, or the scan would skip records that rank.
    EXPECT_EQ(ParseDirRecord(record).downloads, c.downloads);
  }
  EXPECT_TRUE(DirAtEnd(file));
}

TEST_F(BbsFilesTest, AnIncompleteDirTailIsNotTheEndAndStopsTheScan) {
  drive_.disk.Put("/c/DATA/UTILS.DIR", DirBytes("ONE.ZIP", 1, -1) + DirBytes("TWO.ZIP", 2, -1) + Junk(100));
  DirFile file;
  ASSERT_EQ(OpenDirFile(file, drive_.files, "UTILS.DIR", "C:\\DATA").code, 0);
  EXPECT_EQ(DirRecordCount(file), 2);
  DirRecord record;
  ReadNextDirRecord(file, record);
  ReadNextDirRecord(file, record);
  EXPECT_EQ(record.fileName.view(), "TWO.ZIP");
  EXPECT_FALSE(DirAtEnd(file));
  const platform::RunEnd end = CatchRunEnd([&] { ReadNextDirRecord(file, record); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.runtimeErrorLine, "Runtime error 100: read past the end of a file (C:\\DATA\\UTILS.DIR)");
}

TEST_F(BbsFilesTest, AnEmptyDirFileHasNoRecord) {
  drive_.disk.Put("/c/DATA/EMPTY.DIR", "");
  DirFile file;
  ASSERT_EQ(OpenDirFile(file, drive_.files, "EMPTY.DIR", "C:\\DATA").code, 0);
  EXPECT_TRUE(DirAtEnd(file));
  EXPECT_EQ(DirRecordCount(file), 0);
  DirFile missing;
  EXPECT_EQ(OpenDirFile(missing, drive_.files, "MISSING.DIR", "C:\\DATA").code, 2);
}

// What the disk refuses comes back as its DOS number: from an open for the
// caller to report, from a read or a close as the I/O-error stop naming the
// file.
TEST_F(BbsFilesTest, DiskFailuresComeBackAsTheirDosNumbers) {
  const std::string path = "/c/DATA/GAMES.DIR";
  struct Case {
    const char* what;
    MemoryDisk::Operation operation;
    int dosError;
  };
  const Case cases[] = {
      {"open refused", MemoryDisk::Operation::Open, 5},
      {"too many open files", MemoryDisk::Operation::Open, 4},
      {"read fails", MemoryDisk::Operation::Read, 100},
      {"read refused", MemoryDisk::Operation::Read, 5},
      {"close fails", MemoryDisk::Operation::Close, 103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    drive.disk.Put(path, DirBytes("A.ZIP", 1, -1));
    drive.disk.Fail(c.operation, path, c.dosError);
    DirFile file;
    const platform::DiskError opened = OpenDirFile(file, drive.files, "GAMES.DIR", "C:\\DATA");
    if (c.operation == MemoryDisk::Operation::Open) {
      EXPECT_EQ(opened.code, c.dosError);
      continue;
    }
    ASSERT_EQ(opened.code, 0);
    const platform::RunEnd end = CatchRunEnd([&] {
      DirRecord record;
      ReadNextDirRecord(file, record);
      CloseDirFile(file);
    });
    EXPECT_EQ(end.exitCode, c.dosError);
    EXPECT_NE(end.runtimeErrorLine.find("(C:\\DATA\\GAMES.DIR)"), std::string::npos) << end.runtimeErrorLine;
  }
}

TEST_F(BbsFilesTest, ExtendedRecordsAreReadByIndexInEitherFormat) {
  struct Case {
    ExtendedFormat format;
    std::size_t lineCount;
  };
  for (const Case& c : {Case{ExtendedFormat::NineLine, 9}, Case{ExtendedFormat::FourLine, 4}}) {
    SCOPED_TRACE(c.lineCount);
    drive_.disk.Put("/c/DATA/EXTENDED.DAT", ExtendedBytes(c.lineCount, "first") +
                                                ExtendedBytes(c.lineCount, "second") +
                                                ExtendedBytes(c.lineCount, "third"));
    ExtendedFile file;
    ASSERT_EQ(OpenExtendedFile(file, drive_.files, "C:\\DATA", c.format).code, 0);
    ExtendedRecord record;
    for (int index : {2, 0, 1, 2}) {
      ReadExtendedRecord(file, record, index);
      const char* tags[] = {"first", "second", "third"};
      for (std::size_t k = 0; k < 9; ++k) {
        const std::string expected =
            k < c.lineCount ? std::string(tags[index]) + " " + std::to_string(k + 1) : "";
        EXPECT_EQ(record.lines[k].view(), expected) << "record " << index << " line " << k + 1;
      }
    }
    CloseExtendedFile(file);
  }
}

TEST_F(BbsFilesTest, AnExtendedIndexOutsideTheFileReadsPastItsEnd) {
  drive_.disk.Put("/c/DATA/EXTENDED.DAT",
                  ExtendedBytes(9, "a") + ExtendedBytes(9, "b") + ExtendedBytes(9, "c"));
  struct Case {
    ExtendedFormat format;
    std::int32_t index;
  };
  const Case cases[] = {
      {ExtendedFormat::NineLine, 3},
      {ExtendedFormat::NineLine, -2},
      {ExtendedFormat::NineLine, std::numeric_limits<std::int32_t>::max()},
      {ExtendedFormat::NineLine, std::numeric_limits<std::int32_t>::min()},
      // 2^30 x 204 is 2^32 x 51: reckoned in 32 bits it would come back to
      // offset 0 and read record 0.
      {ExtendedFormat::FourLine, 1 << 30},
      {ExtendedFormat::FourLine, -(1 << 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ExtendedFile file;
    ASSERT_EQ(OpenExtendedFile(file, drive_.files, "C:\\DATA", c.format).code, 0);
    ExtendedRecord record;
    const platform::RunEnd end = CatchRunEnd([&] { ReadExtendedRecord(file, record, c.index); });
    EXPECT_EQ(end.exitCode, 100);
    EXPECT_EQ(end.runtimeErrorLine,
              "Runtime error 100: read past the end of a file (C:\\DATA\\EXTENDED.DAT)");
    CloseExtendedFile(file);
  }
}

}  // namespace
}  // namespace drvn
