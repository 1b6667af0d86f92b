// Fuzzes the pipe-code text operations over any text of up to 255 bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/pipe_text.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 255));
  drvn::platform::ResetConsole();
  drvn::WritePipeText(text);
  const auto stripped = drvn::StripColourCodes(text);
  if (stripped.size() > text.size()) __builtin_trap();
  // Stripping what is already stripped of whole codes may only shorten it.
  if (drvn::StripColourCodes(stripped.view()).size() > stripped.size()) __builtin_trap();
  (void)drvn::UpperCaseText(text);
  return 0;
}
