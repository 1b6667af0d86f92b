// Reparse data as an NTFS file system keeps it for a junction or a symbolic
// link, laid out byte by byte: the tag (4 bytes), the length of what follows
// the header (2), a reserved word (2), the substitute and print names'
// offsets and lengths (2 each), a symbolic link's flags (4), then the two
// names in UTF-16, each with its closing zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace drvn::testing {

constexpr std::uint32_t JunctionReparseTag = 0xA0000003;      // IO_REPARSE_TAG_MOUNT_POINT
constexpr std::uint32_t SymbolicLinkReparseTag = 0xA000000C;  // IO_REPARSE_TAG_SYMLINK

inline void PutLittleEndian(std::vector<std::uint8_t>& data, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline std::vector<std::uint8_t> ReparseData(std::uint32_t tag, const std::wstring& substitute,
                                             const std::wstring& print, std::uint32_t flags = 0) {
  const bool link = tag == SymbolicLinkReparseTag;
  const auto substituteLength = static_cast<std::uint32_t>(substitute.size() * 2);
  const auto printLength = static_cast<std::uint32_t>(print.size() * 2);
  std::vector<std::uint8_t> data;
  PutLittleEndian(data, tag, 4);
  PutLittleEndian(data, (link ? 12 : 8) + substituteLength + 2 + printLength + 2, 2);
  PutLittleEndian(data, 0, 2);
  PutLittleEndian(data, 0, 2);  // the substitute name first
  PutLittleEndian(data, substituteLength, 2);
  PutLittleEndian(data, substituteLength + 2, 2);  // the print name after it and its zero
  PutLittleEndian(data, printLength, 2);
  if (link) PutLittleEndian(data, flags, 4);
  for (const std::wstring* name : {&substitute, &print}) {
    for (const wchar_t c : *name) PutLittleEndian(data, static_cast<std::uint16_t>(c), 2);
    PutLittleEndian(data, 0, 2);
  }
  return data;
}

// A junction to a full path (C:\BBS\DATA), in the system's \??\ form.
inline std::vector<std::uint8_t> JunctionData(const std::wstring& target) {
  return ReparseData(JunctionReparseTag, L"\\??\\" + target, target);
}

}  // namespace drvn::testing
