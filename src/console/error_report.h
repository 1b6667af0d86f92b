// The error report: the banner, "Error:" blinking and the message; the run
// ends with exit code 1. Used by the run driver, the configuration reader
// and the base tagger.
#pragma once

#include <string_view>

namespace drvn {

[[noreturn]] void ReportError(std::string_view message);

}  // namespace drvn
