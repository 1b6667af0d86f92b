// A row of the list as the BBS will read it to its callers: the program's
// own bytes and the texts that uploaders wrote, kept apart so that no
// percent sign of an uploader's text forms a code of the BBS's display loop.
//
// The BBS shows a display file a piece at a time (a line with its CR LF, at
// most 255 bytes) in two passes. The first expands its MCI codes: a "%" and
// the two bytes after it in the piece, in any letter case ("%P4" is the
// sysop's password in the 1.x line, "%CL" clears the screen, "%PN" shows the
// reading caller's phone number). For a caller without ANSI or Avatar it then
// removes the colour codes, and the second pass acts on "%PA" and "%PE"
// (pauses), "%DE" (a delay), "%DF" (a file shown in the list) and drops the
// "%" of any other "%D". So:
//  - a "%" followed by a letter or digit gets the null colour code "|99"
//    after it: the first pass sees no code, an ANSI or Avatar caller's second
//    pass shows the "%" and takes "|99" as a colour that changes nothing, and
//    a plain caller's pass removes it;
//  - a "%" that a plain caller's second pass would still take for a code
//    ("%|05PA" is "%PA" once the colour is removed) is made the last byte the
//    BBS looks at in its piece: "|99" codes before it move it there, and a
//    1Dh as a piece's last byte, which the BBS drops unseen, takes up a byte
//    where one is over. Neither pass looks across a piece, and the text goes
//    on in the same line and colour, so every caller sees the text as typed.
// A "%" followed by a blank, a line end or another "%", or by too few bytes,
// forms no code and is written as it is, so most rows keep every byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace drvn {

class GuardedRow {
 public:
  // The program's own codes and layout, written as they are.
  void Own(std::string_view bytes) { bytes_ += bytes; }
  // A record's text, as an uploader wrote it.
  void Uploaded(std::string_view text);
  // The row's bytes as the list writes them, without the line's CR LF; the
  // row begins a line of the list.
  std::string Bytes() const;

 private:
  std::string bytes_;
  std::vector<std::size_t> uploadedPercents_;  // where in bytes_ an uploader's "%" stands
};

}  // namespace drvn
