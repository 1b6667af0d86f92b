// HostDisk: the Disk interface on the Win32 file API. The links on the way
// to every path opened, made, renamed over or removed are judged first, by
// the rule and within the limits that reparse_walk.h sets out: Win32 opens
// by name, so the look and the open are two calls.
// rand_s, the C runtime's door to the system's random numbers, is declared
// only with this set before the first header.
#define _CRT_RAND_S
#include "host/windows/host_disk.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "dosfiles/dos_error.h"
#include "dosfiles/temporary_name.h"
#include "host/host_disk.h"
#include "host/windows/host_path.h"
#include "host/windows/pending_files.h"
#include "terminal/text_console.h"

namespace drvn::platform::windows {
namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A failed call's result: the DOS error and the system's words for the code.
DiskError Failure(int dosError, DWORD code) { return {dosError, ErrorMessage(code)}; }

// The file's identity and attributes through a handle, following links.
bool FileInformation(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE file = CreateFileW(WideName(path).c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool got = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return got;
}

// How long one wait for another's lock lasts before the break is looked at again.
constexpr DWORD LockWaitSliceMs = 100;

// Locks the whole file for this handle alone, without waiting: 0, or the
// error code of the failure (ERROR_LOCK_VIOLATION while another holds a lock
// on any part of it).
DWORD LockWholeFile(HANDLE file) {
  OVERLAPPED whole{};
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) !=
      0)
    return 0;
  const DWORD code = GetLastError();
  return code == ERROR_IO_PENDING ? ERROR_LOCK_VIOLATION : code;
}

// %LOCALAPPDATA%\drvn, the user's own lock directory; empty where the
// variable is not set.
std::string UsersLockDirectory() {
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), length);
  if (got == 0 || got >= length) return {};
  value.resize(got);
  std::string directory = Utf8Name(value);
  if (!directory.empty() && directory.back() != '\\' && directory.back() != '/') directory += '\\';
  return directory + "drvn";
}

// The position of a path's last component: after its last "\\", "/" or ":".
std::size_t LastComponentStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

// Random bytes from the system, for names no other user can foresee.
void RandomBytes(std::uint8_t* into, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) value = static_cast<unsigned int>(GetTickCount64() * 2654435761u + i);
    into[i] = static_cast<std::uint8_t>(value >> 8);
  }
}

// Whether a process of that number runs.
bool ProcessRuns(std::uint32_t processId) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours to open
  const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

// Seconds between a file time and now.
std::int64_t AgeSeconds(const FILETIME& written) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
  };
  return (ticks(now) - ticks(written)) / 10000000;
}

// A file time (100-nanosecond ticks since 1601) as seconds since 1970.
std::int64_t SecondsSince1970(const FILETIME& time) {
  constexpr std::int64_t TicksPerSecond = 10000000;
  constexpr std::int64_t SecondsFrom1601To1970 = 11644473600;
  const auto ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return ticks / TicksPerSecond - SecondsFrom1601To1970;
}

}  // namespace

int DosErrorFromWin32(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return DosError::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE:
      return DosError::PathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return DosError::TooManyOpenFiles;
    case ERROR_HANDLE_EOF:
      return DosError::ReadPastEnd;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return DosError::DiskWriteError;
    default:
      // ERROR_ACCESS_DENIED, a sharing violation, a locked file and whatever
      // else the host refuses with.
      return DosError::AccessDenied;
  }
}

int DosErrorFromWin32OnWrite(unsigned long code) {
  switch (code) {
    case ERROR_WRITE_FAULT:
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_FILE_TOO_LARGE:
      return DosError::DiskWriteError;
    default:
      return DosErrorFromWin32(code);
  }
}

int DosErrorFromWin32OnCreate(unsigned long code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return DosError::AccessDenied;
    default: {
      const int dosError = DosErrorFromWin32(code);
      // ERROR_DISK_FULL, a disk quota and whatever else keeps the file from
      // being made: never taken for a directory that may not be written.
      return dosError == DosError::AccessDenied ? DosError::DiskWriteError : dosError;
    }
  }
}

