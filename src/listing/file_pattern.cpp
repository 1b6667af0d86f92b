// DOS wildcard matching of file names, for the files a sysop keeps out of
// the table.
#include "listing/file_pattern.h"

namespace drvn {
namespace {

// Only ASCII letters fold: the BBS's names are upper case in code page 437,
// where the accented letters' cases are not one offset apart.
char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameCharacter(char patternChar, char nameChar) {
  return patternChar == '?' || FoldCase(patternChar) == FoldCase(nameChar);
}

// The classic matcher: on a mismatch, the last "*" takes one more character
// and the rest is tried again, so the work stays within pattern x name.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && SameCharacter(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesFilePattern(std::string_view pattern, std::string_view fileName) {
  if (Matches(pattern, fileName)) return true;
  constexpr std::string_view AnyExtension = ".*";
  return pattern.size() >= AnyExtension.size() && pattern.ends_with(AnyExtension) &&
         fileName.find('.') == std::string_view::npos &&
         Matches(pattern.substr(0, pattern.size() - AnyExtension.size()), fileName);
}

}  // namespace drvn
