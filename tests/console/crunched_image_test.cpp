// The crunched image decoder, code by code, on small hand-made images.
#include "console/crunched_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/console_kit_page.h"

namespace drvn {
namespace {

using platform::Cell;

constexpr Cell Untouched{0xB0, 0x5A};

class CrunchedImageTest : public testing_console::ConsolePageTest {
 protected:
  void SetUp() override {
    ConsolePageTest::SetUp();
    FillPage(Untouched);
  }
  static void Draw(const std::vector<std::uint8_t>& image, int destination = 0) {
    DrawCrunchedImage(image.data(), destination, static_cast<std::uint16_t>(image.size()));
  }
  static int TouchedCount() {
    int count = 0;
    for (const Cell& cell : Page().cells) {
      count += cell == Untouched ? 0 : 1;
    }
    return count;
  }
};

TEST_F(CrunchedImageTest, ALengthOfZeroDrawsNothing) {
  const std::uint8_t image[] = {0x0F, 'A'};
  DrawCrunchedImage(image, 0, 0);
  EXPECT_EQ(TouchedCount(), 0);
}

TEST_F(CrunchedImageTest, CharactersTakeTheAttributeTheColourCodesBuilt) {
  Draw({0x0E, 0x11, 'A', 'B'});
  EXPECT_EQ(CellAt(1, 1), (Cell{'A', 0x1E}));
  EXPECT_EQ(CellAt(2, 1), (Cell{'B', 0x1E}));
  EXPECT_EQ(TouchedCount(), 2);
}

TEST_F(CrunchedImageTest, ColourCodesKeepTheOtherPartsOfTheAttribute) {
  struct Case {
    std::vector<std::uint8_t> codes;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {{0x1B, 0x14, 0x0A}, 0xCA},        // blink, red background, light green
      {{0x1B, 0x14, 0x0A, 0x03}, 0xC3},  // a foreground keeps blink and background
      {{0x1B, 0x14, 0x0A, 0x12}, 0xAA},  // a background keeps blink and foreground
      {{0x0F, 0x1B, 0x1B}, 0x0F},        // two toggles cancel
      {{0x17, 0x10}, 0x00},
  };
  for (const Case& c : cases) {
    FillPage(Untouched);
    auto image = c.codes;
    image.push_back('x');
    Draw(image);
    EXPECT_EQ(CellAt(1, 1), (Cell{'x', c.attribute}));
  }
}

TEST_F(CrunchedImageTest, BlankRunWritesCountPlusOneBlanks) {
  Draw({0x0B, 0x19, 0x00, 'A', 0x19, 0x02, 'B'});
  EXPECT_EQ(CharsOf(1, 1, 7), " A   B\xB0");
  EXPECT_TRUE(AllAttr(1, 1, 6, 0x0B));
}

TEST_F(CrunchedImageTest, CharacterRunOf256CellsGoesOnAcrossRows) {
  Draw({0x09, 0x1A, 0xFF, 0xDC, 'E'});
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(CharsOf(row, 1, 80), std::string(80, '\xDC')) << "row " << row;
  }
  EXPECT_EQ(CharsOf(4, 1, 18), std::string(16, '\xDC') + "E\xB0");
  EXPECT_EQ(TouchedCount(), 257);
}

TEST_F(CrunchedImageTest, ACharacterRunStoresCodeBytesAsGlyphs) {
  Draw({0x0F, 0x1A, 0x00, 0x18, 0x1A, 0x00, 0x19, 0x1A, 0x01, 0x1B});
  EXPECT_EQ(CharsOf(1, 1, 5), "\x18\x19\x1B\x1B\xB0");
  EXPECT_TRUE(AllAttr(1, 1, 4, 0x0F));
  EXPECT_EQ(TouchedCount(), 4);
}

TEST_F(CrunchedImageTest, NewRowGoesBackToTheColumnWhereDrawingBegan) {
  const int row3Column30 = 2 * 80 + 29;
  Draw({0x07, 'A', 'B', 0x18, 'C', 0x18, 0x18, 'D'}, row3Column30);
  EXPECT_EQ(CharsOf(3, 30, 31), "AB");
  EXPECT_EQ(CellAt(30, 4).ch, 'C');
  EXPECT_EQ(CellAt(30, 5), Untouched);
  EXPECT_EQ(CellAt(30, 6).ch, 'D');
  EXPECT_EQ(TouchedCount(), 4);
}

TEST_F(CrunchedImageTest, CodesOneCToOneFDoNothing) {
  Draw({0x0C, 'A', 0x1C, 0x1D, 0x1E, 0x1F, 'B'});
  EXPECT_EQ(CellAt(1, 1), (Cell{'A', 0x0C}));
  EXPECT_EQ(CellAt(2, 1), (Cell{'B', 0x0C}));
  EXPECT_EQ(TouchedCount(), 2);
}

TEST_F(CrunchedImageTest, EveryCallStartsFromBlackOnBlack) {
  Draw({0x1B, 0x11, 0x0F, 'A'});
  Draw({0x18, 'B'});
  EXPECT_EQ(CellAt(1, 1), (Cell{'A', 0x9F}));
  EXPECT_EQ(CellAt(1, 2), (Cell{'B', 0x00}));
}

TEST_F(CrunchedImageTest, DecodingStopsWhereTheLengthEnds) {
  const std::uint8_t image[] = {'A', 'B', 'C', 0x19, 0x03, 0x1A, 0x03, 'x'};
  DrawCrunchedImage(image, 0, 2);  // only A and B
  EXPECT_EQ(CharsOf(1, 1, 3), "AB\xB0");

  FillPage(Untouched);
  DrawCrunchedImage(image, 0, 4);  // ends inside the blank run's operands
  EXPECT_EQ(CharsOf(1, 1, 4), "ABC\xB0");

  FillPage(Untouched);
  DrawCrunchedImage(image + 5, 0, 2);  // ends inside the character run's operands
  EXPECT_EQ(TouchedCount(), 0);
}

}  // namespace
}  // namespace drvn
