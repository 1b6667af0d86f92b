// Standard output and whole-file reads for the streaming jobs.
#include "platform/host_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/terminal_presenter.h"

namespace drvn::platform {

bool StandardOutputIsTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

void WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed pipe: nothing more to show
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string TerminalAttribute(unsigned char attribute) { return TerminalPresenter::AttributeSgr(attribute); }
std::string TerminalReset() { return "\x1b[0m"; }

}  // namespace drvn::platform
