// The BBS's reading of display files, the one every form that shows them
// draws from: what each byte and code of a line does on the caller's screen,
// and what a caller without colour is shown of a text.
#include "listing/display_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "listing/display_terminal.h"

namespace drvn {
namespace {

using namespace std::string_literals;

// The 1.20 line's default colours (^0 15, ^1 7, ^2 13, ^8 142, ^9 10, the
// numbers from 11 up 7), and some others set apart so that a colour shows
// which number it came from: 0 (the byte before the colours) 4Eh, 50 3Ah,
// 200 5Dh.
ColourScheme TestScheme() {
  ColourScheme scheme = DefaultColourScheme(BbsLayout::Line1x);
  scheme.colour[0] = 0x4E;
  scheme.colour[50] = 0x3A;
  scheme.colour[200] = 0x5D;
  return scheme;
}

// The events in short: each character as itself (a byte outside printable
// ASCII as <hex>), preceded by [attribute in hex] where the attribute differs
// from the last character's; <TAB>, <CR>, <LF>, and <PA:attribute> for a
// pause. Checks that End comes last and stays.
std::string EventsOf(DisplayFileReader reader) {
  std::string shown;
  int attribute = -1;
  char hex[8];
  for (DisplayEvent event = reader.Next(); event.kind != DisplayEvent::Kind::End; event = reader.Next()) {
    switch (event.kind) {
      case DisplayEvent::Kind::Character:
        if (event.attribute != attribute) {
          std::snprintf(hex, sizeof hex, "[%02X]", event.attribute);
          shown += hex;
          attribute = event.attribute;
        }
        if (event.ch >= 0x20 && event.ch < 0x7F) {
          shown += static_cast<char>(event.ch);
        } else {
          std::snprintf(hex, sizeof hex, "<%02X>", event.ch);
          shown += hex;
        }
        break;
      case DisplayEvent::Kind::Tab:
        shown += "<TAB>";
        break;
      case DisplayEvent::Kind::CarriageReturn:
        shown += "<CR>";
        break;
      case DisplayEvent::Kind::LineFeed:
        shown += "<LF>";
        break;
      case DisplayEvent::Kind::Pause:
        std::snprintf(hex, sizeof hex, "<PA:%02X>", event.attribute);
        shown += hex;
        break;
      case DisplayEvent::Kind::End:
        break;
    }
  }
  if (reader.Next().kind != DisplayEvent::Kind::End) shown += " (events after the end)";
  return shown;
}

struct EventCase {
  const char* what;
  std::string bytes;
  std::string events;
  std::uint8_t from = CallerAttribute;
};

void ExpectEvents(const std::vector<EventCase>& cases) {
  const ColourScheme scheme = TestScheme();
  for (const EventCase& c : cases) {
    EXPECT_EQ(EventsOf(DisplayFileReader(c.bytes, scheme, c.from)), c.events) << c.what;
  }
}

TEST(DisplayFile, PipeCodesAreABarAndTwoDecimalDigits) {
  ExpectEvents({
      {"a caller starts in light grey on black", "Hi", "[07]Hi"},
      {"00-15 set the foreground, keep the background and blink", "|12a|00b|15c", "[9C]a[90]b[9F]c", 0x9E},
      {"16-23 set the background over the foreground and end blink", "|17a|23b|16c", "[1E]a[7E]b[0E]c", 0x9E},
      {"24-99 change nothing and are not shown", "|12a|24b|31c|99d", "[0C]abcd"},
      {"no Pascal numbers: a bar without two digits is text", "|1E|+5| 5|$F|-1|0x", "[07]|1E|+5| 5|$F|-1|0x"},
      {"a bar before the line's end is text", "x|\r\n|1\r\n", "[07]x|<CR><LF>|1<CR><LF>"},
      {"a bar at the end of the bytes", "a|1", "[07]a|1"},
      {"a bar before a code", "||12x", "[07]|[0C]x"},
  });
}

TEST(DisplayFile, CaretAndCtrlSCodesTakeTheSchemesColours) {
  ExpectEvents({
      {"^ and a digit: the scheme's colour of the code", "^0a^2b^8c^9d", "[0F]a[0D]b[8E]c[0A]d"},
      {"^ without a digit is text", "^a^^1b^", "[07]^a^b^"},
      {"^S and a number: that colour", "\x13\x32x\x13\xC8y", "[3A]x[5D]y"},
      {"^S and 00h: the byte before the colours", "\x13\x00x"s, "[4E]x"},
      {"^S and a number above 200: no change, neither shown", "|12\x13\xC9x", "[0C]x"},
      {"^S at a line's end: nothing shown", "a\x13", "[07]a"},
      {"^S as a 255-byte piece's last byte: the next piece's first byte is shown",
       std::string(254, 'x') + "\x13|12y", "[07]" + std::string(254, 'x') + "[0C]y"},
  });
}

// Once an Esc, ^V or ^Y went out the BBS reads what it sends with its own
// ANSI and Avatar parser: inside a code ^S only sends a NUL, and the LF an
// Avatar code takes does not end the line the BBS reads next.
TEST(DisplayFile, AfterAnEscapeTheBbsFollowsTheCodesItSent) {
  ExpectEvents({
      {"^S inside a sequence: the byte after it goes on",
       "\x1b[1;\x13"
       "5mx",
       "[07]<1B>[1;5mx"},
      {"^S right after an Esc", "\x1b\x13\x32x", "[07]<1B>2x"},
      {"^S after a whole sequence takes its colour", "\x1b[1m\x13\x32x", "[07]<1B>[1m[3A]x"},
      {"^S after a sequence an unknown byte ended", "\x1b[1!\x13\x32x", "[07]<1B>[1![3A]x"},
      {"^S inside an Avatar colour code", "\x16\x01\x13\x32x", "[07]<16><01>2x"},
      {"^S after the Avatar code's argument", "\x16\x01\x1f\x13\x32x", "[07]<16><01><1F>[3A]x"},
      {"before any Esc ^S takes its colour as ever", "a\x13\x32x\x1b[m", "[07]a[3A]x<1B>[m"},
      {"an Avatar code's LF argument: the next LF ends no line (a tab after it is sent on)",
       "\x16\x08\n\tx\n\ty\n", "[07]<16><08><LF>     x<LF><TAB>y<LF>"},
      {"after an ANSI sequence's LF the lines are as ever", "\x1b[1\n\tx\n\ty\n",
       "[07]<1B>[1<LF>     x<LF>     y<LF>"},
  });
}

// The BBS's rules by the file's name: ".AV" always and ".AN" while the
// sysop's window is on give no full-screen pause and no colour reset at a
// line's end; ".RI" no full-screen pause. Anywhere in the name, any case.
TEST(DisplayFile, RulesByTheFilesName) {
  struct Case {
    const char* name;
    bool windowOn;
    bool fullScreenPauses;
    bool lineEndResets;
  };
  const Case cases[] = {
      {"TOPTEN.ASC", true, true, true},  {"HEAD.ANS", true, false, false},  {"head.ans", true, false, false},
      {"HEAD.ANS", false, true, true},   {"HEAD.AVT", false, false, false}, {"HEAD.AVT", true, false, false},
      {"MENU.RIP", true, false, true},   {"MENU.RIP", false, false, true},  {"X.AN", true, false, false},
      {"A.ANS.ASC", true, false, false}, {"ANSI.ASC", true, true, true},    {"HEADANS", true, true, true},
  };
  for (const Case& c : cases) {
    const DisplayRules rules = DisplayRulesForName(c.name, c.windowOn);
    EXPECT_EQ(rules.fullScreenPauses, c.fullScreenPauses) << c.name << " window " << c.windowOn;
    EXPECT_EQ(rules.lineEndResets, c.lineEndResets) << c.name << " window " << c.windowOn;
  }
  const ColourScheme scheme = TestScheme();
  EXPECT_EQ(EventsOf(DisplayFileReader("|17a\r\nb", scheme, CallerAttribute, {true, false})),
            "[17]a<CR><LF>b");
}

TEST(DisplayFile, PauseCode) {
  ExpectEvents({
      {"%PA pauses in the colour in force, not shown", "|12a%PAb\r\n%PA", "[0C]a<PA:0C>b<CR><LF><PA:0C>"},
      {"in any letter case", "%pa%Pa%pA", "<PA:07><PA:07><PA:07>"},
      {"only %PA whole is a pause", "%P %PX %", "[07]%P %PX %"},
      {"a percent before it is text", "%%PA%", "[07]%<PA:07>%"},
      {"its letters must be in the line", "%P\r\nA", "[07]%P<CR><LF>A"},
  });
}

TEST(DisplayFile, TabsAreBlanksOnlyWhereTheBbsLooksAtThem) {
  ExpectEvents({
      {"a line's first byte: five blanks", "\tx\r\n\ty", "[07]     x<CR><LF>     y"},
      {"a line's last byte: five blanks", "x\t", "[07]x     "},
      {"inside a line: sent on", "a\tb", "[07]a<TAB>b"},
      {"before the line end: sent on", "a\t\r\n", "[07]a<TAB><CR><LF>"},
      {"right after a code: sent on", "|12\tb", "<TAB>[0C]b"},
      {"blanks in the colour in force", "|17\t", "[17]     "},
  });
}

TEST(DisplayFile, LineEndsAndColourFromLineToLine) {
  ExpectEvents({
      {"a foreground carries on over line ends", "|11one\r\ntwo\r\nthree", "[0B]one<CR><LF>two<CR><LF>three"},
      {"a background ends at LF: the scheme's ^0", "|17a\r\nb", "[17]a<CR><LF>[0F]b"},
      {"blink ends at LF too", "^8a\nb", "[8E]a<LF>[0F]b"},
      {"CR alone changes nothing", "|17a\rb", "[17]a<CR>b"},
      {"the LF has the colour it gives", "|20\n", "<LF>"},
      {"1Ah ends the file", "shown\x1A|12not\r\n", "[07]shown"},
      {"1Ah first: nothing",
       "\x1A"
       "a",
       ""},
      {"1Dh as a line's last byte is not shown", "a\x1D", "[07]a"},
      {"1Dh elsewhere is a character",
       "a\x1D"
       "b\x1D\r\n",
       "[07]a<1D>b<1D><CR><LF>"},
      {"other bytes are code page 437 characters", "\x00\x01\x07\x0C\x1B\xB3\xDA\x7F\xFF"s,
       "[07]<00><01><07><0C><1B><B3><DA><7F><FF>"},
  });
}

// The BBS reads at most 255 bytes as one line: a code cut there is text,
// and the next piece begins a line of its own (a tab first in it is blanks).
TEST(DisplayFile, LinesOfAtMost255Bytes) {
  const std::string x253(253, 'x');
  ExpectEvents({
      {"a code cut at 255 bytes is text", x253 + "|12y\r\n", "[07]" + x253 + "|12y<CR><LF>"},
      {"a code within 255 bytes is a code", x253.substr(1) + "|12y\r\n",
       "[07]" + x253.substr(1) + "[0C]y<CR><LF>"},
      {"a tab first in the next piece: blanks", x253 + "xx\ty", "[07]" + x253 + "xx     y"},
      {"a tab as a piece's last byte: blanks", x253 + "x\ty", "[07]" + x253 + "x     y"},
      {"a tab inside a piece: sent on", x253 + "\tyy", "[07]" + x253 + "<TAB>yy"},
  });
}

// Text read from the middle of a file (the pause prompt) goes on from the
// file's colour: a code that sets only the foreground keeps its background.
TEST(DisplayFile, StartsFromTheAttributeGiven) {
  const ColourScheme scheme = TestScheme();
  EXPECT_EQ(EventsOf(DisplayFileReader(PausePrompt, scheme, 0x47)), "[4F][[4B]Press any key[4F]]");
  EXPECT_EQ(EventsOf(DisplayFileReader("|17a\r\nb", scheme, 0x8E)), "[1E]a<CR><LF>[0F]b");
}

TEST(StripDisplayCodes, RemovesWhatTheBbsRemovesForACallerWithoutColour) {
  const std::pair<std::string, std::string> cases[] = {
      {"|12Red|24 and|99 more", "Red and more"},
      {"|1E|+5| 5|$F|-1|", "|1E|+5| 5|$F|-1|"},
      {"||1515", "|15"},
      {"a|1", "a|1"},
      {"^1caret ^x^^2", "caret ^x^"},
      {"\x13\x05"
       "a\x13",
       "a"},
      {"tab\tand %PA stay", "tab\tand %PA stay"},
      {"\xB3\xDA box", "\xB3\xDA box"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(StripDisplayCodes(text), shown) << text;
}

}  // namespace
}  // namespace drvn
