// The status screen's live fields and the progress bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run_settings.h"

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

// The last bar drawn and the page's change count right after it. The bar is
// redrawn after every record but changes only 41 times per .DIR file; when
// the page still shows that very bar, with the cursor and the attribute
// where the drawing left them, a redraw would change nothing and is skipped.
struct ProgressBar {
  bool valid = false;
  std::uint8_t column = 0;
  std::uint8_t row = 0;
  int blocks = 0;
  std::uint64_t pageVersion = 0;
  // The done values, for this total, known to give the same block count, so
  // the count need not be worked out again for every record.
  std::uint16_t total = 0;
  std::uint16_t sameFrom = 1;
  std::uint16_t sameUntil = 0;
};

void DrawProgressBar(ProgressBar& bar, std::uint8_t column, std::uint8_t row, std::uint16_t done,
                     std::uint16_t total);
// Right after DrawProgressBar for done: how many records, counting that one,
// give the very same bar while nothing else is drawn (at least 1).
std::uint32_t RecordsWithSameBar(const ProgressBar& bar, std::uint16_t done);

}  // namespace drvn
