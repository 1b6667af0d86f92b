// The machine's own file system behind the Disk interface, through POSIX
// calls, with the host's errno values turned into DOS error numbers. A call
// that waits (a FIFO with no writer or no reader yet, a hung network share,
// another run's lock) is a point where Ctrl-Break ends the run, as a console
// write is.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "dosfiles/disk.h"
#include "host/posix/path_walk.h"

namespace drvn::platform::posix {

// The DOS error number for a host errno value: in general, after a read
// (EIO is 100), and after a write (a full disk or quota, or a file too large,
// is 101).
int DosErrorFromErrno(int hostErrno);
int DosErrorFromErrnoOnRead(int hostErrno);
int DosErrorFromErrnoOnWrite(int hostErrno);
// For a failed open or create: a missing name is 2 when its directory
// exists and 3 when the directory is missing.
int DosErrorForMissing(const std::string& hostPath, int hostErrno);
// For a new file that could not be made beside a target (the temporary
// file): only the directory's refusal (EACCES, EPERM, EROFS) is 5, the one
// failure after which the target may still be rewritten in place. A full
// disk or quota is 101 and too many open files 4, as for any call; and
// whatever else the host refuses with is 101 too, never 5, so that no other
// failure is taken for a directory that may not be written.
int DosErrorFromErrnoOnCreate(int hostErrno);

// What a new file takes from the file it replaces. Its owner and group, and
// its mode as it was, only when that owner is to be trusted: the user running
// drvn, or the owner of the directory the file stands in (the rule links are
// judged by). A file of anyone else's, planted at an output's name in a
// directory others may write, gives its mode alone, without write for group
// and others and without set-user-ID, set-group-ID or sticky bits; the new
// file stays the running user's, so the planter cannot edit later lists.
struct KeptPermissions {
  bool owner = false;  // the old file's owner and group are given to the new file
  mode_t mode = 0;     // the new file's permission bits
};
KeptPermissions PermissionsToKeep(uid_t fileOwner, mode_t fileMode, uid_t runningUser, uid_t directoryOwner);

// The directory that holds drvn's own locks for lists rewritten in place, of
// the user running it: /run/drvn for the superuser (whatever runtime
// directory a sudo left in the environment), $XDG_RUNTIME_DIR/drvn for any
// other user who has one (an absolute path), else the drvn directory of the
// user's session directory /run/user/<uid> where the user has one, so that
// a cron job and the user's shell take turns, else /tmp/drvn-<uid>.
std::string RewriteLockDirectory(uid_t runningUser, const char* runtimeDirectory, bool hasSessionDirectory);

// That directory of the user running drvn, made where it is missing, and
// opened when it is the user's alone: its descriptor (the caller's to
// close), or -1 with why saying what is wrong with it. What drvn keeps
// there only the user may read or change.
int OpenOwnDirectory(std::string& why);

class HostDisk final : public Disk {
 public:
  // A write past the host's file-size limit then arrives as an error, not
  // as the signal that would end the process without a word.
  HostDisk();
  // Walks paths through these calls: a test's, to change the disk between
  // two of them.
  explicit HostDisk(WalkCalls& calls);
  ~HostDisk() override;
  HostDisk(const HostDisk&) = delete;
  HostDisk& operator=(const HostDisk&) = delete;

  // How long a Rewrite waits for another's lock on the file (30 s unless set).
  void SetLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }
  // Where a Rewrite keeps its lock files (RewriteLockDirectory unless set).
  void SetLockDirectory(std::string path) { lockDirectory_ = std::move(path); }
  // What the disk did of its own that the sysop should hear of (a left-over
  // temporary file removed, a rewrite locked on the file itself), as lines
  // for standard error.
  const std::vector<std::string>& Notes() const { return notes_; }

  DiskError Open(const std::string& path, OpenMode mode, Handle& handle, std::int64_t* size) override;
  DiskError CreateTemporary(const std::string& besidePath, Handle& handle, std::string& tempPath) override;
  DiskError ReadAt(Handle handle, std::uint8_t* into, std::size_t count, std::int64_t offset,
                   std::size_t& got) override;
  DiskError Read(Handle handle, std::uint8_t* into, std::size_t count, std::size_t& got) override;
  DiskError Write(Handle handle, const std::uint8_t* from, std::size_t count) override;
  DiskError Reserve(Handle handle, std::int64_t length) override;
  DiskError Truncate(Handle handle, std::int64_t length) override;
  DiskError Close(Handle handle) override;
  DiskError Rename(const std::string& from, const std::string& to) override;
  DiskError Remove(const std::string& path) override;
  FileAttributes Attributes(const std::string& path, bool followLinks) override;
  bool Exists(const std::string& path) override;
  FoundName Find(const std::string& path, bool followLinks) override;
  bool ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  DiskError LinkTarget(const std::string& path, std::string& target) override;
  void KeepPermissions(Handle handle, const std::string& fromPath) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  std::string FullPath(const std::string& path) override;
  Handle StandardOutput() override;

 private:
  struct Pending {
    std::string path;
    Handle handle;  // while it is open, else -1
    int slot;       // in the signal-safe pending list
  };
  // A file open for Rewrite and the descriptor of the lock file it holds,
  // let go of once the file is closed.
  struct HeldLock {
    Handle handle;
    int lock;
  };

  DiskError OpenForWriting(const std::string& path, bool rewrite, Handle& handle);
  DiskError AwaitFifoReader(const WalkedPath& walked, Handle& handle);
  DiskError LockForRewrite(Handle handle, const std::string& path);
  DiskError LockTheFileItself(Handle handle);
  void RemoveLeftOverTemporaries(const std::string& besidePath, const WalkedPath& walked);
  static bool ListOpenDirectory(int directory, std::vector<std::string>& names);
  std::string ForeignReason(const WalkedPath& walked, uid_t owner) const;
  bool ForgetPending(const std::string& path);
  bool IsStream(Handle handle) const;
  void AwaitReady(Handle handle, short events);

  PathWalk walk_;
  uid_t self_;  // the user running drvn, whose names are never foreign
  // Temporary files created and not yet renamed or removed.
  std::vector<Pending> pending_;
  // Open handles that are no regular file (FIFOs, devices): each read or
  // write waits for them in slices, so that a break is noticed while
  // nothing comes or nothing is taken.
  std::vector<Handle> streams_;
  std::vector<HeldLock> heldLocks_;
  std::vector<std::string> notes_;
  int lockWaitMs_ = 30000;
  std::string lockDirectory_;
};

}  // namespace drvn::platform::posix
