// The command line on POSIX: the bytes the shell passed, unchanged.
#include "host/process_arguments.h"

namespace drvn::platform {

ProcessArguments::ProcessArguments(int argc, char** argv) {
  Keep(std::vector<std::string>(argv, argv + argc));
}

}  // namespace drvn::platform
