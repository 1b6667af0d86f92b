// How the history knows a file: the stored day of an upload date, the
// stored name, and the hash of both, the same whichever way the name comes.
#include "history/file_key.h"

#include <gtest/gtest.h>

#include <string>

namespace drvn {
namespace {

TEST(FileKey, DaysAndNamesAsStored) {
  EXPECT_EQ(StoredDay(UploadDate{1970, 1, 1}), 0);
  EXPECT_EQ(StoredDay(UploadDate{2026, 12, 24}), 20811);
  EXPECT_EQ(StoredDay(UploadDate{1969, 12, 31}), NoDay) << "before 1970: no day";
  EXPECT_EQ(StoredDay(std::nullopt), NoDay);
  // Every day of the years the quick reckoning covers, and past them, as
  // the civil calendar counts.
  for (int year = 1969; year <= 2101; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const std::int32_t civil = DaysSince1970({year, month, day});
        ASSERT_EQ(StoredDay(UploadDate{year, month, day}), civil < 0 ? NoDay : civil)
            << year << "-" << month << "-" << day;
      }
    }
  }
  std::string name;
  StoredName("DOOM.ZIP", name);
  EXPECT_EQ(name, "DOOM.ZIP");
  StoredName(
      "\x81"
      "BER ZIP\x01",
      name);
  EXPECT_EQ(name,
            "\u00FC"
            "BER ZIP\u263A");
  EXPECT_TRUE(StoredAsItIs("DOOM.ZIP"));
  EXPECT_FALSE(StoredAsItIs("DOOM ZIP"));
  EXPECT_FALSE(
      StoredAsItIs("\x81"
                   "BER"));
}

TEST(FileKey, ARecordsNameHashesAsItsText) {
  for (const std::string full :
       {"", "A", "ABCDEFG", "ABCDEFGH", "ABCDEFGHI", "LONGNAME.ZIP", "TWO WORDS", "\x81"}) {
    // A field that held a longer name before: its bytes past the length
    // must not count.
    CountedString<12> field("XXXXXXXXXXXX");
    field = std::string_view(full);
    std::uint64_t hash = 0;
    EXPECT_EQ(RecordFileHash(field, 20811, hash), StoredAsItIs(full)) << '"' << full << '"';
    if (StoredAsItIs(full)) {
      EXPECT_EQ(hash, FileHash(full, 20811)) << '"' << full << '"';
    }
  }
  // Every byte that is not stored as it is sends the name the long way.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string name = "AB" + std::string(1, static_cast<char>(byte)) + "D.ZIP";
    std::uint64_t hash = 0;
    EXPECT_EQ(RecordFileHash(CountedString<12>(name), 1, hash), StoredAsItIs(name)) << byte;
  }
  EXPECT_NE(FileHash("DOOM.ZIP", 20811), FileHash("DOOM.ZIP", 20812));
  EXPECT_NE(FileHash("DOOM.ZIP", 20811), FileHash("DOOM.ZI", 20811));
  EXPECT_NE(FileHash("AB", 1), FileHash(std::string("AB\0", 3), 1)) << "the length counts";
  EXPECT_NE(BoardFileKey(1, FileHash("DOOM.ZIP", 1)), BoardFileKey(2, FileHash("DOOM.ZIP", 1)));
}

// The hashes stored histories hold: fixed values, so that a change to the
// hash, which would make every stored file new to the history, fails here.
// Names of no, one, eight, nine and twelve bytes (the last word padded), an
// unknown day, and a name in UTF-8 that a record's field cannot hash as it
// is.
TEST(FileKey, HashesKeepTheirStoredValues) {
  struct Case {
    std::string name;
    std::int32_t day;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"", NoDay, 0x2DB6A05ACD9B46E9ull},
      {"A", 0, 0x6BAD0B3BDB492928ull},
      {"DOOM.ZIP", 20811, 0xCDE8AC6FE7E48814ull},
      {"ABCDEFGH", 1, 0x25D750B8B670405Eull},
      {"ABCDEFGHI", 1, 0xEAAF05E4179A2BF0ull},
      {"LONGNAME.ZIP", 20811, 0x51EB8F69A53F0CFCull},
      {"LONGNAME.ZIP", NoDay, 0x9982B776FE6161E7ull},
      {"\u00FC"
       "BER ZIP\u263A",
       5000, 0x42FFE306DD62CF79ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE('"' + c.name + "\" day " + std::to_string(c.day));
    EXPECT_EQ(FileHash(c.name, c.day), c.hash);
    if (c.name.size() > 12 || !StoredAsItIs(c.name)) continue;
    CountedString<12> field("XXXXXXXXXXXX");  // a longer name's bytes past the length
    field = std::string_view(c.name);
    std::uint64_t hash = 0;
    ASSERT_TRUE(RecordFileHash(field, c.day, hash));
    EXPECT_EQ(hash, c.hash);
  }
}

}  // namespace
}  // namespace drvn
