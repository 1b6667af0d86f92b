// Stored days and names of the history's file keys.
#include "history/file_key.h"

#include "listing/new_files.h"
#include "platform/cp437.h"

namespace drvn {

std::int32_t StoredDay(const std::optional<UploadDate>& uploaded) {
  if (!uploaded) return NoDay;
  const std::int32_t day = DaysSince1970(*uploaded);
  return day < 0 ? NoDay : day;
}

void StoredName(std::string_view cp437, std::string& utf8) {
  // Most names are plain ASCII, taken as they are.
  if (StoredAsItIs(cp437)) {
    utf8.assign(cp437);
    return;
  }
  utf8.clear();
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte > 0x20 && byte < 0x7F) {
      utf8 += c;
    } else {
      platform::AppendCp437Glyph(utf8, byte);
    }
  }
}

}  // namespace drvn
