// DOS wildcard patterns for file names (--exclude ALLFILES.*): "*" stands
// for any run of characters, "?" for any one, letters match without regard
// to case.
#pragma once

#include <string_view>

namespace drvn {

// Whether the whole file name matches the pattern. As on DOS, a pattern that
// ends in ".*" also matches a name without an extension ("README.*" matches
// README, "*.*" every name).
bool MatchesFilePattern(std::string_view pattern, std::string_view fileName);

}  // namespace drvn
