// Console text with the BBS's pipe colour codes: writing a text while obeying
// its codes, removing pipe and caret codes from descriptions, and the small
// text conversions the screens need.
#include "console/pipe_text.h"

#include <algorithm>
#include <optional>

#include "terminal/text_console.h"
#include "values/pascal_number.h"

namespace drvn {
namespace {

constexpr std::uint8_t Bar = '|';
constexpr std::uint8_t Caret = '^';

// The attribute with a new foreground: 0-15 steady, above 15 the colour
// mod 16 blinking. The background stays.
std::uint8_t WithTextColour(std::uint8_t attribute, std::uint8_t colour) {
  auto result = static_cast<std::uint8_t>((attribute & 0x70) | (colour & 0x0F));
  if (colour > 15) {
    result |= 0x80;
  }
  return result;
}

// The attribute with a new background, colour mod 8; foreground and blink stay.
std::uint8_t WithBackgroundColour(std::uint8_t attribute, std::uint8_t colour) {
  return static_cast<std::uint8_t>((attribute & 0x8F) | ((colour & 0x07) << 4));
}

}  // namespace

void SetTextColour(std::uint8_t colour) {
  platform::SetAttribute(WithTextColour(platform::Attribute(), colour));
}

void SetBackgroundColour(std::uint8_t colour) {
  platform::SetAttribute(WithBackgroundColour(platform::Attribute(), colour));
}

void WritePipeText(std::string_view text) {
  const Text255 held(text);
  const std::string_view shown = held.view();
  std::size_t p = 0;
  while (p < shown.size()) {
    if (static_cast<std::uint8_t>(shown[p]) == Bar) {
      platform::SetAttribute(ApplyPipeCode(platform::Attribute(), shown.substr(p + 1, 2)));
      p += 3;  // the bar and its two characters are never shown
    } else {
      // The characters up to the next bar go to the console as one run.
      const std::size_t bar = std::min(shown.find(static_cast<char>(Bar), p), shown.size());
      platform::WriteText(shown.substr(p, bar - p));
      p = bar;
    }
  }
}

Text255 StripColourCodes(std::string_view text) {
  Text255 result(text);
  std::size_t p = 0;  // 0-based; the loop runs while p is before the last character
  while (p + 1 < result.size()) {
    const std::uint8_t ch = result[p];
    std::size_t removed = 0;
    if (ch == Bar && p + 2 < result.size() && IsDigit(result[p + 1]) && IsDigit(result[p + 2])) {
      removed = 3;
    } else if (ch == Caret && IsDigit(result[p + 1])) {
      removed = 2;
    }
    if (removed == 0) {
      ++p;
      continue;
    }
    const std::string_view before = result.view();
    Text255 shortened(before.substr(0, p));
    shortened.Append(before.substr(p + removed));
    result = shortened;
  }
  return result;
}

Text255 UpperCaseText(std::string_view text) {
  Text255 result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    const char ch = result.at(i);
    if (ch >= 'a' && ch <= 'z') {
      result.at(i) = static_cast<char>(ch - 'a' + 'A');
    }
  }
  return result;
}

CountedString<6> NumberToText(std::int16_t number) {
  // Digits are produced from the magnitude as a wider value, so -32768 works.
  int magnitude = number < 0 ? -static_cast<int>(number) : number;
  char digits[6];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  CountedString<6> text;
  if (number < 0) {
    text.Append('-');
  }
  while (count > 0) {
    text.Append(digits[--count]);
  }
  return text;
}

bool IsDigit(std::uint8_t ch) { return ch >= '0' && ch <= '9'; }

// A foreground for 0-15, a background for 16-23 (judged by the number's low
// 8 bits); anything else, or no number, changes nothing.
std::uint8_t ApplyPipeCode(std::uint8_t attribute, std::string_view code) {
  const auto number = platform::ParsePascalNumber(code);
  if (!number) {
    return attribute;
  }
  const auto value = static_cast<std::uint8_t>(*number & 0xFF);
  if (value <= 15) {
    return WithTextColour(attribute, value);
  }
  if (value <= 23) {
    return WithBackgroundColour(attribute, static_cast<std::uint8_t>(value - 16));
  }
  return attribute;
}

}  // namespace drvn
