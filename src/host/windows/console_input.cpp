// Console input records as PC keys and mouse reports, standard input's bytes
// when it is no console, and the console's input modes for the run.
#include "host/windows/console_input.h"

#include <windows.h>

#include <array>
#include <atomic>

#include "host/windows/break_event.h"
#include "values/cp437.h"

namespace drvn::platform::windows {
namespace {

constexpr DWORD ReadRecords = 64;
// How often a wait for a pipe looks whether bytes have come.
constexpr DWORD PipePollMs = 10;

constexpr std::uint8_t CtrlC = 0x03;
// Windows' set-1 codes for F11 and F12; the PC BIOS reports them as 85h, 86h.
constexpr std::uint16_t F11Key = 0x57;
constexpr std::uint16_t F12Key = 0x58;
constexpr std::uint8_t TabKey = 0x0F;

// The run's input modes and the ones from before, reachable from the control
// handler's thread.
struct SavedInput {
  std::atomic<bool> changed = false;
  HANDLE input = nullptr;
  DWORD mode = 0;
};
SavedInput Saved;

std::atomic<bool> ResizeSeen = false;

// The code page 437 byte of a character, or 0 when the code page lacks it.
std::uint8_t Cp437Byte(char16_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  for (std::size_t byte = 0x80; byte < Cp437Glyphs.size(); ++byte) {
    if (Cp437Glyphs[byte] == character) return static_cast<std::uint8_t>(byte);
  }
  return 0;
}

// The character an Alt combination is known by on the PC (its letter or
// digit, minus or equals), from the key pressed rather than what it typed.
std::uint8_t AltKeyCharacter(std::uint16_t virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
    return static_cast<std::uint8_t>(virtualKey);
  }
  if (virtualKey == VK_OEM_MINUS) return '-';
  if (virtualKey == VK_OEM_PLUS) return '=';
  return 0;
}

DecodedInput KeyInput(std::uint8_t character, std::uint8_t scanCode) {
  return DecodedInput{DecodedInput::Kind::Key, PcKey{character, scanCode}, {}};
}

DecodedInput MouseInput(int code, int column, int row, bool released) {
  return DecodedInput{DecodedInput::Kind::Mouse, {}, MouseReport{code, column, row, released}};
}

}  // namespace

