// The Win32 disk behind the Disk interface: Windows' error codes as DOS
// numbers; opening, reading at offsets, the temporary file renamed over the
// old one, a read-only file, both separators, code page 437 and UTF-8 names;
// DOS names with drive letters resolved natively or through --drive; and
// nothing read or written through another user's junction.
#include "host/windows/host_disk.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dosfiles/dos_error.h"
#include "dosfiles/dos_name.h"
#include "host/host_disk.h"
#include "host/windows/host_path.h"
#include "support/dos_file_fixture.h"
#include "support/reparse_data.h"
#include "terminal/run_end.h"

namespace drvn::platform::windows {
namespace {

using drvn::testing::JunctionData;
using drvn::testing::ReadOnlyFile;
using drvn::testing::ScratchTree;
using Names = std::vector<std::string>;

// Windows' errors as DOS numbers, by the call that met them. A new file that
// cannot be made (the temporary file beside a list) is 5 only where its
// directory or its disk refuses it, so that nothing else is taken for a
// directory that may not be written and the list rewritten in place.
TEST(Win32ErrorNumbers, WindowsErrorCodesMapToTheirDosNumbers) {
  constexpr DWORD DiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, not in every SDK's headers
  struct Case {
    DWORD code;
    int general;
    int onWrite;
    int onCreate;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, 2, 2, 2},
      {ERROR_PATH_NOT_FOUND, 3, 3, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4, 4, 4},
      {ERROR_ACCESS_DENIED, 5, 5, 5},
      {ERROR_WRITE_PROTECT, 5, 5, 5},
      {ERROR_SHARING_VIOLATION, 5, 5, 101},
      {ERROR_LOCK_VIOLATION, 5, 5, 101},
      {ERROR_INVALID_NAME, 3, 3, 3},
      {ERROR_INVALID_DRIVE, 3, 3, 3},
      {ERROR_HANDLE_EOF, 100, 100, 100},
      {ERROR_HANDLE_DISK_FULL, 101, 101, 101},
      {ERROR_DISK_FULL, 101, 101, 101},
      {DiskQuotaExceeded, 5, 5, 101},
      {ERROR_BROKEN_PIPE, 5, 101, 101},
      {ERROR_NO_DATA, 5, 101, 101},
      {ERROR_WRITE_FAULT, 5, 101, 101},
      {ERROR_NOT_READY, 5, 5, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(DosErrorFromWin32(c.code), c.general);
    EXPECT_EQ(DosErrorFromWin32OnWrite(c.code), c.onWrite);
    EXPECT_EQ(DosErrorFromWin32OnCreate(c.code), c.onCreate);
  }
}

// Every Windows error code ends a run as a DOS number with a meaning of its
// own, and never as the code of the end that wrote the list but kept no
// history, so a wrapper can trust that code to say the list is there.
TEST(Win32ErrorNumbers, EveryWindowsErrorIsADosNumberApartFromTheHistorysEnd) {
  for (DWORD code = 0; code < 16000; ++code) {
    SCOPED_TRACE(code);
    for (const int dosError : {DosErrorFromWin32(code), DosErrorFromWin32OnWrite(code)}) {
      EXPECT_NE(DosErrorMeaning(dosError), nullptr) << dosError;
      EXPECT_NE(dosError, ExitCode::HistoryNotUsable);
    }
  }
}

// Each test's disks keep the locks of their rewrites in place in a
// directory of the test's own, not in the user's.
class Win32DiskTest : public ::testing::Test {
 protected:
  Win32DiskTest() {
    tree_.Put("RG/DATA/FBASES.DAT", "0123456789");
    tree_.MakeDir("RG/Misc");
    disk_.SetLockDirectory(LockDirectory());
  }

  std::string LockDirectory() const { return locks_ / "drvn"; }

  DiskError OpenResult(const std::string& path, Disk::OpenMode mode) {
    Disk::Handle handle = -1;
    DiskError error = disk_.Open(path, mode, handle, nullptr);
    if (!error) disk_.Close(handle);
    return error;
  }

