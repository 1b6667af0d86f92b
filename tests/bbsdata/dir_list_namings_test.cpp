// The bases a DIR list names more than once: which are told, in what order,
// and how their lines are named.
#include "bbsdata/dir_list_namings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace drvn {
namespace {

TEST(DirListNamings, EachBaseNamedMoreThanOnceIsToldOnce) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> named;  // base, line
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"every base once", {{"GAMES", 1}, {"UTILS", 2}}, {}},
      {"nothing named", {}, {}},
      {"twice",
       {{"GAMES", 1}, {"UTILS", 2}, {"GAMES", 3}},
       {"DIRS.LST names GAMES twice (lines 1 and 3): its files are listed twice; name each base once"}},
      {"without regard to case, as first named",
       {{"Games", 2}, {"GAMES", 5}},
       {"DIRS.LST names Games twice (lines 2 and 5): its files are listed twice; name each base once"}},
      {"on the first eight characters, all a .DIR name holds",
       {{"GAMESABC", 1}, {"GAMESABCD", 2}},
       {"DIRS.LST names GAMESABC twice (lines 1 and 2): its files are listed twice; name each base once"}},
      {"names alike up to the eighth character are two bases", {{"GAMESAB", 1}, {"GAMESABC", 2}}, {}},
      {"four times, every line named",
       {{"A", 1}, {"A", 2}, {"A", 3}, {"A", 4}},
       {"DIRS.LST names A 4 times (lines 1, 2, 3 and 4): its files are listed 4 times; name each base once"}},
      {"more lines than are named",
       {{"A", 1}, {"A", 2}, {"A", 3}, {"A", 4}, {"A", 5}, {"A", 6}},
       {"DIRS.LST names A 6 times (lines 1, 2, 3, 4 and 2 more): its files are listed 6 times; name each "
        "base once"}},
      {"two bases, in the order first named",
       {{"UTILS", 1}, {"GAMES", 2}, {"GAMES", 3}, {"UTILS", 4}},
       {"DIRS.LST names UTILS twice (lines 1 and 4): its files are listed twice; name each base once",
        "DIRS.LST names GAMES twice (lines 2 and 3): its files are listed twice; name each base once"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirListNamings namings;
    for (const auto& [base, line] : c.named) namings.Add(base, line);
    EXPECT_EQ(namings.RepeatNotes("DIRS.LST"), c.notes);
  }
}

}  // namespace
}  // namespace drvn
