// The code page 437 table and the UTF-8 encoding of its glyphs.
#include "values/cp437.h"

#include <array>

namespace drvn::platform {
namespace {

// The UTF-8 bytes of every glyph, worked out once, so that drawing a cell is a
// table look-up and a short copy.
struct EncodedGlyph {
  std::array<char, 4> bytes{};
  std::uint8_t length = 0;
};

constexpr EncodedGlyph Encode(char32_t codePoint) {
  EncodedGlyph glyph;
  if (codePoint < 0x80) {
    glyph.bytes[0] = static_cast<char>(codePoint);
    glyph.length = 1;
  } else if (codePoint < 0x800) {
    glyph.bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    glyph.bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    glyph.length = 2;
  } else if (codePoint < 0x10000) {
    glyph.bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    glyph.bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    glyph.bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    glyph.length = 3;
  } else {
    glyph.bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    glyph.bytes[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    glyph.bytes[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    glyph.bytes[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    glyph.length = 4;
  }
  return glyph;
}

constexpr std::array<EncodedGlyph, 256> EncodeAll() {
  std::array<EncodedGlyph, 256> encoded{};
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    encoded[i] = Encode(Cp437Glyphs[i]);
  }
  return encoded;
}

constexpr std::array<EncodedGlyph, 256> EncodedGlyphs = EncodeAll();

}  // namespace

std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
  if (codePoint == 0xA0) return std::uint8_t{0xFF};
  if (codePoint > 0xFFFF) return std::nullopt;
  // Keys are typed far too seldom for this scan to matter.
  for (std::size_t byte = 1; byte < Cp437Glyphs.size(); ++byte) {
    if (Cp437Glyphs[byte] == codePoint) return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

bool ShowsAsBlank(std::uint8_t byte) { return Cp437Glyphs[byte] == U' '; }

void AppendUtf8(std::string& out, char32_t codePoint) {
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
    codePoint = 0xFFFD;
  }
  const EncodedGlyph glyph = Encode(codePoint);
  out.append(glyph.bytes.data(), glyph.length);
}

void AppendCp437Glyph(std::string& out, std::uint8_t byte) {
  const EncodedGlyph& glyph = EncodedGlyphs[byte];
  out.append(glyph.bytes.data(), glyph.length);
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    AppendCp437Glyph(out, static_cast<std::uint8_t>(c));
  }
  return out;
}

}  // namespace drvn::platform
