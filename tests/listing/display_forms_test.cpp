// One table of display files and the caller's screen each gives under the
// BBS's rules, cell by cell (character, foreground, background, blink),
// checked in every form that shows it: the terminal of --view, the HTML page
// and the ANSI file, each read back as a screen.
#include "support/display_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace drvn {
namespace {

using namespace std::string_literals;
using testing::ScreenReader;

// Cells from a row and column on (both 1-based): the text's characters in
// one colour.
struct Cells {
  int row;
  int column;
  std::string text;  // UTF-8
  int foreground;
  int background = 0;
  bool blink = false;
};

struct ScreenCase {
  const char* rule;
  std::string file;
  std::vector<Cells> cells;  // every other cell a blank in light grey on black
};

std::u32string CodePoints(const std::string& utf8) {
  std::u32string points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    points += point;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return points;
}

// Every cell of the first rows as the case expects it; the first that
// differs is reported.
void ExpectScreen(const ScreenReader& screen, const ScreenCase& c, const char* form) {
  constexpr int Rows = 24;
  std::vector<ScreenReader::Cell> expected(80 * Rows);
  for (const Cells& run : c.cells) {
    int column = run.column;
    for (const char32_t point : CodePoints(run.text)) {
      const auto attribute =
          static_cast<std::uint8_t>(run.foreground | (run.background << 4) | (run.blink ? 0x80 : 0));
      expected[static_cast<std::size_t>((run.row - 1) * 80 + column - 1)] = {point, attribute};
      ++column;
    }
  }
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenReader::Cell& want = expected[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
      const ScreenReader::Cell& got = screen.At(column, row);
      if (got.ch != want.ch || got.attr != want.attr) {
        ADD_FAILURE() << form << ", " << c.rule << ": row " << row << " column " << column << " holds U+"
                      << std::hex << static_cast<unsigned>(got.ch) << " in "
                      << static_cast<unsigned>(got.attr) << ", not U+" << static_cast<unsigned>(want.ch)
                      << " in " << static_cast<unsigned>(want.attr) << "\n  row: " << screen.RowTrimmed(row);
        return;
      }
    }
  }
}

void ExpectEveryForm(const std::vector<ScreenCase>& cases, const ColourScheme& scheme,
                     bool ansiFileToo = true) {
  const std::pair<const char*, std::function<ScreenReader(std::string_view, const ColourScheme&)>> forms[] = {
      {"--view on a terminal", testing::TerminalScreen},
      {"the page", testing::PageScreen},
      {"the ANSI file", testing::AnsiScreen},
  };
  for (const ScreenCase& c : cases) {
    for (std::size_t f = 0; f < (ansiFileToo ? 3U : 2U); ++f) {
      ExpectScreen(forms[f].second(c.file, scheme), c, forms[f].first);
    }
  }
}

const std::string X80(80, 'x');

