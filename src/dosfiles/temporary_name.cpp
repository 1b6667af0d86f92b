// Temporary names beside a target, and recognising them again.
#include "dosfiles/temporary_name.h"

namespace drvn::platform {
namespace {

constexpr std::string_view Marker = ".~tmp";
constexpr std::string_view Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::int64_t SecondsInADay = 24 * 60 * 60;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool InAlphabet(char c) { return Alphabet.find(c) != std::string_view::npos; }

// The target's name as it starts a temporary name whose process number has
// that many digits: cut so that the whole name fits, never inside a UTF-8
// character.
std::string_view Stem(std::string_view targetName, std::size_t processDigits) {
  const std::size_t suffix = Marker.size() + processDigits + 1 + UnpredictablePartLength;
  std::size_t length = targetName.size();
  if (length + suffix > MaxNameBytes) {
    length = MaxNameBytes - suffix;
    while (length > 0 && (static_cast<unsigned char>(targetName[length]) & 0xC0) == 0x80) --length;
  }
  return targetName.substr(0, length);
}

}  // namespace

std::string TemporaryName(std::string_view targetName, std::uint32_t processId,
                          std::string_view unpredictable) {
  const std::string process = std::to_string(processId);
  std::string name(Stem(targetName, process.size()));
  name += Marker;
  name += process;
  name += '.';
  name += unpredictable.substr(0, UnpredictablePartLength);
  return name;
}

bool IsTemporaryNameFor(std::string_view name, std::string_view targetName, std::uint32_t& processId) {
  // From the end: the unpredictable part, a dot, the process's digits, the marker.
  if (name.size() < UnpredictablePartLength + 1) return false;
  const std::size_t unpredictable = name.size() - UnpredictablePartLength;
  for (std::size_t i = unpredictable; i < name.size(); ++i) {
    if (!InAlphabet(name[i])) return false;
  }
  if (name[unpredictable - 1] != '.') return false;
  std::size_t digits = unpredictable - 1;
  while (digits > 0 && IsDigit(name[digits - 1])) --digits;
  const std::size_t digitCount = unpredictable - 1 - digits;
  if (digitCount == 0 || digitCount > 10 || digits < Marker.size()) return false;
  if (name.substr(digits - Marker.size(), Marker.size()) != Marker) return false;
  if (name.substr(0, digits - Marker.size()) != Stem(targetName, digitCount)) return false;
  std::uint64_t number = 0;
  for (std::size_t i = digits; i < unpredictable - 1; ++i) number = number * 10 + (name[i] - '0');
  if (number > UINT32_MAX) return false;
  processId = static_cast<std::uint32_t>(number);
  return true;
}

bool IsLeftOverTemporary(bool processRuns, std::int64_t ageSeconds) {
  return !processRuns || ageSeconds > SecondsInADay;
}

std::string UnpredictablePart(const std::uint8_t* randomBytes) {
  std::string part;
  for (std::size_t i = 0; i < UnpredictablePartLength; ++i)
    part += Alphabet[randomBytes[i] % Alphabet.size()];
  return part;
}

}  // namespace drvn::platform
