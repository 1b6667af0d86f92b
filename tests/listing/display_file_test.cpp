// The BBS's reading of display files, the one both the terminal and the
// HTML page draw from: what each byte and pipe code of a file does on the
// caller's screen.
#include "listing/display_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "listing/display_terminal.h"

namespace drvn {
namespace {

using namespace std::string_literals;

// The events in short: each character as itself (a byte outside printable
// ASCII as <hex>), preceded by [attribute in hex] where the attribute differs
// from the last character's; <CR>, <LF>, and <PA:attribute> for a pause.
// Checks that End comes last and stays.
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

TEST(DisplayFile, EventsAsTheCallerSeesThem) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string events;
  };
  const Case cases[] = {
      {"an empty file", "", ""},
      {"a caller starts in light grey on black", "Hi", "[07]Hi"},
      {"foregrounds 00-15 keep the background, 16-23 set it and keep the foreground", "|12a|17b|00c|23d|15e",
       "[0C]a[1C]b[10]c[70]d[7F]e"},
      {"codes that are no colour change nothing but are not shown", "|14a|24b|99c|ABd|-1e", "[0E]abcde"},
      {"a bar at the end takes what is left", "a|1", "[07]a"},
      {"a lone bar at the end", "a|", "[07]a"},
      {"a code's two characters are never shown, line ends too", "a|\r\nb", "[07]ab"},
      {"a 1Ah inside a code is the code's",
       "|1\x1A"
       "b",
       "[07]b"},
      {"the colour carries on over line ends", "|11one\r\ntwo", "[0B]one<CR><LF>two"},
      {"CR and LF each on their own", "a\nb\rc", "[07]a<LF>b<CR>c"},
      {"%PA is a pause in the colour in force", "|12a%PAb\r\n%PA", "[0C]a<PA:0C>b<CR><LF><PA:0C>"},
      {"a pause has the colour in force, shown or not", "|20%PA", "<PA:47>"},
      {"only %PA whole is a pause", "%P %PX %pa", "[07]%P %PX %pa"},
      {"a percent before it is text", "%%PA%", "[07]%<PA:07>%"},
      {"1Ah ends the file", "shown\x1A|12not\r\n", "[07]shown"},
      {"1Ah first: nothing",
       "\x1A"
       "a",
       ""},
      {"other bytes are code page 437 characters", "\x00\x01\xB3\xDA\x7F\xFF"s,
       "[07]<00><01><B3><DA><7F><FF>"},
  };
  for (const Case& c : cases) EXPECT_EQ(EventsOf(DisplayFileReader(c.bytes)), c.events) << c.what;
}

// Text read from the middle of a file (the pause prompt) goes on from the
// file's colour: a code that sets only the foreground keeps its background.
TEST(DisplayFile, StartsFromTheAttributeGiven) {
  EXPECT_EQ(EventsOf(DisplayFileReader(PausePrompt, 0x47)), "[4F][[4B]Press any key[4F]]");
  EXPECT_EQ(EventsOf(DisplayFileReader("|17a\r\nb", 0x8E)), "[9E]a<CR><LF>b");
}

}  // namespace
}  // namespace drvn
