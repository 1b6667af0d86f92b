// A display file that holds what only a caller's terminal can show (an Esc,
// a form feed, a bell, a backspace, ^V or ^Y) drawn the way the BBS sends it
// to that terminal: every row the file draws, top to bottom, and where the
// BBS would pause. The terminal of --view, the HTML page and the ANSI file
// all show these rows for such a file; any other file they show as before.
#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/scheme.h"
#include "listing/caller_terminal.h"
#include "listing/display_file.h"

namespace drvn {

struct CallerScreen {
  std::vector<CallerTerminal::Row> rows;
  // The rows before which a %PA waits (the rows above the cursor then).
  std::vector<int> pauses;
  // The rows a form feed began: the BBS counts a full screen from there.
  std::vector<int> clears;
  // The BBS pauses at a full screen only before this row: the first drawn
  // once an Esc, ^V or ^Y went out (0 where the file's name turns those
  // pauses off).
  int fullScreenPausesUntil = INT_MAX;
  // The file drew more rows than the terminal keeps: the rest is cut.
  bool cut = false;
};

// What the page, the ANSI file and --view say of art cut at the rows kept.
std::string CutArtNotice();

// True when the file's bytes, up to a 1Ah, hold any of the bytes that only
// a caller's terminal shows: Esc, FF, BEL, BS, ^V or ^Y.
bool NeedsCallerTerminal(std::string_view bytes);

// The file as the BBS sends it (its reading, its colours as it sets them)
// drawn on the caller's terminal. A line that held only %PA leaves no row.
CallerScreen DrawOnCallerTerminal(std::string_view bytes, const ColourScheme& scheme,
                                  DisplayRules rules = {});

}  // namespace drvn
