// Fuzzes the record parsers of every layout over any bytes of a record's
// size, and the 1.20 extended-line stream reader over the bytes as a stream,
// checking its verdict against a walk of the counted strings.
#include <cstddef>
#include <cstdint>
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

  ExtendedRecord stream;
  const ExtendedStreamResult result = ParseExtendedStream(data, size, stream);
  if ((result == ExtendedStreamResult::WellFormed) != WalksToTheEnd(data, size)) __builtin_trap();
  for (const auto& line : stream.lines) sink += line.size();

  // Keeps the parsing from being optimised away.
  if (sink == static_cast<std::size_t>(-1)) __builtin_trap();
  return 0;
}
