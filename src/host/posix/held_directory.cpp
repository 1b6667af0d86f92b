// Holding the directory of a path's last component, found by the same walk as
// every other path: each component judged by the link rule on the way.
#include "host/posix/held_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dosfiles/dos_error.h"
#include "host/posix/host_disk.h"
#include "host/posix/path_walk.h"

namespace drvn::platform::posix {

DiskError HoldDirectoryOf(const std::string& path, HeldName& held) {
  held = {};
  PathWalk walk;
  WalkedPath walked;
  if (DiskError failure = walk.Walk(path, /*followLast=*/true, walked)) return failure;
  if (walked.name.empty() || walked.name == "." || walked.name == "..")
    return {DosError::PathNotFound, "it names a directory, not a file"};
  // A descriptor of its own, that outlives the walk's: opened for reading,
  // so that the directory can also be synced and listed through it.
  const int opened = ::openat(walked.directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return {DosErrorFromErrno(errno), std::strerror(errno)};
  held.directory = opened;
  held.name = walked.name;
  if (walked.followed) {
    held.shownPath = walked.shown == "." ? walked.name : walked.shown + "/" + walked.name;
  } else {
    held.shownPath = path;
  }
  return {};
}

}  // namespace drvn::platform::posix
