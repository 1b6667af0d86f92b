// The BBS's record layouts parsed from bytes placed by hand at their offsets,
// with junk in every byte the program must not read.
#include "bbsdata/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/bbs_fixture.h"

namespace drvn {
namespace {

// A record of the given size filled with junk that is never a plausible
// length byte or text, so a field read from the wrong place shows.
std::vector<std::uint8_t> JunkRecord(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // The value depends on the position, so a field read one byte too early or late gives other
  // bytes. Each is 224 or more: taken for a length byte, it is over the capacities of 8 to 60
  // characters and brings back a whole field of junk instead of an empty text.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0xE0 + i % 16);
  return bytes;
}

// The length byte is given apart from the text so that a case can store one that says more than
// the text holds. Only these bytes change; the rest of the field stays junk, which shows whether
// the parser stops at the length. The caller must leave room for offset + 1 + text.size() bytes,
// as nothing here checks it.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint8_t lengthByte,
             std::string_view text) {
  bytes[offset] = lengthByte;
  for (std::size_t i = 0; i < text.size(); ++i) bytes[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

// The length byte is the text's own size, so the text may have at most 255 characters; 256 would
// be stored as 0.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, std::string_view text) {
  PutText(bytes, offset, static_cast<std::uint8_t>(text.size()), text);
}

// A little-endian number of `size` bytes.
void PutNumber(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, std::size_t size) {
  // The lowest byte goes first: 0x0123 in two bytes is stored as 23h, 01h. A size over 4 would
  // shift a 32-bit value by its full width, which C++ leaves undefined.
  for (std::size_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each field holds less than its capacity, so junk follows each text and the views must end where
// the length bytes say. The |10 in the description must come through as stored, not taken out or
// translated.
TEST(DirRecordLayout, FieldsComeFromTheirOffsets) {
  std::vector<std::uint8_t> bytes = JunkRecord(DirRecord::Size);
  PutText(bytes, 0, "GAME.ZIP");
  PutText(bytes, 13, "|10A fine game");
  bytes[76] = 0x39;  // 12345 = 3039h, low byte first
  bytes[77] = 0x30;
  // The four bytes 07 01 00 00 are 0107h, which is 263. With a value over 255, a parser that reads
  // only the first byte gives 7 and fails.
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

// The two numbers next to the sign bit are tried in both fields. Read as signed, a count of 32768
// would turn negative; read as unsigned, the index -1 would become a huge record number.
TEST(DirRecordLayout, DownloadsAreUnsignedAndTheIndexSigned) {
  struct Case {
    std::uint8_t downloads[2];
    std::uint16_t expectedDownloads;
    std::uint8_t index[4];
    std::int32_t expectedIndex;
  };
  // The last index has four different bytes, so a wrong byte order cannot give the right value by
  // chance. The count 256 does the same for the two bytes of the downloads, which would read as 1
  // if swapped.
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
    // The bytes are copied one by one rather than through a number, so the test's own conversion
    // cannot hide a mistake in the parser's.
    for (std::size_t i = 0; i < 4; ++i) bytes[131 + i] = c.index[i];
    const DirRecord record = ParseDirRecord(bytes.data());
    EXPECT_EQ(record.downloads, c.expectedDownloads);
    EXPECT_EQ(record.extendedIndex, c.expectedIndex);
  }
}

// A damaged length byte is bounded, not refused: the record still gives a name and a description.
// Without the bound, the name's 200 would run on through the description and the fields behind it.
TEST(DirRecordLayout, ALengthByteBeyondTheCapacityIsTheCapacity) {
  std::vector<std::uint8_t> bytes = JunkRecord(DirRecord::Size);
  PutText(bytes, 0, 200, "ABCDEFGHIJKL");  // 12 characters, then the description's length byte
  // The 60 characters fill offsets 14 to 73, the whole field. The byte at 74 is junk, so taking
  // even one character too many fails the comparison.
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

// The two paths are bounded differently. The data path stops at 40 characters, where the next
// field begins, while the output path at 41 is taken at any length its byte can give, up to 255.
TEST(BbsConfigLayout, OutputDirTakesAsManyCharactersAsItsLengthByteGives) {
  std::vector<std::uint8_t> bytes = JunkRecord(BbsConfigRecord::Size);
  // The distinct ending proves that the last five characters arrive too; a text of one repeated
  // letter would show only its length.
  const std::string longDir = std::string(250, 'o') + "\\END\\";  // 255 characters
  PutText(bytes, 0, 77, std::string(40, 'p'));                    // a damaged length byte: the capacity
  PutText(bytes, 41, longDir);
  const BbsConfigRecord record = ParseBbsConfig(bytes.data());
  EXPECT_EQ(record.dataDir.view(), std::string(40, 'p'));
  EXPECT_EQ(record.outputDir.view(), longDir);
}

// The length byte may say more than eight and the stored text may go on, but the name ends at
// eight: 12 with GAMESANDMORE gives GAMESAND. The lower-case case shows that letters are not
// changed, and the zero length that the junk behind it is not read.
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

// A line takes one length byte and 50 characters, so nine lines take 9 * 51 = 459 bytes with
// nothing between them.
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

// The three layouts' file records, each field placed by hand where that
// release stores it. The description's length byte says more than the
// stored field holds, so a parser that trusts it reads the next field.
TEST(DirRecordLayouts, FieldsComeFromEachLayoutsOffsets) {
  struct Case {
    BbsLayout layout;
    std::size_t size;
    std::size_t descriptionCapacity;
    std::size_t downloadsAt;
    std::size_t downloadsSize;
    std::uint32_t downloads;
    std::size_t extendedAt;
    std::size_t extendedLengthAt;  // 0: the layout has none
    std::size_t flagsAt;
  };
  const Case cases[] = {
      {BbsLayout::Dos1996, 146, 60, 76, 2, 54321, 131, 0, 135},
      {BbsLayout::Dos2000, 148, 60, 76, 2, 40000, 133, 0, 137},
      {BbsLayout::Line1x, 124, 50, 66, 4, 0x00123456, 117, 121, 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.layout)));
    std::vector<std::uint8_t> bytes = JunkRecord(c.size);
    PutText(bytes, 0, "GAME.ZIP");
    PutText(bytes, 13, static_cast<std::uint8_t>(c.descriptionCapacity + 10),
            std::string(c.descriptionCapacity, 'd'));
    PutNumber(bytes, c.downloadsAt, c.downloads, c.downloadsSize);
    PutNumber(bytes, c.extendedAt, 0x00010203, 4);
    if (c.extendedLengthAt != 0) PutNumber(bytes, c.extendedLengthAt, 0x0123, 2);
    bytes[c.flagsAt] = 0x5A;

    DirRecord record;
    record.extendedOffset = 77;  // a reused record: every field is set again
    record.extendedLength = 77;
    record.flags = 0x77;
    ParseDirRecord(bytes.data(), record, c.layout);
    EXPECT_EQ(record.flags, 0x5A);
    EXPECT_EQ(record.fileName.view(), "GAME.ZIP");
    EXPECT_EQ(record.description.view(), std::string(c.descriptionCapacity, 'd'));
    EXPECT_EQ(record.downloads, c.downloads);
    EXPECT_EQ(StoredDownloads(bytes.data(), c.layout), c.downloads);
    if (c.extendedLengthAt == 0) {
      EXPECT_EQ(record.extendedIndex, 0x00010203);
      EXPECT_EQ(record.extendedOffset, -1);
      EXPECT_EQ(record.extendedLength, 0);
    } else {
      EXPECT_EQ(record.extendedIndex, -1) << "the 1.20 line has no EXTENDED.DAT record number";
      EXPECT_EQ(record.extendedOffset, 0x00010203);
      EXPECT_EQ(record.extendedLength, 0x0123);
    }
  }
}

// The uploader's name, a string[36] where each release keeps it: after the
// uploader's number, at 83 in both DOS layouts (its 37 bytes end where the
// date begins, 120) and at 76 in the 1.x line. The bytes on either side are
// texts too, so a name read from one byte off shows; a length byte beyond
// 36 is 36. It is parsed from the record's bytes only when asked for.
TEST(DirRecordLayouts, TheUploadersNameFromEachLayoutsOffset) {
  struct Case {
    BbsLayout layout;
    std::size_t size;
    std::size_t uploaderAt;
  };
  const Case cases[] = {
      {BbsLayout::Dos1996, 146, 83},
      {BbsLayout::Dos2000, 148, 83},
      {BbsLayout::Line1x, 124, 76},
  };
  const std::string name = "Alexey Pajitnov of the Dorodnitsyn C";  // 36 characters
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.layout)));
    std::vector<std::uint8_t> bytes = JunkRecord(c.size);
    PutText(bytes, c.uploaderAt - 2, 1, "N");  // the uploader's number, read as a text
    PutText(bytes, c.uploaderAt, 40, name + "XXX");
    DirRecord record;
    ParseDirRecord(bytes.data(), record, c.layout);
    EXPECT_EQ(UploaderOf(record).view(), name);
    PutText(bytes, c.uploaderAt, "Sysop");
    EXPECT_EQ(UploaderOf(record).view(), "Sysop") << "read from the bytes when asked for";
    PutText(bytes, c.uploaderAt, "");
    EXPECT_EQ(UploaderOf(record).view(), "");
  }
  EXPECT_EQ(UploaderOf(DirRecord{}).view(), "") << "a record not parsed from bytes names none";
}

