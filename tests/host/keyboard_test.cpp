// The keyboard buffer and the virtual mouse driver over decoded input, read
// from a script of bytes and from a real descriptor.
#include "terminal/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "host/posix/descriptor_key_source.h"
#include "support/key_script.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

namespace drvn::platform {
namespace {

std::string Report(int button, int column, int row, char final = 'M') {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) + final;
}
std::string Motion(int column, int row) { return Report(35, column, row); }

struct DriverState {
  int buttons = -1;
  int x = -1;
  int y = -1;
};

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsole(); }

  void Feed(std::string_view bytes) { script_.Feed(bytes); }
  DriverState ReadDriver() {
    DriverState state;
    keyboard_.GetMouseDriverState(state.buttons, state.x, state.y);
    return state;
  }

  testing::KeyScript script_;
  Keyboard keyboard_{script_};
};

TEST_F(KeyboardTest, ExtendedKeyReadsAsZeroThenScanCode) {
  Feed("a\x1b[24~b");
  EXPECT_EQ(keyboard_.ReadKeyChar(), 'a');
  EXPECT_EQ(keyboard_.ReadKeyChar(), 0);
  EXPECT_EQ(keyboard_.ReadKeyChar(), 0x86);
  EXPECT_EQ(keyboard_.ReadKeyChar(), 'b');
}

TEST_F(KeyboardTest, KeyWaitingAnswersWithoutEndingTheInput) {
  EXPECT_FALSE(keyboard_.KeyWaiting());
  // Nothing was taken as the end of the input: a key fed later still comes.
  Feed("k");
  EXPECT_TRUE(keyboard_.KeyWaiting());
  EXPECT_TRUE(keyboard_.KeyWaiting());  // it does not take the key
  EXPECT_EQ(keyboard_.ReadKeyChar(), 'k');
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

TEST_F(KeyboardTest, MouseReportsAreNotKeys) {
  Feed(Motion(10, 10) + Report(0, 10, 10) + Report(0, 10, 10, 'm'));
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

TEST_F(KeyboardTest, LoneEscAndEscSequence) {
  Feed("\x1b");
  EXPECT_TRUE(keyboard_.KeyWaiting());
  EXPECT_EQ(keyboard_.ReadKeyChar(), 27);
  Feed("\x1b[A");
  EXPECT_EQ(keyboard_.ReadKeyChar(), 0);
  EXPECT_EQ(keyboard_.ReadKeyChar(), 0x48);
  EXPECT_FALSE(keyboard_.KeyWaiting());
}

TEST_F(KeyboardTest, CtrlCByteEndsTheRunWithExitCode255) {
  Feed("a\x03");
  try {
    keyboard_.KeyWaiting();
    FAIL() << "no break";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 255);
  }
  EXPECT_EQ(Page().RowText(1).substr(0, 2), "^C");
}

TEST_F(KeyboardTest, ReportedMotionMovesTheVirtualPointer) {
  keyboard_.SetMouseDriverPosition(319, 103);
  Feed(Motion(50, 20));  // the first report only sets the reference
  DriverState state = ReadDriver();
  EXPECT_EQ(state.x, 319);
  EXPECT_EQ(state.y, 103);
  EXPECT_EQ(state.buttons, 0);

  Feed(Motion(52, 19) + Motion(51, 17));
  state = ReadDriver();
  EXPECT_EQ(state.x, 319 + 8);
  EXPECT_EQ(state.y, 103 - 3 * 8);

  // Placing the pointer keeps the reference: the next report moves from the place.
  keyboard_.SetMouseDriverPosition(100, 50);
  Feed(Motion(50, 17));
  state = ReadDriver();
  EXPECT_EQ(state.x, 92);
  EXPECT_EQ(state.y, 50);
}

TEST_F(KeyboardTest, PointerStaysOnTheScreen) {
  keyboard_.SetMouseDriverPosition(-5, -1);
  DriverState state = ReadDriver();
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.y, 0);

  keyboard_.SetMouseDriverPosition(600, 900);
  EXPECT_EQ(ReadDriver().y, 199);
  Feed(Motion(1, 1) + Motion(80, 1));
  EXPECT_EQ(ReadDriver().x, 639);
  // Held at the edge, not counted past it: back up from the edge at once.
  Feed(Motion(80, 25) + Motion(80, 1));
  EXPECT_EQ(ReadDriver().y, 199 - 24 * 8);
}

TEST_F(KeyboardTest, EachWheelNotchIsOneMoveSeenByOneRead) {
  keyboard_.SetMouseDriverPosition(319, 103);
  Feed(Report(64, 40, 13) + Report(65, 40, 13) + Report(65, 40, 13));
  EXPECT_EQ(ReadDriver().y, 103 - 8);
  keyboard_.SetMouseDriverPosition(319, 103);
  EXPECT_EQ(ReadDriver().y, 103 + 24);
  keyboard_.SetMouseDriverPosition(319, 103);
  EXPECT_EQ(ReadDriver().y, 103 + 24);
  keyboard_.SetMouseDriverPosition(319, 103);
  EXPECT_EQ(ReadDriver().y, 103);
  EXPECT_EQ(ReadDriver().buttons, 0);
  EXPECT_EQ(keyboard_.TakeButtonPresses(0), 0);
}

