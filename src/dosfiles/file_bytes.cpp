// A whole file read through the disk.
#include "dosfiles/file_bytes.h"

#include <cstdint>

#include "dosfiles/dos_error.h"

namespace drvn::platform {
namespace {

// --view has always reported a name whose directory is missing as a missing
// file, as the host's own open does (the record and text files' opens say
// "path not found" there, as DOS does). Only a file on the way, where a
// directory should be, stays "path not found".
int MissingNameError(Disk& disk, std::string path) {
  for (;;) {
    // "FILE/" looks at FILE itself: a file where a directory should be.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
      path.assign(1, '.');
    } else {
      path.resize(slash == 0 ? 1 : slash);
    }
    const FileAttributes found = disk.Attributes(path, /*followLinks=*/true);
    if (found.exists) return found.directory ? DosError::FileNotFound : DosError::PathNotFound;
    if (path == "." || path == "/") return DosError::PathNotFound;
  }
}

}  // namespace

DiskError ReadWholeFile(const DosFiles& files, std::string_view dosName, std::string& bytes) {
  std::string path;
  int error = 0;
  if (!files.Resolve(dosName, path, &error)) return {error, {}};
  Disk& disk = files.disk();
  Disk::Handle handle = -1;
  if (DiskError failure = disk.Open(path, Disk::OpenMode::Read, handle, nullptr)) {
    if (failure.code == DosError::PathNotFound) failure.code = MissingNameError(disk, path);
    return failure;
  }
  bytes.clear();
  std::uint8_t buffer[65536];
  DiskError failure;
  for (;;) {
    std::size_t got = 0;
    if ((failure = disk.Read(handle, buffer, sizeof buffer, got))) break;
    if (got == 0) break;
    bytes.append(reinterpret_cast<const char*>(buffer), got);
  }
  DiskError closing = disk.Close(handle);
  return failure ? failure : closing;
}

}  // namespace drvn::platform
