// The local date and time as ISO 8601 with the offset from UTC, for the
// summary line of a scheduled run and the time stamps of the list's data;
// and the local date of a file's time, for the lines that name the file.
#pragma once

#include <cstdint>
#include <string>

namespace drvn::platform {

// e.g. "2026-12-24T04:15:00+01:00"
std::string LocalTimeIso8601();

// The local date of a moment given as seconds since 1970-01-01 00:00 UTC
// (a file's time), e.g. "2026-12-24"; empty where the host cannot tell it.
std::string LocalDateOf(std::int64_t secondsSince1970);

}  // namespace drvn::platform
