// The rules the host options are held to before a run or --view starts:
// which options break one, which rule is reported when several are broken,
// and each rule's line, form and exit code.
#include "driver/option_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace drvn {
namespace {

constexpr const char* JsonOrExcludeWithView = "--json and --exclude are for a run, not for --view";
constexpr const char* HistoryWithView = "--history, --since and --new are for a run, not for --view";
constexpr const char* OutputWithView = "--output is for a run, not for --view";
constexpr const char* UnvalidatedWithView = "--unvalidated is for a run, not for --view";
constexpr const char* QuietWithView = "--quiet is for a run, not for --view";
constexpr const char* RunJsonToStandardOutput =
    "--json - is for --runs and --file: a run writes its JSON to a file, e.g. --json top.json";
constexpr const char* NoJson =
    "this drvn was built without JSON support (--json): build it again with nlohmann-json installed (apt-get "
    "install nlohmann-json3-dev)";
constexpr const char* NoHistory =
    "this drvn was built without SQLite, so it keeps no history (--history): build it again with SQLite "
    "installed (apt-get install libsqlite3-dev)";

constexpr const char* RunsWithFile = "--runs and --file go one at a time";
constexpr const char* QueryWithoutHistory = "--runs and --file read a history: name it with --history FILE";
constexpr const char* QueryWithOthers =
    "--runs and --file go with --history FILE and --json - alone: they read the history, no board";
constexpr const char* QueryJsonToFile =
    "with --runs or --file, --json takes - alone: the JSON goes to standard output";

constexpr const char* ListsWithOthers =
    "--lists goes with --quiet alone: every other option of the run is a key of the lists file";
constexpr const char* NoLists =
    "this drvn was built without toml++, so it reads no lists file (--lists): build it again with toml++ "
    "installed (apt-get install libtomlplusplus-dev)";

constexpr BuiltWith Everything{true, true, true};
constexpr BuiltWith Nothing{false, false, false};

// The options as the command line would give them, set by hand.
HostOptions View() {
  HostOptions options;
  options.view = true;
  options.viewFile = "C:\\RG\\MISC\\TOPTEN.ASC";
  return options;
}

HostOptions Runs() {
  HostOptions options;
  options.historyFile = "counts.db";
  options.runs = true;
  return options;
}

TEST(OptionRules, TheFirstRuleBrokenIsReportedWithItsLineFormAndExitCode) {
  struct Case {
    const char* what;
    HostOptions options;
    BuiltWith built;
    const char* line;  // nullptr: no rule broken
    RuleLine form;
  };
  const auto with = [](HostOptions options, auto set) {
    set(options);
    return options;
  };
  // --runs and --file with each option that is not theirs.
  const auto query = [](bool runs, void (*set)(HostOptions&)) {
    HostOptions options = Runs();
    if (!runs) {
      options.runs = false;
      options.countsOf = "DOOM.ZIP";
    }
    set(options);
    return options;
  };
  const Case cases[] = {
      {"a run without host options", {}, Nothing, nullptr, {}},
      {"--runs with --history", Runs(), Everything, nullptr, {}},
      {"--file with --history and --json -",
       query(false, [](HostOptions& o) { o.jsonFile = "-"; }),
       Everything,
       nullptr,
       {}},
      {"--runs with --json - in a build without JSON", query(true, [](HostOptions& o) { o.jsonFile = "-"; }),
       BuiltWith{false, true}, NoJson, RuleLine::Alone},
      {"--runs in a build without SQLite", Runs(), BuiltWith{true, false}, NoHistory, RuleLine::Untimed},
      {"--runs and --file", query(true, [](HostOptions& o) { o.countsOf = "DOOM.ZIP"; }), Everything,
       RunsWithFile, RuleLine::Usage},
      {"--runs without --history", query(true, [](HostOptions& o) { o.historyFile.clear(); }), Nothing,
       QueryWithoutHistory, RuleLine::Usage},
      {"--file without --history", query(false, [](HostOptions& o) { o.historyFile.clear(); }), Everything,
       QueryWithoutHistory, RuleLine::Usage},
      {"--runs with --json FILE", query(true, [](HostOptions& o) { o.jsonFile = "runs.json"; }), Everything,
       QueryJsonToFile, RuleLine::Usage},
      {"--runs with a switch", query(true, [](HostOptions& o) { o.switchesGiven = true; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--runs with --view", query(true, [](HostOptions& o) { o.view = true; }), Everything, QueryWithOthers,
       RuleLine::Usage},
      {"--runs with --drive",
       query(true,
             [](HostOptions& o) {
               o.drives = {{'C', "/srv"}};
             }),
       Everything, QueryWithOthers, RuleLine::Usage},
      {"--runs with --layout", query(true, [](HostOptions& o) { o.layout = BbsLayout::Line1x; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--file with --html", query(false, [](HostOptions& o) { o.htmlFile = "h.html"; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--file with --ans", query(false, [](HostOptions& o) { o.ansFile = "h.ans"; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--file with --output", query(false, [](HostOptions& o) { o.outputFile = "x.asc"; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--file with --exclude", query(false, [](HostOptions& o) { o.excluded = {"*.TXT"}; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--file with --since", query(false, [](HostOptions& o) { o.sinceDays = 7; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--file with --new", query(false, [](HostOptions& o) { o.newDays = 7; }), Everything, QueryWithOthers,
       RuleLine::Usage},
      {"--file with --unvalidated", query(false, [](HostOptions& o) { o.keepUnvalidated = true; }),
       Everything, QueryWithOthers, RuleLine::Usage},
      {"--file with --plain", query(false, [](HostOptions& o) { o.plain = true; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--file with --no-mouse", query(false, [](HostOptions& o) { o.noMouse = true; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--file with --quiet", query(false, [](HostOptions& o) { o.quiet = true; }), Everything,
       QueryWithOthers, RuleLine::Usage},
      {"--view alone", View(), Nothing, nullptr, {}},
      {"--view with --quiet", with(View(), [](HostOptions& o) { o.quiet = true; }), Everything, QuietWithView,
       RuleLine::Usage},
      {"a run with --quiet", with({}, [](HostOptions& o) { o.quiet = true; }), Nothing, nullptr, {}},
      {"a run with --json -", with({}, [](HostOptions& o) { o.jsonFile = "-"; }), Everything,
       RunJsonToStandardOutput, RuleLine::Usage},
      {"--view with --html, --ans, --layout and --plain",
       with(View(),
            [](HostOptions& o) {
              o.htmlFile = "top.html";
              o.ansFile = "top.ans";
              o.layout = BbsLayout::Dos2000;
              o.plain = true;
            }),
       Nothing,
       nullptr,
       {}},
      {"--view with --json", with(View(), [](HostOptions& o) { o.jsonFile = "top.json"; }), Everything,
       JsonOrExcludeWithView, RuleLine::Usage},
      {"--view with --exclude", with(View(), [](HostOptions& o) { o.excluded = {"ALLFILES.*"}; }), Everything,
       JsonOrExcludeWithView, RuleLine::Usage},
      {"--view with --history", with(View(), [](HostOptions& o) { o.historyFile = "counts.db"; }), Everything,
       HistoryWithView, RuleLine::Usage},
      {"--view with --history and --since",
       with(View(),
            [](HostOptions& o) {
              o.historyFile = "counts.db";
              o.sinceDays = 0;
            }),
       Everything, HistoryWithView, RuleLine::Usage},
      {"--view with --new", with(View(), [](HostOptions& o) { o.newDays = 1; }), Everything, HistoryWithView,
       RuleLine::Usage},
      {"--view with --output", with(View(), [](HostOptions& o) { o.outputFile = "x.asc"; }), Everything,
       OutputWithView, RuleLine::Usage},
      {"--view with --unvalidated", with(View(), [](HostOptions& o) { o.keepUnvalidated = true; }),
       Everything, UnvalidatedWithView, RuleLine::Usage},
      {"--view with --output and --unvalidated: the first rule",
       with(View(),
            [](HostOptions& o) {
              o.keepUnvalidated = true;
              o.outputFile = "x.asc";
            }),
       Everything, OutputWithView, RuleLine::Usage},
      {"--view with --unvalidated and --json: the first rule",
       with(View(),
            [](HostOptions& o) {
              o.keepUnvalidated = true;
              o.jsonFile = "top.json";
            }),
       Everything, JsonOrExcludeWithView, RuleLine::Usage},
      {"--view with --json in a build without JSON: the --view rule",
       with(View(), [](HostOptions& o) { o.jsonFile = "top.json"; }), Nothing, JsonOrExcludeWithView,
       RuleLine::Usage},
      {"--view with --history in a build without SQLite: the --view rule",
       with(View(), [](HostOptions& o) { o.historyFile = "counts.db"; }), Nothing, HistoryWithView,
       RuleLine::Usage},
      {"a run with every option the run takes, in a full build",
       with({},
            [](HostOptions& o) {
              o.jsonFile = "top.json";
              o.excluded = {"ALLFILES.*"};
              o.historyFile = "counts.db";
              o.sinceDays = 7;
              o.newDays = 30;
              o.outputFile = "x.asc";
              o.keepUnvalidated = true;
            }),
       Everything,
       nullptr,
       {}},
      {"a run with --exclude, --new, --output and --unvalidated in a build of neither",
       with({},
            [](HostOptions& o) {
              o.excluded = {"ALLFILES.*"};
              o.newDays = 30;
              o.outputFile = "x.asc";
              o.keepUnvalidated = true;
            }),
       Nothing,
       nullptr,
       {}},
      {"--json in a build without JSON", with({}, [](HostOptions& o) { o.jsonFile = "top.json"; }),
       BuiltWith{false, true}, NoJson, RuleLine::Alone},
      {"--json in a build with JSON alone",
       with({}, [](HostOptions& o) { o.jsonFile = "top.json"; }),
       BuiltWith{true, false},
       nullptr,
       {}},
      {"--history in a build without SQLite", with({}, [](HostOptions& o) { o.historyFile = "counts.db"; }),
       BuiltWith{true, false}, NoHistory, RuleLine::Untimed},
      {"--history in a build with SQLite alone",
       with({}, [](HostOptions& o) { o.historyFile = "counts.db"; }),
       BuiltWith{false, true},
       nullptr,
       {}},
      {"--lists with --quiet",
       with({},
            [](HostOptions& o) {
              o.listsFile = "nightly.toml";
              o.quiet = true;
            }),
       Everything,
       nullptr,
       {}},
      {"--lists with a switch",
       with({},
            [](HostOptions& o) {
              o.listsFile = "nightly.toml";
              o.switchesGiven = true;
            }),
       Everything, ListsWithOthers, RuleLine::Usage},
      {"--lists with --history",
       with({},
            [](HostOptions& o) {
              o.listsFile = "nightly.toml";
              o.historyFile = "counts.db";
            }),
       Everything, ListsWithOthers, RuleLine::Usage},
      {"--lists with --drive",
       with({},
            [](HostOptions& o) {
              o.listsFile = "nightly.toml";
              o.drives = {{'C', "/srv"}};
            }),
       Everything, ListsWithOthers, RuleLine::Usage},
      {"--lists with --json",
       with({},
            [](HostOptions& o) {
              o.listsFile = "nightly.toml";
              o.jsonFile = "top.json";
            }),
       Everything, ListsWithOthers, RuleLine::Usage},
      {"--lists in a build without toml++", with({}, [](HostOptions& o) { o.listsFile = "nightly.toml"; }),
       BuiltWith{true, true, false}, NoLists, RuleLine::Untimed},
      {"--json and --history in a build of neither: --json first",
       with({},
            [](HostOptions& o) {
              o.jsonFile = "top.json";
              o.historyFile = "counts.db";
            }),
       Nothing, NoJson, RuleLine::Alone},
  };
  std::set<const OptionRule*> reported;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OptionRule* rule = BrokenOptionRule(c.options, c.built);
    if (c.line == nullptr) {
      EXPECT_EQ(rule, nullptr) << rule->line;
      continue;
    }
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(std::string(rule->line), c.line);
    EXPECT_EQ(rule->form, c.form);
    EXPECT_EQ(rule->exitCode, 2) << "a host option that cannot be used";
    reported.insert(rule);
  }
  // Every rule of the table is one that some case above reports.
  for (const OptionRule& rule : OptionRules()) EXPECT_EQ(reported.count(&rule), 1u) << rule.line;
}

TEST(OptionRules, ThisBuildIsTheBuildTheTestsRunIn) {
  // The tests are built only with nlohmann-json and SQLite.
  EXPECT_TRUE(ThisBuild().json);
  EXPECT_TRUE(ThisBuild().history);
  HostOptions run;
  run.jsonFile = "top.json";
  run.historyFile = "counts.db";
  EXPECT_EQ(BrokenOptionRule(run), nullptr);
}

}  // namespace
}  // namespace drvn
