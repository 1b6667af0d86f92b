// The keyboard buffer and the virtual mouse driver over decoded input.
#include "platform/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "platform/run_end.h"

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

DriverState ReadDriver() {
  DriverState state;
  GetMouseDriverState(state.buttons, state.x, state.y);
  return state;
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    ResetKeyboardForTest();
  }
  void TearDown() override { ResetKeyboardForTest(); }
};

TEST_F(KeyboardTest, ExtendedKeyReadsAsZeroThenScanCode) {
  FeedInputForTest("a\x1b[24~b");
  EXPECT_EQ(ReadKeyChar(), 'a');
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_EQ(ReadKeyChar(), 0x86);
  EXPECT_EQ(ReadKeyChar(), 'b');
}

TEST_F(KeyboardTest, KeyWaitingAnswersWithoutEndingTheInput) {
  EXPECT_FALSE(KeyWaiting());
  // Nothing was taken as the end of the input: a key fed later still comes.
  FeedInputForTest("k");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());  // it does not take the key
  EXPECT_EQ(ReadKeyChar(), 'k');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, MouseReportsAreNotKeys) {
  FeedInputForTest(Motion(10, 10) + Report(0, 10, 10) + Report(0, 10, 10, 'm'));
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, LoneEscAndEscSequence) {
  FeedInputForTest("\x1b");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 27);
  FeedInputForTest("\x1b[A");
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_EQ(ReadKeyChar(), 0x48);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, EndOfInputReadsAsEscEveryTime) {
  FeedInputForTest("x");
  EXPECT_EQ(ReadKeyChar(), 'x');
  EXPECT_EQ(ReadKeyChar(), 27);
  EXPECT_EQ(ReadKeyChar(), 27);
  EXPECT_TRUE(KeyWaiting());
}

TEST_F(KeyboardTest, CtrlCByteEndsTheRunWithExitCode255) {
  FeedInputForTest("a\x03");
  try {
    KeyWaiting();
    FAIL() << "no break";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 255);
  }
  EXPECT_EQ(Page().RowText(1).substr(0, 2), "^C");
}

TEST_F(KeyboardTest, ReportedMotionMovesTheVirtualPointer) {
  SetMouseDriverPosition(319, 103);
  FeedInputForTest(Motion(50, 20));  // the first report only sets the reference
  DriverState state = ReadDriver();
  EXPECT_EQ(state.x, 319);
  EXPECT_EQ(state.y, 103);
  EXPECT_EQ(state.buttons, 0);

  FeedInputForTest(Motion(52, 19) + Motion(51, 17));
  state = ReadDriver();
  EXPECT_EQ(state.x, 319 + 8);
  EXPECT_EQ(state.y, 103 - 3 * 8);

  // Placing the pointer keeps the reference: the next report moves from the place.
  SetMouseDriverPosition(100, 50);
  FeedInputForTest(Motion(50, 17));
  state = ReadDriver();
  EXPECT_EQ(state.x, 92);
  EXPECT_EQ(state.y, 50);
}

TEST_F(KeyboardTest, PointerStaysOnTheScreen) {
  SetMouseDriverPosition(-5, -1);
  DriverState state = ReadDriver();
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.y, 0);

  SetMouseDriverPosition(600, 900);
  EXPECT_EQ(ReadDriver().y, 199);
  FeedInputForTest(Motion(1, 1) + Motion(80, 1));
  EXPECT_EQ(ReadDriver().x, 639);
  // Held at the edge, not counted past it: back up from the edge at once.
  FeedInputForTest(Motion(80, 25) + Motion(80, 1));
  EXPECT_EQ(ReadDriver().y, 199 - 24 * 8);
}

