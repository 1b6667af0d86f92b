// The BBS's record layouts parsed from the bytes at their offsets: texts as
// counted strings, numbers little-endian.
#include "bbsdata/records.h"

namespace drvn {
namespace {

constexpr std::size_t ExtendedLineStride = 51;  // a length byte and 50 characters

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
  record.dataDir = CountedString<40>::FromStored(bytes);
  // The length byte alone bounds this field: up to 255 characters, which
  // always lie inside the record.
  record.outputDir = CountedString<255>::FromStored(bytes + 41);
  return record;
}

BaseRecord ParseBaseRecord(const std::uint8_t* bytes) {
  BaseRecord record;
  record.dirName = CountedString<8>::FromStored(bytes + 41);
  return record;
}

DirRecord ParseDirRecord(const std::uint8_t* bytes) {
  DirRecord record;
  record.fileName = CountedString<12>::FromStored(bytes);
  record.description = CountedString<60>::FromStored(bytes + 13);
  record.downloads = U16At(bytes, 76);
  record.extendedIndex = I32At(bytes, 131);
  return record;
}

ExtendedRecord ParseExtendedRecord(const std::uint8_t* bytes, ExtendedFormat format) {
  ExtendedRecord record;
  const std::size_t lineCount = format == ExtendedFormat::NineLine ? 9 : 4;
  for (std::size_t k = 0; k < lineCount; ++k) {
    record.lines[k] = CountedString<50>::FromStored(bytes + ExtendedLineStride * k);
  }
  return record;
}

}  // namespace drvn
