// The standard handles on Windows: a missing one stays missing; no file
// opened later takes its place.
#include "host/standard_streams.h"

namespace drvn::platform {

void OpenClosedStandardStreams() {}

}  // namespace drvn::platform
