// The forms a display file is shown in to a caller (the terminal of --view,
// the HTML page, the ANSI file), each rendered and read back as the cells of
// an 80-column screen, so that one table of cases checks all three alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/scheme.h"
#include "listing/ansi_file.h"
#include "listing/display_terminal.h"
#include "listing/html_page.h"
#include "support/key_script.h"
#include "support/screen_reader.h"
#include "values/cp437.h"

namespace drvn::testing {

// The SGR sequence that gives the screen reader a PC attribute.
inline std::string SgrOf(std::uint8_t attribute) {
  static constexpr int hue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int foreground = attribute & 0x0F;
  std::string sgr = "\x1b[0;" + std::to_string((foreground < 8 ? 30 : 90) + hue[foreground & 7]) + ";" +
                    std::to_string(40 + hue[(attribute >> 4) & 7]);
  if ((attribute & 0x80) != 0) sgr += ";5";
  return sgr + "m";
}

// --view on a terminal of 80 by 25: any pause goes on at a blank, and the
// terminal turns each LF into CR LF, as a terminal's output does.
inline ScreenReader TerminalScreen(std::string_view file, const ColourScheme& scheme) {
  ScriptedKeyboard keyboard;
  keyboard.Feed(std::string(64, ' '));
  const DisplayPaging paging{keyboard.Keys(), 80, 25};
  std::string out;
  WriteDisplayForTerminal(file, scheme, true, &paging, [&out](std::string_view bytes) { out += bytes; });
  std::string onTheLine;
  for (const char c : out) {
    if (c == '\n') onTheLine += '\r';
    onTheLine += c;
  }
  ScreenReader screen;
  screen.Feed(onTheLine);
  return screen;
}

// The ANSI file up to its 1Ah, as an ANSI viewer shows it: sequences,
// CR and LF obeyed, every other byte a code page 437 character.
inline ScreenReader AnsiScreen(std::string_view file, const ColourScheme& scheme) {
  const std::string ansi = AnsiFile(file, scheme, {"TEST", "", "2026-12-24"});
  // The 1Ah before the 128 bytes of the SAUCE record.
  const std::string_view shown = std::string_view(ansi).substr(0, ansi.size() - 129);
  std::string utf8;
  bool inSequence = false;
  for (const char c : shown) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (inSequence || byte == 0x1B || byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7F)) {
      utf8 += c;
      if (byte == 0x1B) {
        inSequence = true;
      } else if (inSequence && byte >= 0x40 && byte <= 0x7E && c != '[') {
        inSequence = false;
      }
    } else {
      platform::AppendCp437Glyph(utf8, byte);
    }
  }
  ScreenReader screen;
  screen.Feed(utf8);
  return screen;
}

// The page's block, each row's spans as the colours their classes name,
// each row ended with CR LF.
inline ScreenReader PageScreen(std::string_view file, const ColourScheme& scheme) {
  const std::string page = HtmlPage(file, scheme, "TEST", "2026-12-24");
  const std::size_t start = page.find("<pre>\n") + 6;
  const std::string block = page.substr(start, page.find("</pre>") - start);
  std::string out;
  std::size_t at = 0;
  while (at < block.size()) {
    if (block[at] == '\n') {
      out += "\r\n";
      ++at;
    } else if (block.compare(at, 13, "<span class=\"") == 0) {
      const std::size_t classesEnd = block.find('"', at + 13);
      const std::string classes = block.substr(at + 13, classesEnd - at - 13);
      const int foreground = std::stoi(classes.substr(1));
      const int background = std::stoi(classes.substr(classes.find(" b") + 2));
      const bool blink = classes.find(" k") != std::string::npos;
      out += SgrOf(static_cast<std::uint8_t>(foreground | (background << 4) | (blink ? 0x80 : 0)));
      at = classesEnd + 2;
    } else if (block.compare(at, 7, "</span>") == 0) {
      at += 7;
    } else if (block[at] == '&') {
      const std::size_t end = block.find(';', at);
      const std::string entity = block.substr(at, end + 1 - at);
      out += entity == "&amp;"    ? "&"
             : entity == "&lt;"   ? "<"
             : entity == "&gt;"   ? ">"
             : entity == "&quot;" ? "\""
                                  : "'";
      at = end + 1;
    } else {
      out += block[at++];
    }
  }
  ScreenReader screen;
  screen.Feed(out);
  return screen;
}

}  // namespace drvn::testing
