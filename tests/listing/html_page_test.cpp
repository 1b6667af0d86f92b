// The HTML form of display files: what each byte and pipe code of a line
// becomes in the page's block, and the page around it (self-contained,
// titled, escaped).
#include "listing/html_page.h"

#include <gtest/gtest.h>

#include <string>

namespace drvn {
namespace {

using namespace std::string_literals;

// The block's lines: what stands between <pre> and </pre>, the line end the
// HTML parser drops right after <pre> taken off.
std::string BlockOf(const std::string& page) {
  const std::size_t start = page.find("<pre>\n");
  const std::size_t end = page.find("</pre>");
  if (start == std::string::npos || end == std::string::npos) return "no block in:\n" + page;
  return page.substr(start + 6, end - start - 6);
}

// The scheme --view shows a file in.
const ColourScheme Scheme = DefaultColourScheme(BbsLayout::Line1x);

std::string Span(const char* classes, const std::string& text) {
  return std::string("<span class=\"") + classes + "\">" + text + "</span>";
}

TEST(HtmlPage, LinesShowAsTheCallerSeesThem) {
  struct Case {
    const char* what;
    std::string text;
    std::string block;
  };
  const Case cases[] = {
      {"a caller starts in light grey on black", "Hi\r\n", Span("f7 b0", "Hi") + "\n"},
      {"foregrounds 00-15, backgrounds 16-23 (mod 8) keep the other half", "|12a|17b|00c|23d|15e\r\n",
       Span("f12 b0", "a") + Span("f12 b1", "b") + Span("f0 b1", "c") + Span("f0 b7", "d") +
           Span("f15 b7", "e") + "\n"},
      {"codes 24-99 change nothing and are not shown; a bar without two digits is text",
       "|14a|24b|99c|ABd|-1e|1", Span("f14 b0", "abc|ABd|-1e|1") + "\n"},
      {"a background ends at the line's end: the scheme's ^0", "|17a\r\nb\r\n",
       Span("f7 b1", "a") + "\n" + Span("f15 b0", "b") + "\n"},
      {"^ codes in the scheme's colours, blink as a class", "^8a^9b\r\n",
       Span("f14 b0 k", "a") + Span("f10 b0", "b") + "\n"},
      {"a tab the BBS sends on skips cells, which stay blank and uncoloured", "|17ab\tc\r\n",
       Span("f7 b1", "ab") + Span("f7 b0", "      ") + Span("f7 b1", "c") + "\n"},
      {"the colour carries on to the next line", "|11one\r\ntwo\r\n",
       Span("f11 b0", "one") + "\n" + Span("f11 b0", "two") + "\n"},
      {"code page 437 bytes as their characters, 00h and FFh as blanks",
       "\xDA\xC4\xBF\xB3\x01\x7F\xE2\x00\xFF\x81"s,
       Span("f7 b0", "\u250C\u2500\u2510\u2502\u263A\u2302\u0393  \u00FC") + "\n"},
      {"HTML's own characters escaped", "<b>&\"'</b>",
       Span("f7 b0", "&lt;b&gt;&amp;&quot;&#39;&lt;/b&gt;") + "\n"},
      {"1Ah ends the text", "shown\x1A|12not\r\nshown\r\n", Span("f7 b0", "shown") + "\n"},
      {"%PA dropped; a line that held only it is gone", "a%PAb\r\n%PA\r\nc\r\n",
       Span("f7 b0", "ab") + "\n" + Span("f7 b0", "c") + "\n"},
      {"empty lines stay, the first one too", "\r\n\r\nx\r\n\r\n", "\n\n" + Span("f7 b0", "x") + "\n\n"},
      {"LF alone ends a line; CR goes back to the row's start", "a\nbx\rc",
       Span("f7 b0", "a") + "\n" + Span("f7 b0", "cx") + "\n"},
      {"a line past 80 columns goes on at the next", std::string(80, 'x') + "yz\r\n",
       Span("f7 b0", std::string(80, 'x')) + "\n" + Span("f7 b0", "yz") + "\n"},
      {"an empty file", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockOf(HtmlPage(c.text, Scheme, "LIST", "2026-12-24")), c.block) << c.what;
  }
}

TEST(HtmlPage, IsOneSelfContainedPageTitledWithTheNameAndDate) {
  const std::string page = HtmlPage("|12Hi\r\n", Scheme, "TOP<&>\x81", "2026-12-24");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
            std::string::npos);
  // The name is code page 437 too, and escaped where it stands.
  EXPECT_NE(page.find("<title>TOP&lt;&amp;&gt;\u00FC, 2026-12-24</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>TOP&lt;&amp;&gt;\u00FC, <time datetime=\"2026-12-24\">2026-12-24</time></h1>"),
            std::string::npos);
  // The 80-column block scrolls sideways rather than wrapping, and never
  // up and down: the page itself does.
  EXPECT_NE(page.find("overflow-x:auto;overflow-y:hidden"), std::string::npos);
  EXPECT_NE(page.find("width:80ch"), std::string::npos);
  EXPECT_NE(page.find("white-space:pre"), std::string::npos);
  // Blink stops for a reader who asks for less motion.
  EXPECT_NE(page.find("@media (prefers-reduced-motion:reduce){.k{animation:none}}"), std::string::npos);
  // Nothing runs and nothing is fetched.
  for (const char* outside : {"<script", "<link", "<img", "src=", "url(", "http:", "https:", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
}

}  // namespace
}  // namespace drvn
