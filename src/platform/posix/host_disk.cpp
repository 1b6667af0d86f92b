// HostDisk: the Disk interface on POSIX file calls.
#include "platform/posix/host_disk.h"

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
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/host_disk.h"
#include "platform/posix/pending_files.h"
#include "platform/temporary_name.h"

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

// How many links one name may lead through, as the kernel allows (ELOOP).
constexpr int MaxLinkHops = 40;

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

// A user by name and number, for a message.
std::string UserName(uid_t uid) {
  std::string name = "uid " + std::to_string(uid);
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    name = std::string(found->pw_name) + " (" + name + ")";
  }
  return name;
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

// Makes what was written and renamed in the directory durable: a power cut
// after a replacement leaves the new file, not an empty name.
void SyncDirectory(const std::string& directory) {
  const int opened = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

HostDisk::HostDisk() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGXFSZ, &action, nullptr);
}

HostDisk::~HostDisk() {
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
  // Opened for reading without waiting, since a FIFO's open would otherwise
  // wait for a writer where no break is noticed; reads wait for it instead.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  int opened;
  for (;;) {
    opened = ::open(path.c_str(), flags, 0644);
    if (opened >= 0) break;
    if (errno == EINTR) {
      OnInterrupted();
    } else if ((flags & O_NONBLOCK) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      flags &= ~O_NONBLOCK;  // a file lease held by another program: wait for it as before
    } else {
      break;
    }
  }
  if (opened < 0) {
    const int failure = errno;  // before the look-up of the directory
    return Failure(DosErrorForMissing(path, failure), failure);
  }
  {
    struct stat info;
    if (::fstat(opened, &info) != 0) {
      const int failure = errno;
      ::close(opened);
      return Failure(DosErrorFromErrno(failure), failure);
    }
    if (S_ISDIR(info.st_mode)) {
      // Refused as DOS refuses to open a directory.
      ::close(opened);
      return {DosError::AccessDenied, "it is a directory"};
    }
    if (mode == OpenMode::ReadPlainFile && !S_ISREG(info.st_mode)) {
      ::close(opened);
      return {DosError::AccessDenied, std::string("it is ") + KindOf(info.st_mode) + ", not a plain file"};
    }
    if ((flags & O_NONBLOCK) != 0) {
      // Reads block again; on a stream they wait for readiness first.
      ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    }
    if (!S_ISREG(info.st_mode)) streams_.push_back(opened);
    if (size != nullptr) *size = static_cast<std::int64_t>(info.st_size);
  }
  handle = opened;
  return {};
}

DiskError HostDisk::OpenForWriting(const std::string& path, bool rewrite, Handle& handle) {
  // Without waiting: a FIFO with no reader yet refuses at once (ENXIO), and
  // the wait for its reader goes on in slices, so that a break ends it.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (rewrite ? O_NOFOLLOW : O_TRUNC);
  int opened;
  for (;;) {
    opened = ::open(path.c_str(), flags, 0644);
    if (opened >= 0) break;
    if (errno == EINTR) {
      OnInterrupted();
    } else if (errno == ENXIO) {
      if (DiskError failure = AwaitFifoReader(path, opened)) return failure;
      break;
    } else {
      const int failure = errno;
      return Failure(DosErrorForMissing(path, failure), failure);
    }
  }
  struct stat info;
  if (::fstat(opened, &info) != 0) {
    const int failure = errno;
    ::close(opened);
    return Failure(DosErrorFromErrno(failure), failure);
  }
  if (S_ISREG(info.st_mode)) {
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
  } else {
    streams_.push_back(opened);  // writes wait for it in slices
  }
  if (rewrite) {
    if (DiskError failure = LockForRewrite(opened)) {
      Close(opened);
      return failure;
    }
  }
  handle = opened;
  return {};
}

// The FIFO at path, whose open found no reader, opened for writing once one
// comes. The FIFO is held from the first look on and opened again through
// that hold, never by its name: another user who swaps the name for a link
// while the run waits gets nothing written through it.
DiskError HostDisk::AwaitFifoReader(const std::string& path, Handle& handle) {
  int held;
  for (;;) {
    held = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held >= 0 || errno != EINTR) break;
    OnInterrupted();
  }
  if (held < 0) {
    const int failure = errno;
    return Failure(DosErrorForMissing(path, failure), failure);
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
                              : ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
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
// is overwritten (Reserve, Write, Truncate). The lock goes with the
// descriptor at Close.
DiskError HostDisk::LockForRewrite(Handle handle) {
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
  RemoveLeftOverTemporaries(besidePath);
  const std::string target = LastComponent(besidePath);
  const std::string prefix = besidePath.substr(0, besidePath.size() - target.size());
  const auto process = static_cast<std::uint32_t>(::getpid());
  // Names no other user can foresee, each made only if it is free: a file
  // or a link planted under a name is never written through, and the next
  // name is tried.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint8_t random[UnpredictablePartLength];
    RandomBytes(random, sizeof random);
    const std::string name = prefix + TemporaryName(target, process, UnpredictablePart(random));
    int opened;
    for (;;) {
      opened = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (opened >= 0 || errno != EINTR) break;
      OnInterrupted();
    }
    if (opened >= 0) {
      handle = opened;
      tempPath = name;
      pending_.push_back({name, opened, RegisterPendingFile(name)});
      return {};
    }
    const int failure = errno;
    if (failure == ENOENT) return Failure(DosErrorForMissing(name, failure), failure);
    if (failure != EEXIST) return Failure(DosErrorFromErrnoOnCreate(failure), failure);
  }
  return {DosError::FileExists, "every name tried was taken"};
}

