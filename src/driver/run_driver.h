// The run driver: start-up, the help test, the whole main sequence and the
// help screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "driver/switches.h"
#include "platform/diagnostics.h"
#include "platform/dos_name.h"
#include "platform/keyboard.h"

namespace drvn {

// What the host options choose for a run. With none given the run is the
// DOS program's.
struct RunOptions {
  std::optional<BbsLayout> layout;  // --layout: read the files in this layout
  // Host paths of the other forms of the list, written after the list file
  // (none when empty): --html, the list as a web page; --json, the table;
  // --ans, the list as an ANSI file.
  std::string htmlFile;
  std::string jsonFile;
  std::string ansFile;
  // --output: the host path the list file is written to instead of the one
  // the configuration names (none when empty).
  std::string outputFile;
  std::vector<std::string> excluded;  // --exclude: DOS wildcard patterns of file names
  // --history: the host path of the history's database (none when empty);
  // --since: rank by the downloads gained since a run that many days old;
  // --new: only the files uploaded in the last that many days.
  std::string historyFile;
  std::optional<int> sinceDays;
  std::optional<int> newDays;
  // --unvalidated: files not yet validated are listed too; without it they
  // are left out of every list (the history still keeps their counts).
  bool keepUnvalidated = false;
  // The run's time (ISO 8601): written into those files, stored with the
  // history's run, and the day that --since and --new count back from; the
  // local time when empty.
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
