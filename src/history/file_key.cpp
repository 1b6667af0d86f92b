// Stored days and names of the history's file keys.
#include "history/file_key.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "values/cp437.h"

namespace drvn {

std::int32_t StoredDay(const std::optional<UploadDate>& uploaded) {
  if (!uploaded) return NoDay;
  const UploadDate& date = *uploaded;
  if (date.year >= 1970 && date.year <= 2099 && date.month >= 1 && date.month <= 12) {
    // Every fourth year a leap year from 1970 to 2099, as in the civil
    // calendar: the scan's every record passes here.
    static constexpr std::int32_t Before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const std::int32_t years = date.year - 1970;
    const std::int32_t leap = (date.year % 4 == 0 && date.month > 2) ? 1 : 0;
    return years * 365 + (years + 1) / 4 + Before[date.month - 1] + leap + date.day - 1;
  }
  const std::int32_t day = DaysSince1970(date);
  return day < 0 ? NoDay : day;
}

std::int32_t StoredDay(const StoredDate& uploaded) {
  const std::optional<std::int32_t> day = DaysSince1970(uploaded);
  return day && *day >= 0 ? *day : NoDay;
}

void StoredName(std::string_view cp437, std::string& utf8) {
  // Most names are plain ASCII, taken as they are.
  if (StoredAsItIs(cp437)) {
    utf8.assign(cp437);
    return;
  }
  utf8.clear();
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte > 0x20 && byte < 0x7F) {
      utf8 += c;
    } else {
      platform::AppendCp437Glyph(utf8, byte);
    }
  }
}

namespace {

std::uint64_t Word(const char* bytes, std::size_t count) {
  unsigned char padded[8] = {};
  std::memcpy(padded, bytes, count);
  std::uint64_t word = 0;
  for (int k = 7; k >= 0; --k) word = (word << 8) | padded[k];
  return word;
}

}  // namespace

std::uint64_t FileHash(std::string_view utf8Name, std::int32_t day) {
  std::uint64_t h = file_hash::Start(utf8Name.size());
  for (std::size_t at = 0; at < utf8Name.size(); at += 8) {
    h = file_hash::Fold(h, Word(utf8Name.data() + at, std::min<std::size_t>(8, utf8Name.size() - at)));
  }
  return file_hash::Finish(h, day);
}

bool RecordFileHash(const CountedString<12>& name, std::int32_t day, std::uint64_t& hash) {
  // The field's twelve bytes as two little-endian words, those past the
  // name's length cleared.
  unsigned char bytes[16] = {};
  std::memcpy(bytes, name.data(), 12);
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&first, bytes, 8);
    std::memcpy(&second, bytes + 8, 8);
  } else {
    for (int k = 7; k >= 0; --k) {
      first = (first << 8) | bytes[k];
      second = (second << 8) | bytes[8 + k];
    }
  }
  const std::size_t length = name.size();
  const auto keep = [](std::size_t count) { return count >= 8 ? ~0ull : (1ull << (8 * count)) - 1; };
  const std::uint64_t firstKept = keep(length);
  const std::uint64_t secondKept = keep(length > 8 ? length - 8 : 0);
  first &= firstKept;
  second &= secondKept;
  // Stored as it is when no byte is below 21h or above 7Eh: the bytes past
  // the length read as 'A' for this look.
  constexpr std::uint64_t Ones = 0x0101010101010101ull;
  constexpr std::uint64_t Highs = 0x8080808080808080ull;
  const auto outside = [](std::uint64_t word) {
    const std::uint64_t below = (word - Ones * 0x21) & ~word & Highs;
    const std::uint64_t above = ((word + Ones * (0x7F - 0x7E)) | word) & Highs;
    return (below | above) != 0;
  };
  if (outside(first | (~firstKept & (Ones * 'A'))) || outside(second | (~secondKept & (Ones * 'A'))))
    return false;
  std::uint64_t h = file_hash::Start(length);
  if (length > 0) h = file_hash::Fold(h, first);
  if (length > 8) h = file_hash::Fold(h, second);
  hash = file_hash::Finish(h, day);
  return true;
}

}  // namespace drvn
