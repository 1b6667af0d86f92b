// Numbers in text as the Pascal runtime's Val reads them: leading blanks,
// an optional sign, then decimal digits or "$" and hexadecimal digits, and
// nothing after them. The configuration's count and the pipe codes' colour
// numbers are both read this way.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace drvn::platform {

// The value, or nothing when the text does not convert or leaves the signed
// 32-bit range.
std::optional<std::int32_t> ParsePascalNumber(std::string_view text);

}  // namespace drvn::platform
