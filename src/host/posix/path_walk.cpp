// PathWalk: paths walked a component at a time, links judged by the rule.
#include "host/posix/path_walk.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "dosfiles/dos_error.h"

namespace drvn::platform::posix {
namespace {

// How many links one walk may go through, as the kernel allows (ELOOP).
constexpr int MaxLinkHops = 40;
// How many directories are kept open at most.
constexpr std::size_t MaxKept = 256;

#if defined(O_PATH)
// A directory held only to walk on from: it needs no read permission, only
// the search permission a plain open of a path below it needs too.
constexpr int DirectoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

DiskError Failure(int dosError, int hostErrno) { return {dosError, std::strerror(hostErrno)}; }

// A path's directory as written and its last component: "/a/b" is "/a" and
// "b", "b" is "" (the current directory) and "b", "/b" is "/" and "b", and a
// path that ends in a separator names the directory itself (".").
std::pair<std::string, std::string> Split(const std::string& path) {
  if (!path.empty() && path.back() == '/') {
    std::string directory = path;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return {directory, "."};
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  std::string directory = path.substr(0, slash == 0 ? 1 : slash);
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return {directory, path.substr(slash + 1)};
}

std::string Joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// What a link leads to, as a path to walk: its text, from the directory it
// stands in when the text is relative.
std::string LinkedPath(const std::string& directory, const std::string& text) {
  if (!text.empty() && text.front() == '/') return text;
  return Joined(directory, text);
}

// Why a link is not followed, in the words of the disk's other refusals.
DiskError RefusedLink(const std::string& link, bool last, uid_t owner) {
  std::string reason = last ? std::string("it is a symbolic link owned by ")
                            : "it leads through " + link + ", a symbolic link owned by ";
  reason += UserName(owner) +
            ", who is neither the user running drvn nor the owner of its directory: it is not followed";
  return {DosError::AccessDenied, std::move(reason)};
}

// Whether the directory is the kernel's /proc, whose links (/proc/self/fd/1,
// what /dev/stdout leads to) name a file the process holds open, a pipe's
// among them, by no path that a walk could take: such a link is left to
// the kernel to follow.
bool IsProcessFiles(int directory) {
  struct statfs system;
  constexpr long ProcSuperMagic = 0x9fa0;
  return ::fstatfs(directory, &system) == 0 && static_cast<long>(system.f_type) == ProcSuperMagic;
}

}  // namespace

int WalkCalls::OpenAt(int directory, const char* name, int flags, mode_t mode) {
  for (;;) {
    const int opened = ::openat(directory, name, flags, mode);
    if (opened >= 0 || errno != EINTR) return opened;
  }
}

int WalkCalls::StatAt(int directory, const char* name, struct stat& info, int flags) {
  return ::fstatat(directory, name, &info, flags);
}

int WalkCalls::Stat(int descriptor, struct stat& info) { return ::fstat(descriptor, &info); }

ssize_t WalkCalls::ReadLinkAt(int directory, const char* name, char* into, std::size_t size) {
  return ::readlinkat(directory, name, into, size);
}

int WalkCalls::Close(int descriptor) { return ::close(descriptor); }

WalkCalls& HostWalkCalls() {
  static WalkCalls calls;
  return calls;
}

bool IsForeign(uid_t nameOwner, uid_t runningUser, uid_t directoryOwner, bool directoryShared) {
  return directoryShared && nameOwner != runningUser && nameOwner != directoryOwner;
}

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

PathWalk::PathWalk(WalkCalls& calls) : calls_(calls), self_(::geteuid()) {}

PathWalk::~PathWalk() { Forget(); }

void PathWalk::Forget() {
  for (auto& [path, directory] : kept_) calls_.Close(directory.descriptor);
  kept_.clear();
}

DiskError PathWalk::Walk(const std::string& path, bool followLast, WalkedPath& walked) {
  walked = WalkedPath{};
  if (path.empty()) return Failure(DosError::FileNotFound, ENOENT);
  // A board whose bases each keep their .DIR in a directory of their own
  // would hold a descriptor for each: the kept ones go when too many have
  // gathered, before this walk uses any of them.
  if (kept_.size() >= MaxKept) {
    Forget();
    ++generation_;
  }
  hops_ = 0;
  std::string current = path;
  std::string inheritedWay;  // a foreign directory the links so far stood in
  for (;;) {
    auto [directoryPath, name] = Split(current);
    Directory directory;
    std::string shown;
    if (DiskError failure = DirectoryOf(directoryPath, directory, shown)) return failure;
    if (followLast && name != "." && name != "..") {
      struct stat info;
      if (calls_.StatAt(directory.descriptor, name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(info.st_mode)) {
        if (info.st_uid != self_ && info.st_uid != directory.owner)
          return RefusedLink(Joined(shown, name), current == path, info.st_uid);
        if (IsProcessFiles(directory.descriptor)) {
          walked.kernelLink = true;
        } else {
          if (++hops_ > MaxLinkHops) return Failure(DosError::PathNotFound, ELOOP);
          std::string text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
          const ssize_t length =
              calls_.ReadLinkAt(directory.descriptor, name.c_str(), text.data(), text.size());
          if (length <= 0 || static_cast<std::size_t>(length) >= text.size())
            return Failure(DosError::PathNotFound, length < 0 ? errno : ENOENT);
          text.resize(static_cast<std::size_t>(length));
          if (inheritedWay.empty()) inheritedWay = directory.foreignWay;
          current = LinkedPath(directoryPath, text);
          walked.followed = true;
          continue;
        }
      }
    }
    walked.directory = directory.descriptor;  // walked.followed is set on the way
    walked.name = std::move(name);
    walked.shown = std::move(shown);
    walked.directoryOwner = directory.owner;
    walked.shared = directory.shared;
    walked.foreignWay = directory.foreignWay.empty() ? inheritedWay : directory.foreignWay;
    return {};
  }
}

DiskError PathWalk::DirectoryOf(const std::string& path, Directory& found, std::string& shown) {
  if (const auto kept = kept_.find(path); kept != kept_.end()) {
    found = kept->second;
    shown = path.empty() ? std::string(".") : path;
    return {};
  }
  Directory directory;
  if (path.empty() || path == "/") {
    directory.descriptor = calls_.OpenAt(AT_FDCWD, path.empty() ? "." : "/", DirectoryFlags, 0);
    if (directory.descriptor < 0) return Failure(DosError::PathNotFound, errno);
    struct stat info;
    if (calls_.Stat(directory.descriptor, info) != 0) {
      const int failure = errno;
      calls_.Close(directory.descriptor);
      return Failure(DosError::PathNotFound, failure);
    }
    directory.owner = info.st_uid;
    directory.shared = (info.st_mode & 022) != 0;
  } else {
    auto [parentPath, component] = Split(path);
    Directory parent;
    std::string parentShown;
    if (DiskError failure = DirectoryOf(parentPath, parent, parentShown)) return failure;
    std::string linked;
    if (DiskError failure = Step(parent, parentShown, component, linked)) return failure;
    if (!linked.empty()) {
      // A link the rule lets through: the directory is whatever its text
      // names, walked by the same rule (and kept under this path too).
      if (++hops_ > MaxLinkHops) return Failure(DosError::PathNotFound, ELOOP);
      Directory target;
      std::string targetShown;
      if (DiskError failure = DirectoryOf(linked, target, targetShown)) return failure;
      directory = target;
      if (directory.foreignWay.empty()) directory.foreignWay = parent.foreignWay;
      // The descriptor is the target's, kept under its own path: this path
      // gets one of its own, so that each kept entry closes its own.
      directory.descriptor = calls_.OpenAt(target.descriptor, ".", DirectoryFlags, 0);
      if (directory.descriptor < 0) return Failure(DosError::PathNotFound, errno);
    } else {
      directory = parent;  // Step put the new directory's facts there
    }
  }
  kept_.emplace(path, directory);
  found = directory;
  shown = path.empty() ? std::string(".") : path;
  return {};
}

// One component below the directory at: at becomes it, or, for a link the
// rule follows, pending gets the path its text names.
DiskError PathWalk::Step(Directory& at, const std::string& shown, const std::string& component,
                         std::string& pending) {
  const std::string here = Joined(shown == "." ? std::string() : shown, component);
  int opened = calls_.OpenAt(at.descriptor, component.c_str(), DirectoryFlags, 0);
  if (opened < 0 && (errno == ENOTDIR || errno == ELOOP) && IsProcessFiles(at.descriptor)) {
    // A directory the process holds open (/proc/self/fd/N): the kernel's
    // link to it, which no other user can change.
    opened = calls_.OpenAt(at.descriptor, component.c_str(), DirectoryFlags & ~O_NOFOLLOW, 0);
  }
  if (opened < 0) {
    const int failure = errno;
    if (failure != ENOTDIR && failure != ELOOP) {
      return Failure(failure == EACCES || failure == EPERM ? DosError::AccessDenied : DosError::PathNotFound,
                     failure);
    }
    struct stat info;
    if (calls_.StatAt(at.descriptor, component.c_str(), info, AT_SYMLINK_NOFOLLOW) != 0)
      return Failure(DosError::PathNotFound, errno);
    if (!S_ISLNK(info.st_mode)) return Failure(DosError::PathNotFound, ENOTDIR);
    if (info.st_uid != self_ && info.st_uid != at.owner) return RefusedLink(here, false, info.st_uid);
    std::string text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = calls_.ReadLinkAt(at.descriptor, component.c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size())
      return Failure(DosError::PathNotFound, length < 0 ? errno : ENOENT);
    text.resize(static_cast<std::size_t>(length));
    pending = LinkedPath(shown == "." ? std::string() : shown, text);
    return {};
  }
  struct stat info;
  if (calls_.Stat(opened, info) != 0) {
    const int failure = errno;
    calls_.Close(opened);
    return Failure(DosError::PathNotFound, failure);
  }
  std::string way = at.foreignWay;
  if (way.empty() && IsForeign(info.st_uid, self_, at.owner, at.shared)) {
    way = "it leads through " + here + ", a directory of " + UserName(info.st_uid) + " in " + shown +
          ", which others may write";
  }
  at.descriptor = opened;
  at.owner = info.st_uid;
  at.shared = (info.st_mode & 022) != 0;
  at.foreignWay = std::move(way);
  return {};
}

}  // namespace drvn::platform::posix
