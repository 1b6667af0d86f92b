// The BBS's record layouts, as far as the program reads them, parsed from
// the bytes at their offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/counted_string.h"

namespace drvn {

// RENEGADE.DAT, record 0.
struct BbsConfigRecord {
  static constexpr std::size_t Size = 9471;
  CountedString<40> dataDir;     // offset 0
  CountedString<255> outputDir;  // offset 41, as long as its length byte says
};

// FBASES.DAT, one record per file base.
struct BaseRecord {
  static constexpr std::size_t Size = 237;
  CountedString<8> dirName;  // offset 41; the stored text cut to 8 characters
};

// A base's .DIR file, one record per file.
struct DirRecord {
  static constexpr std::size_t Size = 146;
  CountedString<12> fileName;       // offset 0
  CountedString<60> description;    // offset 13
  std::uint16_t downloads = 0;      // offset 76
  std::int32_t extendedIndex = -1;  // offset 131; -1: no extended description
};

// EXTENDED.DAT in the nine-line or the four-line format.
enum class ExtendedFormat { NineLine, FourLine };

struct ExtendedRecord {
  static constexpr std::size_t NineLineSize = 459;
  static constexpr std::size_t FourLineSize = 204;
  static constexpr std::size_t Size(ExtendedFormat format) {
    return format == ExtendedFormat::NineLine ? NineLineSize : FourLineSize;
  }
  std::array<CountedString<50>, 9> lines;  // line k at 51 x (k - 1); unused lines empty
};

BbsConfigRecord ParseBbsConfig(const std::uint8_t* bytes);
BaseRecord ParseBaseRecord(const std::uint8_t* bytes);
DirRecord ParseDirRecord(const std::uint8_t* bytes);
// The same into a record that is reused, for the scan's many records.
void ParseDirRecord(const std::uint8_t* bytes, DirRecord& record);
// A .DIR record's download count straight from its bytes, so a scan can
// pass over a record that cannot rank without parsing its texts.
inline std::uint16_t StoredDownloads(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[76] | (bytes[77] << 8));
}
ExtendedRecord ParseExtendedRecord(const std::uint8_t* bytes, ExtendedFormat format);
// Fills a reused record in place (the scan's buffer), lines past the
// format's last left as they are.
void ParseExtendedRecord(const std::uint8_t* bytes, ExtendedFormat format, ExtendedRecord& record);

}  // namespace drvn
