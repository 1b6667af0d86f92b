// The civil calendar's day counts from 1970-01-01, both ways: the days an
// upload date and a run's date are reckoned in, and the date a count of
// them names again (the history's oldest run in a line for the sysop).
#include "values/civil_days.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace drvn::platform {
namespace {

TEST(CivilDays, DatesAndTheirDayCounts) {
  struct Case {
    const char* what;
    CivilDate date;
    std::int32_t days;
  };
  // The counts as a calendar table gives them, not as the code reckons.
  const Case cases[] = {
      {"the first day", {1970, 1, 1}, 0},
      {"the day before it", {1969, 12, 31}, -1},
      {"1972's leap day, the first after 1970", {1972, 2, 29}, 789},
      {"2000 leaps: divisible by 400", {2000, 2, 29}, 11016},
      {"the day after it", {2000, 3, 1}, 11017},
      {"2100 does not leap: its last day of February", {2100, 2, 28}, 47540},
      {"and March 1st the day after", {2100, 3, 1}, 47541},
      {"nor does 1900", {1900, 2, 28}, -25509},
      {"1900's March 1st", {1900, 3, 1}, -25508},
      {"1600 leaps", {1600, 2, 29}, -135081},
      {"a day of the shared board's runs", {2026, 12, 24}, 20811},
      {"year 1", {1, 1, 1}, -719162},
      {"the last day an ISO 8601 year of four digits names", {9999, 12, 31}, 2932896},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DaysFromCivil(c.date.year, c.date.month, c.date.day), c.days);
    EXPECT_EQ(CivilFromDays(c.days), c.date);
  }
}

TEST(CivilDays, EveryDayOfFourCenturiesNamesItsOwnDate) {
  // 1900 to 2299: leap years of 4, 100 and 400 years, and the days on
  // either side of 1970.
  CivilDate previous = CivilFromDays(DaysFromCivil(1900, 1, 1) - 1);
  EXPECT_EQ(previous, (CivilDate{1899, 12, 31}));
  for (std::int32_t day = DaysFromCivil(1900, 1, 1); day < DaysFromCivil(2300, 1, 1); ++day) {
    const CivilDate date = CivilFromDays(day);
    ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), day);
    // The next day of the month, or the first of the next month or year.
    const bool nextDay =
        date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
    const bool nextMonth = date.year == previous.year && date.month == previous.month + 1 && date.day == 1;
    const bool nextYear = date.year == previous.year + 1 && date.month == 1 && date.day == 1;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << day;
    previous = date;
  }
}

TEST(CivilDays, AnyDayCountGivesADate) {
  for (const std::int32_t days :
       {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
    const CivilDate date = CivilFromDays(days);
    EXPECT_GE(date.month, 1);
    EXPECT_LE(date.month, 12);
    EXPECT_GE(date.day, 1);
    EXPECT_LE(date.day, 31);
  }
}

}  // namespace
}  // namespace drvn::platform
