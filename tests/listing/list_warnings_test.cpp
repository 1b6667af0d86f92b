// The warnings of the finished list, from a model and a disk in memory: the
// bases with a password whose files the list names (and FBASES.DAT not
// read), and older files beside the list that the BBS shows in its place.
#include "listing/list_warnings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/memory_disk.h"

namespace drvn {
namespace {

using testing::MemoryDrive;

const char* const DirList = "C:\\RG\\DIRS.TXT";
const char* const BasesFile = "C:\\RG\\DATA\\FBASES.DAT";
const char* const BasesPath = "/C/RG/DATA/FBASES.DAT";

// The line for a base with a password, up to the count of its listed files.
std::string PasswordLine(const std::string& base, const std::string& named, const std::string& count) {
  return "base " + base + named +
         " has a password: callers who do not know it never see its files, yet the list names " + count +
         " of them; leave " + base + " out of C:\\RG\\DIRS.TXT if they are not for every caller";
}

ListModel ModelOf(std::optional<std::vector<BaseFacts>> bases, const std::vector<std::string>& listedBases) {
  ListModel model;
  model.bases = std::move(bases);
  for (const std::string& base : listedBases) {
    ListedFile file;
    file.rank = static_cast<int>(model.files.size()) + 1;
    file.base = base;
    model.files.push_back(file);
  }
  return model;
}

TEST(PrivateBaseWarnings, EachBaseWithAPasswordWhoseFilesTheListNames) {
  struct Case {
    const char* what;
    std::vector<BaseFacts> bases;
    std::vector<std::string> listed;  // the base of each listed file, top first
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no base asks for one",
       {{"GAMES", "Games", "", false}, {"UTILS", "Tools", "", false}},
       {"GAMES", "UTILS"},
       {}},
      {"an access rule alone is no password", {{"GAMES", "Games", "S50", false}}, {"GAMES"}, {}},
      {"one listed file of a base with a password",
       {{"GAMES", "Games", "", true}, {"UTILS", "Tools", "", false}},
       {"UTILS", "GAMES"},
       {PasswordLine("GAMES", " (Games)", "one")}},
      {"each base once, in the order of the bases, its files counted",
       {{"UTILS", "", "", true}, {"GAMES", "Games", "", true}},
       {"GAMES", "UTILS", "UTILS", "GAMES", "UTILS"},
       {PasswordLine("UTILS", "", "3"), PasswordLine("GAMES", " (Games)", "2")}},
      {"a base with a password whose files are not listed", {{"GAMES", "Games", "", true}}, {"UTILS"}, {}},
      {"the title without its colour codes, in UTF-8",
       {{"GAMES", "|09Caf\x82 ^3games", "", true}},
       {"GAMES"},
       {PasswordLine("GAMES", " (Caf\xC3\xA9 games)", "one")}},
      {"a title of colour codes alone names none",
       {{"GAMES", "|09|17", "", true}},
       {"GAMES"},
       {PasswordLine("GAMES", "", "one")}},
  };
  MemoryDrive drive{"/C"};
  drive.disk.Put(BasesPath, "read before");
  for (const Case& c : cases) {
    EXPECT_EQ(PrivateBaseWarnings(ModelOf(c.bases, c.listed), DirList, drive.files, BasesFile, false),
              c.lines)
        << c.what;
  }
}

// Where FBASES.DAT was not read, only another user's file where others may
// write is said not to be; a missing one is the board's own business. The
// bases known (from an earlier read) are warned of as always.
TEST(PrivateBaseWarnings, BasesNotKnownAreToldOfForAMissingFileAndAnotherUsers) {
  const std::string reason = "another user's, in a directory others may write";
  const std::string notRead = std::string(BasesFile) + " (" + BasesPath + "): " + reason +
                              ": not read: which bases have a password or an access rule is not known";
  const std::string missing =
      std::string(BasesFile) + " (" + BasesPath + "): file not found; no name matched, " +
      "without regard to case, in /C/RG/DATA: the bases' titles and which have a password " + "are not known";
  enum class Bases { Missing, Plain, Foreign };
  struct Case {
    const char* what;
    Bases file;
    bool known;
    bool withJson;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"missing", Bases::Missing, false, false, {missing}},
      {"missing, with the JSON",
       Bases::Missing,
       false,
       true,
       {missing + "; the JSON's bases and basesMissing are null"}},
      {"there, but not read for another fault", Bases::Plain, false, false, {}},
      {"another user's", Bases::Foreign, false, false, {notRead}},
      {"another user's, the bases known all the same",
       Bases::Foreign,
       true,
       false,
       {PasswordLine("GAMES", " (Games)", "one")}},
  };
  for (const Case& c : cases) {
    MemoryDrive drive{"/C"};
    drive.disk.MakeDirectory("/C/RG/DATA");
    if (c.file != Bases::Missing) drive.disk.Put(BasesPath, "bases");
    if (c.file == Bases::Foreign) drive.disk.MakeForeign(BasesPath, reason);
    std::optional<std::vector<BaseFacts>> bases;
    if (c.known) bases = std::vector<BaseFacts>{{"GAMES", "Games", "", true}};
    EXPECT_EQ(PrivateBaseWarnings(ModelOf(bases, {"GAMES"}), DirList, drive.files, BasesFile, c.withJson),
              c.lines)
        << c.what;
  }
}

