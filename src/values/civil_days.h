// Days of the civil (proleptic Gregorian) calendar counted from 1 January
// 1970, and the date part of an ISO 8601 time: what "how many days ago" is
// reckoned in, for a file's upload day and for a run's day.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace drvn::platform {

// Days since 1970-01-01 (negative before it) of year-month-day.
constexpr std::int32_t DaysFromCivil(int year, int month, int day) {
  // March-based years, so that the leap day is the last of its year.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// A civil date: year, month 1 to 12, day of the month 1 to 31.
struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
  friend constexpr bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The date of a count of days since 1970-01-01, DaysFromCivil's inverse.
constexpr CivilDate CivilFromDays(std::int32_t days) {
  // The same March-based years and 400-year eras, counted back; in 64 bits,
  // so that no day count overflows.
  const std::int64_t z = std::int64_t{days} + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 is March
  const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), static_cast<int>(month),
          static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1)};
}

// The day of an ISO 8601 time's date part, "2026-12-24T04:15:00+01:00" or
// "2026-12-24": the local day the time names. None when it does not start
// with a date.
constexpr std::optional<std::int32_t> DayOfIsoTime(std::string_view time) {
  if (time.size() < 10 || time[4] != '-' || time[7] != '-') return std::nullopt;
  int fields[3] = {0, 0, 0};
  constexpr std::size_t starts[3] = {0, 5, 8};
  constexpr std::size_t lengths[3] = {4, 2, 2};
  for (int f = 0; f < 3; ++f) {
    for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
      if (time[i] < '0' || time[i] > '9') return std::nullopt;
      fields[f] = fields[f] * 10 + (time[i] - '0');
    }
  }
  if (fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31) return std::nullopt;
  return DaysFromCivil(fields[0], fields[1], fields[2]);
}

}  // namespace drvn::platform