void MapKeyEvent(const ConsoleKeyEvent& event, std::vector<DecodedInput>& out) {
  if (!event.keyDown) return;
  const bool shift = (event.controlKeys & SHIFT_PRESSED) != 0;
  const bool ctrl = (event.controlKeys & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (event.controlKeys & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  // AltGr arrives as right Alt with left Ctrl, and types a character.
  const bool altGr = (event.controlKeys & RIGHT_ALT_PRESSED) != 0 &&
                     (event.controlKeys & LEFT_CTRL_PRESSED) != 0 && event.character != 0;

  DecodedInput input;
  if (event.virtualKey == VK_TAB && (shift || ctrl || alt)) {
    input = KeyInput(0, ModifiedScanCode(TabKey, shift, ctrl, alt));
  } else if (alt && !altGr && AltKeyCharacter(event.virtualKey) != 0) {
    input = KeyInput(0, AltKeyScanCode(AltKeyCharacter(event.virtualKey)));
  } else if (event.character != 0) {
    const std::uint8_t character = Cp437Byte(event.character);
    if (character == CtrlC) {
      input = DecodedInput{DecodedInput::Kind::Break, {}, {}};
    } else if (character != 0) {
      input = KeyInput(character, static_cast<std::uint8_t>(event.scanCode));
    } else {
      return;
    }
  } else {
    // The extended keys carry their PC scan code; the modifier held picks
    // the code the BIOS gives the combination.
    std::uint16_t plain = event.scanCode;
    if (plain == F11Key) plain = 0x85;
    if (plain == F12Key) plain = 0x86;
    if (plain > 0xFF) return;
    const std::uint8_t scan = ModifiedScanCode(static_cast<std::uint8_t>(plain), shift, ctrl, alt);
    if (scan == 0) return;  // a lone Shift, Ctrl or Alt, or a key the PC lacks
    input = KeyInput(0, scan);
  }
  if (input.kind == DecodedInput::Kind::Key && input.key.character != 0) input.key.scanCode = 0;
  if (input.kind == DecodedInput::Kind::Key && input.key.character == 0 && input.key.scanCode == 0) return;
  const int repeats = input.kind == DecodedInput::Kind::Break ? 1 : std::max(event.repeatCount, 1);
  for (int i = 0; i < repeats; ++i) out.push_back(input);
}

void MapMouseEvent(const ConsoleMouseEvent& event, ConsoleMouseState& state, std::vector<DecodedInput>& out) {
  if ((event.flags & MOUSE_HWHEELED) != 0) return;
  if ((event.flags & MOUSE_WHEELED) != 0) {
    // The turn's sign is in the high word: away from the user is up. The
    // position of a wheel event is not to be trusted: the last one stands.
    const auto turn = static_cast<std::int16_t>((event.buttons >> 16) & 0xFFFF);
    out.push_back(MouseInput(turn > 0 ? 64 : 65, state.column, state.row, false));
    return;
  }
  const int column = event.column + 1;
  const int row = event.row + 1;
  if (column != state.column || row != state.row || (event.flags & MOUSE_MOVED) != 0) {
    const int dragged = (state.heldButtons & 1) != 0 ? 0 : (state.heldButtons & 2) != 0 ? 2 : 3;
    out.push_back(MouseInput(32 | dragged, column, row, false));
  }
  state.column = column;
  state.row = row;
  const std::uint32_t now = event.buttons & 3;
  constexpr std::array<std::pair<std::uint32_t, int>, 2> Buttons = {{{1, 0}, {2, 2}}};
  for (const auto& [bit, code] : Buttons) {
    if ((now & bit) == (state.heldButtons & bit)) continue;
    out.push_back(MouseInput(code, column, row, (now & bit) == 0));
  }
  state.heldButtons = now;
}

ConsoleInput::ConsoleInput() : input_(GetStdHandle(STD_INPUT_HANDLE)) {
  DWORD mode = 0;
  console_ = input_ != nullptr && input_ != INVALID_HANDLE_VALUE && GetConsoleMode(input_, &mode) != 0;
  pipe_ = !console_ && input_ != nullptr && input_ != INVALID_HANDLE_VALUE &&
          GetFileType(input_) == FILE_TYPE_PIPE;
}

KeySource::Read ConsoleInput::ReadAvailable(char* buffer, std::size_t size) {
  if (TakeBreakEvent()) return {Read::Kind::Interrupted, 0};
  if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE) return {Read::Kind::Ended, 0};
  if (console_) {
    DWORD waiting = 0;
    if (GetNumberOfConsoleInputEvents(input_, &waiting) == 0) return {Read::Kind::Ended, 0};
    if (waiting == 0) return {Read::Kind::Nothing, 0};
    std::array<INPUT_RECORD, ReadRecords> records{};
    DWORD got = 0;
    if (ReadConsoleInputW(input_, records.data(), ReadRecords, &got) == 0) return {Read::Kind::Ended, 0};
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        MapKeyEvent({key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode, key.wVirtualScanCode,
                     static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState},
                    inputs_);
      } else if (record.EventType == MOUSE_EVENT && mouseOn_) {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        MapMouseEvent(
            {mouse.dwMousePosition.X, mouse.dwMousePosition.Y, mouse.dwButtonState, mouse.dwEventFlags},
            mouse_, inputs_);
      } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        ResizeSeen = true;
      }
    }
    if (inputs_.empty()) return {Read::Kind::Nothing, 0};
    return {Read::Kind::Inputs, inputs_.size()};
  }
  DWORD asked = static_cast<DWORD>(size);
  if (pipe_) {
    unsigned long available = 0;
    if (!PeekPipe(available)) return {Read::Kind::Ended, 0};
    if (pipe_ && available == 0) return {Read::Kind::Nothing, 0};
    if (pipe_) asked = std::min(asked, static_cast<DWORD>(available));
  }
  DWORD got = 0;
  if (ReadFile(input_, buffer, asked, &got, nullptr) == 0 || got == 0) return {Read::Kind::Ended, 0};
  return {Read::Kind::Bytes, got};
}

