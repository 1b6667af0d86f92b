// The ends of a run. Every way the program stops early (the help screen, the
// error report, the I/O-error stop, Ctrl-Break) throws one RunEnd carrying the
// exit code; main catches it, presents the final screen, gives the terminal
// back and returns the code. So every end is testable in-process.
#pragma once

#include <string>

namespace drvn::platform {

// The exit codes of the ends other than the I/O-error stop, which ends with
// the DOS error number itself (dos_error.h): what a scheduled run's wrapper
// tells the outcomes apart by.
namespace ExitCode {
constexpr int Done = 0;         // the list written; --help or --version shown
constexpr int ErrorReport = 1;  // the message is on the screen, or in the log
constexpr int Usage = 2;        // the help screen, a host option that cannot be used
// The list (and --html, --json, --ans) written, but the history (--history)
// could not be opened or stored. 9 because no other end has it: the
// I/O-error stop ends with 2 to 5, 100, 101, 103 or 106 (the hosts' errors
// mapped in posix/ and windows/host_disk.cpp; a temporary name taken every
// time, 80, is stopped as 5), and 9 is none of the Pascal run-time's errors
// the DOS program could end with either (DOS errors 1 to 6, 12 and 15 to 18;
// 100 to 106, 150 to 162, 200 to 217). So "list written, no history" is
// never read as "Runtime error 3: path not found", no list written.
constexpr int HistoryNotUsable = 9;
constexpr int Stopped = 255;  // Ctrl-C or Ctrl-Break
}  // namespace ExitCode

struct RunEnd {
  int exitCode = 0;
  // For the I/O-error stop only: the line "Runtime error N..." that is printed
  // after the final screen. Empty for every other end.
  std::string runtimeErrorLine;
  // For standard error: what failed, where and why (empty when there is
  // nothing to add to the screen).
  std::string diagnostic;
  // For the error report only: its message, which a run that draws no
  // screen (--quiet) writes as a line of its own.
  std::string message;
};

// Ends the run with the exit code.
[[noreturn]] void EndRun(int exitCode);

}  // namespace drvn::platform