TEST_F(KeyboardTest, ButtonsHeldAndPressesLatched) {
  // A click whose release came before the read is still seen once.
  Feed(Report(0, 5, 5) + Report(0, 5, 5, 'm'));
  EXPECT_EQ(ReadDriver().buttons, 1);
  EXPECT_EQ(ReadDriver().buttons, 0);

  // A held button reads until its release.
  Feed(Report(2, 5, 5));
  EXPECT_EQ(ReadDriver().buttons, 2);
  EXPECT_EQ(ReadDriver().buttons, 2);
  Feed(Report(0, 5, 5));
  EXPECT_EQ(ReadDriver().buttons, 3);
  Feed(Report(2, 5, 5, 'm'));
  EXPECT_EQ(ReadDriver().buttons, 1);
  Feed(Report(0, 5, 5, 'm'));
  EXPECT_EQ(ReadDriver().buttons, 0);

  // The middle button and motion with a button held are no presses.
  Feed(Report(1, 5, 5) + Report(32, 6, 5));
  EXPECT_EQ(ReadDriver().buttons, 0);
}

TEST_F(KeyboardTest, PressCountsPerButtonClearedByTheQuery) {
  Feed(Report(0, 5, 5) + Report(0, 5, 5, 'm') + Report(0, 5, 5) + Report(0, 5, 5, 'm') + Report(2, 5, 5) +
       Report(2, 5, 5, 'm'));
  EXPECT_EQ(keyboard_.TakeButtonPresses(0), 2);
  EXPECT_EQ(keyboard_.TakeButtonPresses(0), 0);
  EXPECT_EQ(keyboard_.TakeButtonPresses(1), 1);
  EXPECT_EQ(keyboard_.TakeButtonPresses(1), 0);
}

TEST_F(KeyboardTest, MouseReportingSwitchesGoToTheTerminal) {
  EXPECT_FALSE(keyboard_.MouseReportingAvailable());
  keyboard_.SetMouseReporting(true);  // no terminal to switch: nothing happens

  testing::TerminalRecorder terminal;
  Keyboard withMouse(script_, &terminal);
  EXPECT_TRUE(withMouse.MouseReportingAvailable());
  withMouse.ReapplyMouseReporting();
  EXPECT_EQ(terminal.written, "") << "reporting was never on";
  withMouse.SetMouseReporting(true);
  EXPECT_EQ(terminal.written, "\x1b[?1003h\x1b[?1006h");
  terminal.written.clear();
  withMouse.ReapplyMouseReporting();
  EXPECT_EQ(terminal.written, "\x1b[?1003h\x1b[?1006h");
  terminal.written.clear();
  withMouse.SetMouseReporting(false);
  withMouse.ReapplyMouseReporting();
  EXPECT_EQ(terminal.written, "\x1b[?1003l\x1b[?1006l");
}

// Reading a real descriptor: a pipe in place of standard input.
class PipedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    ASSERT_EQ(pipe(fds_), 0);
    source_.emplace(fds_[0]);
    keyboard_.emplace(*source_);
  }
  void TearDown() override {
    keyboard_.reset();
    CloseWriter();
    close(fds_[0]);
  }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriter() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  Keyboard& Keys() { return *keyboard_; }

  int fds_[2] = {-1, -1};
  std::optional<posix::DescriptorKeySource> source_;
  std::optional<Keyboard> keyboard_;
};

TEST_F(PipedInputTest, NothingSentIsNoKeyWaiting) {
  EXPECT_FALSE(Keys().KeyWaiting());
  Send("z");
  EXPECT_TRUE(Keys().KeyWaiting());
  EXPECT_EQ(Keys().ReadKeyChar(), 'z');
}

// The end of the input reads as Esc, at every read after it, whether a
// script has run dry or a pipe was closed; an Esc that is the last byte is a
// key of its own before that.
TEST(EndOfInput, ReadsAsEscEveryTime) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"keys", "x", {'x', 27, 27}},
      {"keys and a sequence", "ab\x1b[A\r", {'a', 'b', 0, 0x48, 13, 27, 27}},
      {"Esc as the last byte", "q\x1b", {'q', 27, 27, 27}},
      {"nothing at all", "", {27, 27}},
  };
  for (const auto& c : cases) {
    ResetConsole();
    testing::KeyScript script;
    script.Feed(c.bytes);
    Keyboard scripted(script);

    int fds[2] = {-1, -1};
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    close(fds[1]);
    posix::DescriptorKeySource pipeSource(fds[0]);
    Keyboard piped(pipeSource);

    for (Keyboard* keyboard : {&scripted, &piped}) {
      const char* source = keyboard == &scripted ? "script" : "pipe";
      std::vector<int> got;
      for (std::size_t i = 0; i < c.keys.size(); ++i) got.push_back(keyboard->ReadKeyChar());
      EXPECT_EQ(got, c.keys) << c.name << " from a " << source;
      EXPECT_TRUE(keyboard->KeyWaiting()) << c.name << " from a " << source;
    }
    close(fds[0]);
  }
}

TEST_F(PipedInputTest, LoneEscIsAKeyAfterTheShortWait) {
  Send("\x1b");
  EXPECT_EQ(Keys().ReadKeyChar(), 27);
  Send("\x1b[B");
  EXPECT_EQ(Keys().ReadKeyChar(), 0);
  EXPECT_EQ(Keys().ReadKeyChar(), 0x50);
  EXPECT_FALSE(Keys().KeyWaiting());
}

TEST_F(PipedInputTest, WaitForInputReturnsWhenNothingComes) {
  Keys().WaitForInput(5);
  EXPECT_FALSE(Keys().KeyWaiting());
  Send("y");
  Keys().WaitForInput(1000);
  EXPECT_TRUE(Keys().KeyWaiting());
}

}  // namespace
}  // namespace drvn::platform
