// The DOS switches: whether a switch is on the command line and the text
// given with it. Every question scans the whole command line afresh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/counted_string.h"

namespace drvn {

// Splits a DOS command tail at every run of bytes 20h or below.
std::vector<std::string> SplitCommandLine(std::string_view commandTail);
// The parameters the questions below look at (module state, set at start-up).
void SetParameters(std::vector<std::string> parameters);
int ParamCount();
const std::string& ParamStr(int index);  // 1-based

std::uint8_t LowerCaseLetter(std::uint8_t ch);
std::uint16_t FindSwitch(std::uint8_t letter);
bool HasSwitch(std::uint8_t letter);
std::uint8_t QuoteIndex(std::string_view text);
Text255 SwitchValue(std::uint8_t letter);
// "|" followed by the value, cut to 3 characters.
CountedString<3> ColourText(std::string_view value);

}  // namespace drvn
