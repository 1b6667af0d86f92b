// The lists file as parsed: each key's value where a run takes it, every
// name taken from the file's own directory, and the faults of the file
// named by line and key (the built program's rows are in
// tests/e2e/lists_file_test.cpp).
#include "driver/lists_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drvn {
namespace {

TEST(ListsFile, EveryKeyIsTakenAndEveryNameIsFromTheFilesDirectory) {
  ASSERT_TRUE(ListsFileAvailable()) << "the tests are built with toml++";
  const std::string text = R"(history = "counts.db"
layout = "1.x"
quiet = true
[drive]
C = "bbs"
d = "/srv/d"
[[list]]
config = "RG/DRVN.CFG"
switches = "  /S   /F14 /5 "
since = 0
new = 14
html = "www/top.html"
json = "/var/www/top.json"
ans = "top.ans"
output = "TOP.ASC"
exclude = ["ALLFILES.*", "*.NFO"]
unvalidated = true
[[list]]
config = "/etc/drvn/hot.cfg"
)";
  ListsFile lists;
  std::string error;
  ASSERT_TRUE(ParseListsFile(text, "/srv/night/nightly.toml", lists, error)) << error;
  EXPECT_EQ(lists.historyFile, "/srv/night/counts.db");
  EXPECT_EQ(lists.layout, BbsLayout::Line1x);
  EXPECT_TRUE(lists.quiet);
  const std::vector<std::pair<char, std::string>> drives = {{'C', "/srv/night/bbs"}, {'d', "/srv/d"}};
  EXPECT_EQ(lists.drives, drives);
  ASSERT_EQ(lists.lists.size(), 2u);
  const ListEntry& top = lists.lists[0];
  EXPECT_EQ(top.line, 7);
  EXPECT_EQ(top.config, "/srv/night/RG/DRVN.CFG");
  EXPECT_EQ(top.configLine, 8);
  EXPECT_EQ(top.switches, (std::vector<std::string>{"/S", "/F14", "/5"}));
  EXPECT_EQ(top.sinceDays, 0);
  EXPECT_EQ(top.newDays, 14);
  EXPECT_EQ(top.htmlFile, "/srv/night/www/top.html");
  EXPECT_EQ(top.jsonFile, "/var/www/top.json");
  EXPECT_EQ(top.ansFile, "/srv/night/top.ans");
  EXPECT_EQ(top.outputFile, "/srv/night/TOP.ASC");
  EXPECT_EQ(top.excluded, (std::vector<std::string>{"ALLFILES.*", "*.NFO"}));
  EXPECT_TRUE(top.keepUnvalidated);
  const ListEntry& hot = lists.lists[1];
  EXPECT_EQ(hot.config, "/etc/drvn/hot.cfg");
  EXPECT_TRUE(hot.switches.empty());
  EXPECT_FALSE(hot.sinceDays);
  EXPECT_TRUE(hot.targets.empty());
}

TEST(ListsFile, ANameInTheCurrentDirectoryStaysAsWritten) {
  EXPECT_EQ(FromListsDirectory("nightly.toml", "drvn.cfg"), "drvn.cfg");
  EXPECT_EQ(FromListsDirectory("night/nightly.toml", "drvn.cfg"), "night/drvn.cfg");
  EXPECT_EQ(FromListsDirectory("night/nightly.toml", "/abs/drvn.cfg"), "/abs/drvn.cfg");
}

TEST(ListsFile, FaultsNameTheLineAndTheKey) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"a layout unknown", "layout = \"1997\"\n[[list]]\nconfig = \"a.cfg\"\n",
       "n.toml:1: layout: unknown layout 1997"},
      {"a drive not a letter", "[drive]\nCC = \"/x\"\n[[list]]\nconfig = \"a.cfg\"\n",
       "n.toml:2: drive.CC: expected a drive letter A-Z"},
      {"a drive's directory not a string", "[drive]\nC = 3\n[[list]]\nconfig = \"a.cfg\"\n",
       "n.toml:2: drive.C: expected a string"},
      {"new of 0 days", "[[list]]\nconfig = \"a.cfg\"\nnew = 0\n",
       "n.toml:3: new: expected a number of days, 1 to 99999"},
      {"an empty name", "[[list]]\nconfig = \"a.cfg\"\nhtml = \"\"\n", "n.toml:3: html: expected a name"},
      {"a pattern not a string", "[[list]]\nconfig = \"a.cfg\"\nexclude = [\"*.ZIP\", 3]\n",
       "n.toml:3: exclude: expected a string"},
      {"/C among the switches", "[[list]]\nconfig = \"a.cfg\"\nswitches = \"/Cother.cfg\"\n",
       "n.toml:3: switches: /Cother.cfg: the configuration is the list's config key"},
      {"/? among the switches", "[[list]]\nconfig = \"a.cfg\"\nswitches = \"/S /?\"\n",
       "n.toml:3: switches: /?: the help screen is no list"},
      {"a host option among the switches", "[[list]]\nconfig = \"a.cfg\"\nswitches = \"--plain\"\n",
       "n.toml:3: switches: --plain: host options are keys of the list"},
      {"list not tables", "list = 3\n", "n.toml:1: list: expected [[list]] tables"},
      {"one list's page its own output", "[[list]]\nconfig = \"a.cfg\"\noutput = \"x\"\nhtml = \"x\"\n",
       "n.toml:4: html (list 1): "},
  };
  for (const Case& c : cases) {
    ListsFile lists;
    std::string error;
    EXPECT_FALSE(ParseListsFile(c.text, "n.toml", lists, error)) << c.what;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace drvn
