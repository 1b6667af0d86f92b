// Console text with the BBS's pipe colour codes, and the small text
// operations around them.
#pragma once

#include <cstdint>
#include <string_view>

#include "values/counted_string.h"

namespace drvn {

void SetTextColour(std::uint8_t colour);
void SetBackgroundColour(std::uint8_t colour);
// Writes the text (at most 255 characters) at the cursor, obeying pipe codes.
void WritePipeText(std::string_view text);
Text255 StripColourCodes(std::string_view text);
Text255 UpperCaseText(std::string_view text);
CountedString<6> NumberToText(std::int16_t number);
bool IsDigit(std::uint8_t ch);
// The attribute after obeying one pipe code's (up to two) characters, as
// WritePipeText obeys them on the program's own screens (display files as
// callers see them follow the BBS's rules: listing/display_file.h).
std::uint8_t ApplyPipeCode(std::uint8_t attribute, std::string_view code);

}  // namespace drvn
