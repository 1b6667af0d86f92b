// Key codes from the keyboard and the mouse read as a joystick.
#include "console/key_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

constexpr int InputEnd = 27;  // the end of the scripted input reads as Esc

std::string Report(int button, int column, int row, char final = 'M') {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) + final;
}
std::string Motion(int column, int row) { return Report(35, column, row); }

class KeyCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetConsole();
    InitInput(Keys());
  }
  void TearDown() override { InitInput(Keys()); }

  platform::Keyboard& Keys() { return script_.Keys(); }

  testing::ScriptedKeyboard script_;
  static void WithMouse() {
    MousePresent = true;
    MouseRowSensitivity = 1;
    MouseColumnSensitivity = 1;
  }
};

TEST(ExtendedKeyCode, TheTableAsArithmetic) {
  const struct {
    int scan;
    int code;
  } cases[] = {
      {0x00, -1},  {0x01, -1},  {0x0E, -1},  {0x0F, 143}, {0x10, 144}, {0x19, 153}, {0x1A, -1},  {0x1D, -1},
      {0x1E, 158}, {0x26, 166}, {0x27, -1},  {0x2B, -1},  {0x2C, 172}, {0x32, 178}, {0x33, -1},  {0x3A, -1},
      {0x3B, 187}, {0x44, 196}, {0x45, -1},  {0x46, -1},  {0x47, 199}, {0x48, 200}, {0x49, 201}, {0x4A, -1},
      {0x4B, 203}, {0x4C, -1},  {0x4D, 205}, {0x4E, -1},  {0x4F, 207}, {0x53, 211}, {0x54, 212}, {0x5E, 222},
      {0x68, 232}, {0x72, 242}, {0x77, 247}, {0x78, 248}, {0x7F, 255}, {0x80, 134}, {0x83, 137}, {0x84, 138},
      {0x85, 139}, {0x8C, 146}, {0x8D, -1},  {0x8F, -1},  {0x98, -1},  {0xA0, -1},  {0xFF, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedKeyCode(static_cast<std::uint8_t>(c.scan)), c.code) << "scan " << c.scan;
  }
}

// What each terminal sequence finally gives as a key code. Every input is
// followed by "z", which must come next: so a dropped key gives just the z,
// and no byte of a sequence leaks out as a key of its own.
TEST_F(KeyCodesTest, TerminalSequencesToKeyCodes) {
  constexpr int Dropped = -1;
  const struct {
    const char* name;
    std::string bytes;
    int code;
  } cases[] = {
      {"letter", "a", 'a'},
      {"Enter CR", "\r", 13},
      {"LF is Ctrl-J, not Enter", "\n", 10},
      {"Backspace DEL", "\x7f", 8},
      {"Tab", "\t", 9},
      {"Space", " ", 32},
      {"C cedilla typed, 80h, same as MouseUp", "\xC3\x87", 128},
      {"no-break space typed, FFh", "\xC2\xA0", 255},
      {"Cyrillic o typed: no CP437 key, never Down", "\xD0\xBE", Dropped},
      {"Up", "\x1b[A", 200},
      {"Up SS3", "\x1bOA", 200},
      {"Down", "\x1b[B", 208},
      {"Left", "\x1b[D", 203},
      {"Right", "\x1bOC", 205},
      {"Home", "\x1b[H", 199},
      {"Home Linux console", "\x1b[1~", 199},
      {"End", "\x1b[F", 207},
      {"End Linux console", "\x1b[4~", 207},
      {"PgUp", "\x1b[5~", 201},
      {"PgDn", "\x1b[6~", 209},
      {"Ins", "\x1b[2~", 210},
      {"Del", "\x1b[3~", 211},
      {"F1", "\x1bOP", 187},
      {"F1 Linux console", "\x1b[[A", 187},
      {"F5 Linux console", "\x1b[[E", 191},
      {"F10", "\x1b[21~", 196},
      {"F11", "\x1b[23~", 139},
      {"F12", "\x1b[24~", 140},
      {"Shift-F1", "\x1b[1;2P", 212},
      {"Ctrl-F1", "\x1b[1;5P", 222},
      {"Alt-F1", "\x1b[1;3P", 232},
      {"Alt-F10", "\x1b[21;3~", 241},
      {"Shift-F11", "\x1b[23;2~", 141},
      {"Shift-F12", "\x1b[24;2~", 142},
      {"Ctrl-F11, same as Shift-Tab", "\x1b[23;5~", 143},
      {"Ctrl-F12, same as Alt-Q", "\x1b[24;5~", 144},
      {"Alt-F11", "\x1b[23;3~", 145},
      {"Alt-F12", "\x1b[24;3~", 146},
      {"Shift-Tab", "\x1b[Z", 143},
      {"Ctrl-Left", "\x1b[1;5D", 243},
      {"Ctrl-Right", "\x1b[1;5C", 244},
      {"Ctrl-End", "\x1b[1;5F", 245},
      {"Ctrl-PgDn", "\x1b[6;5~", 246},
      {"Ctrl-Home", "\x1b[1;5H", 247},
      {"Ctrl-PgUp", "\x1b[5;5~", 138},
      {"Alt-A",
       "\x1b"
       "a",
       158},
      {"Alt-Q", "\x1bq", 144},
      {"Alt-M", "\x1bm", 178},
      {"Alt-1",
       "\x1b"
       "1",
       248},
      {"Alt-8",
       "\x1b"
       "8",
       255},
      {"Alt-9",
       "\x1b"
       "9",
       134},
      {"Alt-0",
       "\x1b"
       "0",
       135},
      {"Alt-minus", "\x1b-", 136},
      {"Alt-equals", "\x1b=", 137},
      {"Ctrl-Up", "\x1b[1;5A", Dropped},
      {"Ctrl-Down", "\x1b[1;5B", Dropped},
      {"Alt-Up", "\x1b[1;3A", Dropped},
      {"keypad centre", "\x1b[E", Dropped},
      {"Ctrl-@", std::string(1, '\0'), Dropped},
      {"unknown sequence", "\x1b[99~", Dropped},
      {"two dropped in a row", "\x1b[1;5A\x1b[G", Dropped},
  };
  for (const auto& c : cases) {
    script_.Reset();
    script_.Feed(c.bytes + "z");
    std::vector<int> got;
    for (int i = 0; i < 3; ++i) got.push_back(ReadKeyCode(Keys()));
    const std::vector<int> expected = c.code == Dropped ? std::vector<int>{'z', InputEnd, InputEnd}
                                                        : std::vector<int>{c.code, 'z', InputEnd};
    EXPECT_EQ(got, expected) << c.name;
  }
}

