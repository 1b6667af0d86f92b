// The base tagger (/M): every base of FBASES.DAT in the pick list, the
// tagged names written as the DIR list file.
#pragma once

#include <string_view>

#include "bbsdata/board.h"
#include "dosfiles/dos_name.h"
#include "tagger/pick_list.h"
#include "values/diagnostics.h"

namespace drvn {

// Offers the board's bases in the pick list and writes the tagged ones as
// the DIR list file (its DOS name; empty: standard output); returns the pick
// list's result.
PickListResult RunBaseTagger(const platform::DosFiles& files, platform::Keyboard& keyboard,
                             PickList& pickList, std::string_view dirListFile, const Board& board,
                             platform::Diagnostics& diagnostics);

}  // namespace drvn
