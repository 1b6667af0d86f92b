// The Win32 console on standard output as the session draws on it: the page
// as cells with WriteConsoleOutputW from the window's top-left cell, the
// cursor placed and shown through the console, and the console's output mode,
// cursor and attribute as they were given back at every end (also from the
// control handler's thread and at exit). When standard output is no console
// it takes the plain presenter's text as bytes.
#pragma once

#include "terminal/cell_presenter.h"
#include "terminal/terminal_screen.h"

namespace drvn::platform::windows {

class ConsoleScreen final : public TerminalScreen, public CellScreen {
 public:
  ConsoleScreen();

  // TerminalScreen: the plain text, the window's size, holding and giving back.
  void Write(std::string_view bytes) override;
  void Size(int& columns, int& rows) const override;
  void Hold() override;
  void GiveBack() override;

  // CellScreen.
  void Clear() override;
  void DrawCells(int column, int row, const ScreenCell* cells, int count) override;
  void PlaceCursor(int column, int row) override;
  void ShowCursor(bool visible) override;
  void WriteText(std::u16string_view text) override;

  // The window may have moved in the console's buffer (a resize): the next
  // cells are drawn from its top-left cell as it is now.
  void LocateWindow();

 private:
  void* output_;
  short left_ = 0;
  short top_ = 0;
};

// Gives the held console back; safe on any thread, and nothing once given back.
void GiveConsoleBackNow();

}  // namespace drvn::platform::windows
