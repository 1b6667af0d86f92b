// Standard output on a POSIX host.
#include "host/host_output.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/posix/write_all.h"

namespace drvn::platform {

bool StandardOutputIsTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void WriteStandardOutput(std::string_view bytes) {
  // A closed pipe: nothing more to show.
  [[maybe_unused]] const int failure = posix::WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace drvn::platform