// The status flags, one byte where each release keeps the set: bit 0 alone
// says "not validated"; offline (bit 1), resume later (bit 2) and the rest
// leave a file validated. The bytes beside the flags hold the opposite bit
// 0, so a flag read one byte off shows.
TEST(DirRecordLayouts, TheStatusFlagsTellAFileNotValidatedInEachLayout) {
  struct Layout {
    BbsLayout layout;
    std::size_t size;
    std::size_t flagsAt;
  };
  const Layout layouts[] = {
      {BbsLayout::Dos1996, 146, 135}, {BbsLayout::Dos2000, 148, 137}, {BbsLayout::Line1x, 124, 123}};
  struct Case {
    const char* what;
    std::uint8_t stored;
    bool validated;
  };
  const Case cases[] = {
      {"no flag", 0x00, true},
      {"not validated", 0x01, false},
      {"offline, to be asked for", 0x02, true},
      {"resume later", 0x04, true},
      {"hatched", 0x08, true},
      {"the 1.x line's uploader credited", 0x10, true},
      {"not validated and resume later", 0x05, false},
      {"every flag but not validated", 0xFE, true},
      {"every flag", 0xFF, false},
  };
  for (const Layout& l : layouts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(LayoutName(l.layout)) + ": " + c.what);
      std::vector<std::uint8_t> bytes = JunkRecord(l.size);
      PutText(bytes, 0, "GAME.ZIP");
      const auto beside = static_cast<std::uint8_t>(c.validated ? 0x01 : 0x00);
      bytes[l.flagsAt - 1] = beside;
      if (l.flagsAt + 1 < l.size) bytes[l.flagsAt + 1] = beside;
      bytes[l.flagsAt] = c.stored;
      const DirRecord record = ParseDirRecord(bytes.data(), l.layout);
      EXPECT_EQ(record.flags, c.stored);
      EXPECT_EQ(record.IsValidated(), c.validated);
      EXPECT_EQ(Describe(l.layout).fileFlagsOffset, l.flagsAt);
    }
  }
}