HostDisk::HostDisk() : HostDisk(HostReparseCalls()) {}

HostDisk::HostDisk(ReparseCalls& calls)
    : walk_(calls, ProcessUser(), ProcessDefaultOwner()),
      handles_{GetStdHandle(STD_OUTPUT_HANDLE)},
      lockDirectory_(UsersLockDirectory()) {}

HostDisk::~HostDisk() {
  for (const HeldLock& held : heldLocks_) CloseHandle(held.lock);
  for (std::size_t i = 1; i < handles_.size(); ++i) {
    if (handles_[i] != nullptr) CloseHandle(handles_[i]);
  }
  for (const Pending& pending : pending_) {
    DeleteFileW(WideName(pending.path).c_str());
    ReleasePendingFile(pending.slot);
  }
}

void* HostDisk::Native(Handle handle) const {
  if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) return nullptr;
  return handles_[static_cast<std::size_t>(handle)];
}

Disk::Handle HostDisk::Keep(void* native) {
  const auto free = std::find(handles_.begin() + 1, handles_.end(), nullptr);
  if (free != handles_.end()) {
    *free = native;
    return static_cast<Handle>(free - handles_.begin());
  }
  handles_.push_back(native);
  return static_cast<Handle>(handles_.size() - 1);
}

DiskError HostDisk::Open(const std::string& path, OpenMode mode, Handle& handle, std::int64_t* size) {
  // The open follows a link at the name itself too, for reading and for
  // writing alike.
  if (DiskError refused = walk_.Check(path, /*includeLast=*/true)) return refused;
  const std::wstring name = WideName(path);
  const bool reading = IsReading(mode);
  if (!reading) {
    // Windows refuses to replace a read-only file; said here too, where the
    // file system would let the superuser do it (Wine as root).
    const DWORD existing = GetFileAttributesW(name.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        (existing & FILE_ATTRIBUTE_READONLY) != 0) {
      return {DosError::AccessDenied, "the file is read-only"};
    }
  }
  // Rewritten in place, the file is opened as it is and left so under the
  // lock until its new bytes are all in hand; others may open it meanwhile
  // (the lock is what keeps them out).
  const bool rewrite = mode == OpenMode::Rewrite;
  const HANDLE file = CreateFileW(name.c_str(), reading ? GENERIC_READ : GENERIC_WRITE,
                                  reading   ? ShareAll
                                  : rewrite ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                            : FILE_SHARE_READ,
                                  nullptr,
                                  reading   ? OPEN_EXISTING
                                  : rewrite ? OPEN_ALWAYS
                                            : CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // Refused as DOS refuses to open a directory.
      return {DosError::AccessDenied, "it is a directory"};
    }
    return Failure(DosErrorFromWin32(code), code);
  }
  void* lock = nullptr;
  if (rewrite) {
    if (DiskError failure = LockForRewrite(file, path, lock)) {
      CloseHandle(file);
      return failure;
    }
  }
  if (mode == OpenMode::ReadPlainFile && GetFileType(file) != FILE_TYPE_DISK) {
    // A pipe or a device (CON, NUL, a named pipe) where the board keeps a file.
    CloseHandle(file);
    return {DosError::AccessDenied, "it is a pipe or a device, not a plain file"};
  }
  if (size != nullptr) {
    LARGE_INTEGER length{};
    *size = reading && GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &length) != 0
                ? static_cast<std::int64_t>(length.QuadPart)
                : 0;
  }
  handle = Keep(file);
  if (lock != nullptr) heldLocks_.push_back({handle, lock});
  return {};
}

