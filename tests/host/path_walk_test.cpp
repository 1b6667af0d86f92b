// Paths walked one component at a time: the link rule on every component,
// names another user put where others may write, a name swapped between the
// look and the use (through the walk's seam, at the very moment), and the
// case-blind match preferring the user's own names. Run as the superuser,
// who alone can make files of another user's.
#include "host/posix/path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "dosfiles/dos_name.h"
#include "host/posix/host_disk.h"
#include "support/dos_file_fixture.h"

namespace drvn::platform::posix {
namespace {

using drvn::testing::ScratchTree;

constexpr uid_t Other = 65534;

// The walk's calls with a hook after each look at a name (StatAt) and each
// directory opened (OpenAt): where another user's change is made.
class HookedCalls : public WalkCalls {
 public:
  std::function<void(const std::string&)> afterLook;
  std::function<void(const std::string&)> afterDirectory;

  int StatAt(int directory, const char* name, struct stat& info, int flags) override {
    const int result = WalkCalls::StatAt(directory, name, info, flags);
    if (afterLook) afterLook(name);
    return result;
  }
  int OpenAt(int directory, const char* name, int flags, mode_t mode) override {
    const int result = WalkCalls::OpenAt(directory, name, flags, mode);
    if (afterDirectory && result >= 0) afterDirectory(name);
    return result;
  }
};

class PathWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make files of another user's";
    tree_.Put("REAL/F.TXT", "real");
    tree_.Put("SECRET.TXT", "root's secret");
    ASSERT_EQ(::chmod(tree_.Host("SECRET.TXT").c_str(), 0600), 0);
    tree_.MakeDir("PUB");
    ASSERT_EQ(::chmod(tree_.Host("PUB").c_str(), 01777), 0);
    tree_.Put("PUB/MINE.TXT", "the sysop's");
    Planted("PUB/THEIRS.TXT", "another user's");
    tree_.MakeDir("PUB/THEIRDIR");
    tree_.Put("PUB/THEIRDIR/F.TXT", "in another user's directory");
    Own("PUB/THEIRDIR/F.TXT", Other);
    Own("PUB/THEIRDIR", Other);
    tree_.MakeDir("HOME");  // another user's directory in the user's own
    tree_.Put("HOME/F.TXT", "theirs, where only they may write");
    Own("HOME/F.TXT", Other);
    Own("HOME", Other);
  }

  void Own(const std::string& at, uid_t owner) {
    ASSERT_EQ(::lchown(tree_.Host(at).c_str(), owner, owner), 0) << at;
  }
  void Planted(const std::string& at, const std::string& bytes) {
    tree_.Put(at, bytes);
    Own(at, Other);
  }
  void Link(const std::string& at, const std::string& to, uid_t owner) {
    ASSERT_EQ(::symlink(to.c_str(), tree_.Host(at).c_str()), 0) << at;
    Own(at, owner);
  }

  DiskError Opened(HostDisk& disk, const std::string& underTree, Disk::OpenMode mode,
                   std::string* bytes = nullptr) {
    Disk::Handle handle = -1;
    std::int64_t size = 0;
    DiskError error = disk.Open(tree_.Host(underTree), mode, handle, &size);
    if (error) return error;
    if (bytes != nullptr && Disk::IsReading(mode)) {
      bytes->assign(static_cast<std::size_t>(size), '\0');
      std::size_t got = 0;
      disk.ReadAt(handle, reinterpret_cast<std::uint8_t*>(bytes->data()), bytes->size(), 0, got);
      bytes->resize(got);
    }
    disk.Close(handle);
    return error;
  }

  ScratchTree tree_;
};

