// Names between the program and the Win32 API. The program's names are
// bytes: UTF-8 where they came from the command line (ProcessArguments), code
// page 437 where they came from the BBS's own files. A name is read as UTF-8
// where its bytes are valid UTF-8 and each other byte as its code page 437
// character, so both kinds, and a name that joins the two, reach the file
// system as the characters they stand for.
#pragma once

#include <string>
#include <string_view>

namespace drvn::platform::windows {

std::wstring WideName(std::string_view name);
// Windows' names (directory listings, full paths, messages) back as UTF-8.
std::string Utf8Name(std::wstring_view name);
// The system's words for a Win32 error code, without the closing line end
// and full stop ("Windows error N" where it has none).
std::string ErrorMessage(unsigned long code);

}  // namespace drvn::platform::windows
