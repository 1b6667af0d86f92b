// Taking the host's "--" options off the command line.
#include "driver/host_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace drvn {
namespace {

// The parameters left for the DOS switches, joined by "|" so that a
// parameter kept whole shows as one.
std::string Take(std::vector<const char*> parameters, HostOptions& options) {
  parameters.insert(parameters.begin(), "drvn");
  std::string joined;
  for (const std::string& kept :
       TakeHostOptions(static_cast<int>(parameters.size()), parameters.data(), options)) {
    if (!joined.empty()) joined += '|';
    joined += kept;
  }
  return joined;
}

TEST(HostOptions, TakesHostOptionsAndKeepsTheDosTail) {
  using Drives = std::vector<std::pair<char, std::string>>;
  const struct {
    std::vector<const char*> parameters;
    std::string tail;
    Drives drives;
    std::string viewFile;
  } cases[] = {
      {{}, "", {}, ""},
      {{"/Cdrvn.cfg", "-s", "/S", "/F09"}, "/Cdrvn.cfg|-s|/S|/F09", {}, ""},
      {{"/C/srv/my board/drvn.cfg", "/S"},
       "/C/srv/my board/drvn.cfg|/S",
       {},
       ""},  // passed whole, kept whole
      {{"", "/S"}, "/S", {}, ""},
      {{"--drive=C=/x", "/Cc:\\drvn.cfg"}, "/Cc:\\drvn.cfg", {{'C', "/x"}}, ""},
      {{"/M", "--drive", "C=/x", "/S"}, "/M|/S", {{'C', "/x"}}, ""},
      {{"--drive", "d=/srv/bbs files", "--drive=E=rel/dir", "/5"},
       "/5",
       {{'d', "/srv/bbs files"}, {'E', "rel/dir"}},
       ""},
      {{"--view", "TOP.ASC"}, "", {}, "TOP.ASC"},
      {{"/C[C:\\MY", "--view=C:\\TOP.ASC", "DIR\\TOP.CFG]"}, "/C[C:\\MY|DIR\\TOP.CFG]", {}, "C:\\TOP.ASC"},
      {{"-", "/", "-x"}, "-|/|-x", {}, ""},  // single hyphens are the DOS reader's
  };
  for (const auto& c : cases) {
    HostOptions options;
    EXPECT_EQ(Take(c.parameters, options), c.tail);
    EXPECT_EQ(options.drives, c.drives) << c.tail;
    EXPECT_EQ(options.view, !c.viewFile.empty()) << c.tail;
    EXPECT_EQ(options.viewFile, c.viewFile) << c.tail;
    EXPECT_EQ(options.error, "") << c.tail;
  }
}

TEST(HostOptions, Flags) {
  HostOptions options;
  EXPECT_EQ(Take({"--plain", "/Cx", "--no-mouse", "--help", "--version", "--unvalidated"}, options), "/Cx");
  EXPECT_TRUE(options.plain);
  EXPECT_TRUE(options.noMouse);
  EXPECT_TRUE(options.help);
  EXPECT_TRUE(options.version);
  EXPECT_TRUE(options.keepUnvalidated);
  EXPECT_EQ(options.error, "");

  HostOptions layout;
  EXPECT_EQ(Take({"--layout", "1.20", "/Cx", "--layout=2000"}, layout), "/Cx");
  EXPECT_EQ(layout.layout, BbsLayout::Dos2000);  // the last one given
  EXPECT_EQ(layout.error, "");
  HostOptions unknown;
  Take({"--layout=2000", "--layout", "1.30"}, unknown);
  EXPECT_FALSE(unknown.layout.has_value());
  EXPECT_EQ(unknown.error, "unknown --layout 1.30: expected 1996, 2000 or 1.x");

  HostOptions none;
  Take({"/Cx"}, none);
  EXPECT_FALSE(none.plain || none.noMouse || none.help || none.version || none.view || none.keepUnvalidated);
}

TEST(HostOptions, OtherFormsOfTheListAndExcludedNames) {
  HostOptions options;
  EXPECT_EQ(Take({"--html", "/var/www/top 10.html", "/Cx", "--json=out\\top.json", "--exclude", "ALLFILES.*",
                  "--exclude=*.TXT", "--ans", "TOP.ANS", "/S", "--output", "preview/TOP.ASC"},
                 options),
            "/Cx|/S");
  EXPECT_EQ(options.outputFile, "preview/TOP.ASC");
  EXPECT_EQ(options.htmlFile, "/var/www/top 10.html");
  EXPECT_EQ(options.jsonFile, "out\\top.json");  // a host path, kept as given
  EXPECT_EQ(options.ansFile, "TOP.ANS");
  EXPECT_EQ(options.excluded, (std::vector<std::string>{"ALLFILES.*", "*.TXT"}));
  EXPECT_EQ(options.error, "");

  HostOptions none;
  Take({"/Cx"}, none);
  EXPECT_TRUE(none.htmlFile.empty() && none.jsonFile.empty() && none.ansFile.empty() &&
              none.excluded.empty() && none.outputFile.empty());

  HostOptions joined;
  Take({"--ans=/srv/www/top.ans"}, joined);
  EXPECT_EQ(joined.ansFile, "/srv/www/top.ans");
}

TEST(HostOptions, TheHistoryAndItsLists) {
  HostOptions options;
  EXPECT_EQ(Take({"--history", "/var/lib/drvn/counts.db", "/Cx", "--since=7", "--new", "30", "/S"}, options),
            "/Cx|/S");
  EXPECT_EQ(options.historyFile, "/var/lib/drvn/counts.db");
  EXPECT_EQ(options.sinceDays, 7);
  EXPECT_EQ(options.newDays, 30);
  EXPECT_EQ(options.error, "");

  HostOptions days;
  Take({"--history=h.db", "--since", "0", "--new=99999"}, days);
  EXPECT_EQ(days.sinceDays, 0) << "0: since the last run";
  EXPECT_EQ(days.newDays, 99999);
  EXPECT_EQ(days.error, "");

  HostOptions none;
  Take({"/Cx", "--new", "1"}, none);
  EXPECT_TRUE(none.historyFile.empty() && !none.sinceDays);
  EXPECT_EQ(none.newDays, 1) << "--new needs no history";
  EXPECT_EQ(none.error, "");
}

TEST(HostOptions, TheHistoryReadBack) {
  HostOptions runs;
  EXPECT_EQ(Take({"--history", "h.db", "--runs", "--json", "-"}, runs), "");
  EXPECT_TRUE(runs.runs);
  EXPECT_EQ(runs.jsonFile, "-");
  EXPECT_TRUE(runs.countsOf.empty());
  EXPECT_FALSE(runs.switchesGiven);
  EXPECT_EQ(runs.error, "");

  HostOptions file;
  EXPECT_EQ(Take({"--file=doom.zip", "--history=h.db", "/Cx"}, file), "/Cx");
  EXPECT_EQ(file.countsOf, "doom.zip");
  EXPECT_FALSE(file.runs);
  EXPECT_TRUE(file.switchesGiven) << "for the rules: --file takes no switch";
  EXPECT_EQ(file.error, "");

  HostOptions blank;
  EXPECT_EQ(Take({"", "--runs"}, blank), "");
  EXPECT_FALSE(blank.switchesGiven) << "an empty parameter is none";
}

TEST(HostOptions, MalformedOptionsAreReportedAndStillTakenOff) {
  const struct {
    std::vector<const char*> parameters;
    std::string tail;
    std::string error;
  } cases[] = {
      {{"/M", "--xyz"}, "/M", "unknown option --xyz"},
      {{"--"}, "", "unknown option --"},
      {{"/S", "--drive"}, "/S", "missing value for --drive"},
      {{"--view"}, "", "missing value for --view"},
      {{"--view="}, "", "missing file name for --view"},
      {{"--drive=1=/x", "/S"},
       "/S",
       "invalid --drive value \"1=/x\": expected X=DIR, X a drive letter A-Z and DIR a directory"},
      {{"--drive", "C=", "/S"},
       "/S",
       "invalid --drive value \"C=\": expected X=DIR, X a drive letter A-Z and DIR a directory"},
      {{"--drive", "C:/x"},
       "",
       "invalid --drive value \"C:/x\": expected X=DIR, X a drive letter A-Z and DIR a directory"},
      {{"--plain=yes"}, "", "option --plain takes no value"},
      {{"--unvalidated=1", "/S"}, "/S", "option --unvalidated takes no value"},
      {{"--unvalid"}, "", "unknown option --unvalid"},
      {{"/S", "--html"}, "/S", "missing value for --html"},
      {{"--json="}, "", "missing file name for --json"},
      {{"/S", "--output"}, "/S", "missing value for --output"},
      {{"--output="}, "", "missing file name for --output"},
      {{"--ans"}, "", "missing value for --ans"},
      {{"--ans=", "/S"}, "/S", "missing file name for --ans"},
      {{"--exclude", "", "/S"}, "/S", "missing pattern for --exclude"},
      {{"--history="}, "", "missing file name for --history"},
      {{"--file"}, "", "missing value for --file"},
      {{"--file=", "/S"}, "/S", "missing file name for --file"},
      {{"--runs=yes"}, "", "option --runs takes no value"},
      {{"--history", "h.db", "--since", "week"},
       "",
       "invalid --since value \"week\": expected a number of days, 0 to 99999"},
      {{"--history", "h.db", "--since=-1"},
       "",
       "invalid --since value \"-1\": expected a number of days, 0 to 99999"},
      {{"--new", "0", "/S"}, "/S", "invalid --new value \"0\": expected a number of days, 1 to 99999"},
      {{"--new=100000"}, "", "invalid --new value \"100000\": expected a number of days, 1 to 99999"},
      {{"--new="}, "", "invalid --new value \"\": expected a number of days, 1 to 99999"},
      {{"--since", "7", "/S"},
       "/S",
       "--since needs --history FILE: the gains are counted from the runs stored there"},
      // The first fault is the one reported.
      {{"--abc", "--def"}, "", "unknown option --abc"},
  };
  for (const auto& c : cases) {
    HostOptions options;
    EXPECT_EQ(Take(c.parameters, options), c.tail) << c.error;
    EXPECT_EQ(options.error, c.error);
    EXPECT_TRUE(options.drives.empty()) << c.error;
  }
}

TEST(HostOptions, UsageNamesTheSwitchesAndHostOptions) {
  const std::string usage = HostUsage();
  EXPECT_EQ(usage.rfind("Usage: drvn /C<configfile> [options...]\n", 0), 0u);
  for (const char* item : {"/?",
                           "/C",
                           "/M",
                           "/S",
                           "/P",
                           "/5",
                           "/F",
                           "/N",
                           "/D",
                           "/E",
                           "--drive X=DIR",
                           "--view FILE",
                           "--html FILE",
                           "--json FILE",
                           "--output FILE",
                           "--ans FILE",
                           "--exclude PAT",
                           "--history FILE",
                           "--since DAYS",
                           "--new DAYS",
                           "--unvalidated",
                           "--runs",
                           "--file NAME",
                           "--plain",
                           "--no-mouse",
                           "--help",
                           "--version"}) {
    EXPECT_NE(usage.find(item), std::string::npos) << item;
  }
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
}  // namespace drvn
