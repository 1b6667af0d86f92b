// Fuzzes the record parsers of every layout over any bytes of a record's
// size, the choice of RENEGADE.DAT's layout by its size and its bytes, and
// the 1.x extended-line stream reader over the bytes as a stream, checking
// its verdict against a walk of the counted strings.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bbsdata/records.h"

namespace {

// Well formed when the counted strings end exactly at the end.
bool WalksToTheEnd(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) at += 1 + std::size_t{data[at]};
  return at == size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drvn;
  auto record = [&](std::size_t recordSize) {
    std::vector<std::uint8_t> bytes(data, data + std::min(size, recordSize));
    bytes.resize(recordSize, 0);
    return bytes;
  };
  std::size_t sink = 0;
  sink += ParseBbsConfig(record(BbsConfigRecord::Size).data()).outputDir.size();
  sink += ParseBaseRecord(record(BaseRecord::Size).data()).dirName.size();
  const DirRecord dir = ParseDirRecord(record(DirRecord::Size).data());
  sink += dir.fileName.size() + dir.description.size() + dir.downloads;
  for (auto format : {ExtendedFormat::NineLine, ExtendedFormat::FourLine}) {
    const ExtendedRecord extended = ParseExtendedRecord(record(ExtendedRecord::Size(format)).data(), format);
    for (const auto& line : extended.lines) sink += line.size();
  }

  for (const BbsLayout layout : KnownLayouts) {
    const LayoutDescription d = Describe(layout);
    sink += ParseBbsConfig(record(d.configSize).data(), layout).outputDir.size();
    sink += ParseBaseRecord(record(d.baseRecordSize).data(), layout).dirName.size();
    const std::vector<std::uint8_t> bytes = record(d.dirRecordSize);
    const DirRecord parsed = ParseDirRecord(bytes.data(), layout);
    if (parsed.downloads != StoredDownloads(bytes.data(), layout)) __builtin_trap();
    if (parsed.downloads > 0x7FFFFFFFu) __builtin_trap();  // never a negative count read as huge
    if (parsed.description.size() > d.descriptionCapacity) __builtin_trap();
    sink += parsed.fileName.size() + static_cast<std::uint16_t>(parsed.extendedLength);
  }

  // The layout a RENEGADE.DAT of any size and these bytes is read in: a
  // release's size decides; otherwise well-formed 1.x paths, else 1996-99.
  for (const std::int64_t configSize :
       {std::int64_t{9471}, std::int64_t{11473}, std::int64_t{11480}, static_cast<std::int64_t>(size)}) {
    LayoutChoice choice = LayoutChoice::Given;
    const BbsLayout layout = LayoutForConfig(data, size, configSize, choice);
    if (const std::optional<BbsLayout> known = LayoutForConfigSize(configSize)) {
      if (layout != *known || choice != LayoutChoice::BySize) __builtin_trap();
    } else if (choice == LayoutChoice::ByPaths) {
      if (layout != BbsLayout::Line1x || size < 357) __builtin_trap();
      if (!IsWellFormedPath(data + 275, true) || !IsWellFormedPath(data + 316, true)) __builtin_trap();
    } else if (choice != LayoutChoice::Fallback || layout != BbsLayout::Dos1996) {
      __builtin_trap();
    }
  }
  for (const BbsLayout layout : KnownLayouts) {
    const std::vector<std::uint8_t> bytes = record(Describe(layout).dirRecordSize);
    const DirRecord parsed = ParseDirRecord(bytes.data(), layout);
    const std::optional<UploadDate> uploaded = DateOf(parsed.uploaded);
    if (uploaded &&
        (uploaded->month < 1 || uploaded->month > 12 || uploaded->day < 1 || uploaded->day > 31)) {
      __builtin_trap();
    }
    const BaseRecord base = ParseBaseRecord(record(Describe(layout).baseRecordSize).data(), layout);
    for (const char c : base.downloadPath.view()) {
      if (c < 0x20 || c > 0x7E) __builtin_trap();  // only a well-formed path is kept
    }
  }

  ExtendedRecord stream;
  const ExtendedStreamResult result = ParseExtendedStream(data, size, stream);
  if ((result == ExtendedStreamResult::WellFormed) != WalksToTheEnd(data, size)) __builtin_trap();
  for (const auto& line : stream.lines) sink += line.size();
  ExtendedLines lines;
  const ExtendedStreamResult all = ParseExtendedStream(data, size, 99, lines);
  if (all != result || lines.size() > 99) __builtin_trap();
  for (std::size_t k = 0; k < std::min<std::size_t>(lines.size(), 9); ++k) {
    if (result == ExtendedStreamResult::WellFormed && lines[k] != stream.lines[k]) __builtin_trap();
  }

  // Keeps the parsing from being optimised away.
  if (sink == static_cast<std::size_t>(-1)) __builtin_trap();
  return 0;
}
