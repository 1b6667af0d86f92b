// The local time from Windows' clock and time zone.
#include "host/local_time.h"

#include <windows.h>

#include <cstdio>

namespace drvn::platform {

std::string LocalTimeIso8601() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  TIME_ZONE_INFORMATION zone{};
  const DWORD which = GetTimeZoneInformation(&zone);
  long bias = zone.Bias;  // minutes to add to local time for UTC
  if (which == TIME_ZONE_ID_DAYLIGHT) {
    bias += zone.DaylightBias;
  } else if (which == TIME_ZONE_ID_STANDARD) {
    bias += zone.StandardBias;
  }
  const long offset = -bias;
  const long magnitude = offset < 0 ? -offset : offset;
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02u%c%02ld:%02ld", local.wYear, local.wMonth,
                local.wDay, local.wHour, local.wMinute, local.wSecond, offset < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return stamp;
}

std::string LocalDateOf(std::int64_t secondsSince1970) {
  // As a file time (100-nanosecond ticks since 1601), then the local date
  // by the time zone's rules for that day.
  const auto ticks = static_cast<std::uint64_t>(secondsSince1970 + 11644473600) * 10000000u;
  FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  if (FileTimeToSystemTime(&time, &universal) == 0 ||
      SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) == 0)
    return {};
  char date[16];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", local.wYear, local.wMonth, local.wDay);
  return date;
}

}  // namespace drvn::platform
