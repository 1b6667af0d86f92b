// The PC keyboard buffer and mouse driver over a key source. Bytes are taken
// without blocking, decoded into PC keys and mouse reports; keys wait in a
// buffer as the BIOS kept them, the mouse reports move a virtual pointer and
// set the button state that the driver reports.
#include "terminal/keyboard.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "terminal/text_console.h"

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

constexpr char MouseReportingOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char MouseReportingOff[] = "\x1b[?1003l\x1b[?1006l";

}  // namespace

Keyboard::Keyboard(KeySource& source, TerminalWriter* mouseTerminal)
    : source_(source),
      mouseTerminal_(mouseTerminal),
      pointerX_(DriverWidth / 2),
      pointerY_(DriverHeight / 2) {}

void Keyboard::ClampPointer() {
  pointerX_ = std::clamp(pointerX_, 0, DriverWidth - 1);
  pointerY_ = std::clamp(pointerY_, 0, DriverHeight - 1);
}

void Keyboard::ApplyMouseReport(const MouseReport& report) {
  if (haveReference_) {
    pointerX_ += (report.column - lastColumn_) * UnitsPerCell;
    pointerY_ += (report.row - lastRow_) * UnitsPerCell;
    ClampPointer();
  }
  haveReference_ = true;
  lastColumn_ = report.column;
  lastRow_ = report.row;

  const int code = report.buttonCode;
  if ((code & 64) != 0) {
    // Each notch is seen by a state read of its own, so a quick turn of the
    // wheel scrolls as many steps as it had notches.
    const int button = code & 3;
    if ((button == 0 || button == 1) && wheelNotches_.size() < MaxQueuedNotches) {
      wheelNotches_.push_back(button == 0 ? WheelUpUnits : WheelDownUnits);
    }
    return;
  }
  if ((code & 32) != 0) return;  // motion only

  const int button = code & 3;
  if (report.released) {
    if (button == 3) {
      held_ = 0;  // a release that does not say which button
    } else if (button == 0) {
      held_ &= ~LeftButtonBit;
    } else if (button == 2) {
      held_ &= ~RightButtonBit;
    }
    return;
  }
  if (button == 0) {
    held_ |= LeftButtonBit;
    latched_ |= LeftButtonBit;
    ++presses_[0];
  } else if (button == 2) {
    held_ |= RightButtonBit;
    latched_ |= RightButtonBit;
    ++presses_[1];
  }
}

void Keyboard::Deliver(const std::vector<DecodedInput>& decoded) {
  for (const DecodedInput& input : decoded) {
    switch (input.kind) {
      case DecodedInput::Kind::Key:
        keys_.push_back(input.key.character);
        if (input.key.character == 0) keys_.push_back(input.key.scanCode);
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

void Keyboard::DecodeBytes(const char* bytes, std::size_t count) {
  std::vector<DecodedInput> decoded;
  for (std::size_t i = 0; i < count; ++i) decoder_.Feed(static_cast<std::uint8_t>(bytes[i]), decoded);
  Deliver(decoded);
}

void Keyboard::MarkEndOfInput() {
  if (endOfInput_) return;
  endOfInput_ = true;
  std::vector<DecodedInput> decoded;
  decoder_.NoMoreBytes(decoded);
  Deliver(decoded);
}

// Decodes what has arrived, never waiting.
void Keyboard::ReadAvailable() {
  if (endOfInput_) return;
  char buffer[ReadChunk];
  for (int round = 0; round < MaxChunksPerRound; ++round) {
    const KeySource::Read got = source_.ReadAvailable(buffer, sizeof buffer);
    switch (got.kind) {
      case KeySource::Read::Kind::Bytes:
        DecodeBytes(buffer, got.count);
        break;
      case KeySource::Read::Kind::Inputs: {
        std::vector<DecodedInput> decoded;
        source_.TakeInputs(decoded);
        Deliver(decoded);
        break;
      }
      case KeySource::Read::Kind::Nothing:
        return;
      case KeySource::Read::Kind::Ended:
        MarkEndOfInput();
        return;
      case KeySource::Read::Kind::Interrupted:
        CheckBreak();
        break;
    }
  }
}

// Waits up to the time given (negative: without limit) until input can be
// read. True when it can (or the input has ended), false when the time ran
// out. Interrupted waits look at the break and go on for the rest of the time.
bool Keyboard::WaitReadable(int milliseconds) {
  if (endOfInput_) return true;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  int timeout = milliseconds;
  for (;;) {
    switch (source_.WaitReadable(timeout)) {
      case KeySource::Wait::Ready:
        return true;
      case KeySource::Wait::TimedOut:
        return false;
      case KeySource::Wait::Interrupted:
        break;
    }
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
void Keyboard::Pump(bool escWait) {
  ReadAvailable();
  if (!escWait || !decoder_.AwaitsMore()) return;
  if (WaitReadable(LoneEscWaitMs)) {
    ReadAvailable();  // still unsettled after this: the next call waits again
  } else {
    std::vector<DecodedInput> decoded;
    decoder_.NoMoreBytes(decoded);
    Deliver(decoded);
  }
}

bool Keyboard::KeyWaiting() {
  CheckBreak();
  Pump(true);
  return !keys_.empty() || endOfInput_;
}

std::uint8_t Keyboard::ReadKeyChar() {
  for (;;) {
    CheckBreak();
    Pump(true);
    if (!keys_.empty()) {
      const std::uint8_t ch = keys_.front();
      keys_.pop_front();
      return ch;
    }
    if (endOfInput_) return 27;
    if (source_.RanDry()) {
      MarkEndOfInput();
      continue;
    }
    PresentNow();
    WaitReadable(KeyWaitSliceMs);
  }
}

void Keyboard::WaitForInput(int milliseconds) {
  CheckBreak();
  ReadAvailable();
  if (!keys_.empty() || endOfInput_) return;
  if (source_.RanDry()) {
    MarkEndOfInput();
    return;
  }
  PresentNow();
  WaitReadable(milliseconds);
}

void Keyboard::SetMouseReporting(bool on) {
  if (mouseTerminal_ == nullptr) return;
  reportingOn_ = on;
  mouseTerminal_->Write(on ? MouseReportingOn : MouseReportingOff);
}

void Keyboard::ReapplyMouseReporting() {
  if (reportingOn_) SetMouseReporting(true);
}

void Keyboard::GetMouseDriverState(int& buttons, int& x, int& y) {
  Pump(false);
  if (!wheelNotches_.empty()) {
    pointerY_ += wheelNotches_.front();
    wheelNotches_.pop_front();
    ClampPointer();
  }
  buttons = held_ | latched_;
  latched_ = 0;
  x = pointerX_;
  y = pointerY_;
}

void Keyboard::SetMouseDriverPosition(int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  ClampPointer();
}

int Keyboard::TakeButtonPresses(int button) {
  Pump(false);
  if (button != 0 && button != 1) return 0;
  const int count = presses_[button];
  presses_[button] = 0;
  return count;
}

}  // namespace drvn::platform
