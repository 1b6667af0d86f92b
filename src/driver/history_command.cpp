// --runs and --file: the history opened read-only, through the same checks
// a run's open makes (the files' owner and mode, the held directory, the
// schema, every page), queried, and printed.
#include "driver/history_command.h"

#include <vector>

#include "history/count_history.h"
#include "history/history_report.h"
#include "host/host_output.h"
#include "terminal/run_end.h"

namespace drvn {

bool HistoryListing(const HostOptions& options, std::string& output, platform::Diagnostics& diagnostics) {
  output.clear();
  CountHistory history(options.historyFile);
  const bool json = !options.jsonFile.empty();
  bool read = history.Open(CountHistory::Access::ReadOnly);
  if (read && options.runs) {
    std::vector<RunSummary> runs;
    read = history.RunSummaries(runs);
    if (read) output = json ? RunsJson(runs) : RunsText(runs);
  } else if (read) {
    std::vector<FileOverRuns> files;
    read = history.FileCounts(options.countsOf, files);
    if (read)
      output = json ? FileCountsJson(options.countsOf, files) : FileCountsText(options.countsOf, files);
  }
  for (std::string& note : history.TakeNotes()) diagnostics.Add(std::move(note));
  if (!read) diagnostics.Add(history.Error());
  return read;
}

int ShowHistory(const HostOptions& options, platform::Diagnostics& diagnostics) {
  std::string output;
  if (!HistoryListing(options, output, diagnostics)) return platform::ExitCode::ErrorReport;
  platform::WriteStandardOutput(output);
  return platform::ExitCode::Done;
}

}  // namespace drvn
