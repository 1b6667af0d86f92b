// The host's disk behind the Disk interface: the host's errors as DOS
// numbers, opening and creating in a scratch directory, temporary files,
// links and attributes, DOS names resolved against a real directory, and
// what is no regular file: a FIFO's open does not wait for its writer, its
// reads do, and a break ends that wait.
#include "host/posix/host_disk.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dosfiles/dos_error.h"
#include "dosfiles/dos_name.h"
#include "dosfiles/record_file.h"
#include "host/local_time.h"
#include "support/dos_file_fixture.h"
#include "support/small_file_system.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

namespace drvn::platform::posix {
namespace {

using drvn::testing::ScratchTree;
using Names = std::vector<std::string>;

// The host's errors as DOS numbers, by the call that met them. A new file
// that cannot be made (the temporary file beside a list) is 5 only where
// its directory refuses it, so that nothing else is taken for a directory
// that may not be written and the list rewritten in place.
TEST(HostErrorNumbers, HostErrorsMapToTheirDosNumbers) {
  struct Case {
    int hostErrno;
    int onOpen;
    int onRead;
    int onWrite;
    int onCreate;
  };
  const Case cases[] = {
      {ENOENT, 2, 2, 2, 2},    {ENOTDIR, 3, 3, 3, 3},      {ENAMETOOLONG, 3, 3, 3, 3},
      {ELOOP, 3, 3, 3, 3},     {EMFILE, 4, 4, 4, 4},       {ENFILE, 4, 4, 4, 4},
      {EACCES, 5, 5, 5, 5},    {EPERM, 5, 5, 5, 5},        {EROFS, 5, 5, 5, 5},
      {EISDIR, 5, 5, 5, 101},  {EIO, 5, 100, 101, 101},    {ENOSPC, 5, 5, 101, 101},
      {EFBIG, 5, 5, 101, 101}, {EDQUOT, 5, 5, 101, 101},   {EPIPE, 5, 5, 101, 101},
      {ENOMEM, 5, 5, 5, 101},  {EINVAL, 5, 5, 5, 101},     {ETXTBSY, 5, 5, 5, 101},
      {ESTALE, 5, 5, 5, 101},  {EOPNOTSUPP, 5, 5, 5, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.hostErrno));
    EXPECT_EQ(DosErrorFromErrno(c.hostErrno), c.onOpen);
    EXPECT_EQ(DosErrorFromErrnoOnRead(c.hostErrno), c.onRead);
    EXPECT_EQ(DosErrorFromErrnoOnWrite(c.hostErrno), c.onWrite);
    EXPECT_EQ(DosErrorFromErrnoOnCreate(c.hostErrno), c.onCreate);
  }
}

// A new file takes the owner and mode of the file it replaces only from an
// owner to be trusted: the running user or the directory's owner. Anyone
// else's file gives its mode without write for group and others, and
// without the set-ID and sticky bits, the owner staying the running user.
TEST(PermissionsKept, OnlyATrustedOwnerLendsOwnerAndMode) {
  constexpr uid_t Self = 1000;
  constexpr uid_t Directory = 1001;
  constexpr uid_t Planter = 65534;
  struct Case {
    const char* what;
    uid_t fileOwner;
    mode_t fileMode;
    uid_t directoryOwner;
    bool owner;
    mode_t mode;
  };
  const Case cases[] = {
      {"the running user's own file", Self, 0100666, Directory, true, 0666},
      {"the directory owner's file", Directory, 0100666, Directory, true, 0666},
      {"the running user's in its own directory", Self, 0100640, Self, true, 0640},
      {"a trusted owner's set-ID bits stay", Self, 0106755, Directory, true, 06755},
      {"a planted file open to all", Planter, 0100666, Directory, false, 0644},
      {"a planted file in the running user's directory", Planter, 0100666, Self, false, 0644},
      {"a planted file's group write goes too", Planter, 0100664, Directory, false, 0644},
      {"a planted file keeps what it withholds", Planter, 0100600, Directory, false, 0600},
      {"a planted file's set-ID and sticky bits go", Planter, 0107777, Directory, false, 0755},
      {"a planted file in a directory of the planter's own", Planter, 0100666, Planter, true, 0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeptPermissions kept = PermissionsToKeep(c.fileOwner, c.fileMode, Self, c.directoryOwner);
    EXPECT_EQ(kept.owner, c.owner);
    EXPECT_EQ(kept.mode, c.mode);
  }
}

// Every host error ends a run as a DOS number with a meaning of its own, and
// never as the code of the end that wrote the list but kept no history, so
// a wrapper can trust that code to say the list is there.
TEST(HostErrorNumbers, EveryHostErrorIsADosNumberApartFromTheHistorysEnd) {
  for (int hostErrno = 0; hostErrno < 512; ++hostErrno) {
    SCOPED_TRACE(hostErrno);
    for (const int dosError : {DosErrorFromErrno(hostErrno), DosErrorFromErrnoOnRead(hostErrno),
                               DosErrorFromErrnoOnWrite(hostErrno)}) {
      EXPECT_NE(DosErrorMeaning(dosError), nullptr) << dosError;
      EXPECT_NE(dosError, ExitCode::HistoryNotUsable);
    }
  }
}

// Where each test's disks keep the locks of their rewrites in place: a
// directory of the test's own, not the user's.
class HostDiskTest : public ::testing::Test {
 protected:
  HostDiskTest() {
    tree_.Put("RG/DATA/FBASES.DAT", "bases");
    tree_.MakeDir("RG/Misc");
    disk_.SetLockDirectory(LockDirectory());
  }

  std::string LockDirectory() const { return locks_ / "drvn"; }
  // The lock file a rewrite of the file takes: named by its device and inode.
  std::string LockFileOf(const std::string& underTree) const {
    struct stat info;
    EXPECT_EQ(::stat(tree_.Host(underTree).c_str(), &info), 0) << underTree;
    return LockDirectory() + "/rewrite-" + std::to_string(static_cast<std::uint64_t>(info.st_dev)) + "-" +
           std::to_string(static_cast<std::uint64_t>(info.st_ino)) + ".lock";
  }

  // The result of opening the path below the tree.
  DiskError OpenResult(const std::string& underTree, Disk::OpenMode mode) {
    Disk::Handle handle = -1;
    DiskError error = disk_.Open(tree_.Host(underTree), mode, handle, nullptr);
    if (!error) disk_.Close(handle);
    return error;
  }

  ScratchTree tree_;
  drvn::testing::TempDir locks_;
  HostDisk disk_;
};

TEST_F(HostDiskTest, AMissingFileIs2AndAMissingDirectory3) {
  struct Case {
    const char* underTree;
    int onRead;
    int onCreate;
  };
  const Case cases[] = {
      {"RG/DATA/FBASES.DAT", 0, 0},
      {"RG/DATA/MISSING.DAT", 2, 0},
      {"RG/NODATA/FBASES.DAT", 3, 3},
      {"RG/NODATA/DEEPER/FBASES.DAT", 3, 3},
      {"RG/DATA/FBASES.DAT/X", 3, 3},  // a file on the way
      {"RG/DATA/FBASES.DAT/", 3, 5},   // a file is no directory, nor made one
      {"RG/DATA", 5, 5},               // a directory is refused as DOS refuses it
      {"RG/Misc/", 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.underTree);
    EXPECT_EQ(OpenResult(c.underTree, Disk::OpenMode::Read).code, c.onRead);
  }
  // Created last, as creating makes the files that are missing.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.underTree) + " created");
    EXPECT_EQ(OpenResult(c.underTree, Disk::OpenMode::CreateOrTruncate).code, c.onCreate);
  }
  EXPECT_EQ(tree_.Read("RG/DATA/FBASES.DAT"), "") << "creating empties the file";
  EXPECT_EQ(tree_.Entries("RG/DATA"), (Names{"FBASES.DAT", "MISSING.DAT"}));
}

// Each failing call brings the host's words for its own failure; a call
// that succeeds brings none.
TEST_F(HostDiskTest, AFailingCallSaysWhyInTheHostsWords) {
  struct Case {
    const char* underTree;
    Disk::OpenMode mode;
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {"RG/DATA/FBASES.DAT", Disk::OpenMode::Read, 0, ""},
      {"RG/DATA/MISSING.DAT", Disk::OpenMode::Read, 2, std::strerror(ENOENT)},
      {"RG/NODATA/FBASES.DAT", Disk::OpenMode::Read, 3, std::strerror(ENOENT)},
      {"RG/DATA/FBASES.DAT/X", Disk::OpenMode::Read, 3, std::strerror(ENOTDIR)},
      {"RG/DATA", Disk::OpenMode::Read, 5, "it is a directory"},
      {"RG/DATA", Disk::OpenMode::CreateOrTruncate, 5, std::strerror(EISDIR)},
      {"RG/NODATA/NEW.ASC", Disk::OpenMode::CreateOrTruncate, 3, std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.underTree);
    const DiskError result = OpenResult(c.underTree, c.mode);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(static_cast<bool>(result), c.code != 0);
  }

  const std::string missing = tree_.Host("RG/DATA/MISSING.DAT");
  const DiskError renamed = disk_.Rename(missing, tree_.Host("RG/DATA/NEW.DAT"));
  EXPECT_EQ(renamed.code, 2);
  EXPECT_EQ(renamed.reason, std::strerror(ENOENT));
  const DiskError removed = disk_.Remove(missing);
  EXPECT_EQ(removed.code, 2);
  EXPECT_EQ(removed.reason, std::strerror(ENOENT));
  Disk::Handle handle = -1;
  std::string temporary;
  const DiskError created = disk_.CreateTemporary(tree_.Host("RG/NODATA/TOP10.ASC"), handle, temporary);
  EXPECT_EQ(created.code, 3);
  EXPECT_EQ(created.reason, std::strerror(ENOENT));

  const FileAttributes absent = disk_.Attributes(missing, /*followLinks=*/true);
  EXPECT_FALSE(absent.exists);
  EXPECT_EQ(absent.reason, std::strerror(ENOENT));
  const FileAttributes present = disk_.Attributes(tree_.Host("RG/DATA/FBASES.DAT"), /*followLinks=*/true);
  EXPECT_TRUE(present.exists && present.writable);
  EXPECT_EQ(present.reason, "");
}

TEST_F(HostDiskTest, AFileThatMayNotBeWrittenSaysWhy) {
  tree_.Put("RO.ASC", "kept");
  drvn::testing::ReadOnlyFile readOnly(tree_.Host("RO.ASC"));
  if (!readOnly.made()) GTEST_SKIP() << "cannot make a file read-only for this user here";
  // Mode 0444 refuses a user with EACCES; the superuser, whom only the
  // immutable flag refuses, gets EPERM.
  const std::string refusal = std::strerror(::geteuid() == 0 ? EPERM : EACCES);
  const FileAttributes attributes = disk_.Attributes(tree_.Host("RO.ASC"), /*followLinks=*/true);
  EXPECT_TRUE(attributes.exists);
  EXPECT_FALSE(attributes.writable);
  EXPECT_EQ(attributes.reason, refusal);
  const DiskError refused = OpenResult("RO.ASC", Disk::OpenMode::CreateOrTruncate);
  EXPECT_EQ(refused.code, 5);
  EXPECT_EQ(refused.reason, refusal);
  EXPECT_EQ(tree_.Read("RO.ASC"), "kept");
}

constexpr uid_t Nobody = 65534;  // the ordinary user the superuser's tests become

// The body's result, got as an ordinary user: for the superuser, whom no
// directory's mode refuses, in a child process that has become uid 65534;
// for any other user, in this process. The child sends its result back
// through a pipe.
template <typename Body>
std::string AsAnOrdinaryUser(Body body) {
  if (::geteuid() != 0) return body();
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
        ::setresuid(Nobody, Nobody, Nobody) != 0)
      ::_exit(3);
    const std::string result = body();
    const bool sent =
        ::write(channel[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    ::_exit(sent ? 0 : 4);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child as uid 65534: " << status;
  return result;
}

// A directory of mode 0555 refuses a new file, and the temporary file beside
// a list in it, with 5 and the host's words. The superuser may write any
// directory, so for it the refusal is met as uid 65534, the directory's own
// owner: a mode that refuses even the owner.
TEST_F(HostDiskTest, ADirectoryThatMayNotBeWrittenSaysWhy) {
  tree_.MakeDir("SHUT");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(tree_.path().c_str(), 0755), 0);  // the tree, mkdtemp's 0700, is the superuser's
    ASSERT_EQ(::chown(tree_.Host("SHUT").c_str(), Nobody, Nobody), 0);
  }
  ASSERT_EQ(::chmod(tree_.Host("SHUT").c_str(), 0555), 0);
  const std::string results = AsAnOrdinaryUser([this] {
    const DiskError refused = OpenResult("SHUT/NEW.ASC", Disk::OpenMode::CreateOrTruncate);
    Disk::Handle handle = -1;
    std::string temporary;
    const DiskError temporaryRefused = disk_.CreateTemporary(tree_.Host("SHUT/NEW.ASC"), handle, temporary);
    return std::to_string(refused.code) + " " + refused.reason + "\n" +
           std::to_string(temporaryRefused.code) + " " + temporaryRefused.reason + "\n";
  });
  ::chmod(tree_.Host("SHUT").c_str(), 0755);
  const std::string refusal = std::string("5 ") + std::strerror(EACCES) + "\n";
  EXPECT_EQ(results, refusal + refusal) << "the open, then the temporary file";
  EXPECT_EQ(tree_.Entries("SHUT"), Names{}) << "nothing made in it";
}

