// The history read back for the sysop (--runs, --file): the stored runs and
// one file's counts over them, as aligned text for a terminal or a log, or
// as JSON for a script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "history/count_history.h"

namespace drvn {

// One line a run, under a line of column names: RUN, AT (as stored), NEW
// (files first stored with it), CHANGED (counts of known files it stored),
// BASES (the bases those counts are in). A history of no run says so.
std::string RunsText(const std::vector<RunSummary>& runs);
// {"runs": [{"run", "at", "new", "changed", "bases"}, ...]}
std::string RunsJson(const std::vector<RunSummary>& runs);

// For each file of the name: a line naming it, its base and its upload
// date, then one line a run from its first stored count on: RUN, AT,
// COUNT (the last stored at or before the run) and GAINED (since the run
// above; none on the first). Files are apart by a blank line; a name the
// history does not know says so.
std::string FileCountsText(std::string_view name, const std::vector<FileOverRuns>& files);
// {"file": NAME, "files": [{"base", "name", "uploaded" (YYYY-MM-DD or
// null), "runs": [{"run", "at", "count", "stored"}, ...]}, ...]}
std::string FileCountsJson(std::string_view name, const std::vector<FileOverRuns>& files);

}  // namespace drvn
