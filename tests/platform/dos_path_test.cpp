// DOS names on the host: drive mapping, separators, case-blind matching of
// each component, the existence test and the host-error numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "platform/dos_file.h"
#include "support/dos_file_fixture.h"

namespace drvn::platform {
namespace {

using drvn::testing::ScratchTree;

class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Put("RG/DATA/FBASES.DAT", "bases");
    tree_.Put("RG/DATA/games.dir", "games");
    tree_.Put("RG/DATA/readme.txt", "lower");
    tree_.Put("RG/DATA/README.TXT", "upper");
    tree_.MakeDir("RG/Misc");
    symlink("NOWHERE.ANS", tree_.Host("RG/DATA/GONE.ANS").c_str());
    MapDrive('C', tree_.path());
  }
  void TearDown() override { ClearDriveMap(); }

  ScratchTree tree_;
};

TEST_F(DosPathTest, NamesOnAMappedDriveFindTheirFilesWhateverTheCase) {
  struct Case {
    const char* dosName;
    const char* underTree;  // the host path expected, below the tree
  };
  const Case cases[] = {
      {"C:\\RG\\DATA\\FBASES.DAT", "/RG/DATA/FBASES.DAT"},
      {"c:\\rg\\data\\fbases.dat", "/RG/DATA/FBASES.DAT"},
      {"C:/RG/Data/FBases.DAT", "/RG/DATA/FBASES.DAT"},
      {"C:\\RG/DATA\\GAMES.DIR", "/RG/DATA/games.dir"},
      {"C:\\RG\\\\DATA\\GAMES.DIR", "/RG/DATA/games.dir"},
      {"C:\\RG\\DATA\\", "/RG/DATA/"},
      {"C:RG\\DATA", "/RG/DATA"},
      {"C:", ""},
      // A name that is there as written is taken as written, even when
      // another differs from it only in case.
      {"C:\\RG\\DATA\\readme.txt", "/RG/DATA/readme.txt"},
      {"C:\\RG\\DATA\\README.TXT", "/RG/DATA/README.TXT"},
      // Names not there keep their spelling below the last one found.
      {"C:\\RG\\MISC\\TOP10.ASC", "/RG/Misc/TOP10.ASC"},
      {"C:\\rg\\NOPE\\data\\X.DAT", "/RG/NOPE/data/X.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    std::string host;
    int error = 0;
    ASSERT_TRUE(ResolveDosName(c.dosName, host, &error));
    EXPECT_EQ(host, tree_.path() + c.underTree);
  }
}

TEST_F(DosPathTest, DriveLettersFoldAndAMappedDirectoryMayEndInASlash) {
  MapDrive('d', tree_.path() + "/RG/");
  std::string host;
  ASSERT_TRUE(ResolveDosName("D:\\DATA\\GAMES.DIR", host));
  EXPECT_EQ(host, tree_.path() + "/RG/DATA/games.dir");
}

TEST_F(DosPathTest, AnUnmappedDriveIsPathNotFound) {
  std::string host = "unchanged";
  int error = 0;
  EXPECT_FALSE(ResolveDosName("E:\\RG\\RENEGADE.DAT", host, &error));
  EXPECT_EQ(error, DosError::PathNotFound);
  EXPECT_FALSE(FileExists("E:\\RG\\RENEGADE.DAT"));
}

TEST_F(DosPathTest, ALeadingSeparatorStartsAtTheHostRoot) {
  std::string host;
  ASSERT_TRUE(ResolveDosName("\\", host));
  EXPECT_EQ(host, "/");

  // The tree's own absolute path, upper-cased and written the DOS way,
  // comes back to the tree.
  std::string dosName;
  for (char c : tree_.path() + "/RG/DATA/GAMES.DIR") {
    dosName += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  ASSERT_TRUE(ResolveDosName(dosName, host));
  EXPECT_EQ(host, tree_.path() + "/RG/DATA/games.dir");
}

TEST_F(DosPathTest, RelativeNamesStartFromTheCurrentDirectory) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(tree_.path().c_str()), 0);
  std::string host;
  const bool resolved = ResolveDosName("rg\\data\\fbases.dat", host);
  const bool exists = FileExists("Rg/Data/Games.Dir");
  ASSERT_EQ(chdir(saved), 0);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(host, "RG/DATA/FBASES.DAT");
  EXPECT_TRUE(exists);
}

TEST_F(DosPathTest, FileExistsForFilesAndDirectoriesOnly) {
  struct Case {
    const char* dosName;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\RG\\DATA\\GAMES.DIR", true},
      {"c:\\rg\\data\\fbases.dat", true},
      {"C:\\RG\\DATA", true},
      {"C:\\RG\\DATA\\", true},
      {"C:\\RG\\DATA\\MISSING.DIR", false},
      {"C:\\RG\\NOPE\\GAMES.DIR", false},
      {"C:\\RG\\DATA\\GAMES.DIR\\", false},  // a file is no directory
      {"C:\\RG\\DATA\\GONE.ANS", true},      // a link to nothing is there to fail its open
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    EXPECT_EQ(FileExists(c.dosName), c.exists);
  }
}

TEST(DosErrorNumbers, HostErrorsMapToTheirDosNumbers) {
  struct Case {
    int hostErrno;
    int onOpen;
    int onRead;
    int onWrite;
  };
  const Case cases[] = {
      {ENOENT, 2, 2, 2},  {ENOTDIR, 3, 3, 3},  {EMFILE, 4, 4, 4},  {ENFILE, 4, 4, 4},
      {EACCES, 5, 5, 5},  {EPERM, 5, 5, 5},    {EROFS, 5, 5, 5},   {EISDIR, 5, 5, 5},
      {EIO, 5, 100, 101}, {ENOSPC, 5, 5, 101}, {EFBIG, 5, 5, 101}, {EDQUOT, 5, 5, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostErrno);
    EXPECT_EQ(DosErrorFromErrno(c.hostErrno), c.onOpen);
    EXPECT_EQ(DosErrorFromErrnoOnRead(c.hostErrno), c.onRead);
    EXPECT_EQ(DosErrorFromErrnoOnWrite(c.hostErrno), c.onWrite);
  }
}

}  // namespace
}  // namespace drvn::platform