// The lock that keeps two runs from writing one file in place at once. The
// file is left as it is (see Reserve and Truncate). The locks go at Close.
//
// A lock on the file itself is not enough to wait for: LockFileEx needs no
// more than a handle with read access, and a handle that shares reading
// may lock a range of the file exclusively, so any user who may merely read
// the list could hold every run up for its whole wait. What a run waits for
// is a lock file of drvn's own in %LOCALAPPDATA%\drvn, in the user's profile,
// which Windows opens to that user alone (and to SYSTEM and administrators),
// named by the file's volume and file index, so that two paths to one file
// share it. The lock file stays when the lock goes (removed, it could go
// under a run that has just opened it). Once that lock is held, the file
// itself is locked as well, without waiting: Windows refuses a write to a
// range that another handle has locked, so a file with a lock of someone
// else's on it could be left half written; it is left as it was, and the
// run stops with 5 at once. What this cannot help: a user who may read the
// list can still refuse every writer, by locking it or by opening it
// without sharing writing, as Windows lets a reader do; the run then stops
// at once, never waiting for it. Where the lock directory cannot be used, a
// run waits for the file's own lock, as before, and a line says why.
DiskError HostDisk::LockForRewrite(void* file, const std::string& path, void*& lock) {
  std::string why;
  BY_HANDLE_FILE_INFORMATION identity{};
  if (lockDirectory_.empty()) {
    why = "LOCALAPPDATA is not set";
  } else if (GetFileInformationByHandle(file, &identity) == 0) {
    why = "the file's identity cannot be had (" + ErrorMessage(GetLastError()) + ")";
  } else {
    const std::wstring directory = WideName(lockDirectory_);
    if (CreateDirectoryW(directory.c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS) {
      why = "it cannot be made (" + ErrorMessage(GetLastError()) + ")";
    } else if (const DWORD attributes = GetFileAttributesW(directory.c_str());
               attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      why = "it is no directory";
    } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      why = "it is a link or a junction";
    }
  }
  if (why.empty()) {
    const std::uint64_t index =
        (static_cast<std::uint64_t>(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    const std::string lockPath = lockDirectory_ + "\\rewrite-" +
                                 std::to_string(identity.dwVolumeSerialNumber) + "-" + std::to_string(index) +
                                 ".lock";
    const HANDLE opened = CreateFileW(WideName(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      why = "its lock file " + lockPath + " cannot be opened (" + ErrorMessage(GetLastError()) + ")";
    } else {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs_);
      for (;;) {
        const DWORD code = LockWholeFile(opened);
        if (code == 0) break;
        if (code != ERROR_LOCK_VIOLATION) {
          CloseHandle(opened);
          return Failure(DosError::AccessDenied, code);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
          CloseHandle(opened);
          return {DosError::AccessDenied, "another run of drvn holds the lock " + lockPath +
                                              " for this list, and has not let go of it in " +
                                              std::to_string(lockWaitMs_ / 1000) + " seconds"};
        }
        Sleep(LockWaitSliceMs);
        try {
          CheckBreak();
        } catch (...) {
          CloseHandle(opened);
          throw;
        }
      }
      if (LockWholeFile(file) != 0) {
        CloseHandle(opened);
        return {DosError::AccessDenied,
                "another program holds a lock on it or on a part of it (on Windows, a user who may only read "
                "a file may lock it), and Windows refuses a write there: it is left as it was"};
      }
      lock = opened;
      return {};
    }
  }
  notes_.push_back(FullPath(path) +
                   " is rewritten in place under a lock on the file itself, which any user who may read it "
                   "can hold too: the lock directory " +
                   (lockDirectory_.empty() ? std::string("%LOCALAPPDATA%\\drvn") : lockDirectory_) +
                   " is not used, as " + why);
  return LockTheFileItself(file);
}

// The file's own lock, waited for: for a rewrite whose lock directory
// cannot be used.
DiskError HostDisk::LockTheFileItself(void* file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs_);
  for (;;) {
    const DWORD code = LockWholeFile(file);
    if (code == 0) break;
    if (code != ERROR_LOCK_VIOLATION) return Failure(DosError::AccessDenied, code);
    if (std::chrono::steady_clock::now() >= deadline) {
      return {DosError::AccessDenied,
              "another program (another run of drvn?) holds a lock on it to write it, "
              "and has not let go of it in " +
                  std::to_string(lockWaitMs_ / 1000) + " seconds"};
    }
    Sleep(LockWaitSliceMs);
    CheckBreak();
  }
  return {};
}

DiskError HostDisk::CreateTemporary(const std::string& besidePath, Handle& handle, std::string& tempPath) {
  // The new file and the left-overs removed are in the target's directory:
  // the links on the way there are judged before either.
  if (DiskError refused = walk_.Check(besidePath, /*includeLast=*/false)) return refused;
  RemoveLeftOverTemporaries(besidePath);
  const std::size_t start = LastComponentStart(besidePath);
  const std::string prefix = besidePath.substr(0, start);
  const std::string target = besidePath.substr(start);
  const auto process = static_cast<std::uint32_t>(GetCurrentProcessId());
  // Names no other user can foresee, each made only if it is free.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint8_t random[UnpredictablePartLength];
    RandomBytes(random, sizeof random);
    const std::string name = prefix + TemporaryName(target, process, UnpredictablePart(random));
    const std::wstring wide = WideName(name);
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle = Keep(file);
      tempPath = name;
      pending_.push_back({name, handle, RegisterPendingFile(wide)});
      return {};
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
      return Failure(DosErrorFromWin32OnCreate(code), code);
  }
  return {DosError::FileExists, "every name tried was taken"};
}

