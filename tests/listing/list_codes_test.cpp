// DRVN's codes in header and footer lines: each known code written out,
// every other "@" of ANSI art, mail addresses and near-misses left as it is,
// and a name of the code's form that is no code reported.
#include "listing/list_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drvn {
namespace {

TEST(ListCodes, EachCodeAndEveryNearMiss) {
  const ListFacts facts{{7, 14}, "2026-12-17", "2026-12-24", 10};
  struct Case {
    const char* line;
    const char* expected;
    std::vector<std::string> unknown;
  };
  const Case cases[] = {
      {"@COUNT@", "10", {}},
      {"@DAYS@", "7", {}},
      {"@NEW@", "14", {}},
      {"@SINCE@", "2026-12-17", {}},
      {"@WRITTEN@", "2026-12-24", {}},
      {"|12@COUNT@ |11files, gains since @SINCE@ (@DAYS@ days)",
       "|1210 |11files, gains since 2026-12-17 (7 days)",
       {}},
      {"@COUNT@@DAYS@@NEW@", "10714", {}},
      {"@@COUNT@@", "@10@", {}},
      // Names of the form that are no codes: kept, and told.
      {"@FOO@", "@FOO@", {"FOO"}},
      {"@ABCDEFGHIJKL@", "@ABCDEFGHIJKL@", {"ABCDEFGHIJKL"}},  // 12 capitals: a code's form
      {"@FOO@ and @FOO@", "@FOO@ and @FOO@", {"FOO", "FOO"}},
      {"@FOO@COUNT@", "@FOO@COUNT@", {"FOO"}},  // the unknown name's closing "@" is its own
      // Not of the form: left as they are, nothing told.
      {"@ABCDEFGHIJKLM@", "@ABCDEFGHIJKLM@", {}},  // 13 capitals
      {"@A@", "@A@", {}},                          // 1 capital
      {"@count@ @Count@ @COUNt@", "@count@ @Count@ @COUNt@", {}},
      {"@DAYS1@ @CO UNT@ @COUNT", "@DAYS1@ @CO UNT@ @COUNT", {}},
      {"sysop@board.example @ 12:00 @@ @", "sysop@board.example @ 12:00 @@ @", {}},
      {"\x1B[1;37m@\x1B[0;33m@@\xDB@\xB0@COUNT@\x1B[0m",
       "\x1B[1;37m@\x1B[0;33m@@\xDB@\xB0"
       "10\x1B[0m",
       {}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> unknown;
    EXPECT_EQ(ExpandListCodes(c.line, facts, unknown), c.expected);
    EXPECT_EQ(unknown, c.unknown);
    EXPECT_EQ(HoldsListCode(c.line), std::string(c.line) != c.expected || !c.unknown.empty());
  }
}

// A list made without --since or --new: their codes stand for nothing, so a
// header shared by every list reads as what this list is.
TEST(ListCodes, TheCodesOfOptionsNotGivenAreEmpty) {
  const ListFacts facts{{}, std::nullopt, "2026-12-24", 0};
  std::vector<std::string> unknown;
  EXPECT_EQ(ExpandListCodes("[@SINCE@|@DAYS@|@NEW@] @COUNT@ on @WRITTEN@", facts, unknown),
            "[||] 0 on 2026-12-24");
  EXPECT_TRUE(unknown.empty());
}

}  // namespace
}  // namespace drvn
