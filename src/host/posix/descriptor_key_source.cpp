// Polling and reading a descriptor for key bytes. A closed, failed or
// invalid descriptor is the end of the input, as a script's end is.
#include "host/posix/descriptor_key_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace drvn::platform::posix {

KeySource::Read DescriptorKeySource::ReadAvailable(char* buffer, std::size_t size) {
  pollfd request{fd_, POLLIN, 0};
  const int ready = poll(&request, 1, 0);
  if (ready < 0) {
    return {errno == EINTR ? Read::Kind::Interrupted : Read::Kind::Ended, 0};
  }
  if (ready == 0) return {Read::Kind::Nothing, 0};
  if ((request.revents & POLLNVAL) != 0) return {Read::Kind::Ended, 0};
  const ssize_t got = read(fd_, buffer, size);
  if (got > 0) return {Read::Kind::Bytes, static_cast<std::size_t>(got)};
  if (got == 0) return {Read::Kind::Ended, 0};
  if (errno == EINTR) return {Read::Kind::Interrupted, 0};
  if (errno == EAGAIN || errno == EWOULDBLOCK) return {Read::Kind::Nothing, 0};
  return {Read::Kind::Ended, 0};
}

KeySource::Wait DescriptorKeySource::WaitReadable(int milliseconds) {
  pollfd request{fd_, POLLIN, 0};
  const int ready = poll(&request, 1, milliseconds);
  if (ready > 0) return Wait::Ready;
  if (ready == 0) return Wait::TimedOut;
  // Any other fault: the read that follows finds it and ends the input.
  return errno == EINTR ? Wait::Interrupted : Wait::Ready;
}

}  // namespace drvn::platform::posix
