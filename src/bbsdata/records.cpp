// The BBS's record layouts parsed from the bytes at their offsets: texts as
// counted strings, numbers little-endian.
#include "bbsdata/records.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "values/civil_days.h"

namespace drvn {
namespace {

constexpr std::size_t ExtendedLineStride = 51;  // a length byte and 50 characters

// Sets a text from its stored form: the length byte, taken as the capacity
// when it is larger, then that many characters. Copied as characters, so the
// copy is one block move; every .DIR record of a scan passes through here.
template <std::size_t N>
void SetStoredText(CountedString<N>& text, const std::uint8_t* stored, std::size_t storedCapacity = N) {
  const std::size_t length = std::min<std::size_t>({stored[0], N, storedCapacity});
  text.Assign(std::string_view(reinterpret_cast<const char*>(stored + 1), length));
}

std::uint16_t U16At(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::int32_t I32At(const std::uint8_t* bytes, std::size_t offset) {
  const std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) |
                              (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
                              (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
                              (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
  return static_cast<std::int32_t>(value);
}

bool IsLeapYear(int year) { return year % 4 == 0; }  // the BBS's calendar

int DaysInMonth(int year, int month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

// The day that many days after 1 January of a leap year: the BBS's
// calendar repeats every four years of 1461 days, so a date costs no loop
// over the years.
UploadDate DateAfterLeapYear(int leapYear, long days) {
  constexpr long Cycle = 4 * 365 + 1;
  int year = leapYear + 4 * static_cast<int>(days / Cycle);
  days %= Cycle;
  if (days >= 366) {
    days -= 366;
    year += 1 + static_cast<int>(days / 365);
    days %= 365;
  }
  int month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  return {year, month, static_cast<int>(days) + 1};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number of the digits at the text's start, or -1 when they are not all digits.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || !IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The one parser of every layout, made for each layout at compile time so
// that its offsets and capacities are constants: every record of a scan
// that ranks passes through here.
// The fields that know a file (its name and upload date) and its count.
template <BbsLayout Layout>
void ParseDirKeyFields(const std::uint8_t* bytes, DirRecord& record) {
  constexpr LayoutDescription d = Describe(Layout);
  SetStoredText(record.fileName, bytes + d.fileNameOffset);
  record.downloads = StoredDownloads(bytes, Layout);
  record.uploaded.storage = d.dateStorage;
  if constexpr (d.dateStorage == UploadDateStorage::Packed) {
    record.uploaded.number = I32At(bytes, d.dateOffset);
  } else {
    // The day number first, as the BBS's new-file scans use it; the text
    // where the number is 0.
    record.uploaded.number = U16At(bytes, d.dayNumberOffset);
    if (record.uploaded.number == 0) {
      SetStoredText(record.uploaded.text, bytes + d.dateOffset, d.dateCapacity);
    } else {
      record.uploaded.text.clear();
    }
  }
}

template <BbsLayout Layout>
void ParseDirFields(const std::uint8_t* bytes, DirRecord& record) {
  constexpr LayoutDescription d = Describe(Layout);
  ParseDirKeyFields<Layout>(bytes, record);
  SetStoredText(record.description, bytes + d.descriptionOffset, d.descriptionCapacity);
  if constexpr (d.sizeStorage == FileSizeStorage::Bytes) {
    record.size = static_cast<std::uint32_t>(I32At(bytes, d.sizeOffset));
  } else {
    record.size = std::uint64_t{U16At(bytes, d.sizeOffset + 1)} * 128 + bytes[d.sizeOffset];
  }
  record.flags = bytes[d.fileFlagsOffset];
  record.stored = bytes;
  record.layout = Layout;
  if constexpr (d.extendedStorage == ExtendedStorage::Records) {
    record.extendedIndex = I32At(bytes, d.extendedOffset);
    record.extendedOffset = -1;
    record.extendedLength = 0;
  } else {
    record.extendedIndex = -1;
    record.extendedOffset = I32At(bytes, d.extendedOffset);
    record.extendedLength = static_cast<std::int16_t>(U16At(bytes, d.extendedLengthOffset));
  }
}

}  // namespace

std::optional<BbsLayout> ParseLayoutName(std::string_view name) {
  for (const BbsLayout layout : KnownLayouts) {
    if (name == LayoutName(layout)) return layout;
  }
  if (name == "1.20") return BbsLayout::Line1x;  // the name of the 1.x layout before 1.19 to 1.40 were read
  return std::nullopt;
}

bool IsWellFormedPath(const std::uint8_t* stored, bool endsInBackslash) {
  const std::size_t length = stored[0];
  if (length < 1 || length > 40) return false;
  for (std::size_t i = 1; i <= length; ++i) {
    if (stored[i] < 0x20 || stored[i] > 0x7E) return false;
  }
  return !endsInBackslash || stored[length] == '\\';
}

BbsLayout LayoutForConfig(const std::uint8_t* bytes, std::size_t available, std::int64_t size,
                          LayoutChoice& choice) {
  if (const std::optional<BbsLayout> known = LayoutForConfigSize(size)) {
    choice = LayoutChoice::BySize;
    return *known;
  }
  constexpr LayoutDescription line = Describe(BbsLayout::Line1x);
  const auto pathAt = [&](std::size_t offset) {
    return offset + 41 <= available && IsWellFormedPath(bytes + offset, /*endsInBackslash=*/true);
  };
  if (pathAt(line.dataDirOffset) && pathAt(line.outputDirOffset)) {
    choice = LayoutChoice::ByPaths;
    return BbsLayout::Line1x;
  }
  choice = LayoutChoice::Fallback;
  return BbsLayout::Dos1996;
}

// 1985 is a year after 1984; 1970 two after 1968.
UploadDate DateOfDayNumber(std::uint16_t dayNumber) { return DateAfterLeapYear(1984, 366L + dayNumber); }

std::optional<UploadDate> DateOfPackedDate(std::int32_t packed) {
  if (packed < 0) return std::nullopt;
  return DateAfterLeapYear(1968, 366L + 365L + packed / 86400);
}

StoredDate StoredDateOf(const std::optional<UploadDate>& date) {
  StoredDate stored;
  if (!date) return stored;
  // Days since 1 January 1968, a leap year, then since 1970.
  const int years = date->year - 1968;
  long days = 365L * years + (years + 3) / 4;
  for (int month = 1; month < date->month; ++month) days += DaysInMonth(date->year, month);
  days += date->day - 1;
  stored.storage = UploadDateStorage::Packed;
  stored.number = static_cast<std::int32_t>((days - 731) * 86400 + 1);
  return stored;
}

std::optional<UploadDate> DateOf(const StoredDate& stored) {
  if (stored.storage == UploadDateStorage::Packed) return DateOfPackedDate(stored.number);
  if (stored.number > 0 && stored.number <= 0xFFFF)
    return DateOfDayNumber(static_cast<std::uint16_t>(stored.number));
  return DateOfText(stored.text.view());
}

namespace {

// A date text's year, month and day; false when the text is not a date.
bool ReadDateText(std::string_view text, UploadDate& date) {
  int year = -1;
  if (text.size() == 8 && text[2] == '/' && text[5] == '/') {
    const int yy = DigitsAt(text, 6, 2);
    if (yy >= 0) year = yy < 85 ? 2000 + yy : 1900 + yy;
  } else if (text.size() == 10 && text[2] == '-' && text[5] == '-') {
    year = DigitsAt(text, 6, 4);
  }
  const int month = DigitsAt(text, 0, 2);
  const int day = DigitsAt(text, 3, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  date = {year, month, day};
  return true;
}

}  // namespace

std::optional<UploadDate> DateOfText(std::string_view text) {
  UploadDate date;
  if (!ReadDateText(text, date)) return std::nullopt;
  return date;
}

std::int32_t DaysSince1970(const UploadDate& date) {
  return platform::DaysFromCivil(date.year, date.month, date.day);
}

std::optional<std::int32_t> DaysSince1970ByCalendar(const StoredDate& stored) {
  // A date text, as the day numbers of many records are 0: read straight
  // into its day, without the date handed between.
  if (stored.storage != UploadDateStorage::Packed && !(stored.number > 0 && stored.number <= 0xFFFF)) {
    UploadDate date;
    if (!ReadDateText(stored.text.view(), date)) return std::nullopt;
    return DaysSince1970(date);
  }
  const std::optional<UploadDate> date = DateOf(stored);
  if (!date) return std::nullopt;
  return DaysSince1970(*date);
}

std::string KnownLayoutNames() {
  std::string names;
  const std::size_t count = std::size(KnownLayouts);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += LayoutName(KnownLayouts[i]);
  }
  return names;
}

std::string_view LayoutName(BbsLayout layout) {
  switch (layout) {
    case BbsLayout::Dos2000:
      return "2000";
    case BbsLayout::Line1x:
      return "1.x";
    case BbsLayout::Dos1996:
      break;
  }
  return "1996";
}

BbsConfigRecord ParseBbsConfig(const std::uint8_t* bytes) {
  return ParseBbsConfig(bytes, BbsLayout::Dos1996);
}

BbsConfigRecord ParseBbsConfig(const std::uint8_t* bytes, BbsLayout layout) {
  const LayoutDescription d = Describe(layout);
  BbsConfigRecord record;
  SetStoredText(record.dataDir, bytes + d.dataDirOffset);
  // The length byte alone bounds this field: up to 255 characters, which
  // always lie inside the record.
  SetStoredText(record.outputDir, bytes + d.outputDirOffset);
  if (d.bbsNameOffset != 0) SetStoredText(record.bbsName, bytes + d.bbsNameOffset);
  return record;
}

BaseRecord ParseBaseRecord(const std::uint8_t* bytes) { return ParseBaseRecord(bytes, BbsLayout::Dos1996); }

BaseRecord ParseBaseRecord(const std::uint8_t* bytes, BbsLayout layout) {
  const LayoutDescription d = Describe(layout);
  BaseRecord record;
  SetStoredText(record.title, bytes);
  SetStoredText(record.dirName, bytes + d.dirNameOffset);
  if (IsWellFormedPath(bytes + d.downloadPathOffset, /*endsInBackslash=*/false)) {
    SetStoredText(record.downloadPath, bytes + d.downloadPathOffset);
  }
  SetStoredText(record.access, bytes + d.baseAccessOffset);
  record.hasPassword = bytes[d.basePasswordOffset] != 0;
  record.flags = bytes[d.baseFlagsOffset];
  return record;
}

DirRecord ParseDirRecord(const std::uint8_t* bytes) {
  DirRecord record;
  ParseDirRecord(bytes, record);
  return record;
}

void ParseDirRecord(const std::uint8_t* bytes, DirRecord& record) {
  ParseDirFields<BbsLayout::Dos1996>(bytes, record);
}

DirRecord ParseDirRecord(const std::uint8_t* bytes, BbsLayout layout) {
  DirRecord record;
  ParseDirRecord(bytes, record, layout);
  return record;
}

void ParseDirRecord(const std::uint8_t* bytes, DirRecord& record, BbsLayout layout) {
  WithLayout(layout, [&](auto chosen) { ParseDirFields<decltype(chosen)::value>(bytes, record); });
}

CountedString<36> UploaderOf(const DirRecord& record) {
  CountedString<36> name;
  if (record.stored != nullptr) SetStoredText(name, record.stored + Describe(record.layout).uploaderOffset);
  return name;
}

void ParseDirKey(const std::uint8_t* bytes, DirRecord& record, BbsLayout layout) {
  WithLayout(layout, [&](auto chosen) { ParseDirKeyFields<decltype(chosen)::value>(bytes, record); });
}

ExtendedRecord ParseExtendedRecord(const std::uint8_t* bytes, ExtendedFormat format) {
  ExtendedRecord record;
  ParseExtendedRecord(bytes, format, record);
  return record;
}

void ParseExtendedRecord(const std::uint8_t* bytes, ExtendedFormat format, ExtendedRecord& record) {
  const std::size_t lineCount = format == ExtendedFormat::NineLine ? 9 : 4;
  for (std::size_t k = 0; k < lineCount; ++k) {
    SetStoredText(record.lines[k], bytes + ExtendedLineStride * k);
  }
}

ExtendedStreamResult ParseExtendedStream(const std::uint8_t* bytes, std::size_t length, std::size_t maxLines,
                                         ExtendedLines& lines) {
  lines.clear();
  std::size_t at = 0;
  while (at < length) {
    const std::size_t textLength = bytes[at];
    if (textLength > length - at - 1) return ExtendedStreamResult::PastLength;
    if (lines.size() < maxLines) {
      lines.emplace_back();
      SetStoredText(lines.back(), bytes + at);
    }
    at += 1 + textLength;
  }
  return ExtendedStreamResult::WellFormed;
}

ExtendedStreamResult ParseExtendedStream(const std::uint8_t* bytes, std::size_t length,
                                         ExtendedRecord& record) {
  for (auto& line : record.lines) line.clear();
  std::size_t at = 0;
  std::size_t line = 0;
  while (at < length) {
    const std::size_t textLength = bytes[at];
    if (textLength > length - at - 1) return ExtendedStreamResult::PastLength;
    if (line < record.lines.size()) SetStoredText(record.lines[line++], bytes + at);
    at += 1 + textLength;
  }
  return ExtendedStreamResult::WellFormed;
}

}  // namespace drvn
