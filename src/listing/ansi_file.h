// A display file (the list, a header, a footer) as an ANSI file for
// terminals, ANSI viewers and BBS programs that show .ANS files: what the
// BBS shows a caller, in code page 437 bytes and SGR colour sequences, with
// a SAUCE record saying what it is.
#pragma once

#include <string>
#include <string_view>

#include "bbsdata/scheme.h"
#include "listing/display_file.h"

namespace drvn {

// What the SAUCE record tells of the file.
struct AnsiFileFacts {
  std::string_view title;   // the list's name (code page 437, cut to 35)
  std::string_view author;  // the BBS's name, empty when not known (colour codes taken off, cut to 20)
  std::string_view date;    // when it was written, ISO 8601 ("2026-12-24...")
};

// The ANSI file of the display file's bytes, as the BBS shows them with the
// scheme's colours. Code page 437 bytes are kept; a colour is sent where it
// changes (bold for a bright foreground, blink, backgrounds 40-47); a tab
// the BBS sends on is a cursor move to its tab stop; every line ends in
// CR LF; %PA is dropped, with a line that held only it. Then ESC[0m, a 1Ah
// and the SAUCE record: ANSi character data 80 columns wide, its rows, the
// title, the author and the date.
// The rules are the file's name's (see DisplayRulesForName). Art cut at the
// rows the caller's terminal keeps says so in SAUCE's comment block.
std::string AnsiFile(std::string_view displayText, const ColourScheme& scheme, const AnsiFileFacts& facts,
                     DisplayRules rules = {});

}  // namespace drvn