// In the scheme --view shows a file in, the 1.20 line's defaults: ^0 15,
// ^1 7, ^5 14, ^6 31, ^8 142 (blinking yellow), ^9 10.
TEST(DisplayForms, EveryFormShowsTheScreenTheBbsShows) {
  ExpectEveryForm(
      {
          {"a caller starts in light grey on black", "Hi\r\n", {{1, 1, "Hi", 7}}},
          {"00-15 set the foreground over the background and blink, 16-23 the background",
           "^8a|12b|17c|03d\r\n",
           {{1, 1, "a", 14, 0, true}, {1, 2, "b", 12, 0, true}, {1, 3, "c", 12, 1}, {1, 4, "d", 3, 1}}},
          {"24-99 change nothing and are not shown", "|12a|24b|99c\r\n", {{1, 1, "abc", 12}}},
          {"a bar without two decimal digits is text", "|1E| 5|+5|$F|\r\n", {{1, 1, "|1E| 5|+5|$F|", 7}}},
          {"^ and a digit: the scheme's colour",
           "^1a^5b^6c\r\n",
           {{1, 1, "a", 7}, {1, 2, "b", 14}, {1, 3, "c", 15, 1}}},
          {"^ without a digit is text", "^x^\r\n", {{1, 1, "^x^", 7}}},
          {"^S and a number: that scheme colour",
           "\x13\x07"
           "a\x13\x05"
           "b\r\n",
           {{1, 1, "a", 15, 1}, {1, 2, "b", 9}}},
          {"%PA is not shown", "a%PAb\r\n", {{1, 1, "ab", 7}}},
          {"a tab first in a line: five blanks in the colour", "|12\r\n\tx\r\n", {{2, 1, "     x", 12}}},
          {"a tab inside a line: the next tab stop, the cells passed over untouched",
           "|17ab\tc\r\n",
           {{1, 1, "ab", 7, 1}, {1, 9, "c", 7, 1}}},
          {"a tab last in the file: five blanks", "|12ab\t", {{1, 1, "ab     ", 12}}},
          {"a tab on a wrapped row: from that row's start",
           X80 + "ab\tc\r\n",
           {{1, 1, X80, 7}, {2, 1, "ab", 7}, {2, 9, "c", 7}}},
          {"a background ends at the line's end: the scheme's ^0",
           "|17a\r\nb\r\n",
           {{1, 1, "a", 7, 1}, {2, 1, "b", 15}}},
          {"blink ends there too", "^8a\r\nb", {{1, 1, "a", 14, 0, true}, {2, 1, "b", 15}}},
          {"a foreground carries on from line to line",
           "|11one\r\ntwo\r\n\r\nthree",
           {{1, 1, "one", 11}, {2, 1, "two", 11}, {4, 1, "three", 11}}},
          {"1Ah ends the file",
           "ab\x1A"
           "cd\r\n",
           {{1, 1, "ab", 7}}},
          {"1Dh as a line's last byte is not shown", "ab\x1D", {{1, 1, "ab", 7}}},
          {"a code cut by the 255 bytes of a line is text",
           std::string(253, 'x') + "|12y\r\n",
           {{1, 1, X80, 7}, {2, 1, X80, 7}, {3, 1, X80, 7}, {4, 1, std::string(13, 'x') + "|12y", 7}}},
          {"the rest of a long line begins a line: a tab first in it is blanks",
           std::string(255, 'x') + "\ty\r\n",
           {{1, 1, X80, 7}, {2, 1, X80, 7}, {3, 1, X80, 7}, {4, 1, std::string(15, 'x') + "     y", 7}}},
          {"CR goes back to the row's start", "abc\rX\r\n", {{1, 1, "Xbc", 7}}},
          {"a line past 80 columns goes on at the next row",
           X80 + "yz\r\n",
           {{1, 1, X80, 7}, {2, 1, "yz", 7}}},
          {"code page 437 bytes as their characters", "\xDA\xC4\xBF\xB3\xE2\r\n", {{1, 1, "┌─┐│Γ", 7}}},
      },
      DefaultColourScheme(BbsLayout::Line1x));
}

// A board's own scheme: ^ codes, ^S and the colour a line's end gives
// follow it.
TEST(DisplayForms, TheSchemeGivenColoursTheCodes) {
  ColourScheme scheme = DefaultColourScheme(BbsLayout::Dos2000);
  scheme.colour[1] = 0x1E;  // ^0: yellow on blue
  scheme.colour[4] = 0x8C;  // ^3: blinking light red
  scheme.colour[150] = 0x2B;
  ExpectEveryForm(
      {
          {"^ codes", "^3a^1b\r\n", {{1, 1, "a", 12, 0, true}, {1, 2, "b", 3}}},
          {"^S and a number",
           "\x13\x96"
           "a\r\n",
           {{1, 1, "a", 11, 2}}},
          {"the line's end gives ^0, a background and all",
           "|20a\r\nb\r\nc",
           {{1, 1, "a", 7, 4}, {2, 1, "b", 14, 1}, {3, 1, "c", 14, 1}}},
      },
      scheme);
}

