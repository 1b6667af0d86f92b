// The base tagger (/M): every base of FBASES.DAT in the pick list, the
// tagged names written as the DIR list file.
#pragma once

#include "bbsdata/records.h"
#include "bbsdata/run_settings.h"
#include "platform/diagnostics.h"
#include "platform/dos_name.h"
#include "tagger/pick_list.h"

namespace drvn {

// Offers the bases of FBASES.DAT in the pick list and writes the tagged ones
// as the DIR list file; returns the pick list's result.
PickListResult RunBaseTagger(const platform::DosFiles& files, platform::Keyboard& keyboard,
                             PickList& pickList, const RunSettings& settings, const BbsConfigRecord& config,
                             platform::Diagnostics& diagnostics);

}  // namespace drvn
