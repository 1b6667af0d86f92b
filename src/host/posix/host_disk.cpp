// HostDisk: the Disk interface on POSIX file calls.
#include "host/posix/host_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "dosfiles/dos_error.h"
#include "dosfiles/temporary_name.h"
#include "host/host_disk.h"
#include "host/posix/path_walk.h"
#include "host/posix/pending_files.h"
#include "terminal/text_console.h"

namespace drvn::platform::posix {
namespace {

// How long one wait for a stream's bytes lasts before the break is looked at
// again (a SIGINT interrupts the wait at once; this covers one that came
// just before it began).
constexpr int StreamWaitSliceMs = 100;

// A call that a signal interrupted: a pending break ends the run here, any
// other signal lets the call go on.
void OnInterrupted() { CheckBreak(); }

// A failed call's result: the DOS error and the host's words for errno.
DiskError Failure(int dosError, int hostErrno) { return {dosError, std::strerror(hostErrno)}; }

// An open that failed with errno failure. A name that was no link when the
// walk looked and is one at the open (O_NOFOLLOW's ELOOP) was swapped in
// between: said so, with what was not done (read, written).
DiskError OpenFailure(int failure, bool swappedForLink, const char* notDone) {
  if (failure == ELOOP && swappedForLink)
    return {DosError::AccessDenied,
            std::string("it became a symbolic link while drvn opened it: ") + notDone};
  return Failure(failure == ENOENT ? DosError::FileNotFound : DosErrorFromErrno(failure), failure);
}

// What a descriptor just opened is; it is closed when that cannot be told.
DiskError StatOpened(int opened, struct stat& info) {
  if (::fstat(opened, &info) == 0) return {};
  const int failure = errno;
  ::close(opened);
  return Failure(DosErrorFromErrno(failure), failure);
}

// The directory a path names its last component in.
std::string DirectoryOf(const std::string& path) {
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const std::size_t slash = parent.rfind('/');
  if (slash == std::string::npos) return ".";
  parent.resize(slash == 0 ? 1 : slash);
  return parent;
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// What a name that is neither a plain file nor a directory is.
const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "no plain file";
}

// Random bytes from the kernel, for names no other user can foresee; the
// clock and the process as a last resort, where the host has no source.
void RandomBytes(std::uint8_t* into, std::size_t count) {
  if (::getentropy(into, count) == 0) return;
  std::uint64_t mixed =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32);
  for (std::size_t i = 0; i < count; ++i) {
    mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
    into[i] = static_cast<std::uint8_t>(mixed >> 56);
  }
}

// Whether a process of that number runs (under any user).
bool ProcessRuns(std::uint32_t processId) {
  if (processId == 0 || processId > static_cast<std::uint32_t>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

// Waits one slice, noticing a break: for what comes free on its own time.
void WaitOneSlice() {
  ::poll(nullptr, 0, StreamWaitSliceMs);
  CheckBreak();
}

// Takes the disk's room for the file's first length bytes, its size made at
// least that: 0, or the errno value of the failure. Linux's own call, which
// says when a file system cannot do it (EOPNOTSUPP) rather than writing a
// zero into every block as posix_fallocate then would.
int AllocateRoom(int descriptor, off_t length) {
#if defined(__linux__)
  return ::fallocate(descriptor, 0, 0, length) == 0 ? 0 : errno;
#else
  return ::posix_fallocate(descriptor, 0, length);
#endif
}

// A descriptor closed when it goes out of scope unless it is released: a
// break in the middle of a wait leaves no lock file held.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }
  int release() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_;
};

// Permission bits as a message gives them: "0755".
std::string OctalMode(mode_t mode) {
  std::string digits;
  for (int shift = 9; shift >= 0; shift -= 3) digits += static_cast<char>('0' + ((mode >> shift) & 07));
  return digits;
}

// The directory of drvn's own locks, made the running user's alone where it
// is missing, and opened for the lock files in it; -1 where it may not be
// used: it is no directory of the running user's, or others may reach into
// it (a lock file there would be one that they could hold too). why says
// what is wrong with it.
int OpenLockDirectory(const std::string& path, std::string& why) {
  const bool made = ::mkdir(path.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) {
    why = std::string("it cannot be made (") + std::strerror(errno) + ")";
    return -1;
  }
  int opened;
  for (;;) {
    opened = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened >= 0 || errno != EINTR) break;
    OnInterrupted();
  }
  if (opened < 0) {
    const int failure = errno;
    why = std::string("it cannot be opened (") + std::strerror(failure) + ")";
    struct stat name;
    if (::lstat(path.c_str(), &name) != 0) return -1;
    if (S_ISLNK(name.st_mode)) {
      why = "it is a symbolic link";
    } else if (!S_ISDIR(name.st_mode)) {
      why = "it is no directory";
    } else if (name.st_uid != ::geteuid()) {
      // Refused for want of read permission before its owner could be judged.
      why = "it belongs to " + UserName(name.st_uid) + ", not to the user running drvn";
    }
    return -1;
  }
  Descriptor directory(opened);
  // A directory made just now gets its mode whatever the umask took from it.
  if (made) ::fchmod(directory.get(), 0700);
  struct stat info;
  if (::fstat(directory.get(), &info) != 0) {
    why = std::string("it cannot be looked at (") + std::strerror(errno) + ")";
    return -1;
  }
  if (info.st_uid != ::geteuid()) {
    why = "it belongs to " + UserName(info.st_uid) + ", not to the user running drvn";
    return -1;
  }
  if ((info.st_mode & 077) != 0) {
    why = "other users may reach into it (mode " + OctalMode(info.st_mode & 07777) +
          "; it must be the running user's alone, 0700)";
    return -1;
  }
  return directory.release();
}

// Takes the write lock on the whole lock file without waiting: 0, or the
// errno value of the failure (EAGAIN or EACCES while another holds it). An
// open file description's lock, so that two HostDisks of one process (and
// two threads) exclude each other as two processes do; flock where the host
// has no such locks.
int TakeLockWithoutWaiting(int lock) {
#if defined(F_OFD_SETLK)
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;  // to the end, however long the file grows
  return ::fcntl(lock, F_OFD_SETLK, &whole) == 0 ? 0 : errno;
#else
  return ::flock(lock, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
#endif
}

// Makes what was written and renamed in the directory durable: a power cut
// after a replacement leaves the new file, not an empty name.
void SyncDirectory(int directory) {
  const int opened = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return;
  ::fsync(opened);  // a file system that cannot sync a directory has nothing to keep
  ::close(opened);
}

}  // namespace

int DosErrorFromErrno(int hostErrno) {
  switch (hostErrno) {
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::PathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    default:
      // EACCES, EPERM, EROFS, EISDIR and whatever else the host refuses with.
      return DosError::AccessDenied;
  }
}

int DosErrorFromErrnoOnRead(int hostErrno) {
  return hostErrno == EIO ? DosError::ReadPastEnd : DosErrorFromErrno(hostErrno);
}

int DosErrorFromErrnoOnWrite(int hostErrno) {
  switch (hostErrno) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
    case EIO:
    case EPIPE:
      return DosError::DiskWriteError;
    default:
      return DosErrorFromErrno(hostErrno);
  }
}

