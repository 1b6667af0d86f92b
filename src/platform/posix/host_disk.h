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

#include "platform/disk.h"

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

class HostDisk final : public Disk {
 public:
  // A write past the host's file-size limit then arrives as an error, not
  // as the signal that would end the process without a word.
  HostDisk();
  ~HostDisk() override;
  HostDisk(const HostDisk&) = delete;
  HostDisk& operator=(const HostDisk&) = delete;

  // How long a Rewrite waits for another's lock on the file (30 s unless set).
  void SetLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }
  // What the disk did of its own that the sysop should hear of (a left-over
  // temporary file removed), as lines for standard error.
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

  DiskError OpenForWriting(const std::string& path, bool rewrite, Handle& handle);
  DiskError AwaitFifoReader(const std::string& path, Handle& handle);
  DiskError LockForRewrite(Handle handle);
  void RemoveLeftOverTemporaries(const std::string& besidePath);
  bool ForgetPending(const std::string& path);
  bool IsStream(Handle handle) const;
  void AwaitReady(Handle handle, short events);

  // Temporary files created and not yet renamed or removed.
  std::vector<Pending> pending_;
  // Open handles that are no regular file (FIFOs, devices): each read or
  // write waits for them in slices, so that a break is noticed while
  // nothing comes or nothing is taken.
  std::vector<Handle> streams_;
  std::vector<std::string> notes_;
  int lockWaitMs_ = 30000;
};

}  // namespace drvn::platform::posix
