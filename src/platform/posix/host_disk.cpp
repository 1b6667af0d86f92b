// HostDisk: the Disk interface on POSIX file calls.
#include "platform/posix/host_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/host_disk.h"
#include "platform/posix/pending_files.h"
#include "platform/posix/write_all.h"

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

int DosErrorForMissing(const std::string& hostPath, int hostErrno) {
  if (hostErrno != ENOENT) return DosErrorFromErrno(hostErrno);
  std::string parent = hostPath;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const std::size_t slash = parent.rfind('/');
  if (slash == std::string::npos) {
    parent.assign(1, '.');
  } else {
    parent.resize(slash == 0 ? 1 : slash);
  }
  struct stat info;
  const bool parentIsDirectory = ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return parentIsDirectory ? DosError::FileNotFound : DosError::PathNotFound;
}

HostDisk::HostDisk() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGXFSZ, &action, nullptr);
}

HostDisk::~HostDisk() {
  for (const auto& [path, slot] : pending_) {
    ::unlink(path.c_str());
    ReleasePendingFile(slot);
  }
}

DiskError HostDisk::Open(const std::string& path, OpenMode mode, Handle& handle, std::int64_t* size) {
  const bool reading = mode == OpenMode::Read;
  // Opened for reading without waiting, since a FIFO's open would otherwise
  // wait for a writer where no break is noticed; reads wait for it instead.
  int flags = reading ? O_RDONLY | O_CLOEXEC | O_NONBLOCK : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  int opened;
  for (;;) {
    opened = ::open(path.c_str(), flags, 0644);
    if (opened >= 0) break;
    if (errno == EINTR) {
      OnInterrupted();
    } else if (reading && (flags & O_NONBLOCK) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      flags &= ~O_NONBLOCK;  // a file lease held by another program: wait for it as before
    } else {
      break;
    }
  }
  if (opened < 0) {
    const int failure = errno;  // before the look-up of the directory
    return Failure(DosErrorForMissing(path, failure), failure);
  }
  if (reading) {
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
    if ((flags & O_NONBLOCK) != 0) {
      // Reads block again; on a stream they wait for readiness first.
      ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    }
    if (!S_ISREG(info.st_mode)) streams_.push_back(opened);
    if (size != nullptr) *size = static_cast<std::int64_t>(info.st_size);
  } else if (size != nullptr) {
    *size = 0;
  }
  handle = opened;
  return {};
}

DiskError HostDisk::CreateTemporary(const std::string& besidePath, Handle& handle, std::string& tempPath) {
  const std::string stem = besidePath + ".~tmp" + std::to_string(::getpid());
  int failure = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = attempt == 0 ? stem : stem + "." + std::to_string(attempt);
    int opened;
    for (;;) {
      opened = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (opened >= 0 || errno != EINTR) break;
      OnInterrupted();
    }
    if (opened >= 0) {
      handle = opened;
      tempPath = name;
      pending_.emplace_back(name, RegisterPendingFile(name));
      return {};
    }
    failure = errno;
    if (failure != EEXIST) return Failure(DosErrorForMissing(name, failure), failure);
  }
  return Failure(DosErrorFromErrno(failure), failure);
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
  if (!streams_.empty() && IsStream(handle)) AwaitReadable(handle);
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

// Returns once a read will not wait: bytes have come, the writer has gone, or
// the descriptor failed (the read then reports it).
void HostDisk::AwaitReadable(Handle handle) {
  for (;;) {
    pollfd request{handle, POLLIN, 0};
    const int ready = ::poll(&request, 1, StreamWaitSliceMs);
    if (ready > 0) return;
    if (ready < 0 && errno != EINTR) return;
    OnInterrupted();
  }
}

DiskError HostDisk::Write(Handle handle, const std::uint8_t* from, std::size_t count) {
  const int failure = WriteAll(handle, reinterpret_cast<const char*>(from), count);
  if (failure != 0) return Failure(DosErrorFromErrnoOnWrite(failure), failure);
  return {};
}

DiskError HostDisk::Close(Handle handle) {
  if (handle == STDOUT_FILENO) return {};  // standard output stays open
  for (auto it = streams_.begin(); it != streams_.end(); ++it) {
    if (*it == handle) {
      streams_.erase(it);
      break;
    }
  }
  if (::close(handle) != 0 && errno != EINTR) return Failure(DosErrorFromErrnoOnWrite(errno), errno);
  return {};
}

DiskError HostDisk::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Failure(DosErrorFromErrno(errno), errno);
  ForgetPending(from);
  return {};
}

DiskError HostDisk::Remove(const std::string& path) {
  DiskError result;
  if (::unlink(path.c_str()) != 0) result = Failure(DosErrorFromErrno(errno), errno);
  ForgetPending(path);
  return result;
}

void HostDisk::ForgetPending(const std::string& path) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->first != path) continue;
    ReleasePendingFile(it->second);
    pending_.erase(it);
    return;
  }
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
  attributes.size = static_cast<std::int64_t>(info.st_size);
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

std::string HostDisk::LinkTarget(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string target(real);
  std::free(real);
  return target;
}

void HostDisk::KeepPermissions(Handle handle, const std::string& fromPath) {
  // What truncating the file in place would have kept: its owner where we
  // may give it away, and its permissions. Neither is worth stopping for.
  struct stat info;
  if (::stat(fromPath.c_str(), &info) != 0) return;
  [[maybe_unused]] const int ownerKept = ::fchown(handle, info.st_uid, info.st_gid);
  [[maybe_unused]] const int modeKept = ::fchmod(handle, info.st_mode & 07777);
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
