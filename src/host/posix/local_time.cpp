// The local time from the POSIX clock and time zone.
#include "host/local_time.h"

#include <ctime>

namespace drvn::platform {

std::string LocalTimeIso8601() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return {};
  char stamp[40];
  if (std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) return {};
  // strftime gives the offset as +hhmm; ISO 8601's extended form is +hh:mm.
  std::string text(stamp);
  if (text.size() >= 5) text.insert(text.size() - 2, ":");
  return text;
}

std::string LocalDateOf(std::int64_t secondsSince1970) {
  const auto moment = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  if (::localtime_r(&moment, &local) == nullptr) return {};
  char date[40];
  if (std::strftime(date, sizeof date, "%Y-%m-%d", &local) == 0) return {};
  return date;
}

}  // namespace drvn::platform
