// The table as data (--json) for web front-ends and bots: the list's name,
// when it was written, the bases read and each ranked file, its texts in
// UTF-8 with the BBS's colour codes removed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bbsdata/run_settings.h"
#include "listing/top_table.h"

namespace drvn {

// What the run knows beside the table.
struct ListFacts {
  std::string written;                 // ISO 8601 with the offset from UTC
  std::vector<std::string> basesRead;  // in the order scanned
  // The bases read that FBASES.DAT does not name; none known when it could
  // not be read.
  std::optional<std::vector<std::string>> basesMissing;
};

// Whether this build writes JSON (it was built with nlohmann-json).
constexpr bool JsonListAvailable() {
#if defined(DRVN_JSON)
  return true;
#else
  return false;
#endif
}

// The JSON text, ending in a line end; empty in a build without JSON.
std::string JsonList(const TopTable& table, const RunSettings& settings, const ListFacts& facts);

}  // namespace drvn