// A file with an Esc (or FF, BEL, BS, ^V, ^Y) goes through the caller's
// terminal: the sequences of ANSI art, drawn as SyncTERM draws them.
TEST(DisplayForms, AFileWithEscapesShowsWhatTheCallersTerminalDraws) {
  const std::string X75(75, 'x');
  ExpectEveryForm(
      {
          {"bold red, a reset and a cursor move",
           "\x1b[0;1;31mHOT\x1b[0m \x1b[5Cfiles\r\n",
           {{1, 1, "HOT", 12}, {1, 10, "files", 7}}},
          {"reverse swaps the colours, bold still brightens what is shown as the foreground",
           "\x1b[34;42m\x1b[7mA\x1b[1mB\x1b[27mC\r\n",
           {{1, 1, "A", 2, 1}, {1, 2, "B", 10, 1}, {1, 3, "C", 9, 2}}},
          {"2 as 22, 5 and 25, 28 ignored, 39 and 49, 8 conceals, 38 and 48 with their numbers ignored",
           "\x1b[1;5;33;44mA\x1b[2;25mB\x1b[28mC\x1b[39;49mD\x1b[41;32m\x1b[8mE\x1b[0m"
           "\x1b[38;5;1;48;2;5;5;5mF\x1b[mG\r\n",
           {{1, 1, "A", 14, 1, true},
            {1, 2, "BC", 6, 1},
            {1, 4, "D", 7},
            {1, 5, "E", 4, 4},
            {1, 6, "FG", 7}}},
          {"moves clamped at the edges, a count of 0 and a column outside the row move nothing",
           "\x1b[3;90HZ\x1b[HA\x1b[2;5H\x1b[9AB\x1b[99CC\x1b[99DD\x1b[5;3H\x1b[2BE\x1b[1FF\x1b[2EG"
           "\x1b[10GH\x1b[0GI\x1b[0CJ",
           {{1, 1, "A", 7},
            {1, 5, "B", 7},
            {1, 80, "C", 7},
            {2, 1, "D", 7},
            {3, 80, "Z", 7},
            {6, 1, "F", 7},
            {7, 3, "E", 7},
            {8, 1, "G", 7},
            {8, 10, "HIJ", 7}}},
          {"one saved position for ESC[s ESC[u and ESC 7 ESC 8",
           "ab\x1b[s\x1b[3;1Hcd\x1b[uef\x1b"
           "7\x1b[5;5Hg\x1b"
           "8h\r\n",
           {{1, 1, "abefh", 7}, {3, 1, "cd", 7}, {5, 5, "g", 7}}},
          {"a restore with nothing saved stays", "\x1b[2;2Hx\x1b[uy", {{2, 2, "xy", 7}}},
          {"ESC 8 with nothing saved stays too, HVP moves as CUP does, its column past the edge clamped",
           "\x1b[3;4fx\x1b"
           "8y\x1b[2;99fz",
           {{2, 80, "z", 7}, {3, 4, "xy", 7}}},
          {"EL 0, 1 and 2 in the colour in force",
           "abcdef\r\nghijkl\r\nmnopqr\x1b[2;3H\x1b[41m\x1b[K\x1b[1;4H\x1b[1K\x1b[3;2H\x1b[2K",
           {{1, 1, "    ", 7, 4},
            {1, 5, "ef", 7},
            {2, 1, "gh", 7},
            {2, 3, std::string(78, ' '), 7, 4},
            {3, 1, std::string(80, ' '), 7, 4}}},
          {"ED 1 and ED 0",
           "abc\r\ndef\r\nghi\x1b[2;2H\x1b[1J\x1b[3;3H\x1b[J",
           {{2, 3, "f", 7}, {3, 1, "gh", 7}}},
          {"ESC[2J mid-art: the rows drawn stay above, the rest starts at a clear screen",
           "ab\r\ncd\x1b[2Jef\r\n",
           {{1, 1, "ab", 7}, {2, 1, "cd", 7}, {3, 1, "ef", 7}}},
          {"FF clears as ESC[2J does",
           "ab\x0C"
           "cd\r\n",
           {{1, 1, "ab", 7}, {2, 1, "cd", 7}}},
          {"the cursor leaves column 80 as soon as it is written",
           "\x1b[0m" + X80 + "\r\nb",
           {{1, 1, X80, 7}, {3, 1, "b", 7}}},
          {"BS stops at column 1, BEL draws nothing",
           "\x08"
           "ab\x08\x08"
           "c\x07"
           "d\r\n",
           {{1, 1, "cd", 7}}},
          {"VT is a character",
           "a\x0B"
           "b\x07\r\n",
           {{1, 1, "a♂b", 7}}},
          {"a tab past the last tab stop goes to the next row",
           "\x07" + X75 + "\tz\r\n",
           {{1, 1, X75, 7}, {2, 1, "z", 7}}},
          {"modes, private sequences, reports, music and strings are dropped whole",
           "a\x1b[?7lb\x1b[=5hc\x1b[6nd\x1b[|MFABC\x0E"
           "e\x1b]0;title\x1b\\f\x1b(Bg\x1b[2Mh\r\n",
           {{1, 1, "abcdefgh", 7}}},
          {"unknown sequences (finals no terminal draws, an unknown Esc code) are dropped whole",
           "a\x1b[5yb\x1b[1;2;3~c\x1b[99Xd\x1bZe\x1b[2;2'zf\r\n",
           {{1, 1, "abcdef", 7}}},
          {"a sequence cut by the file's end after its Esc alone draws nothing", "ab\x1b", {{1, 1, "ab", 7}}},

          {"an Esc breaking a sequence starts the next",
           "a\x1b\x1b[1mb\r\n",
           {{1, 1, "a", 7}, {1, 2, "b", 15}}},
          {"a sequence cut by the file's end draws nothing", "ab\x1b[1;3", {{1, 1, "ab", 7}}},
          {"9Bh is the code page 437 character", "\x1b[0m\x9B\r\n", {{1, 1, "¢", 7}}},
          {"after an Esc a line's end keeps a background",
           "|17a\r\n\x1b[0m|17b\r\nc\r\n",
           {{1, 1, "a", 7, 1}, {2, 1, "b", 15, 1}, {3, 1, "c", 15, 1}}},
          {"so after a ^V", "\x16|17a\r\nb\r\n", {{1, 1, "▬", 7}, {1, 2, "a", 7, 1}, {2, 1, "b", 7, 1}}},
          {"a colour set by a sequence lasts until the BBS sets another of its own (bold stays)",
           "|12a\x1b[32mb|12c|14d\r\n",
           {{1, 1, "a", 12}, {1, 2, "bc", 10}, {1, 4, "d", 14}}},
      },
      DefaultColourScheme(BbsLayout::Line1x));
  // No ANSI file can hold an Esc as a character: the terminal and the page
  // show a broken sequence.
  ExpectEveryForm({{"a sequence broken by a control byte shows its Esc, then that byte",
                    "a\x1b[1\x01"
                    "b\r\n",
                    {{1, 1, "a←☺b", 7}}}},
                  DefaultColourScheme(BbsLayout::Line1x), false);
}

