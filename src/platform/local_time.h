// The local date and time as ISO 8601 with the offset from UTC, for the
// summary line of a scheduled run and the time stamps of the list's data.
#pragma once

#include <string>

namespace drvn::platform {

// e.g. "2026-12-24T04:15:00+01:00"
std::string LocalTimeIso8601();

}  // namespace drvn::platform
