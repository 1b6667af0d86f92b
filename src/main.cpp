// drvn: lists a Renegade BBS's most downloaded files as a pipe-coded display
// file. main takes the host options off the command line, starts the
// terminal session, runs the driver and turns every end into an exit code.
#include <cstdio>
#include <exception>
#include <string>

#include "driver/display_view.h"
#include "driver/run_driver.h"
#include "driver/switches.h"
#include "platform/dos_file.h"
#include "platform/host_options.h"
#include "platform/run_end.h"
#include "platform/terminal_session.h"

int main(int argc, char** argv) {
  using namespace drvn;
  platform::HostOptions options;
  const std::string commandTail = platform::TakeHostOptions(argc, argv, options);
  if (!options.error.empty()) {
    std::fprintf(stderr, "drvn: %s\nTry 'drvn --help' for the options.\n", options.error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(platform::HostUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("drvn %s\n", DRVN_VERSION_TEXT);
    return 0;
  }
  for (const auto& [letter, directory] : options.drives) {
    platform::MapDrive(letter, directory);
  }
  if (options.view) {
    return ViewDisplayFile(options.viewFile, options.plain);
  }

  SetParameters(SplitCommandLine(commandTail));
  platform::TerminalSession session({options.plain, options.noMouse});
  int exitCode = 0;
  std::string runtimeErrorLine;
  try {
    RunDriver(session.Keys());
  } catch (const platform::RunEnd& end) {
    exitCode = end.exitCode;
    runtimeErrorLine = end.runtimeErrorLine;
  } catch (const std::exception& failure) {
    // Not an end the program knows: keep the sysop's files and terminal whole.
    exitCode = 1;
    runtimeErrorLine = std::string("drvn: internal error: ") + failure.what();
  }
  if (exitCode != 0) {
    platform::DiscardPendingFiles();
  }
  session.Finish(runtimeErrorLine);
  return exitCode;
}
