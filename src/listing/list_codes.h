// DRVN's own codes in the sysop's header and footer files: @COUNT@, @DAYS@,
// @NEW@, @SINCE@ and @WRITTEN@, each written as what it stands for in the
// list being made. The BBS's display loop knows no "@" codes, so they never
// reach a caller as they are. ANSI art is full of other "@"s: only "@", 2 to
// 12 capital letters and "@" is taken for a code.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drvn {

// What kind of list is made: its built-in header says it.
struct ListKind {
  std::optional<int> sinceDays;  // --since: the gains of that many days are ranked
  std::optional<int> newDays;    // --new: only the uploads of that many days
};

// What the codes stand for in one list.
struct ListFacts {
  ListKind kind;
  // The day (YYYY-MM-DD) of the stored run the gains count from; none
  // without --since.
  std::optional<std::string> since;
  std::string written;    // the list's date, YYYY-MM-DD
  std::size_t count = 0;  // the files listed
};

// Whether the line holds anything that has the form of a code, known or not.
bool HoldsListCode(std::string_view line);

// The line with every known code written as what it stands for. A code
// whose option was not given (@SINCE@ and @DAYS@ without --since, @NEW@
// without --new) is written as nothing. A name that is no code of DRVN's is
// left as it is and added to unknown (each time it is met).
std::string ExpandListCodes(std::string_view line, const ListFacts& facts, std::vector<std::string>& unknown);

}  // namespace drvn