  // The bytes a read of count at the offset gives.
  std::string ReadAt(const std::string& path, std::int64_t offset, std::size_t count) {
    Disk::Handle handle = -1;
    std::int64_t size = -1;
    EXPECT_EQ(disk_.Open(path, Disk::OpenMode::Read, handle, &size).code, 0);
    EXPECT_EQ(size, 10);
    std::string bytes(count, '\0');
    std::size_t got = 99;
    EXPECT_EQ(disk_.ReadAt(handle, reinterpret_cast<std::uint8_t*>(bytes.data()), count, offset, got).code,
              0);
    disk_.Close(handle);
    bytes.resize(got);
    return bytes;
  }

  ScratchTree tree_;
  drvn::testing::TempDir locks_;
  HostDisk disk_;
};

TEST_F(Win32DiskTest, OpeningGivesDossNumbersForWhatIsMissingOrNoFile) {
  struct Case {
    std::string underTree;
    Disk::OpenMode mode;
    int expected;
  };
  const Case cases[] = {
      {"RG/DATA/FBASES.DAT", Disk::OpenMode::Read, 0},
      {"RG\\data\\fbases.dat", Disk::OpenMode::Read, 0},  // either separator, any case
      {"RG/DATA/NONE.DAT", Disk::OpenMode::Read, 2},
      {"RG/NODIR/NONE.DAT", Disk::OpenMode::Read, 3},
      {"RG/NODIR/NEW.ASC", Disk::OpenMode::CreateOrTruncate, 3},
      {"RG/Misc", Disk::OpenMode::Read, 5},
      {"RG/Misc", Disk::OpenMode::CreateOrTruncate, 5},
      {"RG/Misc/NEW.ASC", Disk::OpenMode::CreateOrTruncate, 0},
  };
  for (const Case& c : cases) {
    const DiskError result = OpenResult(tree_.Host(c.underTree), c.mode);
    EXPECT_EQ(result.code, c.expected) << c.underTree;
    EXPECT_EQ(result.reason.empty(), c.expected == 0) << c.underTree << ": " << result.reason;
  }
}

TEST_F(Win32DiskTest, ReadsAtAnOffsetStopAtTheEndWithoutAnError) {
  const std::string path = tree_.Host("RG/DATA/FBASES.DAT");
  EXPECT_EQ(ReadAt(path, 0, 4), "0123");
  EXPECT_EQ(ReadAt(path, 7, 8), "789");
  EXPECT_EQ(ReadAt(path, 10, 4), "");
  EXPECT_EQ(ReadAt(path, 5000, 4), "");
  EXPECT_EQ(ReadAt(path, 4, 2), "45") << "a read at an offset after one at the end";
}

TEST_F(Win32DiskTest, ATemporaryFileReplacesTheOldOneAndNoneIsLeftBehind) {
  const std::string list = tree_.Host("RG/Misc/TOPTEN.ASC");
  tree_.Put("RG/Misc/TOPTEN.ASC", "old list");
  Disk::Handle handle = -1;
  std::string temporary;
  ASSERT_EQ(disk_.CreateTemporary(list, handle, temporary).code, 0);
  EXPECT_EQ(temporary.rfind(list + ".~tmp", 0), 0u) << temporary;
  const std::string bytes = "new list\r\n";
  ASSERT_EQ(disk_.Write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).code, 0);
  ASSERT_EQ(disk_.Close(handle).code, 0);
  ASSERT_EQ(disk_.Rename(temporary, list).code, 0);
  EXPECT_EQ(tree_.Read("RG/Misc/TOPTEN.ASC"), bytes);
  EXPECT_EQ(tree_.Entries("RG/Misc"), (Names{"TOPTEN.ASC"}));
}

TEST_F(Win32DiskTest, TemporaryNamesCannotBeForeseenAndFitTheLongestName) {
  const std::string list = tree_.Host("RG/Misc/TOPTEN.ASC");
  const std::string old = list + ".~tmp" + std::to_string(GetCurrentProcessId());
  tree_.Put("RG/Misc/TOPTEN.ASC.~tmp" + std::to_string(GetCurrentProcessId()), "planted");
  Disk::Handle handle = -1;
  std::string temporary;
  ASSERT_EQ(disk_.CreateTemporary(list, handle, temporary).code, 0);
  EXPECT_EQ(temporary.rfind(old + ".", 0), 0u) << temporary;
  EXPECT_EQ(temporary.size(), old.size() + 9) << temporary;
  ASSERT_EQ(disk_.Close(handle).code, 0);
  ASSERT_EQ(disk_.Remove(temporary).code, 0);
  EXPECT_EQ(tree_.Read("RG/Misc/TOPTEN.ASC.~tmp" + std::to_string(GetCurrentProcessId())), "planted");

  const std::string page(250, 'p');
  ASSERT_EQ(disk_.CreateTemporary(tree_.Host(page), handle, temporary).code, 0) << temporary;
  ASSERT_EQ(disk_.Close(handle).code, 0);
  ASSERT_EQ(disk_.Rename(temporary, tree_.Host(page)).code, 0);
  EXPECT_TRUE(std::filesystem::exists(tree_.Host(page)));
}

TEST_F(Win32DiskTest, ALeftOverTemporaryFileOfAGoneProcessGoes) {
  // No process has this number (they are multiples of four).
  const std::string left = "RG/Misc/TOPTEN.ASC.~tmp4000000001.abcdefgh";
  tree_.Put(left, "");
  Disk::Handle handle = -1;
  std::string temporary;
  ASSERT_EQ(disk_.CreateTemporary(tree_.Host("RG/Misc/TOPTEN.ASC"), handle, temporary).code, 0);
  ASSERT_EQ(disk_.Close(handle).code, 0);
  ASSERT_EQ(disk_.Remove(temporary).code, 0);
  EXPECT_FALSE(std::filesystem::exists(tree_.Host(left)));
  ASSERT_EQ(disk_.Notes().size(), 1u);
  EXPECT_NE(disk_.Notes()[0].find("left by process 4000000001, which no longer runs"), std::string::npos)
      << disk_.Notes()[0];
}

// Written in place, a file is locked for one writer, and neither writer
// empties it on opening it. The lock that a second writer waits for is a
// lock file of drvn's own, which the line names.
TEST_F(Win32DiskTest, ARewriteWaitsForAnothersLockThenGivesUp) {
  const std::string list = tree_.Host("RG/Misc/DIRS.LST");
  tree_.Put("RG/Misc/DIRS.LST", "OLD LIST\r\n");
  Disk::Handle first = -1;
  ASSERT_EQ(disk_.Open(list, Disk::OpenMode::Rewrite, first, nullptr).code, 0);
  const std::string bytes = "FIRST";
  ASSERT_EQ(disk_.Write(first, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).code, 0);
  HostDisk other;
  other.SetLockDirectory(LockDirectory());
  other.SetLockWait(300);
  Disk::Handle second = -1;
  const DiskError refused = other.Open(list, Disk::OpenMode::Rewrite, second, nullptr);
  EXPECT_EQ(refused.code, 5);
  const std::string holds = "another run of drvn holds the lock ";
  const std::string why = " for this list, and has not let go of it in 0 seconds";
  ASSERT_EQ(refused.reason.rfind(holds, 0), 0u) << refused.reason;
  ASSERT_GT(refused.reason.size(), holds.size() + why.size()) << refused.reason;
  EXPECT_EQ(refused.reason.substr(refused.reason.size() - why.size()), why) << refused.reason;
  const std::string lockFile =
      refused.reason.substr(holds.size(), refused.reason.size() - holds.size() - why.size());
  EXPECT_EQ(lockFile.rfind(LockDirectory() + "\\rewrite-", 0), 0u) << lockFile;
  EXPECT_EQ(lockFile.substr(lockFile.size() - 5), ".lock") << lockFile;
  EXPECT_TRUE(std::filesystem::is_regular_file(WideName(lockFile))) << lockFile;
  EXPECT_TRUE(other.Notes().empty());
  ASSERT_EQ(disk_.Close(first).code, 0);
  EXPECT_EQ(tree_.Read("RG/Misc/DIRS.LST"), "FIRSTIST\r\n") << "written over from the start, nothing emptied";
  ASSERT_EQ(other.Open(list, Disk::OpenMode::Rewrite, second, nullptr).code, 0);
  EXPECT_EQ(other.Close(second).code, 0);
  EXPECT_EQ(tree_.Read("RG/Misc/DIRS.LST"), "FIRSTIST\r\n") << "left as it is";
}

// A reader's lock on a part of the file (a handle with read access alone
// may take one): Windows would refuse the writes there, so the rewrite
// stops with 5 without waiting for it, the file as it was; once the lock
// goes, the file is rewritten.
TEST_F(Win32DiskTest, AReadersLockOnTheFileStopsARewriteAndLeavesTheFileWhole) {
  const std::string list = tree_.Host("RG/Misc/TOPTEN.ASC");
  tree_.Put("RG/Misc/TOPTEN.ASC", "the old list\r\n");
  const HANDLE reader = CreateFileW(WideName(list).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  OVERLAPPED part{};
  part.Offset = 4;
  ASSERT_NE(LockFileEx(reader, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &part), 0);
  disk_.SetLockWait(300);
  Disk::Handle handle = -1;
  const DiskError refused = disk_.Open(list, Disk::OpenMode::Rewrite, handle, nullptr);
  EXPECT_EQ(refused.code, 5);
  EXPECT_EQ(
      refused.reason,
      "another program holds a lock on it or on a part of it (on Windows, a user who may only read a file "
      "may lock it), and Windows refuses a write there: it is left as it was");
  EXPECT_EQ(tree_.Read("RG/Misc/TOPTEN.ASC"), "the old list\r\n");
  CloseHandle(reader);
  ASSERT_EQ(disk_.Open(list, Disk::OpenMode::Rewrite, handle, nullptr).code, 0);
  const std::string bytes = "NEW";
  ASSERT_EQ(disk_.Write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).code, 0);
  ASSERT_EQ(disk_.Truncate(handle, 3).code, 0);
  ASSERT_EQ(disk_.Close(handle).code, 0);
  EXPECT_EQ(tree_.Read("RG/Misc/TOPTEN.ASC"), "NEW");
  EXPECT_TRUE(disk_.Notes().empty());
}

// A lock directory that cannot be used (no directory at its name, or no
// LOCALAPPDATA to find it by): the file is locked on itself, as before, so
// two runs still take turns, and a line says so and why.
TEST_F(Win32DiskTest, ALockDirectoryThatCannotBeUsedIsNotUsed) {
  const std::string list = tree_.Host("RG/Misc/TOPTEN.ASC");
  tree_.Put("RG/Misc/TOPTEN.ASC", "OLD\r\n");
  drvn::testing::WriteFile(locks_ / "FILE", "");
  struct Case {
    std::string directory;
    std::string named;
    std::string why;
  };
  const Case cases[] = {
      {locks_ / "FILE", locks_ / "FILE", "it is no directory"},
      {"", "%LOCALAPPDATA%\\drvn", "LOCALAPPDATA is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    HostDisk first;
    first.SetLockDirectory(c.directory);
    Disk::Handle handle = -1;
    ASSERT_EQ(first.Open(list, Disk::OpenMode::Rewrite, handle, nullptr).code, 0);
    ASSERT_EQ(first.Notes().size(), 1u);
    EXPECT_NE(
        first.Notes()[0].find(" is rewritten in place under a lock on the file itself, which any user who "
                              "may read it can hold too: the lock directory " +
                              c.named + " is not used, as " + c.why),
        std::string::npos)
        << first.Notes()[0];
    HostDisk second;
    second.SetLockDirectory(c.directory);
    second.SetLockWait(300);
    Disk::Handle waiting = -1;
    const DiskError refused = second.Open(list, Disk::OpenMode::Rewrite, waiting, nullptr);
    EXPECT_EQ(refused.code, 5) << "two runs still take turns";
    EXPECT_NE(refused.reason.find("holds a lock on it to write it"), std::string::npos) << refused.reason;
    EXPECT_EQ(first.Close(handle).code, 0);
  }
}

// A rewrite in place: room for the new length taken while the old bytes stay
// as they are, the new bytes written over them from the start, the file cut
// to the new length.
TEST_F(Win32DiskTest, ARewriteReservesRoomThenWritesOverTheOldAndCutsIt) {
  struct Case {
    const char* what;
    std::string old;
    std::string written;
  };
  const Case cases[] = {
      {"a shorter text", "the old list, long\r\n", "new\r\n"},
      {"a longer text", "old\r\n", "the new list, longer than the old\r\n"},
      {"much longer than the old", "old\r\n", std::string(300000, 'n')},
      {"an empty text", "old\r\n", ""},
  };
  const std::string list = tree_.Host("RG/Misc/TOPTEN.ASC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.Put("RG/Misc/TOPTEN.ASC", c.old);
    Disk::Handle handle = -1;
    ASSERT_EQ(disk_.Open(list, Disk::OpenMode::Rewrite, handle, nullptr).code, 0);
    const auto length = static_cast<std::int64_t>(c.written.size());
    ASSERT_EQ(disk_.Reserve(handle, length).code, 0);
    EXPECT_EQ(tree_.Read("RG/Misc/TOPTEN.ASC"), c.old) << "the old bytes as they were";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.written.data());
    ASSERT_EQ(disk_.Write(handle, bytes, c.written.size()).code, 0);
    ASSERT_EQ(disk_.Truncate(handle, length).code, 0);
    ASSERT_EQ(disk_.Close(handle).code, 0);
    EXPECT_EQ(tree_.Read("RG/Misc/TOPTEN.ASC"), c.written);
  }
}

TEST_F(Win32DiskTest, ATemporaryFileNotRenamedGoesWithTheDisk) {
  {
    HostDisk disk;
    Disk::Handle handle = -1;
    std::string temporary;
    ASSERT_EQ(disk.CreateTemporary(tree_.Host("RG/Misc/TOPTEN.ASC"), handle, temporary).code, 0);
    ASSERT_EQ(disk.Close(handle).code, 0);
    EXPECT_EQ(tree_.Entries("RG/Misc").size(), 1u);
  }
  EXPECT_TRUE(tree_.Entries("RG/Misc").empty());
}

TEST_F(Win32DiskTest, AReadOnlyFileIsRefusedForWritingAndSaysSo) {
  tree_.Put("RG/Misc/LOCKED.ASC", "kept");
  const ReadOnlyFile locked(tree_.Host("RG/Misc/LOCKED.ASC"));
  ASSERT_TRUE(locked.made());
  EXPECT_FALSE(disk_.Attributes(tree_.Host("RG/Misc/LOCKED.ASC"), true).writable);
  const FileAttributes attributes = disk_.Attributes(tree_.Host("RG/Misc/LOCKED.ASC"), true);
  EXPECT_EQ(attributes.reason, "the file is read-only");
  const DiskError refused = OpenResult(tree_.Host("RG/Misc/LOCKED.ASC"), Disk::OpenMode::CreateOrTruncate);
  EXPECT_EQ(refused.code, 5);
  EXPECT_EQ(refused.reason, "the file is read-only");
  EXPECT_EQ(tree_.Read("RG/Misc/LOCKED.ASC"), "kept");
  EXPECT_TRUE(disk_.Attributes(tree_.Host("RG/Misc"), true).writable);
}

TEST_F(Win32DiskTest, CodePage437AndUtf8NamesReachTheDiskAsTheirCharacters) {
  // 82h is e acute in code page 437; C3 A9 is e acute in UTF-8: one file.
  ASSERT_EQ(OpenResult(tree_.Host("RG/Misc/CAF\x82.DIR"), Disk::OpenMode::CreateOrTruncate).code, 0);
  EXPECT_EQ(OpenResult(tree_.Host("RG/Misc/CAF\xC3\xA9.DIR"), Disk::OpenMode::Read).code, 0);
  Names names;
  ASSERT_TRUE(disk_.ListDirectory(tree_.Host("RG/Misc"), names));
  EXPECT_NE(std::find(names.begin(), names.end(), "CAF\xC3\xA9.DIR"), names.end());
}

TEST_F(Win32DiskTest, SameFileSeesOneFileThroughEveryWayOfNamingIt) {
  EXPECT_TRUE(disk_.SameFile(tree_.Host("RG/DATA/FBASES.DAT"), tree_.Host("rg\\data\\..\\DATA\\fbases.dat")));
  tree_.Put("RG/DATA/OTHER.DAT", "0123456789");
  EXPECT_FALSE(disk_.SameFile(tree_.Host("RG/DATA/FBASES.DAT"), tree_.Host("RG/DATA/OTHER.DAT")));
  EXPECT_FALSE(disk_.SameFile(tree_.Host("RG/DATA/FBASES.DAT"), tree_.Host("RG/DATA/NONE.DAT")));
}

TEST_F(Win32DiskTest, DriveLettersAreTheDrivesThemselvesAndDriveStillMapsALetter) {
  // The tree's own path with its drive letter, as a DOS name.
  std::string dosTree = disk_.FullPath(tree_.path());
  ASSERT_GE(dosTree.size(), 3u);
  ASSERT_EQ(dosTree[1], ':') << dosTree;
  for (char& c : dosTree) c = c == '/' ? '\\' : c;

  DriveMap drives;
  MapHostDrives(drives);
  drives.Map('Q', tree_.Host("RG"));
  const DosFiles files(disk_, drives);
  for (const std::string& dosName : {dosTree + "\\RG\\DATA\\FBASES.DAT", dosTree + "/rg/data/FBASES.DAT",
                                     std::string("Q:\\DATA\\FBASES.DAT"), std::string("q:DATA/fbases.dat")}) {
    std::string hostPath;
    ASSERT_TRUE(files.Resolve(dosName, hostPath)) << dosName;
    EXPECT_TRUE(disk_.SameFile(hostPath, tree_.Host("RG/DATA/FBASES.DAT"))) << dosName << " -> " << hostPath;
  }
  EXPECT_TRUE(files.Exists(dosTree + "\\RG\\MISC"));
  EXPECT_FALSE(files.Exists(dosTree + "\\RG\\NONE"));
}

// A host path as the system makes it full: backslashes, dots resolved.
std::wstring FullWide(const std::string& path) {
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(WideName(path).c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH ? std::wstring(full, length) : std::wstring();
}

Sid SidOf(const wchar_t* text) {
  PSID sid = nullptr;
  if (ConvertStringSidToSidW(text, &sid) == 0) return {};
  Sid bytes = SidBytes(sid);
  LocalFree(sid);
  return bytes;
}

// The disk's own answers, but for the names planted: each a junction of the
// owner given (to the tree's RG, which the walk then judges), as if another
// user had made the directory one. Wine makes no junctions nor owners of
// anyone else's; the files on the disk stay where they are.
class PlantedJunctions : public ReparseCalls {
 public:
  PlantedJunctions(std::vector<std::wstring> names, Sid owner, std::wstring target)
      : names_(std::move(names)), owner_(std::move(owner)), target_(std::move(target)) {}

  unsigned long Attributes(const std::wstring& path) override {
    if (Planted(path)) return FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return ReparseCalls::Attributes(path);
  }
  ReparsePoint ReadReparsePoint(const std::wstring& path) override {
    if (!Planted(path)) return ReparseCalls::ReadReparsePoint(path);
    ReparsePoint point;
    point.known = true;
    point.tag = JunctionTag;
    point.owner = owner_;
    point.data = JunctionData(target_);
    return point;
  }

 private:
  bool Planted(const std::wstring& path) const {
    for (const std::wstring& name : names_) {
      if (_wcsicmp(name.c_str(), path.c_str()) == 0) return true;
    }
    return false;
  }

  std::vector<std::wstring> names_;
  Sid owner_;
  std::wstring target_;
};

// Every operation that follows a path, on a list in a directory that another
// user has made a junction: each refused with 5 and the junction and its
// owner named, the list as it was and nothing new beside it. The same
// operations through the sysop's own junction, and beside it, do their work.
TEST_F(Win32DiskTest, NothingIsReadOrWrittenThroughAnotherUsersJunction) {
  const Sid mallory = SidOf(L"S-1-5-21-1-2-3-1002");
  const std::wstring misc = FullWide(tree_.Host("RG/Misc"));
  const std::wstring rg = FullWide(tree_.Host("RG"));
  const std::string list = tree_.Host("RG/Misc/TOPTEN.ASC");
  const std::string refusal =
      "it leads through " + disk_.FullPath(tree_.Host("RG/Misc")) +
      ", a junction owned by S-1-5-21-1-2-3-1002, who is neither the user running drvn "
      "nor the owner of its directory: it is not followed";
  // A temporary file of the sysop's beside the board's data, to be renamed over the list.
  const auto temporary = [&](std::string& path) {
    Disk::Handle handle = -1;
    EXPECT_EQ(disk_.CreateTemporary(tree_.Host("RG/DATA/TOPTEN.ASC"), handle, path).code, 0);
    disk_.Close(handle);
  };
  const auto open = [&](Disk::OpenMode mode) {
    return [mode, &list](HostDisk& disk) {
      Disk::Handle handle = -1;
      DiskError result = disk.Open(list, mode, handle, nullptr);
      if (!result) disk.Close(handle);
      return result;
    };
  };
  const std::pair<const char*, std::function<DiskError(HostDisk&)>> operations[] = {
      {"read", open(Disk::OpenMode::Read)},
      {"read as a file of the board", open(Disk::OpenMode::ReadPlainFile)},
      {"written", open(Disk::OpenMode::CreateOrTruncate)},
      {"rewritten in place", open(Disk::OpenMode::Rewrite)},
      {"a temporary file made beside it",
       [&](HostDisk& disk) {
         Disk::Handle handle = -1;
         std::string made;
         DiskError result = disk.CreateTemporary(list, handle, made);
         if (!result) {
           disk.Close(handle);
           disk.Remove(made);
         }
         return result;
       }},
      {"renamed over",
       [&](HostDisk& disk) {
         std::string made;
         temporary(made);
         DiskError result = disk.Rename(made, list);
         if (result) disk_.Remove(made);
         return result;
       }},
      {"its link followed",
       [&](HostDisk& disk) {
         std::string target;
         return disk.LinkTarget(list, target);
       }},
      {"removed", [&](HostDisk& disk) { return disk.Remove(list); }},
  };
  for (const auto& [what, operation] : operations) {
    SCOPED_TRACE(what);
    tree_.Put("RG/Misc/TOPTEN.ASC", "old list");
    PlantedJunctions theirs({misc}, mallory, rg);
    HostDisk planted(theirs);
    const DiskError refused = operation(planted);
    EXPECT_EQ(refused.code, 5);
    EXPECT_EQ(refused.reason, refusal);
    EXPECT_EQ(tree_.Read("RG/Misc/TOPTEN.ASC"), "old list");
    EXPECT_EQ(tree_.Entries("RG/Misc"), (Names{"TOPTEN.ASC"}));

    PlantedJunctions mine({misc}, ProcessUser(), rg);
    HostDisk own(mine);
    EXPECT_EQ(operation(own).code, 0) << "through the sysop's own junction";
    tree_.Put("RG/Misc/TOPTEN.ASC", "old list");
    EXPECT_EQ(operation(planted).code, 5) << "refused again: no refusal is kept as a pass";
    PlantedJunctions elsewhere({FullWide(tree_.Host("RG/Mis"))}, mallory, rg);
    HostDisk beside(elsewhere);
    EXPECT_EQ(operation(beside).code, 0) << "another user's junction off the way";
  }
}

// Made on the disk where the system can (Windows; not Wine, which has no
// FSCTL_SET_REPARSE_POINT): a junction of the sysop's is followed, and one
// given to another owner (where this process holds the restore privilege,
// as an elevated administrator does) is not.
TEST_F(Win32DiskTest, AJunctionOnTheDiskIsFollowedForItsOwnerOnly) {
  const std::wstring link = FullWide(tree_.Host("RG/Link"));
  const std::vector<std::uint8_t> data = JunctionData(FullWide(tree_.Host("RG/DATA")));
  ASSERT_NE(CreateDirectoryW(link.c_str(), nullptr), 0);
  const HANDLE made = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  DWORD got = 0;
  const bool junction = made != INVALID_HANDLE_VALUE &&
                        DeviceIoControl(made, FSCTL_SET_REPARSE_POINT, const_cast<std::uint8_t*>(data.data()),
                                        static_cast<DWORD>(data.size()), nullptr, 0, &got, nullptr) != 0;
  if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
  if (!junction || (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    RemoveDirectoryW(link.c_str());
    GTEST_SKIP() << "no junction can be made here (Wine supports no FSCTL_SET_REPARSE_POINT); the rule is "
                    "shown on planted junctions above and on named links in reparse_walk_test.cpp";
  }
  const std::string through = tree_.Host("RG/Link/FBASES.DAT");
  EXPECT_EQ(OpenResult(through, Disk::OpenMode::Read).code, 0);
  std::string target;
  EXPECT_EQ(disk_.LinkTarget(through, target).code, 0);
  EXPECT_TRUE(disk_.SameFile(target, tree_.Host("RG/DATA/FBASES.DAT"))) << target;

  // LOCAL SERVICE's: given only with the restore privilege.
  const Sid localService = SidOf(L"S-1-5-19");
  HANDLE token = nullptr;
  TOKEN_PRIVILEGES restore{};
  restore.PrivilegeCount = 1;
  restore.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool givenAway = false;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token) != 0) {
    if (LookupPrivilegeValueW(nullptr, L"SeRestorePrivilege", &restore.Privileges[0].Luid) != 0)
      AdjustTokenPrivileges(token, FALSE, &restore, 0, nullptr, nullptr);
    CloseHandle(token);
  }
  const HANDLE owned =
      CreateFileW(link.c_str(), WRITE_OWNER, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (owned != INVALID_HANDLE_VALUE) {
    givenAway = SetSecurityInfo(owned, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                const_cast<std::uint8_t*>(localService.data()), nullptr, nullptr,
                                nullptr) == ERROR_SUCCESS &&
                HostReparseCalls().ReadReparsePoint(link).owner == localService;
    CloseHandle(owned);
  }
  if (givenAway) {
    HostDisk fresh;  // the junction not yet judged
    Disk::Handle handle = -1;
    const DiskError refused = fresh.Open(through, Disk::OpenMode::Read, handle, nullptr);
    EXPECT_EQ(refused.code, 5);
    EXPECT_NE(refused.reason.find("a junction owned by"), std::string::npos) << refused.reason;
  }
  RemoveDirectoryW(link.c_str());  // the junction itself, not what it leads to
  if (!givenAway) GTEST_SKIP() << "this process may not give the junction to another owner";
}

}  // namespace
}  // namespace drvn::platform::windows
