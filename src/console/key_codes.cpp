// Keyboard and mouse as one stream of key codes. The mouse is read as a
// joystick: at each call the pointer is put back in the middle of the screen
// and the first movement past the sensitivity becomes an arrow code, the
// buttons two codes of their own; extended keys become codes made from their
// scan code.
#include "console/key_codes.h"

#include "terminal/keyboard.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

// The pointer's rest cell, 1-based; read back 0-based it is column 39, row 12.
constexpr std::int16_t RestColumn = 40;
constexpr std::int16_t RestRow = 13;
constexpr unsigned ButtonWaitMs = 200;
// The pause between passes of the wait when nothing happened, so that
// waiting for the user does not keep the processor busy.
constexpr int PassPauseMs = 10;

// Mouse reporting is on only while a key code is awaited.
class MouseReportingWhileWaiting {
 public:
  explicit MouseReportingWhileWaiting(platform::Keyboard& keyboard) : keyboard_(keyboard) {
    if (MousePresent) keyboard_.SetMouseReporting(true);
  }
  ~MouseReportingWhileWaiting() {
    if (MousePresent) keyboard_.SetMouseReporting(false);
  }
  MouseReportingWhileWaiting(const MouseReportingWhileWaiting&) = delete;
  MouseReportingWhileWaiting& operator=(const MouseReportingWhileWaiting&) = delete;

 private:
  platform::Keyboard& keyboard_;
};

// One pass's look at the mouse: the code it gives, or 0 for none.
std::uint8_t MouseCode(platform::Keyboard& keyboard) {
  std::uint8_t buttons = 0;
  std::int16_t column = 0;
  std::int16_t row = 0;
  GetMouseState(keyboard, buttons, column, row);

  std::uint8_t code = 0;
  if (buttons == 1) {
    code = MouseLeftButton;
    platform::DelayMs(ButtonWaitMs);
    while (MouseButtonPressed(keyboard, 0)) {
    }
  } else if (buttons == 2) {
    code = MouseRightButton;
    platform::DelayMs(ButtonWaitMs);
    while (MouseButtonPressed(keyboard, 1)) {
    }
  }

  const int r = row;
  const int c = column;
  if (r - RestRow > MouseRowSensitivity) {
    code = MouseDown;
  } else if (RestRow - r > MouseRowSensitivity) {
    code = MouseUp;
  } else if (c - RestColumn > MouseColumnSensitivity) {
    code = MouseRight;
  } else if (RestColumn - c > MouseColumnSensitivity) {
    code = MouseLeft;
  }
  return code;
}

}  // namespace

bool MousePresent = false;
std::int16_t MouseRowSensitivity = 0;
std::int16_t MouseColumnSensitivity = 0;

bool DetectMouse(platform::Keyboard& keyboard) { return keyboard.MouseReportingAvailable(); }

void InitInput(platform::Keyboard& keyboard) {
  MousePresent = DetectMouse(keyboard);
  if (MousePresent) {
    MouseColumnSensitivity = 1;
    MouseRowSensitivity = 1;
  }
}

std::uint8_t ReadKeyCode(platform::Keyboard& keyboard) {
  std::uint8_t code = 0;
  bool haveCode = false;
  MouseReportingWhileWaiting reporting(keyboard);

  if (MousePresent) PlaceMouse(keyboard, RestColumn, RestRow);
  for (;;) {
    if (MousePresent) {
      const std::uint8_t mouseCode = MouseCode(keyboard);
      if (mouseCode != 0) {
        code = mouseCode;
        haveCode = true;
      }
    }
    if (haveCode || keyboard.KeyWaiting()) break;
    keyboard.WaitForInput(PassPauseMs);
  }

  while (!haveCode) {
    haveCode = true;
    code = keyboard.ReadKeyChar();
    if (code == 0) {
      const int mapped = ExtendedKeyCode(keyboard.ReadKeyChar());
      if (mapped < 0) {
        haveCode = false;  // a key without a code: read the next one
      } else {
        code = static_cast<std::uint8_t>(mapped);
      }
    }
  }

  return code;
}

void GetMouseState(platform::Keyboard& keyboard, std::uint8_t& buttons, std::int16_t& column,
                   std::int16_t& row) {
  int driverButtons = 0;
  int x = 0;
  int y = 0;
  keyboard.GetMouseDriverState(driverButtons, x, y);
  buttons = static_cast<std::uint8_t>(driverButtons & 3);
  column = static_cast<std::int16_t>(x / 8);
  row = static_cast<std::int16_t>(y / 8);
}

void PlaceMouse(platform::Keyboard& keyboard, std::int16_t column, std::int16_t row) {
  keyboard.SetMouseDriverPosition(column * 8 - 1, row * 8 - 1);
}

bool MouseButtonPressed(platform::Keyboard& keyboard, int button) {
  return keyboard.TakeButtonPresses(button) > 0;
}

int ExtendedKeyCode(std::uint8_t scanCode) {
  const int s = scanCode;
  const bool plusHigh = s == 0x0F || (s >= 0x10 && s <= 0x19) || (s >= 0x1E && s <= 0x26) ||
                        (s >= 0x2C && s <= 0x32) || (s >= 0x3B && s <= 0x44) || (s >= 0x47 && s <= 0x49) ||
                        s == 0x4B || s == 0x4D || (s >= 0x4F && s <= 0x7F);
  if (plusHigh) return (s + 0x80) & 0xFF;
  if (s >= 0x80 && s <= 0x8C) return s + 6;
  return -1;
}

}  // namespace drvn
