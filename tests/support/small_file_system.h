// A small file system of its own (a tmpfs of a few pages and inodes) mounted
// on a directory, for the tests of what a full disk does to a list: filled
// up to its last block or its last inode by files put there byte by byte.
// It is mounted in a mount namespace of this process's own, private to it,
// so that nothing of it reaches the machine's mounts, even when the test
// dies; the programs the test starts see it too. Only the superuser can
// mount it, and only where the system lets it: mounted() is false otherwise.
#pragma once

#if !defined(_WIN32)
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace drvn::testing {

class SmallFileSystem {
 public:
  // A tmpfs on the directory (which must be there), of the bytes and the
  // inodes given (its root directory takes one), its root of the mode given.
  SmallFileSystem(std::string mountPoint, std::size_t bytes, std::size_t inodes,
                  const char* rootMode = "0755")
      : mountPoint_(std::move(mountPoint)) {
    if (::geteuid() != 0) return;
    if (::unshare(CLONE_NEWNS) != 0) return;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    const std::string options =
        "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(inodes) + ",mode=" + rootMode;
    mounted_ = ::mount("tmpfs", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }

  // Takes every block left with one file of zeros; false when it could not
  // be made at all (no inode left for it).
  bool FillRoom(const std::string& name = "FILLER.BIN") const {
    const int fd = ::open((mountPoint_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 0);
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last few bytes a whole block would not have taken.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
    return true;
  }

  // Takes every inode left with empty files; how many were made.
  int FillInodes() const {
    int made = 0;
    for (;;) {
      const std::string name = mountPoint_ + "/INODE" + std::to_string(made) + ".BIN";
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) return made;
      ::close(fd);
      ++made;
    }
  }

 private:
  std::string mountPoint_;
  bool mounted_ = false;
};

}  // namespace drvn::testing
#endif