// Links at every component, and names of another user's where others may
// write: the rule decides each, a board file of another user's is not read,
// and nothing is written through another user's directory.
TEST_F(PathWalkTest, EveryComponentIsJudgedAndAnotherUsersNamesAreNotTrusted) {
  Link("OWN", tree_.Host("REAL"), 0);
  Link("PUB/PLANTED", tree_.Host("REAL"), Other);
  Link("HOME/LINK", tree_.Host("REAL"), Other);
  Link("CHAIN", tree_.Host("PUB/PLANTED/F.TXT"), 0);
  Link("PUB/TOSECRET", tree_.Host("SECRET.TXT"), Other);
  Link("LOOP", tree_.Host("LOOP/X"), 0);
  const std::string nobody = UserName(Other);
  const std::string refused =
      ", a symbolic link owned by " + nobody +
      ", who is neither the user running drvn nor the owner of its directory: it is not followed";
  const std::string theirDirectory = "it leads through " + tree_.Host("PUB/THEIRDIR") + ", a directory of " +
                                     nobody + " in " + tree_.Host("PUB") + ", which others may write";
  using Mode = Disk::OpenMode;
  struct Case {
    const char* what;
    const char* path;
    Mode mode;
    int code;
    std::string reason;  // checked when the open fails
  };
  const Case cases[] = {
      {"the user's link as a directory", "OWN/F.TXT", Mode::ReadPlainFile, 0, ""},
      {"another's link as a directory in a shared one", "PUB/PLANTED/F.TXT", Mode::Read, 5,
       "it leads through " + tree_.Host("PUB/PLANTED") + refused},
      {"the same, for writing", "PUB/PLANTED/NEW.TXT", Mode::CreateOrTruncate, 5,
       "it leads through " + tree_.Host("PUB/PLANTED") + refused},
      {"the user's link leading through another's", "CHAIN", Mode::Read, 5,
       "it leads through " + tree_.Host("PUB/PLANTED") + refused},
      {"another's link as the last component", "PUB/TOSECRET", Mode::Read, 5,
       "it is a symbolic link owned by " + nobody +
           ", who is neither the user running drvn nor the owner of its directory: it is not followed"},
      {"a link of its directory's owner", "HOME/LINK/F.TXT", Mode::ReadPlainFile, 0, ""},
      {"a file of the directory's owner where only they write", "HOME/F.TXT", Mode::ReadPlainFile, 0, ""},
      {"the user's file in a shared directory", "PUB/MINE.TXT", Mode::ReadPlainFile, 0, ""},
      {"another's file in a shared directory, as a board file", "PUB/THEIRS.TXT", Mode::ReadPlainFile, 5,
       "it belongs to " + nobody + ", in " + tree_.Host("PUB") +
           ", which others may write, and which belongs to " + UserName(0) + ": not read"},
      {"the same, named by the sysop", "PUB/THEIRS.TXT", Mode::Read, 0, ""},
      {"a file in another's directory in a shared one, as a board file", "PUB/THEIRDIR/F.TXT",
       Mode::ReadPlainFile, 5, theirDirectory + ": not read"},
      {"the same, named by the sysop", "PUB/THEIRDIR/F.TXT", Mode::Read, 0, ""},
      {"a new file in another's directory in a shared one", "PUB/THEIRDIR/NEW.TXT", Mode::CreateOrTruncate, 5,
       theirDirectory + ": nothing is written there"},
      {"a link leading to itself", "LOOP/F.TXT", Mode::Read, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostDisk disk;
    std::string bytes;
    const DiskError result = Opened(disk, c.path, c.mode, &bytes);
    EXPECT_EQ(result.code, c.code) << result.reason;
    if (c.code != 0 && !c.reason.empty()) {
      EXPECT_EQ(result.reason, c.reason);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(tree_.Host("REAL/NEW.TXT"))) << "written through another's link";
  EXPECT_FALSE(std::filesystem::exists(tree_.Host("PUB/THEIRDIR/NEW.TXT")));

  // The temporary file of a replacement is made by the same rule.
  HostDisk disk;
  Disk::Handle handle = -1;
  std::string temporary;
  EXPECT_EQ(disk.CreateTemporary(tree_.Host("PUB/THEIRDIR/LIST.ASC"), handle, temporary).code, 5);
  EXPECT_EQ(disk.CreateTemporary(tree_.Host("PUB/PLANTED/LIST.ASC"), handle, temporary).code, 5);
  EXPECT_EQ(tree_.Entries("REAL"), (std::vector<std::string>{"F.TXT"}));
}

// Another user swaps a name for a link at the very moment between the walk's
// look at it and the open: the open does not follow it.
TEST_F(PathWalkTest, ANameSwappedForALinkAfterItsLookIsNotFollowed) {
  tree_.Put("PUB/X", "a plain file at first");
  Link("LIST", tree_.Host("PUB/X"), 0);  // the sysop's link into the shared directory
  HookedCalls calls;
  bool swapped = false;
  calls.afterLook = [&](const std::string& name) {
    if (name != "X" || swapped) return;
    swapped = true;
    std::remove(tree_.Host("PUB/X").c_str());
    Link("PUB/X", tree_.Host("SECRET.TXT"), Other);
  };
  for (const Disk::OpenMode mode : {Disk::OpenMode::Read, Disk::OpenMode::CreateOrTruncate}) {
    SCOPED_TRACE(mode == Disk::OpenMode::Read ? "read" : "written");
    swapped = false;
    std::remove(tree_.Host("PUB/X").c_str());
    tree_.Put("PUB/X", "a plain file at first");
    HostDisk disk(calls);
    std::string bytes;
    const DiskError result = Opened(disk, "LIST", mode, &bytes);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(result.code, 5);
    // (Written, the kernel may refuse the link itself first, in its own words.)
    if (mode == Disk::OpenMode::Read) {
      EXPECT_NE(result.reason.find("became a symbolic link"), std::string::npos) << result.reason;
    }
    EXPECT_EQ(tree_.Read("SECRET.TXT"), "root's secret");
  }
}

// A directory swapped for a link once the walk holds it: what follows is
// done in the directory held, not where the link leads.
TEST_F(PathWalkTest, ADirectorySwappedForALinkOnceHeldLeadsNowhereElse) {
  tree_.MakeDir("PUB/OUT");
  tree_.MakeDir("ELSEWHERE");
  HookedCalls calls;
  bool swapped = false;
  calls.afterDirectory = [&](const std::string& name) {
    if (name != "OUT" || swapped) return;
    swapped = true;
    ASSERT_EQ(std::rename(tree_.Host("PUB/OUT").c_str(), tree_.Host("PUB/OUT.HELD").c_str()), 0);
    Link("PUB/OUT", tree_.Host("ELSEWHERE"), Other);
  };
  HostDisk disk(calls);
  Disk::Handle handle = -1;
  std::string temporary;
  ASSERT_EQ(disk.CreateTemporary(tree_.Host("PUB/OUT/LIST.ASC"), handle, temporary).code, 0);
  const std::uint8_t bytes[] = {'l', 'i', 's', 't'};
  ASSERT_EQ(disk.Write(handle, bytes, sizeof bytes).code, 0);
  ASSERT_EQ(disk.Close(handle).code, 0);
  ASSERT_EQ(disk.Rename(temporary, tree_.Host("PUB/OUT/LIST.ASC")).code, 0);
  EXPECT_TRUE(swapped);
  EXPECT_EQ(tree_.Read("PUB/OUT.HELD/LIST.ASC"), "list");
  EXPECT_TRUE(tree_.Entries("ELSEWHERE").empty());
}

// The case-blind match: where others may write, an exact-case name of
// another user's never wins over a name of the user's or the directory
// owner's; elsewhere, and where it is the only one, the name as written
// stands.
TEST_F(PathWalkTest, TheCaseBlindMatchPrefersTheUsersOwnNames) {
  tree_.MakeDir("PUB/MISC");
  Own("PUB/MISC", Other);
  tree_.MakeDir("PUB/misc");
  Planted("PUB/HEADER.ASC", "planted");
  tree_.Put("PUB/header.asc", "the sysop's");
  Planted("PUB/ONLY.ASC", "planted, and alone");
  tree_.Put("HOME/g.dir", "lower");
  HostDisk disk;
  DriveMap drives;
  drives.Map('C', tree_.path());
  const DosFiles files(disk, drives);
  struct Case {
    const char* dosName;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\PUB\\MISC\\TOPTEN.ASC", tree_.Host("PUB/misc/TOPTEN.ASC")},
      {"C:\\PUB\\HEADER.ASC", tree_.Host("PUB/header.asc")},
      {"C:\\PUB\\ONLY.ASC", tree_.Host("PUB/ONLY.ASC")},
      {"C:\\HOME\\F.TXT", tree_.Host("HOME/F.TXT")},  // another's, where only they write: as written
      {"C:\\HOME\\G.DIR", tree_.Host("HOME/g.dir")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    std::string host;
    ASSERT_TRUE(files.Resolve(c.dosName, host));
    EXPECT_EQ(host, c.host);
  }
  EXPECT_TRUE(files.Foreign("C:\\PUB\\HEADER.ASC").empty());
  EXPECT_NE(files.Foreign("C:\\PUB\\ONLY.ASC").find("which others may write"), std::string::npos);

  // A board file opened by its DOS name finds the user's own.
  Disk::Handle handle = -1;
  std::string opened;
  ASSERT_EQ(files.Open("C:\\PUB\\HEADER.ASC", Disk::OpenMode::ReadPlainFile, handle, nullptr, &opened).code,
            0);
  disk.Close(handle);
  EXPECT_EQ(opened, tree_.Host("PUB/header.asc"));
  EXPECT_EQ(files.Open("C:\\PUB\\ONLY.ASC", Disk::OpenMode::ReadPlainFile, handle, nullptr).code, 5);
}

}  // namespace
}  // namespace drvn::platform::posix

namespace drvn::platform::posix {
namespace {

// The open descriptors of this process.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A board whose bases each keep their files in a directory of their own:
// the walk keeps only so many of them open, and an operation of two paths
// (a rename) whose second walk lets go of the first's directory still
// renames the right file.
TEST(PathWalkKept, ManyDirectoriesHoldFewDescriptorsAndEveryOperationStillFindsItsFiles) {
  ScratchTree tree;
  constexpr int Directories = 600;
  for (int i = 0; i < Directories; ++i) tree.Put("B" + std::to_string(i) + "/F.DIR", "x");
  HostDisk disk;
  const std::size_t before = OpenDescriptors();
  for (int i = 0; i < Directories; ++i) {
    Disk::Handle handle = -1;
    ASSERT_EQ(disk.Open(tree.Host("B" + std::to_string(i) + "/F.DIR"), Disk::OpenMode::ReadPlainFile, handle,
                        nullptr)
                  .code,
              0)
        << i;
    disk.Close(handle);
    if (i % 50 == 0) {
      const std::string from = tree.Host("B" + std::to_string(i) + "/F.DIR");
      const std::string to = tree.Host("B" + std::to_string(Directories - 1 - i) + "/MOVED.DIR");
      ASSERT_EQ(disk.Rename(from, to).code, 0) << i;
      EXPECT_EQ(tree.Read("B" + std::to_string(Directories - 1 - i) + "/MOVED.DIR"), "x");
      ASSERT_EQ(disk.Rename(to, from).code, 0) << i;
    }
  }
  EXPECT_LT(OpenDescriptors(), before + 300);
}

}  // namespace
}  // namespace drvn::platform::posix