// A run ended before its rename (the process killed, a power cut) leaves
// its temporary file: removed by the next run that replaces the same
// target, once the process that made it has gone or the file is more than a
// day old. Only files under this target's own name pattern are touched.
void HostDisk::RemoveLeftOverTemporaries(const std::string& besidePath) {
  const std::size_t start = LastComponentStart(besidePath);
  const std::string prefix = besidePath.substr(0, start);
  const std::string target = besidePath.substr(start);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(WideName(prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  do {
    const std::string name = Utf8Name(found.cFileName);
    std::uint32_t process = 0;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    if (!IsTemporaryNameFor(name, target, process) || process == self) continue;
    const bool runs = ProcessRuns(process);
    if (!IsLeftOverTemporary(runs, AgeSeconds(found.ftLastWriteTime))) continue;
    const std::string path = prefix + name;
    if (DeleteFileW(WideName(path).c_str()) == 0) continue;
    notes_.push_back("removed " + FullPath(path) + ", a temporary file left by " +
                     (runs ? "a run more than a day ago"
                           : "process " + std::to_string(process) + ", which no longer runs"));
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
}

DiskError HostDisk::ReadAt(Handle handle, std::uint8_t* into, std::size_t count, std::int64_t offset,
                           std::size_t& got) {
  got = 0;
  const HANDLE file = Native(handle);
  if (file == nullptr) return Failure(DosError::AccessDenied, ERROR_INVALID_HANDLE);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD read = 0;
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 0x7FFFFFFF));
  if (ReadFile(file, into, asked, &read, &at) == 0) {
    const DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF) return {};  // at or past the end: nothing read
    return Failure(DosErrorFromWin32(code), code);
  }
  got = read;
  return {};
}

DiskError HostDisk::Read(Handle handle, std::uint8_t* into, std::size_t count, std::size_t& got) {
  got = 0;
  const HANDLE file = Native(handle);
  if (file == nullptr) return Failure(DosError::AccessDenied, ERROR_INVALID_HANDLE);
  DWORD read = 0;
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 0x7FFFFFFF));
  if (ReadFile(file, into, asked, &read, nullptr) == 0) {
    const DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return {};  // the end of a file or a pipe
    return Failure(DosErrorFromWin32(code), code);
  }
  got = read;
  return {};
}

