// --view: a display file shown on standard output as the BBS shows it to
// callers. On a terminal it stops a screen at a time and waits for keys, with
// the terminal's modes and signals taken for the while and given back at
// every end; anything else gets the whole file at once. With --html the file
// becomes a web page instead.
#include "driver/view_command.h"

#include <string>

#include "bbsdata/scheme.h"
#include "dosfiles/file_bytes.h"
#include "dosfiles/text_writer.h"
#include "host/host_output.h"
#include "host/local_time.h"
#include "host/terminal_session.h"
#include "listing/ansi_file.h"
#include "listing/caller_screen.h"
#include "listing/display_terminal.h"
#include "listing/html_page.h"
#include "terminal/run_end.h"
#include "values/diagnostic_text.h"

namespace drvn {
namespace {

// With no board to read SCHEME.DAT from, the colours a new board of the
// BBS's latest line starts with.
ColourScheme ViewScheme() { return DefaultColourScheme(BbsLayout::Line1x); }

// The name's rules without a board to ask: the sysop's window taken as on,
// the status lines the BBS's local screen shows while a caller is on.
constexpr bool SysopWindowOn = true;

// The file's name without the directories on its way.
std::string_view NameOf(std::string_view dosName) {
  const std::size_t separator = dosName.find_last_of("\\/:");
  return separator == std::string_view::npos ? dosName : dosName.substr(separator + 1);
}

// The line for standard error when the art is taller than is kept.
std::string CutLine(std::string_view dosName) { return std::string(dosName) + ": " + CutArtNotice(); }

// The display file's bytes, or the line for standard error that says why
// not: the host path and the operating system's reason (the drive letter
// that is not mapped, where the name never reached the host).
bool ReadDisplayFile(const platform::DosFiles& files, std::string_view dosName, std::string& bytes,
                     platform::Diagnostics& diagnostics) {
  const platform::DiskError error = platform::ReadWholeFile(files, dosName, bytes);
  if (!error) return true;
  std::string hostPath;
  if (error.reason.empty() || !files.Resolve(dosName, hostPath)) {
    diagnostics.Add("cannot read " + files.Explain(dosName, error));
  } else {
    diagnostics.Add("cannot read " + std::string(dosName) + " (" + files.disk().FullPath(hostPath) +
                    "): " + error.reason);
  }
  return false;
}

}  // namespace

int ViewDisplayFile(const platform::DosFiles& files, std::string_view dosName, bool plain,
                    platform::Diagnostics& diagnostics) {
  std::string bytes;
  if (!ReadDisplayFile(files, dosName, bytes, diagnostics)) return platform::ExitCode::ErrorReport;
  const ColourScheme scheme = ViewScheme();
  const DisplayRules rules = DisplayRulesForName(NameOf(dosName), SysopWindowOn);
  const auto toOutput = [](std::string_view text) { platform::WriteStandardOutput(text); };
  bool cut = false;
  if (plain || !platform::StandardOutputIsTerminal()) {
    WriteDisplayForTerminal(bytes, scheme, false, nullptr, toOutput, rules, &cut);
    if (cut) diagnostics.Add(CutLine(dosName));
    return platform::ExitCode::Done;
  }
  platform::TerminalSession session({.forcePlain = false, .noMouse = true, .streamed = true});
  DisplayPaging paging{session.Keys()};
  session.ScreenSize(paging.columns, paging.rows);
  int exitCode = platform::ExitCode::Done;
  try {
    WriteDisplayForTerminal(bytes, scheme, true, &paging, toOutput, rules, &cut);
  } catch (const platform::RunEnd& end) {
    // Ctrl-C: shown where the cursor stands, as the program's screens show it.
    exitCode = end.exitCode;
    platform::WriteStandardOutput(platform::TerminalReset() + "^C\r\n");
  }
  session.Finish("");
  if (cut) diagnostics.Add(CutLine(dosName));
  return exitCode;
}

int WriteDisplayForms(const platform::DosFiles& files, std::string_view dosName, std::string_view htmlFile,
                      std::string_view ansFile, platform::Diagnostics& diagnostics,
                      std::string& runtimeErrorLine) {
  std::string bytes;
  if (!ReadDisplayFile(files, dosName, bytes, diagnostics)) return platform::ExitCode::ErrorReport;
  // The forms are named after the file, without the directories on its way.
  const std::string_view name = NameOf(dosName);
  const ColourScheme scheme = ViewScheme();
  const DisplayRules rules = DisplayRulesForName(name, SysopWindowOn);
  if (NeedsCallerTerminal(bytes) && DrawOnCallerTerminal(bytes, scheme, rules).cut)
    diagnostics.Add(CutLine(dosName));
  const std::string written = platform::LocalTimeIso8601();
  try {
    if (!htmlFile.empty()) {
      platform::WriteHostFile(files.disk(), htmlFile,
                              HtmlPage(bytes, scheme, name, written.substr(0, 10), {}, rules));
    }
    if (!ansFile.empty()) {
      platform::WriteHostFile(files.disk(), ansFile, AnsiFile(bytes, scheme, {name, {}, written}, rules));
    }
  } catch (const platform::RunEnd& end) {
    if (!end.diagnostic.empty()) diagnostics.Add(end.diagnostic);
    runtimeErrorLine = end.runtimeErrorLine;
    return end.exitCode;
  }
  return platform::ExitCode::Done;
}

}  // namespace drvn
