// Every path the host disk opens, read or written, is walked here one
// component at a time from a directory descriptor, never handed whole to
// the kernel: each symbolic link on the way is judged by one rule before it
// is followed, and the final open, create, rename or removal is then done
// relative to the directory found, so that nothing another user changes
// between the look and the use can lead the run elsewhere.
//
// The rule for a link (Linux's protected_symlinks, applied whatever the
// system's setting, to every component): it is followed when it belongs to
// the user running drvn or to the owner of the directory it stands in.
//
// What another user made where others may write is marked foreign: a name
// in a directory whose group or others may write, owned by neither the user
// running drvn nor that directory's owner, and everything reached through
// it. Such a name is still found, but the disk reads no file of the board
// and writes nothing through a foreign directory.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <unordered_map>

#include "dosfiles/disk.h"

namespace drvn::platform::posix {

// The system calls a walk makes: a seam, so that a test can change the disk
// between two of them, as another user would.
class WalkCalls {
 public:
  virtual ~WalkCalls() = default;
  virtual int OpenAt(int directory, const char* name, int flags, mode_t mode);
  virtual int StatAt(int directory, const char* name, struct stat& info, int flags);
  virtual int Stat(int descriptor, struct stat& info);
  virtual ssize_t ReadLinkAt(int directory, const char* name, char* into, std::size_t size);
  virtual int Close(int descriptor);
};

// The real calls.
WalkCalls& HostWalkCalls();

// The directory a path names its last component in, found by a walk.
struct WalkedPath {
  int directory = -1;  // held by the walk until it goes: never closed by the caller
  std::string name;    // the last component ("." for a path that ends in a directory)
  std::string shown;   // the directory's path as walked, for messages ("/srv/bbs/RG/DATA")
  uid_t directoryOwner = 0;
  bool shared = false;    // its group or others may write in it
  bool followed = false;  // a link at the last component was followed to it
  // The last component is one of the kernel's links to a file the process
  // holds open (/proc/self/fd/1): to be opened through it, not walked.
  bool kernelLink = false;
  // Reached through a foreign component: whose and where, in words ("" when not).
  std::string foreignWay;
};

// Whether a name another user owns in a directory others may write: owned
// by neither the running user nor the directory's owner.
bool IsForeign(uid_t nameOwner, uid_t runningUser, uid_t directoryOwner, bool directoryShared);

// A user by name and number, for a message: "nobody (uid 65534)".
std::string UserName(uid_t uid);

class PathWalk {
 public:
  explicit PathWalk(WalkCalls& calls = HostWalkCalls());
  ~PathWalk();
  PathWalk(const PathWalk&) = delete;
  PathWalk& operator=(const PathWalk&) = delete;

  // Walks the path's directories; with followLast a link as its last
  // component is followed too, by the same rule, and the result names what
  // it leads to. A link that the rule refuses is 5, the reason naming it and
  // its owner; a missing or non-directory component on the way is 3; a
  // directory that may not be searched 5. The directories found are kept
  // for the run: a board's hundreds of files in one data directory cost
  // one walk.
  DiskError Walk(const std::string& path, bool followLast, WalkedPath& walked);

  // Forgets the directories kept (a test that changes the tree between
  // walks, as another run of the program would see it).
  void Forget();
  // Counts the times the kept directories were let go of: a walk's
  // directory stays open until the next walk but one, or until this
  // changes.
  int Generation() const { return generation_; }

 private:
  struct Directory {
    int descriptor = -1;
    uid_t owner = 0;
    bool shared = false;
    std::string foreignWay;
  };

  // The directory of that path as written, walked now when it is not kept.
  DiskError DirectoryOf(const std::string& path, Directory& found, std::string& shown);
  DiskError Step(Directory& at, const std::string& shown, const std::string& component, std::string& pending);

  WalkCalls& calls_;
  uid_t self_;
  int hops_ = 0;  // the links the walk under way has gone through
  int generation_ = 0;
  std::unordered_map<std::string, Directory> kept_;
};

}  // namespace drvn::platform::posix
