// What callers of the board see that the list alone does not tell, in
// whole runs in-process over boards held in memory: the bases that ask for a
// password (warned of where the list names their files, and described in
// the JSON in every data layout), and older files beside the list that the
// BBS shows some callers in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/records.h"
#include "driver/run_driver.h"
#include "e2e/layout_records.h"
#include "support/key_script.h"
#include "support/memory_board.h"
#include "support/memory_disk.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"
#include "values/diagnostics.h"

namespace drvn {
namespace {

using testing::MemoryDisk;

testing::ScriptedKeyboard Script;

const char* const ConfigSwitch = "/CC:\\DRVN.CFG";
const char* const JsonPath = "/C/www/TOPTEN.JSON";

// A file base as a test wants it, laid out at the offsets of the layout's
// FBASES.DAT record with junk in every other byte.
struct Base {
  std::string dirName;
  std::string title;
  std::string password;
  std::string access;
};

struct BaseLayout {
  BbsLayout layout;
  std::size_t size;
  std::size_t dirNameAt;
  std::size_t passwordAt;
  std::size_t accessAt;
};
constexpr BaseLayout BaseLayouts[] = {{BbsLayout::Dos1996, 237, 41, 138, 164},
                                      {BbsLayout::Dos2000, 237, 41, 138, 164},
                                      {BbsLayout::Line1x, 221, 41, 134, 157}};

const BaseLayout& LayoutOf(BbsLayout layout) {
  return *std::find_if(std::begin(BaseLayouts), std::end(BaseLayouts),
                       [&](const BaseLayout& l) { return l.layout == layout; });
}

std::string BaseFile(BbsLayout layout, const std::vector<Base>& bases) {
  const BaseLayout& at = LayoutOf(layout);
  std::string bytes;
  for (const Base& base : bases) {
    std::string record = testing::Junk(at.size, 21);
    testing::PutCounted(record, 0, base.title);
    testing::PutCounted(record, at.dirNameAt, base.dirName);
    testing::PutCounted(record, at.passwordAt, base.password);
    testing::PutCounted(record, at.accessAt, base.access);
    // The upload and download access conditions after it.
    testing::PutCounted(record, at.accessAt + 21, "UPLOAD ACS");
    testing::PutCounted(record, at.accessAt + 42, "DOWNLOAD ACS");
    bytes += record;
  }
  return bytes;
}

// The shared small board (GAMES: DOOM.ZIP 40, TETRIS.ZIP 12; UTILS:
// PKZIP.EXE 65, ARJ.EXE 12) in the layout, its FBASES.DAT holding the bases.
void PutBoardIn(MemoryDisk& disk, BbsLayout layout, const std::vector<Base>& bases) {
  const testing::MemoryBoard board = testing::PutBoard(disk, "/C");
  if (layout == BbsLayout::Dos2000) {
    disk.Put("/C/RG/RENEGADE.DAT", testing::RenegadeDat2000(board.dataDir, board.outputDir));
    disk.Put(board.gamesDirPath, testing::DirRecord2000("DOOM.ZIP", "Shareware Doom", 40, 0) +
                                     testing::DirRecord2000("TETRIS.ZIP", "Falling blocks", 12, -1));
    disk.Put(board.utilsDirPath, testing::DirRecord2000("PKZIP.EXE", "The zipper", 65, 1) +
                                     testing::DirRecord2000("ARJ.EXE", "Another archiver", 12, -1));
  } else if (layout == BbsLayout::Line1x) {
    disk.Put("/C/RG/RENEGADE.DAT", testing::RenegadeDat120(board.dataDir, board.outputDir));
    disk.Put(board.gamesDirPath, testing::DirRecord120({"DOOM.ZIP", "Shareware Doom", 40}) +
                                     testing::DirRecord120({"TETRIS.ZIP", "Falling blocks", 12}));
    disk.Put(board.utilsDirPath, testing::DirRecord120({"PKZIP.EXE", "The zipper", 65}) +
                                     testing::DirRecord120({"ARJ.EXE", "Another archiver", 12}));
  }
  disk.Put(board.basesPath, BaseFile(layout, bases));
}

class CallersViewTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::ResetConsole();
    Script.Reset();
  }

  // Runs the driver; the lines for standard error.
  std::vector<std::string> Run(const RunOptions& options) {
    platform::ResetConsole();
    Script.Reset();
    platform::Diagnostics diagnostics;
    std::optional<platform::RunEnd> end;
    try {
      RunDriver(CommandLine{{ConfigSwitch}}, drive_.files, Script.Keys(), diagnostics, options);
    } catch (const platform::RunEnd& caught) {
      end = caught;
    }
    EXPECT_FALSE(end.has_value()) << "exit code " << (end ? end->exitCode : 0);
    return diagnostics.Lines();
  }

