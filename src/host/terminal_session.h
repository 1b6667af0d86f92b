// The process's terminal session: which presenter shows the page, the input
// modes, the signal handlers, the keyboard and its key source, and giving the
// terminal back on every end. This is the one place that picks the host's
// implementations of the platform's seams.
#pragma once

#include <memory>
#include <string_view>

#include "terminal/keyboard.h"

namespace drvn::platform {

struct SessionOptions {
  bool forcePlain = false;  // --plain: never draw on the terminal
  bool noMouse = false;     // --no-mouse
  // The caller writes standard output itself (--view) and only wants the
  // keys, the modes and the signals: the page is never presented.
  bool streamed = false;
  bool quiet = false;  // --quiet: the page is never presented, not even at the end
};

class TerminalSession {
 public:
  // Chooses the presenter (the terminal one when standard output is a
  // terminal and TERM is not "dumb", else the plain one), sets the input
  // modes and installs the signal handlers. One session per process.
  explicit TerminalSession(const SessionOptions& options);
  // Finishes the session when Finish was not called.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Presents the final screen (and the I/O-error stop's line), then gives the
  // terminal back: cursor shown, attributes reset, modes restored, mouse off.
  void Finish(std::string_view runtimeErrorLine);

  // The keys typed at the terminal, or standard input's bytes.
  Keyboard& Keys();
  // Standard output's size in cells (80 x 25 when it cannot be told).
  void ScreenSize(int& columns, int& rows) const;

  bool TerminalOutput() const { return outputIsTerminal_; }  // the terminal presenter is in use
  bool TerminalInput() const { return inputIsTerminal_; }    // standard input is a terminal
  bool MouseAllowed() const { return mouseAllowed_; }        // interactive terminal and not --no-mouse

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  bool outputIsTerminal_ = false;
  bool inputIsTerminal_ = false;
  bool mouseAllowed_ = false;
  bool finished_ = false;
};

}  // namespace drvn::platform
