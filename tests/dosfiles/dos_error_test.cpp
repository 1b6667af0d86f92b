// The I/O-error stop: the exit code and the last line it ends the run with.
#include "dosfiles/dos_error.h"

#include <gtest/gtest.h>

#include "support/dos_file_fixture.h"
#include "terminal/run_end.h"

namespace drvn::platform {
namespace {

using drvn::testing::CatchRunEnd;

TEST(IoErrorStopLine, NamesTheNumberItsMeaningAndTheFile) {
  struct Case {
    int error;
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {2, "C:\\RG\\DATA\\GAMES.DIR", "Runtime error 2: file not found (C:\\RG\\DATA\\GAMES.DIR)"},
      {3, "X", "Runtime error 3: path not found (X)"},
      {4, "X", "Runtime error 4: too many open files (X)"},
      {5, "X", "Runtime error 5: access denied (X)"},
      {100, "X", "Runtime error 100: read past the end of a file (X)"},
      {101, "X", "Runtime error 101: disk write error (X)"},
      {106, "X", "Runtime error 106: invalid number in a text file (X)"},
      {7, "X", "Runtime error 7 (X)"},  // a number without a meaning here
      {103, "X", "Runtime error 103 (X)"},
      {101, "", "Runtime error 101"},  // no name, no meaning either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const RunEnd end = CatchRunEnd([&] { IoErrorStop(c.error, c.name); });
    EXPECT_EQ(end.exitCode, c.error);
    EXPECT_EQ(end.runtimeErrorLine, c.line);
  }
}

}  // namespace
}  // namespace drvn::platform
