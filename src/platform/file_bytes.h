// A whole file's bytes by its DOS name, for the jobs that take a file in one
// piece (--view).
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_name.h"

namespace drvn::platform {

// 0, or the DOS error number (a directory gives 5).
int ReadWholeFile(const DosFiles& files, std::string_view dosName, std::string& bytes);

}  // namespace drvn::platform
