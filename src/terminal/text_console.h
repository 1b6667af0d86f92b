// The process's text console: the one text page, the colour state, the
// cursor, Ctrl-Break, and the frames that the presenter is given while the
// run goes on. This is what the console kit above builds on.
#pragma once

#include <cstdint>
#include <string_view>

#include "terminal/presenter.h"
#include "terminal/text_page.h"

namespace drvn::platform {

// The text page everything is drawn into.
TextPage& Page();

// Clears to blanks in the current attribute, cursor to the top-left cell.
void ClearScreen();
// Writes at the cursor in the current attribute (CR, LF, scrolling).
void WriteChar(std::uint8_t ch);
void WriteText(std::string_view text);
// Stores one cell directly (the video writer and the image decoder).
void StoreCell(int index, Cell cell);

void SetAttribute(std::uint8_t attribute);
std::uint8_t Attribute();
void MoveCursor(int column, int row);  // outside the page: the cursor stays
void SetCursorShown(bool shown);
void DelayMs(unsigned milliseconds);

// Ctrl-Break: a pending break is noticed at the next console write or key
// read, which writes "^C" and a line end and ends the run with exit code 255.
void RequestBreak();  // async-signal-safe
bool BreakPending();
void CheckBreak();

// Frames. With a presenter set, changes are shown at most about 60 times a
// second as the run goes on, and always when PresentNow is called (before a
// key is awaited).
void SetPresenter(Presenter* presenter);
Presenter* CurrentPresenter();
// Whether the presenter draws the page as it changes (a terminal), rather
// than printing it at the end.
bool PresenterShowsFrames();
void PresentIfDue();
void PresentNow();

// Puts the console back to its start: a fresh page, no pending break. Tests
// call it between cases; the program never needs it.
void ResetConsole();

}  // namespace drvn::platform
