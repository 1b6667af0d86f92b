// DOS names onto a disk: drive letters, separators, the host's root and the
// current directory, case-blind matching of each component, and the
// existence test. The disk is held in memory; the host's own listing and
// links are tried in host_disk_test.cpp.
#include "platform/dos_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "support/memory_disk.h"

namespace drvn::platform {
namespace {

class DosNameTest : public ::testing::Test {
 protected:
  DosNameTest() {
    disk_.Put("/bbs/RG/DATA/FBASES.DAT", "bases");
    disk_.Put("/bbs/RG/DATA/games.dir", "games");
    disk_.Put("/bbs/RG/DATA/readme.txt", "lower");
    disk_.Put("/bbs/RG/DATA/README.TXT", "upper");
    disk_.MakeDirectory("/bbs/RG/Misc");
  }

  std::string Resolved(const char* dosName) {
    std::string host;
    int error = 0;
    EXPECT_TRUE(drive_.files.Resolve(dosName, host, &error)) << dosName;
    return host;
  }

  drvn::testing::MemoryDrive drive_;
  drvn::testing::MemoryDisk& disk_ = drive_.disk;
};

TEST_F(DosNameTest, NamesOnAMappedDriveFindTheirFilesWhateverTheCase) {
  struct Case {
    const char* dosName;
    const char* host;
  };
  const Case cases[] = {
      {"C:\\RG\\DATA\\FBASES.DAT", "/bbs/RG/DATA/FBASES.DAT"},
      {"c:\\rg\\data\\fbases.dat", "/bbs/RG/DATA/FBASES.DAT"},
      {"C:/RG/Data/FBases.DAT", "/bbs/RG/DATA/FBASES.DAT"},
      {"C:\\RG/DATA\\GAMES.DIR", "/bbs/RG/DATA/games.dir"},
      {"C:\\RG\\\\DATA\\GAMES.DIR", "/bbs/RG/DATA/games.dir"},
      {"C:\\RG\\DATA\\", "/bbs/RG/DATA/"},
      {"C:\\RG\\DATA\\GAMES.DIR\\", "/bbs/RG/DATA/games.dir/"},
      {"C:RG\\DATA", "/bbs/RG/DATA"},
      {"C:", "/bbs"},
      // A name that is there as written is taken as written, even when
      // another differs from it only in case.
      {"C:\\RG\\DATA\\readme.txt", "/bbs/RG/DATA/readme.txt"},
      {"C:\\RG\\DATA\\README.TXT", "/bbs/RG/DATA/README.TXT"},
      // Otherwise, of several that differ only in case, the smallest by bytes.
      {"C:\\RG\\DATA\\Readme.Txt", "/bbs/RG/DATA/README.TXT"},
      {"C:\\RG\\DATA\\rEADME.TXT", "/bbs/RG/DATA/README.TXT"},
      // Names not there keep their spelling below the last one found.
      {"C:\\RG\\MISC\\TOP10.ASC", "/bbs/RG/Misc/TOP10.ASC"},
      {"C:\\rg\\NOPE\\data\\X.DAT", "/bbs/RG/NOPE/data/X.DAT"},
  };
  // Whatever order the directory lists its names in; each order on files of
  // its own, which have listed nothing yet.
  for (const bool largestFirst : {false, true}) {
    if (largestFirst) disk_.ListLargestFirst();
    const DosFiles files(disk_, drive_.drives);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.dosName) + (largestFirst ? " listed largest first" : ""));
      std::string host;
      EXPECT_TRUE(files.Resolve(c.dosName, host));
      EXPECT_EQ(host, c.host);
    }
  }
}

// A run looks up every base's .DIR file in one data directory; where the
// names differ in case on disk, the directory is listed once for all of
// them, through every copy of the run's files (each open file keeps one).
TEST_F(DosNameTest, ADirectoryIsListedOnceForAllTheNamesLookedUpInIt) {
  for (int i = 1; i <= 40; ++i) {
    const std::string number = std::to_string(1000 + i);
    disk_.Put("/bbs/RG/DATA/Base" + number + ".Dir", number);
  }
  for (int i = 1; i <= 40; ++i) {
    const std::string number = std::to_string(1000 + i);
    const DosFiles copy = drive_.files;
    std::string host;
    ASSERT_TRUE(copy.Resolve("C:\\RG\\DATA\\BASE" + number + ".DIR", host));
    EXPECT_EQ(host, "/bbs/RG/DATA/Base" + number + ".Dir");
  }
  EXPECT_EQ(disk_.Listings(), 1);
  // The other spellings of names it lists.
  EXPECT_EQ(Resolved("C:\\RG\\DATA\\GAMES.DIR"), "/bbs/RG/DATA/games.dir");
  EXPECT_EQ(Resolved("C:\\RG\\DATA\\ReadMe.txt"), "/bbs/RG/DATA/README.TXT");
  EXPECT_EQ(disk_.Listings(), 1);
}