TEST_F(KeyboardTest, EachWheelNotchIsOneMoveSeenByOneRead) {
  SetMouseDriverPosition(319, 103);
  FeedInputForTest(Report(64, 40, 13) + Report(65, 40, 13) + Report(65, 40, 13));
  EXPECT_EQ(ReadDriver().y, 103 - 8);
  SetMouseDriverPosition(319, 103);
  EXPECT_EQ(ReadDriver().y, 103 + 24);
  SetMouseDriverPosition(319, 103);
  EXPECT_EQ(ReadDriver().y, 103 + 24);
  SetMouseDriverPosition(319, 103);
  EXPECT_EQ(ReadDriver().y, 103);
  EXPECT_EQ(ReadDriver().buttons, 0);
  EXPECT_EQ(TakeButtonPresses(0), 0);
}

TEST_F(KeyboardTest, ButtonsHeldAndPressesLatched) {
  // A click whose release came before the read is still seen once.
  FeedInputForTest(Report(0, 5, 5) + Report(0, 5, 5, 'm'));
  EXPECT_EQ(ReadDriver().buttons, 1);
  EXPECT_EQ(ReadDriver().buttons, 0);

  // A held button reads until its release.
  FeedInputForTest(Report(2, 5, 5));
  EXPECT_EQ(ReadDriver().buttons, 2);
  EXPECT_EQ(ReadDriver().buttons, 2);
  FeedInputForTest(Report(0, 5, 5));
  EXPECT_EQ(ReadDriver().buttons, 3);
  FeedInputForTest(Report(2, 5, 5, 'm'));
  EXPECT_EQ(ReadDriver().buttons, 1);
  FeedInputForTest(Report(0, 5, 5, 'm'));
  EXPECT_EQ(ReadDriver().buttons, 0);

  // The middle button and motion with a button held are no presses.
  FeedInputForTest(Report(1, 5, 5) + Report(32, 6, 5));
  EXPECT_EQ(ReadDriver().buttons, 0);
}

TEST_F(KeyboardTest, PressCountsPerButtonClearedByTheQuery) {
  FeedInputForTest(Report(0, 5, 5) + Report(0, 5, 5, 'm') + Report(0, 5, 5) + Report(0, 5, 5, 'm') +
                   Report(2, 5, 5) + Report(2, 5, 5, 'm'));
  EXPECT_EQ(TakeButtonPresses(0), 2);
  EXPECT_EQ(TakeButtonPresses(0), 0);
  EXPECT_EQ(TakeButtonPresses(1), 1);
  EXPECT_EQ(TakeButtonPresses(1), 0);
}

// Reading a real descriptor: a pipe in place of standard input.
class PipedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    ASSERT_EQ(pipe(fds_), 0);
    ReadFromDescriptorForTest(fds_[0]);
  }
  void TearDown() override {
    ResetKeyboardForTest();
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
  int fds_[2] = {-1, -1};
};

TEST_F(PipedInputTest, NothingSentIsNoKeyWaiting) {
  EXPECT_FALSE(KeyWaiting());
  Send("z");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 'z');
}

TEST_F(PipedInputTest, ScriptedKeysThenEscAtTheEnd) {
  Send("ab\x1b[A\r");
  CloseWriter();
  const int expected[] = {'a', 'b', 0, 0x48, 13, 27, 27};
  for (int key : expected) EXPECT_EQ(ReadKeyChar(), key);
  EXPECT_TRUE(KeyWaiting());
}

TEST_F(PipedInputTest, EscAsTheLastByteOfAScript) {
  Send("q\x1b");
  CloseWriter();
  EXPECT_EQ(ReadKeyChar(), 'q');
  EXPECT_EQ(ReadKeyChar(), 27);
  EXPECT_EQ(ReadKeyChar(), 27);
}

TEST_F(PipedInputTest, LoneEscIsAKeyAfterTheShortWait) {
  Send("\x1b");
  EXPECT_EQ(ReadKeyChar(), 27);
  Send("\x1b[B");
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_EQ(ReadKeyChar(), 0x50);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(PipedInputTest, WaitForInputReturnsWhenNothingComes) {
  WaitForInput(5);
  EXPECT_FALSE(KeyWaiting());
  Send("y");
  WaitForInput(1000);
  EXPECT_TRUE(KeyWaiting());
}

}  // namespace
}  // namespace drvn::platform
