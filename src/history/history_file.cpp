// The history's files before SQLite opens them: the held directory and the
// unix VFS's calls that look names up in it, the owner and mode checks, the
// new file made by drvn, the -wal read as SQLite's recovery reads it, and
// the locks other processes hold, in words.
#include "history/history_file.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include "host/windows/host_path.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

#include "host/posix/held_directory.h"
#include "host/posix/host_disk.h"
#include "host/posix/path_walk.h"
#endif

#if defined(DRVN_HISTORY) && !defined(_WIN32)
#include <sqlite3.h>
#endif

namespace drvn {
namespace {

// The companions SQLite may keep beside the database, by their suffix.
constexpr const char* Companions[] = {"-wal", "-shm", "-journal"};

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
         (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
}

// SQLite's WAL checksum over whole 8-byte steps, on from sums: the words
// big-endian where the WAL's magic number says so, else little-endian.
void WalChecksum(bool bigEndian, const std::uint8_t* bytes, std::size_t count, std::uint32_t sums[2]) {
  for (std::size_t at = 0; at + 8 <= count; at += 8) {
    const std::uint8_t* word = bytes + at;
    const auto read = [bigEndian](const std::uint8_t* b) {
      return bigEndian ? BigEndian32(b)
                       : (static_cast<std::uint32_t>(b[3]) << 24) | (static_cast<std::uint32_t>(b[2]) << 16) |
                             (static_cast<std::uint32_t>(b[1]) << 8) | b[0];
    };
    sums[0] += read(word) + sums[1];
    sums[1] += read(word + 4) + sums[0];
  }
}

constexpr std::uint32_t WalMagic = 0x377f0682;
constexpr std::uint32_t WalVersion = 3007000;
constexpr std::size_t WalHeaderSize = 32;
constexpr std::size_t FrameHeaderSize = 24;

// What the run makes of a -wal that holds pages: false, with the line, when
// it is refused; a note when SQLite is to take runs in from it.
// Only a run that stores checkpoints; one that reads (--runs, --file)
// leaves the pages where they are.
bool JudgeWal(const WalReport& report, const std::string& wal, bool stores, std::vector<std::string>& notes,
              std::string& refusal) {
  if (report.state == WalReport::State::Damaged) {
    refusal =
        wal + ": " + report.damage +
        ": refused, the history and its WAL left as they are (move the WAL aside to go on from the file "
        "alone, as of its last checkpoint)";
    return false;
  }
  if (report.state == WalReport::State::Committed) {
    notes.push_back(
        wal + ": holds " + std::to_string(report.committed) +
        " pages that a checkpoint had not finished with, left by a run that ended before its "
        "checkpoint did (a crash, or a reader of the history at the time): SQLite reads them with "
        "the file, and " +
        std::string(stores ? "this run's checkpoint writes" : "the next run that stores writes") +
        " them into it");
  }
  return true;
}

}  // namespace

WalReport InspectWal(std::string_view text) {
  WalReport report;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  if (size <= WalHeaderSize) return report;  // no frame: nothing to take in or to drop
  const std::uint32_t magic = BigEndian32(bytes);
  const std::uint32_t pageSize = BigEndian32(bytes + 8);
  const bool bigEndian = (magic & 1) != 0;
  std::uint32_t sums[2] = {0, 0};
  WalChecksum(bigEndian, bytes, WalHeaderSize - 8, sums);
  if ((magic & ~1u) != WalMagic || BigEndian32(bytes + 4) != WalVersion || pageSize < 512 ||
      pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || sums[0] != BigEndian32(bytes + 24) ||
      sums[1] != BigEndian32(bytes + 28)) {
    // SQLite reads none of a WAL whose header does not check out: whatever
    // its frames hold would be dropped unseen.
    report.state = WalReport::State::Damaged;
    report.damage =
        "its header is damaged, so SQLite would read none of its " + std::to_string(size) + " bytes";
    return report;
  }
  const std::size_t frameSize = FrameHeaderSize + pageSize;
  report.frames = static_cast<std::int64_t>((size - WalHeaderSize) / frameSize);
  const std::uint8_t* salts = bytes + 16;
  // A frame of this WAL's generation, checked on from the sums before it.
  const auto checks = [&](const std::uint8_t* frame, std::uint32_t from[2]) {
    if (std::memcmp(frame + 8, salts, 8) != 0 || BigEndian32(frame) == 0) return false;
    WalChecksum(bigEndian, frame, 8, from);
    WalChecksum(bigEndian, frame + FrameHeaderSize, pageSize, from);
    return from[0] == BigEndian32(frame + 16) && from[1] == BigEndian32(frame + 20);
  };
  std::int64_t frame = 0;
  for (; frame < report.frames; ++frame) {
    const std::uint8_t* at = bytes + WalHeaderSize + static_cast<std::size_t>(frame) * frameSize;
    if (!checks(at, sums)) break;
    if (BigEndian32(at + 4) != 0) report.committed = frame + 1;  // a commit frame
  }
  report.state = report.committed > 0 ? WalReport::State::Committed : WalReport::State::Empty;
  if (frame == report.frames) return report;
  // SQLite stops at the first frame that does not check out. What follows
  // it is harmless when nothing of it was committed: a transaction cut
  // short, or older frames of an earlier generation (other salts). It is a
  // loss when the frame itself is a commit frame of this generation, or
  // when a later commit frame of this generation checks out on from the
  // sums its predecessor carries.
  const std::uint8_t* broken = bytes + WalHeaderSize + static_cast<std::size_t>(frame) * frameSize;
  std::int64_t lost = -1;
  if (std::memcmp(broken + 8, salts, 8) == 0 && BigEndian32(broken + 4) != 0) lost = frame;
  for (std::int64_t later = frame + 1; lost < 0 && later < report.frames; ++later) {
    const std::uint8_t* at = bytes + WalHeaderSize + static_cast<std::size_t>(later) * frameSize;
    std::uint32_t from[2] = {BigEndian32(at - frameSize + 16), BigEndian32(at - frameSize + 20)};
    if (checks(at, from) && BigEndian32(at + 4) != 0) lost = later;
  }
  if (lost < 0) return report;
  report.state = WalReport::State::Damaged;
  report.damage = "frame " + std::to_string(frame + 1) + " of its " + std::to_string(report.frames) +
                  " is damaged, and SQLite would drop it and the runs committed after it";
  return report;
}

#if !defined(_WIN32)
namespace {

// --- The held prefixes and the unix VFS's calls through them -------------

std::mutex heldMutex;
std::vector<int> heldDirectories;  // the descriptors whose /proc/self/fd/N prefix is held

void Hold(int directory) {
  const std::lock_guard<std::mutex> lock(heldMutex);
  heldDirectories.push_back(directory);
}

void Release(int directory) {
  const std::lock_guard<std::mutex> lock(heldMutex);
  heldDirectories.erase(std::remove(heldDirectories.begin(), heldDirectories.end(), directory),
                        heldDirectories.end());
}

constexpr std::string_view HeldPrefix = "/proc/self/fd/";

#if defined(DRVN_HISTORY)
bool AnyHeld() {
  const std::lock_guard<std::mutex> lock(heldMutex);
  return !heldDirectories.empty();
}

// Where a name SQLite gives a call stands.
struct HeldPath {
  enum class Kind {
    Other,      // no held prefix: the real call, unchanged
    Directory,  // the bare prefix, /proc/self/fd/N: the held directory itself
    Name,       // /proc/self/fd/N/NAME: NAME in the held directory
    Refused,    // under the prefix, but no plain name in it (a '/', "." or "..")
  };
  Kind kind = Kind::Other;
  int directory = -1;
  const char* name = nullptr;
};

HeldPath Classify(const char* path) {
  HeldPath held;
  if (path == nullptr || std::strncmp(path, HeldPrefix.data(), HeldPrefix.size()) != 0) return held;
  const char* at = path + HeldPrefix.size();
  long number = 0;
  const char* digits = at;
  while (*at >= '0' && *at <= '9' && at - digits < 9) number = number * 10 + (*at++ - '0');
  if (at == digits || (*at != '\0' && *at != '/')) return held;
  {
    const std::lock_guard<std::mutex> lock(heldMutex);
    if (std::find(heldDirectories.begin(), heldDirectories.end(), static_cast<int>(number)) ==
        heldDirectories.end()) {
      return held;
    }
  }
  held.directory = static_cast<int>(number);
  if (*at == '/') ++at;
  if (*at == '\0') {
    held.kind = HeldPath::Kind::Directory;
    return held;
  }
  held.name = at;
  const bool plain =
      std::strchr(at, '/') == nullptr && std::strcmp(at, ".") != 0 && std::strcmp(at, "..") != 0;
  held.kind = plain ? HeldPath::Kind::Name : HeldPath::Kind::Refused;
  return held;
}

using OpenCall = int (*)(const char*, int, int);
using StatCall = int (*)(const char*, struct stat*);
using AccessCall = int (*)(const char*, int);
using UnlinkCall = int (*)(const char*);
using ReadlinkCall = ssize_t (*)(const char*, char*, size_t);

OpenCall realOpen = nullptr;
StatCall realStat = nullptr;
StatCall realLstat = nullptr;
AccessCall realAccess = nullptr;
UnlinkCall realUnlink = nullptr;
ReadlinkCall realReadlink = nullptr;

int Refused() {
  errno = EACCES;
  return -1;
}

int HeldOpen(const char* path, int flags, int mode) {
  const HeldPath held = Classify(path);
  switch (held.kind) {
    case HeldPath::Kind::Other:
      return realOpen(path, flags, mode);
    case HeldPath::Kind::Directory:
      // SQLite opens a file's directory to sync it after making the file.
      return ::openat(held.directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    case HeldPath::Kind::Refused:
      return Refused();
    case HeldPath::Kind::Name:
      break;
  }
  const int opened =
      ::openat(held.directory, held.name, flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (opened < 0) return -1;
  struct stat info;
  if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(opened);
    return Refused();
  }
  return opened;
}

int HeldStatOf(const HeldPath& held, struct stat* info) {
  if (held.kind == HeldPath::Kind::Directory) return ::fstat(held.directory, info);
  if (held.kind == HeldPath::Kind::Refused) return Refused();
  return ::fstatat(held.directory, held.name, info, AT_SYMLINK_NOFOLLOW);
}

int HeldStat(const char* path, struct stat* info) {
  const HeldPath held = Classify(path);
  return held.kind == HeldPath::Kind::Other ? realStat(path, info) : HeldStatOf(held, info);
}

int HeldLstat(const char* path, struct stat* info) {
  const HeldPath held = Classify(path);
  if (held.kind != HeldPath::Kind::Other) return HeldStatOf(held, info);
  // SQLite's full path resolution looks at each component on the way to the
  // prefix: /proc/self is the one link there, and is seen as the directory
  // it is, so that the name it is given stays the one it uses.
  if (path != nullptr && std::strcmp(path, "/proc/self") == 0 && AnyHeld()) return realStat(path, info);
  return realLstat(path, info);
}

int HeldAccess(const char* path, int mode) {
  const HeldPath held = Classify(path);
  switch (held.kind) {
    case HeldPath::Kind::Other:
      return realAccess(path, mode);
    case HeldPath::Kind::Directory:
      return ::faccessat(held.directory, ".", mode, 0);
    case HeldPath::Kind::Refused:
      return Refused();
    case HeldPath::Kind::Name:
      break;
  }
  struct stat info;
  if (::fstatat(held.directory, held.name, &info, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (S_ISLNK(info.st_mode)) return Refused();
  return ::faccessat(held.directory, held.name, mode, 0);
}

int HeldUnlink(const char* path) {
  const HeldPath held = Classify(path);
  switch (held.kind) {
    case HeldPath::Kind::Other:
      return realUnlink(path);
    case HeldPath::Kind::Name:
      return ::unlinkat(held.directory, held.name, 0);
    case HeldPath::Kind::Directory:
    case HeldPath::Kind::Refused:
      break;
  }
  return Refused();
}

ssize_t HeldReadlink(const char* path, char* into, size_t size) {
  const HeldPath held = Classify(path);
  if (held.kind == HeldPath::Kind::Other) return realReadlink(path, into, size);
  // A link in the held directory is never followed: one that stands there
  // now was put there after the name was checked.
  errno = ELOOP;
  return -1;
}

// Installs the wrappers in the unix VFS, once; false when its SQLite has no
// such calls to replace.
bool InstallHeldCalls() {
  static bool installed = false;
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (vfs == nullptr || vfs->iVersion < 3 || vfs->xSetSystemCall == nullptr ||
        vfs->xGetSystemCall == nullptr)
      return;
    realOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    realStat = reinterpret_cast<StatCall>(vfs->xGetSystemCall(vfs, "stat"));
    realLstat = reinterpret_cast<StatCall>(vfs->xGetSystemCall(vfs, "lstat"));
    realAccess = reinterpret_cast<AccessCall>(vfs->xGetSystemCall(vfs, "access"));
    realUnlink = reinterpret_cast<UnlinkCall>(vfs->xGetSystemCall(vfs, "unlink"));
    realReadlink = reinterpret_cast<ReadlinkCall>(vfs->xGetSystemCall(vfs, "readlink"));
    if (realOpen == nullptr || realStat == nullptr || realAccess == nullptr || realUnlink == nullptr) return;
    const auto set = [vfs](const char* name, auto call) {
      return vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(call)) == SQLITE_OK;
    };
    bool all = set("open", HeldOpen) && set("stat", HeldStat) && set("access", HeldAccess) &&
               set("unlink", HeldUnlink);
    // An SQLite built without its own link resolution has neither call.
    if (realLstat != nullptr) all = all && set("lstat", HeldLstat);
    if (realReadlink != nullptr) all = all && set("readlink", HeldReadlink);
    installed = all;
  });
  return installed;
}
#else
bool InstallHeldCalls() { return false; }
#endif

// --- Owners, kinds and locks, in words ---------------------------------

using platform::posix::UserName;  // "nobody (uid 65534)", as the disk's own lines name owners

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "no plain file";
}

std::string Octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The name a process gives itself, for a message.
std::string ProcessName(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// SQLite's lock bytes: in the database file (the unix VFS's PENDING_BYTE
// and after it), and in the -shm (its eight locks from byte 120, then the
// byte every open connection holds).
struct LockByte {
  bool shm;
  std::int64_t first;
  std::int64_t last;
  const char* what;
};
constexpr std::int64_t PendingByte = 0x40000000;
constexpr LockByte LockBytes[] = {
    {false, PendingByte, PendingByte, "the pending lock"},
    {false, PendingByte + 1, PendingByte + 1, "the reserved lock"},
    {false, PendingByte + 2, PendingByte + 511, "the shared lock"},
    {true, 120, 120, "the WAL write lock"},
    {true, 121, 121, "the checkpoint lock"},
    {true, 122, 122, "the recovery lock"},
    {true, 123, 127, "a read mark"},
    {true, 128, 128, "the lock of an open connection"},
};

// One line of /proc/locks that another process holds: its process, kind
// (READ or WRITE), file and bytes.
struct HeldLock {
  long pid = 0;
  std::string type;
  unsigned major = 0;
  unsigned minor = 0;
  unsigned long long inode = 0;
  std::int64_t first = 0;
  std::int64_t last = 0;  // -1: to the end of the file
};

// Linux lists every lock of the system in /proc/locks; other hosts tell
// nothing here.
std::vector<HeldLock> OtherProcessesLocks() {
  std::vector<HeldLock> locks;
#if defined(__linux__)
  std::ifstream list("/proc/locks");
  const long self = static_cast<long>(::getpid());
  for (std::string line; std::getline(list, line);) {
    std::istringstream fields(line);
    std::string id, kind, advisory, type, device, end;
    HeldLock lock;
    if (!(fields >> id >> kind)) continue;
    if (kind == "->") continue;  // a process waiting for the lock, not holding it
    if (!(fields >> advisory >> type >> lock.pid >> device >> lock.first >> end)) continue;
    if (lock.pid == self || (kind != "POSIX" && kind != "OFDLCK")) continue;
    if (std::sscanf(device.c_str(), "%x:%x:%llu", &lock.major, &lock.minor, &lock.inode) != 3) continue;
    lock.type = type;
    lock.last = end == "EOF" ? -1 : std::stoll(end);
    locks.push_back(lock);
  }
#endif
  return locks;
}

bool LockOnFile(const HeldLock& lock, const struct stat& file) {
  return lock.major == major(file.st_dev) && lock.minor == minor(file.st_dev) &&
         lock.inode == static_cast<unsigned long long>(file.st_ino);
}

}  // namespace

HistoryFiles::HistoryFiles(std::string path) : path_(std::move(path)), shown_(path_), sqliteName_(path_) {}

HistoryFiles::~HistoryFiles() {
  if (directory_ >= 0) {
    Release(directory_);
    ::close(directory_);
  }
}

bool HistoryFiles::Refuse(const std::string& file, const std::string& why) {
  error_ = file + ": " + why;
  return false;
}

bool HistoryFiles::Prepare() {
  if (directory_ >= 0) return Check();
  platform::posix::HeldName held;
  if (const platform::DiskError failure = platform::posix::HoldDirectoryOf(path_, held))
    return Refuse(path_, failure.reason);
  if (!InstallHeldCalls()) {
    ::close(held.directory);
    return Refuse(path_, "this drvn's SQLite cannot be made to open the history in its directory alone");
  }
  directory_ = held.directory;
  name_ = held.name;
  shown_ = held.shownPath;
  Hold(directory_);
  sqliteName_ = std::string(HeldPrefix) + std::to_string(directory_) + "/" + name_;
  return Check();
}

bool HistoryFiles::DatabaseExists() const {
  struct stat info;
  return ::fstatat(directory_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool HistoryFiles::Check() {
  const uid_t self = ::geteuid();
  for (int i = -1; i < static_cast<int>(std::size(Companions)); ++i) {
    const std::string name = i < 0 ? name_ : name_ + Companions[i];
    const std::string shown = i < 0 ? shown_ : shown_ + Companions[i];
    struct stat info;
    if (::fstatat(directory_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return Refuse(shown, std::strerror(errno));
    }
    if (S_ISLNK(info.st_mode)) {
      // The database's own link was followed already, by the link rule; one
      // beside it is never SQLite's.
      return Refuse(shown, i < 0 ? "a symbolic link put in its place: not followed"
                                 : "a symbolic link, not a file of SQLite's: not followed");
    }
    if (!S_ISREG(info.st_mode))
      return Refuse(shown, std::string(KindOf(info.st_mode)) + ", not a plain file");
    if (info.st_uid != self)
      return Refuse(shown, "owned by " + UserName(info.st_uid) + ", not by " + UserName(self) +
                               ", the user running drvn");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
      return Refuse(shown, "mode " + Octal(info.st_mode) + ": group or others may write it");
  }
  return true;
}

bool HistoryFiles::Create() {
  const int made = ::openat(directory_, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
  if (made >= 0) {
    ::close(made);
    return Check();  // its companions may have been put there meanwhile
  }
  // Another run made it first: it is then as any history found there.
  if (errno == EEXIST) return Check();
  return Refuse(shown_, std::string("cannot be made: ") + std::strerror(errno));
}

bool HistoryFiles::InspectWalBeforeOpen(bool stores, std::vector<std::string>& notes) {
  const std::string walName = name_ + "-wal";
  struct stat wal;
  if (::fstatat(directory_, walName.c_str(), &wal, AT_SYMLINK_NOFOLLOW) != 0 || wal.st_size == 0) return true;
  // A process that has the history open keeps the -shm locked: its WAL is
  // then in use, and is that process's to read.
  const auto inUse = [this] {
    struct stat shm;
    if (::fstatat(directory_, (name_ + "-shm").c_str(), &shm, AT_SYMLINK_NOFOLLOW) != 0) return false;
#if defined(__linux__)
    const std::vector<HeldLock> locks = OtherProcessesLocks();
    return std::any_of(locks.begin(), locks.end(),
                       [&](const HeldLock& lock) { return LockOnFile(lock, shm); });
#else
    return true;  // the host cannot tell: SQLite is trusted with it
#endif
  };
  if (inUse()) return true;
  const int opened = ::openat(directory_, walName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) return Refuse(shown_ + "-wal", std::strerror(errno));
  std::string bytes;
  char chunk[65536];
  for (ssize_t got; (got = ::read(opened, chunk, sizeof chunk)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      const int readError = errno;
      ::close(opened);
      return Refuse(shown_ + "-wal", std::strerror(readError));
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(opened);
  const WalReport report = InspectWal(bytes);
  // A run that began writing meanwhile is no damage.
  if (report.state == WalReport::State::Damaged && inUse()) return true;
  return JudgeWal(report, shown_ + "-wal", stores, notes, error_);
}

std::string HistoryFiles::LockHolders() const {
  if (directory_ < 0) return {};
  const std::vector<HeldLock> locks = OtherProcessesLocks();
  // One phrase a process and file: "process 4242 (python3), reading the
  // history, holds the WAL write lock and a read mark of FILE-shm".
  std::vector<std::string> phrases;
  for (const bool shmFile : {false, true}) {
    struct stat file;
    if (::fstatat(directory_, (shmFile ? name_ + "-shm" : name_).c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    std::vector<long> told;
    for (const HeldLock& lock : locks) {
      if (!LockOnFile(lock, file) || std::find(told.begin(), told.end(), lock.pid) != told.end()) continue;
      told.push_back(lock.pid);
      std::vector<const char*> what;
      bool writing = false;
      for (const LockByte& byte : LockBytes) {
        for (const HeldLock& same : locks) {
          if (same.pid != lock.pid || !LockOnFile(same, file) || byte.shm != shmFile) continue;
          if ((same.last >= 0 && same.last < byte.first) || same.first > byte.last) continue;
          writing = writing || same.type == "WRITE";
          if (std::find(what.begin(), what.end(), byte.what) == what.end()) what.push_back(byte.what);
        }
      }
      if (what.empty()) continue;
      const std::string process = ProcessName(lock.pid);
      std::string phrase = "process " + std::to_string(lock.pid) +
                           (process.empty() ? "" : " (" + process + ")") +
                           (writing ? ", writing" : ", reading") + " the history, holds ";
      for (std::size_t i = 0; i < what.size(); ++i) {
        if (i > 0) phrase += i + 1 == what.size() ? " and " : ", ";
        phrase += what[i];
      }
      phrases.push_back(phrase + " of " + (shmFile ? shown_ + "-shm" : shown_));
    }
  }
  std::string words;
  for (const std::string& phrase : phrases) words += (words.empty() ? "" : ", and ") + phrase;
  return words;
}

namespace {

// The receipt's name for the file at the history's name, by its device and
// inode; empty where the file is not there. Looked at by name: a second
// descriptor of the database, once closed, would take SQLite's locks on it
// away with it.
std::string ReceiptName(int directory, const std::string& name) {
  struct stat file;
  if (::fstatat(directory, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode))
    return {};
  return "history-" + std::to_string(static_cast<std::uint64_t>(file.st_dev)) + "-" +
         std::to_string(static_cast<std::uint64_t>(file.st_ino)) + ".checked";
}

}  // namespace

bool HistoryFiles::WalEmpty() const {
  if (directory_ < 0) return false;
  struct stat wal;
  if (::fstatat(directory_, (name_ + "-wal").c_str(), &wal, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return S_ISREG(wal.st_mode) && wal.st_size == 0;
}

std::string HistoryFiles::Receipt() const {
  if (directory_ < 0) return {};
  const std::string name = ReceiptName(directory_, name_);
  if (name.empty()) return {};
  std::string why;
  const int own = platform::posix::OpenOwnDirectory(why);
  if (own < 0) return {};
  const int opened = ::openat(own, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  ::close(own);
  if (opened < 0) return {};
  char bytes[128];
  ssize_t got;
  do {
    got = ::read(opened, bytes, sizeof bytes);
  } while (got < 0 && errno == EINTR);
  ::close(opened);
  return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
}

void HistoryFiles::LeaveReceipt(const std::string& text) const {
  if (directory_ < 0) return;
  const std::string name = ReceiptName(directory_, name_);
  if (name.empty()) return;
  std::string why;
  const int own = platform::posix::OpenOwnDirectory(why);
  if (own < 0) return;
  bool written = false;
  if (!text.empty()) {
    // Written over in place, every receipt being of one length (a rename
    // or a truncation costs more than the rest of it): a run that reads it
    // meanwhile finds the old bytes and the new mixed, a receipt of no
    // file, and checks the file whole.
    const int made =
        ::openat(own, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (made >= 0) {
      struct stat info;
      written = ::pwrite(made, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
                ::fstat(made, &info) == 0 &&
                (info.st_size == static_cast<off_t>(text.size()) ||
                 ::ftruncate(made, static_cast<off_t>(text.size())) == 0);
      written = ::close(made) == 0 && written;
    }
  }
  // No receipt is better than one of the file as it stood before.
  if (!written) ::unlinkat(own, name.c_str(), 0);
  ::close(own);
}

#else  // Windows: the checks the win32 VFS leaves room for

namespace {

// The file's attributes, or INVALID_FILE_ATTRIBUTES where it is not there.
DWORD AttributesOf(const std::string& path) {
  return ::GetFileAttributesW(platform::windows::WideName(path).c_str());
}

}  // namespace

HistoryFiles::HistoryFiles(std::string path) : path_(std::move(path)), shown_(path_), sqliteName_(path_) {}

HistoryFiles::~HistoryFiles() = default;

bool HistoryFiles::Refuse(const std::string& file, const std::string& why) {
  error_ = file + ": " + why;
  return false;
}

bool HistoryFiles::Prepare() { return Check(); }

bool HistoryFiles::DatabaseExists() const { return AttributesOf(path_) != INVALID_FILE_ATTRIBUTES; }

bool HistoryFiles::Check() {
  for (int i = -1; i < static_cast<int>(std::size(Companions)); ++i) {
    const std::string shown = i < 0 ? path_ : path_ + Companions[i];
    const DWORD attributes = AttributesOf(shown);
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      return Refuse(shown, "a symbolic link or junction: not followed");
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Refuse(shown, "a directory, not a plain file");
  }
  return true;
}

bool HistoryFiles::Create() {
  const HANDLE made = ::CreateFileW(platform::windows::WideName(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made != INVALID_HANDLE_VALUE) {
    ::CloseHandle(made);
    return Check();
  }
  const DWORD error = ::GetLastError();
  // Another run made it first: it is then as any history found there.
  if (error == ERROR_FILE_EXISTS) return Check();
  return Refuse(path_, "cannot be made (Windows error " + std::to_string(error) + ")");
}

bool HistoryFiles::InspectWalBeforeOpen(bool stores, std::vector<std::string>& notes) {
  const std::wstring wal = platform::windows::WideName(path_ + "-wal");
  // Opened with no sharing: it fails while any process has the history open.
  HANDLE file = ::CreateFileW(wal.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  ::CloseHandle(file);
  return JudgeWal(InspectWal(bytes), path_ + "-wal", stores, notes, error_);
}

std::string HistoryFiles::LockHolders() const { return {}; }

// The win32 VFS opens the files by name, and a receipt there could name a
// file other than the one SQLite opens: every run checks the pages whole.
bool HistoryFiles::WalEmpty() const { return false; }
std::string HistoryFiles::Receipt() const { return {}; }
void HistoryFiles::LeaveReceipt(const std::string&) const {}

#endif

}  // namespace drvn
