// Where the keyboard's bytes come from: the terminal or standard input on the
// host (posix/descriptor_key_source.h), a script of bytes in tests. The
// keyboard decodes them; a source only hands them over and waits for them.
// A console that reports keys as the PC's own pairs and the mouse by cells
// (windows/console_input.h) hands over decoded input instead of bytes.
#pragma once

#include <cstddef>
#include <vector>

#include "terminal/key_decoder.h"

namespace drvn::platform {

class KeySource {
 public:
  enum class Wait {
    Ready,       // bytes can be read, or the input has ended
    TimedOut,    // nothing came within the time
    Interrupted  // a signal came first (Ctrl-C): the caller looks at the break
  };
  struct Read {
    enum class Kind { Bytes, Inputs, Nothing, Ended, Interrupted };
    Kind kind = Kind::Nothing;
    std::size_t count = 0;  // for Bytes: how many were put in the buffer
  };

  virtual ~KeySource() = default;

  // Takes what has arrived, never waiting.
  virtual Read ReadAvailable(char* buffer, std::size_t size) = 0;
  // Waits up to the given time (negative: without limit) for bytes.
  virtual Wait WaitReadable(int milliseconds) = 0;
  // True when nothing is left and nothing can come while the program waits (a
  // script that has run dry): a key read takes that as the end of the input.
  virtual bool RanDry() const { return false; }
  // After a read of kind Inputs: the keys and mouse reports the source
  // decoded itself, appended to out.
  virtual void TakeInputs(std::vector<DecodedInput>& out) { (void)out; }
};

}  // namespace drvn::platform
