// Records of the 2000 release and the 1.20 line for the end-to-end tests,
// laid out byte by byte at their offsets with junk in the bytes the program
// must not read (the 1996-99 records are in support/bbs_fixture.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/bbs_fixture.h"

namespace drvn::testing {

// The 1.20 line's records, at their offsets.
// RENEGADE.DAT: data path string[40] at 275, misc path at 316; 11401 bytes.
inline std::string RenegadeDat120(std::string_view dataDir, std::string_view outputDir) {
  std::string record = Junk(11401, 11);
  PutCounted(record, 275, dataDir);
  PutCounted(record, 316, outputDir);
  return record;
}

// FBASES.DAT: area name string[40] at 0, .DIR name string[8] at 41,
// password string[20] at 134, access condition string[20] at 157 (empty:
// an open base); 221 bytes.
inline std::string BaseRecord120(std::string_view dirName, std::string_view password = {},
                                 std::string_view access = {}) {
  std::string record = Junk(221, 12);
  PutCounted(record, 0, "The area's name");
  PutCounted(record, 41, dirName);
  PutCounted(record, 134, password);
  PutCounted(record, 157, access);
  return record;
}

// .DIR: name string[12] 0, description string[50] 13, downloads 32-bit 66,
// extended offset 32-bit 117 (1-based, -1 for none), byte count 16-bit 121,
// status flags (a set of eight) 123; 124 bytes.
struct File120 {
  std::string name;
  std::string description;
  std::int32_t downloads = 0;
  std::int32_t extendedOffset = -1;
  std::int16_t extendedLength = 0;
  std::uint8_t flags = 0;  // bit 0 not validated, 1 offline, 2 resume later, 3 hatched, 4 credited
};

inline std::string DirRecord120(const File120& file) {
  std::string record = Junk(124, 13);
  PutCounted(record, 0, file.name);
  PutCounted(record, 13, file.description);
  PutI32(record, 66, file.downloads);
  PutI32(record, 117, file.extendedOffset);
  PutU16(record, 121, static_cast<std::uint16_t>(file.extendedLength));
  record[123] = static_cast<char>(file.flags);
  return record;
}

// <BASE>.EXT: one file's lines as counted strings, one after another.
inline std::string Stream(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    bytes += static_cast<char>(line.size());
    bytes += line;
  }
  return bytes;
}

// The 2000 release's .DIR record: downloads word 76, extended record
// number 133, status flags (a set of four) 137; 148 bytes. Its RENEGADE.DAT
// is 9473 bytes, paths at 0 and 41.
inline std::string DirRecord2000(std::string_view name, std::string_view description, std::uint16_t downloads,
                                 std::int32_t extendedIndex, std::uint8_t flags = 0) {
  std::string record = Junk(148, 14);
  PutCounted(record, 0, name);
  PutCounted(record, 13, description);
  PutU16(record, 76, downloads);
  PutI32(record, 133, extendedIndex);
  record[137] = static_cast<char>(flags);
  return record;
}

inline std::string RenegadeDat2000(std::string_view dataDir, std::string_view outputDir) {
  std::string record = Junk(9473, 15);
  PutCounted(record, 0, dataDir);
  PutCounted(record, 41, outputDir);
  return record;
}

// A base's .EXT file put together file by file: each file's lines go on
// the end, and the file's record takes the offset and byte count returned.
class ExtFile120 {
 public:
  struct Place {
    std::int32_t offset;  // 1-based
    std::int16_t length;
  };
  Place Add(const std::vector<std::string>& lines) {
    const std::string bytes = Stream(lines);
    const Place place{static_cast<std::int32_t>(bytes_.size()) + 1, static_cast<std::int16_t>(bytes.size())};
    bytes_ += bytes;
    return place;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace drvn::testing