  testing::MemoryDrive drive_{"/C"};
};

// The lines that begin so.
std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, std::string_view start) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) == 0) found.push_back(line);
  }
  return found;
}

// A base that asks for a password hides its files from every caller who
// does not know it: a list that names them says so, once for each such base,
// and the JSON tells each base's access condition and whether it has a
// password (never the password), in every layout.
TEST_F(CallersViewTest, BasesWithAPasswordWhoseFilesTheListNames) {
  const std::string leaveOut = " if they are not for every caller";
  struct Case {
    const char* what;
    BbsLayout layout;
    std::vector<Base> bases;
    int filesToList;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"1996-99: GAMES has a password",
       BbsLayout::Dos1996,
       {{"GAMES", "|14Games |09galore", "SECRET", "s50"}, {"UTILS", "Utilities", "", ""}},
       10,
       {"base GAMES (Games galore) has a password: callers who do not know it never see its files, yet the "
        "list names 2 of them; leave GAMES out of C:\\DIRS.LST" +
        leaveOut}},
      {"2000: both have one, each listed file counted by its base",
       BbsLayout::Dos2000,
       {{"GAMES", "Games", "HUSH42", ""}, {"utils", "", "QUIET9", "s20"}},
       10,
       {"base GAMES (Games) has a password: callers who do not know it never see its files, yet the list "
        "names 2 of them; leave GAMES out of C:\\DIRS.LST" +
            leaveOut,
        "base UTILS has a password: callers who do not know it never see its files, yet the list names 2 of "
        "them; leave UTILS out of C:\\DIRS.LST" +
            leaveOut}},
      {"1.x: UTILS has a password",
       BbsLayout::Line1x,
       {{"GAMES", "Games", "", "s255"}, {"UTILS", "Tools", "SECRET", ""}},
       10,
       {"base UTILS (Tools) has a password: callers who do not know it never see its files, yet the list "
        "names 2 of them; leave UTILS out of C:\\DIRS.LST" +
        leaveOut}},
      {"one listed file of the base",
       BbsLayout::Dos1996,
       {{"GAMES", "Games", "", ""}, {"UTILS", "Tools", "SECRET", ""}},
       1,
       {"base UTILS (Tools) has a password: callers who do not know it never see its files, yet the list "
        "names one of them; leave UTILS out of C:\\DIRS.LST" +
        leaveOut}},
      {"a base with a password whose files are not listed",
       BbsLayout::Line1x,
       {{"GAMES", "Games", "SECRET", ""}, {"UTILS", "Tools", "", ""}},
       1,
       {}},
      {"open bases, an access condition alone",
       BbsLayout::Dos2000,
       {{"GAMES", "Games", "", "s50"}, {"UTILS", "Tools", "", ""}},
       10,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutBoardIn(drive_.disk, c.layout, c.bases);
    drive_.disk.Put("/C/DRVN.CFG", testing::DosLines({"C:\\RG\\", "TOPTEN", "", "",
                                                      std::to_string(c.filesToList), "C:\\DIRS.LST"}));
    drive_.disk.MakeDirectory("/C/www");
    RunOptions options;
    options.jsonFile = JsonPath;
    options.writtenAt = "2026-12-24T04:15:00+01:00";
    EXPECT_EQ(LinesStarting(Run(options), "base "), c.lines);

    const std::string json = drive_.disk.Bytes(JsonPath);
    const nlohmann::json table = nlohmann::json::parse(json);
    // The bases the listed files come from: both, or with one file listed
    // its base alone.
    ASSERT_EQ(table["bases"].size(), c.filesToList == 1 ? 1u : c.bases.size()) << table.dump(2);
    for (const nlohmann::json& base : table["bases"]) {
      const std::size_t i = base["base"] == "GAMES" ? 0 : 1;
      EXPECT_EQ(base["base"], i == 0 ? "GAMES" : "UTILS") << "as the DIR list names it";
      EXPECT_EQ(base["access"], c.bases[i].access);
      EXPECT_EQ(base["password"], !c.bases[i].password.empty());
    }
    for (const auto& base : c.bases) {
      if (!base.password.empty()) {
        EXPECT_EQ(json.find(base.password), std::string::npos) << "the password itself is never written";
      }
    }
  }
}

