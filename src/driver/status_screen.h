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

}  // namespace drvn
