// A display file as the terminal gets it: whole without paging, a screen at
// a time with it, stopped or continued by the keys typed at each pause.
#include "listing/display_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_script.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

constexpr char Down[] = "\x1b[B";

// The scheme --view shows a file in.
const ColourScheme Scheme = DefaultColourScheme(BbsLayout::Line1x);

// "1\r\n2\r\n" ... for the lines from first to last.
std::string NumberedLines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += std::to_string(i) + "\r\n";
  return text;
}

// The output with its colour sequences taken out and each pause (the prompt
// and the sequence that erases it again) as "<pause>".
std::string Shown(std::string out) {
  for (std::size_t at = 0; (at = out.find("\x1b[", at)) != std::string::npos;) {
    const std::size_t end = out.find_first_of("mDK", at + 2);
    if (end != std::string::npos && out[end] == 'm') {
      out.erase(at, end + 1 - at);
    } else {
      at += 2;
    }
  }
  const std::string prompt = "[Press any key]\x1b[15D\x1b[K";
  for (std::size_t at; (at = out.find(prompt)) != std::string::npos;)
    out.replace(at, prompt.size(), "<pause>");
  return out;
}

struct PagingCase {
  const char* name;
  std::string file;
  std::string keys;
  int columns;
  int rows;
  std::string shown;
  bool toTheEnd;
};

// A screen of 5 rows shows 4 lines between pauses.
TEST(DisplayTerminal, PagedAScreenAtATime) {
  const std::vector<PagingCase> cases = {
      {"fits on a screen: no pause", "1\r\n2\r\n", "", 20, 5, "1\r\n2\r\n\n", true},
      {"exactly a screen: no pause at the end", NumberedLines(1, 4), "", 20, 5, NumberedLines(1, 4) + "\n",
       true},
      {"%PA waits; Space goes on", "1\r\n%PA\r\n2\r\n", " ", 20, 5, "1\r\n<pause>\r\n2\r\n\n", true},
      {"%PA after text on its line", "1 %PA2\r\n", "\r", 20, 5, "1 <pause>2\r\n\n", true},
      {"a full screen pauses", NumberedLines(1, 6), " ", 20, 5,
       NumberedLines(1, 4) + "<pause>" + NumberedLines(5, 6) + "\n", true},
      {"Enter goes on", NumberedLines(1, 5), "\r", 20, 5,
       NumberedLines(1, 4) + "<pause>" + NumberedLines(5, 5) + "\n", true},
      {"q stops", NumberedLines(1, 9), "q", 20, 5, NumberedLines(1, 4) + "<pause>", false},
      {"Q stops", NumberedLines(1, 9), "Q", 20, 5, NumberedLines(1, 4) + "<pause>", false},
      {"Esc stops", "1\r\n%PA\r\n2\r\n", "\x1b", 20, 5, "1\r\n<pause>", false},
      {"the end of the keys stops", NumberedLines(1, 9), "", 20, 5, NumberedLines(1, 4) + "<pause>", false},
      {"stopped mid-line, the line is ended", "ab%PAcd\r\n", "q", 20, 5, "ab<pause>\r\n", false},
      // Down's scan code must not answer the second pause.
      {"an extended key goes on, whole", NumberedLines(1, 12), std::string(Down) + "q", 20, 5,
       NumberedLines(1, 4) + "<pause>" + NumberedLines(5, 8) + "<pause>", false},
      {"the count starts again after %PA", "1\r\n%PA\r\n" + NumberedLines(2, 5), "  ", 20, 5,
       "1\r\n<pause>\r\n" + NumberedLines(2, 4) + "<pause>5\r\n\n", true},
      {"a full screen right before %PA pauses once", NumberedLines(1, 4) + "%PA\r\n5\r\n", " ", 20, 5,
       NumberedLines(1, 4) + "<pause>\r\n5\r\n\n", true},
      {"an empty line after a full screen waits too", NumberedLines(1, 4) + "\r\n5\r\n", " ", 20, 5,
       NumberedLines(1, 4) + "\r<pause>\n5\r\n\n", true},
      // 45 cells on a 20-column screen take three rows.
      {"a long line counts its rows", std::string(45, 'a') + "\r\nb\r\nc\r\n", " ", 20, 5,
       std::string(45, 'a') + "\r\nb\r\n<pause>c\r\n\n", true},
      {"a line as wide as the screen takes one row", std::string(20, 'a') + "\r\n" + NumberedLines(1, 4), " ",
       20, 5, std::string(20, 'a') + "\r\n" + NumberedLines(1, 3) + "<pause>4\r\n\n", true},
      {"a 25-row terminal shows 24 lines", NumberedLines(1, 25), " ", 80, 25,
       NumberedLines(1, 24) + "<pause>25\r\n\n", true},
      {"pipe codes take no cells", "|11" + std::string(20, 'a') + "|12\r\n" + NumberedLines(1, 4), " ", 20, 5,
       std::string(20, 'a') + "\r\n" + NumberedLines(1, 3) + "<pause>4\r\n\n", true},
      {"1Ah ends the file", "1\r\n\x1a%PA\r\n", "", 20, 5, "1\r\n\n", true},
  };
  for (const PagingCase& c : cases) {
    testing::ScriptedKeyboard keyboard;
    keyboard.Feed(c.keys);
    const DisplayPaging paging{keyboard.Keys(), c.columns, c.rows};
    std::string out;
    const bool toTheEnd = WriteDisplayForTerminal(c.file, Scheme, true, &paging,
                                                  [&out](std::string_view bytes) { out += bytes; });
    EXPECT_EQ(Shown(out), c.shown) << c.name;
    EXPECT_EQ(toTheEnd, c.toTheEnd) << c.name;
  }
}

