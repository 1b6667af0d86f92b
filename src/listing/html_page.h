// A pipe-coded display file (the list, a header, a footer) as one
// self-contained HTML5 page for the board's web site: every line as the BBS
// shows it to a caller, in an 80-column block of the PC's colours.
#pragma once

#include <string>
#include <string_view>

#include "bbsdata/scheme.h"
#include "listing/display_file.h"

namespace drvn {

// The page for the display file's bytes, as the BBS shows them with the
// scheme's colours (blink an animation that a reader's reduced-motion
// setting stops): code page 437 bytes as their Unicode characters, 1Ah
// ending the text and %PA (the pause prompt) dropped, with a line that held
// only it. The title and the heading give the name and the date (e.g.
// "2026-12-24"). Inline CSS only: no script, nothing fetched from elsewhere.
// belowScreen, markup of the page's own (a chart), stands below the screen
// block.
// The rules are the file's name's (see DisplayRulesForName); art cut at the
// rows the caller's terminal keeps says so below the block.
std::string HtmlPage(std::string_view displayText, const ColourScheme& scheme, std::string_view name,
                     std::string_view date, std::string_view belowScreen = {}, DisplayRules rules = {});

}  // namespace drvn
