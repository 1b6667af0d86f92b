// SCHEME.DAT's first record, or the scheme the BBS would make in its place.
#include "bbsdata/scheme.h"

#include <algorithm>
#include <string>

#include "bbsdata/bbs_files.h"

namespace drvn {
namespace {

// Where colour 0 (the description's last byte) stands; colour n follows at
// ColourZeroOffset + n.
constexpr std::size_t ColourZeroOffset = 30;

}  // namespace

ColourScheme DefaultColourScheme(BbsLayout layout) {
  constexpr std::uint8_t Line1xCodes[10] = {15, 7, 13, 11, 9, 14, 31, 12, 142, 10};
  constexpr std::uint8_t Dos2000Codes[10] = {15, 3, 13, 11, 9, 14, 31, 12, 140, 10};
  ColourScheme scheme;
  std::fill(scheme.colour.begin() + 1, scheme.colour.end(), std::uint8_t{7});
  const std::uint8_t* codes = layout == BbsLayout::Line1x ? Line1xCodes : Dos2000Codes;
  std::copy(codes, codes + 10, scheme.colour.begin() + 1);
  return scheme;
}

ColourScheme ParseColourScheme(const std::uint8_t* record) {
  ColourScheme scheme;
  std::copy(record + ColourZeroOffset, record + ColourScheme::RecordSize, scheme.colour.begin());
  return scheme;
}

ColourScheme ReadColourScheme(const platform::DosFiles& files, std::string_view dataDirectory,
                              BbsLayout layout, std::string* foreign) {
  std::string path;
  if (!files.Resolve(FileIn(dataDirectory, board_files::Scheme), path)) return DefaultColourScheme(layout);
  platform::Disk& disk = files.disk();
  // Resolved once: a missing SCHEME.DAT lists its directory, which may
  // hold a hundred thousand .DIR files.
  if (foreign != nullptr) {
    *foreign = disk.Find(path, /*followLinks=*/true).foreign;
    if (!foreign->empty()) return DefaultColourScheme(layout);
  }
  platform::Disk::Handle handle = -1;
  if (disk.Open(path, platform::Disk::OpenMode::ReadPlainFile, handle, nullptr))
    return DefaultColourScheme(layout);
  std::uint8_t record[ColourScheme::RecordSize];
  std::size_t have = 0;
  while (have < sizeof record) {
    std::size_t got = 0;
    if (disk.ReadAt(handle, record + have, sizeof record - have, static_cast<std::int64_t>(have), got) ||
        got == 0)
      break;
    have += got;
  }
  // Only read: a failing close loses nothing.
  (void)disk.Close(handle);
  return have == sizeof record ? ParseColourScheme(record) : DefaultColourScheme(layout);
}

}  // namespace drvn