int DosErrorFromErrnoOnCreate(int hostErrno) {
  switch (hostErrno) {
    case EACCES:
    case EPERM:
    case EROFS:
      return DosError::AccessDenied;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EMFILE:
    case ENFILE:
      return DosErrorFromErrno(hostErrno);
    default:
      // ENOSPC, EDQUOT, EIO and whatever else keeps the file from being made.
      return DosError::DiskWriteError;
  }
}

int DosErrorForMissing(const std::string& hostPath, int hostErrno) {
  if (hostErrno != ENOENT) return DosErrorFromErrno(hostErrno);
  const std::string parent = DirectoryOf(hostPath);
  struct stat info;
  const bool parentIsDirectory = ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return parentIsDirectory ? DosError::FileNotFound : DosError::PathNotFound;
}

KeptPermissions PermissionsToKeep(uid_t fileOwner, mode_t fileMode, uid_t runningUser, uid_t directoryOwner) {
  if (fileOwner == runningUser || fileOwner == directoryOwner)
    return {true, static_cast<mode_t>(fileMode & 07777)};
  return {false, static_cast<mode_t>(fileMode & 0777 & ~mode_t{022})};
}

std::string RewriteLockDirectory(uid_t runningUser, const char* runtimeDirectory, bool hasSessionDirectory) {
  if (runningUser == 0) return "/run/drvn";
  if (runtimeDirectory != nullptr && runtimeDirectory[0] == '/') {
    std::string directory = runtimeDirectory;
    if (directory.back() != '/') directory += '/';
    return directory + "drvn";
  }
  if (hasSessionDirectory) return "/run/user/" + std::to_string(runningUser) + "/drvn";
  return "/tmp/drvn-" + std::to_string(runningUser);
}

