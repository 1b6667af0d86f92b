// How the history knows a file: its base's .DIR name, its file name and its
// upload day. Names are stored as UTF-8 (their code page 437 characters) so
// that the sqlite3 shell shows them; a day is the count of days since
// 1970-01-01, -1 where the record holds no date. Within a base a file is
// also known by a 64-bit hash of its name and day, which the base
// snapshots keep: the hash is part of the stored format and never changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/records.h"
#include "values/counted_string.h"

namespace drvn {

// The stored day of an upload date: days since 1970-01-01, or NoDay for an
// unknown date (and for one before 1970, which no board's record means).
inline constexpr std::int32_t NoDay = -1;
std::int32_t StoredDay(const std::optional<UploadDate>& uploaded);
// The same of a date as its record stores it: the day of a day number or a
// packed date up to 2099 counted straight from the number (the scan's every
// record passes here), any other through its calendar date.
std::int32_t StoredDay(const StoredDate& uploaded);

// A name as stored: the UTF-8 of its code page 437 characters (ASCII as it is).
void StoredName(std::string_view cp437, std::string& utf8);
// Whether a name is stored as it is: printable ASCII without blanks.
constexpr bool StoredAsItIs(std::string_view cp437) {
  for (const char c : cp437) {
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

// The hash of a name and day: the name's length, then its bytes taken
// eight at a time (little-endian, the last word padded with zeros), then the
// day, each folded in by a multiply and a shift, then the SplitMix64
// finisher.
namespace file_hash {
constexpr std::uint64_t Fold(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}
constexpr std::uint64_t Finish(std::uint64_t h, std::int32_t day) {
  h = Fold(h, static_cast<std::uint32_t>(day));
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}
constexpr std::uint64_t Start(std::size_t length) { return 0xCBF29CE484222325ull ^ length; }
}  // namespace file_hash

std::uint64_t FileHash(std::string_view utf8Name, std::int32_t day);

// The same for a name as a .DIR record holds it, when it is stored as it is
// (StoredAsItIs): the scan's hot path, with no copy of the name. False,
// and no hash, for a name that is not.
bool RecordFileHash(const CountedString<12>& name, std::int32_t day, std::uint64_t& hash);

// A file's key across the whole board: its base's number in the history
// and its hash, folded into one number for the tables kept in memory.
constexpr std::uint64_t BoardFileKey(std::int64_t base, std::uint64_t fileHash) {
  return fileHash ^ (static_cast<std::uint64_t>(base) * 0x9E3779B97F4A7C15ull);
}

}  // namespace drvn
