// Console input records as the PC's keys and the terminal's mouse reports:
// every extended key with each modifier, Alt with letters and digits, the
// keypad with and without Num Lock, characters outside ASCII, repeats,
// releases and lone modifiers, Ctrl-C; mouse motion, buttons and the wheel.
#include "host/windows/console_input.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace drvn::platform::windows {
namespace {

std::vector<DecodedInput> Keys(const ConsoleKeyEvent& event) {
  std::vector<DecodedInput> out;
  MapKeyEvent(event, out);
  return out;
}

DecodedInput Pc(std::uint8_t character, std::uint8_t scanCode = 0) {
  return DecodedInput{DecodedInput::Kind::Key, PcKey{character, scanCode}, {}};
}

DecodedInput Report(int code, int column, int row, bool released = false) {
  return DecodedInput{DecodedInput::Kind::Mouse, {}, MouseReport{code, column, row, released}};
}

constexpr std::uint32_t Shift = SHIFT_PRESSED;
constexpr std::uint32_t Ctrl = LEFT_CTRL_PRESSED;
constexpr std::uint32_t Alt = LEFT_ALT_PRESSED;
constexpr std::uint32_t Gray = ENHANCED_KEY;

TEST(ConsoleKeys, KeyEventsBecomeThePcsCharacterAndScanCodePairs) {
  struct Case {
    const char* name;
    std::uint16_t virtualKey, scanCode;
    char16_t character;
    std::uint32_t controlKeys;
    std::vector<DecodedInput> expected;
  };
  const Case cases[] = {
      {"a", 'A', 0x1E, u'a', 0, {Pc('a')}},
      {"Shift-A", 'A', 0x1E, u'A', Shift, {Pc('A')}},
      {"Enter", VK_RETURN, 0x1C, u'\r', 0, {Pc(0x0D)}},
      {"keypad Enter", VK_RETURN, 0x1C, u'\r', Gray, {Pc(0x0D)}},
      {"Esc", VK_ESCAPE, 0x01, 0x1B, 0, {Pc(0x1B)}},
      {"Backspace", VK_BACK, 0x0E, 0x08, 0, {Pc(0x08)}},
      {"Tab", VK_TAB, 0x0F, u'\t', 0, {Pc(0x09)}},
      {"Shift-Tab", VK_TAB, 0x0F, u'\t', Shift, {Pc(0, 0x0F)}},
      {"Ctrl-Tab", VK_TAB, 0x0F, 0, Ctrl, {Pc(0, 0x94)}},
      {"Ctrl-A", 'A', 0x1E, 0x01, Ctrl, {Pc(0x01)}},
      {"F1", VK_F1, 0x3B, 0, 0, {Pc(0, 0x3B)}},
      {"Shift-F1", VK_F1, 0x3B, 0, Shift, {Pc(0, 0x54)}},
      {"Ctrl-F10", VK_F10, 0x44, 0, Ctrl, {Pc(0, 0x67)}},
      {"Alt-F4", VK_F4, 0x3E, 0, Alt, {Pc(0, 0x6B)}},
      {"F11", VK_F11, 0x57, 0, 0, {Pc(0, 0x85)}},
      {"Alt-F12", VK_F12, 0x58, 0, Alt, {Pc(0, 0x8C)}},
      {"gray Up", VK_UP, 0x48, 0, Gray, {Pc(0, 0x48)}},
      {"keypad Up, Num Lock off", VK_UP, 0x48, 0, 0, {Pc(0, 0x48)}},
      {"keypad 8, Num Lock on", VK_NUMPAD8, 0x48, u'8', NUMLOCK_ON, {Pc('8')}},
      {"keypad 5, Num Lock off", VK_CLEAR, 0x4C, 0, 0, {Pc(0, 0x4C)}},
      {"Ctrl-Left", VK_LEFT, 0x4B, 0, Ctrl | Gray, {Pc(0, 0x73)}},
      {"Ctrl-PgDn", VK_NEXT, 0x51, 0, Ctrl | Gray, {Pc(0, 0x76)}},
      {"Alt-Down", VK_DOWN, 0x50, 0, Alt | Gray, {Pc(0, 0xA0)}},
      {"Shift-Home keeps Home", VK_HOME, 0x47, 0, Shift | Gray, {Pc(0, 0x47)}},
      {"Del", VK_DELETE, 0x53, 0, Gray, {Pc(0, 0x53)}},
      {"Alt-X", 'X', 0x2D, u'x', Alt, {Pc(0, 0x2D)}},
      {"Alt-1", '1', 0x02, u'1', Alt, {Pc(0, 0x78)}},
      {"Alt-0", '0', 0x0B, u'0', Alt, {Pc(0, 0x81)}},
      {"Alt-=", VK_OEM_PLUS, 0x0D, u'=', Alt, {Pc(0, 0x83)}},
      {"AltGr types its character", 'Q', 0x10, u'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, {Pc('@')}},
      {"e acute is 82h", 'E', 0x12, u'\u00E9', 0, {Pc(0x82)}},
      {"a character code page 437 lacks", 'E', 0x12, u'\u20AC', 0, {}},
      {"a lone Shift", VK_SHIFT, 0x2A, 0, Shift, {}},
      {"Ctrl-C handed over as a key",
       'C',
       0x2E,
       0x03,
       Ctrl,
       {DecodedInput{DecodedInput::Kind::Break, {}, {}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Keys({true, 1, c.virtualKey, c.scanCode, c.character, c.controlKeys}), c.expected) << c.name;
  }
}

TEST(ConsoleKeys, ReleasesAreDroppedAndRepeatsComeAsManyKeys) {
  EXPECT_TRUE(Keys({false, 1, 'A', 0x1E, u'a', 0}).empty());
  EXPECT_EQ(Keys({true, 3, VK_DOWN, 0x50, 0, Gray}), (std::vector<DecodedInput>(3, Pc(0, 0x50))));
  EXPECT_EQ(Keys({true, 2, 'Z', 0x2C, u'z', 0}), (std::vector<DecodedInput>(2, Pc('z'))));
}

TEST(ConsoleMouse, EventsBecomeMotionAndButtonReportsByCell) {
  ConsoleMouseState state;
  std::vector<DecodedInput> out;
  // Cells count from 0 in the console, from 1 in the reports.
  MapMouseEvent({9, 4, 0, MOUSE_MOVED}, state, out);
  MapMouseEvent({9, 4, FROM_LEFT_1ST_BUTTON_PRESSED, 0}, state, out);
  MapMouseEvent({12, 4, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED}, state, out);
  MapMouseEvent({12, 4, FROM_LEFT_1ST_BUTTON_PRESSED | RIGHTMOST_BUTTON_PRESSED, 0}, state, out);
  MapMouseEvent({12, 4, 0, 0}, state, out);
  MapMouseEvent({12, 4, FROM_LEFT_1ST_BUTTON_PRESSED, DOUBLE_CLICK}, state, out);
  EXPECT_EQ(out, (std::vector<DecodedInput>{
                     Report(35, 10, 5),                               // motion, no button
                     Report(0, 10, 5),                                // left down
                     Report(32, 13, 5),                               // dragged with the left
                     Report(2, 13, 5),                                // right down
                     Report(0, 13, 5, true), Report(2, 13, 5, true),  // both up
                     Report(0, 13, 5),                                // a double click's second press
                 }));
}

TEST(ConsoleMouse, TheWheelTurnsAtTheLastCellWhateverItsEventSays) {
  ConsoleMouseState state;
  std::vector<DecodedInput> out;
  MapMouseEvent({20, 10, 0, MOUSE_MOVED}, state, out);
  out.clear();
  MapMouseEvent({0, 0, 120u << 16, MOUSE_WHEELED}, state, out);
  MapMouseEvent({0, 0, static_cast<std::uint32_t>(-120) << 16, MOUSE_WHEELED}, state, out);
  MapMouseEvent({0, 0, 120u << 16, MOUSE_HWHEELED}, state, out);
  EXPECT_EQ(out, (std::vector<DecodedInput>{Report(64, 21, 11), Report(65, 21, 11)}));
}

}  // namespace
}  // namespace drvn::platform::windows
