// Fuzzes the terminal key decoder: any bytes, with pauses at any point,
// decode to keys and mouse reports without leaking or losing its footing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drvn::platform::KeyDecoder decoder;
  std::vector<drvn::platform::DecodedInput> out;
  for (std::size_t i = 0; i < size; ++i) {
    // A byte FEh after FFh stands for a pause in the input.
    if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0xFE) {
      decoder.NoMoreBytes(out);
      ++i;
      continue;
    }
    decoder.Feed(data[i], out);
  }
  decoder.NoMoreBytes(out);
  // Every byte yields at most two inputs (an Esc and the byte after it).
  if (out.size() > 2 * size + 1) __builtin_trap();
  return 0;
}
