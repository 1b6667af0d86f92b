// The ANSI file of a display file as bytes: the SGR sequences it sends where
// the colour changes, its line ends and cursor moves, and the SAUCE record
// after the 1Ah, field by field at the offsets of SAUCE version 00. What the
// bytes show on a screen is checked with the other forms (display_forms).
#include "listing/ansi_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace drvn {
namespace {

const ColourScheme Scheme = DefaultColourScheme(BbsLayout::Line1x);
constexpr std::size_t SauceSize = 128;

// What stands before the 1Ah and the SAUCE record.
std::string BodyOf(const std::string& ansi) {
  if (ansi.size() < SauceSize + 1 || ansi[ansi.size() - SauceSize - 1] != '\x1A')
    return "no 1Ah and SAUCE in: " + ansi;
  return ansi.substr(0, ansi.size() - SauceSize - 1);
}

std::string SauceOf(const std::string& ansi) { return ansi.substr(ansi.size() - SauceSize); }

unsigned NumberAt(const std::string& record, std::size_t offset, std::size_t size) {
  unsigned value = 0;
  for (std::size_t i = 0; i < size; ++i)
    value |= static_cast<unsigned>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
  return value;
}

std::string Ansi(const std::string& file) { return AnsiFile(file, Scheme, {"TOPTEN", "", "2026-12-24"}); }

TEST(AnsiFile, ColoursAreSentWhereTheyChange) {
  struct Case {
    const char* what;
    std::string file;
    std::string body;
  };
  const Case cases[] = {
      {"the first colour in full, from a reset", "Hi", "\x1b[0mHi\x1b[0m"},
      {"bright as bold", "|12a", "\x1b[0;1;31ma\x1b[0m"},
      {"only what differs: a colour, bold staying on", "|12a|14b|14c", "\x1b[0;1;31ma\x1b[33mbc\x1b[0m"},
      {"bold off: a reset first", "|14a|06b", "\x1b[0;1;33ma\x1b[0;33mb\x1b[0m"},
      {"a background 40-47", "|20a|17b", "\x1b[0;41ma\x1b[44mb\x1b[0m"},
      {"blink on, then off with a reset", "a^8b|16c", "\x1b[0ma\x1b[1;5;33mb\x1b[0;1;33mc\x1b[0m"},
      {"code page 437 bytes kept", "\xB3\xDA\xC4\x01", "\x1b[0m\xB3\xDA\xC4\x01\x1b[0m"},
  };
  for (const Case& c : cases) EXPECT_EQ(BodyOf(Ansi(c.file)), c.body) << c.what;
}

TEST(AnsiFile, LineEndsAndCursorMoves) {
  struct Case {
    const char* what;
    std::string file;
    std::string body;
  };
  const Case cases[] = {
      {"CR LF stays CR LF", "a\r\nb\r\n", "\x1b[0ma\r\nb\r\n\x1b[0m"},
      {"LF alone ends a line with CR LF", "a\nb\n", "\x1b[0ma\r\nb\r\n\x1b[0m"},
      {"CR alone goes back", "ab\rc", "\x1b[0mab\rc\x1b[0m"},
      {"a background's end goes before the line end", "|17a\r\nb", "\x1b[0;44ma\x1b[1;40m\r\nb\x1b[0m"},
      {"a foreground waits for the next character", "|12a\r\nb", "\x1b[0;1;31ma\r\nb\x1b[0m"},
      {"a tab the BBS sends on: a cursor move to the tab stop", "ab\tc", "\x1b[0mab\x1b[6Cc\x1b[0m"},
      {"a tab at the row's last column moves nowhere", std::string(79, 'a') + "\tb",
       "\x1b[0m" + std::string(79, 'a') + "b\x1b[0m"},
      {"%PA and a line that held only it left out", "a%PAb\r\n%PA\r\nc\r\n", "\x1b[0mab\r\nc\r\n\x1b[0m"},
      {"%PA after text: its line keeps its end", "ABC%PA\r\nDEF", "\x1b[0mABC\r\nDEF\x1b[0m"},
      {"an empty line stays", "\r\n\r\n", "\r\n\r\n\x1b[0m"},
      {"1Ah ends the file",
       "a\x1A"
       "b",
       "\x1b[0ma\x1b[0m"},
  };
  for (const Case& c : cases) EXPECT_EQ(BodyOf(Ansi(c.file)), c.body) << c.what;
}

TEST(AnsiFile, SauceRecordAfterA1Ah) {
  const std::string file = "|12Top files\r\n" + std::string(85, 'x') + "\r\n%PA\r\n";
  const std::string ansi =
      AnsiFile(file, Scheme, {"TOPTEN", "|12The |14Lost\x07 Byte", "2026-12-24T04:15:00+01:00"});
  const std::string body = BodyOf(ansi);
  ASSERT_EQ(ansi.size(), body.size() + 1 + SauceSize);
  const std::string sauce = SauceOf(ansi);
  EXPECT_EQ(sauce.substr(0, 5), "SAUCE");
  EXPECT_EQ(sauce.substr(5, 2), "00");
  EXPECT_EQ(sauce.substr(7, 35), "TOPTEN" + std::string(29, ' '));
  EXPECT_EQ(sauce.substr(42, 20), "The Lost  Byte" + std::string(6, ' ')) << "codes off, control bytes blank";
  EXPECT_EQ(sauce.substr(62, 20), std::string(20, ' ')) << "no group";
  EXPECT_EQ(sauce.substr(82, 8), "20261224");
  EXPECT_EQ(NumberAt(sauce, 90, 4), body.size()) << "the size before the 1Ah";
  EXPECT_EQ(NumberAt(sauce, 94, 1), 1u) << "character data";
  EXPECT_EQ(NumberAt(sauce, 95, 1), 1u) << "ANSi";
  EXPECT_EQ(NumberAt(sauce, 96, 2), 80u) << "columns";
  EXPECT_EQ(NumberAt(sauce, 98, 2), 3u) << "rows: a line, a line of two rows, the %PA line left out";
  EXPECT_EQ(NumberAt(sauce, 100, 2), 0u);
  EXPECT_EQ(NumberAt(sauce, 102, 2), 0u);
  EXPECT_EQ(NumberAt(sauce, 104, 1), 0u) << "no comment block";
  EXPECT_EQ(NumberAt(sauce, 105, 1), 0u) << "no flags";
  EXPECT_EQ(sauce.substr(106), std::string(22, '\0'));
  EXPECT_EQ(body.substr(body.size() - 4), "\x1b[0m");
}

TEST(AnsiFile, SauceTextsAreCutToTheirFieldsAndADateThatIsNoneIsBlank) {
  const std::string sauce =
      SauceOf(AnsiFile("x", Scheme, {std::string(40, 'T'), std::string(30, 'A'), "someday"}));
  EXPECT_EQ(sauce.substr(7, 35), std::string(35, 'T'));
  EXPECT_EQ(sauce.substr(42, 20), std::string(20, 'A'));
  EXPECT_EQ(sauce.substr(62, 20), std::string(20, ' '));
  EXPECT_EQ(sauce.substr(82, 8), std::string(8, ' '));
  EXPECT_EQ(NumberAt(sauce, 98, 2), 1u);
}

}  // namespace
}  // namespace drvn