// No byte of an ANSI file can be an Esc shown as a character: the byte
// would begin a sequence on the terminal. The ANSI file has a blank there;
// the terminal and the page show the Esc's character.
TEST(DisplayForms, TheAnsiFileWritesNoEscAsACharacter) {
  const std::string file =
      "a\x1b[1\x01"
      "b\x1b\x02"
      "c\r\n";
  ExpectScreen(testing::AnsiScreen(file, DefaultColourScheme(BbsLayout::Line1x)),
               {"", file, {{1, 1, "a ☺b ☻c", 7}}}, "the ANSI file");
  const std::string ansi = AnsiFile(file, DefaultColourScheme(BbsLayout::Line1x), {"ART", "", "2026-12-24"});
  const std::string_view text = std::string_view(ansi).substr(0, ansi.size() - 129);
  for (std::size_t at = 0; (at = text.find('\x1b', at)) != std::string_view::npos; ++at) {
    EXPECT_EQ(text.substr(at, 2), "\x1b[") << "at " << at;
    EXPECT_EQ(text[text.find_first_not_of("0123456789;", at + 2)], 'm') << "at " << at;
  }
}

// Art that draws more rows than the caller's terminal keeps (10,000) is cut
// there in every form, and each says so: the page below its block, the ANSI
// file in SAUCE's comment block (its row count the rows kept), --view by
// telling its caller.
TEST(DisplayForms, ArtTallerThanTheRowsKeptIsCut) {
  const ColourScheme scheme = DefaultColourScheme(BbsLayout::Line1x);
  std::string art = "\x1b[0m";
  for (int row = 1; row <= 12000; ++row) art += "row " + std::to_string(row) + "\r\n";

  const std::string page = HtmlPage(art, scheme, "ART", "2026-12-24");
  const std::string block =
      page.substr(page.find("<pre>\n") + 6, page.find("</pre>") - page.find("<pre>\n") - 6);
  std::size_t rows = 0;
  for (const char c : block) rows += c == '\n' ? 1 : 0;
  EXPECT_EQ(rows, 10000U);
  EXPECT_NE(block.find(">row 10000<"), std::string::npos);
  EXPECT_EQ(block.find(">row 10001<"), std::string::npos);
  EXPECT_NE(
      page.find(
          "</pre></div>\n<p>the art draws more than 10000 rows: only those are shown, the rest is cut.</p>"),
      std::string::npos);

  const std::string ansi = AnsiFile(art, scheme, {"ART", "", "2026-12-24"});
  const std::string_view sauce = std::string_view(ansi).substr(ansi.size() - 128);
  EXPECT_EQ(static_cast<unsigned char>(sauce[98]) | (static_cast<unsigned char>(sauce[99]) << 8), 10000);
  ASSERT_EQ(sauce[104], 2);
  const std::string_view comment = std::string_view(ansi).substr(ansi.size() - 128 - 5 - 128, 5 + 128);
  EXPECT_EQ(comment.substr(0, 5), "COMNT");
  EXPECT_EQ(comment.substr(5, 66), "the art draws more than 10000 rows: only those are shown, the rest");
  EXPECT_EQ(ansi[ansi.size() - 128 - 133 - 1], '\x1A');
  const std::size_t size = static_cast<unsigned char>(sauce[90]) |
                           (static_cast<unsigned char>(sauce[91]) << 8) |
                           (static_cast<std::size_t>(static_cast<unsigned char>(sauce[92])) << 16);
  EXPECT_EQ(size, ansi.size() - 128 - 133 - 1);
  EXPECT_NE(ansi.find("row 10000\r\n\x1b[0m\x1A"), std::string::npos);

  for (const bool paged : {false, true}) {
    testing::ScriptedKeyboard keyboard;
    keyboard.Feed(std::string(16, ' '));
    const DisplayPaging paging{keyboard.Keys(), 80, 25};
    std::string out;
    bool cut = false;
    WriteDisplayForTerminal(
        art, scheme, paged, paged ? &paging : nullptr, [&out](std::string_view bytes) { out += bytes; }, {},
        &cut);
    EXPECT_TRUE(cut) << paged;
    EXPECT_NE(out.find("row 10000\n"), std::string::npos) << paged;
    EXPECT_EQ(out.find("row 10001"), std::string::npos) << paged;
  }
  bool cut = true;
  WriteDisplayForTerminal(
      "\x1b[0mshort\r\n", scheme, false, nullptr, [](std::string_view) {}, {}, &cut);
  EXPECT_FALSE(cut);
}

