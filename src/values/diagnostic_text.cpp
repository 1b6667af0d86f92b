// Control bytes in text for the terminal shown as \xNN.
#include "values/diagnostic_text.h"

namespace drvn::platform {
namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F); }

void AppendEscaped(std::string& shown, unsigned char byte) {
  constexpr char Hex[] = "0123456789ABCDEF";
  shown += "\\x";
  shown += Hex[byte >> 4];
  shown += Hex[byte & 0x0F];
}

}  // namespace

std::string EscapedText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        AppendEscaped(shown, byte);
        AppendEscaped(shown, next);
        ++i;
        continue;
      }
    }
    if (IsControl(byte)) {
      AppendEscaped(shown, byte);
    } else {
      shown += text[i];
    }
  }
  return shown;
}

}  // namespace drvn::platform
