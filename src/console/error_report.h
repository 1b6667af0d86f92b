// The error report: the banner, "Error:" blinking and the message; the run
// ends with exit code 1. Used by the run driver, the configuration reader
// and the base tagger.
#pragma once

#include <string>
#include <string_view>

namespace drvn {

// The diagnostic, when given, is the line for standard error that says what
// was looked for, where, and why it failed.
[[noreturn]] void ReportError(std::string_view message, std::string diagnostic = {});

}  // namespace drvn