TEST_F(KeyCodesTest, LoneEscIsEscNotTheEndOfInput) {
  script_.Feed("\x1b");
  EXPECT_EQ(ReadKeyCode(Keys()), 27);
  script_.Feed("z");  // the input had not ended
  EXPECT_EQ(ReadKeyCode(Keys()), 'z');
}

TEST_F(KeyCodesTest, WithoutMouseReportsAreIgnored) {
  ASSERT_FALSE(MousePresent);  // no terminal in the test
  script_.Feed(Motion(40, 13) + Motion(40, 5) + Report(0, 40, 5) + "k");
  EXPECT_EQ(ReadKeyCode(Keys()), 'k');
}

// A key source whose bytes come only after the reader has waited on it a
// given number of times; it counts the waits and the time each asked for. A
// reader that keeps reading without waiting gets the bytes all the same, so
// that a wait that spins fails the test rather than hanging it.
class LateKeys final : public platform::KeySource {
 public:
  LateKeys(std::string bytes, int waitsBefore) : bytes_(std::move(bytes)), waitsBefore_(waitsBefore) {}

  Read ReadAvailable(char* buffer, std::size_t size) override {
    const bool spinning = ++readsSinceWait_ > SpinningReads;
    if ((Waits() < waitsBefore_ && !spinning) || bytes_.empty()) return {Read::Kind::Nothing, 0};
    const std::size_t count = std::min(size, bytes_.size());
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.erase(0, count);
    return {Read::Kind::Bytes, count};
  }
  Wait WaitReadable(int milliseconds) override {
    waitTimes.push_back(milliseconds);
    readsSinceWait_ = 0;
    return Waits() >= waitsBefore_ ? Wait::Ready : Wait::TimedOut;
  }

  int Waits() const { return static_cast<int>(waitTimes.size()); }
  std::vector<int> waitTimes;

 private:
  static constexpr int SpinningReads = 1000;
  std::string bytes_;
  int waitsBefore_;
  int readsSinceWait_ = 0;
};

// The wait for a code goes in passes, each looking at the mouse and the keys
// and then pausing on the key source: a code already there costs no pause, a
// later one one pause per empty pass, and no pass spins without a pause.
TEST_F(KeyCodesTest, EachEmptyPassOfTheWaitPausesOnTheKeySource) {
  const struct {
    const char* name;
    bool mouse;
    std::string bytes;
    int waitsBefore;
    int code;
  } cases[] = {
      {"key already there", false, "k", 0, 'k'},
      {"key after three passes", false, "k", 3, 'k'},
      {"extended key after one pass", false, "\x1b[A", 1, 200},
      {"mouse motion after two passes", true, Motion(40, 13) + Motion(40, 16), 2, MouseDown},
  };
  for (const auto& c : cases) {
    LateKeys source(c.bytes, c.waitsBefore);
    platform::Keyboard keyboard(source);
    InitInput(keyboard);
    if (c.mouse) WithMouse();
    EXPECT_EQ(ReadKeyCode(keyboard), c.code) << c.name;
    EXPECT_EQ(source.Waits(), c.waitsBefore) << c.name;
    for (int milliseconds : source.waitTimes) EXPECT_GT(milliseconds, 0) << c.name;
  }
}

