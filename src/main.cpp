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
#include "listing/json_list.h"
#include "platform/diagnostic_text.h"
#include "platform/diagnostics.h"
#include "platform/dos_name.h"
#include "platform/host_disk.h"
#include "platform/process_arguments.h"
#include "platform/run_end.h"
#include "platform/standard_streams.h"
#include "platform/terminal_session.h"

namespace {

// One line on standard error. Names from the BBS's files may hold any byte:
// control bytes are shown as \xNN, so a line can never move the cursor or
// change the terminal's colours.
void WriteDiagnostic(const std::string& line) {
  const std::string shown = "drvn: " + drvn::platform::EscapedText(line) + "\n";
  std::fputs(shown.c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace drvn;
  platform::OpenClosedStandardStreams();
  const platform::ProcessArguments arguments(argc, argv);
  HostOptions options;
  const std::vector<std::string> parameters = TakeHostOptions(arguments.Count(), arguments.Values(), options);
  if (!options.error.empty()) {
    std::fprintf(stderr, "drvn: %s\nTry 'drvn --help' for the options.\n",
                 platform::EscapedText(options.error).c_str());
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
    if (!options.htmlFile.empty()) {
      const int code = WriteDisplayPage(files, options.viewFile, options.htmlFile);
      for (const std::string& note : disk.Notes()) WriteDiagnostic(note);
      return code;
    }
    return ViewDisplayFile(files, options.viewFile, options.plain);
  }
  if (!options.jsonFile.empty() && !JsonListAvailable()) {
    std::fputs(
        "drvn: this drvn was built without JSON support (--json): build it again with nlohmann-json "
        "installed (apt-get install nlohmann-json3-dev)\n",
        stderr);
    return 2;
  }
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
  // Below the final screen, once the terminal is given back: what the disk
  // did of its own (a left-over temporary file removed), then the run's lines.
  for (const std::string& note : disk.Notes()) WriteDiagnostic(note);
  for (const std::string& line : diagnostics.Lines()) {
    WriteDiagnostic(line);
  }
  return exitCode;
}