// Calling the parser or StoredDownloads without a layout must mean the 1996-99 one. Changing that
// default would silently move the fields for callers that name no layout.
TEST(DirRecordLayouts, The1996ParserIsThe1996Layout) {
  std::vector<std::uint8_t> bytes = JunkRecord(146);
  PutText(bytes, 0, "A.ZIP");
  PutText(bytes, 13, "text");
  PutNumber(bytes, 76, 65535, 2);
  PutNumber(bytes, 131, 9, 4);
  const DirRecord old = ParseDirRecord(bytes.data());
  const DirRecord layout = ParseDirRecord(bytes.data(), BbsLayout::Dos1996);
  EXPECT_EQ(old.fileName, layout.fileName);
  EXPECT_EQ(old.description, layout.description);
  EXPECT_EQ(old.downloads, 65535u);
  EXPECT_EQ(layout.downloads, 65535u);
  EXPECT_EQ(StoredDownloads(bytes.data()), 65535);
  EXPECT_EQ(old.extendedIndex, 9);
  EXPECT_EQ(layout.extendedIndex, 9);
  EXPECT_EQ(old.extendedOffset, -1);
}

// The 1.20 line stores a signed 32-bit count; below zero it can only be
// damage, and a damaged count must not rank a file first.
TEST(DirRecordLayouts, The120CountIsSignedAndANegativeOneIsNoDownloads) {
  struct Case {
    std::uint32_t stored;
    DownloadCount downloads;
  };
  // 65536 tells a 32-bit read from a 16-bit one, which would give 0. 0x7FFFFFFF is the largest
  // count kept; one more sets the sign bit and counts as no downloads.
  const Case cases[] = {
      {0, 0},          {65535, 65535}, {65536, 65536}, {0x7FFFFFFF, 2147483647}, {0xFFFFFFFF, 0},  // -1
      {0x80000000, 0},  // the most negative
      {0xFFFF0000, 0},  // would be 0 if only 16 bits were read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<std::uint8_t> bytes = JunkRecord(124);
    PutNumber(bytes, 66, c.stored, 4);
    // The negative count must become 0 on both ways of reading it, or a file would count
    // differently depending on which one was used.
    EXPECT_EQ(ParseDirRecord(bytes.data(), BbsLayout::Line1x).downloads, c.downloads);
    EXPECT_EQ(StoredDownloads(bytes.data(), BbsLayout::Line1x), c.downloads);
  }
}

TEST(BbsConfigLayouts, DirectoriesComeFromEachLayoutsOffsets) {
  struct Case {
    BbsLayout layout;
    std::size_t size;
    std::size_t dataDirAt;
    std::size_t outputDirAt;
  };
  // In each layout the second path starts 41 bytes after the first, one length byte and 40
  // characters: 0 and 41, or 275 and 316. The damaged length of 60 would therefore run on into the
  // output path if it were believed.
  const Case cases[] = {
      {BbsLayout::Dos1996, 9471, 0, 41},
      {BbsLayout::Dos2000, 9473, 0, 41},
      {BbsLayout::Line1x, 11401, 275, 316},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.layout)));
    std::vector<std::uint8_t> bytes = JunkRecord(c.size);
    PutText(bytes, c.dataDirAt, 60, std::string(40, 'D'));  // a damaged length byte: the capacity
    PutText(bytes, c.outputDirAt, "C:\\RG\\MISC\\");
    const BbsConfigRecord record = ParseBbsConfig(bytes.data(), c.layout);
    EXPECT_EQ(record.dataDir.view(), std::string(40, 'D'));
    EXPECT_EQ(record.outputDir.view(), "C:\\RG\\MISC\\");
  }
}

// The BBS's name follows the paths: the nine of the DOS releases, the
// fourteen of the 1.20 line. Its length byte is bounded by its 40
// characters.
TEST(BbsConfigLayouts, TheBbsNameFromEachLayoutsOffset) {
  struct Case {
    BbsLayout layout;
    std::size_t size;
    std::size_t nameAt;
  };
  // In the DOS layouts nine paths of 41 bytes come first, and 9 * 41 = 369.
  const Case cases[] = {
      {BbsLayout::Dos1996, 9471, 369},
      {BbsLayout::Dos2000, 9473, 369},
      {BbsLayout::Line1x, 11401, 808},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.layout)));
    std::vector<std::uint8_t> bytes = JunkRecord(c.size);
    PutText(bytes, c.nameAt, "|12The |14Lost Byte");
    EXPECT_EQ(ParseBbsConfig(bytes.data(), c.layout).bbsName.view(), "|12The |14Lost Byte");
    // The same record is used again with the name written over. "past" lies just behind the 40
    // characters, so a bound that is too wide brings back some of its letters.
    PutText(bytes, c.nameAt, 200, std::string(40, 'N') + "past");
    EXPECT_EQ(ParseBbsConfig(bytes.data(), c.layout).bbsName.view(), std::string(40, 'N'));
  }
}

