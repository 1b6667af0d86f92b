// The DOS switches: splitting the command tail, matching switch letters and
// reading values, quoted ones included.
#include "driver/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drvn {
namespace {

TEST(SplitCommandLine, SplitsAtRunsOfBlanksAndControlBytes) {
  struct Case {
    std::string tail;
    std::vector<std::string> parameters;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"/CDRVN.CFG", {"/CDRVN.CFG"}},
      {"  /C[A  B]\t/S  ", {"/C[A", "B]", "/S"}},
      {std::string("A\x01"
                   "B\x1F"
                   "C\x20"
                   "D",
                   7),
       {"A", "B", "C", "D"}},
      {std::string("A\0B", 3), {"A", "B"}},
      // Bytes above 7Fh are characters, not separators.
      {"/C\x82t\xE9 \xFF", {"/C\x82t\xE9", "\xFF"}},
      {"!~", {"!~"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.tail).parameters, c.parameters) << "tail: " << c.tail;
  }
}

TEST(Parameters, AreNumberedFromOneAndEmptyOutsideTheRange) {
  const CommandLine line = SplitCommandLine("/M /S");
  EXPECT_EQ(ParamCount(line), 2);
  EXPECT_EQ(ParamStr(line, 1), "/M");
  EXPECT_EQ(ParamStr(line, 2), "/S");
  EXPECT_EQ(ParamStr(line, 0), "");
  EXPECT_EQ(ParamStr(line, 3), "");
  EXPECT_EQ(ParamStr(line, -1), "");
}

TEST(LowerCaseLetter, FoldsOnlyAToZ) {
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {
      {'A', 'a'}, {'Z', 'z'}, {'M', 'm'}, {'a', 'a'},   {'z', 'z'},   {'@', '@'},   {'[', '['},
      {'?', '?'}, {'5', '5'}, {'/', '/'}, {0x8E, 0x8E}, {0x80, 0x80}, {0xFF, 0xFF}, {0x00, 0x00},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(LowerCaseLetter(in), out) << "byte " << int(in);
  }
}

TEST(FindSwitch, FindsTheFirstParameterWithTheLetter) {
  struct Case {
    std::string tail;
    std::uint8_t letter;
    std::uint16_t index;
  };
  const Case cases[] = {
      {"-cDRVN.CFG", 'C', 1}, {"x /CDRVN.CFG", 'c', 2},
      {"/Sxyz", 's', 1},  // characters after the letter do not matter
      {"/M1", 'M', 1},        {"/?", '?', 1},
      {"/5", '5', 1},         {"/c /C -c", 'C', 1},  // the first one wins
      {"/ - /s", 's', 3},                            // a lone slash or hyphen is no switch
      {"/", '/', 0},          {"//", '/', 1},
      {"x-s s /x", 's', 0},  // the switch character must come first
      {"\\s", 's', 0},        {"/S", '?', 0},
      {"/\x8E", 0x84, 0},  // letters above 7Fh are not folded
      {"/\x8E", 0x8E, 1},     {"", 'C', 0},
  };
  for (const Case& c : cases) {
    const CommandLine line = SplitCommandLine(c.tail);
    EXPECT_EQ(FindSwitch(line, c.letter), c.index) << c.tail << " letter " << c.letter;
    EXPECT_EQ(HasSwitch(line, c.letter), c.index != 0) << c.tail << " letter " << c.letter;
  }
}

TEST(QuoteIndex, NamesThePairThatTheTextOpens) {
  const std::pair<std::string, std::uint8_t> cases[] = {
      {"", 0}, {"'A'", 1}, {"\"A\"", 2}, {"[A]", 3}, {"]A[", 0}, {"A'", 0}, {"'", 1}, {"(A)", 0},
  };
  for (const auto& [text, index] : cases) {
    EXPECT_EQ(QuoteIndex(text), index) << text;
  }
}

