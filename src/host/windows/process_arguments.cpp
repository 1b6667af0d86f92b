// The command line on Windows: the wide command line, split as the C runtime
// splits it, in UTF-8.
#include "host/process_arguments.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "host/windows/host_path.h"

namespace drvn::platform {

ProcessArguments::ProcessArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    Keep(std::vector<std::string>(argv, argv + argc));
    return;
  }
  std::vector<std::string> values;
  for (int i = 0; i < count; ++i) values.push_back(windows::Utf8Name(wide[i]));
  LocalFree(wide);
  Keep(std::move(values));
}

}  // namespace drvn::platform
