// The HTML form of a display file: its lines as cells of a text screen
// (character and PC attribute, as the BBS's own writer sets them), then
// each line as runs of one attribute in spans of colour classes.
#include "listing/html_page.h"

#include <cstdint>
#include <string>
#include <vector>

#include "console/pipe_text.h"
#include "platform/cp437.h"

namespace drvn {
namespace {

// A caller's screen is 80 columns wide; a longer line goes on at the next.
constexpr std::size_t Columns = 80;
constexpr std::uint8_t CallerAttribute = 0x07;  // light grey on black, as a caller starts
constexpr std::string_view PauseCode = "%PA";

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attribute = CallerAttribute;
};
using Line = std::vector<Cell>;

// The lines the caller sees. The attribute carries on from line to line,
// as it does on the caller's screen.
std::vector<Line> ShownLines(std::string_view text) {
  std::vector<Line> lines(1);
  std::uint8_t attribute = CallerAttribute;
  bool pauseOnly = false;  // the line so far is nothing but a %PA
  for (std::size_t p = 0; p < text.size();) {
    const auto ch = static_cast<std::uint8_t>(text[p]);
    if (ch == 0x1A) break;  // the end of a DOS text file
    if (ch == '|') {
      attribute = ApplyPipeCode(attribute, text.substr(p + 1, 2));
      p += 3;  // the bar and its two characters are never shown
      continue;
    }
    if (text.substr(p, PauseCode.size()) == PauseCode) {
      pauseOnly = lines.back().empty();
      p += PauseCode.size();
      continue;
    }
    ++p;
    if (ch == '\r') continue;
    if (ch == '\n') {
      // A line that held only the pause prompt leaves nothing on the screen.
      if (pauseOnly && lines.back().empty()) {
        pauseOnly = false;
        continue;
      }
      lines.emplace_back();
      pauseOnly = false;
      continue;
    }
    pauseOnly = false;
    if (lines.back().size() == Columns) lines.emplace_back();
    lines.back().push_back({ch, attribute});
  }
  if (lines.back().empty()) lines.pop_back();  // the text's last line end
  return lines;
}

void AppendEscaped(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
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

void AppendGlyph(std::string& out, std::uint8_t ch) {
  std::string glyph;
  platform::AppendCp437Glyph(glyph, ch);
  AppendEscaped(out, glyph);
}

// f0-f15 the foreground, b0-b7 the background, k blinking.
std::string ClassesOf(std::uint8_t attribute) {
  std::string classes =
      "f" + std::to_string(attribute & 0x0F) + " b" + std::to_string((attribute >> 4) & 0x07);
  if ((attribute & 0x80) != 0) classes += " k";
  return classes;
}

void AppendLine(std::string& out, const Line& line) {
  for (std::size_t i = 0; i < line.size();) {
    const std::uint8_t attribute = line[i].attribute;
    out += "<span class=\"" + ClassesOf(attribute) + "\">";
    for (; i < line.size() && line[i].attribute == attribute; ++i) AppendGlyph(out, line[i].ch);
    out += "</span>";
  }
  out += '\n';
}

// The PC's sixteen text colours (the VGA palette), by number.
constexpr std::string_view Palette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                          "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                          "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

std::string StyleSheet() {
  std::string css =
      "body{margin:0;padding:1em;background:#000;color:#aaaaaa;"
      "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,Menlo,monospace}\n"
      "h1{margin:0 0 .75em;font-size:1.1em;font-weight:normal;color:#55ffff}\n"
      ".screen{overflow-x:auto;background:#000}\n"
      "pre{margin:0;width:80ch;min-width:80ch;font:inherit;font-size:15px;line-height:1.125;"
      "white-space:pre;background:#000}\n";
  for (int colour = 0; colour < 16; ++colour) {
    css += ".f" + std::to_string(colour) + "{color:" + std::string(Palette[colour]) + "}";
  }
  css += '\n';
  // Black is the block's own background: painted again, it would cover the
  // descenders of the line above (the lines stand close so that box-drawing
  // characters join).
  css += ".b0{background:none}";
  for (int colour = 1; colour < 8; ++colour) {
    css += ".b" + std::to_string(colour) + "{background:" + std::string(Palette[colour]) + "}";
  }
  css += '\n';
  // Blinking text vanishes for half of each second; its background stays.
  css +=
      ".k{animation:blink 1s step-end infinite}\n"
      "@keyframes blink{50%{color:transparent}}\n"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n";
  return css;
}

}  // namespace

std::string HtmlPage(std::string_view displayText, std::string_view name, std::string_view date) {
  std::string heading;
  AppendEscaped(heading, platform::Cp437ToUtf8(name));
  std::string when;
  AppendEscaped(when, date);

  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>" + heading + ", " + when + "</title>\n";
  page += "<style>\n" + StyleSheet() + "</style>\n";
  page += "</head>\n<body>\n";
  page += "<h1>" + heading + ", <time datetime=\"" + when + "\">" + when + "</time></h1>\n";
  // A line end right after <pre> is dropped by the parser; this one is
  // there so that a first empty line stays.
  page += "<div class=\"screen\"><pre>\n";
  for (const Line& line : ShownLines(displayText)) AppendLine(page, line);
  page += "</pre></div>\n</body>\n</html>\n";
  return page;
}

}  // namespace drvn
