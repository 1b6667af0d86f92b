// The Win32 disk behind the Disk interface: Windows' error codes as DOS
// numbers; opening, reading at offsets, the temporary file renamed over the
// old one, a read-only file, both separators, code page 437 and UTF-8 names;
// and DOS names with drive letters resolved natively or through --drive.
#include "platform/windows/host_disk.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/host_disk.h"
#include "platform/run_end.h"
#include "support/dos_file_fixture.h"

namespace drvn::platform::windows {
namespace {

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

class Win32DiskTest : public ::testing::Test {
 protected:
  Win32DiskTest() {
    tree_.Put("RG/DATA/FBASES.DAT", "0123456789");
    tree_.MakeDir("RG/Misc");
  }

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
// empties it on opening it.
TEST_F(Win32DiskTest, ARewriteWaitsForAnothersLockThenGivesUp) {
  const std::string list = tree_.Host("RG/Misc/DIRS.LST");
  tree_.Put("RG/Misc/DIRS.LST", "OLD LIST\r\n");
  Disk::Handle first = -1;
  ASSERT_EQ(disk_.Open(list, Disk::OpenMode::Rewrite, first, nullptr).code, 0);
  const std::string bytes = "FIRST";
  ASSERT_EQ(disk_.Write(first, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).code, 0);
  HostDisk other;
  other.SetLockWait(300);
  Disk::Handle second = -1;
  const DiskError refused = other.Open(list, Disk::OpenMode::Rewrite, second, nullptr);
  EXPECT_EQ(refused.code, 5);
  EXPECT_NE(refused.reason.find("holds a lock on it"), std::string::npos) << refused.reason;
  ASSERT_EQ(disk_.Close(first).code, 0);
  EXPECT_EQ(tree_.Read("RG/Misc/DIRS.LST"), "FIRSTIST\r\n") << "written over from the start, nothing emptied";
  ASSERT_EQ(other.Open(list, Disk::OpenMode::Rewrite, second, nullptr).code, 0);
  EXPECT_EQ(other.Close(second).code, 0);
  EXPECT_EQ(tree_.Read("RG/Misc/DIRS.LST"), "FIRSTIST\r\n") << "left as it is";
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

}  // namespace
}  // namespace drvn::platform::windows
