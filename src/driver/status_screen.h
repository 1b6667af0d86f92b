// The status screen's live fields and the progress bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/run_settings.h"

namespace drvn {

struct SplitPathResult {
  std::string directory;  // up to and including the last "\" or ":", at most 67
  std::string name;       // before the first ".", at most 8
  std::string extension;  // from that "." on, at most 4
};

SplitPathResult SplitPath(std::string_view path);
void ShowStatusFields(const RunSettings& settings);
// The number of full blocks the bar shows for done of total.
int ProgressBlocks(std::uint16_t done, std::uint16_t total);
void DrawProgressBar(std::uint8_t column, std::uint8_t row, std::uint16_t done, std::uint16_t total);
// Right after DrawProgressBar for done: how many records, counting that one,
// give the very same bar while nothing else is drawn (at least 1).
std::uint32_t RecordsWithSameBar(std::uint16_t done);

}  // namespace drvn
