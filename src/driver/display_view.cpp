// --view: a display file shown on standard output as the BBS shows it to
// callers. On a terminal it stops a screen at a time and waits for keys, with
// the terminal's modes and signals taken for the while and given back at
// every end; anything else gets the whole file at once.
#include "driver/display_view.h"

#include <cstdio>
#include <string>

#include "driver/display_file.h"
#include "platform/file_bytes.h"
#include "platform/host_output.h"
#include "platform/run_end.h"
#include "platform/terminal_session.h"

namespace drvn {

int ViewDisplayFile(const platform::DosFiles& files, std::string_view dosName, bool plain) {
  std::string bytes;
  if (const int error = platform::ReadWholeFile(files, dosName, bytes); error != 0) {
    std::fprintf(stderr, "drvn: cannot read %.*s (DOS error %d)\n", static_cast<int>(dosName.size()),
                 dosName.data(), error);
    return 1;
  }
  const auto toOutput = [](std::string_view text) { platform::WriteStandardOutput(text); };
  if (plain || !platform::StandardOutputIsTerminal()) {
    WriteDisplayFile(bytes, false, nullptr, toOutput);
    return 0;
  }
  platform::TerminalSession session({.forcePlain = false, .noMouse = true, .streamed = true});
  DisplayPaging paging{session.Keys()};
  session.ScreenSize(paging.columns, paging.rows);
  int exitCode = 0;
  try {
    WriteDisplayFile(bytes, true, &paging, toOutput);
  } catch (const platform::RunEnd& end) {
    // Ctrl-C: shown where the cursor stands, as the program's screens show it.
    exitCode = end.exitCode;
    platform::WriteStandardOutput(platform::TerminalReset() + "^C\r\n");
  }
  session.Finish("");
  return exitCode;
}

}  // namespace drvn
