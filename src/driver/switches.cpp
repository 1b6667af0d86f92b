// The DOS switches. There is no parsing pass: each question walks the
// parameters afresh, so switches stand in any order, unknown parameters are
// ignored and no combination is refused.
#include "driver/switches.h"

namespace drvn {
namespace {

constexpr std::uint8_t LastControlByte = 0x20;

bool IsSwitchChar(char ch) { return ch == '-' || ch == '/'; }

// Opening and closing characters of the quote pairs, by index 1 to 3.
struct QuotePair {
  char opens;
  char closes;
};
constexpr QuotePair QuotePairs[] = {{'\'', '\''}, {'"', '"'}, {'[', ']'}};

}  // namespace

CommandLine SplitCommandLine(std::string_view commandTail) {
  CommandLine line;
  std::vector<std::string>& parameters = line.parameters;
  std::size_t p = 0;
  while (p < commandTail.size()) {
    while (p < commandTail.size() && static_cast<std::uint8_t>(commandTail[p]) <= LastControlByte) {
      ++p;
    }
    const std::size_t start = p;
    while (p < commandTail.size() && static_cast<std::uint8_t>(commandTail[p]) > LastControlByte) {
      ++p;
    }
    if (p > start) {
      parameters.emplace_back(commandTail.substr(start, p - start));
    }
  }
  return line;
}

int ParamCount(const CommandLine& line) { return static_cast<int>(line.parameters.size()); }

std::string_view ParamStr(const CommandLine& line, int index) {
  if (index < 1 || index > ParamCount(line)) {
    return {};
  }
  return line.parameters[static_cast<std::size_t>(index - 1)];
}

std::uint8_t LowerCaseLetter(std::uint8_t ch) {
  if (ch >= 'A' && ch <= 'Z') {
    return static_cast<std::uint8_t>(ch - 'A' + 'a');
  }
  return ch;
}

std::uint16_t FindSwitch(const CommandLine& line, std::uint8_t letter) {
  const std::uint8_t wanted = LowerCaseLetter(letter);
  for (int k = 1; k <= ParamCount(line); ++k) {
    const std::string_view parameter = ParamStr(line, k);
    if (parameter.size() >= 2 && IsSwitchChar(parameter[0]) &&
        LowerCaseLetter(static_cast<std::uint8_t>(parameter[1])) == wanted) {
      return static_cast<std::uint16_t>(k);
    }
  }
  return 0;
}

bool HasSwitch(const CommandLine& line, std::uint8_t letter) { return FindSwitch(line, letter) != 0; }

std::uint8_t QuoteIndex(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  for (std::size_t i = 0; i < std::size(QuotePairs); ++i) {
    if (text.front() == QuotePairs[i].opens) {
      return static_cast<std::uint8_t>(i + 1);
    }
  }
  return 0;
}

Text255 SwitchValue(const CommandLine& line, std::uint8_t letter) {
  const int k = FindSwitch(line, letter);
  if (k == 0) {
    return {};
  }
  const std::string_view value = ParamStr(line, k).substr(2);
  const std::uint8_t quote = QuoteIndex(value);
  if (quote == 0) {
    return Text255(value);
  }

  // A quoted value may run over the following parameters, which were split
  // at blanks: they are joined back with one blank each until one ends with
  // the closing character.
  const char closes = QuotePairs[quote - 1].closes;
  std::string joined(value.substr(1));
  if (joined.empty() || joined.back() != closes) {
    for (int next = k + 1; next <= ParamCount(line); ++next) {
      const std::string_view more = ParamStr(line, next);
      joined += ' ';
      joined += more;
      if (!more.empty() && more.back() == closes) {
        break;
      }
    }
  }
  // The closing character, or the last character when none was found.
  if (!joined.empty()) {
    joined.pop_back();
  }
  return Text255(joined);
}

namespace {

constexpr std::string_view KnownLetters = "?cmsp5fnde";
constexpr std::string_view LettersWithValue = "cfnde";

// The last parameter a switch's value takes: the switch's own, or, for a
// quoted value that goes on over the parameters after it, the one that
// ends with its closing character (the last when none does), as
// SwitchValue joins them.
int LastParameterOfSwitch(const CommandLine& line, int k) {
  const std::string_view parameter = ParamStr(line, k);
  const auto letter = static_cast<char>(LowerCaseLetter(static_cast<std::uint8_t>(parameter[1])));
  const std::string_view value = parameter.substr(2);
  const std::uint8_t quote = LettersWithValue.find(letter) == std::string_view::npos ? 0 : QuoteIndex(value);
  if (quote == 0 || (value.size() > 1 && value.back() == QuotePairs[quote - 1].closes)) return k;
  while (k < ParamCount(line)) {
    const std::string_view more = ParamStr(line, ++k);
    if (!more.empty() && more.back() == QuotePairs[quote - 1].closes) break;
  }
  return k;
}

bool InSwitchForm(std::string_view parameter) { return parameter.size() >= 2 && IsSwitchChar(parameter[0]); }

}  // namespace

std::vector<std::string> UnknownSwitches(const CommandLine& line) {
  std::vector<std::string> unknown;
  for (int k = 1; k <= ParamCount(line); ++k) {
    const std::string_view parameter = ParamStr(line, k);
    if (!InSwitchForm(parameter)) continue;
    const auto letter = static_cast<char>(LowerCaseLetter(static_cast<std::uint8_t>(parameter[1])));
    if (KnownLetters.find(letter) == std::string_view::npos) {
      unknown.emplace_back(parameter.substr(0, 2));
      continue;
    }
    k = LastParameterOfSwitch(line, k);
  }
  return unknown;
}

std::vector<std::string> StrayParameters(const CommandLine& line) {
  std::vector<std::string> strays;
  for (int k = 1; k <= ParamCount(line); ++k) {
    const std::string_view parameter = ParamStr(line, k);
    if (!InSwitchForm(parameter)) {
      strays.emplace_back(parameter);
      continue;
    }
    const auto letter = static_cast<char>(LowerCaseLetter(static_cast<std::uint8_t>(parameter[1])));
    if (KnownLetters.find(letter) != std::string_view::npos) k = LastParameterOfSwitch(line, k);
  }
  return strays;
}

std::optional<CountedString<3>> ColourText(std::string_view value) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string number(value);
  if (number.size() == 1) number.insert(0, 1, '0');
  if (number.size() != 2 || !digit(number[0]) || !digit(number[1]) || std::stoi(number) > 31)
    return std::nullopt;
  CountedString<3> text("|");
  text.Append(number);
  return text;
}

}  // namespace drvn
