// The direct video writer: cells placed straight into the text page with an
// explicit attribute, without moving the cursor; blocks, frames and lines;
// the display's kind and the cursor's position and visibility.
#pragma once

#include <cstdint>
#include <string_view>

#include "values/counted_string.h"

namespace drvn {

// Module state, set once at start-up.
extern bool IsColour;
extern std::uint8_t ScreenRows;

void InitVideo();
void DetectDisplay();
void InitScreenInfo();

std::uint8_t MakeAttribute(std::uint8_t foreground, std::uint8_t background);
void WriteAt(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::string_view text);
CountedString<80> RepeatChar(std::uint8_t count, std::uint8_t ch);
void ClearBlock(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                std::uint8_t foreground, std::uint8_t background);
void DrawBox(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
             std::uint8_t foreground, std::uint8_t background, std::uint16_t style);
void DrawVLine(std::uint8_t column, std::uint8_t row1, std::uint8_t row2, std::uint8_t foreground,
               std::uint8_t background, std::uint8_t style);
void MoveCursor(std::uint8_t column, std::uint8_t row);
void SetCursorVisible(bool visible);

}  // namespace drvn