TEST_F(HostDiskTest, AMissingNameIsJudgedByItsDirectory) {
  struct Case {
    std::string path;
    int hostErrno;
    int error;
  };
  const Case cases[] = {
      {tree_.Host("RG/DATA/NEW.DAT"), ENOENT, 2},
      {tree_.Host("RG/DATA/NEW/"), ENOENT, 2},
      {tree_.Host("RG/NODATA/NEW.DAT"), ENOENT, 3},
      {tree_.Host("RG/DATA/FBASES.DAT/NEW.DAT"), ENOENT, 3},
      {"no-such-file-here", ENOENT, 2},  // the current directory is there
      {"/no-such-file-at-the-root", ENOENT, 2},
      {tree_.Host("RG/DATA/NEW.DAT"), EACCES, 5},  // not a missing name at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DosErrorForMissing(c.path, c.hostErrno), c.error);
  }
}

TEST_F(HostDiskTest, AReadOnlyFileOpensAndReads) {
  tree_.Put("RO.DAT", "0123456789abcdefghij");
  drvn::testing::ReadOnlyFile readOnly(tree_.Host("RO.DAT"));
  if (!readOnly.made()) GTEST_SKIP() << "cannot make a file read-only for this user here";
  DriveMap drives;
  drives.Map('C', tree_.path());
  const DosFiles files(disk_, drives);
  RecordFile file;
  ASSERT_EQ(file.Open(files, "C:\\RO.DAT", 10).code, 0);
  file.SeekRecord(1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.ReadRecord()), 10), "abcdefghij");
  file.Close();
}

