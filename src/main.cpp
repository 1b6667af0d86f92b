// drvn: lists a Renegade BBS's most downloaded files as a pipe-coded display
// file. main takes the host options off the command line, starts the
// terminal session, runs the driver and turns every end into an exit code.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "console/credits.h"
#include "driver/host_options.h"
#include "driver/run_driver.h"
#include "driver/switches.h"
#include "driver/view_command.h"
#include "history/count_history.h"
#include "listing/json_list.h"
#include "platform/diagnostic_text.h"
#include "platform/diagnostics.h"
#include "platform/dos_name.h"
#include "platform/host_disk.h"
#include "platform/host_output.h"
#include "platform/local_time.h"
#include "platform/process_arguments.h"
#include "platform/run_end.h"
#include "platform/standard_streams.h"
#include "platform/terminal_session.h"

namespace {

// One line on standard error. Names from the BBS's files may hold any byte:
// control bytes are shown as \xNN, so a line can never move the cursor or
// change the terminal's colours. In a log (standard error is no terminal)
// each line begins with the local time, so a log appended every night says
// which night failed.
void WriteDiagnostic(const std::string& line) {
  static const bool timed = !drvn::platform::StandardErrorIsTerminal();
  std::string shown = "drvn: ";
  if (timed) shown += drvn::platform::LocalTimeIso8601() + " ";
  shown += drvn::platform::EscapedText(line);
  shown += '\n';
  std::fputs(shown.c_str(), stderr);
}

void WriteDiagnostics(const drvn::platform::Diagnostics& diagnostics) {
  for (const std::string& line : diagnostics.Lines()) WriteDiagnostic(line);
}

// A host-option error: the line, the hint to the usage, exit code 2.
int OptionError(const std::string& line) {
  WriteDiagnostic(line);
  std::fputs("Try 'drvn --help' for the options.\n", stderr);
  return drvn::platform::ExitCode::Usage;
}

// --drive X=DIR with a DIR that is not a directory would make every name on
// the drive fail later, each with its own puzzling line: said at once.
std::string DriveDirectoryFault(drvn::platform::Disk& disk, char letter, const std::string& directory) {
  const drvn::platform::FileAttributes found = disk.Attributes(directory, /*followLinks=*/true);
  if (found.directory) return {};
  std::string line = "--drive ";
  line += letter;
  line += "=" + directory + ": " + disk.FullPath(directory);
  if (found.exists) return line + " is not a directory";
  return line + (found.reason.empty() ? std::string(" does not exist") : ": " + found.reason);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace drvn;
  platform::OpenClosedStandardStreams();
  const platform::ProcessArguments arguments(argc, argv);
  HostOptions options;
  const std::vector<std::string> parameters = TakeHostOptions(arguments.Count(), arguments.Values(), options);
  if (!options.error.empty()) return OptionError(options.error);
  RunOptions runOptions;
  runOptions.layout = options.layout;
  if (options.help) {
    std::fputs(HostUsage().c_str(), stdout);
    return platform::ExitCode::Done;
  }
  if (options.version) {
    std::printf("drvn %s\n", credits::Version);
    return platform::ExitCode::Done;
  }
  platform::DriveMap drives;
  platform::MapHostDrives(drives);
  for (const auto& [letter, directory] : options.drives) {
    drives.Map(letter, directory);
  }
  platform::HostDisk disk;
  for (const auto& [letter, directory] : options.drives) {
    if (const std::string fault = DriveDirectoryFault(disk, letter, directory); !fault.empty())
      return OptionError(fault);
  }
  const platform::DosFiles files(disk, drives);
  if (options.view) {
    if (!options.jsonFile.empty() || !options.exclude.empty()) {
      return OptionError("--json and --exclude are for a run, not for --view");
    }
    if (!options.historyFile.empty() || options.newDays) {
      return OptionError("--history, --since and --new are for a run, not for --view");
    }
    if (!options.outputFile.empty()) return OptionError("--output is for a run, not for --view");
    if (options.unvalidated) return OptionError("--unvalidated is for a run, not for --view");
    platform::Diagnostics diagnostics;
    int exitCode = platform::ExitCode::Done;
    if (!options.htmlFile.empty() || !options.ansFile.empty()) {
      std::string runtimeErrorLine;
      exitCode = WriteDisplayForms(files, options.viewFile, options.htmlFile, options.ansFile, diagnostics,
                                   runtimeErrorLine);
      for (const std::string& note : disk.Notes()) WriteDiagnostic(note);
      WriteDiagnostics(diagnostics);
      if (!runtimeErrorLine.empty())
        std::fprintf(stderr, "%s\n", platform::EscapedText(runtimeErrorLine).c_str());
      return exitCode;
    }
    exitCode = ViewDisplayFile(files, options.viewFile, options.plain, diagnostics);
    WriteDiagnostics(diagnostics);
    return exitCode;
  }
  if (!options.jsonFile.empty() && !JsonListAvailable()) {
    WriteDiagnostic(
        "this drvn was built without JSON support (--json): build it again with nlohmann-json "
        "installed (apt-get install nlohmann-json3-dev)");
    return platform::ExitCode::Usage;
  }
  if (!options.historyFile.empty() && !HistoryAvailable()) {
    std::fputs(
        "drvn: this drvn was built without SQLite, so it keeps no history (--history): build it again with "
        "SQLite installed (apt-get install libsqlite3-dev)\n",
        stderr);
    return platform::ExitCode::Usage;
  }
  runOptions.historyFile = options.historyFile;
  runOptions.sinceDays = options.sinceDays;
  runOptions.newDays = options.newDays;
  runOptions.htmlFile = options.htmlFile;
  runOptions.jsonFile = options.jsonFile;
  runOptions.outputFile = options.outputFile;
  runOptions.ansFile = options.ansFile;
  runOptions.excluded = options.exclude;
  runOptions.keepUnvalidated = options.unvalidated;
  runOptions.timedDiagnostics = !platform::StandardErrorIsTerminal();

  const CommandLine commandLine{parameters};
  platform::Diagnostics diagnostics;
  platform::TerminalSession session({options.plain, options.noMouse});
  if (session.TerminalOutput()) session.ScreenSize(runOptions.terminalColumns, runOptions.terminalRows);
  int exitCode = platform::ExitCode::Done;
  std::string runtimeErrorLine;
  try {
    RunDriver(commandLine, files, session.Keys(), diagnostics, runOptions);
  } catch (const platform::RunEnd& end) {
    exitCode = end.exitCode;
    runtimeErrorLine = end.runtimeErrorLine;
    if (!end.diagnostic.empty()) diagnostics.Add(end.diagnostic);
  } catch (const std::exception& failure) {
    // Not an end the program knows: keep the sysop's files and terminal whole.
    exitCode = platform::ExitCode::ErrorReport;
    runtimeErrorLine = std::string("drvn: internal error: ") + failure.what();
  }
  // The line names a file: shown as every line of ours shows names.
  session.Finish(platform::EscapedText(runtimeErrorLine));
  // Below the final screen, once the terminal is given back: what the disk
  // did of its own (a left-over temporary file removed), then the run's lines.
  for (const std::string& note : disk.Notes()) WriteDiagnostic(note);
  WriteDiagnostics(diagnostics);
  return exitCode;
}
