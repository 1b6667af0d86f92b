// Fuzzes the configuration reader over any configuration file's bytes: it
// either fills the settings or ends the run with an error report or the
// I/O-error stop, never anything worse.
#include <cstddef>
#include <cstdint>

#include "bbsdata/run_settings.h"
#include "driver/configuration.h"
#include "fuzz_file.h"
#include "platform/console.h"
#include "platform/run_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drvn::fuzzing::WriteScratch(data, size);
  drvn::platform::ResetConsole();
  drvn::RunSettings settings;
  settings.configPath.Assign(drvn::fuzzing::ScratchPath());
  try {
    drvn::ReadConfiguration(settings);
  } catch (const drvn::platform::RunEnd& end) {
    if (end.exitCode != 1 && end.exitCode != 106) __builtin_trap();
  }
  return 0;
}