TEST_F(HostDiskTest, ReadsAtAnOffsetAndOnFromThePosition) {
  tree_.Put("BYTES.DAT", "0123456789");
  Disk::Handle handle = -1;
  std::int64_t size = -1;
  ASSERT_EQ(disk_.Open(tree_.Host("BYTES.DAT"), Disk::OpenMode::Read, handle, &size).code, 0);
  EXPECT_EQ(size, 10);
  std::uint8_t buffer[16];
  std::size_t got = 0;
  ASSERT_EQ(disk_.ReadAt(handle, buffer, 4, 6, got).code, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "6789");
  ASSERT_EQ(disk_.ReadAt(handle, buffer, 4, 10, got).code, 0);
  EXPECT_EQ(got, 0u) << "nothing at the end";
  ASSERT_EQ(disk_.Read(handle, buffer, 3, got).code, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "012") << "an offset read moves no position";
  ASSERT_EQ(disk_.Read(handle, buffer, sizeof buffer, got).code, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "3456789");
  EXPECT_EQ(disk_.Close(handle).code, 0);
}

TEST_F(HostDiskTest, TemporaryFilesLieBesideTheirTargetAndGoWithTheDisk) {
  tree_.Put("TOP10.ASC", "OLD");
  std::string kept;
  {
    HostDisk disk;
    Disk::Handle first = -1;
    Disk::Handle second = -1;
    std::string firstPath;
    std::string secondPath;
    ASSERT_EQ(disk.CreateTemporary(tree_.Host("TOP10.ASC"), first, firstPath).code, 0);
    ASSERT_EQ(disk.CreateTemporary(tree_.Host("TOP10.ASC"), second, secondPath).code, 0);
    EXPECT_NE(firstPath, secondPath);
    EXPECT_EQ(firstPath.rfind(tree_.Host("TOP10.ASC"), 0), 0u) << firstPath;
    const std::uint8_t bytes[] = {'N', 'E', 'W'};
    ASSERT_EQ(disk.Write(first, bytes, sizeof bytes).code, 0);
    ASSERT_EQ(disk.Close(first).code, 0);
    ASSERT_EQ(disk.Close(second).code, 0);
    EXPECT_EQ(tree_.Entries().size(), 4u) << "RG, the target and two temporaries";
    ASSERT_EQ(disk.Rename(firstPath, tree_.Host("TOP10.ASC")).code, 0);
    Disk::Handle missing = -1;
    std::string none;
    EXPECT_EQ(disk.CreateTemporary(tree_.Host("NODIR/TOP10.ASC"), missing, none).code, 3);
  }
  // The one renamed into place stays; the one left over goes with the disk.
  EXPECT_EQ(tree_.Entries(), (Names{"RG", "TOP10.ASC"}));
  EXPECT_EQ(tree_.Read("TOP10.ASC"), "NEW");
}

// Temporary names cannot be foreseen, so nothing planted ahead is written
// through or stops the run; each name is made only where it is free, and
// stays a file name the host takes for the longest target name.
TEST_F(HostDiskTest, TemporaryNamesCannotBePlantedAhead) {
  tree_.Put("TOP10.ASC", "OLD");
  tree_.Put("KEEP.TXT", "the sysop's");
  // The names a run of this process would once have taken, and a link to a
  // file of the sysop's under one of them.
  const std::string old = tree_.Host("TOP10.ASC.~tmp") + std::to_string(::getpid());
  for (int i = 1; i <= 99; ++i)
    tree_.Put("TOP10.ASC.~tmp" + std::to_string(::getpid()) + "." + std::to_string(i), "");
  ASSERT_EQ(::symlink(tree_.Host("KEEP.TXT").c_str(), old.c_str()), 0);
  const Names planted = tree_.Entries();
  Disk::Handle handle = -1;
  std::string temporary;
  ASSERT_EQ(disk_.CreateTemporary(tree_.Host("TOP10.ASC"), handle, temporary).code, 0);
  const std::string prefix = old + ".";
  ASSERT_EQ(temporary.rfind(prefix, 0), 0u) << temporary;
  const std::string unpredictable = temporary.substr(prefix.size());
  EXPECT_EQ(unpredictable.size(), 8u) << temporary;
  for (const char c : unpredictable) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << temporary;
  const std::uint8_t bytes[] = {'N', 'E', 'W'};
  ASSERT_EQ(disk_.Write(handle, bytes, sizeof bytes).code, 0);
  ASSERT_EQ(disk_.Close(handle).code, 0);
  EXPECT_EQ(tree_.Read("KEEP.TXT"), "the sysop's");
  ASSERT_EQ(disk_.Remove(temporary).code, 0);
  EXPECT_EQ(tree_.Entries(), planted) << "nothing planted was touched";
  EXPECT_TRUE(disk_.Notes().empty()) << "none of them is a temporary name of this program";

  // Two names for one target are never the same.
  Disk::Handle first = -1;
  Disk::Handle second = -1;
  std::string firstPath;
  std::string secondPath;
  ASSERT_EQ(disk_.CreateTemporary(tree_.Host("TOP10.ASC"), first, firstPath).code, 0);
  ASSERT_EQ(disk_.CreateTemporary(tree_.Host("TOP10.ASC"), second, secondPath).code, 0);
  EXPECT_NE(firstPath, secondPath);
  disk_.Close(first);
  disk_.Close(second);
}