namespace {

// Whether the user has the runtime directory a login session gives
// (/run/user/<uid>, the user's alone): where a cron job without
// XDG_RUNTIME_DIR then finds the locks of the user's shell.
bool HasSessionDirectory(uid_t user) {
  struct stat info;
  const std::string directory = "/run/user/" + std::to_string(user);
  return ::lstat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
         (info.st_mode & 077) == 0;
}

}  // namespace

int OpenOwnDirectory(std::string& why) {
  const uid_t self = ::geteuid();
  return OpenLockDirectory(
      RewriteLockDirectory(self, std::getenv("XDG_RUNTIME_DIR"), self != 0 && HasSessionDirectory(self)),
      why);
}

HostDisk::HostDisk() : HostDisk(HostWalkCalls()) {}

HostDisk::HostDisk(WalkCalls& calls)
    : walk_(calls),
      self_(::geteuid()),
      lockDirectory_(RewriteLockDirectory(self_, std::getenv("XDG_RUNTIME_DIR"),
                                          self_ != 0 && HasSessionDirectory(self_))) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGXFSZ, &action, nullptr);
}

HostDisk::~HostDisk() {
  for (const HeldLock& held : heldLocks_) ::close(held.lock);
  for (const Pending& pending : pending_) {
    if (pending.handle >= 0) ::close(pending.handle);
    ::unlink(pending.path.c_str());
    ReleasePendingFile(pending.slot);
  }
}

DiskError HostDisk::Open(const std::string& path, OpenMode mode, Handle& handle, std::int64_t* size) {
  if (!IsReading(mode)) {
    if (size != nullptr) *size = 0;
    return OpenForWriting(path, mode == OpenMode::Rewrite, handle);
  }
  // The name itself is opened first, never through a link; a link found
  // there is then followed as the rule lets it, and what it leads to
  // opened the same way.
  WalkedPath walked;
  if (DiskError failure = walk_.Walk(path, /*followLast=*/false, walked)) return failure;
  // Opened for reading without waiting, since a FIFO's open would otherwise
  // wait for a writer where no break is noticed; reads wait for it instead.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  bool linksFollowed = false;
  int opened;
  for (;;) {
    opened = ::openat(walked.directory, walked.name.c_str(), walked.kernelLink ? flags & ~O_NOFOLLOW : flags);
    if (opened >= 0) break;
    if (errno == EINTR) {
      OnInterrupted();
    } else if ((flags & O_NONBLOCK) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      flags &= ~O_NONBLOCK;  // a file lease held by another program: wait for it as before
    } else if (errno == ELOOP && !linksFollowed) {
      linksFollowed = true;
      if (DiskError failure = walk_.Walk(path, /*followLast=*/true, walked)) return failure;
    } else {
      break;
    }
  }
  if (opened < 0) return OpenFailure(errno, /*swappedForLink=*/true, "not read");
  struct stat info;
  if (DiskError failure = StatOpened(opened, info)) return failure;
  if (S_ISDIR(info.st_mode)) {
    // Refused as DOS refuses to open a directory.
    ::close(opened);
    return {DosError::AccessDenied, "it is a directory"};
  }
  if (mode == OpenMode::ReadPlainFile) {
    if (!S_ISREG(info.st_mode)) {
      ::close(opened);
      return {DosError::AccessDenied, std::string("it is ") + KindOf(info.st_mode) + ", not a plain file"};
    }
    if (std::string foreign = ForeignReason(walked, info.st_uid); !foreign.empty()) {
      ::close(opened);
      return {DosError::AccessDenied, foreign + ": not read"};
    }
  }
  if (!S_ISREG(info.st_mode)) {
    // Reads block again; on a stream they wait for readiness first.
    if ((flags & O_NONBLOCK) != 0) ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    streams_.push_back(opened);
  }
  if (size != nullptr) *size = static_cast<std::int64_t>(info.st_size);
  handle = opened;
  return {};
}

// Why a name is another user's where others may write, in words; empty when
// it is not.
std::string HostDisk::ForeignReason(const WalkedPath& walked, uid_t owner) const {
  if (!walked.foreignWay.empty()) return walked.foreignWay;
  if (!IsForeign(owner, self_, walked.directoryOwner, walked.shared)) return {};
  return "it belongs to " + UserName(owner) + ", in " + walked.shown +
         ", which others may write, and which belongs to " + UserName(walked.directoryOwner);
}