// A line as wide as the screen fills its row; one character more begins
// the next. On a screen of 4 rows (3 between pauses) the pause falls where
// the rows run out, inside a long line too.
TEST(DisplayTerminal, LongLinesWrapAtTheScreensWidth) {
  struct Case {
    const char* name;
    std::string file;
    std::string shown;
  };
  const std::string a80(80, 'a');
  const Case cases[] = {
      {"80 characters: one row", a80 + "\r\n" + NumberedLines(1, 3),
       a80 + "\r\n" + NumberedLines(1, 2) + "<pause>3\r\n\n"},
      {"81 characters: two rows", a80 + "b\r\n" + NumberedLines(1, 3),
       a80 + "b\r\n1\r\n<pause>" + NumberedLines(2, 3) + "\n"},
      {"160 characters: two rows", a80 + a80 + "\r\n" + NumberedLines(1, 3),
       a80 + a80 + "\r\n1\r\n<pause>" + NumberedLines(2, 3) + "\n"},
      {"161 characters: three rows", a80 + a80 + "b\r\n" + NumberedLines(1, 3),
       a80 + a80 + "b\r\n<pause>" + NumberedLines(1, 3) + "\n"},
      {"80 characters on the last row: no pause", NumberedLines(1, 2) + a80 + "\r\n",
       NumberedLines(1, 2) + a80 + "\r\n\n"},
      {"the 81st character on the last row waits", NumberedLines(1, 2) + a80 + "b\r\n",
       NumberedLines(1, 2) + a80 + "<pause>b\r\n\n"},
      {"161 characters from the last row: one pause", NumberedLines(1, 2) + a80 + a80 + "b\r\n",
       NumberedLines(1, 2) + a80 + "<pause>" + a80 + "b\r\n\n"},
      {"LF alone ends a full row as CR LF does", a80 + "\n" + NumberedLines(1, 3),
       a80 + "\n" + NumberedLines(1, 2) + "<pause>3\r\n\n"},
  };
  for (const Case& c : cases) {
    testing::ScriptedKeyboard keyboard;
    keyboard.Feed(" ");
    const DisplayPaging paging{keyboard.Keys(), 80, 4};
    std::string out;
    EXPECT_TRUE(WriteDisplayForTerminal(c.file, Scheme, true, &paging, [&out](std::string_view bytes) {
      out += bytes;
    })) << c.name;
    EXPECT_EQ(Shown(out), c.shown) << c.name;
  }
}