TEST_F(HostDiskTest, TheLongestTargetNameStillHasATemporaryName) {
  for (const std::size_t length : {std::size_t{250}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'p');
    tree_.Put(name, "old page");
    Disk::Handle handle = -1;
    std::string temporary;
    ASSERT_EQ(disk_.CreateTemporary(tree_.Host(name), handle, temporary).code, 0) << temporary;
    EXPECT_LE(temporary.size() - tree_.path().size() - 1, 255u);
    ASSERT_EQ(disk_.Close(handle).code, 0);
    ASSERT_EQ(disk_.Rename(temporary, tree_.Host(name)).code, 0);
    EXPECT_EQ(tree_.Read(name), "");
  }
}

// The number of a process that has ended.
std::uint32_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<std::uint32_t>(child);
}

// Sets a file's time of last change that many seconds back.
void Age(const std::string& path, std::int64_t seconds) {
  const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(seconds);
  const timespec times[2] = {{then, 0}, {then, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(HostDiskTest, ALeftOverTemporaryFileGoesWhenTheSameTargetIsReplaced) {
  const std::uint32_t ended = EndedProcess();
  const std::uint32_t running = static_cast<std::uint32_t>(::getppid());
  const auto temporaryOf = [](const std::string& target, std::uint32_t process, const char* part) {
    return target + ".~tmp" + std::to_string(process) + "." + part;
  };
  struct Case {
    const char* what;
    std::string name;
    std::int64_t ageSeconds;
    bool directory;  // a directory under the name, not a file
    bool removed;
  };
  const Case cases[] = {
      {"its process has ended", temporaryOf("TOP10.ASC", ended, "aaaaaaaa"), 60, false, true},
      {"its process runs: it may still be written", temporaryOf("TOP10.ASC", running, "bbbbbbbb"), 60, false,
       false},
      {"its process runs, but the file is two days old", temporaryOf("TOP10.ASC", running, "cccccccc"),
       2 * 86400, false, true},
      {"another target's", temporaryOf("TOP10.HTML", ended, "dddddddd"), 60, false, false},
      {"no temporary name of ours", temporaryOf("TOP10.ASC", ended, "eeee"), 2 * 86400, false, false},
      {"a directory under the name", temporaryOf("TOP10.ASC", ended, "ffffffff"), 60, true, false},
  };
  tree_.Put("TOP10.ASC", "OLD");
  for (const Case& c : cases) {
    if (c.directory) {
      tree_.MakeDir(c.name);
    } else {
      tree_.Put(c.name, "");
    }
    Age(tree_.Host(c.name), c.ageSeconds);
  }
  Disk::Handle handle = -1;
  std::string temporary;
  ASSERT_EQ(disk_.CreateTemporary(tree_.Host("TOP10.ASC"), handle, temporary).code, 0);
  ASSERT_EQ(disk_.Close(handle).code, 0);
  ASSERT_EQ(disk_.Remove(temporary).code, 0);
  Names notes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(std::filesystem::exists(tree_.Host(c.name)), c.removed);
    if (c.removed) {
      notes.push_back("removed " + tree_.Host(c.name) + ", a temporary file left by " +
                      (c.ageSeconds > 86400 ? std::string("a run more than a day ago")
                                            : "process " + std::to_string(ended) + ", which no longer runs"));
    }
  }
  std::sort(notes.begin(), notes.end());  // as the directory's names sort
  EXPECT_EQ(disk_.Notes(), notes);
}

// Written in place, a file is locked for one writer: a second waits for the
// lock, and when it does not come free in time is refused with 5, the line
// naming the lock file that another run holds, the first writer's bytes
// untouched. Neither empties the file on opening it. The lock is drvn's own
// lock file, named by the file's device and inode, so that a second name
// for the file (a hard link) meets the same lock.
TEST_F(HostDiskTest, ARewriteWaitsForAnothersLockThenGivesUp) {
  tree_.Put("DIRS.LST", "OLD LIST\r\n");
  ASSERT_EQ(::link(tree_.Host("DIRS.LST").c_str(), tree_.Host("SAME.LST").c_str()), 0);
  const std::string lockFile = LockFileOf("DIRS.LST");
  Disk::Handle first = -1;
  ASSERT_EQ(disk_.Open(tree_.Host("DIRS.LST"), Disk::OpenMode::Rewrite, first, nullptr).code, 0);
  EXPECT_EQ(tree_.Read("DIRS.LST"), "OLD LIST\r\n") << "left as it is once locked";
  const std::uint8_t bytes[] = {'F', 'I', 'R', 'S', 'T'};
  ASSERT_EQ(disk_.Write(first, bytes, sizeof bytes).code, 0);
  EXPECT_EQ(tree_.Read("DIRS.LST"), "FIRSTIST\r\n") << "written over the old from the start";

  HostDisk other;
  other.SetLockDirectory(LockDirectory());
  other.SetLockWait(300);
  for (const char* name : {"DIRS.LST", "SAME.LST"}) {
    SCOPED_TRACE(name);
    Disk::Handle second = -1;
    const DiskError refused = other.Open(tree_.Host(name), Disk::OpenMode::Rewrite, second, nullptr);
    EXPECT_EQ(refused.code, 5);
    EXPECT_EQ(refused.reason, "another run of drvn holds the lock " + lockFile +
                                  " for this list, and has not let go of it in 0 seconds");
    EXPECT_EQ(tree_.Read("DIRS.LST"), "FIRSTIST\r\n") << "the waiting writer changed nothing";
  }
  EXPECT_TRUE(other.Notes().empty());

  ASSERT_EQ(disk_.Truncate(first, sizeof bytes).code, 0);
  ASSERT_EQ(disk_.Close(first).code, 0);
  EXPECT_EQ(tree_.Read("DIRS.LST"), "FIRST");
  Disk::Handle second = -1;
  ASSERT_EQ(other.Open(tree_.Host("SAME.LST"), Disk::OpenMode::Rewrite, second, nullptr).code, 0);
  EXPECT_EQ(tree_.Read("DIRS.LST"), "FIRST");
  EXPECT_EQ(other.Close(second).code, 0);

  // A link at the name is not written through in place.
  ASSERT_EQ(::symlink("DIRS.LST", tree_.Host("LINK.LST").c_str()), 0);
  EXPECT_EQ(OpenResult("LINK.LST", Disk::OpenMode::Rewrite).code, 3);
}

// The lock of a rewrite is no lock on the file itself, which anyone who may
// read the file could take and hold: a reader's flock and read locks on the
// list keep no rewrite waiting. The lock directory is made the user's alone
// where it is missing, and its lock file the user's alone, and both stay.
TEST_F(HostDiskTest, ARewriteIsNotHeldUpByTheLocksOfAReader) {
  tree_.Put("TOP10.ASC", "OLD\r\n");
  const std::string list = tree_.Host("TOP10.ASC");
  const int reader = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
  const int otherReader = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(otherReader, 0);
  ASSERT_EQ(::flock(reader, LOCK_EX | LOCK_NB), 0) << "a reader's exclusive flock";
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(reader, F_SETLK, &shared), 0) << "a reader's read lock, the process's";
  ASSERT_EQ(::fcntl(otherReader, F_OFD_SETLK, &shared), 0) << "a reader's read lock, the descriptor's";
  disk_.SetLockWait(300);
  Disk::Handle handle = -1;
  const DiskError opened = disk_.Open(list, Disk::OpenMode::Rewrite, handle, nullptr);
  EXPECT_EQ(opened.code, 0) << opened.reason;
  if (!opened) {
    const std::uint8_t bytes[] = {'N', 'E', 'W'};
    EXPECT_EQ(disk_.Reserve(handle, sizeof bytes).code, 0);
    EXPECT_EQ(disk_.Write(handle, bytes, sizeof bytes).code, 0);
    EXPECT_EQ(disk_.Truncate(handle, sizeof bytes).code, 0);
    EXPECT_EQ(disk_.Close(handle).code, 0);
  }
  ::close(reader);
  ::close(otherReader);
  EXPECT_EQ(tree_.Read("TOP10.ASC"), "NEW");
  EXPECT_TRUE(disk_.Notes().empty()) << disk_.Notes().front();

  struct stat directory;
  ASSERT_EQ(::lstat(LockDirectory().c_str(), &directory), 0);
  EXPECT_TRUE(S_ISDIR(directory.st_mode));
  EXPECT_EQ(directory.st_mode & 07777, 0700u);
  EXPECT_EQ(directory.st_uid, ::geteuid());
  struct stat lock;
  ASSERT_EQ(::lstat(LockFileOf("TOP10.ASC").c_str(), &lock), 0) << "the lock file stays";
  EXPECT_TRUE(S_ISREG(lock.st_mode));
  EXPECT_EQ(lock.st_mode & 0777, 0600u);
}

// A break while a rewrite waits for another's lock ends the run there.
TEST_F(HostDiskTest, ABreakEndsTheWaitForAnothersLock) {
  tree_.Put("TOP10.ASC", "OLD\r\n");
  Disk::Handle first = -1;
  ASSERT_EQ(disk_.Open(tree_.Host("TOP10.ASC"), Disk::OpenMode::Rewrite, first, nullptr).code, 0);
  HostDisk other;
  other.SetLockDirectory(LockDirectory());
  RequestBreak();
  int exitCode = -1;
  try {
    Disk::Handle second = -1;
    other.Open(tree_.Host("TOP10.ASC"), Disk::OpenMode::Rewrite, second, nullptr);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  }
  ResetConsole();
  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(disk_.Close(first).code, 0);
  EXPECT_EQ(tree_.Read("TOP10.ASC"), "OLD\r\n");
}

// The lock directory is the user's own: the superuser's under /run, where
// no user's runtime directory left in the environment by sudo leads it;
// any other user's in the runtime directory that the session gives, else
// one of the user's number under /tmp.
TEST(RewriteLocks, TheLockDirectoryIsTheRunningUsersOwn) {
  struct Case {
    uid_t user;
    const char* runtimeDirectory;
    bool session;  // /run/user/<uid> is there, the user's alone
    const char* directory;
  };
  const Case cases[] = {
      {0, nullptr, false, "/run/drvn"},
      {0, "/run/user/1000", false, "/run/drvn"},
      {1000, "/run/user/1000", true, "/run/user/1000/drvn"},
      {1000, "/run/user/1000/", false, "/run/user/1000/drvn"},
      {1000, nullptr, false, "/tmp/drvn-1000"},
      {1000, nullptr, true, "/run/user/1000/drvn"},  // a cron job of a user with a session
      {1000, "", false, "/tmp/drvn-1000"},
      {1000, "run/user/1000", false, "/tmp/drvn-1000"},  // a relative path is no runtime directory
      {65534, nullptr, false, "/tmp/drvn-65534"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.user) + " " +
                 (c.runtimeDirectory != nullptr ? c.runtimeDirectory : "(unset)") +
                 (c.session ? " with a session" : ""));
    EXPECT_EQ(RewriteLockDirectory(c.user, c.runtimeDirectory, c.session), c.directory);
  }
}

