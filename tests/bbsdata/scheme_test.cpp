// SCHEME.DAT over records built byte by byte on a disk in memory: the first
// record's colours from their offsets, and the BBS's own defaults of each
// release when the file is missing, short or cannot be read.
#include "bbsdata/scheme.h"

#include <gtest/gtest.h>

#include <string>

#include "dosfiles/dos_error.h"
#include "support/memory_disk.h"

namespace drvn {
namespace {

using testing::MemoryDisk;
using testing::MemoryDrive;

const char* const DataDir = "C:\\RG\\DATA\\";
const char* const SchemePath = "/bbs/RG/DATA/SCHEME.DAT";

// One record: the description, a string[30] at 0, then colour n at 30 + n
// for n from 1 to 200. Every colour is colourBase + n, cut to a byte.
std::string SchemeRecord(std::string_view description, int colourBase) {
  std::string record(231, '\0');
  record[0] = static_cast<char>(description.size());
  record.replace(1, description.size(), description);
  for (int n = 1; n <= 200; ++n) record[static_cast<std::size_t>(30 + n)] = static_cast<char>(colourBase + n);
  return record;
}

TEST(ColourScheme, DefaultsOfEachRelease) {
  struct Case {
    BbsLayout layout;
    std::uint8_t codes[10];
  };
  const Case cases[] = {
      {BbsLayout::Line1x, {15, 7, 13, 11, 9, 14, 31, 12, 142, 10}},
      {BbsLayout::Dos2000, {15, 3, 13, 11, 9, 14, 31, 12, 140, 10}},
      {BbsLayout::Dos1996, {15, 3, 13, 11, 9, 14, 31, 12, 140, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.layout)));
    const ColourScheme scheme = DefaultColourScheme(c.layout);
    for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(scheme.Code(digit), c.codes[digit]) << digit;
    EXPECT_EQ(scheme.colour[0], 0) << "the description's unused last byte";
    for (std::size_t n = 11; n <= 200; ++n) EXPECT_EQ(scheme.colour[n], 7) << n;
  }
}

TEST(ColourScheme, TheFirstRecordOfSchemeDat) {
  MemoryDrive drive;
  // A description of all 30 characters: its last is the byte before colour 1.
  drive.disk.Put(SchemePath, SchemeRecord(std::string(29, 'd') + "Z", 0x20) + SchemeRecord("Second", 0x60));
  for (const BbsLayout layout : KnownLayouts) {
    SCOPED_TRACE(std::string(LayoutName(layout)));
    const ColourScheme scheme = ReadColourScheme(drive.files, DataDir, layout);
    EXPECT_EQ(scheme.colour[0], 'Z');
    EXPECT_EQ(scheme.Code(0), 0x21);
    EXPECT_EQ(scheme.Code(9), 0x2A);
    EXPECT_EQ(scheme.colour[200], static_cast<std::uint8_t>(0x20 + 200));
  }
}

TEST(ColourScheme, TheDataDirectoryWithOrWithoutItsBackslashAnyCase) {
  MemoryDrive drive;
  drive.disk.Put("/bbs/rg/data/scheme.dat", SchemeRecord("Mine", 0x40));
  for (const char* directory : {"C:\\RG\\DATA\\", "C:\\RG\\DATA", "c:\\rg\\data"}) {
    EXPECT_EQ(ReadColourScheme(drive.files, directory, BbsLayout::Dos2000).Code(0), 0x41) << directory;
  }
}

TEST(ColourScheme, TheReleasesDefaultsWhenSchemeDatIsNotThere) {
  struct Case {
    const char* what;
    std::string bytes;  // none: no file
    bool put;
    bool failRead;
  };
  const Case cases[] = {
      {"missing", "", false, false},
      {"empty", "", true, false},
      {"shorter than a record", SchemeRecord("Cut", 0x40).substr(0, 230), true, false},
      {"unreadable", SchemeRecord("Locked", 0x40), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const BbsLayout layout : KnownLayouts) {
      MemoryDrive drive;
      drive.disk.MakeDirectory("/bbs/RG/DATA");
      if (c.put) drive.disk.Put(SchemePath, c.bytes);
      if (c.failRead)
        drive.disk.Fail(MemoryDisk::Operation::Read, SchemePath, platform::DosError::AccessDenied);
      const ColourScheme scheme = ReadColourScheme(drive.files, DataDir, layout);
      EXPECT_EQ(scheme.colour, DefaultColourScheme(layout).colour) << LayoutName(layout);
    }
  }
}

TEST(ColourScheme, ADriveThatIsNotMappedGivesTheDefaults) {
  MemoryDrive drive;
  drive.disk.Put(SchemePath, SchemeRecord("Mine", 0x40));
  EXPECT_EQ(ReadColourScheme(drive.files, "Q:\\RG\\DATA\\", BbsLayout::Line1x).colour,
            DefaultColourScheme(BbsLayout::Line1x).colour);
}

}  // namespace
}  // namespace drvn
