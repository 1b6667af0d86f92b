// DOS names on the host: drive letters through the --drive map, "\" and "/"
// as separators, and each missing path component matched without regard to
// case, so the BBS's upper-case names find the files wherever they lie.
#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace drvn::platform {
namespace {

// The host directory of each drive letter A to Z; empty when not mapped.
std::array<std::string, 26>& DriveMap() {
  static std::array<std::string, 26> map;
  return map;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

int DriveIndex(char letter) {
  const char upper = FoldCase(letter);
  return (upper >= 'A' && upper <= 'Z') ? upper - 'A' : -1;
}

bool ExistsAsWritten(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of the directory whose name equals the component without regard
// to case; when several do, the smallest by bytes, so the choice does not
// depend on the order the directory lists them in.
bool FindFolded(const std::string& directory, std::string_view component, std::string& found) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (SameIgnoringCase(name, component) && (!any || name < found)) {
      found.assign(name);
      any = true;
    }
  }
  ::closedir(dir);
  return any;
}

std::string Join(const std::string& directory, std::string_view component) {
  if (directory.empty()) return std::string(component);
  if (directory.back() == '/') return directory + std::string(component);
  return directory + "/" + std::string(component);
}

}  // namespace

void MapDrive(char letter, std::string hostDirectory) {
  const int index = DriveIndex(letter);
  if (index < 0) return;
  if (hostDirectory.empty()) hostDirectory.assign(1, '.');
  while (hostDirectory.size() > 1 && hostDirectory.back() == '/') hostDirectory.pop_back();
  DriveMap()[static_cast<std::size_t>(index)] = std::move(hostDirectory);
}

void ClearDriveMap() {
  for (std::string& directory : DriveMap()) directory.clear();
}

bool ResolveDosName(std::string_view dosName, std::string& hostPath, int* error) {
  std::string path;
  std::string_view rest = dosName;
  if (rest.size() >= 2 && rest[1] == ':' && DriveIndex(rest[0]) >= 0) {
    const std::string& mapped = DriveMap()[static_cast<std::size_t>(DriveIndex(rest[0]))];
    if (mapped.empty()) {
      if (error != nullptr) *error = DosError::PathNotFound;
      return false;
    }
    path = mapped;
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest.front())) {
    path = "/";
  }

  // Once a component is missing nothing below it can exist, so the rest is
  // taken as written without listing directories that are not there.
  bool searching = true;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::string next = Join(path, component);
    if (searching && !ExistsAsWritten(next)) {
      std::string folded;
      if (FindFolded(path, component, folded)) {
        next = Join(path, folded);
      } else {
        searching = false;
      }
    }
    path = std::move(next);
  }
  // A name that ends in a separator names a directory; the host then refuses
  // it as a file just as DOS does.
  if (!rest.empty() && IsSeparator(rest.back()) && !path.empty() && path.back() != '/') path += '/';
  hostPath = std::move(path);
  return true;
}

bool FileExists(std::string_view dosName) {
  if (dosName.empty()) return false;
  std::string hostPath;
  if (!ResolveDosName(dosName, hostPath)) return false;
  // The name being there is enough: a link that leads nowhere exists, so
  // the open that follows reports it instead of it being passed over.
  struct stat info;
  return ::lstat(hostPath.c_str(), &info) == 0;
}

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

}  // namespace drvn::platform
