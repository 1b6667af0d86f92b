// --runs and --file: the history of counts (--history) read back and
// printed, the stored runs or one file's counts over them, as text or (with
// --json -) as JSON. No board is read and no screen drawn.
#pragma once

#include <string>

#include "driver/host_options.h"
#include "values/diagnostics.h"

namespace drvn {

// What --runs or --file prints of the history: the text (or JSON) for
// standard output, or false when the history cannot be opened read-only or
// read, the line that says which file and why in diagnostics. What the open
// noticed on its way goes to diagnostics either way.
bool HistoryListing(const HostOptions& options, std::string& output, platform::Diagnostics& diagnostics);

// Writes HistoryListing's output to standard output. Returns the exit code:
// 0, or 1 when the history cannot be used (the history is all there is to
// this command, and no list was written: not HistoryNotUsable's "list
// written" end).
int ShowHistory(const HostOptions& options, platform::Diagnostics& diagnostics);

}  // namespace drvn
