// Fuzzes the crunched-image decoder over any bytes, lengths and starting
// cells: it stays inside the text page and the given length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/crunched_image.h"
#include "terminal/text_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int destination = (data[0] | (data[1] << 8)) % 2100;
  // An exact copy, so that reading one byte past the length is caught.
  std::vector<std::uint8_t> image(data + 2, data + size);
  drvn::platform::ResetConsole();
  drvn::DrawCrunchedImage(image.data(), destination,
                          static_cast<std::uint16_t>(std::min<std::size_t>(image.size(), 65535)));
  return 0;
}