// A run killed before its rename (SIGKILL, a power cut) leaves its
// temporary file: removed by the next run that replaces the same target,
// once the process that made it has gone or the file is more than a day
// old. Only plain files under this target's own name pattern are touched.
void HostDisk::RemoveLeftOverTemporaries(const std::string& besidePath) {
  const std::string directory = DirectoryOf(besidePath);
  const std::string target = LastComponent(besidePath);
  const std::string prefix = besidePath.substr(0, besidePath.size() - target.size());
  std::vector<std::string> names;
  if (!ListDirectory(prefix.empty() ? std::string() : directory, names)) return;
  std::sort(names.begin(), names.end());  // the notes in an order of their own, not the disk's
  const auto self = static_cast<std::uint32_t>(::getpid());
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : names) {
    std::uint32_t process = 0;
    if (!IsTemporaryNameFor(name, target, process) || process == self) continue;
    const std::string path = prefix + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const bool runs = ProcessRuns(process);
    if (!IsLeftOverTemporary(runs, static_cast<std::int64_t>(now - info.st_mtime))) continue;
    if (::unlink(path.c_str()) != 0) continue;
    notes_.push_back("removed " + FullPath(path) + ", a temporary file left by " +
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
  return result;
}

DiskError HostDisk::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Failure(DosErrorFromErrno(errno), errno);
  if (ForgetPending(from)) SyncDirectory(DirectoryOf(to));
  return {};
}

DiskError HostDisk::Remove(const std::string& path) {
  DiskError result;
  if (::unlink(path.c_str()) != 0) result = Failure(DosErrorFromErrno(errno), errno);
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
  struct stat info;
  const int result = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (result != 0) {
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
  attributes.writable = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  if (!attributes.writable) attributes.reason = std::strerror(errno);
  return attributes;
}

bool HostDisk::Exists(const std::string& path) {
  // One lstat: the name is looked up for every component of every DOS name,
  // and whether it may be written is not asked there.
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool HostDisk::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return true;
}

DiskError HostDisk::LinkTarget(const std::string& path, std::string& target) {
  target = path;
  // Each link on the way, as the kernel would follow it.
  std::string hop = path;
  bool linked = false;
  for (int hops = 0; hops < MaxLinkHops; ++hops) {
    struct stat link;
    if (::lstat(hop.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    linked = true;
    const std::string directory = DirectoryOf(hop);
    struct stat parent;
    const bool ownersLink = link.st_uid == ::geteuid() ||
                            (::stat(directory.c_str(), &parent) == 0 && link.st_uid == parent.st_uid);
    if (!ownersLink) {
      std::string reason =
          hop == path ? std::string("it is a symbolic link") : "it leads through " + hop + ",";
      reason += (hop == path ? " owned by " : " a symbolic link owned by ") + UserName(link.st_uid) +
                ", who is neither the user running drvn nor the owner of its directory: it is not followed";
      return {DosError::AccessDenied, std::move(reason)};
    }
    std::string next(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(hop.c_str(), next.data(), next.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= next.size()) break;
    next.resize(static_cast<std::size_t>(length));
    if (next.front() == '/') {
      hop = next;
    } else {
      hop = directory;
      hop += '/';
      hop += next;
    }
  }
  if (!linked) return {};
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};  // a link to nothing, or to no path (a pipe's)
  target = real;
  std::free(real);
  return {};
}

void HostDisk::KeepPermissions(Handle handle, const std::string& fromPath) {
  // What truncating the file in place would have kept (its owner where we
  // may give it away, and its permissions), but only from an owner to be
  // trusted: see PermissionsToKeep. None of it is worth stopping for. The
  // path is the file itself, its links followed already: a link found there
  // now was put there since, and lends nothing.
  struct stat info;
  if (::lstat(fromPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const uid_t self = ::geteuid();
  struct stat directory;
  // A directory that cannot be looked at vouches for no one but the user.
  const uid_t directoryOwner =
      ::stat(DirectoryOf(fromPath).c_str(), &directory) == 0 ? directory.st_uid : self;
  const KeptPermissions kept = PermissionsToKeep(info.st_uid, info.st_mode, self, directoryOwner);
  if (kept.owner) {
    [[maybe_unused]] const int ownerKept = ::fchown(handle, info.st_uid, info.st_gid);
  }
  [[maybe_unused]] const int modeKept = ::fchmod(handle, kept.mode);
}

bool HostDisk::SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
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