TEST(BaseRecordLayouts, DirNameAt41InEveryLayout) {
  struct Case {
    BbsLayout layout;
    std::size_t size;
  };
  for (const Case& c :
       {Case{BbsLayout::Dos1996, 237}, Case{BbsLayout::Dos2000, 237}, Case{BbsLayout::Line1x, 221}}) {
    SCOPED_TRACE(std::string(LayoutName(c.layout)));
    std::vector<std::uint8_t> bytes = JunkRecord(c.size);
    PutText(bytes, 0, "Games and more games");  // the area's name, not its file
    PutText(bytes, 41, "GAMES");
    EXPECT_EQ(ParseBaseRecord(bytes.data(), c.layout).dirName.view(), "GAMES");
  }
}

TEST(LayoutChoice, EachReleasesConfigSizeTellsItsLayout) {
  struct Case {
    std::int64_t size;
    std::optional<BbsLayout> layout;
  };
  // The known sizes are single values, not ranges: 9472 lies between two of them and 11472 between
  // two others, and neither is accepted. A size from a new release must be added by itself.
  const Case cases[] = {
      {9471, BbsLayout::Dos1996},
      {9473, BbsLayout::Dos2000},
      {9499, BbsLayout::Dos2000},  // as reported from boards
      {11392, BbsLayout::Line1x},  // 1.19, the 1.20 alpha, the first 1.25
      {11422, BbsLayout::Line1x},  // 1.25
      {11471, BbsLayout::Line1x},  // 1.25
      {11473, BbsLayout::Line1x},  // 1.30 to 1.40
      {11401, BbsLayout::Line1x},  // the 1.20a fork
      {11404, BbsLayout::Line1x},
      {11407, BbsLayout::Line1x},
      {11408, BbsLayout::Line1x},  // as reported from boards
      {9472, std::nullopt},
      {11472, std::nullopt},
      {11648, std::nullopt},
      {0, std::nullopt},
      {-1, std::nullopt},
      {std::numeric_limits<std::int64_t>::max(), std::nullopt},
      {9473 + (std::int64_t{1} << 32), std::nullopt},  // not cut to 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(LayoutForConfigSize(c.size), c.layout);
  }
  // The generator and the choice agree on each layout's own size.
  for (const BbsLayout layout : KnownLayouts) {
    // The size a layout describes for itself must lead back to that layout, so a layout added to
    // KnownLayouts without a matching size fails here.
    EXPECT_EQ(LayoutForConfigSize(static_cast<std::int64_t>(Describe(layout).configSize)), layout);
  }
}

// A size no release wrote is the 1.x layout when its data and misc paths at
// 275 and 316 are well formed, and the 1996-99 layout otherwise.
TEST(LayoutChoice, ASizeNoReleaseWroteIsToldByThePathsAt275And316) {
  // The default size of 11480 is one that no layout claims, so the choice has to look at the two
  // paths. The rest is junk, which leaves those paths as the only thing that can decide.
  const auto config = [](std::string_view data, std::string_view misc, std::size_t size = 11480) {
    std::string bytes = testing::Junk(size, 9);
    testing::PutCounted(bytes, 275, data);
    testing::PutCounted(bytes, 316, misc);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    BbsLayout layout;
    LayoutChoice choice;
  };
  std::string tooLong = config("C:\\RG\\DATA\\", "C:\\RG\\MISC\\");
  // Only the length byte is changed, after the record is built. 41 is the first length that does
  // not fit, and here it makes the path malformed; it is not cut to 40 as it would be when the
  // directories are parsed.
  tooLong[275] = 41;
  std::string controlByte = config("C:\\RG\\DA\x01A\\", "C:\\RG\\MISC\\");
  // One and forty characters are the shortest and longest paths accepted, and both paths must
  // pass. In the last case the text "C:\M\" ends at byte 321, inside the 330 bytes kept, but its
  // field runs to 356: the whole field must be there, not only the text.
  const Case cases[] = {
      {"both well formed", config("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"), BbsLayout::Line1x,
       LayoutChoice::ByPaths},
      {"one character", config("\\", "D:\\"), BbsLayout::Line1x, LayoutChoice::ByPaths},
      {"forty characters", config(std::string(39, 'A') + "\\", "C:\\"), BbsLayout::Line1x,
       LayoutChoice::ByPaths},
      {"no backslash at the end", config("C:\\RG\\DATA", "C:\\RG\\MISC\\"), BbsLayout::Dos1996,
       LayoutChoice::Fallback},
      {"an empty misc path", config("C:\\RG\\DATA\\", ""), BbsLayout::Dos1996, LayoutChoice::Fallback},
      {"a length over forty", tooLong, BbsLayout::Dos1996, LayoutChoice::Fallback},
      {"a control byte", controlByte, BbsLayout::Dos1996, LayoutChoice::Fallback},
      {"too short to hold the misc path", config("C:\\D\\", "C:\\M\\").substr(0, 330), BbsLayout::Dos1996,
       LayoutChoice::Fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects Given, so the variable shows that the call really reports how it chose.
    LayoutChoice choice = LayoutChoice::Given;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    // The number of bytes at hand and the file's size are separate arguments. The size is tried
    // first; the byte count then limits how far the paths may be read, as with the 330 bytes
    // above.
    EXPECT_EQ(LayoutForConfig(bytes, c.bytes.size(), 11480, choice), c.layout);
    EXPECT_EQ(choice, c.choice);
  }
  LayoutChoice choice = LayoutChoice::Given;
  // Both paths are empty, so a choice by the bytes would fall back to the 1996-99 layout. Getting
  // the 2000 layout proves that the paths were not asked.
  const std::string known = config("", "");
  EXPECT_EQ(LayoutForConfig(reinterpret_cast<const std::uint8_t*>(known.data()), known.size(), 9473, choice),
            BbsLayout::Dos2000)
      << "a release's size wins over the bytes";
  EXPECT_EQ(choice, LayoutChoice::BySize);
}

TEST(LayoutChoice, LayoutNames) {
  // A name must match exactly: a trailing space or line end, a capital X or a shortened form gives
  // no layout, and so does an empty name.
  const std::pair<std::string_view, std::optional<BbsLayout>> cases[] = {
      {"1996", BbsLayout::Dos1996}, {"2000", BbsLayout::Dos2000}, {"1.x", BbsLayout::Line1x},
      {"", std::nullopt},           {"1.2", std::nullopt},        {"120", std::nullopt},
      {"2000 ", std::nullopt},      {"96", std::nullopt},         {"1.20\n", std::nullopt},
      {"1.X", std::nullopt},
  };
  for (const auto& [name, layout] : cases) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(ParseLayoutName(name), layout);
    if (layout) {
      EXPECT_EQ(LayoutName(*layout), name);
    }
  }
  // The earlier name is checked outside the table because it works in one direction only.
  // LayoutName gives "1.x" for this layout, so the round trip in the loop would fail.
  EXPECT_EQ(ParseLayoutName("1.20"), BbsLayout::Line1x) << "the 1.x layout's earlier name";
  EXPECT_EQ(KnownLayoutNames(), "1996, 2000 or 1.x");
}

