// Standard output as the console the page is drawn on.
#include "host/windows/console_screen.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "host/host_output.h"

namespace drvn::platform::windows {
namespace {

constexpr int DefaultColumns = 80;
constexpr int DefaultRows = 25;

// What the console was before the run, for giving it back from any thread.
struct SavedConsole {
  std::atomic<bool> held = false;
  HANDLE output = nullptr;
  DWORD mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0x07;
};
SavedConsole Saved;

}  // namespace

ConsoleScreen::ConsoleScreen() : output_(GetStdHandle(STD_OUTPUT_HANDLE)) { LocateWindow(); }

void ConsoleScreen::Write(std::string_view bytes) { WriteStandardOutput(bytes); }

void ConsoleScreen::Size(int& columns, int& rows) const {
  columns = DefaultColumns;
  rows = DefaultRows;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) != 0) {
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  }
}

void ConsoleScreen::LocateWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) != 0) {
    left_ = info.srWindow.Left;
    top_ = info.srWindow.Top;
  }
}

void ConsoleScreen::Hold() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) == 0) return;
  Saved.output = output_;
  Saved.attributes = info.wAttributes;
  GetConsoleMode(output_, &Saved.mode);
  GetConsoleCursorInfo(output_, &Saved.cursor);
  // No wrap at the window's edge and no scrolling when a cell lands in the
  // last column: cells go where they are put.
  SetConsoleMode(output_, Saved.mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
  Saved.held = true;
}

void ConsoleScreen::GiveBack() { GiveConsoleBackNow(); }

void GiveConsoleBackNow() {
  if (!Saved.held.exchange(false)) return;
  SetConsoleTextAttribute(Saved.output, Saved.attributes);
  CONSOLE_CURSOR_INFO cursor = Saved.cursor;
  cursor.bVisible = TRUE;
  SetConsoleCursorInfo(Saved.output, &cursor);
  SetConsoleMode(Saved.output, Saved.mode);
}

void ConsoleScreen::Clear() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) == 0) return;
  const DWORD width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
  const WORD attributes = Saved.held ? Saved.attributes : info.wAttributes;
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    DWORD done = 0;
    const COORD start{info.srWindow.Left, row};
    FillConsoleOutputCharacterW(output_, L' ', width, start, &done);
    FillConsoleOutputAttribute(output_, attributes, width, start, &done);
  }
}

void ConsoleScreen::DrawCells(int column, int row, const ScreenCell* cells, int count) {
  if (count <= 0) return;
  std::vector<CHAR_INFO> buffer(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    buffer[static_cast<std::size_t>(i)].Char.UnicodeChar = static_cast<WCHAR>(cells[i].glyph);
    buffer[static_cast<std::size_t>(i)].Attributes = cells[i].attributes;
  }
  const SHORT x = static_cast<SHORT>(left_ + column - 1);
  const SHORT y = static_cast<SHORT>(top_ + row - 1);
  SMALL_RECT region{x, y, static_cast<SHORT>(x + count - 1), y};
  WriteConsoleOutputW(output_, buffer.data(), COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &region);
}

void ConsoleScreen::PlaceCursor(int column, int row) {
  SetConsoleCursorPosition(output_,
                           COORD{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1)});
}

void ConsoleScreen::ShowCursor(bool visible) {
  CONSOLE_CURSOR_INFO cursor{};
  if (GetConsoleCursorInfo(output_, &cursor) == 0) return;
  if ((cursor.bVisible != 0) == visible) return;
  cursor.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(output_, &cursor);
}

void ConsoleScreen::WriteText(std::u16string_view text) {
  // The line wraps and scrolls as console text does.
  DWORD mode = 0;
  const bool haveMode = GetConsoleMode(output_, &mode) != 0;
  if (haveMode) SetConsoleMode(output_, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  if (Saved.held) SetConsoleTextAttribute(output_, Saved.attributes);
  DWORD written = 0;
  WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  if (haveMode) SetConsoleMode(output_, mode);
}

}  // namespace drvn::platform::windows
