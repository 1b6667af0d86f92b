// Fuzzes the DOS text reader: every line of any bytes is read to the end,
// and each line keeps at most the characters asked for.
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "platform/dos_file.h"
#include "platform/run_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drvn::fuzzing::WriteScratch(data, size);
  const std::size_t limit = size == 0 ? 8 : 1 + data[0] % 255;
  try {
    drvn::platform::TextReader reader;
    reader.OpenOrStop(drvn::fuzzing::ScratchPath());
    std::size_t lines = 0;
    while (!reader.AtEof()) {
      if (reader.ReadLine(limit).size() > limit) __builtin_trap();
      if (++lines > size + 1) __builtin_trap();  // every line uses at least one byte
    }
  } catch (const drvn::platform::RunEnd&) {
  }
  return 0;
}
