// The BBS's record layouts parsed from bytes placed by hand at their offsets,
// with junk in every byte the program must not read.
#include "bbsdata/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace drvn {
namespace {

// A record of the given size filled with junk that is never a plausible
// length byte or text, so a field read from the wrong place shows.
std::vector<std::uint8_t> JunkRecord(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0xE0 + i % 16);
  return bytes;
}

void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint8_t lengthByte,
             std::string_view text) {
  bytes[offset] = lengthByte;
  for (std::size_t i = 0; i < text.size(); ++i) bytes[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, std::string_view text) {
  PutText(bytes, offset, static_cast<std::uint8_t>(text.size()), text);
}

TEST(DirRecordLayout, FieldsComeFromTheirOffsets) {
  std::vector<std::uint8_t> bytes = JunkRecord(DirRecord::Size);
  PutText(bytes, 0, "GAME.ZIP");
  PutText(bytes, 13, "|10A fine game");
  bytes[76] = 0x39;  // 12345 = 3039h, low byte first
  bytes[77] = 0x30;
  bytes[131] = 0x07;
  bytes[132] = 0x01;
  bytes[133] = 0x00;
  bytes[134] = 0x00;
  const DirRecord record = ParseDirRecord(bytes.data());
  EXPECT_EQ(record.fileName.view(), "GAME.ZIP");
  EXPECT_EQ(record.description.view(), "|10A fine game");
  EXPECT_EQ(record.downloads, 12345);
  EXPECT_EQ(record.extendedIndex, 263);
}

TEST(DirRecordLayout, DownloadsAreUnsignedAndTheIndexSigned) {
  struct Case {
    std::uint8_t downloads[2];
    std::uint16_t expectedDownloads;
    std::uint8_t index[4];
    std::int32_t expectedIndex;
  };
  const Case cases[] = {
      {{0x00, 0x00}, 0, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {{0xFF, 0xFF}, 65535, {0xFE, 0xFF, 0xFF, 0xFF}, -2},
      {{0x00, 0x80}, 32768, {0x00, 0x00, 0x00, 0x80}, std::numeric_limits<std::int32_t>::min()},
      {{0xFF, 0x7F}, 32767, {0xFF, 0xFF, 0xFF, 0x7F}, std::numeric_limits<std::int32_t>::max()},
      {{0x01, 0x00}, 1, {0x00, 0x00, 0x00, 0x00}, 0},
      {{0x00, 0x01}, 256, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedIndex);
    std::vector<std::uint8_t> bytes = JunkRecord(DirRecord::Size);
    bytes[76] = c.downloads[0];
    bytes[77] = c.downloads[1];
    for (std::size_t i = 0; i < 4; ++i) bytes[131 + i] = c.index[i];
    const DirRecord record = ParseDirRecord(bytes.data());
    EXPECT_EQ(record.downloads, c.expectedDownloads);
    EXPECT_EQ(record.extendedIndex, c.expectedIndex);
  }
}

TEST(DirRecordLayout, ALengthByteBeyondTheCapacityIsTheCapacity) {
  std::vector<std::uint8_t> bytes = JunkRecord(DirRecord::Size);
  PutText(bytes, 0, 200, "ABCDEFGHIJKL");  // 12 characters, then the description's length byte
  PutText(bytes, 13, 255, std::string(60, 'd'));
  const DirRecord record = ParseDirRecord(bytes.data());
  EXPECT_EQ(record.fileName.view(), "ABCDEFGHIJKL");
  EXPECT_EQ(record.description.view(), std::string(60, 'd'));
}

TEST(BbsConfigLayout, DataAndOutputDirectories) {
  std::vector<std::uint8_t> bytes = JunkRecord(BbsConfigRecord::Size);
  PutText(bytes, 0, "C:\\RG\\DATA\\");
  PutText(bytes, 41, "C:\\RG\\MISC\\");
  const BbsConfigRecord record = ParseBbsConfig(bytes.data());
  EXPECT_EQ(record.dataDir.view(), "C:\\RG\\DATA\\");
  EXPECT_EQ(record.outputDir.view(), "C:\\RG\\MISC\\");
}

TEST(BbsConfigLayout, OutputDirTakesAsManyCharactersAsItsLengthByteGives) {
  std::vector<std::uint8_t> bytes = JunkRecord(BbsConfigRecord::Size);
  const std::string longDir = std::string(250, 'o') + "\\END\\";  // 255 characters
  PutText(bytes, 0, 77, std::string(40, 'p'));                    // a damaged length byte: the capacity
  PutText(bytes, 41, longDir);
  const BbsConfigRecord record = ParseBbsConfig(bytes.data());
  EXPECT_EQ(record.dataDir.view(), std::string(40, 'p'));
  EXPECT_EQ(record.outputDir.view(), longDir);
}

TEST(BaseRecordLayout, DirNameIsCutToEightCharacters) {
  struct Case {
    std::uint8_t lengthByte;
    std::string stored;
    std::string dirName;
  };
  const Case cases[] = {
      {5, "GAMES", "GAMES"},           {8, "UTILITY1", "UTILITY1"}, {12, "GAMESANDMORE", "GAMESAND"},
      {255, "ABCDEFGHIJ", "ABCDEFGH"}, {4, "util", "util"},         {0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<std::uint8_t> bytes = JunkRecord(BaseRecord::Size);
    PutText(bytes, 41, c.lengthByte, c.stored);
    EXPECT_EQ(ParseBaseRecord(bytes.data()).dirName.view(), c.dirName);
  }
}

TEST(ExtendedRecordLayout, NineLinesAtStridesOf51) {
  std::vector<std::uint8_t> bytes = JunkRecord(ExtendedRecord::NineLineSize);
  for (std::size_t k = 0; k < 9; ++k) PutText(bytes, 51 * k, "line " + std::to_string(k + 1));
  PutText(bytes, 51 * 8, 200, std::string(50, 'z'));  // a damaged last length byte
  const ExtendedRecord record = ParseExtendedRecord(bytes.data(), ExtendedFormat::NineLine);
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(record.lines[k].view(), "line " + std::to_string(k + 1));
  EXPECT_EQ(record.lines[8].view(), std::string(50, 'z'));
}

TEST(ExtendedRecordLayout, FourLinesLeaveTheOtherFiveEmpty) {
  // Bytes past the four-line record hold text that must not be taken.
  std::vector<std::uint8_t> bytes = JunkRecord(ExtendedRecord::NineLineSize);
  for (std::size_t k = 0; k < 9; ++k) PutText(bytes, 51 * k, "line " + std::to_string(k + 1));
  const ExtendedRecord record = ParseExtendedRecord(bytes.data(), ExtendedFormat::FourLine);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(record.lines[k].view(), "line " + std::to_string(k + 1));
  for (std::size_t k = 4; k < 9; ++k) EXPECT_TRUE(record.lines[k].empty()) << "line " << k + 1;
}

}  // namespace
}  // namespace drvn
