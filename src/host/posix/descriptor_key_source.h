// Key bytes from a POSIX file descriptor (standard input: a terminal, a pipe
// or a file of scripted keys), taken with poll and read so that nothing
// blocks the program while it waits.
#pragma once

#include "terminal/key_source.h"

namespace drvn::platform::posix {

class DescriptorKeySource final : public KeySource {
 public:
  explicit DescriptorKeySource(int fd) : fd_(fd) {}

  Read ReadAvailable(char* buffer, std::size_t size) override;
  Wait WaitReadable(int milliseconds) override;

 private:
  int fd_;
};

}  // namespace drvn::platform::posix