// Noon UTC, the same local date in every zone from 11 hours west to 11 east.
constexpr std::int64_t Noon4November2026 = 1793793600;

TEST(StandInWarnings, OlderFilesBesideTheListThatCallersSeeInItsPlace) {
  const std::string misc = "/C/RG/MISC/";
  const std::string dated = " (last written 2026-11-04)";
  struct Case {
    const char* what;
    std::vector<std::string> files;        // in MISC beside TOPTEN.ASC, each of that date
    std::vector<std::string> directories;  // in MISC
    std::vector<std::string> written;      // host paths this run wrote
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"other names alone", {"TOPHEAD.ASC", "TOPTEN.BAK", "TOPTENS.ANS"}, {}, {}, {}},
      {"an ANSI copy, which --ans writes",
       {"TOPTEN.ANS"},
       {},
       {},
       {misc + "TOPTEN.ANS" + dated +
        " is what callers with ANSI see in place of TOPTEN.ASC, not this run's list; remove it, or write it "
        "with --ans"}},
      {"the copies of the other terminals, which --ans does not write",
       {"TOPTEN.AVT", "TOPTEN.RIP"},
       {},
       {},
       {misc + "TOPTEN.RIP" + dated +
            " is what callers with RIP see in place of TOPTEN.ASC, not this run's list; remove it",
        misc + "TOPTEN.AVT" + dated +
            " is what callers with Avatar see in place of TOPTEN.ASC, not this run's list; remove it"}},
      {"the ANSI copy this run wrote, and the older random pick and day copy of it",
       {"TOPTEN.ANS", "TOPTEN.AN1", "TOPTEN.A5S"},
       {},
       {misc + "TOPTEN.ANS"},
       {misc + "TOPTEN.AN1" + dated +
            " is what callers with ANSI see now and then in place of TOPTEN.ANS, not this run's list; remove "
            "it",
        misc + "TOPTEN.A5S" + dated +
            " is what callers with ANSI see on Fridays in place of TOPTEN.ANS, not this run's list; remove "
            "it"}},
      {"a file written is the same file by another spelling of its path",
       {"TOPTEN.A3C"},
       {},
       {"/C/RG//MISC/TOPTEN.A3C"},
       {}},
      {"the list's day copy, in lower case as the directory spells it",
       {"topten.a3c"},
       {},
       {misc + "TOPTEN.ASC"},
       {misc + "topten.a3c" + dated +
        " is what callers see on Wednesdays in place of TOPTEN.ASC, not this run's list; remove it"}},
      {"a directory of a stand-in's name is no file the BBS shows", {}, {"TOPTEN.ANS", "TOPTEN.A0C"}, {}, {}},
  };
  for (const Case& c : cases) {
    MemoryDrive drive{"/C"};
    drive.disk.Put(misc + "TOPTEN.ASC", "the list\r\n");
    for (const std::string& name : c.files) {
      drive.disk.Put(misc + name, "an older display file\r\n");
      drive.disk.SetModified(misc + name, Noon4November2026);
    }
    for (const std::string& name : c.directories) drive.disk.MakeDirectory(misc + name);
    EXPECT_EQ(StandInWarnings(drive.files, "C:\\RG\\MISC\\TOPTEN.ASC", c.written), c.lines) << c.what;
  }
}

// A list whose name cannot lead to a stand-in: its drive not mapped, its
// directory not there, a name of an extension alone (no configured name).
TEST(StandInWarnings, NoneWhereTheListsDirectoryOrNameLeadsToNone) {
  MemoryDrive drive{"/C"};
  for (const char* name : {"TOPTEN.ANS", ".ANS", ".A3C"}) {
    drive.disk.Put(std::string("/C/RG/MISC/") + name, "an older display file\r\n");
  }
  for (const char* list : {"D:\\RG\\MISC\\TOPTEN.ASC", "C:\\RG\\GONE\\TOPTEN.ASC", "C:\\RG\\MISC\\.ASC"}) {
    EXPECT_EQ(StandInWarnings(drive.files, list, {}), std::vector<std::string>()) << list;
  }
  EXPECT_EQ(StandInWarnings(drive.files, "C:\\RG\\MISC\\TOPTEN.ASC", {}).size(), 1u) << "the ANSI copy";
}

}  // namespace
}  // namespace drvn