// Upload dates by the BBS's calendar, in which every fourth year leaps: day
// numbers from 1 January 1985, packed dates from 1970, and the texts.
TEST(UploadDates, DayNumbersPackedDatesAndTexts) {
  struct DayCase {
    std::uint16_t dayNumber;
    UploadDate date;
  };
  // Day 0 is 1 January 1985 itself. 1154 is three years of 365 days, 1095, plus 59 days into 1988,
  // which is 29 February. The largest number, 65535, ends on 5 June 2164 only because 2100 has a
  // leap day here; the usual calendar would say 6 June.
  const DayCase days[] = {
      {0, {1985, 1, 1}},     {30, {1985, 1, 31}},   {31, {1985, 2, 1}},     {365, {1986, 1, 1}},
      {1154, {1988, 2, 29}}, {1155, {1988, 3, 1}},  {5477, {1999, 12, 31}}, {5478, {2000, 1, 1}},
      {5537, {2000, 2, 29}}, {65535, {2164, 6, 5}},  // 2100 leaps in the BBS's calendar
  };
  for (const DayCase& c : days) {
    SCOPED_TRACE(c.dayNumber);
    EXPECT_EQ(DateOfDayNumber(c.dayNumber), c.date);
  }
  struct PackedCase {
    std::int32_t packed;
    std::optional<UploadDate> date;
  };
  // A packed date counts seconds, and the time of day is dropped: 86399 is still the first day and
  // 86400 begins the second. A negative value is no date rather than one before 1970.
  const PackedCase packed[] = {
      {1, UploadDate{1970, 1, 1}},
      {86400, UploadDate{1970, 1, 2}},
      {86399, UploadDate{1970, 1, 1}},
      // 2026-12-25 00:00:01 as the BBS packs it: 20812 days after 1970.
      {20812 * 86400 + 1, UploadDate{2026, 12, 25}},
      {11016 * 86400 + 1, UploadDate{2000, 2, 29}},
      {std::numeric_limits<std::int32_t>::max(), UploadDate{2038, 1, 19}},
      {-1, std::nullopt},
  };
  for (const PackedCase& c : packed) {
    SCOPED_TRACE(c.packed);
    EXPECT_EQ(DateOfPackedDate(c.packed), c.date);
  }
  struct TextCase {
    const char* text;
    std::optional<UploadDate> date;
  };
  // Two forms are read: slashes with a two-digit year, and dashes with a four-digit one. Mixing
  // them, as in 12-25-96, gives no date. The day is checked against its month and year, so 29
  // February passes in 1996 and fails in 1997.
  const TextCase texts[] = {
      {"12/25/96", UploadDate{1996, 12, 25}},
      {"01/02/03", UploadDate{2003, 1, 2}},
      {"02/29/96", UploadDate{1996, 2, 29}},
      {"12-25-2026", UploadDate{2026, 12, 25}},
      {"02/29/97", std::nullopt},
      {"13/01/96", std::nullopt},
      {"00/10/96", std::nullopt},
      {"12/32/96", std::nullopt},
      {"1/2/1996", std::nullopt},
      {"12-25-96", std::nullopt},
      {"", std::nullopt},
      {"ab/cd/ef", std::nullopt},
      {"12/25/9x", std::nullopt},
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateOfText(c.text), c.date);
  }
}

