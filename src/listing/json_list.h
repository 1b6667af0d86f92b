// The table as data (--json) for web front-ends and bots: the list's name,
// when it was written, the bases read and each ranked file, its texts in
// UTF-8 with the BBS's colour codes removed.
#pragma once

#include <string>

#include "listing/list_model.h"

namespace drvn {

// Whether this build writes JSON (it was built with nlohmann-json).
constexpr bool JsonListAvailable() {
#if defined(DRVN_JSON)
  return true;
#else
  return false;
#endif
}

// The JSON text, ending in a line end; empty in a build without JSON.
std::string JsonList(const ListModel& model);

}  // namespace drvn
