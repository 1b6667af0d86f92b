// Fuzzes the configuration reader over any configuration file's bytes: it
// either fills the settings or ends the run with an error report or the
// I/O-error stop, never anything worse. The bytes are a file on a disk in
// memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dosfiles/dos_name.h"
#include "driver/configuration.h"
#include "driver/run_settings.h"
#include "support/memory_disk.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"
#include "values/diagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drvn::testing::MemoryDisk disk;
  disk.Put("DRVN.CFG", std::string_view(reinterpret_cast<const char*>(data), size));
  const drvn::platform::DriveMap drives;
  const drvn::platform::DosFiles files(disk, drives);
  drvn::platform::ResetConsole();
  drvn::RunSettings settings;
  settings.configPath.Assign("DRVN.CFG");
  drvn::platform::Diagnostics diagnostics;
  try {
    drvn::ReadConfiguration(files, settings, diagnostics);
  } catch (const drvn::platform::RunEnd& end) {
    if (end.exitCode != 1 && end.exitCode != 106) __builtin_trap();
  }
  return 0;
}
