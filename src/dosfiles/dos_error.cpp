// DOS error numbers in words, and the I/O-error stop.
#include "dosfiles/dos_error.h"

#include <string>
#include <utility>

#include "terminal/run_end.h"

namespace drvn::platform {

const char* DosErrorMeaning(int dosError) {
  switch (dosError) {
    case DosError::FileNotFound:
      return "file not found";
    case DosError::PathNotFound:
      return "path not found";
    case DosError::TooManyOpenFiles:
      return "too many open files";
    case DosError::AccessDenied:
      return "access denied";
    case DosError::ReadPastEnd:
      return "read past the end of a file";
    case DosError::DiskWriteError:
      return "disk write error";
    case DosError::InvalidNumber:
      return "invalid number in a text file";
    default:
      return nullptr;
  }
}

DiskError DiskErrorOf(int dosError) {
  const char* meaning = DosErrorMeaning(dosError);
  return {dosError, meaning != nullptr ? meaning : ""};
}

[[noreturn]] void IoErrorStop(int dosError, std::string_view dosName, std::string diagnostic) {
  std::string line = "Runtime error " + std::to_string(dosError);
  if (!dosName.empty()) {
    if (const char* meaning = DosErrorMeaning(dosError)) {
      line += ": ";
      line += meaning;
    }
    line += " (";
    line += dosName;
    line += ")";
  }
  throw RunEnd{dosError, std::move(line), std::move(diagnostic), {}};
}

}  // namespace drvn::platform
