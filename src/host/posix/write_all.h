// Writing a whole buffer to a POSIX descriptor, going on after interrupted
// and partial writes. Async-signal-safe, so the signal handlers use it too.
#pragma once

#include <cstddef>

namespace drvn::platform::posix {

// 0 when every byte was written, else the errno of the write that failed (EIO
// for a write that took no byte).
int WriteAll(int fd, const char* data, std::size_t size);

}  // namespace drvn::platform::posix
