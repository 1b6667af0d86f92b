// The PC keyboard buffer and mouse driver, fed by standard input. Bytes are
// read without blocking (poll, then read), decoded into PC keys and mouse
// reports; keys wait in a buffer as the BIOS kept them, the mouse reports
// move a virtual pointer and set the button state that the driver reports.
#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/terminal_session.h"

namespace drvn::platform {
namespace {

// How long a lone Esc waits for the rest of a sequence. Terminals send a
// sequence in one write, so its bytes come within a few milliseconds.
constexpr int LoneEscWaitMs = 40;
// Upper bound of one wait while a key is awaited, so that a break raised just
// before the wait is still noticed soon.
constexpr int KeyWaitSliceMs = 250;
constexpr std::size_t ReadChunk = 256;
// Reads per decoding round: typed-ahead input is taken in pieces.
constexpr int MaxChunksPerRound = 64;

constexpr int DriverWidth = 640;
constexpr int DriverHeight = 200;
constexpr int UnitsPerCell = 8;
// The wheel reads as pointer motion: one notch up is one cell up, one notch
// down three cells down, just past the joystick thresholds either way.
constexpr int WheelUpUnits = -1 * UnitsPerCell;
constexpr int WheelDownUnits = 3 * UnitsPerCell;
constexpr std::size_t MaxQueuedNotches = 16;

constexpr int LeftButtonBit = 1;
constexpr int RightButtonBit = 2;

struct KeyboardState {
  int fd = 0;
  bool readDescriptor = true;  // false: only injected bytes
  std::string injected;
  KeyDecoder decoder;
  std::deque<std::uint8_t> keys;  // characters, an extended key as 0 and its scan code
  bool endOfInput = false;

