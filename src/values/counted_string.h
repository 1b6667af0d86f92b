// A fixed-capacity counted string: a length byte and up to N single-byte
// characters (code page 437), the form of every text in memory and in the
// BBS's record files. Assigning a longer text cuts it to N characters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace drvn {

template <std::size_t N>
class CountedString {
  static_assert(N >= 1 && N <= 255, "a counted string holds 1 to 255 characters");

 public:
  static constexpr std::size_t Capacity = N;

  constexpr CountedString() = default;
  constexpr CountedString(std::string_view text) { Assign(text); }  // NOLINT: texts convert freely
  constexpr CountedString(const char* text) : CountedString(std::string_view(text)) {}

  // Reads the stored form: a length byte, then N bytes. A length byte larger
  // than the capacity is taken as the capacity, so a damaged record never
  // reaches into the bytes of the next field.
  static constexpr CountedString FromStored(const std::uint8_t* stored) {
    CountedString s;
    s.length_ = static_cast<std::uint8_t>(std::min<std::size_t>(stored[0], N));
    if (std::is_constant_evaluated()) {
      std::copy(stored + 1, stored + 1 + s.length_, s.chars_.begin());
    } else {
      std::memcpy(s.chars_.data(), stored + 1, s.length_);  // the scan's hot path
    }
    return s;
  }

  constexpr void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy(text.begin(), text.begin() + length_, chars_.begin());
  }

  // Appends as much of the text as still fits.
  constexpr void Append(std::string_view text) {
    const std::size_t room = N - length_;
    const std::size_t taken = std::min(room, text.size());
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(taken), chars_.begin() + length_);
    length_ = static_cast<std::uint8_t>(length_ + taken);
  }
  constexpr void Append(char c) { Append(std::string_view(&c, 1)); }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr std::uint8_t operator[](std::size_t i) const { return static_cast<std::uint8_t>(chars_[i]); }
  constexpr char& at(std::size_t i) { return chars_[i]; }
  constexpr std::string_view view() const { return std::string_view(chars_.data(), length_); }
  std::string str() const { return std::string(view()); }
  constexpr const char* data() const { return chars_.data(); }
  constexpr void clear() { length_ = 0; }

  friend constexpr bool operator==(const CountedString& a, const CountedString& b) {
    return a.view() == b.view();
  }
  friend constexpr bool operator==(const CountedString& a, std::string_view b) { return a.view() == b; }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> chars_{};
};

using Text255 = CountedString<255>;

}  // namespace drvn
