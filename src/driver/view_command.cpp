// --view: a display file shown on standard output as the BBS shows it to
// callers. On a terminal it stops a screen at a time and waits for keys, with
// the terminal's modes and signals taken for the while and given back at
// every end; anything else gets the whole file at once. With --html the file
// becomes a web page instead.
#include "driver/view_command.h"

#include <cstdio>
#include <string>

#include "listing/display_terminal.h"
#include "listing/html_page.h"
#include "platform/diagnostic_text.h"
#include "platform/file_bytes.h"
#include "platform/host_output.h"
#include "platform/local_time.h"
#include "platform/run_end.h"
#include "platform/terminal_session.h"
#include "platform/text_writer.h"

namespace drvn {
namespace {

// A line on standard error; the names in it shown as every line of ours
// shows them, control bytes escaped.
void WriteErrorLine(const std::string& line) {
  std::fputs((platform::EscapedText(line) + "\n").c_str(), stderr);
}

// The display file's bytes, or the line on standard error that says why not.
bool ReadDisplayFile(const platform::DosFiles& files, std::string_view dosName, std::string& bytes) {
  if (const platform::DiskError error = platform::ReadWholeFile(files, dosName, bytes)) {
    WriteErrorLine("drvn: cannot read " + std::string(dosName) + " (DOS error " + std::to_string(error.code) +
                   ")");
    return false;
  }
  return true;
}

}  // namespace

int ViewDisplayFile(const platform::DosFiles& files, std::string_view dosName, bool plain) {
  std::string bytes;
  if (!ReadDisplayFile(files, dosName, bytes)) return 1;
  const auto toOutput = [](std::string_view text) { platform::WriteStandardOutput(text); };
  if (plain || !platform::StandardOutputIsTerminal()) {
    WriteDisplayForTerminal(bytes, false, nullptr, toOutput);
    return 0;
  }
  platform::TerminalSession session({.forcePlain = false, .noMouse = true, .streamed = true});
  DisplayPaging paging{session.Keys()};
  session.ScreenSize(paging.columns, paging.rows);
  int exitCode = 0;
  try {
    WriteDisplayForTerminal(bytes, true, &paging, toOutput);
  } catch (const platform::RunEnd& end) {
    // Ctrl-C: shown where the cursor stands, as the program's screens show it.
    exitCode = end.exitCode;
    platform::WriteStandardOutput(platform::TerminalReset() + "^C\r\n");
  }
  session.Finish("");
  return exitCode;
}

int WriteDisplayPage(const platform::DosFiles& files, std::string_view dosName, std::string_view htmlFile) {
  std::string bytes;
  if (!ReadDisplayFile(files, dosName, bytes)) return 1;
  // The page is named after the file, without the directories on its way.
  const std::size_t separator = dosName.find_last_of("\\/:");
  const std::string_view name = separator == std::string_view::npos ? dosName : dosName.substr(separator + 1);
  try {
    platform::WriteHostFile(files.disk(), htmlFile,
                            HtmlPage(bytes, name, platform::LocalTimeIso8601().substr(0, 10)));
  } catch (const platform::RunEnd& end) {
    if (!end.diagnostic.empty()) WriteErrorLine("drvn: " + end.diagnostic);
    WriteErrorLine(end.runtimeErrorLine);
    return end.exitCode;
  }
  return 0;
}

}  // namespace drvn
