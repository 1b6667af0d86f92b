// The decoder of crunched screen images: run-length coded text-page cells.
#pragma once

#include <cstdint>

namespace drvn {

// Decodes length bytes of the image into the text page from the cell with
// the given index (0 is row 1, column 1).
void DrawCrunchedImage(const std::uint8_t* image, int destinationCell, std::uint16_t length);

}  // namespace drvn
