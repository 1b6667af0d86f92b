// Control bytes in the names that a line on standard error shows: escaped
// as \xNN, whatever range they come from; every other byte as it is.
#include "values/diagnostic_text.h"

#include <gtest/gtest.h>

#include <string>

namespace drvn::platform {
namespace {

TEST(EscapedText, ControlBytesOfEveryRangeAreShownAsHex) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text", "C:\\RG\\DATA\\GAMES.DIR", "C:\\RG\\DATA\\GAMES.DIR"},
      {"C0 controls",
       std::string("A\x00"
                   "B\x1b[2J\r\n",
                   9),
       "A\\x00B\\x1B[2J\\x0D\\x0A"},
      {"DEL", "A\x7f", "A\\x7F"},
      {"the C1 range's ends", "\x80x\x9f", "\\x80x\\x9F"},
      {"CSI as one byte",
       "\x9b"
       "31m",
       "\\x9B31m"},
      {"CSI in UTF-8 (U+009B)",
       "\xc2\x9b"
       "31m",
       "\\xC2\\x9B31m"},
      {"the ends of C1 in UTF-8 (U+0080, U+009F)",
       "a\xc2\x80"
       "b\xc2\x9f"
       "c",
       "a\\xC2\\x80b\\xC2\\x9Fc"},
      {"their neighbours in UTF-8: DEL (U+007F) escaped, U+00A0 as it is",
       "a\x7f"
       "b\xc2\xa0"
       "c",
       "a\\x7Fb\xc2\xa0"
       "c"},
      {"U+0085 (NEL) in UTF-8",
       "a\xc2\x85"
       "b",
       "a\\xC2\\x85b"},
      {"the first byte past C1", "\xa0", "\xa0"},
      {"code page 437 letters", "\x81\xa4", "\\x81\xa4"},
      {"UTF-8 letters stay", "Caf\xc3\xa9 \xc2\xa9", "Caf\xc3\xa9 \xc2\xa9"},
      {"a lone C2 at the end", "x\xc2", "x\xc2"},
      {"C2 before a byte that is no C1 control",
       "\xc2"
       "A",
       "\xc2"
       "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EscapedText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace drvn::platform
