// UTF-8 with code page 437 for the bytes that are not UTF-8, to UTF-16 and back.
#include "host/windows/host_path.h"

#include <windows.h>

#include <cstdint>

#include "values/cp437.h"

namespace drvn::platform::windows {
namespace {

// The length of a valid UTF-8 sequence at the start of text and its code
// point, or 0 when the bytes there are no valid sequence (an over-long form,
// a surrogate, a value beyond U+10FFFF, a cut sequence).
std::size_t Utf8Sequence(std::string_view text, char32_t& codePoint) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length;
  char32_t value;
  char32_t least;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

void AppendUtf16(std::wstring& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out += static_cast<wchar_t>(codePoint);
  } else {
    codePoint -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
    out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
  }
}

}  // namespace

std::wstring WideName(std::string_view name) {
  std::wstring wide;
  wide.reserve(name.size());
  while (!name.empty()) {
    char32_t codePoint = 0;
    std::size_t length = Utf8Sequence(name, codePoint);
    if (length == 0) {
      codePoint = Cp437ToUnicode(static_cast<std::uint8_t>(name[0]));
      length = 1;
    }
    AppendUtf16(wide, codePoint);
    name.remove_prefix(length);
  }
  return wide;
}

std::string Utf8Name(std::wstring_view name) {
  std::string text;
  text.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t unit = static_cast<char16_t>(name[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size()) {
      const char32_t low = static_cast<char16_t>(name[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(text, unit);
  }
  return text;
}

std::string ErrorMessage(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0 && text != nullptr) message = Utf8Name(std::wstring_view(text, length));
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                              message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "Windows error " + std::to_string(code);
  return message;
}

}  // namespace drvn::platform::windows
