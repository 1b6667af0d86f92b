// Fuzzes the switch questions over any command line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/switches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view tail(reinterpret_cast<const char*>(data), size);
  const drvn::CommandLine line = drvn::SplitCommandLine(tail);
  for (std::uint8_t letter : {'c', 'C', 'f', 'n', 'd', 'e', 's', 'm', '5', '?', '['}) {
    const auto value = drvn::SwitchValue(line, letter);
    if (value.size() > 255) __builtin_trap();
    (void)drvn::HasSwitch(line, letter);
    (void)drvn::ColourText(value.view());
  }
  return 0;
}
