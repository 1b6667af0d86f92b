// --view: a display file streamed to standard output as the BBS shows it to
// callers, pipe colours obeyed the way the program's own screens obey them.
#include "driver/display_view.h"

#include <cstdio>
#include <string>

#include "console/pipe_text.h"
#include "listing/html_page.h"
#include "platform/cp437.h"
#include "platform/file_bytes.h"
#include "platform/host_output.h"
#include "platform/local_time.h"
#include "platform/run_end.h"
#include "platform/text_writer.h"

namespace drvn {
namespace {

// The display file's bytes, or the line on standard error that says why not.
bool ReadDisplayFile(const platform::DosFiles& files, std::string_view dosName, std::string& bytes) {
  if (const int error = platform::ReadWholeFile(files, dosName, bytes); error != 0) {
    std::fprintf(stderr, "drvn: cannot read %.*s (DOS error %d)\n", static_cast<int>(dosName.size()),
                 dosName.data(), error);
    return false;
  }
  return true;
}

}  // namespace

int ViewDisplayFile(const platform::DosFiles& files, std::string_view dosName, bool plain) {
  std::string bytes;
  if (!ReadDisplayFile(files, dosName, bytes)) return 1;
  const bool colours = !plain && platform::StandardOutputIsTerminal();
  std::string out;
  out.reserve(bytes.size() * 2);
  std::uint8_t attribute = 0x07;  // callers start in light grey on black
  int shown = -1;
  for (std::size_t p = 0; p < bytes.size();) {
    const auto ch = static_cast<std::uint8_t>(bytes[p]);
    if (ch == 0x1A) break;  // the end of a DOS text file
    if (ch == '|') {
      attribute = ApplyPipeCode(attribute, std::string_view(bytes).substr(p + 1, 2));
      p += 3;
      continue;
    }
    ++p;
    if (ch == '\r') {
      if (colours) out += '\r';
      continue;
    }
    if (ch == '\n') {
      out += '\n';
      continue;
    }
    if (colours && attribute != shown) {
      out += platform::TerminalAttribute(attribute);
      shown = attribute;
    }
    platform::AppendCp437Glyph(out, ch);
  }
  if (colours) out += platform::TerminalReset();
  if (!out.empty() && out.back() != '\n') out += '\n';
  platform::WriteStandardOutput(out);
  return 0;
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
    if (!end.diagnostic.empty()) std::fprintf(stderr, "drvn: %s\n", end.diagnostic.c_str());
    std::fprintf(stderr, "%s\n", end.runtimeErrorLine.c_str());
    return end.exitCode;
  }
  return 0;
}

}  // namespace drvn
