// The display file's events sent to the caller's terminal model: the BBS's
// colours as it sets them, every byte as it sends it.
#include "listing/caller_screen.h"

#include <algorithm>

#include "listing/display_file.h"

namespace drvn {

bool NeedsCallerTerminal(std::string_view bytes) {
  for (const char c : bytes) {
    switch (static_cast<std::uint8_t>(c)) {
      case 0x1A:
        return false;
      case 0x1B:
      case 0x0C:
      case 0x07:
      case 0x08:
      case 0x16:
      case 0x19:
        return true;
      default:
        break;
    }
  }
  return false;
}

std::string CutArtNotice() {
  return "the art draws more than " + std::to_string(CallerTerminal::MostRows) +
         " rows: only those are shown, the rest is cut";
}

CallerScreen DrawOnCallerTerminal(std::string_view bytes, const ColourScheme& scheme, DisplayRules rules) {
  CallerScreen screen;
  if (!rules.fullScreenPauses) screen.fullScreenPausesUntil = 0;
  CallerTerminal terminal;
  std::uint8_t set = CallerAttribute;  // the colour the BBS set last
  bool rowBegun = false;               // the line so far shows something
  bool pauseOnly = false;              // the line so far is nothing but a %PA
  const auto setColour = [&](std::uint8_t attribute) {
    if (attribute == set) return;
    terminal.SetAttribute(attribute);
    set = attribute;
  };
  DisplayFileReader reader(bytes, scheme, CallerAttribute, rules);
  for (DisplayEvent event = reader.Next(); event.kind != DisplayEvent::Kind::End; event = reader.Next()) {
    if (event.escaped)
      screen.fullScreenPausesUntil = std::min(screen.fullScreenPausesUntil, terminal.CursorRow());
    switch (event.kind) {
      case DisplayEvent::Kind::Character:
        setColour(event.attribute);
        terminal.Put(event.ch);
        if (event.ch == 0x0C) screen.clears.push_back(terminal.CursorRow());
        rowBegun = true;
        pauseOnly = false;
        break;
      case DisplayEvent::Kind::Tab:
        terminal.Put('\t');
        rowBegun = true;
        pauseOnly = false;
        break;
      case DisplayEvent::Kind::CarriageReturn:
        terminal.Put('\r');
        break;
      case DisplayEvent::Kind::Pause:
        // The BBS waits at %PA after an Esc too.
        screen.pauses.push_back(terminal.CursorRow());
        pauseOnly = !rowBegun;
        break;
      case DisplayEvent::Kind::LineFeed:
        // The colour a line's end gives goes out before the LF.
        setColour(event.attribute);
        if (!pauseOnly) terminal.Put('\n');
        rowBegun = false;
        pauseOnly = false;
        break;
      case DisplayEvent::Kind::End:
        break;
    }
    if (terminal.Cut()) break;
  }
  screen.rows = terminal.Rows();
  screen.cut = terminal.Cut();
  return screen;
}

}  // namespace drvn
