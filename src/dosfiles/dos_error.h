// DOS error numbers, their meanings in words, and the I/O-error stop that
// ends the run when a file operation the program does not test itself fails.
#pragma once

#include <string>
#include <string_view>

#include "dosfiles/disk.h"

namespace drvn::platform {

// The DOS error numbers the program reports.
namespace DosError {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int FileExists = 80;  // a name to be made new is taken
constexpr int ReadPastEnd = 100;
constexpr int DiskWriteError = 101;
constexpr int FileNotOpen = 103;
constexpr int InvalidNumber = 106;
}  // namespace DosError

// The number's meaning ("file not found"), or null for a number DOS names
// no meaning for here.
const char* DosErrorMeaning(int dosError);

// A failure known by its number alone, not from a disk call (a name that a
// look-up found missing): the number, with its meaning as the reason.
DiskError DiskErrorOf(int dosError);

// The I/O-error stop: ends the run with the error number as exit code and
// "Runtime error N" as the last line of output. The name is the file that
// failed, shown after the number to help the sysop.
// The diagnostic, when given, is the line for standard error that says
// where and why (DosFiles::Explain).
[[noreturn]] void IoErrorStop(int dosError, std::string_view dosName = {}, std::string diagnostic = {});

}  // namespace drvn::platform
