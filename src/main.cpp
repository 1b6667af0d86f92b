// drvn: lists a Renegade BBS's most downloaded files as a pipe-coded display
// file. main takes the host options off the command line, starts the
// terminal session, runs the driver and turns every end into an exit code.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "console/credits.h"
#include "dosfiles/dos_name.h"
#include "dosfiles/file_bytes.h"
#include "driver/history_command.h"
#include "driver/host_options.h"
#include "driver/lists_file.h"
#include "driver/lists_run.h"
#include "driver/option_rules.h"
#include "driver/run_driver.h"
#include "driver/switches.h"
#include "driver/view_command.h"
#include "host/host_disk.h"
#include "host/host_output.h"
#include "host/local_time.h"
#include "host/process_arguments.h"
#include "host/standard_streams.h"
#include "host/terminal_session.h"
#include "terminal/run_end.h"
#include "values/diagnostic_text.h"
#include "values/diagnostics.h"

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

constexpr const char* UsageHint = "Try 'drvn --help' for the options.\n";

// A host-option error: the line, the hint to the usage, exit code 2.
int OptionError(const std::string& line) {
  WriteDiagnostic(line);
  std::fputs(UsageHint, stderr);
  return drvn::platform::ExitCode::Usage;
}

// A rule of the host options broken: its line written as the rule says.
int RuleBroken(const drvn::OptionRule& rule) {
  if (rule.form == drvn::RuleLine::Untimed) {
    std::fprintf(stderr, "drvn: %s\n", rule.line);
  } else {
    WriteDiagnostic(rule.line);
  }
  if (rule.form == drvn::RuleLine::Usage) std::fputs(UsageHint, stderr);
  return rule.exitCode;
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

// --lists FILE: the file read and held to what a run can make, its drives
// mapped. A fault of the file is its line and the usage error's exit code,
// as a host option that cannot be used; so is what this build cannot make.
int ReadLists(drvn::platform::Disk& disk, drvn::platform::DriveMap& drives, const drvn::HostOptions& options,
              drvn::ListsFile& lists) {
  using namespace drvn;
  if (const OptionRule* rule = BrokenOptionRule(options)) return RuleBroken(*rule);
  std::string text;
  const platform::DosFiles hostFiles(disk, drives);
  if (const platform::DiskError error = platform::ReadWholeFile(hostFiles, options.listsFile, text)) {
    WriteDiagnostic("--lists " + hostFiles.Explain(options.listsFile, error));
    return platform::ExitCode::Usage;
  }
  std::string fault;
  if (!ParseListsFile(text, options.listsFile, lists, fault)) {
    WriteDiagnostic(fault);
    return platform::ExitCode::Usage;
  }
  for (const auto& [letter, directory] : lists.drives) {
    if (std::string driveFault = DriveDirectoryFault(disk, letter, directory); !driveFault.empty()) {
      WriteDiagnostic(options.listsFile + ": drive." + driveFault.substr(std::string("--drive ").size()));
      return platform::ExitCode::Usage;
    }
    drives.Map(letter, directory);
  }
  // What each list asks of the build, as its own run's options would.
  for (const ListEntry& entry : lists.lists) {
    HostOptions asked;
    asked.historyFile = lists.historyFile;
    asked.jsonFile = entry.jsonFile;
    if (const OptionRule* rule = BrokenOptionRule(asked)) return RuleBroken(*rule);
  }
  return platform::ExitCode::Done;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace drvn;
  platform::OpenClosedStandardStreams();
  const platform::ProcessArguments arguments(argc, argv);
  RunOptions options;
  const std::vector<std::string> parameters = TakeHostOptions(arguments.Count(), arguments.Values(), options);
  if (!options.error.empty()) return OptionError(options.error);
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
  ListsFile lists;
  if (!options.listsFile.empty()) {
    if (const int exitCode = ReadLists(disk, drives, options, lists); exitCode != platform::ExitCode::Done)
      return exitCode;
  }
  const platform::DosFiles files(disk, drives);
  if (const OptionRule* rule = BrokenOptionRule(options)) return RuleBroken(*rule);
  if (options.runs || !options.countsOf.empty()) {
    platform::Diagnostics diagnostics;
    const int exitCode = ShowHistory(options, diagnostics);
    WriteDiagnostics(diagnostics);
    return exitCode;
  }
  if (options.view) {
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
  options.timedDiagnostics = !platform::StandardErrorIsTerminal();

  const CommandLine commandLine{parameters};
  // The help screen is what a run without parameters or with /? is for: it
  // is shown whatever --quiet says. A lists file's own quiet is the run's.
  if (options.listsFile.empty() && (ParamCount(commandLine) == 0 || HasSwitch(commandLine, '?')))
    options.quiet = false;
  if (lists.quiet) options.quiet = true;
  platform::Diagnostics diagnostics;
  platform::TerminalSession session(
      {.forcePlain = options.plain, .noMouse = options.noMouse, .quiet = options.quiet});
  if (session.TerminalOutput()) session.ScreenSize(options.terminalColumns, options.terminalRows);
  int exitCode = platform::ExitCode::Done;
  std::string runtimeErrorLine;
  try {
    if (!options.listsFile.empty()) {
      RunLists(lists, files, session.Keys(), diagnostics, options);
    } else {
      RunDriver(commandLine, files, session.Keys(), diagnostics, options);
    }
  } catch (const platform::RunEnd& end) {
    exitCode = end.exitCode;
    runtimeErrorLine = end.runtimeErrorLine;
    // With no screen, the error report's message is the log's line.
    if (options.quiet && !end.message.empty()) diagnostics.Add(end.message);
    if (!end.diagnostic.empty()) diagnostics.Add(end.diagnostic);
  } catch (const std::exception& failure) {
    // Not an end the program knows: keep the sysop's files and terminal whole.
    exitCode = platform::ExitCode::ErrorReport;
    runtimeErrorLine = std::string("drvn: internal error: ") + failure.what();
  }
  // The line names a file: shown as every line of ours shows names. With no
  // screen it goes where the run's other lines go.
  session.Finish(options.quiet ? std::string() : platform::EscapedText(runtimeErrorLine));
  if (options.quiet && !runtimeErrorLine.empty()) {
    constexpr std::string_view Ours = "drvn: ";
    diagnostics.Add(runtimeErrorLine.starts_with(Ours) ? runtimeErrorLine.substr(Ours.size())
                                                       : runtimeErrorLine);
  }
  // Below the final screen, once the terminal is given back: what the disk
  // did of its own (a left-over temporary file removed), then the run's lines.
  for (const std::string& note : disk.Notes()) WriteDiagnostic(note);
  WriteDiagnostics(diagnostics);
  return exitCode;
}
