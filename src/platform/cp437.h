// Code page 437, the PC's character set, as Unicode: every byte of the text
// page (the 00h-1Fh symbols and 7Fh too) has a glyph that a UTF-8 terminal or
// a log file can show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace drvn::platform {

// The Unicode code point shown for a code page 437 byte. 00h and FFh, which
// the PC shows as empty cells, come back as a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte whose glyph is the code point (U+00A0, the
// no-break space, is FFh), or nothing when code page 437 has no such
// character. The symbols shown for the control bytes (U+263A is 01h) come
// back as those bytes: a caller taking typed keys decides about them.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint);

// True for the bytes that show as an empty cell (00h, 20h, FFh).
bool ShowsAsBlank(std::uint8_t byte);

// Appends the UTF-8 form of a code point; a surrogate or a value beyond
// U+10FFFF is appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// Appends the glyph of one code page 437 byte as UTF-8.
void AppendCp437Glyph(std::string& out, std::uint8_t byte);

// A whole code page 437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace drvn::platform
