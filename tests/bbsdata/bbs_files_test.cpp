// The BBS's record files on a scratch BBS under drive C: finding, opening,
// counting and reading RENEGADE.DAT, FBASES.DAT, .DIR files and
// EXTENDED.DAT, and the reads that stop the run.
#include "bbsdata/bbs_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "support/dos_file_fixture.h"

namespace drvn {
namespace {

using drvn::testing::CatchRunEnd;
using drvn::testing::ScratchTree;

std::string Junk(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(0xE0 + i % 16);
  return bytes;
}

void PutText(std::string& bytes, std::size_t offset, std::string_view text) {
  bytes[offset] = static_cast<char>(text.size());
  bytes.replace(offset + 1, text.size(), text);
}

void PutLittleEndian(std::string& bytes, std::size_t offset, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string BaseBytes(std::string_view dirName) {
  std::string record = Junk(237);
  PutText(record, 41, dirName);
  return record;
}

std::string DirBytes(std::string_view fileName, std::uint16_t downloads, std::int32_t extendedIndex) {
  std::string record = Junk(146);
  PutText(record, 0, fileName);
  PutText(record, 13, std::string("about ") + std::string(fileName));
  PutLittleEndian(record, 76, downloads, 2);
  PutLittleEndian(record, 131, static_cast<std::uint32_t>(extendedIndex), 4);
  return record;
}

std::string ExtendedBytes(std::size_t lineCount, std::string_view tag) {
  std::string record = Junk(51 * lineCount);
  for (std::size_t k = 0; k < lineCount; ++k)
    PutText(record, 51 * k, std::string(tag) + " " + std::to_string(k + 1));
  return record;
}

class BbsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::MapDrive('C', tree_.path()); }
  void TearDown() override {
    CloseBbsConfig();
    CloseBaseFile();
    CloseDirFile();
    CloseExtendedFile(ExtendedFormat::NineLine);
    CloseExtendedFile(ExtendedFormat::FourLine);
    platform::ClearDriveMap();
  }

  ScratchTree tree_;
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
  tree_.Put("bbs/data/fbases.dat", BaseBytes("GAMES"));
  tree_.MakeDir("bbs/Empty");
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
    EXPECT_EQ(OpenBaseFile(c.dataDir), c.result);
    CloseBaseFile();
  }
}

TEST_F(BbsFilesTest, TheConfigRecordIsRecordZeroOfRenegadeDat) {
  std::string record = Junk(9471);
  PutText(record, 0, "C:\\RG\\DATA\\");
  PutText(record, 41, "C:\\RG\\MISC\\");
  tree_.Put("RG/RENEGADE.DAT", record + Junk(9471));
  ASSERT_EQ(OpenBbsConfig("C:\\RG"), 0);
  BbsConfigRecord config;
  ReadBbsConfig(config);
  ReadBbsConfig(config);  // positions at record 0 each time
  EXPECT_EQ(config.dataDir.view(), "C:\\RG\\DATA\\");
  EXPECT_EQ(config.outputDir.view(), "C:\\RG\\MISC\\");
}

TEST_F(BbsFilesTest, AShortRenegadeDatIsReadPastTheEnd) {
  tree_.Put("RG/RENEGADE.DAT", Junk(9470));
  ASSERT_EQ(OpenBbsConfig("C:\\RG\\"), 0);
  BbsConfigRecord config;
  const platform::RunEnd end = CatchRunEnd([&] { ReadBbsConfig(config); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.runtimeErrorLine, "Runtime error 100: read past the end of a file (C:\\RG\\RENEGADE.DAT)");
}

TEST_F(BbsFilesTest, BasesAreCountedWholeAndReadByIndex) {
  tree_.Put("DATA/FBASES.DAT", BaseBytes("GAMES") + BaseBytes("UTILITIES") + BaseBytes("text") + Junk(236));
  ASSERT_EQ(OpenBaseFile("C:\\DATA"), 0);
  EXPECT_EQ(BaseCount(), 3);
  BaseRecord base;
  ReadBaseRecord(base, 2);
  EXPECT_EQ(base.dirName.view(), "text");
  ReadBaseRecord(base, 0);
  EXPECT_EQ(base.dirName.view(), "GAMES");
  ReadBaseRecord(base, 1);
  EXPECT_EQ(base.dirName.view(), "UTILITIE");
  for (std::int16_t index : {std::int16_t{3}, std::int16_t{-1}, std::numeric_limits<std::int16_t>::min()}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(CatchRunEnd([&] { ReadBaseRecord(base, index); }).exitCode, 100);
  }
}

TEST_F(BbsFilesTest, ADirFileIsScannedToItsEnd) {
  // Enough records to need several buffer fills.
  constexpr int count = 4000;
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    bytes +=
        DirBytes("F" + std::to_string(k) + ".ZIP", static_cast<std::uint16_t>(k * 17), k % 3 == 0 ? -1 : k);
  }
  tree_.Put("DATA/GAMES.DIR", bytes);
  ASSERT_EQ(OpenDirFile("GAMES.DIR", "C:\\DATA\\"), 0);
  EXPECT_EQ(DirRecordCount(), count);
  int k = 0;
  DirRecord record;
  while (!DirAtEnd()) {
    ReadNextDirRecord(record);
    ASSERT_EQ(record.fileName.view(), "F" + std::to_string(k) + ".ZIP");
    ASSERT_EQ(record.description.view(), "about F" + std::to_string(k) + ".ZIP");
    ASSERT_EQ(record.downloads, static_cast<std::uint16_t>(k * 17));
    ASSERT_EQ(record.extendedIndex, k % 3 == 0 ? -1 : k);
    ++k;
  }
  EXPECT_EQ(k, count);
}