// The kept listing never makes a name missing: a name it lacks lists the
// directory again, so a file that appeared after the listing is found in
// whatever case it has, and one that is not there at all is taken as written.
TEST_F(DosNameTest, ANameTheKeptListingLacksIsLookedForAfresh) {
  EXPECT_EQ(Resolved("C:\\RG\\DATA\\GAMES.DIR"), "/bbs/RG/DATA/games.dir");
  EXPECT_EQ(disk_.Listings(), 1);
  disk_.Put("/bbs/RG/DATA/Utils.Dir", "utils");
  EXPECT_EQ(Resolved("C:\\RG\\DATA\\UTILS.DIR"), "/bbs/RG/DATA/Utils.Dir");
  EXPECT_EQ(disk_.Listings(), 2);
  EXPECT_EQ(Resolved("C:\\RG\\DATA\\UTILS.DIR"), "/bbs/RG/DATA/Utils.Dir");
  EXPECT_EQ(disk_.Listings(), 2) << "found in the listing kept since";
  EXPECT_EQ(Resolved("C:\\RG\\DATA\\NONE.DIR"), "/bbs/RG/DATA/NONE.DIR");
  EXPECT_EQ(disk_.Listings(), 3);
  // A file the run itself creates is looked up by the name it was created
  // under, which is there as written: no listing is asked.
  disk_.Put("/bbs/RG/DATA/NONE.DIR", "made by the run");
  EXPECT_EQ(Resolved("C:\\RG\\DATA\\NONE.DIR"), "/bbs/RG/DATA/NONE.DIR");
  EXPECT_EQ(disk_.Listings(), 3);
}

TEST_F(DosNameTest, DirectoriesAreListedOnlyWhereANameIsNotThereAsWritten) {
  Resolved("C:\\RG\\DATA\\FBASES.DAT");
  EXPECT_EQ(disk_.Listings(), 0);
  // RG is found by listing /bbs; NOPE is looked for in RG and is not there,
  // so nothing below it is looked for.
  Resolved("C:\\rg\\NOPE\\data\\deeper\\X.DAT");
  EXPECT_EQ(disk_.Listings(), 2);
}

TEST_F(DosNameTest, DriveLettersFoldAndAMappedDirectoryMayEndInASlash) {
  drive_.drives.Map('d', "/bbs/RG/");
  EXPECT_EQ(Resolved("D:\\DATA\\GAMES.DIR"), "/bbs/RG/DATA/games.dir");
  EXPECT_EQ(Resolved("d:\\DATA\\GAMES.DIR"), "/bbs/RG/DATA/games.dir");
}

TEST(DriveMap, FoldsLettersAndTrimsTheDirectory) {
  DriveMap drives;
  drives.Map('c', "/srv/bbs//");
  drives.Map('R', "/");
  drives.Map('E', "");
  drives.Map('1', "/ignored");
  struct Case {
    char letter;
    const char* directory;  // null: not mapped
  };
  const Case cases[] = {
      {'C', "/srv/bbs"}, {'c', "/srv/bbs"}, {'r', "/"},     {'E', "."},
      {'D', nullptr},    {'1', nullptr},    {':', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    const std::string* found = drives.Find(c.letter);
    if (c.directory == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, c.directory);
    }
  }
}

TEST_F(DosNameTest, AnUnmappedDriveIsPathNotFound) {
  std::string host;
  int error = 0;
  EXPECT_FALSE(drive_.files.Resolve("E:\\RG\\RENEGADE.DAT", host, &error));
  EXPECT_EQ(error, DosError::PathNotFound);
  EXPECT_FALSE(drive_.files.Exists("E:\\RG\\RENEGADE.DAT"));
}

TEST_F(DosNameTest, ALeadingSeparatorStartsAtTheHostRoot) {
  EXPECT_EQ(Resolved("\\"), "/");
  // An absolute path upper-cased and written the DOS way comes back to it.
  EXPECT_EQ(Resolved("\\BBS\\RG\\DATA\\GAMES.DIR"), "/bbs/RG/DATA/games.dir");
  EXPECT_EQ(Resolved("/bbs/rg/data/games.dir"), "/bbs/RG/DATA/games.dir");
}

TEST_F(DosNameTest, RelativeNamesStartFromTheCurrentDirectory) {
  disk_.Put("RG/DATA/FBASES.DAT", "here");
  disk_.Put("RG/DATA/Games.Dir", "here");
  EXPECT_EQ(Resolved("rg\\data\\fbases.dat"), "RG/DATA/FBASES.DAT");
  EXPECT_TRUE(drive_.files.Exists("Rg/Data/GAMES.DIR"));
  // A mapped "." is the current directory too.
  drive_.drives.Map('H', ".");
  EXPECT_EQ(disk_.Bytes(Resolved("H:\\RG\\DATA\\FBASES.DAT")), "here");
}

TEST_F(DosNameTest, ExistsForFilesAndDirectoriesOnly) {
  struct Case {
    const char* dosName;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\RG\\DATA\\GAMES.DIR", true},
      {"c:\\rg\\data\\fbases.dat", true},
      {"C:\\RG\\DATA", true},
      {"C:\\RG\\DATA\\", true},
      {"C:\\RG\\MISC", true},
      {"C:", true},
      {"C:\\RG\\DATA\\MISSING.DIR", false},
      {"C:\\RG\\NOPE\\GAMES.DIR", false},
      {"C:\\RG\\DATA\\GAMES.DIR\\", false},  // a file is no directory
      {"C:\\RG\\DATA\\GAMES.DIR\\X", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    EXPECT_EQ(drive_.files.Exists(c.dosName), c.exists);
  }
}

}  // namespace
}  // namespace drvn::platform