bool ConsoleInput::PeekPipe(unsigned long& available) {
  DWORD count = 0;
  if (PeekNamedPipe(input_, nullptr, 0, nullptr, &count, nullptr) != 0) {
    available = count;
    return true;
  }
  if (GetLastError() == ERROR_BROKEN_PIPE) return false;
  // A pipe that cannot be looked into (Wine's for a POSIX pipe) is read as a
  // file is: each read waits for its bytes.
  pipe_ = false;
  available = 0;
  return true;
}

void ConsoleInput::TakeInputs(std::vector<DecodedInput>& out) {
  out.insert(out.end(), inputs_.begin(), inputs_.end());
  inputs_.clear();
}

KeySource::Wait ConsoleInput::WaitReadable(int milliseconds) {
  if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE) return Wait::Ready;  // the read finds the end
  const DWORD timeout = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  if (console_) {
    const std::array<HANDLE, 2> handles = {input_, BreakEvent()};
    switch (WaitForMultipleObjects(2, handles.data(), FALSE, timeout)) {
      case WAIT_OBJECT_0:
        return Wait::Ready;
      case WAIT_OBJECT_0 + 1:
        TakeBreakEvent();
        return Wait::Interrupted;
      case WAIT_TIMEOUT:
        return Wait::TimedOut;
      default:
        return Wait::Ready;
    }
  }
  if (!pipe_) return Wait::Ready;  // a file: its bytes, or its end, are there
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    unsigned long available = 0;
    if (!PeekPipe(available) || !pipe_ || available > 0) return Wait::Ready;
    if (milliseconds >= 0 && GetTickCount64() - start >= static_cast<ULONGLONG>(milliseconds)) {
      return Wait::TimedOut;
    }
    if (WaitForSingleObject(BreakEvent(), PipePollMs) == WAIT_OBJECT_0) {
      TakeBreakEvent();
      return Wait::Interrupted;
    }
  }
}

void ConsoleInput::ApplyRunModes() {
  // Ctrl-C stays the console's (processed input), so the control handler
  // sees it; window-size events come as input; keys come as key events, never
  // as terminal sequences. Quick edit, which would take the mouse for
  // selecting text, is off while the mouse is reported.
  DWORD mode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
               (Saved.mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
  if (mouseOn_) mode = (mode | ENABLE_MOUSE_INPUT) & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE);
  SetConsoleMode(input_, mode);
}

void ConsoleInput::SetRunModes() {
  if (!console_ || GetConsoleMode(input_, &Saved.mode) == 0) return;
  Saved.input = input_;
  Saved.changed = true;
  ApplyRunModes();
}

void ConsoleInput::Restore() { RestoreInputModesNow(); }

void RestoreInputModesNow() {
  if (Saved.changed.exchange(false)) SetConsoleMode(Saved.input, Saved.mode);
}

void ConsoleInput::Write(std::string_view bytes) {
  // "\x1b[?1003h\x1b[?1006h" turns reporting on, the same ending in "l" off.
  if (bytes.find("\x1b[?1003") == std::string_view::npos) return;
  const bool on = bytes.find("\x1b[?1003h") != std::string_view::npos;
  if (on == mouseOn_) return;
  mouseOn_ = on;
  if (Saved.changed) ApplyRunModes();
}

bool ConsoleInput::TakeResize() { return ResizeSeen.exchange(false); }
bool ConsoleInput::ResizePending() { return ResizeSeen.load(); }

}  // namespace drvn::platform::windows