TEST(SwitchValue, ReadsPlainAndQuotedValues) {
  struct Case {
    std::string tail;
    std::uint8_t letter;
    std::string value;
  };
  const Case cases[] = {
      {"/CDRVN.CFG /S", 'C', "DRVN.CFG"},
      {"/S", 'C', ""},  // absent
      {"/C /S", 'C', ""},
      {"/C[C:\\MY and DIR\\TOP.CFG] /S", 'C', "C:\\MY and DIR\\TOP.CFG"},
      {"/C'TOP.CFG'", 'C', "TOP.CFG"},
      {"/C\"A  B\"", 'C', "A B"},  // the words are joined with one blank
      {"/C[A.CFG] /S", 'C', "A.CFG"},
      {"/C'ABC DEF", 'C', "ABC DE"},  // no closing quote: the last character goes anyway
      {"/C[", 'C', ""},
      {"/C''", 'C', ""},
      {"/C[A B]C D] E]", 'C', "A B]C D"},  // a closer inside a word does not end the value
      {"/C[A /S B]", 'C', "A /S B"},
      {"/CTOP'S.CFG", 'C', "TOP'S.CFG"},  // quotes matter only at the start
      {"/C]X]", 'C', "]X]"},
      {"/C'A\" B'", 'C', "A\" B"},  // only the opening pair's closer counts
      {"-c1.CFG /C2.CFG", 'C', "1.CFG"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SwitchValue(SplitCommandLine(c.tail), c.letter).view(), c.value) << c.tail;
  }
}

TEST(SwitchValue, AParameterInsideAQuotedValueIsStillASwitch) {
  const CommandLine line = SplitCommandLine("/C[A /S B]");
  EXPECT_TRUE(HasSwitch(line, 'S'));
  EXPECT_EQ(FindSwitch(line, 'S'), 2);
}

TEST(SwitchValue, IsCutTo255Characters) {
  const std::string words = std::string(200, 'X') + " " + std::string(100, 'Y');
  const CommandLine longWord{{"/C" + std::string(300, 'P')}};
  EXPECT_EQ(SwitchValue(longWord, 'C').view(), std::string(255, 'P'));

  EXPECT_EQ(SwitchValue(SplitCommandLine("/C[" + words + "]"), 'C').view(), words.substr(0, 255));
}

// What the run warns of: switches of no known letter, and parameters that
// are no switch at all; neither is looked for inside a quoted value that
// runs over several parameters.
TEST(CommandLineFaults, UnknownSwitchesAndStrayParametersOutsideQuotedValues) {
  struct Case {
    std::string tail;
    std::vector<std::string> unknown;
    std::vector<std::string> strays;
  };
  const Case cases[] = {
      {"/CDRVN.CFG /S /M", {}, {}},
      {"/X -q9 /S", {"/X", "-q"}, {}},
      {"/C/srv/my board\\drvn.cfg", {}, {"board\\drvn.cfg"}},
      {"/C drvn.cfg", {}, {"drvn.cfg"}},
      {"/ - /S x", {}, {"/", "-", "x"}},
      {"/C[C:\\MY DIR\\DRVN.CFG] /S", {}, {}},
      {"/C[C:\\MY /QDIR\\DRVN.CFG]", {}, {}},
      {"/C'A B C' D", {}, {"D"}},
      {"/C[A B", {}, {}},           // no closing character: the value takes the rest
      {"/C[] B", {}, {"B"}},        // an empty quoted value ends where it opens
      {"/X[A B]", {"/X"}, {"B]"}},  // an unknown letter takes no value
      {"/S[A B]", {}, {"B]"}},      // nor does a switch without one
      {"/F'0 9' /N[1 2]", {}, {}},
  };
  for (const Case& c : cases) {
    const CommandLine line = SplitCommandLine(c.tail);
    EXPECT_EQ(UnknownSwitches(line), c.unknown) << c.tail;
    EXPECT_EQ(StrayParameters(line), c.strays) << c.tail;
  }
}

TEST(ColourText, IsABarAndTwoDigitsFrom00To31) {
  const std::pair<std::string, std::string> cases[] = {
      {"09", "|09"}, {"5", "|05"}, {"0", "|00"}, {"31", "|31"}, {"24", "|24"},
      {"32", ""},    {"99", ""},   {"123", ""},  {"", ""},      {"ab", ""},
      {"5x", ""},    {"1E", ""},   {" 5", ""},   {"+5", ""},    {"-1", ""},
  };
  for (const auto& [value, text] : cases) {
    const auto colour = ColourText(value);
    EXPECT_EQ(colour ? std::string(colour->view()) : std::string(), text) << value;
  }
}

}  // namespace
}  // namespace drvn
