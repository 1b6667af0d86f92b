// The base tagger (/M): every base of FBASES.DAT in the pick list, the
// tagged names written as the DIR list file.
#pragma once

#include "bbsdata/records.h"
#include "bbsdata/run_settings.h"

namespace drvn::platform {
class Keyboard;
}

namespace drvn {

void RunBaseTagger(const RunSettings& settings, const BbsConfigRecord& config, platform::Keyboard& keyboard);

}  // namespace drvn