// The prompt in the BBS's colours; after it the file's own colour is sent
// again, since the terminal was left in the prompt's.
TEST(DisplayTerminal, PromptInItsColoursThenTheFilesAgain) {
  testing::ScriptedKeyboard keyboard;
  keyboard.Feed(" ");
  const DisplayPaging paging{keyboard.Keys(), 80, 25};
  std::string out;
  WriteDisplayForTerminal("|12a%PAb", Scheme, true, &paging,
                          [&out](std::string_view bytes) { out += bytes; });
  EXPECT_EQ(out,
            "\x1b[0;91;40ma"
            "\x1b[0;97;40m[\x1b[0;96;40mPress any key\x1b[0;97;40m]"
            "\x1b[0m\x1b[15D\x1b[K"
            "\x1b[0;91;40mb\x1b[0m\n");
}

TEST(DisplayTerminal, CtrlCAtAPauseEndsTheRun) {
  testing::ScriptedKeyboard keyboard;
  keyboard.Feed("\x03");
  const DisplayPaging paging{keyboard.Keys(), 80, 25};
  std::string out;
  int exitCode = -1;
  try {
    WriteDisplayForTerminal("a\r\n%PA\r\nb\r\n", Scheme, true, &paging,
                            [&out](std::string_view bytes) { out += bytes; });
  } catch (const platform::RunEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(Shown(out), "a\r\n[Press any key]");
  platform::ResetConsole();
}

// Output that is no terminal gets the file whole: codes removed, %PA not
// shown (its line stays, empty), CR dropped.
TEST(DisplayTerminal, WithoutPagingTheWholeFileAsText) {
  std::string out;
  EXPECT_TRUE(WriteDisplayForTerminal("|11A\xB3\r\n%PA\r\n" + NumberedLines(1, 30) + "end", Scheme, false,
                                      nullptr, [&out](std::string_view bytes) { out += bytes; }));
  std::string expected = "A\u2502\n\n";
  for (int i = 1; i <= 30; ++i) expected += std::to_string(i) + "\n";
  EXPECT_EQ(out, expected + "end\n");
}

// A tab the BBS sends on moves the cursor to the next tab stop, over cells
// that keep what they show: a cursor move on a terminal, blanks in text. At
// the row's last column it moves nowhere.
TEST(DisplayTerminal, ATabTheBbsSendsOnMovesToTheNextTabStop) {
  struct Case {
    const char* what;
    std::string file;
    bool colours;
    std::string out;
  };
  const Case cases[] = {
      {"a cursor move on a terminal", "ab\tc\r\n", true, "\x1b[0;37;40mab\x1b[6Cc\r\n\x1b[0m\n"},
      {"blanks in text", "ab\tc\r\n", false, "ab      c\n"},
      {"from a tab stop to the next", std::string(8, 'a') + "\tc", false,
       std::string(8, 'a') + std::string(8, ' ') + "c\n"},
      {"no further than the last column", std::string(75, 'a') + "\tc", false,
       std::string(75, 'a') + "    c\n"},
      {"from the last column nowhere", std::string(79, 'a') + "\tcd", false, std::string(79, 'a') + "cd\n"},
      {"on a wrapped row from its start", std::string(83, 'a') + "\tc", false,
       std::string(83, 'a') + "     c\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    testing::ScriptedKeyboard keyboard;
    const DisplayPaging paging{keyboard.Keys(), 80, 25};
    WriteDisplayForTerminal(c.file, Scheme, c.colours, c.colours ? &paging : nullptr,
                            [&out](std::string_view bytes) { out += bytes; });
    EXPECT_EQ(out, c.out) << c.what;
  }
}

// The colour a line's end gives goes out before the LF when the line had a
// background, as the BBS sends it, so that a row scrolling in is not
// painted with it; a foreground alone waits for the next character.
TEST(DisplayTerminal, ABackgroundEndsBeforeTheLineFeed) {
  testing::ScriptedKeyboard keyboard;
  const DisplayPaging paging{keyboard.Keys(), 80, 25};
  std::string out;
  WriteDisplayForTerminal("|17a\r\nb|12c\r\nd", Scheme, true, &paging,
                          [&out](std::string_view bytes) { out += bytes; });
  EXPECT_EQ(out,
            "\x1b[0;37;44ma\r\x1b[0;97;40m\nb\x1b[0;91;40mc\r\nd"
            "\x1b[0m\n");
}

}  // namespace
}  // namespace drvn

