// Another process that holds read locks on bytes of a file, as a reader of
// the history may (a web server's, say): a child of the test, which opens
// the file read-only, takes its locks and keeps them until it is let go.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace drvn::testing {

class LockHolder {
 public:
  // ranges: (first byte, length) pairs; a length of 0 runs to the file's end.
  LockHolder(const std::string& path, const std::vector<std::pair<off_t, off_t>>& ranges) {
    int ready[2];
    int stay[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(stay) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(stay[1]);
      const int file = ::open(path.c_str(), O_RDONLY);
      bool locked = file >= 0;
      for (const auto& [first, length] : ranges) {
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = first;
        lock.l_len = length;
        locked = locked && ::fcntl(file, F_SETLK, &lock) == 0;
      }
      const char answer = locked ? 'y' : 'n';
      if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
      char ignored;
      while (::read(stay[0], &ignored, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(stay[0]);
    stay_ = stay[1];
    char answer = 'n';
    holding_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Holding() const { return holding_; }
  pid_t Pid() const { return pid_; }
  // Lets the child go, its locks with it.
  void Release() {
    if (stay_ >= 0) ::close(stay_);
    stay_ = -1;
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    holding_ = false;
  }

 private:
  pid_t pid_ = -1;
  int stay_ = -1;
  bool holding_ = false;
};

}  // namespace drvn::testing