TEST_F(KeyCodesTest, PlacedAndReadInCells) {
  std::uint8_t buttons = 9;
  std::int16_t column = -1;
  std::int16_t row = -1;
  PlaceMouse(Keys(), 40, 13);
  GetMouseState(Keys(), buttons, column, row);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(column, 39);
  EXPECT_EQ(row, 12);
  PlaceMouse(Keys(), 1, 1);
  GetMouseState(Keys(), buttons, column, row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  PlaceMouse(Keys(), 80, 25);
  GetMouseState(Keys(), buttons, column, row);
  EXPECT_EQ(column, 79);
  EXPECT_EQ(row, 24);
}

// The pointer moved by (dx, dy) cells from the rest cell: up and left fire
// one cell away, down and right three cells away; rows before columns.
TEST_F(KeyCodesTest, MovementThresholds) {
  constexpr int None = -1;
  const struct {
    int dx, dy, code;
  } cases[] = {
      {0, -1, MouseUp},   {0, 1, None},       {0, 2, None}, {0, 3, MouseDown},  {0, 10, MouseDown},
      {-1, 0, MouseLeft}, {1, 0, None},       {2, 0, None}, {3, 0, MouseRight}, {-1, -1, MouseUp},
      {3, 3, MouseDown},  {-5, 2, MouseLeft}, {2, 2, None},
  };
  for (const auto& c : cases) {
    script_.Reset();
    WithMouse();
    script_.Feed(Motion(20, 10) + Motion(20 + c.dx, 10 + c.dy) + "z");
    const int first = ReadKeyCode(Keys());
    if (c.code == None) {
      EXPECT_EQ(first, 'z') << c.dx << "," << c.dy;
    } else {
      EXPECT_EQ(first, c.code) << c.dx << "," << c.dy;
      EXPECT_EQ(ReadKeyCode(Keys()), 'z') << "the key stays queued";
    }
  }
}

TEST_F(KeyCodesTest, PointerRestsAgainAtEveryCall) {
  WithMouse();
  script_.Feed(Motion(40, 13) + Motion(40, 14) + "z");
  EXPECT_EQ(ReadKeyCode(Keys()), 'z');  // one cell down is not enough
  script_.Feed(Motion(40, 16) + "z");
  EXPECT_EQ(ReadKeyCode(Keys()), 'z');  // two more, but counted from the rest cell
  script_.Feed(Motion(40, 19));
  EXPECT_EQ(ReadKeyCode(Keys()), MouseDown);
}

TEST_F(KeyCodesTest, WheelNotchesAreUpAndDown) {
  WithMouse();
  script_.Feed(Report(64, 40, 13) + Report(65, 40, 13) + Report(65, 40, 13));
  EXPECT_EQ(ReadKeyCode(Keys()), MouseUp);
  EXPECT_EQ(ReadKeyCode(Keys()), MouseDown);
  EXPECT_EQ(ReadKeyCode(Keys()), MouseDown);
  EXPECT_EQ(ReadKeyCode(Keys()), InputEnd);
}

TEST_F(KeyCodesTest, Buttons) {
  WithMouse();
  // A click: one code, and the presses counted meanwhile are used up.
  script_.Feed(Report(0, 40, 13) + Report(0, 40, 13, 'm') + Report(0, 40, 13) + Report(0, 40, 13, 'm'));
  EXPECT_EQ(ReadKeyCode(Keys()), MouseLeftButton);
  EXPECT_EQ(ReadKeyCode(Keys()), InputEnd);

  script_.Reset();
  script_.Feed(Report(2, 40, 13) + Report(2, 40, 13, 'm'));
  EXPECT_EQ(ReadKeyCode(Keys()), MouseRightButton);

  // Held: the code again at every call.
  script_.Reset();
  script_.Feed(Report(0, 40, 13));
  EXPECT_EQ(ReadKeyCode(Keys()), MouseLeftButton);
  EXPECT_EQ(ReadKeyCode(Keys()), MouseLeftButton);

  // Both held together: no button code.
  script_.Reset();
  script_.Feed(Report(0, 40, 13) + Report(2, 40, 13) + "z");
  EXPECT_EQ(ReadKeyCode(Keys()), 'z');
}

TEST_F(KeyCodesTest, MovementWinsOverAButtonInTheSamePass) {
  WithMouse();
  script_.Feed(Motion(40, 13) + Report(0, 40, 16) + Report(0, 40, 16, 'm'));
  EXPECT_EQ(ReadKeyCode(Keys()), MouseDown);
}

}  // namespace
}  // namespace drvn