DiskError HostDisk::Write(Handle handle, const std::uint8_t* from, std::size_t count) {
  const HANDLE file = Native(handle);
  if (file == nullptr) return Failure(DosError::AccessDenied, ERROR_INVALID_HANDLE);
  while (count > 0) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 0x40000000));
    if (WriteFile(file, from, asked, &written, nullptr) == 0) {
      const DWORD code = GetLastError();
      return Failure(DosErrorFromWin32OnWrite(code), code);
    }
    if (written == 0) return Failure(DosError::DiskWriteError, ERROR_WRITE_FAULT);
    from += written;
    count -= written;
  }
  return {};
}

DiskError HostDisk::Reserve(Handle handle, std::int64_t length) {
  const HANDLE file = Native(handle);
  if (file == nullptr) return Failure(DosError::AccessDenied, ERROR_INVALID_HANDLE);
  LARGE_INTEGER size{};
  // A pipe or a device has no room to take; a file as long already has it.
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileSizeEx(file, &size) == 0 || length <= size.QuadPart)
    return {};
  // The clusters for the new length, its end of file left where it is.
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = length;
  if (SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room) != 0) return {};
  const DWORD code = GetLastError();
  // A file system that reserves nothing (some network shares): written
  // without, as before.
  if (code == ERROR_INVALID_PARAMETER || code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
      code == ERROR_CALL_NOT_IMPLEMENTED)
    return {};
  return Failure(DosErrorFromWin32OnWrite(code), code);
}

DiskError HostDisk::Truncate(Handle handle, std::int64_t length) {
  const HANDLE file = Native(handle);
  if (file == nullptr) return Failure(DosError::AccessDenied, ERROR_INVALID_HANDLE);
  LARGE_INTEGER end{};
  end.QuadPart = length;
  if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN) == 0 || SetEndOfFile(file) == 0) {
    const DWORD code = GetLastError();
    return Failure(DosErrorFromWin32OnWrite(code), code);
  }
  return {};
}

DiskError HostDisk::Close(Handle handle) {
  if (handle == StandardOutputHandle) return {};  // standard output stays open
  const HANDLE file = Native(handle);
  if (file == nullptr) return Failure(DosError::FileNotOpen, ERROR_INVALID_HANDLE);
  handles_[static_cast<std::size_t>(handle)] = nullptr;
  DiskError result;
  for (Pending& pending : pending_) {
    if (pending.handle != handle) continue;
    pending.handle = -1;
    // A temporary file's bytes reach the disk before its rename.
    if (FlushFileBuffers(file) == 0) {
      const DWORD code = GetLastError();
      result = Failure(DosErrorFromWin32OnWrite(code), code);
    }
  }
  if (CloseHandle(file) == 0 && !result) {
    const DWORD code = GetLastError();
    result = Failure(DosErrorFromWin32OnWrite(code), code);
  }
  // A rewrite's lock goes once the file is closed, its last byte written.
  for (auto it = heldLocks_.begin(); it != heldLocks_.end(); ++it) {
    if (it->handle != handle) continue;
    CloseHandle(it->lock);
    heldLocks_.erase(it);
    break;
  }
  return result;
}

DiskError HostDisk::Rename(const std::string& from, const std::string& to) {
  // A link at either name is itself what is moved or replaced; the links on
  // the way to them are judged.
  if (DiskError refused = walk_.Check(from, /*includeLast=*/false)) return refused;
  if (DiskError refused = walk_.Check(to, /*includeLast=*/false)) return refused;
  // Write-through: the rename is on the disk when the call returns.
  if (MoveFileExW(WideName(from).c_str(), WideName(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    const DWORD code = GetLastError();
    return Failure(DosErrorFromWin32(code), code);
  }
  ForgetPending(from);
  return {};
}

DiskError HostDisk::Remove(const std::string& path) {
  DiskError result;
  if (DiskError refused = walk_.Check(path, /*includeLast=*/false)) {
    result = refused;
  } else if (DeleteFileW(WideName(path).c_str()) == 0) {
    const DWORD code = GetLastError();
    result = Failure(DosErrorFromWin32(code), code);
  }
  ForgetPending(path);
  return result;
}

bool HostDisk::ForgetPending(const std::string& path) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->path != path) continue;
    ReleasePendingFile(it->slot);
    pending_.erase(it);
    return true;
  }
  return false;
}