// A lock directory that others may reach into, or that is not the user's
// own directory, would hold lock files that others could hold too: it is
// not used. The file is then locked on itself, as before, so that two runs
// still take turns, and a line says so and why.
TEST_F(HostDiskTest, ALockDirectoryThatOthersMayUseIsNotUsed) {
  const passwd* entry = ::getpwuid(Nobody);
  const std::string nobody = entry != nullptr ? std::string(entry->pw_name) + " (uid 65534)" : "uid 65534";
  struct Case {
    const char* what;
    void (*arrange)(const std::string& directory);
    bool superuserOnly;  // only the superuser gives a directory away
    std::string why;
  };
  const Case cases[] = {
      {"another user's",
       [](const std::string& directory) {
         ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
         ASSERT_EQ(::chown(directory.c_str(), Nobody, Nobody), 0);
       },
       true, "it belongs to " + nobody + ", not to the user running drvn"},
      {"open to its group",
       [](const std::string& directory) {
         ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(directory.c_str(), 0750), 0);
       },
       false, "other users may reach into it (mode 0750; it must be the running user's alone, 0700)"},
      {"open to others to pass through",
       [](const std::string& directory) {
         ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(directory.c_str(), 0701), 0);
       },
       false, "other users may reach into it (mode 0701; it must be the running user's alone, 0700)"},
      {"open to all, sticky",
       [](const std::string& directory) {
         ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(directory.c_str(), 01777), 0);
       },
       false, "other users may reach into it (mode 1777; it must be the running user's alone, 0700)"},
      {"a symbolic link to a directory of the user's",
       [](const std::string& directory) {
         ASSERT_EQ(::mkdir((directory + ".real").c_str(), 0700), 0);
         ASSERT_EQ(::symlink((directory + ".real").c_str(), directory.c_str()), 0);
       },
       false, "it is a symbolic link"},
      {"a plain file", [](const std::string& directory) { drvn::testing::WriteFile(directory, ""); }, false,
       "it is no directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.superuserOnly && ::geteuid() != 0) continue;
    const drvn::testing::TempDir locks;
    const std::string directory = locks / "drvn";
    c.arrange(directory);
    tree_.Put("TOP10.ASC", "OLD\r\n");
    HostDisk first;
    first.SetLockDirectory(directory);
    Disk::Handle handle = -1;
    ASSERT_EQ(first.Open(tree_.Host("TOP10.ASC"), Disk::OpenMode::Rewrite, handle, nullptr).code, 0);
    EXPECT_EQ(first.Notes(),
              Names{tree_.Host("TOP10.ASC") +
                    " is rewritten in place under a lock on the file itself, which any user who "
                    "may read it can hold too: the lock directory " +
                    directory + " is not used, as " + c.why});
    HostDisk second;
    second.SetLockDirectory(directory);
    second.SetLockWait(300);
    Disk::Handle waiting = -1;
    const DiskError refused = second.Open(tree_.Host("TOP10.ASC"), Disk::OpenMode::Rewrite, waiting, nullptr);
    EXPECT_EQ(refused.code, 5) << "two runs still take turns";
    EXPECT_EQ(
        refused.reason,
        "another program (another run of drvn?) holds a lock on it to write it, and has not let go of it "
        "in 0 seconds");
    EXPECT_EQ(first.Close(handle).code, 0);
    for (const auto& made : std::filesystem::recursive_directory_iterator(locks.path()))
      EXPECT_EQ(made.path().filename().string().rfind("rewrite-", 0), std::string::npos)
          << "a lock file made there";
  }
}

