// Keys and the mouse from the Win32 console on standard input, or standard
// input's bytes when it is a file or a pipe (scripted keys, decoded by the
// keyboard as on POSIX).
//
// ReadConsoleInputW's key events carry the PC's scan codes, so each becomes
// the PC's character / scan code pair at once (Alt, Ctrl and the keypad
// included); mouse events become reports by cell for the keyboard's virtual
// pointer; a window-size event is noticed for the next frame. The input modes
// are set for the run and given back at every end; the keyboard's mouse mode
// switches (xterm's private modes 1003 and 1006, as it sends them to a
// terminal) turn the console's mouse input on and off.
#pragma once

#include <cstdint>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/key_source.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_writer.h"

namespace drvn::platform::windows {

// One console input record, as much of it as the mapping reads.
struct ConsoleKeyEvent {
  bool keyDown = true;
  int repeatCount = 1;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  char16_t character = 0;
  std::uint32_t controlKeys = 0;  // the Win32 *_PRESSED and ENHANCED_KEY bits
};
struct ConsoleMouseEvent {
  int column = 0;  // the cell, counted from 0
  int row = 0;
  std::uint32_t buttons = 0;  // bit 0 left, bit 1 right; the wheel's turn in the high word
  std::uint32_t flags = 0;    // MOUSE_MOVED, MOUSE_WHEELED, ...
};

// What the mouse mapping remembers between events.
struct ConsoleMouseState {
  std::uint32_t heldButtons = 0;
  int column = 1;  // the last cell, counted from 1 as the reports count
  int row = 1;
};

// A key event as the PC's keys; nothing for a release, a lone modifier or a
// character code page 437 lacks. Ctrl-C (when the console hands it over as a
// key) is a break.
void MapKeyEvent(const ConsoleKeyEvent& event, std::vector<DecodedInput>& out);
// A mouse event as the terminal's reports would have said it: motion, then
// each button that went down or up, or a turn of the wheel.
void MapMouseEvent(const ConsoleMouseEvent& event, ConsoleMouseState& state, std::vector<DecodedInput>& out);

class ConsoleInput final : public KeySource, public TerminalModes, public TerminalWriter {
 public:
  ConsoleInput();

  // KeySource.
  Read ReadAvailable(char* buffer, std::size_t size) override;
  Wait WaitReadable(int milliseconds) override;
  void TakeInputs(std::vector<DecodedInput>& out) override;

  // TerminalModes.
  bool InputIsTerminal() const override { return console_; }
  void SetRunModes() override;
  void Restore() override;

  // TerminalWriter: the keyboard's mouse mode switches.
  void Write(std::string_view bytes) override;

  // Whether a window-size event came since the last look; the look clears it.
  static bool TakeResize();
  static bool ResizePending();

 private:
  void ApplyRunModes();
  // The bytes waiting in the pipe on standard input; false when it is broken
  // (the writer has gone: the end of the input).
  bool PeekPipe(unsigned long& available);

  void* input_;
  bool console_;
  bool pipe_;
  bool mouseOn_ = false;
  ConsoleMouseState mouse_;
  std::vector<DecodedInput> inputs_;
};

// Gives the console's input modes back when they were set; safe on any thread.
void RestoreInputModesNow();

}  // namespace drvn::platform::windows
