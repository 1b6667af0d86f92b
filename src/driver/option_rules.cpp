// The rules the host options are held to before a run or --view starts.
#include "driver/option_rules.h"

#include "driver/lists_file.h"
#include "history/count_history.h"
#include "listing/json_list.h"
#include "terminal/run_end.h"

namespace drvn {
namespace {

// --runs and --file read the history and print it: no board is read, so
// what only a run or --view makes use of is refused rather than ignored.
bool HistoryQuery(const HostOptions& o) { return o.runs || !o.countsOf.empty(); }
bool RunsWithFile(const HostOptions& o, const BuiltWith&) { return o.runs && !o.countsOf.empty(); }
bool QueryWithoutHistory(const HostOptions& o, const BuiltWith&) {
  return HistoryQuery(o) && o.historyFile.empty();
}
bool QueryWithOthers(const HostOptions& o, const BuiltWith&) {
  return HistoryQuery(o) &&
         (o.view || !o.drives.empty() || o.layout || !o.htmlFile.empty() || !o.ansFile.empty() ||
          !o.outputFile.empty() || !o.excluded.empty() || o.sinceDays || o.newDays || o.keepUnvalidated ||
          o.plain || o.noMouse || o.quiet || o.switchesGiven);
}
bool QueryJsonToFile(const HostOptions& o, const BuiltWith&) {
  return HistoryQuery(o) && !o.jsonFile.empty() && o.jsonFile != "-";
}

// --view shows or converts one display file: what only a run makes of the
// board is refused rather than ignored.
bool ViewWithJsonOrExclude(const HostOptions& o, const BuiltWith&) {
  return o.view && (!o.jsonFile.empty() || !o.excluded.empty());
}
bool ViewWithHistory(const HostOptions& o, const BuiltWith&) {
  return o.view && (!o.historyFile.empty() || o.newDays);
}
bool ViewWithOutput(const HostOptions& o, const BuiltWith&) { return o.view && !o.outputFile.empty(); }
bool ViewWithUnvalidated(const HostOptions& o, const BuiltWith&) { return o.view && o.keepUnvalidated; }
bool ViewWithQuiet(const HostOptions& o, const BuiltWith&) { return o.view && o.quiet; }

// "-" names standard output only where nothing else is written there: a run
// would otherwise make a file named "-" beside the sysop's.
bool RunJsonToStandardOutput(const HostOptions& o, const BuiltWith&) {
  return !HistoryQuery(o) && !o.view && o.jsonFile == "-";
}

// --lists names every list and what the run holds to in its file: only
// --quiet goes beside it, so nothing given twice can disagree.
bool ListsWithOthers(const HostOptions& o, const BuiltWith&) {
  return !o.listsFile.empty() &&
         (o.view || HistoryQuery(o) || !o.drives.empty() || o.layout || !o.htmlFile.empty() ||
          !o.jsonFile.empty() || !o.ansFile.empty() || !o.outputFile.empty() || !o.excluded.empty() ||
          !o.historyFile.empty() || o.sinceDays || o.newDays || o.keepUnvalidated || o.plain || o.noMouse ||
          o.switchesGiven);
}
bool ListsNotBuilt(const HostOptions& o, const BuiltWith& built) {
  return !o.listsFile.empty() && !built.lists;
}

// A run that asks for a form this build cannot write.
bool JsonNotBuilt(const HostOptions& o, const BuiltWith& built) {
  return !o.view && !o.jsonFile.empty() && !built.json;
}
bool HistoryNotBuilt(const HostOptions& o, const BuiltWith& built) {
  return !o.view && !o.historyFile.empty() && !built.history;
}

constexpr OptionRule Rules[] = {
    {ListsWithOthers, RuleLine::Usage, platform::ExitCode::Usage,
     "--lists goes with --quiet alone: every other option of the run is a key of the lists file"},
    {ListsNotBuilt, RuleLine::Untimed, platform::ExitCode::Usage,
     "this drvn was built without toml++, so it reads no lists file (--lists): build it again with toml++ "
     "installed (apt-get install libtomlplusplus-dev)"},
    {RunsWithFile, RuleLine::Usage, platform::ExitCode::Usage, "--runs and --file go one at a time"},
    {QueryWithoutHistory, RuleLine::Usage, platform::ExitCode::Usage,
     "--runs and --file read a history: name it with --history FILE"},
    {QueryWithOthers, RuleLine::Usage, platform::ExitCode::Usage,
     "--runs and --file go with --history FILE and --json - alone: they read the history, no board"},
    {QueryJsonToFile, RuleLine::Usage, platform::ExitCode::Usage,
     "with --runs or --file, --json takes - alone: the JSON goes to standard output"},
    {ViewWithJsonOrExclude, RuleLine::Usage, platform::ExitCode::Usage,
     "--json and --exclude are for a run, not for --view"},
    {ViewWithHistory, RuleLine::Usage, platform::ExitCode::Usage,
     "--history, --since and --new are for a run, not for --view"},
    {ViewWithOutput, RuleLine::Usage, platform::ExitCode::Usage, "--output is for a run, not for --view"},
    {ViewWithUnvalidated, RuleLine::Usage, platform::ExitCode::Usage,
     "--unvalidated is for a run, not for --view"},
    {ViewWithQuiet, RuleLine::Usage, platform::ExitCode::Usage, "--quiet is for a run, not for --view"},
    {RunJsonToStandardOutput, RuleLine::Usage, platform::ExitCode::Usage,
     "--json - is for --runs and --file: a run writes its JSON to a file, e.g. --json top.json"},
    {JsonNotBuilt, RuleLine::Alone, platform::ExitCode::Usage,
     "this drvn was built without JSON support (--json): build it again with nlohmann-json installed "
     "(apt-get install nlohmann-json3-dev)"},
    {HistoryNotBuilt, RuleLine::Untimed, platform::ExitCode::Usage,
     "this drvn was built without SQLite, so it keeps no history (--history): build it again with SQLite "
     "installed (apt-get install libsqlite3-dev)"},
};

}  // namespace

BuiltWith ThisBuild() { return {JsonListAvailable(), HistoryAvailable(), ListsFileAvailable()}; }

std::span<const OptionRule> OptionRules() { return Rules; }

const OptionRule* BrokenOptionRule(const HostOptions& options, const BuiltWith& built) {
  for (const OptionRule& rule : Rules) {
    if (rule.broken(options, built)) return &rule;
  }
  return nullptr;
}

}  // namespace drvn
