// The BBS's record layouts parsed from the bytes at their offsets: texts as
// counted strings, numbers little-endian.
#include "bbsdata/records.h"

#include <algorithm>
#include <iterator>
#include <string_view>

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

// The one parser of every layout, made for each layout at compile time so
// that its offsets and capacities are constants: every record of a scan
// that ranks passes through here.
template <BbsLayout Layout>
void ParseDirFields(const std::uint8_t* bytes, DirRecord& record) {
  constexpr LayoutDescription d = Describe(Layout);
  SetStoredText(record.fileName, bytes + d.fileNameOffset);
  SetStoredText(record.description, bytes + d.descriptionOffset, d.descriptionCapacity);
  record.downloads = StoredDownloads(bytes, Layout);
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
  return std::nullopt;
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
    case BbsLayout::Line120:
      return "1.20";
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
  SetStoredText(record.downloadPath, bytes + d.downloadPathOffset);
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