namespace drvn {
namespace {

// Once the file sent an Esc (or ^V, ^Y) the BBS pauses no more at a full
// screen, but %PA still waits; a bell alone changes nothing. A screen of 5
// rows.
TEST(DisplayTerminal, AfterAnEscapeOnlyPauseCodesWait) {
  struct Case {
    const char* name;
    std::string file;
    std::string shown;
  };
  const Case cases[] = {
      {"a bell: full screens still pause", "\x07" + NumberedLines(1, 6), "1\n2\n3\n4\n<pause>5\n6\n"},
      {"an Esc first: none", "\x1b[0m" + NumberedLines(1, 9), "1\n2\n3\n4\n5\n6\n7\n8\n9\n"},
      {"a ^Y first: none", "\x19" + NumberedLines(1, 6),
       "\xe2\x86\x93"
       "1\n2\n3\n4\n5\n6\n"},
      {"%PA waits before the Esc and after it", "1\r\n%PA\r\n\x1b[0m2\r\n%PA\r\n3\r\n",
       "1\n<pause>2\n<pause>3\n"},
      {"a form feed starts the count of a screen again",
       "\x07" + NumberedLines(1, 3) + "\x0C" + NumberedLines(4, 9), "1\n2\n3\n4\n5\n6\n7\n<pause>8\n9\n"},
  };
  for (const Case& c : cases) {
    testing::ScriptedKeyboard keyboard;
    keyboard.Feed("  ");
    const DisplayPaging paging{keyboard.Keys(), 80, 5};
    std::string out;
    EXPECT_TRUE(WriteDisplayForTerminal(c.file, Scheme, true, &paging, [&out](std::string_view bytes) {
      out += bytes;
    })) << c.name;
    EXPECT_EQ(Shown(out), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace drvn

namespace drvn {
namespace {

// --view FILE pages by the file's name's rules: a .RI* or .AN* file pauses
// at no full screen, but at %PA; the list's .ASC as ever. A screen of 5 rows.
TEST(DisplayTerminal, TheFilesNameTurnsFullScreenPausesOff) {
  struct Case {
    const char* name;
    std::string file;
    std::string shown;
  };
  const Case cases[] = {
      {"TOPTEN.ASC", NumberedLines(1, 6), "1\r\n2\r\n3\r\n4\r\n<pause>5\r\n6\r\n\n"},
      {"MENU.RIP", NumberedLines(1, 6) + "%PA" + NumberedLines(7, 7),
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n<pause>7\r\n\n"},
      {"HEAD.ANS", "\x07" + NumberedLines(1, 6), "1\n2\n3\n4\n5\n6\n"},
  };
  for (const Case& c : cases) {
    testing::ScriptedKeyboard keyboard;
    keyboard.Feed(" ");
    const DisplayPaging paging{keyboard.Keys(), 80, 5};
    std::string out;
    EXPECT_TRUE(WriteDisplayForTerminal(
        c.file, Scheme, true, &paging, [&out](std::string_view bytes) { out += bytes; },
        DisplayRulesForName(c.name, true)))
        << c.name;
    EXPECT_EQ(Shown(out), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace drvn
