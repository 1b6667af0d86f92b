// A whole file's bytes by its DOS name, for the jobs that take a file in one
// piece (--view).
#pragma once

#include <string>
#include <string_view>

#include "dosfiles/dos_name.h"

namespace drvn::platform {

// The DOS error and its reason when it fails (a directory gives 5).
DiskError ReadWholeFile(const DosFiles& files, std::string_view dosName, std::string& bytes);

}  // namespace drvn::platform