// The edges of each form a record stores its date in: the packed date's
// first day, the two-digit years on either side of 85, and the leap days
// of the BBS's calendar, in which 1900 and 2100 leap too.
TEST(UploadDates, TheEdgesOfEachStoredForm) {
  struct Case {
    const char* what;
    UploadDateStorage storage;
    std::int32_t number;
    const char* text;
    std::optional<UploadDate> date;
  };
  constexpr auto Packed = UploadDateStorage::Packed;
  constexpr auto Text = UploadDateStorage::TextAndDayNumber;
  const Case cases[] = {
      {"packed 0: 1970's first second", Packed, 0, "", UploadDate{1970, 1, 1}},
      {"packed: 1970's last second", Packed, 365 * 86400 - 1, "", UploadDate{1970, 12, 31}},
      {"a packed date keeps no text", Packed, 0, "01/01/85", UploadDate{1970, 1, 1}},
      {"85 is 1985", Text, 0, "01/01/85", UploadDate{1985, 1, 1}},
      {"84 is 2084", Text, 0, "12/31/84", UploadDate{2084, 12, 31}},
      {"99 is 1999", Text, 0, "12/31/99", UploadDate{1999, 12, 31}},
      {"00 is 2000, a leap year", Text, 0, "02/29/00", UploadDate{2000, 2, 29}},
      {"2100 leaps", Text, 0, "02-29-2100", UploadDate{2100, 2, 29}},
      {"1900 leaps", Text, 0, "02-29-1900", UploadDate{1900, 2, 29}},
      {"2101 does not", Text, 0, "02-29-2101", std::nullopt},
      {"2100's leap day by day number", Text, 42062, "", UploadDate{2100, 2, 29}},
      {"the day after it", Text, 42063, "", UploadDate{2100, 3, 1}},
      {"2084's last day by day number", Text, 36524, "", UploadDate{2084, 12, 31}},
      {"a day number before the text", Text, 42062, "01/01/85", UploadDate{2100, 2, 29}},
      {"a day number past 16 bits: the text tells", Text, 0x10000, "01/01/85", UploadDate{1985, 1, 1}},
      {"2099's last day by day number", Text, 42002, "", UploadDate{2099, 12, 31}},
      {"2100's first", Text, 42003, "", UploadDate{2100, 1, 1}},
      {"the last day number", Text, 0xFFFF, "", UploadDate{2164, 6, 5}},
      {"a text of four digits' year", Text, 0, "12-25-2026", UploadDate{2026, 12, 25}},
      {"a text before 1970", Text, 0, "12-31-1969", UploadDate{1969, 12, 31}},
      {"a text that is no date", Text, 0, "13/01/96", std::nullopt},
      {"neither number nor text", Text, 0, "", std::nullopt},
      {"a packed date below 0", Packed, -1, "", std::nullopt},
      {"the last packed date", Packed, std::numeric_limits<std::int32_t>::max(), "", UploadDate{2038, 1, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredDate stored;
    stored.storage = c.storage;
    stored.number = c.number;
    stored.text = std::string_view(c.text);
    EXPECT_EQ(DateOf(stored), c.date);
    // The day counted straight from the number or the text is the date's.
    const std::optional<std::int32_t> day = DaysSince1970(stored);
    EXPECT_EQ(day, c.date ? std::optional<std::int32_t>(DaysSince1970(*c.date)) : std::nullopt);
  }
}

// An upload date as the days since 1970 that --new's window and the
// history count in.
TEST(UploadDates, DaysCountInTheCivilCalendar) {
  EXPECT_EQ(DaysSince1970({1970, 1, 1}), 0);
  EXPECT_EQ(DaysSince1970({1985, 1, 1}), 5479);
  EXPECT_EQ(DaysSince1970({2000, 2, 29}), 11016);
  EXPECT_EQ(DaysSince1970({2026, 12, 25}), 20812);
  EXPECT_EQ(DaysSince1970({1969, 12, 31}), -1);
}

// Each layout's file record: the upload date where the layout keeps it (the
// day number before the text) and the size.
TEST(UploadDates, EachLayoutsRecordGivesItsDateAndSize) {
  struct Case {
    const char* what;
    BbsLayout layout;
    std::string record;
    std::optional<UploadDate> date;
    std::uint64_t size;
  };
  // Builds a file record of either DOS layout. The size is 3 * 128 + 5 = 389 bytes. The day number
  // follows the date text, whose field starts at 120: eight characters put it at 129, ten put it
  // at 131, which is why the two layouts differ from there on.
  const auto older = [](std::size_t size, std::size_t dayAt, std::string_view text, std::uint16_t dayNumber) {
    std::string record = testing::Junk(size, 5);
    record[78] = 5;                  // 5 bytes over
    testing::PutU16(record, 79, 3);  // three blocks of 128
    testing::PutCounted(record, 120, text);
    testing::PutU16(record, dayAt, dayNumber);
    return record;
  };
  std::string line = testing::Junk(124, 6);
  testing::PutI32(line, 70, 123456789);
  testing::PutI32(line, 113, 20812 * 86400 + 1);
  // The copy is taken after the size is set and differs only in its date, so the last case also
  // shows that a bad date does not spoil the size.
  std::string noDate = line;
  testing::PutI32(noDate, 113, -5);
  // When both dates are there, the day number wins: the first record's text says 1985 but the
  // result is 2000. In a record a day number of 0 means that none is stored, although
  // DateOfDayNumber turns 0 into a date, so the text is tried next.
  const Case cases[] = {
      {"1996-99, the day number", BbsLayout::Dos1996, older(146, 129, "01/01/85", 5478),
       UploadDate{2000, 1, 1}, 389},
      {"1996-99, the text when the number is 0", BbsLayout::Dos1996, older(146, 129, "12/25/96", 0),
       UploadDate{1996, 12, 25}, 389},
      {"1996-99, neither", BbsLayout::Dos1996, older(146, 129, "junk!!!!", 0), std::nullopt, 389},
      {"2000, the day number", BbsLayout::Dos2000, older(148, 131, "", 1154), UploadDate{1988, 2, 29}, 389},
      {"2000, the text", BbsLayout::Dos2000, older(148, 131, "12-25-2026", 0), UploadDate{2026, 12, 25}, 389},
      {"1.x", BbsLayout::Line1x, line, UploadDate{2026, 12, 25}, 123456789},
      {"1.x, no date", BbsLayout::Line1x, noDate, std::nullopt, 123456789},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DirRecord record = ParseDirRecord(reinterpret_cast<const std::uint8_t*>(c.record.data()), c.layout);
    // The parser only keeps what the record stores in uploaded; DateOf turns it into a date, or
    // into nothing when it cannot be one.
    EXPECT_EQ(DateOf(record.uploaded), c.date);
    EXPECT_EQ(record.size, c.size);
  }
}

TEST(BaseRecords, TitleDownloadPathAndFlagsWhereEachLayoutKeepsThem) {
  struct Case {
    const char* what;
    BbsLayout layout;
    std::size_t size;
    std::size_t pathAt;
    std::size_t flagsAt;
    std::string path;
    std::string kept;
  };
  // The download path follows the file name field, which is longer in the DOS layouts, hence 54
  // against 50. The 1.x flags are the last byte of the 221. A path that is not well formed is
  // given as empty, so a caller needs to test only for that.
  const Case cases[] = {
      {"1996-99", BbsLayout::Dos1996, 237, 54, 163, "C:\\FILES\\GAMES\\", "C:\\FILES\\GAMES\\"},
      {"2000", BbsLayout::Dos2000, 237, 54, 163, "D:\\DL\\", "D:\\DL\\"},
      {"1.x", BbsLayout::Line1x, 221, 50, 220, "E:\\X\\", "E:\\X\\"},
      {"a path with a control byte is no path", BbsLayout::Dos2000, 237, 54, 163, "C:\\\x07", ""},
      {"an empty path", BbsLayout::Line1x, 221, 50, 220, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = testing::Junk(c.size, 8);
    testing::PutCounted(bytes, 0, "The games");
    testing::PutCounted(bytes, 41, "GAMES");
    testing::PutCounted(bytes, c.pathAt, c.path);
    // Two separate bits are set, so the comparison shows that the flags byte is passed on whole
    // and not reduced to one flag.
    bytes[c.flagsAt] = static_cast<char>(0x05);
    const BaseRecord base = ParseBaseRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), c.layout);
    EXPECT_EQ(base.title.str(), "The games");
    EXPECT_EQ(base.dirName.str(), "GAMES");
    EXPECT_EQ(base.downloadPath.str(), c.kept);
    EXPECT_EQ(base.flags, 0x05);
  }
  std::string tooLong = testing::Junk(237, 8);
  // The download path is dropped when its length is over forty, while the data directory of
  // RENEGADE.DAT is cut to its capacity. Half a path would name some other directory.
  tooLong[54] = 41;
  EXPECT_TRUE(ParseBaseRecord(reinterpret_cast<const std::uint8_t*>(tooLong.data()), BbsLayout::Dos1996)
                  .downloadPath.empty())
      << "a length over forty is no path";
}

// Where each layout keeps a base's password and its three access strings
// (enter, upload, download): the base's access is the first, as stored, and
// any stored password text is a password.
TEST(BaseRecords, AccessAndPasswordWhereEachLayoutKeepsThem) {
  struct Layout {
    BbsLayout layout;
    std::size_t size;
    std::size_t passwordAt;
    std::size_t accessAt;  // then the upload and the download access, 21 bytes apart
  };
  const Layout layouts[] = {{BbsLayout::Dos1996, 237, 138, 164},
                            {BbsLayout::Dos2000, 237, 138, 164},
                            {BbsLayout::Line1x, 221, 134, 157}};
  struct Case {
    const char* what;
    std::uint8_t passwordLength;  // the rest of the field keeps its junk
    std::string password;
    std::uint8_t accessLength;
    std::string access;
    std::string keptAccess;
    bool hasPassword;
  };
  const Case cases[] = {
      {"a password and an access condition", 6, "SECRET", 10, "s50|fA&!ub", "s50|fA&!ub", true},
      {"no password: its length byte is 0", 0, "", 3, "s20", "s20", false},
      {"an open base: both empty", 0, "", 0, "", "", false},
      {"a password of one blank is a password", 1, " ", 0, "", "", true},
      {"a length byte over 20 is 20", 200, std::string(20, 'P'), 99, std::string(20, 'a') + "past",
       std::string(20, 'a'), true},
  };
  for (const Layout& l : layouts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(LayoutName(l.layout)) + ": " + c.what);
      std::vector<std::uint8_t> bytes = JunkRecord(l.size);
      PutText(bytes, 0, "Private files");
      PutText(bytes, 41, "PRIVATE");
      PutText(bytes, l.passwordAt, c.passwordLength, c.password);
      PutText(bytes, l.accessAt + 21, "UPLOAD");
      PutText(bytes, l.accessAt + 42, "DOWNLOAD");
      // After the upload and download strings: a length over 20 runs into them.
      PutText(bytes, l.accessAt, c.accessLength, c.access.substr(0, 20));
      const BaseRecord base = ParseBaseRecord(bytes.data(), l.layout);
      EXPECT_EQ(base.access.str(), c.keptAccess);
      EXPECT_EQ(base.hasPassword, c.hasPassword);
      EXPECT_EQ(base.dirName.str(), "PRIVATE");
    }
  }
}