// Art taller than a screen that moves back up: the page holds every row it
// draws, the ANSI file the same rows top to bottom with colours only (no
// cursor move), and SAUCE counts them.
TEST(DisplayForms, TheWholeArtTallerThanAScreen) {
  std::string art = "\x1b[2J";
  for (int row = 1; row <= 30; ++row) art += "row " + std::to_string(row) + "\r\n";
  art += "\x1b[5A\x1b[10C\x1b[1mX";
  const ColourScheme scheme = DefaultColourScheme(BbsLayout::Line1x);

  const std::string page = HtmlPage(art, scheme, "ART", "2026-12-24");
  const std::size_t start = page.find("<pre>\n") + 6;
  std::vector<std::string> rows;
  for (std::size_t at = start; at < page.find("</pre>");) {
    const std::size_t end = page.find('\n', at);
    std::string row = page.substr(at, end - at);
    for (std::size_t tag; (tag = row.find('<')) != std::string::npos;)
      row.erase(tag, row.find('>', tag) + 1 - tag);
    rows.push_back(row);
    at = end + 1;
  }
  ASSERT_EQ(rows.size(), 30U);
  EXPECT_EQ(rows[0], "row 1");
  EXPECT_EQ(rows[25], "row 26    X");
  EXPECT_EQ(rows[29], "row 30");

  const std::string ansi = AnsiFile(art, scheme, {"ART", "", "2026-12-24"});
  const std::string_view text = std::string_view(ansi).substr(0, ansi.size() - 129);
  for (std::size_t at = 0; (at = text.find('\x1b', at)) != std::string_view::npos; ++at) {
    const std::size_t final = text.find_first_not_of("0123456789;", at + 2);
    EXPECT_EQ(text.substr(at + 1, 1), "[");
    EXPECT_EQ(text[final], 'm') << "only colours: " << text.substr(at, final - at + 1);
  }
  EXPECT_NE(text.find("row 26    \x1b[1mX"), std::string_view::npos);
  const std::string_view sauce = std::string_view(ansi).substr(ansi.size() - 128);
  EXPECT_EQ(static_cast<unsigned char>(sauce[98]) | (static_cast<unsigned char>(sauce[99]) << 8), 30);
}

}  // namespace
}  // namespace drvn
