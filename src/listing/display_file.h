// A display file (a pipe-coded .ASC file: the list file, a header, a footer)
// read the way the BBS shows it to a caller: what its bytes do on the
// caller's screen, one event at a time. Every form that shows such a file
// (the terminal of --view, the HTML page, the ANSI file) draws from these
// events, and the text a caller without colour gets is StripDisplayCodes'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/scheme.h"

namespace drvn {

// A caller's screen starts in light grey on black.
inline constexpr std::uint8_t CallerAttribute = 0x07;
// A caller's screen is 80 columns wide.
inline constexpr int CallerColumns = 80;
// The BBS reads a display file a line at a time: up to its LF, at most 255
// bytes (a longer line is read in pieces of 255, each shown as a line).
inline constexpr std::size_t DisplayLineBytes = 255;

// Where a tab moves the cursor from a column (counted from 0) of a row of
// that many columns: to the next multiple of eight, at most to the row's
// last column; from the last column (or past it) nowhere.
constexpr int TabStopAfter(int column, int columns = CallerColumns) {
  if (column >= columns - 1) return column;
  const int next = (column / 8 + 1) * 8;
  return next < columns - 1 ? next : columns - 1;
}

// One thing the file does on the caller's screen.
struct DisplayEvent {
  enum class Kind : std::uint8_t {
    Character,       // ch is shown in attribute
    Tab,             // the caller's terminal moves the cursor to its next tab stop
    CarriageReturn,  // CR
    LineFeed,        // LF
    Pause,           // %PA: the BBS waits for a key with its prompt
    End,             // the bytes' end or a 1Ah; every later event is End too
  };
  Kind kind = Kind::End;
  std::uint8_t ch = 0;                       // a Character's code page 437 byte
  std::uint8_t attribute = CallerAttribute;  // the attribute in force (PC colours)
  // An Esc, ^V or ^Y has been sent before: the BBS has given the caller's
  // terminal the file as it is, so a line's end no longer resets a colour
  // and no full screen pauses, up to the file's end (%PA still waits).
  bool escaped = false;
};

// What the BBS changes in its display by the file's name (the name without
// its directories): a name with ".AV", or with ".AN" while the sysop's
// window is on, is shown with no pause at a full screen and no colour reset
// at a line's end; a name with ".RI" with no pause at a full screen. %PA
// waits in every file.
struct DisplayRules {
  bool fullScreenPauses = true;
  bool lineEndResets = true;
};
DisplayRules DisplayRulesForName(std::string_view name, bool sysopWindowOn);

// The events of a display file's bytes, in order, as the BBS shows each
// line. In a line:
//  - "|" and two decimal digits: 00-15 set the foreground and keep the
//    background and blink, 16-23 set the background (blink off) and keep
//    the foreground, 24-99 change nothing; the three bytes are not shown. A
//    bar without two digits after it in the line is shown.
//  - "^" and a decimal digit: the scheme's colour of that code; ^S (13h) and
//    the byte after it: the scheme's colour of that number (none above 200).
//    Neither is shown; a caret without a digit after it is.
//  - "%PA" (in any letter case) pauses and is not shown.
//  - A tab as a line's first or last byte is five blanks; anywhere else the
//    BBS sends it on with the bytes around it, and the caller's terminal
//    moves to its next tab stop.
//  - At LF a colour with a background or blink becomes the scheme's ^0
//    colour; otherwise the colour carries on from line to line.
//  - A 1Dh as a line's last byte is not shown.
//  - Once an Esc, ^V or ^Y has been sent (shown), a line's end leaves the
//    colour as it is, and every later event says so (escaped).
//  - From then on the BBS follows what it sent with its own reading of
//    ANSI and Avatar codes: ^S takes the byte after it as a colour only
//    outside a sequence (inside one it sends a NUL and the byte goes on as
//    it is), and inside an Avatar code a LF does not end the line.
//  - ^S as a line's last byte sends a NUL, which no terminal draws.
// 1Ah ends the file; every other byte is a character of code page 437. The
// reader only looks at the bytes and the scheme: they must outlive it.
class DisplayFileReader {
 public:
  // From the given attribute: text shown in the middle of a file (the pause
  // prompt) goes on from the file's colour.
  DisplayFileReader(std::string_view bytes, const ColourScheme& scheme,
                    std::uint8_t attribute = CallerAttribute, DisplayRules rules = {})
      : bytes_(bytes), scheme_(&scheme), attribute_(attribute), rules_(rules) {}

  DisplayEvent Next();

 private:
  // Where the BBS's own reading of the codes it sent stands (its states,
  // in its order).
  enum class Sent : std::uint8_t {
    Text,
    Escape,
    Arguments,
    Parameter,
    AfterSemicolon,
    InNumber,
    AvatarCommand,
    AvatarAttribute,
    AvatarRepeatChar,
    AvatarRepeatCount,
    AvatarColumn,
    AvatarRow,
  };
  static Sent AfterByte(Sent state, std::uint8_t ch);

  // Takes the next line; false at the file's end.
  bool NextLine();
  DisplayEvent Shown(std::uint8_t ch) { return Event(DisplayEvent::Kind::Character, ch); }
  // The event; the byte the BBS sends for it (a character's, TAB, CR, LF)
  // goes through its reading of the codes.
  DisplayEvent Event(DisplayEvent::Kind kind, std::uint8_t ch = 0) {
    if (kind != DisplayEvent::Kind::End && kind != DisplayEvent::Kind::Pause) Send(ch);
    return {kind, kind == DisplayEvent::Kind::Character ? ch : std::uint8_t{0}, attribute_, escaped_};
  }
  void Send(std::uint8_t ch) {
    if (escaped_) sent_ = AfterByte(sent_, ch);
  }

  std::string_view bytes_;
  const ColourScheme* scheme_;
  std::size_t next_ = 0;   // where the next line begins
  bool ended_ = false;     // a 1Ah was met: no line after this one
  std::string_view line_;  // the line being shown
  std::size_t at_ = 0;     // the next byte of it
  int blanks_ = 0;         // blanks of a tab still to show
  std::uint8_t attribute_;
  DisplayRules rules_;
  bool escaped_ = false;    // an Esc, ^V or ^Y was sent
  Sent sent_ = Sent::Text;  // followed once escaped
};

// A text as the BBS shows it to a caller without colour: "|" and two
// decimal digits, "^" and a decimal digit, and ^S with the byte after it
// removed; everything else kept.
std::string StripDisplayCodes(std::string_view text);

}  // namespace drvn
