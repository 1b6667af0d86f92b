// The machine's own file system behind the Disk interface, through the Win32
// file API. Windows' error codes for files are DOS's own (2, 3, 4, 5) and
// pass through; the few others are turned into DOS error numbers. Paths are
// UTF-8, with code page 437 for bytes that are not (host_path.h); "\" and "/"
// both separate, and a drive letter is the drive itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dosfiles/disk.h"
#include "host/windows/reparse_walk.h"

namespace drvn::platform::windows {

// The DOS error number for a Win32 error code: in general, and after a write
// (a full disk or a broken pipe is 101).
int DosErrorFromWin32(unsigned long code);
int DosErrorFromWin32OnWrite(unsigned long code);
// For a new file that could not be made beside a target (the temporary
// file): only the refusals of the directory or its disk (access denied,
// write-protected) are 5, the failures after which the target may still be
// rewritten in place. The rest are numbered as in general, except that what
// would be 5 there (a disk quota, a sharing violation, whatever else) is 101:
// never taken for a directory that may not be written.
int DosErrorFromWin32OnCreate(unsigned long code);

// Every path opened, made, renamed over or removed has the links on its way
// judged first (reparse_walk.h): a symbolic link or a junction of another
// user's is not followed.
class HostDisk final : public Disk {
 public:
  HostDisk();
  // Looks at the links on the way through these calls: a test's, to show
  // links and owners that the disk under it does not have.
  explicit HostDisk(ReparseCalls& calls);
  ~HostDisk() override;
  HostDisk(const HostDisk&) = delete;
  HostDisk& operator=(const HostDisk&) = delete;

  // How long a Rewrite waits for another's lock on the file (30 s unless set).
  void SetLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }
  // Where a Rewrite keeps its lock files: %LOCALAPPDATA%\drvn unless set
  // (empty where LOCALAPPDATA is not set).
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
  bool ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  DiskError LinkTarget(const std::string& path, std::string& target) override;
  void KeepPermissions(Handle handle, const std::string& fromPath) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  std::string FullPath(const std::string& path) override;
  Handle StandardOutput() override { return StandardOutputHandle; }

 private:
  static constexpr Handle StandardOutputHandle = 0;

  struct Pending {
    std::string path;
    Handle handle;  // while it is open, else -1
    int slot;       // in the pending list
  };
  // A file open for Rewrite and the Win32 handle of the lock file it holds,
  // let go of once the file is closed.
  struct HeldLock {
    Handle handle;
    void* lock;
  };

  // The Win32 handle behind a handle number, or null.
  void* Native(Handle handle) const;
  Handle Keep(void* native);
  DiskError LockForRewrite(void* file, const std::string& path, void*& lock);
  DiskError LockTheFileItself(void* file);
  std::string FinalPath(const std::string& path);
  void RemoveLeftOverTemporaries(const std::string& besidePath);
  bool ForgetPending(const std::string& path);

  ReparseWalk walk_;
  // Win32 handles by handle number; slot 0 is standard output.
  std::vector<void*> handles_;
  // Temporary files created and not yet renamed or removed.
  std::vector<Pending> pending_;
  std::vector<HeldLock> heldLocks_;
  std::vector<std::string> notes_;
  int lockWaitMs_ = 30000;
  std::string lockDirectory_;
};

}  // namespace drvn::platform::windows
