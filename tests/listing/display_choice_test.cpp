// The files the BBS may show in place of the list TOPTEN.ASC, from the
// names of its directory: by the caller's terminal, a random pick among
// numbered copies, and a copy for the day of the week.
#include "listing/display_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drvn {
namespace {

// A stand-in in a line: "NAME <- IN PLACE OF: why".
std::string Described(const StandIn& standIn) {
  std::string why;
  switch (standIn.reason) {
    case StandInReason::Terminal:
      why = "terminal";
      break;
    case StandInReason::RandomPick:
      why = "random";
      break;
    case StandInReason::DayOfWeek:
      why = std::string(WeekdayName(standIn.weekday));
      break;
  }
  if (!standIn.terminal.empty()) why += ", " + std::string(standIn.terminal);
  return standIn.name + " <- " + standIn.inPlaceOf + ": " + why;
}

TEST(DisplayChoice, FilesTheBbsShowsInPlaceOfTheList) {
  struct Case {
    const char* what;
    std::vector<std::string> directory;  // TOPTEN.ASC is always there too
    std::vector<std::string> standIns;
  };
  const Case cases[] = {
      {"the list alone", {}, {}},
      {"an ANSI copy", {"TOPTEN.ANS"}, {"TOPTEN.ANS <- TOPTEN.ASC: terminal, ANSI"}},
      {"every terminal's copy, in the order the BBS tries them",
       {"TOPTEN.ANS", "TOPTEN.AVT", "TOPTEN.RIP"},
       {"TOPTEN.RIP <- TOPTEN.ASC: terminal, RIP", "TOPTEN.AVT <- TOPTEN.ASC: terminal, Avatar",
        "TOPTEN.ANS <- TOPTEN.ASC: terminal, ANSI"}},
      {"the random pick of the ANSI copy: .AN1 starts it, any of .AN1 to .AN9 may come",
       {"TOPTEN.AN3", "TOPTEN.AN1", "TOPTEN.ANS", "TOPTEN.AN9"},
       {"TOPTEN.ANS <- TOPTEN.ASC: terminal, ANSI", "TOPTEN.AN1 <- TOPTEN.ANS: random, ANSI",
        "TOPTEN.AN3 <- TOPTEN.ANS: random, ANSI", "TOPTEN.AN9 <- TOPTEN.ANS: random, ANSI"}},
      {"no pick without .AN1", {"TOPTEN.ANS", "TOPTEN.AN2"}, {"TOPTEN.ANS <- TOPTEN.ASC: terminal, ANSI"}},
      {"no pick without the ANSI copy itself", {"TOPTEN.AN1", "TOPTEN.AN2"}, {}},
      {"the picks of the Avatar and RIP copies",
       {"TOPTEN.AVT", "TOPTEN.AV1", "TOPTEN.RIP", "TOPTEN.RI1", "TOPTEN.RI2"},
       {"TOPTEN.RIP <- TOPTEN.ASC: terminal, RIP", "TOPTEN.RI1 <- TOPTEN.RIP: random, RIP",
        "TOPTEN.RI2 <- TOPTEN.RIP: random, RIP", "TOPTEN.AVT <- TOPTEN.ASC: terminal, Avatar",
        "TOPTEN.AV1 <- TOPTEN.AVT: random, Avatar"}},
      {"the list has no random pick", {"TOPTEN.AS1", "TOPTEN.AS2"}, {}},
      {"the list's copies for days 0 (Sunday) to 6 (Saturday), no other digit",
       {"TOPTEN.A7C", "TOPTEN.A6C", "TOPTEN.A3C", "TOPTEN.A0C", "TOPTEN.A9C", "TOPTEN.AXC"},
       {"TOPTEN.A0C <- TOPTEN.ASC: Sunday", "TOPTEN.A3C <- TOPTEN.ASC: Wednesday",
        "TOPTEN.A6C <- TOPTEN.ASC: Saturday"}},
      {"the ANSI copy's day copy, only where the ANSI copy is there",
       {"TOPTEN.A3S", "TOPTEN.R5P", "TOPTEN.A1T"},
       {}},
      {"each terminal's day copy",
       {"TOPTEN.ANS", "TOPTEN.A3S", "TOPTEN.RIP", "TOPTEN.R5P", "TOPTEN.AVT", "TOPTEN.A1T"},
       {"TOPTEN.RIP <- TOPTEN.ASC: terminal, RIP", "TOPTEN.AVT <- TOPTEN.ASC: terminal, Avatar",
        "TOPTEN.ANS <- TOPTEN.ASC: terminal, ANSI", "TOPTEN.R5P <- TOPTEN.RIP: Friday, RIP",
        "TOPTEN.A1T <- TOPTEN.AVT: Monday, Avatar", "TOPTEN.A3S <- TOPTEN.ANS: Wednesday, ANSI"}},
      {"a pick's day copy",
       {"TOPTEN.ANS", "TOPTEN.AN1", "TOPTEN.AN2", "TOPTEN.A42"},
       {"TOPTEN.ANS <- TOPTEN.ASC: terminal, ANSI", "TOPTEN.AN1 <- TOPTEN.ANS: random, ANSI",
        "TOPTEN.AN2 <- TOPTEN.ANS: random, ANSI", "TOPTEN.A42 <- TOPTEN.AN2: Thursday, ANSI"}},
      {"a day copy of two picks is named once, for the first",
       {"TOPTEN.ANS", "TOPTEN.AN1", "TOPTEN.AVT", "TOPTEN.AV1", "TOPTEN.A21"},
       {"TOPTEN.AVT <- TOPTEN.ASC: terminal, Avatar", "TOPTEN.AV1 <- TOPTEN.AVT: random, Avatar",
        "TOPTEN.ANS <- TOPTEN.ASC: terminal, ANSI", "TOPTEN.AN1 <- TOPTEN.ANS: random, ANSI",
        "TOPTEN.A21 <- TOPTEN.AV1: Tuesday, Avatar"}},
      {"names in any case, as the directory spells them",
       {"topten.ans", "Topten.a3c", "TOPTEN.ANS"},
       {"TOPTEN.ANS <- TOPTEN.ASC: terminal, ANSI", "topten.ans <- TOPTEN.ASC: terminal, ANSI",
        "Topten.a3c <- TOPTEN.ASC: Wednesday"}},
      {"other names are no copies",
       {"TOPTENS.ANS", "TOP.ANS", "TOPTEN.ANS.OLD", "TOPTEN", "TOPTEN.", "TOPTEN.A3", "TOPTEN.AN10",
        "XTOPTEN.A3C"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> directory = {"TOPTEN.ASC", "FOOTER.ASC", "."};
    directory.insert(directory.end(), c.directory.begin(), c.directory.end());
    std::vector<std::string> described;
    for (const StandIn& standIn : StandInsFor("TOPTEN", directory)) described.push_back(Described(standIn));
    EXPECT_EQ(described, c.standIns);
  }
}

TEST(DisplayChoice, TheListsNameInAnyCaseAndItsOwnFileInAnyCase) {
  const std::vector<StandIn> found = StandInsFor("topTen", {"topten.asc", "TopTen.Ans"});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "TopTen.Ans");
  EXPECT_EQ(found[0].inPlaceOf, "TOPTEN.ASC");
}

}  // namespace
}  // namespace drvn
