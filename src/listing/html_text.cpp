// Escaping for the page and its chart.
#include "listing/html_text.h"

namespace drvn {

// Copies bytes onto the end of out, replacing five ASCII ones; multi-byte UTF-8 passes intact, as
// its bytes are all 0x80 or above.
void AppendHtmlEscaped(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      // Existing entities are not recognised: "&lt;" becomes "&amp;lt;", so escape a text only
      // once.
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace drvn
