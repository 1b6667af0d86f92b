// Bytes to the terminal that is drawn on and typed at: the presenter's frames,
// the mouse mode switches. The host's implementation is in posix/.
#pragma once

#include <string_view>

namespace drvn::platform {

class TerminalWriter {
 public:
  virtual ~TerminalWriter() = default;
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace drvn::platform