DiskError HostDisk::OpenForWriting(const std::string& path, bool rewrite, Handle& handle) {
  // A name that ends in a separator names a directory, which no open for
  // writing makes or writes.
  if (!path.empty() && path.back() == '/') return Failure(DosError::AccessDenied, EISDIR);
  WalkedPath walked;
  // A rewrite writes the file at the name itself, never through a link.
  if (DiskError failure = walk_.Walk(path, /*followLast=*/!rewrite, walked)) return failure;
  if (!walked.foreignWay.empty())
    return {DosError::AccessDenied, walked.foreignWay + ": nothing is written there"};
  // Without waiting: a FIFO with no reader yet refuses at once (ENXIO), and
  // the wait for its reader goes on in slices, so that a break ends it.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (walked.kernelLink ? 0 : O_NOFOLLOW) |
                    (rewrite ? 0 : O_TRUNC);
  int opened;
  for (;;) {
    opened = ::openat(walked.directory, walked.name.c_str(), flags, 0644);
    if (opened >= 0) break;
    if (errno == EINTR) {
      OnInterrupted();
    } else if (errno == ENXIO) {
      if (DiskError failure = AwaitFifoReader(walked, opened)) return failure;
      break;
    } else {
      return OpenFailure(errno, /*swappedForLink=*/!rewrite, "not written");
    }
  }
  struct stat info;
  if (DiskError failure = StatOpened(opened, info)) return failure;
  if (S_ISREG(info.st_mode)) {
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
  } else {
    streams_.push_back(opened);  // writes wait for it in slices
  }
  if (rewrite) {
    if (DiskError failure = LockForRewrite(opened, path)) {
      Close(opened);
      return failure;
    }
  }
  handle = opened;
  return {};
}