  // The mouse driver: the virtual pointer in driver units, the terminal cell
  // of the last report (the pointer moves by the difference), the buttons.
  int pointerX = DriverWidth / 2;
  int pointerY = DriverHeight / 2;
  bool haveReference = false;
  int lastColumn = 0;
  int lastRow = 0;
  int held = 0;
  int latched = 0;  // pressed since the last state read
  int presses[2] = {0, 0};
  std::deque<int> wheelNotches;  // pointer moves still to be seen, one per state read
};

KeyboardState State;

void ClampPointer() {
  State.pointerX = std::clamp(State.pointerX, 0, DriverWidth - 1);
  State.pointerY = std::clamp(State.pointerY, 0, DriverHeight - 1);
}

void ApplyMouseReport(const MouseReport& report) {
  if (State.haveReference) {
    State.pointerX += (report.column - State.lastColumn) * UnitsPerCell;
    State.pointerY += (report.row - State.lastRow) * UnitsPerCell;
    ClampPointer();
  }
  State.haveReference = true;
  State.lastColumn = report.column;
  State.lastRow = report.row;

  const int code = report.buttonCode;
  if ((code & 64) != 0) {
    // Each notch is seen by a state read of its own, so a quick turn of the
    // wheel scrolls as many steps as it had notches.
    const int button = code & 3;
    if ((button == 0 || button == 1) && State.wheelNotches.size() < MaxQueuedNotches) {
      State.wheelNotches.push_back(button == 0 ? WheelUpUnits : WheelDownUnits);
    }
    return;
  }
  if ((code & 32) != 0) return;  // motion only

  const int button = code & 3;
  if (report.released) {
    if (button == 3) {
      State.held = 0;  // a release that does not say which button
    } else if (button == 0) {
      State.held &= ~LeftButtonBit;
    } else if (button == 2) {
      State.held &= ~RightButtonBit;
    }
    return;
  }
  if (button == 0) {
    State.held |= LeftButtonBit;
    State.latched |= LeftButtonBit;
    ++State.presses[0];
  } else if (button == 2) {
    State.held |= RightButtonBit;
    State.latched |= RightButtonBit;
    ++State.presses[1];
  }
}

void Deliver(const std::vector<DecodedInput>& decoded) {
  for (const DecodedInput& input : decoded) {
    switch (input.kind) {
      case DecodedInput::Kind::Key:
        State.keys.push_back(input.key.character);
        if (input.key.character == 0) State.keys.push_back(input.key.scanCode);
        break;
      case DecodedInput::Kind::Mouse:
        ApplyMouseReport(input.mouse);
        break;
      case DecodedInput::Kind::Break:
        RequestBreak();
        CheckBreak();
        break;
    }
  }
}

void DecodeBytes(const char* bytes, std::size_t count) {
  std::vector<DecodedInput> decoded;
  for (std::size_t i = 0; i < count; ++i) State.decoder.Feed(static_cast<std::uint8_t>(bytes[i]), decoded);
  Deliver(decoded);
}

void MarkEndOfInput() {
  if (State.endOfInput) return;
  State.endOfInput = true;
  std::vector<DecodedInput> decoded;
  State.decoder.NoMoreBytes(decoded);
  Deliver(decoded);
}

// Decodes what has arrived, never waiting.
void ReadAvailable() {
  if (!State.injected.empty()) {
    const std::string bytes = std::move(State.injected);
    State.injected.clear();
    DecodeBytes(bytes.data(), bytes.size());
  }
  if (!State.readDescriptor || State.endOfInput) return;
  char buffer[ReadChunk];
  for (int round = 0; round < MaxChunksPerRound; ++round) {
    pollfd request{State.fd, POLLIN, 0};
    const int ready = poll(&request, 1, 0);
    if (ready < 0) {
      if (errno == EINTR) {
        CheckBreak();
        continue;
      }
      MarkEndOfInput();
      return;
    }
    if (ready == 0) return;
    if ((request.revents & POLLNVAL) != 0) {
      MarkEndOfInput();
      return;
    }
    const ssize_t got = read(State.fd, buffer, sizeof buffer);
    if (got > 0) {
      DecodeBytes(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      MarkEndOfInput();
      return;
    } else if (errno == EINTR) {
      CheckBreak();
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return;
    } else {
      MarkEndOfInput();
      return;
    }
  }
}

// Waits up to the time given (negative: without limit) until input can be
// read. True when it can (or the input has ended), false when the time ran
// out. Interrupted waits look at the break and go on for the rest of the time.
bool WaitReadable(int milliseconds) {
  if (State.endOfInput || !State.injected.empty()) return true;
  if (!State.readDescriptor) return false;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  int timeout = milliseconds;
  for (;;) {
    pollfd request{State.fd, POLLIN, 0};
    const int ready = poll(&request, 1, timeout);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // the read that follows finds the fault
    CheckBreak();
    if (milliseconds >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      timeout = static_cast<int>(left);
    }
  }
}

// Decodes what has arrived. With escWait, a lone Esc (or another prefix that
// only a pause settles) waits the short time for the rest of its sequence.
void Pump(bool escWait) {
  ReadAvailable();
  if (!escWait || !State.decoder.AwaitsMore()) return;
  if (WaitReadable(LoneEscWaitMs)) {
    ReadAvailable();  // still unsettled after this: the next call waits again
  } else {
    std::vector<DecodedInput> decoded;
    State.decoder.NoMoreBytes(decoded);
    Deliver(decoded);
  }
}

// Injected input that has run dry and would be waited for has ended, as a
// script's input ends.
bool InjectedInputRanDry() { return !State.readDescriptor && State.injected.empty(); }

}  // namespace

bool KeyWaiting() {
  CheckBreak();
  Pump(true);
  return !State.keys.empty() || State.endOfInput;
}

std::uint8_t ReadKeyChar() {
  for (;;) {
    CheckBreak();
    Pump(true);
    if (!State.keys.empty()) {
      const std::uint8_t ch = State.keys.front();
      State.keys.pop_front();
      return ch;
    }
    if (State.endOfInput) return 27;
    if (InjectedInputRanDry()) {
      MarkEndOfInput();
      continue;
    }
    PresentNow();
    WaitReadable(KeyWaitSliceMs);
  }
}

void WaitForInput(int milliseconds) {
  CheckBreak();
  ReadAvailable();
  if (!State.keys.empty() || State.endOfInput) return;
  if (InjectedInputRanDry()) {
    MarkEndOfInput();
    return;
  }
  PresentNow();
  WaitReadable(milliseconds);
}

bool MouseReportingAvailable() { return MouseAllowed(); }

// The reference cell is kept while reporting is off: the next report then
// moves the pointer by all the motion since the last one.
namespace {
bool ReportingOn = false;
}

void SetMouseReporting(bool on) {
  if (!MouseAllowed()) return;
  ReportingOn = on;
  WriteToTerminal(on ? "\x1b[?1003h\x1b[?1006h" : "\x1b[?1003l\x1b[?1006l");
}

void ReapplyMouseReporting() {
  if (ReportingOn) SetMouseReporting(true);
}

void GetMouseDriverState(int& buttons, int& x, int& y) {
  Pump(false);
  if (!State.wheelNotches.empty()) {
    State.pointerY += State.wheelNotches.front();
    State.wheelNotches.pop_front();
    ClampPointer();
  }
  buttons = State.held | State.latched;
  State.latched = 0;
  x = State.pointerX;
  y = State.pointerY;
}

void SetMouseDriverPosition(int x, int y) {
  State.pointerX = x;
  State.pointerY = y;
  ClampPointer();
}

int TakeButtonPresses(int button) {
  Pump(false);
  if (button != 0 && button != 1) return 0;
  const int count = State.presses[button];
  State.presses[button] = 0;
  return count;
}

void FeedInputForTest(std::string_view bytes) { State.injected.append(bytes); }

void ResetKeyboardForTest() {
  State = KeyboardState{};
  State.readDescriptor = false;
}

void ReadFromDescriptorForTest(int fd) {
  State = KeyboardState{};
  State.fd = fd;
}

}  // namespace drvn::platform