// A lock directory that cannot be made, or a lock file that cannot be
// opened as one (a link at its name), is not used either, the line saying
// why.
TEST_F(HostDiskTest, ALockFileThatCannotBeHadIsNotUsed) {
  tree_.Put("TOP10.ASC", "OLD\r\n");
  const std::string missing = locks_ / "missing/drvn";
  HostDisk nowhere;
  nowhere.SetLockDirectory(missing);
  Disk::Handle handle = -1;
  ASSERT_EQ(nowhere.Open(tree_.Host("TOP10.ASC"), Disk::OpenMode::Rewrite, handle, nullptr).code, 0);
  EXPECT_EQ(nowhere.Close(handle).code, 0);
  ASSERT_EQ(nowhere.Notes().size(), 1u);
  EXPECT_NE(nowhere.Notes()[0].find("the lock directory " + missing + " is not used, as it cannot be made (" +
                                    std::strerror(ENOENT) + ")"),
            std::string::npos)
      << nowhere.Notes()[0];

  ASSERT_EQ(::mkdir(LockDirectory().c_str(), 0700), 0);
  const std::string lockFile = LockFileOf("TOP10.ASC");
  ASSERT_EQ(::symlink(tree_.Host("TOP10.ASC").c_str(), lockFile.c_str()), 0);
  ASSERT_EQ(disk_.Open(tree_.Host("TOP10.ASC"), Disk::OpenMode::Rewrite, handle, nullptr).code, 0);
  EXPECT_EQ(disk_.Close(handle).code, 0);
  EXPECT_EQ(disk_.Notes(),
            Names{tree_.Host("TOP10.ASC") +
                  " is rewritten in place under a lock on the file itself, which any user who may "
                  "read it can hold too: the lock directory " +
                  LockDirectory() + " is not used, as its lock file " + lockFile + " cannot be opened (" +
                  std::strerror(ELOOP) + ")"});
  EXPECT_EQ(tree_.Read("TOP10.ASC"), "OLD\r\n") << "nothing written through the link";
}

// A rewrite in place: room for the new length taken while the old bytes stay
// where they are, the new bytes written over them from the start, the file
// cut to the new length.
TEST_F(HostDiskTest, ARewriteReservesRoomThenWritesOverTheOldAndCutsIt) {
  struct Case {
    const char* what;
    std::string old;
    std::string written;
  };
  const Case cases[] = {
      {"a shorter text", "the old list, long\r\n", "new\r\n"},
      {"a longer text", "old\r\n", "the new list, longer than the old\r\n"},
      {"as long", "OLD\r\n", "NEW\r\n"},
      {"much longer than the old", "old\r\n", std::string(300000, 'n')},
      {"an empty text", "old\r\n", ""},
      {"a file that was empty", "", "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.Put("TOP10.ASC", c.old);
    Disk::Handle handle = -1;
    ASSERT_EQ(disk_.Open(tree_.Host("TOP10.ASC"), Disk::OpenMode::Rewrite, handle, nullptr).code, 0);
    const auto length = static_cast<std::int64_t>(c.written.size());
    ASSERT_EQ(disk_.Reserve(handle, length).code, 0);
    const std::string reserved = tree_.Read("TOP10.ASC");
    EXPECT_EQ(reserved.substr(0, c.old.size()), c.old) << "the old bytes where they were";
    EXPECT_EQ(reserved.size(), std::max(c.old.size(), c.written.size()));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.written.data());
    ASSERT_EQ(disk_.Write(handle, bytes, c.written.size()).code, 0);
    ASSERT_EQ(disk_.Truncate(handle, length).code, 0);
    ASSERT_EQ(disk_.Close(handle).code, 0);
    EXPECT_EQ(tree_.Read("TOP10.ASC"), c.written);
  }
}

