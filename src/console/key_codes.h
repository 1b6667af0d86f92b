// Keyboard and mouse as one stream of one-byte key codes: ordinary keys as
// their character, extended keys from their scan code, the mouse read as a
// joystick around the middle of the screen.
#pragma once

#include <cstdint>

namespace drvn::platform {
class Keyboard;
}

namespace drvn {

constexpr std::uint8_t MouseUp = 128;
constexpr std::uint8_t MouseDown = 129;
constexpr std::uint8_t MouseLeft = 130;
constexpr std::uint8_t MouseRight = 131;
constexpr std::uint8_t MouseRightButton = 132;
constexpr std::uint8_t MouseLeftButton = 133;

// Module state, set by InitInput.
extern bool MousePresent;
extern std::int16_t MouseRowSensitivity;
extern std::int16_t MouseColumnSensitivity;

// The keyboard is the run's own (the session's, or a test's over a script);
// the module state above is program-wide.
void InitInput(platform::Keyboard& keyboard);
bool DetectMouse(platform::Keyboard& keyboard);
std::uint8_t ReadKeyCode(platform::Keyboard& keyboard);
void GetMouseState(platform::Keyboard& keyboard, std::uint8_t& buttons, std::int16_t& column,
                   std::int16_t& row);
void PlaceMouse(platform::Keyboard& keyboard, std::int16_t column, std::int16_t row);
bool MouseButtonPressed(platform::Keyboard& keyboard, int button);
// The code for an extended key's scan code, or -1 when the key is dropped.
int ExtendedKeyCode(std::uint8_t scanCode);

}  // namespace drvn
