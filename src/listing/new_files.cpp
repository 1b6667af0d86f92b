// The upload-date window of --new.
#include "listing/new_files.h"

#include "platform/civil_days.h"

namespace drvn {

std::int32_t DaysSince1970(const UploadDate& date) {
  return platform::DaysFromCivil(date.year, date.month, date.day);
}

bool UploadedInLastDays(const std::optional<UploadDate>& uploaded, std::int32_t today, std::int32_t days) {
  if (!uploaded) return false;
  return today - DaysSince1970(*uploaded) < days;
}

}  // namespace drvn
