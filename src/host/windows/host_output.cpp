// Standard output on Windows. A console takes the text as UTF-16, so its own
// code page never garbles a glyph; the colour sequences of --view need the
// console's terminal processing, on while the text is written. A file or a
// pipe takes the bytes unchanged.
#include "host/host_output.h"

#include <windows.h>

#include "host/windows/host_path.h"

namespace drvn::platform {

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void WriteStandardOutput(std::string_view bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(output, &mode) != 0) {
    const bool sequences = bytes.find('\x1b') != std::string_view::npos;
    if (sequences)
      SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    const std::wstring text = windows::WideName(bytes);
    DWORD written = 0;
    WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    if (sequences) SetConsoleMode(output, mode);
    return;
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    // A closed pipe: nothing more to show.
    if (WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) == 0 ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

}  // namespace drvn::platform
