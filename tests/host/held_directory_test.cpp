// A path's directory held open and its last component, a link there followed
// only by the link rule: the directory held is the one the file is (or is to
// be) in, whatever link led there.
#include "host/posix/held_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/bbs_fixture.h"

namespace drvn::platform::posix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFile;

constexpr uid_t Other = 65534;

bool SameDirectory(int held, const std::string& path) {
  struct stat a {};
  struct stat b {};
  return ::fstat(held, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

TEST(HeldDirectory, TheDirectoryOfTheLastComponentIsHeldWhereverItsLinksLead) {
  const bool root = ::geteuid() == 0;
  TempDir dir;
  fs::create_directories(dir / "data/sub");
  fs::create_directory(dir / "theirs");
  WriteFile(dir / "data/sub/real.db", "bytes");
  fs::create_symlink("sub/real.db", dir / "data/relative.db");
  fs::create_symlink(dir / "data/sub/real.db", dir / "data/absolute.db");
  fs::create_symlink("relative.db", dir / "data/chain.db");
  fs::create_symlink("loop-b.db", dir / "data/loop-a.db");
  fs::create_symlink("loop-a.db", dir / "data/loop-b.db");
  fs::create_symlink("sub/not-yet.db", dir / "data/dangling.db");
  if (root) {
    fs::create_symlink(dir / "data/sub/real.db", dir / "data/planted.db");
    ASSERT_EQ(::lchown((dir / "data/planted.db").c_str(), Other, Other), 0);
    ASSERT_EQ(::chown((dir / "theirs").c_str(), Other, Other), 0);
    fs::create_symlink(dir / "data/sub/real.db", dir / "theirs/their.db");
    ASSERT_EQ(::lchown((dir / "theirs/their.db").c_str(), Other, Other), 0);
  }
  const passwd* entry = ::getpwuid(Other);
  const std::string owner = entry != nullptr ? std::string(entry->pw_name) + " (uid 65534)" : "uid 65534";
  struct Case {
    const char* what;
    std::string path;
    bool needsRoot;
    int code;
    std::string directory;  // the directory held
    std::string name;
    std::string shown;
    std::string reason;  // with a code
  };
  const Case cases[] = {
      {"a file", dir / "data/sub/real.db", false, 0, dir / "data/sub", "real.db", dir / "data/sub/real.db",
       ""},
      {"a file not there yet", dir / "data/new.db", false, 0, dir / "data", "new.db", dir / "data/new.db",
       ""},
      {"a bare name", "history.db", false, 0, ".", "history.db", "history.db", ""},
      {"the user's link, relative", dir / "data/relative.db", false, 0, dir / "data/sub", "real.db",
       dir / "data/sub/real.db", ""},
      {"the user's link, absolute", dir / "data/absolute.db", false, 0, dir / "data/sub", "real.db",
       dir / "data/sub/real.db", ""},
      {"a link to a link", dir / "data/chain.db", false, 0, dir / "data/sub", "real.db",
       dir / "data/sub/real.db", ""},
      {"a link to a file not there yet", dir / "data/dangling.db", false, 0, dir / "data/sub", "not-yet.db",
       dir / "data/sub/not-yet.db", ""},
      {"a link of the directory's owner", dir / "theirs/their.db", true, 0, dir / "data/sub", "real.db",
       dir / "data/sub/real.db", ""},
      {"another user's link in the user's directory", dir / "data/planted.db", true, 5, "", "", "",
       "it is a symbolic link owned by " + owner +
           ", who is neither the user running drvn nor the owner of its directory: it is not followed"},
      {"links in a loop", dir / "data/loop-a.db", false, 3, "", "", "", "Too many levels of symbolic links"},
      {"a directory's path", dir / "data/", false, 3, "", "", "", "it names a directory, not a file"},
      {"a missing directory", dir / "missing/history.db", false, 3, "", "", "", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) continue;
    HeldName held;
    const DiskError result = HoldDirectoryOf(c.path, held);
    EXPECT_EQ(result.code, c.code) << result.reason;
    if (c.code != 0) {
      EXPECT_EQ(result.reason, c.reason);
      EXPECT_EQ(held.directory, -1) << "nothing left open";
      continue;
    }
    ASSERT_GE(held.directory, 0);
    EXPECT_TRUE(SameDirectory(held.directory, c.directory)) << c.directory;
    EXPECT_EQ(held.name, c.name);
    EXPECT_EQ(held.shownPath, c.shown);
    EXPECT_NE(::fcntl(held.directory, F_GETFD) & FD_CLOEXEC, 0) << "not passed on to a child";
    ::close(held.directory);
  }
}

}  // namespace
}  // namespace drvn::platform::posix
