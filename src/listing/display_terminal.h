// A display file (the list file, a header, a footer) as a caller's terminal
// shows it: its colours as SGR sequences and code page 437 as UTF-8, or
// plain text with the codes removed. Paged, it stops a screen at a time as
// the BBS does: at each %PA and after each full screen a prompt waits for a
// key.
#pragma once

#include <functional>
#include <string_view>

#include "bbsdata/scheme.h"
#include "listing/display_file.h"
#include "terminal/keyboard.h"

namespace drvn {

// What a paged display waits with: the keys that go on or stop, and the
// terminal's size (rows - 1 lines are shown between pauses).
struct DisplayPaging {
  platform::Keyboard& keys;
  int columns = 80;
  int rows = 25;
};

// The prompt at a pause, in pipe codes.
inline constexpr std::string_view PausePrompt = "|15[|11Press any key|15]";

// Writes the file's bytes for the terminal through write, up to its end (or
// a 1Ah), as the BBS shows them with the scheme's colours; with colours as
// SGR sequences (a tab the BBS sends on as a cursor move to the tab stop),
// else as plain text (that tab as blanks). Without paging %PA shows nothing
// and nothing waits. At a pause q or Esc (or the end of the keys) stops, any
// other key goes on; Ctrl-C ends the run (platform::RunEnd with 255).
// The rules are the file's name's (see DisplayRulesForName). Art that draws
// more rows than the caller's terminal keeps is cut there: cut, when given,
// tells. Returns false when the reader stopped it.
bool WriteDisplayForTerminal(std::string_view bytes, const ColourScheme& scheme, bool colours,
                             const DisplayPaging* paging, const std::function<void(std::string_view)>& write,
                             DisplayRules rules = {}, bool* cut = nullptr);

}  // namespace drvn