TEST_F(BbsFilesTest, AnIncompleteDirTailIsNotTheEndAndStopsTheScan) {
  tree_.Put("DATA/UTILS.DIR", DirBytes("ONE.ZIP", 1, -1) + DirBytes("TWO.ZIP", 2, -1) + Junk(100));
  ASSERT_EQ(OpenDirFile("UTILS.DIR", "C:\\DATA"), 0);
  EXPECT_EQ(DirRecordCount(), 2);
  DirRecord record;
  ReadNextDirRecord(record);
  ReadNextDirRecord(record);
  EXPECT_EQ(record.fileName.view(), "TWO.ZIP");
  EXPECT_FALSE(DirAtEnd());
  const platform::RunEnd end = CatchRunEnd([&] { ReadNextDirRecord(record); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.runtimeErrorLine, "Runtime error 100: read past the end of a file (C:\\DATA\\UTILS.DIR)");
}

TEST_F(BbsFilesTest, AnEmptyDirFileHasNoRecord) {
  tree_.Put("DATA/EMPTY.DIR", "");
  ASSERT_EQ(OpenDirFile("EMPTY.DIR", "C:\\DATA"), 0);
  EXPECT_TRUE(DirAtEnd());
  EXPECT_EQ(DirRecordCount(), 0);
  EXPECT_EQ(OpenDirFile("MISSING.DIR", "C:\\DATA"), 2);
}

TEST_F(BbsFilesTest, ExtendedRecordsAreReadByIndexInEitherFormat) {
  struct Case {
    ExtendedFormat format;
    std::size_t lineCount;
  };
  for (const Case& c : {Case{ExtendedFormat::NineLine, 9}, Case{ExtendedFormat::FourLine, 4}}) {
    SCOPED_TRACE(c.lineCount);
    tree_.Put("DATA/EXTENDED.DAT", ExtendedBytes(c.lineCount, "first") +
                                       ExtendedBytes(c.lineCount, "second") +
                                       ExtendedBytes(c.lineCount, "third"));
    ASSERT_EQ(OpenExtendedFile("C:\\DATA", c.format), 0);
    ExtendedRecord record;
    for (int index : {2, 0, 1, 2}) {
      ReadExtendedRecord(record, index, c.format);
      const char* tags[] = {"first", "second", "third"};
      for (std::size_t k = 0; k < 9; ++k) {
        const std::string expected =
            k < c.lineCount ? std::string(tags[index]) + " " + std::to_string(k + 1) : "";
        EXPECT_EQ(record.lines[k].view(), expected) << "record " << index << " line " << k + 1;
      }
    }
    CloseExtendedFile(c.format);
  }
}

TEST_F(BbsFilesTest, AnExtendedIndexOutsideTheFileReadsPastItsEnd) {
  tree_.Put("DATA/EXTENDED.DAT", ExtendedBytes(9, "a") + ExtendedBytes(9, "b") + ExtendedBytes(9, "c"));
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
    ASSERT_EQ(OpenExtendedFile("C:\\DATA", c.format), 0);
    ExtendedRecord record;
    const platform::RunEnd end = CatchRunEnd([&] { ReadExtendedRecord(record, c.index, c.format); });
    EXPECT_EQ(end.exitCode, 100);
    EXPECT_EQ(end.runtimeErrorLine,
              "Runtime error 100: read past the end of a file (C:\\DATA\\EXTENDED.DAT)");
    CloseExtendedFile(c.format);
  }
}

}  // namespace
}  // namespace drvn