// A disk that is full: with no inode left no temporary file can be made,
// which is a disk write error (101), not a directory that may not be
// written; with no block left no room for a longer rewrite in place can be
// reserved, and the file stays as it was, its length too.
TEST_F(HostDiskTest, AFullDiskMakesNoTemporaryFileAndReservesNoRoom) {
  tree_.MakeDir("FULL");
  const drvn::testing::SmallFileSystem full(tree_.Host("FULL"), 64 * 1024, 16);
  if (!full.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string old = "the list of the run before\r\n";
  tree_.Put("FULL/TOP10.ASC", old);
  ASSERT_TRUE(full.FillRoom());

  Disk::Handle handle = -1;
  ASSERT_EQ(disk_.Open(tree_.Host("FULL/TOP10.ASC"), Disk::OpenMode::Rewrite, handle, nullptr).code, 0);
  const DiskError noRoom = disk_.Reserve(handle, 128 * 1024);
  EXPECT_EQ(noRoom.code, DosError::DiskWriteError);
  EXPECT_EQ(noRoom.reason, std::strerror(ENOSPC));
  EXPECT_EQ(disk_.Reserve(handle, static_cast<std::int64_t>(old.size())).code, 0) << "the room it has";
  ASSERT_EQ(disk_.Close(handle).code, 0);
  EXPECT_EQ(tree_.Read("FULL/TOP10.ASC"), old);

  ASSERT_GT(full.FillInodes(), 0);
  const Names filled = tree_.Entries("FULL");
  std::string temporary;
  const DiskError noInode = disk_.CreateTemporary(tree_.Host("FULL/TOP10.ASC"), handle, temporary);
  EXPECT_EQ(noInode.code, DosError::DiskWriteError);
  EXPECT_EQ(noInode.reason, std::strerror(ENOSPC));
  EXPECT_EQ(tree_.Entries("FULL"), filled);
  EXPECT_EQ(tree_.Read("FULL/TOP10.ASC"), old);
}

TEST_F(HostDiskTest, AttributesTellLinksFilesAndDirectoriesApart) {
  ASSERT_EQ(symlink("RG/DATA/FBASES.DAT", tree_.Host("LINK.DAT").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE.DAT", tree_.Host("GONE.DAT").c_str()), 0);
  const FileAttributes file = disk_.Attributes(tree_.Host("RG/DATA/FBASES.DAT"), false);
  EXPECT_TRUE(file.exists && file.regular && file.writable && !file.directory && !file.link);
  EXPECT_EQ(file.size, 5);
  const FileAttributes directory = disk_.Attributes(tree_.Host("RG/Misc"), true);
  EXPECT_TRUE(directory.exists && directory.directory && !directory.regular);
  const FileAttributes link = disk_.Attributes(tree_.Host("LINK.DAT"), false);
  EXPECT_TRUE(link.exists && link.link && !link.regular);
  const FileAttributes followed = disk_.Attributes(tree_.Host("LINK.DAT"), true);
  EXPECT_TRUE(followed.exists && followed.regular && !followed.link);
  EXPECT_TRUE(disk_.Attributes(tree_.Host("GONE.DAT"), false).exists);
  EXPECT_FALSE(disk_.Attributes(tree_.Host("GONE.DAT"), true).exists);
  EXPECT_FALSE(disk_.Attributes(tree_.Host("NOPE.DAT"), false).exists);
  const FileAttributes device = disk_.Attributes("/dev/null", true);
  EXPECT_TRUE(!device.regular && !device.fifo && device.kind == "a character device")
      << "a device is no plain file";
  ASSERT_EQ(::mkfifo(tree_.Host("PIPE").c_str(), 0644), 0);
  const FileAttributes fifo = disk_.Attributes(tree_.Host("PIPE"), true);
  EXPECT_TRUE(fifo.exists && fifo.fifo && !fifo.regular) << fifo.kind;
  EXPECT_EQ(fifo.kind, "a FIFO (named pipe)");
  EXPECT_EQ(file.kind, "");
  EXPECT_EQ(directory.kind, "");
  // Exists is the name itself, as Attributes without following tells it.
  for (const std::string& path :
       {tree_.Host("RG/DATA/FBASES.DAT"), tree_.Host("RG/Misc"), tree_.Host("LINK.DAT"),
        tree_.Host("GONE.DAT"), tree_.Host("NOPE.DAT"), tree_.Host("NOPE/X.DAT")}) {
    EXPECT_EQ(disk_.Exists(path), disk_.Attributes(path, false).exists) << path;
  }
  EXPECT_TRUE(disk_.Exists(tree_.Host("GONE.DAT"))) << "a link that leads nowhere is there";

  char* real = realpath(tree_.Host("RG/DATA/FBASES.DAT").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const auto targetOf = [this](const std::string& path) {
    std::string target;
    EXPECT_EQ(disk_.LinkTarget(path, target).code, 0) << path;
    return target;
  };
  EXPECT_EQ(targetOf(tree_.Host("LINK.DAT")), real);
  std::free(real);
  EXPECT_EQ(targetOf(tree_.Host("RG/DATA/FBASES.DAT")), tree_.Host("RG/DATA/FBASES.DAT"));
  EXPECT_EQ(targetOf(tree_.Host("GONE.DAT")), tree_.Host("GONE.DAT")) << "a link to nothing stays";
}

// A file's time is when its bytes last changed, in seconds since 1970 UTC
// (a link's own, or what it leads to, as asked); its local date follows the
// time zone: 23:30 UTC is the next day an hour east of Greenwich.
TEST_F(HostDiskTest, AFilesTimeAndItsLocalDate) {
  constexpr std::int64_t LateOn4November2026 = 1793835000;  // 2026-11-04 23:30:00 UTC
  ASSERT_EQ(symlink("RG/DATA/FBASES.DAT", tree_.Host("LINK.DAT").c_str()), 0);
  const timespec times[2] = {{LateOn4November2026, 0}, {LateOn4November2026, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, tree_.Host("RG/DATA/FBASES.DAT").c_str(), times, 0), 0);
  EXPECT_EQ(disk_.Attributes(tree_.Host("RG/DATA/FBASES.DAT"), false).modified, LateOn4November2026);
  EXPECT_EQ(disk_.Attributes(tree_.Host("LINK.DAT"), true).modified, LateOn4November2026);
  EXPECT_NE(disk_.Attributes(tree_.Host("LINK.DAT"), false).modified, LateOn4November2026)
      << "the link's own";

  const char* const zone = std::getenv("TZ");
  const std::string kept = zone != nullptr ? zone : "";
  struct Case {
    const char* zone;  // POSIX's form: the hours to add for UTC
    const char* date;
  };
  for (const Case& c :
       {Case{"UTC0", "2026-11-04"}, Case{"CET-1", "2026-11-05"}, Case{"EST5", "2026-11-04"}}) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    EXPECT_EQ(LocalDateOf(LateOn4November2026), c.date) << c.zone;
  }
  if (zone != nullptr) {
    ::setenv("TZ", kept.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// A link to be written through is followed only when it is the running
// user's own or its directory owner's: one that another user planted in a
// shared directory is refused, the reason naming the link and its owner.
// Links of another user are made by the superuser only.
TEST_F(HostDiskTest, ALinkIsFollowedOnlyWhenItsOwnerIsTheUserOrTheDirectorys) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make a link of another user's";
  constexpr uid_t Other = 65534;
  tree_.Put("REAL.ASC", "the sysop's");
  tree_.MakeDir("SHARED");  // the superuser's, as the tree is
  tree_.MakeDir("THEIRS");
  ASSERT_EQ(::chown(tree_.Host("THEIRS").c_str(), Other, Other), 0);
  const auto link = [this](const std::string& at, const std::string& to, uid_t owner) {
    ASSERT_EQ(::symlink(to.c_str(), tree_.Host(at).c_str()), 0);
    ASSERT_EQ(::lchown(tree_.Host(at).c_str(), owner, owner), 0);
  };
  link("OWN.ASC", tree_.Host("REAL.ASC"), 0);
  link("SHARED/PLANTED.ASC", tree_.Host("REAL.ASC"), Other);
  link("THEIRS/THEIR.ASC", tree_.Host("REAL.ASC"), Other);
  link("THROUGH.ASC", tree_.Host("SHARED/PLANTED.ASC"), 0);
  char* real = ::realpath(tree_.Host("REAL.ASC").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string realPath(real);
  std::free(real);
  struct Case {
    const char* what;
    const char* path;
    int code;
    std::string reason;
  };
  // The owner as the host names that user (nobody, nfsnobody, or no name).
  const passwd* entry = ::getpwuid(Other);
  const std::string owner = entry != nullptr ? std::string(entry->pw_name) + " (uid 65534)" : "uid 65534";
  const std::string refusal = "owned by " + owner +
                              ", who is neither the user running drvn nor the owner of its directory: it is "
                              "not followed";
  const Case cases[] = {
      {"the user's own link", "OWN.ASC", 0, ""},
      {"a link of the directory's owner", "THEIRS/THEIR.ASC", 0, ""},
      {"another user's link in the user's directory", "SHARED/PLANTED.ASC", 5,
       "it is a symbolic link " + refusal},
      {"the user's link leading through another's", "THROUGH.ASC", 5,
       "it leads through " + tree_.Host("SHARED/PLANTED.ASC") + ", a symbolic link " + refusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string target;
    const DiskError result = disk_.LinkTarget(tree_.Host(c.path), target);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.reason, c.reason);
    if (c.code == 0) {
      EXPECT_EQ(target, realPath);
    }
  }
}

// DOS names resolved against a directory the host lists, in the order it
// lists them, with its links.
class DosNamesOnTheHostTest : public HostDiskTest {
 protected:
  DosNamesOnTheHostTest() {
    tree_.Put("RG/DATA/games.dir", "games");
    tree_.Put("RG/DATA/readme.txt", "lower");
    tree_.Put("RG/DATA/README.TXT", "upper");
    symlink("NOWHERE.ANS", tree_.Host("RG/DATA/GONE.ANS").c_str());
    drives_.Map('C', tree_.path());
  }

  DriveMap drives_;
  DosFiles files_{disk_, drives_};
};

TEST_F(DosNamesOnTheHostTest, NamesFindTheirFilesWhateverTheCase) {
  struct Case {
    const char* dosName;
    const char* underTree;
  };
  const Case cases[] = {
      {"c:\\rg\\data\\fbases.dat", "/RG/DATA/FBASES.DAT"},
      {"C:\\RG/Data\\GAMES.DIR", "/RG/DATA/games.dir"},
      {"C:\\RG\\DATA\\readme.txt", "/RG/DATA/readme.txt"},
      {"C:\\RG\\DATA\\Readme.Txt", "/RG/DATA/README.TXT"},
      {"C:\\RG\\MISC\\TOP10.ASC", "/RG/Misc/TOP10.ASC"},
      {"C:\\RG\\DATA\\gone.ans", "/RG/DATA/GONE.ANS"},  // a link to nothing is there by its name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    std::string host;
    ASSERT_TRUE(files_.Resolve(c.dosName, host));
    EXPECT_EQ(host, tree_.path() + c.underTree);
  }

  // The tree's own absolute path, upper-cased and written the DOS way.
  std::string dosName;
  for (char c : tree_.path() + "/RG/DATA/GAMES.DIR") {
    dosName += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::string host;
  ASSERT_TRUE(files_.Resolve(dosName, host));
  EXPECT_EQ(host, tree_.path() + "/RG/DATA/games.dir");
}

TEST_F(DosNamesOnTheHostTest, ExistsForFilesDirectoriesAndLinks) {
  struct Case {
    const char* dosName;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\RG\\DATA\\GAMES.DIR", true},    {"C:\\RG\\DATA\\", true},
      {"C:\\RG\\DATA\\GONE.ANS", true},  // there, so that its open reports it
      {"C:\\RG\\DATA\\MISSING.DIR", false}, {"C:\\RG\\DATA\\GAMES.DIR\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    EXPECT_EQ(files_.Exists(c.dosName), c.exists);
  }
}

TEST_F(DosNamesOnTheHostTest, RelativeNamesStartFromTheCurrentDirectory) {
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(tree_.path().c_str()), 0);
  std::string host;
  const bool resolved = files_.Resolve("rg\\data\\fbases.dat", host);
  const bool exists = files_.Exists("Rg/Data/Games.Dir");
  ASSERT_EQ(chdir(saved), 0);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(host, "RG/DATA/FBASES.DAT");
  EXPECT_TRUE(exists);
}

class FifoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() / ("drvn_fifo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
    path_ = (directory_ / "DIRS.LST").string();
    ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
  }
  void TearDown() override {
    std::filesystem::remove_all(directory_);
    ResetConsole();
  }

  // Everything read until the end, in reads of a few bytes.
  static std::string ReadToTheEnd(HostDisk& disk, Disk::Handle handle) {
    std::string text;
    for (;;) {
      std::uint8_t buffer[4];
      std::size_t got = 0;
      EXPECT_EQ(disk.Read(handle, buffer, sizeof buffer, got).code, 0);
      if (got == 0) return text;
      text.append(reinterpret_cast<const char*>(buffer), got);
    }
  }

  std::filesystem::path directory_;
  std::string path_;
};

TEST_F(FifoTest, ReadsWaitForTheWriterAndTakeAllItWrites) {
  HostDisk disk;
  Disk::Handle handle = -1;
  ASSERT_EQ(disk.Open(path_, Disk::OpenMode::Read, handle, nullptr).code, 0)
      << "the open waited for a writer";
  std::thread writer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int fd = ::open(path_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "GAMES\r\nUTILS\r\n", 14), 14);
    ::close(fd);
  });
  // The first read finds no writer yet: it must wait, not take that as the end.
  EXPECT_EQ(ReadToTheEnd(disk, handle), "GAMES\r\nUTILS\r\n");
  writer.join();
  EXPECT_EQ(disk.Close(handle).code, 0);
}

TEST_F(FifoTest, ABreakEndsTheWaitForAWriter) {
  HostDisk disk;
  Disk::Handle handle = -1;
  ASSERT_EQ(disk.Open(path_, Disk::OpenMode::Read, handle, nullptr).code, 0);
  RequestBreak();
  int exitCode = -1;
  try {
    std::uint8_t buffer[16];
    std::size_t got = 0;
    disk.Read(handle, buffer, sizeof buffer, got);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(Page().RowText(1).substr(0, 2), "^C");
  disk.Close(handle);
}

// Written to, a FIFO is a pipe the sysop named on purpose: the open waits
// for its reader, and each write for the reader to take the bytes, however
// many there are (far more than a pipe holds).
TEST_F(FifoTest, WritesWaitForTheReaderAndGiveItAll) {
  const std::string text(1 << 20, 'j');
  std::string got;
  std::thread reader([this, &got] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int fd = ::open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
      if (got.size() % (64 * 4096) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
  });
  HostDisk disk;
  Disk::Handle handle = -1;
  // Before the reader comes: the open must wait for it, not fail.
  ASSERT_EQ(disk.Open(path_, Disk::OpenMode::CreateOrTruncate, handle, nullptr).code, 0);
  EXPECT_EQ(disk.Write(handle, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()).code, 0);
  EXPECT_EQ(disk.Close(handle).code, 0);
  reader.join();
  EXPECT_EQ(got.size(), text.size());
}

TEST_F(FifoTest, ABreakEndsTheWaitForAReader) {
  HostDisk disk;
  Disk::Handle handle = -1;
  RequestBreak();
  int exitCode = -1;
  try {
    disk.Open(path_, Disk::OpenMode::CreateOrTruncate, handle, nullptr);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 255);
}

}  // namespace
}  // namespace drvn::platform::posix