// A 1.20 file's extended lines: counted strings, read within the stated
// byte count only.
TEST(ExtendedStream, CountedStringsWithinTheStatedLength) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t length;
    ExtendedStreamResult result;
    std::vector<std::string> lines;  // the first lines; the rest must be empty
  };
  // Writes each text as a length byte and its characters, with nothing between or after them. A
  // text may have at most 255 characters, the most a length byte can tell.
  const auto stream = [](std::initializer_list<std::string> texts) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& text : texts) {
      bytes.push_back(static_cast<std::uint8_t>(text.size()));
      bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
  };
  const std::string x255(255, 'x');
  std::vector<std::string> eleven;
  for (int k = 1; k <= 11; ++k) eleven.push_back("line " + std::to_string(k));
  std::vector<std::uint8_t> elevenBytes;
  for (const std::string& line : eleven) {
    const auto one = stream({line});
    elevenBytes.insert(elevenBytes.end(), one.begin(), one.end());
  }

  // The lengths are sums of one byte plus the text for each string: "one", "two", "three" take 4 +
  // 4 + 6 = 14. Text over 50 characters or past the ninth line is left out but still passed over,
  // so the stream stays well formed: 256 bytes for the long line and 5 for "next" make 261. A
  // string that crosses the stated length is dropped whole, and the lines before it are kept.
  const Case cases[] = {
      {"empty stream", {}, 0, ExtendedStreamResult::WellFormed, {}},
      {"empty stated length over bytes", stream({"unread"}), 0, ExtendedStreamResult::WellFormed, {}},
      {"three lines",
       stream({"one", "two", "three"}),
       14,
       ExtendedStreamResult::WellFormed,
       {"one", "two", "three"}},
      {"bytes past the length are not read",
       stream({"one", "two"}),
       4,
       ExtendedStreamResult::WellFormed,
       {"one"}},
      {"zero-length string keeps its place",
       stream({"abc", "", "de"}),
       8,
       ExtendedStreamResult::WellFormed,
       {"abc", "", "de"}},
      {"zero-length string last", stream({"abc", ""}), 5, ExtendedStreamResult::WellFormed, {"abc", ""}},
      {"a line of 255 is cut to 50 and passed over",
       stream({x255, "next"}),
       261,
       ExtendedStreamResult::WellFormed,
       {std::string(50, 'x'), "next"}},
      {"eleven lines: nine kept", elevenBytes, elevenBytes.size(), ExtendedStreamResult::WellFormed,
       std::vector<std::string>(eleven.begin(), eleven.begin() + 9)},
      {"length ends mid-string", stream({"abc", "defgh"}), 7, ExtendedStreamResult::PastLength, {"abc"}},
      {"length ends after a length byte",
       stream({"abc", "de"}),
       5,
       ExtendedStreamResult::PastLength,
       {"abc"}},
      {"first string runs past", stream({"abcdef"}), 3, ExtendedStreamResult::PastLength, {}},
      {"a line of 255 in a short stream", stream({x255}), 100, ExtendedStreamResult::PastLength, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtendedRecord record;
    for (auto& line : record.lines) line = "left over";  // a reused record
    std::vector<std::uint8_t> bytes = c.bytes;
    // The buffer always reaches 16 bytes past the stated length, so even the empty stream has real
    // memory behind its pointer. A parser that reads on finds 7, a believable length, and returns
    // an extra line that the comparison catches.
    bytes.resize(std::max(bytes.size(), c.length) + 16, 0x07);  // junk behind the stated length
    EXPECT_EQ(ParseExtendedStream(bytes.data(), c.length, record), c.result);
    // All places are checked, also after PastLength, so a stream that fails must still clear the
    // lines it did not fill.
    for (std::size_t k = 0; k < record.lines.size(); ++k) {
      EXPECT_EQ(record.lines[k].view(), k < c.lines.size() ? c.lines[k] : "") << "line " << k + 1;
    }
  }
}

// The last string's end against the stated length, byte for byte: the
// strings "abc" and "de" take 7 bytes, so 6 cuts "de" by one.
TEST(ExtendedStream, ALastStringOneBytePastTheLengthIsBadData) {
  const std::uint8_t bytes[] = {3, 'a', 'b', 'c', 2, 'd', 'e', 0x07};
  struct Case {
    std::size_t length;
    ExtendedStreamResult result;
    std::vector<std::string> lines;
  };
  // "abc" takes offsets 0 to 3 and "de" 4 to 6, so its end is 7. An end equal to the stated length
  // is allowed and an end beyond it is not; the pair catches a comparison that is off by one in
  // either direction.
  const Case cases[] = {
      {6, ExtendedStreamResult::PastLength, {"abc"}},
      {7, ExtendedStreamResult::WellFormed, {"abc", "de"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ExtendedRecord record;
    EXPECT_EQ(ParseExtendedStream(bytes, c.length, record), c.result);
    for (std::size_t k = 0; k < record.lines.size(); ++k) {
      EXPECT_EQ(record.lines[k].view(), k < c.lines.size() ? c.lines[k] : "") << "line " << k + 1;
    }
  }
}

}  // namespace
}  // namespace drvn
