// Test helpers for the tests whose subject is the host's disk: a scratch
// directory tree on the host, files put into it byte for byte, a file made
// read-only even for the superuser; and catching the RunEnd that an
// I/O-error stop throws.
#pragma once

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/bbs_fixture.h"
#include "terminal/run_end.h"

namespace drvn::testing {

// The tests' temporary directory, with files put into it byte for byte and
// read back by their path inside it.
class ScratchTree : public TempDir {
 public:
  std::string Host(std::string_view relative) const { return *this / relative; }

  // Writes the bytes to the file, making the directories on the way.
  void Put(std::string_view relative, std::string_view bytes) const { WriteFile(Host(relative), bytes); }
  void MakeDir(std::string_view relative) const { std::filesystem::create_directories(Host(relative)); }

  std::string Read(std::string_view relative) const { return ReadFile(Host(relative)); }

  // The names in a directory of the tree, sorted.
  std::vector<std::string> Entries(std::string_view relative = {}) const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(relative.empty() ? path() : Host(relative))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Makes a file read-only for this process while it lives. The superuser may
// write a mode-0444 file anyway, so for it the immutable flag refuses
// writing instead; made() is false where that flag cannot be set.
#if defined(_WIN32)
class ReadOnlyFile {
 public:
  // Windows: the read-only attribute, which refuses writing to everyone.
  explicit ReadOnlyFile(std::string hostPath) : path_(std::move(hostPath)) {
    std::error_code failed;
    std::filesystem::permissions(path_, std::filesystem::perms::all, std::filesystem::perm_options::remove,
                                 failed);
    made_ = !failed;
  }
  ~ReadOnlyFile() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::all, std::filesystem::perm_options::add,
                                 ignored);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool made() const { return made_; }

 private:
  std::string path_;
  bool made_ = false;
};

#else
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string hostPath) : path_(std::move(hostPath)) {
    made_ = ::chmod(path_.c_str(), 0444) == 0;
    if (made_ && ::geteuid() == 0) made_ = immutable_ = SetImmutable(true);
  }
  ~ReadOnlyFile() {
    if (immutable_) SetImmutable(false);
    ::chmod(path_.c_str(), 0644);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool made() const { return made_; }

 private:
  bool SetImmutable(bool on) const {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return set;
  }

  std::string path_;
  bool made_ = false;
  bool immutable_ = false;
};
#endif

// Runs the action and returns the RunEnd it ends with; a failure when it
// returns normally.
template <typename Action>
platform::RunEnd CatchRunEnd(Action action) {
  try {
    action();
  } catch (const platform::RunEnd& end) {
    return end;
  }
  ADD_FAILURE() << "the action did not end the run";
  return platform::RunEnd{-1, {}, {}, {}};
}

}  // namespace drvn::testing
