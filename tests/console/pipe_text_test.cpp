// Pipe colour codes: writing text that obeys them, stripping them from
// descriptions, and the small text conversions.
#include "console/pipe_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/console_kit_page.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

using platform::Cell;

class PipeTextTest : public testing_console::ConsolePageTest {};

TEST_F(PipeTextTest, CodesColourTheTextThatFollows) {
  WritePipeText("|09A|12B");
  EXPECT_EQ(CellAt(1, 1), (Cell{'A', 0x09}));
  EXPECT_EQ(CellAt(2, 1), (Cell{'B', 0x0C}));
  EXPECT_EQ(Page().cursorColumn, 3);
}

TEST_F(PipeTextTest, ABarAndTheTwoCharactersAfterItAreNeverShown) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"A|", "A"},      // a lone bar at the end
      {"A|BCD", "AD"},  // an unconvertible code still swallows its characters
      {"A|4", "A"},     // cut short at the end
      {"|24X", "X"},    // out of range
      {"|99X", "X"},    //
      {"|abX", "X"},    //
      {"x|||y", "xy"},  // bars after a bar are its code characters
  };
  for (const Case& c : cases) {
    platform::ResetConsole();
    WritePipeText(c.text);
    const std::string shown(c.shown);
    EXPECT_EQ(CharsOf(1, 1, static_cast<int>(shown.size()) + 1), shown + " ") << c.text;
    EXPECT_EQ(Page().cursorColumn, static_cast<int>(shown.size()) + 1) << c.text;
  }
}

// The attribute a text's last character is shown in, starting from light
// grey on black.
std::uint8_t AttributeOfX(const std::string& code) {
  platform::ResetConsole();
  WritePipeText("|" + code + "X");
  return platform::Page().At(1, 1).attr;
}

TEST_F(PipeTextTest, CodeNumbersFollowTheNumberConversionRules) {
  struct Case {
    const char* code;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {"00", 0x00}, {"15", 0x0F}, {"07", 0x07}, {" 5", 0x05},  // a leading blank is skipped
      {"+5", 0x05}, {"-0", 0x00}, {"-1", 0x07},                // 255 in its low 8 bits: ignored
      {"$F", 0x0F}, {"$a", 0x0A}, {"$G", 0x07}, {"5 ", 0x07},  // nothing may follow the digits
      {"  ", 0x07}, {"+ ", 0x07}, {"$ ", 0x07}, {"16", 0x07},  // black background, foreground kept
      {"17", 0x17}, {"23", 0x77}, {"24", 0x07}, {"1A", 0x07},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttributeOfX(c.code), c.attribute) << "|" << c.code;
  }
}

TEST_F(PipeTextTest, ACodeCutShortAtTheEndStillSetsItsColour) {
  WritePipeText("A|4");
  EXPECT_EQ(CellAt(1, 1), (Cell{'A', 0x07}));
  EXPECT_EQ(platform::Attribute(), 0x04);
  EXPECT_EQ(CellAt(2, 1).ch, ' ');
}

TEST_F(PipeTextTest, BackgroundAndForegroundCodesCombine) {
  WritePipeText("|17|137.0");
  EXPECT_EQ(CharsOf(1, 1, 3), "7.0");
  EXPECT_TRUE(AllAttr(1, 1, 3, 0x1D));
}

TEST_F(PipeTextTest, LineEndsMoveTheCursorAndOtherBytesShowAsGlyphs) {
  WritePipeText("AB\r\nC\xE2\x18");
  EXPECT_EQ(CharsOf(1, 1, 3), "AB ");
  EXPECT_EQ(CharsOf(2, 1, 3), "C\xE2\x18");
  EXPECT_EQ(Page().cursorColumn, 4);
  EXPECT_EQ(Page().cursorRow, 2);
}

TEST_F(PipeTextTest, SetTextColourAboveFifteenBlinksAndAPipeCodeStopsIt) {
  platform::SetAttribute(0x17);
  SetTextColour(140);
  EXPECT_EQ(platform::Attribute(), 0x9C);  // blinking light red, background kept
  WritePipeText("|12X");
  EXPECT_EQ(CellAt(1, 1), (Cell{'X', 0x1C}));
}

TEST_F(PipeTextTest, SetBackgroundColourKeepsForegroundAndBlink) {
  platform::SetAttribute(0x8E);
  SetBackgroundColour(9);  // taken mod 8
  EXPECT_EQ(platform::Attribute(), 0x9E);
  SetBackgroundColour(0);
  EXPECT_EQ(platform::Attribute(), 0x8E);
}

TEST(ApplyPipeCodeTest, GivesTheAttributeWithoutTouchingTheConsole) {
  platform::ResetConsole();
  EXPECT_EQ(ApplyPipeCode(0x9E, "12"), 0x1C);  // steady light red, background kept
  EXPECT_EQ(ApplyPipeCode(0x9E, "20"), 0xCE);  // red background, foreground and blink kept
  EXPECT_EQ(ApplyPipeCode(0x9E, "ab"), 0x9E);
  EXPECT_EQ(ApplyPipeCode(0x9E, ""), 0x9E);
  EXPECT_EQ(platform::Attribute(), 0x07);
}

TEST(StripColourCodesTest, RemovesPipeAndCaretCodes) {
  struct Case {
    const char* text;
    const char* stripped;
  };
  const Case cases[] = {
      {"^1Hello |14World", "Hello World"},
      {"|15|17TEXT", "TEXT"},
      {"|99", ""},
      {"^|121", "^1"},  // a code formed by a removal behind p stays
      {"A^9", "A"},
      {"100|", "100|"},
      {"|1", "|1"},
      {"| 5x", "| 5x"},  // digit by digit: a blank is not a digit
      {"|1a2", "|1a2"},
      {"^a", "^a"},
      {"a^", "a^"},
      {"x", "x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripColourCodes(c.text).str(), c.stripped) << c.text;
  }
}

TEST(UpperCaseTextTest, TurnsOnlyLowerCaseLettersToUpperCase) {
  EXPECT_EQ(UpperCaseText("games").str(), "GAMES");
  EXPECT_EQ(UpperCaseText("`az{\x84\xE1 9").str(), "`AZ{\x84\xE1 9");
  EXPECT_EQ(UpperCaseText("").str(), "");
}

TEST(NumberToTextTest, DecimalDigitsWithASignForNegatives) {
  EXPECT_EQ(NumberToText(50).str(), "50");
  EXPECT_EQ(NumberToText(-7).str(), "-7");
  EXPECT_EQ(NumberToText(0).str(), "0");
  EXPECT_EQ(NumberToText(32767).str(), "32767");
  EXPECT_EQ(NumberToText(-32768).str(), "-32768");
}

TEST(IsDigitTest, OnlyZeroToNine) {
  EXPECT_TRUE(IsDigit('0'));
  EXPECT_TRUE(IsDigit('9'));
  EXPECT_FALSE(IsDigit('/'));
  EXPECT_FALSE(IsDigit(':'));
  EXPECT_FALSE(IsDigit(' '));
}

}  // namespace
}  // namespace drvn
