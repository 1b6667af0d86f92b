// The page's chart of the list: an inline SVG (no script, nothing fetched)
// with a horizontal bar for each listed file's count, or its gain where the
// table ranked gains, and where the history gave them a small line of the
// file's count over the last runs. It scales to the page's width, from a
// phone's to the screen block's, in the page's colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "listing/list_model.h"

namespace drvn {

// The chart's markup for the listed files, top first, under its caption
// (lines parted by "\n", each short enough for a phone's width); empty when
// nothing is listed.
std::string ListChart(const std::vector<ListedFile>& files, std::string_view caption);

}  // namespace drvn
