// The standard handles on Windows: a missing one stays missing; no file
// opened later takes its place.
#include "platform/standard_streams.h"

namespace drvn::platform {

void OpenClosedStandardStreams() {}

}  // namespace drvn::platform
