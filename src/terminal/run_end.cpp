// Raising the ends of a run.
#include "terminal/run_end.h"

namespace drvn::platform {

[[noreturn]] void EndRun(int exitCode) { throw RunEnd{exitCode, {}, {}, {}}; }

}  // namespace drvn::platform
