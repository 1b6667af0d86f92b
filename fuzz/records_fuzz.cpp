// Fuzzes the four record parsers over any bytes of a record's size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bbsdata/records.h"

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
  // Keeps the parsing from being optimised away.
  if (sink == static_cast<std::size_t>(-1)) __builtin_trap();
  return 0;
}