// The FIFO at the name, whose open found no reader, opened for writing once
// one comes. The FIFO is held from the first look on and opened again
// through that hold, never by its name: another user who swaps the name for
// a link while the run waits gets nothing written through it.
DiskError HostDisk::AwaitFifoReader(const WalkedPath& walked, Handle& handle) {
  int held;
  for (;;) {
    held = ::openat(walked.directory, walked.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held >= 0 || errno != EINTR) break;
    OnInterrupted();
  }
  if (held < 0) {
    const int failure = errno;
    return Failure(failure == ENOENT ? DosError::FileNotFound : DosErrorFromErrno(failure), failure);
  }
  struct stat fifo;
  if (::fstat(held, &fifo) != 0 || !S_ISFIFO(fifo.st_mode)) {
    ::close(held);
    return {DosError::AccessDenied, "it was replaced while drvn opened it, and is no FIFO now: not written"};
  }
  const std::string throughHold = "/proc/self/fd/" + std::to_string(held);
  bool byHold = true;
  for (;;) {
    // Where the host has no /proc, the name is opened again, neither made,
    // emptied nor followed, and used only when it is still the FIFO held.
    const int opened = byHold ? ::open(throughHold.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)
                              : ::openat(walked.directory, walked.name.c_str(),
                                         O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (opened >= 0) {
      struct stat now;
      if (::fstat(opened, &now) != 0 || now.st_dev != fifo.st_dev || now.st_ino != fifo.st_ino) {
        ::close(opened);
        ::close(held);
        return {DosError::AccessDenied, "it was replaced while drvn waited for its reader: not written"};
      }
      ::close(held);
      handle = opened;
      return {};
    }
    const int failure = errno;
    if (failure == EINTR) {
      OnInterrupted();
    } else if (failure == ENXIO) {
      WaitOneSlice();
    } else if (byHold && (failure == ENOENT || failure == ENOTDIR)) {
      byHold = false;
    } else {
      ::close(held);
      return Failure(DosErrorFromErrno(failure), failure);
    }
  }
}

// The lock that keeps two runs from writing one file in place at once. The
// file is left as it is: its new bytes are all in hand before any of the old
// is overwritten (Reserve, Write, Truncate). The lock goes at Close.
//
// It is no lock on the file itself: a lock needs no more than a descriptor,
// so any user who may merely read the list could take one (flock, or a
// read lock through fcntl) and hold every run up. It is a lock file of
// drvn's own in the running user's lock directory, which no one else may
// reach into, named by the file's device and inode, so that two paths to
// one file share it. The lock file stays when the lock goes: removed, it
// could be removed under a run that has just opened it, and a run that made
// it again would lock a file of its own. Only where that directory cannot
// be used is the file itself locked, as before, with a line that says why.
DiskError HostDisk::LockForRewrite(Handle handle, const std::string& path) {
  struct stat file;
  if (::fstat(handle, &file) != 0) return Failure(DosErrorFromErrno(errno), errno);
  std::string why;
  Descriptor directory(OpenLockDirectory(lockDirectory_, why));
  if (directory.get() >= 0) {
    const std::string name = "rewrite-" + std::to_string(static_cast<std::uint64_t>(file.st_dev)) + "-" +
                             std::to_string(static_cast<std::uint64_t>(file.st_ino)) + ".lock";
    const std::string lockPath = lockDirectory_ + "/" + name;
    int opened;
    for (;;) {
      opened = ::openat(directory.get(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        0600);
      if (opened >= 0 || errno != EINTR) break;
      OnInterrupted();
    }
    Descriptor lock(opened);
    struct stat info;
    if (lock.get() < 0) {
      why = "its lock file " + lockPath + " cannot be opened (" + std::strerror(errno) + ")";
    } else if (::fstat(lock.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      why = "its lock file " + lockPath + " is no plain file";
    } else {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs_);
      for (;;) {
        const int failure = TakeLockWithoutWaiting(lock.get());
        if (failure == 0) {
          heldLocks_.push_back({handle, lock.release()});
          return {};
        }
        if (failure == EINTR) {
          OnInterrupted();
          continue;
        }
        if (failure != EAGAIN && failure != EACCES) {
          why = "its lock file " + lockPath + " cannot be locked (" + std::strerror(failure) + ")";
          break;
        }
        // Only the user (or the superuser) can open the lock file, so its
        // holder is another run of this user's; which process, the host
        // does not say (F_OFD_GETLK gives no process for such a lock).
        if (std::chrono::steady_clock::now() >= deadline) {
          return {DosError::AccessDenied, "another run of drvn holds the lock " + lockPath +
                                              " for this list, and has not let go of it in " +
                                              std::to_string(lockWaitMs_ / 1000) + " seconds"};
        }
        WaitOneSlice();
      }
    }
  }
  notes_.push_back(FullPath(path) +
                   " is rewritten in place under a lock on the file itself, which any user who may read it "
                   "can hold too: the lock directory " +
                   lockDirectory_ + " is not used, as " + why);
  return LockTheFileItself(handle);
}

// The file's own lock, for a rewrite whose lock directory cannot be used.
DiskError HostDisk::LockTheFileItself(Handle handle) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs_);
  for (;;) {
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) break;
    const int failure = errno;
    if (failure == EINTR) {
      OnInterrupted();
      continue;
    }
    // A file system that keeps no locks (an NFS mount without its lock
    // service) is written as before, unlocked.
    if (failure == ENOLCK || failure == EOPNOTSUPP || failure == EINVAL) break;
    if (failure != EWOULDBLOCK) return Failure(DosError::AccessDenied, failure);
    if (std::chrono::steady_clock::now() >= deadline) {
      return {DosError::AccessDenied,
              "another program (another run of drvn?) holds a lock on it to write it, "
              "and has not let go of it in " +
                  std::to_string(lockWaitMs_ / 1000) + " seconds"};
    }
    WaitOneSlice();
  }
  return {};
}

DiskError HostDisk::CreateTemporary(const std::string& besidePath, Handle& handle, std::string& tempPath) {
  WalkedPath walked;
  if (DiskError failure = walk_.Walk(besidePath, /*followLast=*/false, walked)) return failure;
  if (!walked.foreignWay.empty())
    return {DosError::AccessDenied, walked.foreignWay + ": nothing is written there"};
  RemoveLeftOverTemporaries(besidePath, walked);
  const std::string& target = walked.name;
  const std::string prefix = besidePath.substr(0, besidePath.size() - LastComponent(besidePath).size());
  const auto process = static_cast<std::uint32_t>(::getpid());
  // Names no other user can foresee, each made only if it is free: a file
  // or a link planted under a name is never written through, and the next
  // name is tried.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint8_t random[UnpredictablePartLength];
    RandomBytes(random, sizeof random);
    const std::string name = TemporaryName(target, process, UnpredictablePart(random));
    int opened;
    for (;;) {
      opened = ::openat(walked.directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0644);
      if (opened >= 0 || errno != EINTR) break;
      OnInterrupted();
    }
    if (opened >= 0) {
      handle = opened;
      tempPath = prefix + name;
      pending_.push_back({tempPath, opened, RegisterPendingFile(tempPath)});
      return {};
    }
    const int failure = errno;
    if (failure == ENOENT) return Failure(DosError::PathNotFound, failure);
    if (failure != EEXIST) return Failure(DosErrorFromErrnoOnCreate(failure), failure);
  }
  return {DosError::FileExists, "every name tried was taken"};
}

