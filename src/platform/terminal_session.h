// The process's terminal session: which presenter shows the page, the input
// modes, the signal handlers, and giving the terminal back on every end.
#pragma once

#include <string_view>

namespace drvn::platform {

struct SessionOptions {
  bool forcePlain = false;  // --plain: never draw on the terminal
  bool noMouse = false;     // --no-mouse
};

// Chooses the presenter (the terminal one when standard output is a terminal
// and TERM is not "dumb", else the plain one), sets the input modes and
// installs the signal handlers.
void StartSession(const SessionOptions& options);
// Presents the final screen (and the I/O-error stop's line), then gives the
// terminal back: cursor shown, attributes reset, modes restored, mouse off.
void FinishSession(std::string_view runtimeErrorLine);

bool TerminalOutput();  // the terminal presenter is in use
bool TerminalInput();   // standard input is a terminal
bool MouseAllowed();    // interactive terminal and not --no-mouse
// Writes bytes to the terminal (mouse mode switches and the like).
void WriteToTerminal(std::string_view bytes);

}  // namespace drvn::platform
