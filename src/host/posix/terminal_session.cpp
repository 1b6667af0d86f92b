// The terminal session: the presenter chosen for standard output, the input
// modes of a terminal on standard input, and the signal handlers. Whatever way
// the process ends (normally, by Ctrl-C, by exit(), by a fatal signal) the
// terminal is given back as it was: attributes reset, cursor shown, line
// wrapping on, mouse reporting off, input modes restored.
#include "host/terminal_session.h"

#include <optional>

#include "host/host_output.h"
#include "host/posix/descriptor_key_source.h"
#include "host/posix/pending_files.h"
#include "host/posix/signal_handlers.h"
#include "host/posix/terminal_modes.h"
#include "host/posix/terminal_screen.h"
#include "terminal/plain_presenter.h"
#include "terminal/terminal_presenter.h"
#include "terminal/text_console.h"

namespace drvn::platform {
namespace {

constexpr int StandardInput = 0;

// The terminal presenter as the session runs it: a resize or a resume noticed
// by the signal handlers is taken in at the start of the next frame.
class SessionPresenter final : public Presenter {
 public:
  SessionPresenter(TerminalPresenter& terminal, const TerminalScreen& screen, SignalWatch& signals,
                   Keyboard& keyboard)
      : terminal_(terminal), screen_(screen), signals_(signals), keyboard_(keyboard) {}

  void Show(const TextPage& page) override {
    TakeTerminalChanges();
    terminal_.Show(page);
  }
  void Finish(const TextPage& page, std::string_view runtimeErrorLine) override {
    TakeTerminalChanges();
    terminal_.Finish(page, runtimeErrorLine);
  }
  bool ShowsFrames() const override { return true; }
  bool WantsFrame() const override { return signals_.ChangePending(); }

 private:
  void TakeTerminalChanges() {
    if (signals_.TakeResize()) {
      int columns = 0;
      int rows = 0;
      screen_.Size(columns, rows);
      terminal_.Resize(columns, rows);
    }
    if (signals_.TakeResume()) {
      terminal_.Invalidate();
      keyboard_.ReapplyMouseReporting();
    }
  }

  TerminalPresenter& terminal_;
  const TerminalScreen& screen_;
  SignalWatch& signals_;
  Keyboard& keyboard_;
};

}  // namespace

// The host's implementations of the seams, and what the session builds over
// them.
struct TerminalSession::Parts {
  posix::PosixTerminalScreen screen;
  posix::PosixTerminalModes modes;
  posix::PosixSignalHandlers signals;
  posix::DescriptorKeySource keySource{StandardInput};
  std::optional<Keyboard> keyboard;
  std::optional<TerminalPresenter> terminalPresenter;
  std::optional<SessionPresenter> sessionPresenter;
  std::optional<PlainPresenter> plainPresenter;
};

TerminalSession::TerminalSession(const SessionOptions& options) : parts_(std::make_unique<Parts>()) {
  Parts& parts = *parts_;
  outputIsTerminal_ = !options.forcePlain && !options.quiet && StandardOutputIsTerminal();
  inputIsTerminal_ = parts.modes.InputIsTerminal();
  mouseAllowed_ = outputIsTerminal_ && inputIsTerminal_ && !options.noMouse && !options.streamed;
  parts.keyboard.emplace(parts.keySource, mouseAllowed_ ? &parts.screen : nullptr);

  TerminalScreen& screen = parts.screen;
  const auto toScreen = [&screen](std::string_view bytes) { screen.Write(bytes); };
  if (options.streamed) {
    // The give-back bytes still end the run, whatever way it ends.
    if (outputIsTerminal_) screen.Hold();
  } else if (options.quiet) {
    // Nothing is presented: the run's lines for standard error are all it says.
  } else if (outputIsTerminal_) {
    int columns = 0;
    int rows = 0;
    screen.Size(columns, rows);
    parts.terminalPresenter.emplace(toScreen, columns, rows);
    parts.sessionPresenter.emplace(*parts.terminalPresenter, screen, parts.signals, *parts.keyboard);
    SetPresenter(&*parts.sessionPresenter);
    screen.Hold();
  } else {
    parts.plainPresenter.emplace(toScreen);
    SetPresenter(&*parts.plainPresenter);
  }
  if (inputIsTerminal_) {
    parts.modes.SetRunModes();
  }
  parts.signals.Install(posix::DiscardPendingFiles);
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
  parts_->modes.Restore();
  parts_->signals.Uninstall();
}

Keyboard& TerminalSession::Keys() { return *parts_->keyboard; }

void TerminalSession::ScreenSize(int& columns, int& rows) const { parts_->screen.Size(columns, rows); }

}  // namespace drvn::platform