// Without --json the bases are read for the warning all the same; a board
// whose FBASES.DAT cannot be read has nothing to warn of.
TEST_F(CallersViewTest, ThePasswordWarningNeedsNoJsonAndNoReadableBases) {
  PutBoardIn(drive_.disk, BbsLayout::Dos1996, {{"GAMES", "Games", "SECRET", ""}, {"UTILS", "Tools", "", ""}});
  EXPECT_EQ(LinesStarting(Run({}), "base GAMES (Games) has a password").size(), 1u);
  drive_.disk.Remove("/C/RG/DATA/FBASES.DAT");
  EXPECT_EQ(LinesStarting(Run({}), "base ").size(), 0u);
}

// Older files beside the list that the BBS shows some callers in its place,
// each named with its date; the files this run wrote are not among them,
// nor the list itself, and a preview written with --output looks for none.
TEST_F(CallersViewTest, OlderFilesTheBbsShowsInPlaceOfTheList) {
  // Noon UTC, the same local date in every zone from 11 hours west to 11 east.
  constexpr std::int64_t Noon4November2026 = 1793793600;
  const std::string misc = "/C/RG/MISC/";
  const std::string dated = " (last written 2026-11-04)";
  struct Case {
    const char* what;
    std::vector<std::string> there;  // in MISC before the run, each of that date
    RunOptions options;
    std::vector<std::string> lines;
  };
  RunOptions ansBeside;
  ansBeside.ansFile = misc + "TOPTEN.ANS";
  RunOptions preview;
  preview.outputFile = "/C/preview.asc";
  const Case cases[] = {
      {"nothing but the list and its header", {"TOPHEAD.ASC", "TOPTEN.BAK", "TOPTENS.ANS"}, {}, {}},
      {"an ANSI copy of an earlier list",
       {"TOPTEN.ANS"},
       {},
       {misc + "TOPTEN.ANS" + dated +
        " is what callers with ANSI see in place of TOPTEN.ASC, not this run's list; remove it, or write it "
        "with --ans"}},
      {"the list's copy for Wednesdays",
       {"TOPTEN.A3C"},
       {},
       {misc + "TOPTEN.A3C" + dated +
        " is what callers see on Wednesdays in place of TOPTEN.ASC, not this run's list; remove it"}},
      {"the ANSI copy written by this run, and an older one of its random pick",
       {"TOPTEN.ANS", "TOPTEN.AN1", "TOPTEN.A5S"},
       ansBeside,
       {misc + "TOPTEN.AN1" + dated +
            " is what callers with ANSI see now and then in place of TOPTEN.ANS, not this run's list; remove "
            "it",
        misc + "TOPTEN.A5S" + dated +
            " is what callers with ANSI see on Fridays in place of TOPTEN.ANS, not this run's list; remove "
            "it"}},
      {"names in lower case, as the directory spells them",
       {"topten.a0c", "topten.avt"},
       {},
       {misc + "topten.avt" + dated +
            " is what callers with Avatar see in place of TOPTEN.ASC, not this run's list; remove it",
        misc + "topten.a0c" + dated +
            " is what callers see on Sundays in place of TOPTEN.ASC, not this run's list; remove it"}},
      {"the list itself in lower case is the list",
       {"topten.asc", "TOPTEN.RIP"},
       {},
       {misc + "TOPTEN.RIP" + dated +
        " is what callers with RIP see in place of TOPTEN.ASC, not this run's list; remove it"}},
      {"--output writes a preview that no caller sees", {"TOPTEN.ANS", "TOPTEN.A3C"}, preview, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& path : drive_.disk.Paths()) drive_.disk.Remove(path);
    PutBoardIn(drive_.disk, BbsLayout::Dos1996, {{"GAMES", "Games", "", ""}, {"UTILS", "Tools", "", ""}});
    for (const std::string& name : c.there) {
      drive_.disk.Put(misc + name, "an older display file\r\n");
      drive_.disk.SetModified(misc + name, Noon4November2026);
    }
    RunOptions options = c.options;
    options.writtenAt = "2026-12-24T04:15:00+01:00";
    EXPECT_EQ(LinesStarting(Run(options), misc), c.lines);
    // The list where the configuration puts it (found in any case), or at --output.
    std::string list = misc + "TOPTEN.ASC";
    if (std::find(c.there.begin(), c.there.end(), "topten.asc") != c.there.end()) list = misc + "topten.asc";
    if (!c.options.outputFile.empty()) list = c.options.outputFile;
    EXPECT_NE(drive_.disk.Bytes(list).find("Most Downloaded Files"), std::string::npos) << list;
  }
}

}  // namespace
}  // namespace drvn
