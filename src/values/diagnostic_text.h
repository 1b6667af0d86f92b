// Text of ours that shows names on the sysop's terminal (the lines on
// standard error), made safe to show: a name from the BBS's files, or one
// the sysop typed, may hold any byte, and none of them may move the cursor,
// change the colours or start a terminal sequence.
#pragma once

#include <string>
#include <string_view>

namespace drvn::platform {

// The text with every control byte shown as \xNN (upper-case hex): C0 (00h
// to 1Fh), DEL (7Fh) and the C1 range 80h to 9Fh, which an 8-bit terminal
// takes as controls (9Bh is CSI). A C1 control in its UTF-8 form (C2h
// followed by 80h to 9Fh, U+0080 to U+009F) is shown as both its bytes.
// Every other byte passes as it is, so names in UTF-8 or code page 437 stay
// readable.
std::string EscapedText(std::string_view text);

}  // namespace drvn::platform
