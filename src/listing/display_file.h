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
  // and no pause waits, up to the file's end.
  bool escaped = false;
};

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
// 1Ah ends the file; every other byte is a character of code page 437. The
// reader only looks at the bytes and the scheme: they must outlive it.
class DisplayFileReader {
 public:
  // From the given attribute: text shown in the middle of a file (the pause
  // prompt) goes on from the file's colour.
  DisplayFileReader(std::string_view bytes, const ColourScheme& scheme,
                    std::uint8_t attribute = CallerAttribute)
      : bytes_(bytes), scheme_(&scheme), attribute_(attribute) {}

  DisplayEvent Next();

 private:
  // Takes the next line; false at the file's end.
  bool NextLine();
  DisplayEvent Shown(std::uint8_t ch) const { return Event(DisplayEvent::Kind::Character, ch); }
  DisplayEvent Event(DisplayEvent::Kind kind, std::uint8_t ch = 0) const {
    return {kind, ch, attribute_, escaped_};
  }

  std::string_view bytes_;
  const ColourScheme* scheme_;
  std::size_t next_ = 0;   // where the next line begins
  bool ended_ = false;     // a 1Ah was met: no line after this one
  std::string_view line_;  // the line being shown
  std::size_t at_ = 0;     // the next byte of it
  int blanks_ = 0;         // blanks of a tab still to show
  std::uint8_t attribute_;
  bool escaped_ = false;  // an Esc, ^V or ^Y was sent
};

// A text as the BBS shows it to a caller without colour: "|" and two
// decimal digits, "^" and a decimal digit, and ^S with the byte after it
// removed; everything else kept.
std::string StripDisplayCodes(std::string_view text);

}  // namespace drvn
