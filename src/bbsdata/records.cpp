// The BBS's record layouts parsed from the bytes at their offsets: texts as
// counted strings, numbers little-endian.
#include "bbsdata/records.h"

#include <algorithm>
#include <string_view>

namespace drvn {
namespace {

constexpr std::size_t ExtendedLineStride = 51;  // a length byte and 50 characters

// Sets a text from its stored form: the length byte, taken as the capacity
// when it is larger, then that many characters. Copied as characters, so the
// copy is one block move; every .DIR record of a scan passes through here.
template <std::size_t N>
void SetStoredText(CountedString<N>& text, const std::uint8_t* stored) {
  const std::size_t length = std::min<std::size_t>(stored[0], N);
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

}  // namespace

BbsConfigRecord ParseBbsConfig(const std::uint8_t* bytes) {
  BbsConfigRecord record;
  SetStoredText(record.dataDir, bytes);
  // The length byte alone bounds this field: up to 255 characters, which
  // always lie inside the record.
  SetStoredText(record.outputDir, bytes + 41);
  return record;
}

BaseRecord ParseBaseRecord(const std::uint8_t* bytes) {
  BaseRecord record;
  SetStoredText(record.dirName, bytes + 41);
  return record;
}

DirRecord ParseDirRecord(const std::uint8_t* bytes) {
  DirRecord record;
  ParseDirRecord(bytes, record);
  return record;
}

void ParseDirRecord(const std::uint8_t* bytes, DirRecord& record) {
  SetStoredText(record.fileName, bytes);
  SetStoredText(record.description, bytes + 13);
  record.downloads = U16At(bytes, 76);
  record.extendedIndex = I32At(bytes, 131);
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

}  // namespace drvn
