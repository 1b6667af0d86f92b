// Fuzzes the DOS text reader: every line of any bytes is read to the end,
// and each line keeps at most the characters asked for. The bytes are a
// file on a disk in memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dosfiles/dos_name.h"
#include "dosfiles/text_reader.h"
#include "support/memory_disk.h"
#include "terminal/run_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drvn::testing::MemoryDisk disk;
  disk.Put("IN.TXT", std::string_view(reinterpret_cast<const char*>(data), size));
  const drvn::platform::DriveMap drives;
  const drvn::platform::DosFiles files(disk, drives);
  const std::size_t limit = size == 0 ? 8 : 1 + data[0] % 255;
  try {
    drvn::platform::TextReader reader;
    reader.OpenOrStop(files, "IN.TXT");
    std::size_t lines = 0;
    while (!reader.AtEof()) {
      if (reader.ReadLine(limit).size() > limit) __builtin_trap();
      if (++lines > size + 1) __builtin_trap();  // every line uses at least one byte
    }
  } catch (const drvn::platform::RunEnd&) {
  }
  return 0;
}
