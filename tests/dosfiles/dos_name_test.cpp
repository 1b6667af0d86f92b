// DOS names onto a disk: drive letters, separators, the host's root and the
// current directory, case-blind matching of each component, the existence
// test, and what a failure on a name is explained with. The disk is held in
// memory; the host's own listing and links are tried in host_disk_test.cpp.
#include "dosfiles/dos_name.h"

#include <gtest/gtest.h>

#include <string>

#include "dosfiles/dos_error.h"
#include "dosfiles/record_file.h"
#include "support/dos_file_fixture.h"
#include "support/memory_disk.h"
#include "terminal/run_end.h"

namespace drvn::platform {
namespace {

using drvn::testing::MemoryDisk;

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

TEST_F(DosNameTest, AnExplanationGivesTheHostPathAndWhy) {
  struct Case {
    const char* dosName;
    DiskError failure;
    const char* text;
  };
  const Case cases[] = {
      {"c:\\rg\\data\\fbases.dat",
       {5, "held by another program"},
       "c:\\rg\\data\\fbases.dat (/bbs/RG/DATA/FBASES.DAT): held by another program"},
      // Without words of its own, a failure says what its number means.
      {"C:\\RG\\DATA\\FBASES.DAT",
       {5, ""},
       "C:\\RG\\DATA\\FBASES.DAT (/bbs/RG/DATA/FBASES.DAT): access denied"},
      {"C:\\RG\\DATA\\FBASES.DAT", DiskErrorOf(103),
       "C:\\RG\\DATA\\FBASES.DAT (/bbs/RG/DATA/FBASES.DAT): DOS error 103"},
      // A missing name says where it was looked for, whatever the disk's words.
      {"C:\\RG\\DATA\\MISSING.DAT", DiskErrorOf(DosError::FileNotFound),
       "C:\\RG\\DATA\\MISSING.DAT (/bbs/RG/DATA/MISSING.DAT): file not found; no name matched, without "
       "regard to "
       "case, in /bbs/RG/DATA"},
      {"C:\\RG\\DATA\\MISSING.DAT",
       {2, "no such file"},
       "C:\\RG\\DATA\\MISSING.DAT (/bbs/RG/DATA/MISSING.DAT): file not found; no name matched, without "
       "regard to "
       "case, in /bbs/RG/DATA"},
      {"C:\\RG\\NOPE\\DEEPER\\X.DAT",
       {3, "no such directory"},
       "C:\\RG\\NOPE\\DEEPER\\X.DAT (/bbs/RG/NOPE/DEEPER/X.DAT): path not found; no name matched, without "
       "regard "
       "to case, in /bbs/RG"},
      {"Q:\\X.DAT", {3, ""}, "Q:\\X.DAT: drive Q: is not mapped; add --drive Q=DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(drive_.files.Explain(c.dosName, c.failure), c.text);
  }
}

// The words that explain a failure come with the call that failed: the
// calls that ran since, failing or not, have no say in them.
TEST_F(DosNameTest, AFailureIsExplainedInItsOwnWordsWhateverRanSince) {
  disk_.Put("/bbs/RG/DATA/LOCKED.DAT", "held");
  disk_.Fail(MemoryDisk::Operation::Open, "/bbs/RG/DATA/LOCKED.DAT", DosError::AccessDenied,
             "held by another program");
  disk_.Put("/bbs/RG/DATA/KEPT.DAT", "kept");
  disk_.MakeReadOnly("/bbs/RG/DATA/KEPT.DAT");

  RecordFile locked;
  const DiskError failure = locked.Open(drive_.files, "C:\\RG\\DATA\\LOCKED.DAT", 4);
  ASSERT_EQ(failure.code, DosError::AccessDenied);
  EXPECT_EQ(failure.reason, "held by another program");

  // In between: look-ups that succeed, attributes that say why a file may
  // not be written, and another open that fails in words of its own.
  EXPECT_TRUE(drive_.files.Exists("C:\\RG\\DATA\\FBASES.DAT"));
  EXPECT_TRUE(disk_.Attributes("/bbs/RG/DATA/FBASES.DAT", /*followLinks=*/true).reason.empty());
  EXPECT_EQ(disk_.Attributes("/bbs/RG/DATA/KEPT.DAT", /*followLinks=*/true).reason, "read-only");
  Disk::Handle handle = -1;
  const DiskError other =
      disk_.Open("/bbs/RG/DATA/KEPT.DAT", Disk::OpenMode::CreateOrTruncate, handle, nullptr);
  EXPECT_EQ(other.code, DosError::AccessDenied);
  EXPECT_EQ(other.reason, "read-only");

  EXPECT_EQ(drive_.files.Explain(locked.Name(), failure),
            "C:\\RG\\DATA\\LOCKED.DAT (/bbs/RG/DATA/LOCKED.DAT): held by another program");
  // A read that fails later stops the run in that read's words.
  ASSERT_FALSE(locked.Open(drive_.files, "C:\\RG\\DATA\\FBASES.DAT", 5));
  disk_.Fail(MemoryDisk::Operation::Read, "/bbs/RG/DATA/FBASES.DAT", DosError::ReadPastEnd,
             "the cable came loose");
  const RunEnd end = drvn::testing::CatchRunEnd([&] { locked.ReadRecord(); });
  EXPECT_EQ(end.exitCode, DosError::ReadPastEnd);
  EXPECT_EQ(end.diagnostic, "C:\\RG\\DATA\\FBASES.DAT (/bbs/RG/DATA/FBASES.DAT): the cable came loose");
}

}  // namespace
}  // namespace drvn::platform
