// The PC keyboard and mouse driver as the console kit sees them, fed by a key
// source (the terminal's bytes, standard input's bytes when it is not a
// terminal, a script in tests; the end of input reads as Esc). Keys come as
// the PC's character / scan code pairs; the mouse is a virtual pointer moved
// by the reported motion.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/key_source.h"
#include "terminal/terminal_writer.h"

namespace drvn::platform {

class Keyboard {
 public:
  // mouseTerminal receives the mouse mode switches; without one (no
  // interactive terminal, --no-mouse) the mouse is not reported.
  explicit Keyboard(KeySource& source, TerminalWriter* mouseTerminal = nullptr);
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // True when a key is waiting; never waits. Decodes whatever input is there.
  bool KeyWaiting();
  // The next key character, waiting for it: an ordinary key as its character,
  // an extended key as 0 and then, at the next call, its scan code.
  std::uint8_t ReadKeyChar();
  // Waits up to the given time for input (a key or mouse report) to arrive, so
  // that a polling loop does not spin the processor.
  void WaitForInput(int milliseconds);

  // Whether the terminal reports the mouse (an interactive terminal).
  bool MouseReportingAvailable() const { return mouseTerminal_ != nullptr; }
  // Turns the terminal's mouse reporting on or off (any motion, SGR form).
  void SetMouseReporting(bool on);
  // Sends the mouse mode again when it is on (the terminal forgot it while
  // the process was stopped).
  void ReapplyMouseReporting();
  // The virtual pointer in mouse-driver units (8 per cell, 640 x 200) and the
  // buttons held (bit 0 left, bit 1 right). A press is seen by at least one
  // read even when its release has already arrived.
  void GetMouseDriverState(int& buttons, int& x, int& y);
  void SetMouseDriverPosition(int x, int y);
  // Presses of the button (0 left, 1 right) since the last query; the query
  // clears the count.
  int TakeButtonPresses(int button);

 private:
  void ClampPointer();
  void ApplyMouseReport(const MouseReport& report);
  void Deliver(const std::vector<DecodedInput>& decoded);
  void DecodeBytes(const char* bytes, std::size_t count);
  void MarkEndOfInput();
  void ReadAvailable();
  bool WaitReadable(int milliseconds);
  void Pump(bool escWait);

  KeySource& source_;
  TerminalWriter* mouseTerminal_;
  KeyDecoder decoder_;
  std::deque<std::uint8_t> keys_;  // characters, an extended key as 0 and its scan code
  bool endOfInput_ = false;

  // The mouse driver: the virtual pointer in driver units, the terminal cell
  // of the last report (the pointer moves by the difference), the buttons.
  // The reference cell is kept while reporting is off: the next report then
  // moves the pointer by all the motion since the last one.
  bool reportingOn_ = false;
  int pointerX_;
  int pointerY_;
  bool haveReference_ = false;
  int lastColumn_ = 0;
  int lastRow_ = 0;
  int held_ = 0;
  int latched_ = 0;  // pressed since the last state read
  int presses_[2] = {0, 0};
  std::deque<int> wheelNotches_;  // pointer moves still to be seen, one per state read
};

}  // namespace drvn::platform