// A run killed before its rename (SIGKILL, a power cut) leaves its
// temporary file: removed by the next run that replaces the same target,
// once the process that made it has gone or the file is more than a day
// old. Only plain files under this target's own name pattern are touched.
void HostDisk::RemoveLeftOverTemporaries(const std::string& besidePath, const WalkedPath& walked) {
  const std::string& target = walked.name;
  std::vector<std::string> names;
  if (!ListOpenDirectory(walked.directory, names)) return;
  std::sort(names.begin(), names.end());  // the notes in an order of their own, not the disk's
  const auto self = static_cast<std::uint32_t>(::getpid());
  const std::time_t now = std::time(nullptr);
  const std::string prefix = besidePath.substr(0, besidePath.size() - LastComponent(besidePath).size());
  for (const std::string& name : names) {
    std::uint32_t process = 0;
    if (!IsTemporaryNameFor(name, target, process) || process == self) continue;
    struct stat info;
    if (::fstatat(walked.directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
      continue;
    const bool runs = ProcessRuns(process);
    if (!IsLeftOverTemporary(runs, static_cast<std::int64_t>(now - info.st_mtime))) continue;
    if (::unlinkat(walked.directory, name.c_str(), 0) != 0) continue;
    notes_.push_back("removed " + FullPath(prefix + name) + ", a temporary file left by " +
                     (runs ? "a run more than a day ago"
                           : "process " + std::to_string(process) + ", which no longer runs"));
  }
}

DiskError HostDisk::ReadAt(Handle handle, std::uint8_t* into, std::size_t count, std::int64_t offset,
                           std::size_t& got) {
  for (;;) {
    const ssize_t n = ::pread(handle, into, count, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) {
        OnInterrupted();
        continue;
      }
      got = 0;
      return Failure(DosErrorFromErrnoOnRead(errno), errno);
    }
    got = static_cast<std::size_t>(n);
    return {};
  }
}

DiskError HostDisk::Read(Handle handle, std::uint8_t* into, std::size_t count, std::size_t& got) {
  if (!streams_.empty() && IsStream(handle)) AwaitReady(handle, POLLIN);
  for (;;) {
    const ssize_t n = ::read(handle, into, count);
    if (n < 0) {
      if (errno == EINTR) {
        OnInterrupted();
        continue;
      }
      got = 0;
      return Failure(DosErrorFromErrnoOnRead(errno), errno);
    }
    got = static_cast<std::size_t>(n);
    return {};
  }
}

bool HostDisk::IsStream(Handle handle) const {
  for (const Handle stream : streams_) {
    if (stream == handle) return true;
  }
  return false;
}

// Returns once a read or a write will not wait: bytes have come or room has
// come, the other end has gone, or the descriptor failed (the call then
// reports it).
void HostDisk::AwaitReady(Handle handle, short events) {
  for (;;) {
    pollfd request{handle, events, 0};
    const int ready = ::poll(&request, 1, StreamWaitSliceMs);
    if (ready > 0) return;
    if (ready < 0 && errno != EINTR) return;
    OnInterrupted();
  }
}

DiskError HostDisk::Write(Handle handle, const std::uint8_t* from, std::size_t count) {
  // A pipe or a device takes its bytes when its reader does: each wait for
  // room is a slice, a break ending it.
  const bool stream = !streams_.empty() && IsStream(handle);
  while (count > 0) {
    const ssize_t written = ::write(handle, from, count);
    if (written < 0) {
      const int failure = errno;
      if (failure == EINTR) {
        OnInterrupted();
      } else if (stream && (failure == EAGAIN || failure == EWOULDBLOCK)) {
        AwaitReady(handle, POLLOUT);
      } else {
        return Failure(DosErrorFromErrnoOnWrite(failure), failure);
      }
      continue;
    }
    if (written == 0) return Failure(DosError::DiskWriteError, EIO);
    from += written;
    count -= static_cast<std::size_t>(written);
  }
  return {};
}

DiskError HostDisk::Reserve(Handle handle, std::int64_t length) {
  struct stat before;
  if (::fstat(handle, &before) != 0) return Failure(DosErrorFromErrnoOnWrite(errno), errno);
  if (length <= 0 || !S_ISREG(before.st_mode)) return {};  // nothing to hold, or no disk's room to take
  for (;;) {
    const int failure = AllocateRoom(handle, static_cast<off_t>(length));
    if (failure == 0) return {};
    if (failure == EINTR) {
      OnInterrupted();
      continue;
    }
    // A file system that reserves nothing (some network and FUSE mounts):
    // the file is written without, as before.
    if (failure == EOPNOTSUPP || failure == ENOSYS) return {};
    // A reservation cut short may have lengthened the file: it goes back to
    // what it was, its old bytes untouched.
    struct stat after;
    if (::fstat(handle, &after) == 0 && after.st_size != before.st_size) {
      [[maybe_unused]] const int restored = ::ftruncate(handle, before.st_size);
    }
    return Failure(DosErrorFromErrnoOnWrite(failure), failure);
  }
}

DiskError HostDisk::Truncate(Handle handle, std::int64_t length) {
  for (;;) {
    if (::ftruncate(handle, static_cast<off_t>(length)) == 0) return {};
    if (errno != EINTR) return Failure(DosErrorFromErrnoOnWrite(errno), errno);
    OnInterrupted();
  }
}

DiskError HostDisk::Close(Handle handle) {
  if (handle == STDOUT_FILENO) return {};  // standard output stays open
  for (auto it = streams_.begin(); it != streams_.end(); ++it) {
    if (*it == handle) {
      streams_.erase(it);
      break;
    }
  }
  DiskError result;
  for (Pending& pending : pending_) {
    if (pending.handle != handle) continue;
    pending.handle = -1;
    // A temporary file's bytes reach the disk before its rename, so that a
    // power cut leaves the old file or the new one, never an empty one.
    if (::fsync(handle) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
      result = Failure(DosErrorFromErrnoOnWrite(errno), errno);
    }
  }
  if (::close(handle) != 0 && errno != EINTR && !result)
    result = Failure(DosErrorFromErrnoOnWrite(errno), errno);
  // A rewrite's lock goes once the file is closed, its last byte written.
  for (auto it = heldLocks_.begin(); it != heldLocks_.end(); ++it) {
    if (it->handle != handle) continue;
    ::close(it->lock);
    heldLocks_.erase(it);
    break;
  }
  return result;
}

DiskError HostDisk::Rename(const std::string& from, const std::string& to) {
  WalkedPath source;
  WalkedPath target;
  if (DiskError failure = walk_.Walk(from, /*followLast=*/false, source)) return failure;
  const int generation = walk_.Generation();
  if (DiskError failure = walk_.Walk(to, /*followLast=*/false, target)) return failure;
  // The second walk let go of the first's directory: walked again.
  if (walk_.Generation() != generation) {
    if (DiskError failure = walk_.Walk(from, /*followLast=*/false, source)) return failure;
  }
  if (!target.foreignWay.empty())
    return {DosError::AccessDenied, target.foreignWay + ": nothing is written there"};
  if (::renameat(source.directory, source.name.c_str(), target.directory, target.name.c_str()) != 0)
    return Failure(DosErrorFromErrno(errno), errno);
  if (ForgetPending(from)) SyncDirectory(target.directory);
  return {};
}

DiskError HostDisk::Remove(const std::string& path) {
  DiskError result;
  WalkedPath walked;
  if (DiskError failure = walk_.Walk(path, /*followLast=*/false, walked)) {
    result = failure;
  } else if (::unlinkat(walked.directory, walked.name.c_str(), 0) != 0) {
    result = Failure(DosErrorFromErrno(errno), errno);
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
  WalkedPath walked;
  if (DiskError failure = walk_.Walk(path, followLinks, walked)) {
    attributes.reason = failure.reason;
    return attributes;
  }
  struct stat info;
  if (::fstatat(walked.directory, walked.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    attributes.reason = std::strerror(errno);
    return attributes;
  }
  attributes.exists = true;
  attributes.directory = S_ISDIR(info.st_mode);
  attributes.regular = S_ISREG(info.st_mode);
  attributes.link = S_ISLNK(info.st_mode);
  attributes.fifo = S_ISFIFO(info.st_mode);
  if (!attributes.directory && !attributes.regular) attributes.kind = KindOf(info.st_mode);
  attributes.size = static_cast<std::int64_t>(info.st_size);
  attributes.modified = static_cast<std::int64_t>(info.st_mtime);
  attributes.writable =
      ::faccessat(walked.directory, walked.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
  if (!attributes.writable) attributes.reason = std::strerror(errno);
  return attributes;
}

bool HostDisk::Exists(const std::string& path) { return Find(path, /*followLinks=*/false).exists; }

FoundName HostDisk::Find(const std::string& path, bool followLinks) {
  // One look at the name in its directory, kept from the walks before: the
  // name is looked up for every component of every DOS name.
  FoundName found;
  WalkedPath walked;
  if (DiskError failure = walk_.Walk(path, followLinks, walked)) {
    if (failure.code == DosError::AccessDenied) found = {true, failure.reason};
    return found;
  }
  struct stat info;
  if (::fstatat(walked.directory, walked.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return found;
  found.exists = true;
  found.foreign = ForeignReason(walked, info.st_uid);
  return found;
}

bool HostDisk::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  WalkedPath walked;
  if (walk_.Walk(path.empty() ? std::string("./") : path + "/", /*followLast=*/false, walked)) return false;
  return ListOpenDirectory(walked.directory, names);
}

// The names in the directory held, but "." and "..".
bool HostDisk::ListOpenDirectory(int directory, std::vector<std::string>& names) {
  names.clear();
  const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return false;
  DIR* dir = ::fdopendir(listed);
  if (dir == nullptr) {
    ::close(listed);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return true;
}

DiskError HostDisk::LinkTarget(const std::string& path, std::string& target) {
  target = path;
  WalkedPath walked;
  if (DiskError failure = walk_.Walk(path, /*followLast=*/true, walked)) {
    // A path that leads nowhere is the open's to report; a refused link is
    // refused here.
    return failure.code == DosError::AccessDenied ? failure : DiskError{};
  }
  // The walk followed links at the name: the file written is what they
  // lead to, a name in the directory found. A link to nothing stays the
  // name written, replaced by the new file as a plain file would be.
  struct stat info;
  if (walked.followed && ::fstatat(walked.directory, walked.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    target = walked.shown == "." ? walked.name : Joined(walked.shown, walked.name);
    // The directory by the path the kernel knows it by, without the ".."
    // and the links of the way there, as a message should show it.
    char real[PATH_MAX + 1];
    const std::string held = "/proc/self/fd/" + std::to_string(walked.directory);
    const ssize_t length = ::readlink(held.c_str(), real, PATH_MAX);
    if (length > 0 && real[0] == '/')
      target = Joined(std::string(real, static_cast<std::size_t>(length)), walked.name);
  }
  return {};
}

void HostDisk::KeepPermissions(Handle handle, const std::string& fromPath) {
  // What truncating the file in place would have kept (its owner where we
  // may give it away, and its permissions), but only from an owner to be
  // trusted: see PermissionsToKeep. None of it is worth stopping for. The
  // path is the file itself, its links followed already: a link found there
  // now was put there since, and lends nothing.
  WalkedPath walked;
  if (walk_.Walk(fromPath, /*followLast=*/false, walked)) return;
  struct stat info;
  if (::fstatat(walked.directory, walked.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode))
    return;
  const uid_t self = ::geteuid();
  // A file reached through another user's directory lends its mode alone.
  const uid_t directoryOwner = walked.foreignWay.empty() ? walked.directoryOwner : self;
  const KeptPermissions kept = PermissionsToKeep(info.st_uid, info.st_mode, self, directoryOwner);
  if (kept.owner) {
    [[maybe_unused]] const int ownerKept = ::fchown(handle, info.st_uid, info.st_gid);
  }
  [[maybe_unused]] const int modeKept = ::fchmod(handle, kept.mode);
}

bool HostDisk::SameFile(const std::string& a, const std::string& b) {
  WalkedPath first;
  WalkedPath second;
  struct stat one;
  struct stat other;
  return !walk_.Walk(a, /*followLast=*/true, first) &&
         ::fstatat(first.directory, first.name.c_str(), &one, AT_SYMLINK_NOFOLLOW) == 0 &&
         !walk_.Walk(b, /*followLast=*/true, second) &&
         ::fstatat(second.directory, second.name.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0 &&
         one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

std::string HostDisk::FullPath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char* current = ::getcwd(nullptr, 0);
  if (current == nullptr) return path;
  std::string full(current);
  std::free(current);
  if (path.empty()) return full;
  if (full.back() != '/') full += '/';
  return full + path;
}

Disk::Handle HostDisk::StandardOutput() { return STDOUT_FILENO; }

}  // namespace drvn::platform::posix

namespace drvn::platform {

void MapHostDrives(DriveMap&) {}

}  // namespace drvn::platform
