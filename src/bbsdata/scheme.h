// SCHEME.DAT: the board's colour schemes, whose colours the ^0-^9 codes and
// ^S of a display file show. A record is the scheme's description (a
// string[30]) and 200 colour bytes; a new caller gets the first record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bbsdata/records.h"
#include "dosfiles/dos_name.h"

namespace drvn {

struct ColourScheme {
  static constexpr std::size_t RecordSize = 231;
  // colour[n] is the scheme's colour n, 1 to 200. colour[0] is the byte the
  // record holds before colour 1 (the description's last character), which
  // the BBS shows for ^S followed by 00h.
  std::array<std::uint8_t, 201> colour{};

  // The colour of ^digit: colour digit + 1.
  std::uint8_t Code(int digit) const { return colour[static_cast<std::size_t>(digit) + 1]; }
};

// The scheme the BBS makes when SCHEME.DAT is missing: ^0 to ^9 its own per
// release (the 1.20 line 15, 7, 13, 11, 9, 14, 31, 12, 142, 10; the 2000
// release, and the 1996-99 layout with it, 15, 3, 13, 11, 9, 14, 31, 12,
// 140, 10), every other colour 7.
ColourScheme DefaultColourScheme(BbsLayout layout);

// One record's colours from its bytes (RecordSize of them).
ColourScheme ParseColourScheme(const std::uint8_t* record);

// The first record of SCHEME.DAT in the data directory; the layout's default
// scheme when the file is missing, cannot be read or is shorter than a
// record. foreign (when given) gets why the file is not read when it is
// another user's where others may write (see platform::FoundName), so that
// the caller can say so; empty otherwise.
ColourScheme ReadColourScheme(const platform::DosFiles& files, std::string_view dataDirectory,
                              BbsLayout layout, std::string* foreign = nullptr);

}  // namespace drvn
