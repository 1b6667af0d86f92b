// The run driver: start-up, the help test, the whole main sequence and the
// help screen.
#pragma once

#include <string>

#include "dosfiles/dos_name.h"
#include "driver/host_options.h"
#include "driver/switches.h"
#include "terminal/keyboard.h"
#include "values/diagnostics.h"

namespace drvn {

// What the host options choose for a run, taken off the command line into
// it directly (with none given the run is the DOS program's), and what main
// learns of the host for it. The options that are not the run's (--help,
// --view, --drive, ...) are main's business before the run starts.
struct RunOptions : HostOptions {
  // The run's time (ISO 8601): written into the other forms of the list,
  // stored with the history's run, and the day that --since and --new count
  // back from; the local time when empty.
  std::string writtenAt;
  // Every line for standard error is written after the time (a log): the
  // summary line then leaves its own time out.
  bool timedDiagnostics = false;
  // The size in cells of the terminal the page is drawn on; 0 when it is
  // not drawn on one.
  int terminalColumns = 0;
  int terminalRows = 0;
};

// Runs the main sequence over the command line, with every file reached
// through files and every key read from the keyboard; lines for standard
// error go to diagnostics. Returns on the normal end; every other end throws
// platform::RunEnd.
void RunDriver(const CommandLine& commandLine, const platform::DosFiles& files, platform::Keyboard& keyboard,
               platform::Diagnostics& diagnostics, const RunOptions& options = {});
[[noreturn]] void ShowHelp();

}  // namespace drvn
