// The decoder of crunched screen images. Bytes 00h-1Fh are codes (colour
// changes, new row, runs, blink toggle), every other byte is one cell; the
// cells go straight into the text page.
#include "console/crunched_image.h"

#include "terminal/text_console.h"
#include "terminal/text_page.h"

namespace drvn {
namespace {

constexpr int RowWidth = platform::TextPage::Columns;

constexpr std::uint8_t FirstCharacter = 0x20;
constexpr std::uint8_t LastForeground = 0x0F;
constexpr std::uint8_t LastBackground = 0x17;
constexpr std::uint8_t NewRow = 0x18;
constexpr std::uint8_t BlankRun = 0x19;
constexpr std::uint8_t CharacterRun = 0x1A;
constexpr std::uint8_t BlinkToggle = 0x1B;

}  // namespace

void DrawCrunchedImage(const std::uint8_t* image, int destinationCell, std::uint16_t length) {
  std::uint8_t attribute = 0x00;
  int rowStart = destinationCell;
  int cell = destinationCell;
  std::size_t p = 0;
  const std::size_t end = length;

  auto storeRun = [&](int count, std::uint8_t ch) {
    for (int i = 0; i < count; ++i) {
      platform::StoreCell(cell++, platform::Cell{ch, attribute});
    }
  };

  while (p < end) {
    const std::uint8_t b = image[p++];
    if (b >= FirstCharacter) {
      platform::StoreCell(cell++, platform::Cell{b, attribute});
    } else if (b <= LastForeground) {
      attribute = static_cast<std::uint8_t>((attribute & 0xF0) | b);
    } else if (b <= LastBackground) {
      attribute = static_cast<std::uint8_t>((attribute & 0x8F) | ((b - 0x10) << 4));
    } else if (b == NewRow) {
      rowStart += RowWidth;
      cell = rowStart;
    } else if (b == BlankRun) {
      if (end - p < 1) {
        return;  // the length ends inside the code: nothing more to draw
      }
      storeRun(image[p] + 1, ' ');
      p += 1;
    } else if (b == CharacterRun) {
      if (end - p < 2) {
        return;
      }
      storeRun(image[p] + 1, image[p + 1]);
      p += 2;
    } else if (b == BlinkToggle) {
      attribute ^= 0x80;
    }
    // 1Ch-1Fh mean nothing.
  }
}

}  // namespace drvn
