// DRVN's own codes in header and footer files, found and written out.
#include "listing/list_codes.h"

namespace drvn {
namespace {

constexpr std::size_t ShortestName = 2;
constexpr std::size_t LongestName = 12;

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The length of the code's name when a code begins at the "@" at `at`: its
// capitals and the closing "@"; 0 when what follows is no code.
std::size_t CodeNameAt(std::string_view line, std::size_t at) {
  std::size_t length = 0;
  while (at + 1 + length < line.size() && IsCapital(line[at + 1 + length])) ++length;
  if (length < ShortestName || length > LongestName) return 0;
  if (at + 1 + length >= line.size() || line[at + 1 + length] != '@') return 0;
  return length;
}

std::string Days(const std::optional<int>& days) { return days ? std::to_string(*days) : std::string(); }

// What a known code stands for; none for a name that is no code.
std::optional<std::string> ValueOf(std::string_view name, const ListFacts& facts) {
  if (name == "COUNT") return std::to_string(facts.count);
  if (name == "DAYS") return Days(facts.kind.sinceDays);
  if (name == "NEW") return Days(facts.kind.newDays);
  if (name == "SINCE") return facts.since.value_or(std::string());
  if (name == "WRITTEN") return facts.written;
  return std::nullopt;
}

}  // namespace

bool HoldsListCode(std::string_view line) {
  for (std::size_t at = line.find('@'); at != std::string_view::npos; at = line.find('@', at + 1)) {
    if (CodeNameAt(line, at) != 0) return true;
  }
  return false;
}

std::string ExpandListCodes(std::string_view line, const ListFacts& facts,
                            std::vector<std::string>& unknown) {
  std::string expanded;
  expanded.reserve(line.size());
  std::size_t done = 0;
  for (std::size_t at = line.find('@'); at != std::string_view::npos; at = line.find('@', at)) {
    const std::size_t length = CodeNameAt(line, at);
    if (length == 0) {
      ++at;  // an "@" of the art; the next one may begin a code
      continue;
    }
    const std::string_view name = line.substr(at + 1, length);
    const std::size_t end = at + length + 2;
    if (const std::optional<std::string> value = ValueOf(name, facts)) {
      expanded.append(line.substr(done, at - done));
      expanded += *value;
      done = end;
    } else {
      unknown.emplace_back(name);
    }
    at = end;
  }
  expanded.append(line.substr(done));
  return expanded;
}

}  // namespace drvn
