// A file named through the directory it stands in, that directory opened and
// held: whatever is renamed or linked in its place on the way meanwhile, the
// file is looked up in the directory that was opened (openat and its
// kin), never again through the path.
#pragma once

#include <string>

#include "dosfiles/disk.h"

namespace drvn::platform::posix {

struct HeldName {
  int directory = -1;     // the directory, opened (O_DIRECTORY); -1 before it is
  std::string name;       // the last component, a name in that directory
  std::string shownPath;  // the file's path for messages: the path given, or where its link leads
};

// The directory that path names its last component in, opened and held, and
// that last component; a symbolic link as the last component is followed
// only by the link rule (it belongs to the user running drvn or to the owner
// of the directory it stands in; anyone else's is refused with 5, the
// reason naming it and its owner). The caller closes directory.
DiskError HoldDirectoryOf(const std::string& path, HeldName& held);

}  // namespace drvn::platform::posix
