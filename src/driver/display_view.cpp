// --view: a display file streamed to standard output as the BBS shows it to
// callers, pipe colours obeyed the way the program's own screens obey them.
#include "driver/display_view.h"

#include <cstdio>
#include <string>

#include "console/pipe_text.h"
#include "platform/cp437.h"
#include "platform/file_bytes.h"
#include "platform/host_output.h"

namespace drvn {

int ViewDisplayFile(const platform::DosFiles& files, std::string_view dosName, bool plain) {
  std::string bytes;
  if (const int error = platform::ReadWholeFile(files, dosName, bytes); error != 0) {
    std::fprintf(stderr, "drvn: cannot read %.*s (DOS error %d)\n", static_cast<int>(dosName.size()),
                 dosName.data(), error);
    return 1;
  }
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

}  // namespace drvn