FileAttributes HostDisk::Attributes(const std::string& path, bool followLinks) {
  FileAttributes attributes;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(WideName(path).c_str(), GetFileExInfoStandard, &data) == 0) {
    attributes.reason = ErrorMessage(GetLastError());
    return attributes;
  }
  DWORD flags = data.dwFileAttributes;
  std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  FILETIME written = data.ftLastWriteTime;
  const bool reparse = (flags & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (reparse && followLinks) {
    // The attributes above are the link's own; those of what it leads to
    // come through a handle.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!FileInformation(path, info)) {
      attributes.reason = ErrorMessage(GetLastError());
      return attributes;
    }
    flags = info.dwFileAttributes;
    size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    written = info.ftLastWriteTime;
  }
  attributes.exists = true;
  attributes.directory = (flags & FILE_ATTRIBUTE_DIRECTORY) != 0;
  attributes.regular = !attributes.directory && (flags & FILE_ATTRIBUTE_DEVICE) == 0;
  attributes.link = reparse && !followLinks;
  if ((flags & FILE_ATTRIBUTE_DEVICE) != 0) attributes.kind = "a device";
  attributes.size = static_cast<std::int64_t>(size);
  attributes.modified = SecondsSince1970(written);
  // The read-only attribute is what refuses a write here; a directory's is
  // no such refusal on Windows. Access lists are found out by the write.
  attributes.writable = attributes.directory || (flags & FILE_ATTRIBUTE_READONLY) == 0;
  if (!attributes.writable) attributes.reason = "the file is read-only";
  return attributes;
}

bool HostDisk::Exists(const std::string& path) {
  // What Attributes tells as exists, without the words for a missing name:
  // every component of every DOS name is looked up here.
  return GetFileAttributesW(WideName(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool HostDisk::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  std::wstring pattern = WideName(path.empty() ? "." : path);
  if (pattern.back() != L'\\' && pattern.back() != L'/' && pattern.back() != L':') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    names.push_back(Utf8Name(found.cFileName));
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  return true;
}

// A link at the name or on the way is judged by the rule (reparse_walk.h);
// one it lets through leads where the system follows it.
DiskError HostDisk::LinkTarget(const std::string& path, std::string& target) {
  target = path;
  if (DiskError refused = walk_.Check(path, /*includeLast=*/true)) return refused;
  target = FinalPath(path);
  return {};
}

std::string HostDisk::FinalPath(const std::string& path) {
  const DWORD flags = GetFileAttributesW(WideName(path).c_str());
  if (flags == INVALID_FILE_ATTRIBUTES || (flags & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  const HANDLE file = CreateFileW(WideName(path).c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring target(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), 0);
  if (length >= target.size()) {
    target.resize(length + 1);
    length = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), 0);
  }
  CloseHandle(file);
  if (length == 0 || length >= target.size()) return path;
  target.resize(length);
  // The final path comes in the \\?\ form; the plain form reads better and
  // opens the same file.
  return Utf8Name(PlainPath(target));
}

void HostDisk::KeepPermissions(Handle, const std::string&) {
  // Nothing of the replaced file is carried over, whoever made it: the new
  // file is created by the user running drvn, who owns it, and takes the
  // access list its directory hands on to new files, and the rename over
  // the old file keeps those. So a file another user planted at the name
  // lends the new one neither its owner nor its access list, and there is
  // no mode to carry over.
}

bool HostDisk::SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return FileInformation(a, first) && FileInformation(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::string HostDisk::FullPath(const std::string& path) {
  const std::wstring name = WideName(path.empty() ? "." : path);
  const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return Utf8Name(full);
}

}  // namespace drvn::platform::windows

namespace drvn::platform {

void MapHostDrives(DriveMap& drives) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) drives.Map(letter, std::string{letter, ':'});
}

}  // namespace drvn::platform
