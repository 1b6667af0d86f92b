// The ends of a run. Every way the program stops early (the help screen, the
// error report, the I/O-error stop, Ctrl-Break) throws one RunEnd carrying the
// exit code; main catches it, presents the final screen, gives the terminal
// back and returns the code. So every end is testable in-process.
#pragma once

#include <string>

namespace drvn::platform {

struct RunEnd {
  int exitCode = 0;
  // For the I/O-error stop only: the line "Runtime error N..." that is printed
  // after the final screen. Empty for every other end.
  std::string runtimeErrorLine;
  // For standard error: what failed, where and why (empty when there is
  // nothing to add to the screen).
  std::string diagnostic;
};

// Ends the run with the exit code.
[[noreturn]] void EndRun(int exitCode);

}  // namespace drvn::platform
