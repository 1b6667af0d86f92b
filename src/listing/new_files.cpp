// The upload-date window of --new.
#include "listing/new_files.h"

namespace drvn {

bool UploadedInLastDays(const std::optional<UploadDate>& uploaded, std::int32_t today, std::int32_t days) {
  if (!uploaded) return false;
  return today - DaysSince1970(*uploaded) < days;
}

}  // namespace drvn
