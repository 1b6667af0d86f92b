// The DOS switches: whether a switch is on the command line and the text
// given with it. Every question scans the whole command line afresh.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/counted_string.h"

namespace drvn {

// The parameters of a run's command line, as DOS split its command tail.
struct CommandLine {
  std::vector<std::string> parameters;
};

// Splits a DOS command tail at every run of bytes 20h or below.
CommandLine SplitCommandLine(std::string_view commandTail);
int ParamCount(const CommandLine& line);
std::string_view ParamStr(const CommandLine& line, int index);  // 1-based; "" outside

std::uint8_t LowerCaseLetter(std::uint8_t ch);
std::uint16_t FindSwitch(const CommandLine& line, std::uint8_t letter);
bool HasSwitch(const CommandLine& line, std::uint8_t letter);
std::uint8_t QuoteIndex(std::string_view text);
Text255 SwitchValue(const CommandLine& line, std::uint8_t letter);
// The parameters in switch form whose letter is none of the program's
// switches (/X for "/Xyz"), in order; the rest of a quoted value that runs
// over several parameters is not taken for a switch.
std::vector<std::string> UnknownSwitches(const CommandLine& line);
// The parameters not in switch form ("board\drvn.cfg", a lone "/"), in
// order, that no quoted value takes in: the program ignores them, and they
// are most often the rest of a name with blanks that was not quoted.
std::vector<std::string> StrayParameters(const CommandLine& line);
// The pipe code of a colour switch's value: "|" and two digits from 00 to
// 31, one digit taken with a leading 0 ("5" is "|05"); none for anything
// else (an empty value too).
std::optional<CountedString<3>> ColourText(std::string_view value);

}  // namespace drvn
