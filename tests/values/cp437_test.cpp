// Code page 437 glyphs and their UTF-8 form.
#include "values/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace drvn::platform {
namespace {

TEST(Cp437, GlyphsOfSampleBytes) {
  const struct {
    std::uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0D, U'♪'}, {0x10, U'►'}, {0x11, U'◄'},
      {0x18, U'↑'}, {0x19, U'↓'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'},
      {0x7C, U'|'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'}, {0xB3, U'│'},
      {0xC4, U'─'}, {0xC9, U'╔'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xE2, U'Γ'}, {0xE6, U'µ'},
      {0xF9, U'∙'}, {0xFA, U'·'}, {0xFB, U'√'}, {0xFE, U'■'}, {0xFF, U' '},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << "byte " << int{c.byte};
  }
}

// Every byte must show as something a terminal prints (never a C0 or C1
// control, never DEL), and no two bytes may share a glyph except the three
// blanks; a slipped or repeated table entry breaks one of these.
TEST(Cp437, EveryByteHasItsOwnPrintableGlyph) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_GE(glyph, U' ') << byte;
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << byte;
    EXPECT_EQ(ShowsAsBlank(static_cast<std::uint8_t>(byte)), byte == 0x00 || byte == 0x20 || byte == 0xFF)
        << byte;
    if (glyph != U' ') {
      EXPECT_TRUE(seen.insert(glyph).second) << "glyph of byte " << byte << " repeated";
    }
  }
  EXPECT_EQ(seen.size(), 253u);
}

// The way back, for typed characters: every glyph finds its own byte.
TEST(Cp437, CodePointsFindTheirBytes) {
  for (int byte = 1; byte < 0xFF; ++byte) {
    if (byte == 0x20) continue;
    EXPECT_EQ(Cp437FromUnicode(Cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte) << byte;
  }
  const struct {
    char32_t codePoint;
    std::optional<std::uint8_t> byte;
  } cases[] = {
      {U' ', 0x20},    {U'a', 'a'},  {0x7F, 0x7F},      {0xA0, 0xFF},      {U'é', 0x82},
      {U'░', 0xB0},    {U'€', {}},   {U'о', {}},        {0x1F600, {}},     {0xFFFD, {}},
      {U'\u00A4', {}}, {U'ÿ', 0x98}, {U'\u2302', 0x7F}, {U'\u263A', 0x01},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437FromUnicode(c.codePoint), c.byte) << "U+" << std::hex << static_cast<int>(c.codePoint);
  }
}

TEST(Cp437, TextBecomesUtf8) {
  EXPECT_EQ(Cp437ToUtf8("A\xB3\xDB\x18\xE2\xFB"), "A│█↑Γ√");
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\x00\x1B\xFF", 3)), " ← ");
  EXPECT_EQ(Cp437ToUtf8(""), "");
}

TEST(Cp437, Utf8EncodingOfCodePoints) {
  const struct {
    char32_t codePoint;
    const char* utf8;
  } cases[] = {
      {U'A', "A"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2502, "\xE2\x94\x82"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},    // a lone surrogate is no character
      {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode
  };
  for (const auto& c : cases) {
    std::string out = "x";
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, std::string("x") + c.utf8) << std::hex << static_cast<unsigned>(c.codePoint);
  }
}

}  // namespace
}  // namespace drvn::platform
