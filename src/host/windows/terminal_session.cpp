// The terminal session on Windows: the page drawn on the Win32 console with
// the cell presenter when standard output is a console, the plain presenter
// when it is a file or a pipe; the console's input modes and control handler
// for the run. Whatever way the process ends (normally, by Ctrl-C or
// Ctrl-Break, by exit(), by the window closing) the console is given back:
// its attribute, cursor, output and input modes as they were.
#include "host/terminal_session.h"

#include <optional>

#include "host/host_output.h"
#include "host/windows/console_input.h"
#include "host/windows/console_screen.h"
#include "host/windows/control_handler.h"
#include "host/windows/pending_files.h"
#include "terminal/cell_presenter.h"
#include "terminal/plain_presenter.h"
#include "terminal/text_console.h"

namespace drvn::platform {
namespace {

// The cell presenter as the session runs it: a window-size event is taken in
// at the start of the next frame.
class SessionPresenter final : public Presenter {
 public:
  SessionPresenter(CellPresenter& cells, windows::ConsoleScreen& screen, SignalWatch& signals)
      : cells_(cells), screen_(screen), signals_(signals) {}

  void Show(const TextPage& page) override {
    TakeConsoleChanges();
    cells_.Show(page);
  }
  void Finish(const TextPage& page, std::string_view runtimeErrorLine) override {
    TakeConsoleChanges();
    cells_.Finish(page, runtimeErrorLine);
  }
  bool ShowsFrames() const override { return true; }
  bool WantsFrame() const override { return signals_.ChangePending(); }

 private:
  void TakeConsoleChanges() {
    if (!signals_.TakeResize()) return;
    int columns = 0;
    int rows = 0;
    screen_.Size(columns, rows);
    screen_.LocateWindow();
    cells_.Resize(columns, rows);
  }

  CellPresenter& cells_;
  windows::ConsoleScreen& screen_;
  SignalWatch& signals_;
};

}  // namespace

struct TerminalSession::Parts {
  windows::ConsoleScreen screen;
  windows::ConsoleInput input;
  windows::ControlHandler signals;
  std::optional<Keyboard> keyboard;
  std::optional<CellPresenter> cellPresenter;
  std::optional<SessionPresenter> sessionPresenter;
  std::optional<PlainPresenter> plainPresenter;
};

TerminalSession::TerminalSession(const SessionOptions& options) : parts_(std::make_unique<Parts>()) {
  Parts& parts = *parts_;
  outputIsTerminal_ = !options.forcePlain && !options.quiet && StandardOutputIsTerminal();
  inputIsTerminal_ = parts.input.InputIsTerminal();
  mouseAllowed_ = outputIsTerminal_ && inputIsTerminal_ && !options.noMouse && !options.streamed;
  parts.keyboard.emplace(parts.input, mouseAllowed_ ? &parts.input : nullptr);

  if (options.streamed) {
    // The text goes straight to the console; the page is never drawn.
    if (outputIsTerminal_) parts.screen.Hold();
  } else if (options.quiet) {
    // Nothing is presented: the run's lines for standard error are all it says.
  } else if (outputIsTerminal_) {
    int columns = 0;
    int rows = 0;
    parts.screen.Size(columns, rows);
    parts.cellPresenter.emplace(parts.screen, columns, rows);
    parts.sessionPresenter.emplace(*parts.cellPresenter, parts.screen, parts.signals);
    SetPresenter(&*parts.sessionPresenter);
    parts.screen.Hold();
  } else {
    TerminalScreen& screen = parts.screen;
    parts.plainPresenter.emplace([&screen](std::string_view bytes) { screen.Write(bytes); });
    SetPresenter(&*parts.plainPresenter);
  }
  if (inputIsTerminal_) {
    parts.input.SetRunModes();
  }
  parts.signals.Install(windows::DiscardPendingFiles);
}

TerminalSession::~TerminalSession() { Finish(""); }

void TerminalSession::Finish(std::string_view runtimeErrorLine) {
  if (finished_) {
    return;
  }
  finished_ = true;
  if (Presenter* presenter = CurrentPresenter(); presenter != nullptr) {
    presenter->Finish(Page(), runtimeErrorLine);
  }
  SetPresenter(nullptr);
  parts_->screen.GiveBack();
  parts_->input.Restore();
  parts_->signals.Uninstall();
}

Keyboard& TerminalSession::Keys() { return *parts_->keyboard; }

void TerminalSession::ScreenSize(int& columns, int& rows) const { parts_->screen.Size(columns, rows); }

}  // namespace drvn::platform
