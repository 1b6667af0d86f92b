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
#include "platform/diagnostics.h"
#include "platform/dos_name.h"
#include "platform/host_disk.h"
#include "platform/process_arguments.h"
#include "platform/run_end.h"
#include "platform/terminal_session.h"

namespace {

// One line on standard error. Names from the BBS's files may hold any byte:
// control bytes are shown as \xNN, so a line can never move the cursor or
// change the terminal's colours.
void WriteDiagnostic(const std::string& line) {
  std::string shown = "drvn: ";
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  shown += '\n';
  std::fputs(shown.c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace drvn;
  const platform::ProcessArguments arguments(argc, argv);
  HostOptions options;
  const std::vector<std::string> parameters = TakeHostOptions(arguments.Count(), arguments.Values(), options);
  if (!options.error.empty()) {
    std::fprintf(stderr, "drvn: %s\nTry 'drvn --help' for the options.\n", options.error.c_str());
    return 2;
  }
  RunOptions runOptions;
  runOptions.layout = options.layout;
  if (options.help) {
    std::fputs(HostUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("drvn %s\n", credits::Version);
    return 0;
  }
  platform::DriveMap drives;
  platform::MapHostDrives(drives);
  for (const auto& [letter, directory] : options.drives) {
    drives.Map(letter, directory);
  }
  platform::HostDisk disk;
  const platform::DosFiles files(disk, drives);
  if (options.view) {
    if (!options.jsonFile.empty() || !options.exclude.empty()) {
      std::fputs(
          "drvn: --json and --exclude are for a run, not for --view\nTry 'drvn --help' for the options.\n",
          stderr);
      return 2;
    }
    if (!options.historyFile.empty() || options.newDays) {
      std::fputs(
          "drvn: --history, --since and --new are for a run, not for --view\nTry 'drvn --help' for the "
          "options.\n",
          stderr);
      return 2;
    }
    if (!options.htmlFile.empty()) return WriteDisplayPage(files, options.viewFile, options.htmlFile);
    return ViewDisplayFile(files, options.viewFile, options.plain);
  }
  if (!options.jsonFile.empty() && !JsonListAvailable()) {
    std::fputs(
        "drvn: this drvn was built without JSON support (--json): build it again with nlohmann-json "
        "installed (apt-get install nlohmann-json3-dev)\n",
        stderr);
    return 2;
  }
  if (!options.historyFile.empty() && !HistoryAvailable()) {
    std::fputs(
        "drvn: this drvn was built without SQLite, so it keeps no history (--history): build it again with "
        "SQLite installed (apt-get install libsqlite3-dev)\n",
        stderr);
    return 2;
  }
  runOptions.historyFile = options.historyFile;
  runOptions.sinceDays = options.sinceDays;
  runOptions.newDays = options.newDays;
  runOptions.htmlFile = options.htmlFile;
  runOptions.jsonFile = options.jsonFile;
  runOptions.excluded = options.exclude;

  const CommandLine commandLine{parameters};
  platform::Diagnostics diagnostics;
  platform::TerminalSession session({options.plain, options.noMouse});
  int exitCode = 0;
  std::string runtimeErrorLine;
  try {
    RunDriver(commandLine, files, session.Keys(), diagnostics, runOptions);
  } catch (const platform::RunEnd& end) {
    exitCode = end.exitCode;
    runtimeErrorLine = end.runtimeErrorLine;
    if (!end.diagnostic.empty()) diagnostics.Add(end.diagnostic);
  } catch (const std::exception& failure) {
    // Not an end the program knows: keep the sysop's files and terminal whole.
    exitCode = 1;
    runtimeErrorLine = std::string("drvn: internal error: ") + failure.what();
  }
  session.Finish(runtimeErrorLine);
  // Below the final screen, once the terminal is given back.
  for (const std::string& line : diagnostics.Lines()) {
    WriteDiagnostic(line);
  }
  return exitCode;
}
