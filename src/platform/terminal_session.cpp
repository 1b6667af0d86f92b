// The terminal session: the presenter chosen for standard output, the input
// modes of a terminal on standard input, and the signal handlers. Whatever way
// the process ends (normally, by Ctrl-C, by exit(), by a fatal signal) the
// terminal is given back as it was: attributes reset, cursor shown, line
// wrapping on, mouse reporting off, input modes restored.
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/console.h"
#include "platform/posix/pending_files.h"
#include "platform/keyboard.h"
#include "platform/plain_presenter.h"
#include "platform/terminal_presenter.h"

namespace drvn::platform {
namespace {

// Sent on every end while the terminal presenter is in use. Fixed bytes, so
// that a signal handler can send them with one write().
constexpr char RestoreBytes[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1003l\x1b[?1006l\x1b[?1000l";

constexpr int DefaultColumns = 80;
constexpr int DefaultRows = 25;

bool Started = false;
bool Finished = false;
bool OutputIsTerminal = false;
bool InputIsTerminal = false;
bool MouseIsAllowed = false;

// Read by the signal handlers.
volatile std::sig_atomic_t TerminalHeld = 0;  // the restore bytes are due at the end
volatile std::sig_atomic_t ModesChanged = 0;  // SavedModes must be put back
volatile std::sig_atomic_t ResizePending = 0;
volatile std::sig_atomic_t RedrawPending = 0;
termios SavedModes{};
termios RunModes{};

// The signals the session handles, and what they were before.
constexpr std::array<int, 13> HandledSignals = {SIGINT,  SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGTERM, SIGHUP,
                                                SIGQUIT, SIGSEGV,  SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};
std::array<struct sigaction, HandledSignals.size()> PreviousActions{};
std::array<bool, HandledSignals.size()> Installed{};

// A stack of its own for the fatal-signal handler, so that a stack overflow
// still gives the terminal back.
alignas(16) std::array<char, 64 * 1024> AlternateStack;

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // a closed or broken output: nothing more can be shown
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void SendToStandardOutput(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

// The terminal given back; async-signal-safe.
void RestoreTerminalNow() {
  if (TerminalHeld != 0) {
    WriteAll(STDOUT_FILENO, RestoreBytes, sizeof RestoreBytes - 1);
  }
  if (ModesChanged != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &SavedModes);
  }
}

void OnInterrupt(int) { RequestBreak(); }

void OnResize(int) { ResizePending = 1; }

void OnFatalSignal(int signalNumber) {
  RestoreTerminalNow();
  posix::DiscardPendingFiles();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);  // delivered with the default action once this handler returns
}

// Ctrl-Z: the shell gets its terminal back while the process is stopped.
void OnStop(int) {
  const int savedErrno = errno;
  RestoreTerminalNow();
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here until SIGCONT
  struct sigaction again {};
  again.sa_handler = OnStop;
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &again, nullptr);
  errno = savedErrno;
}

// Resumed: the run's input modes again, and the whole page drawn anew at the
// next frame, since the terminal shows whatever happened meanwhile.
void OnContinue(int) {
  const int savedErrno = errno;
  if (ModesChanged != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &RunModes);
  }
  RedrawPending = 1;
  errno = savedErrno;
}

void Install(std::size_t index, void (*handler)(int), int flags) {
  const int signalNumber = HandledSignals[index];
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  if (sigaction(signalNumber, &action, &PreviousActions[index]) != 0) {
    return;
  }
  Installed[index] = true;
  // A stop or termination signal that the parent chose to ignore (nohup, a
  // background job) stays ignored.
  const bool keepIgnored = signalNumber == SIGINT || signalNumber == SIGHUP || signalNumber == SIGTERM ||
                           signalNumber == SIGQUIT || signalNumber == SIGTSTP;
  if (keepIgnored && PreviousActions[index].sa_handler == SIG_IGN) {
    sigaction(signalNumber, &PreviousActions[index], nullptr);
    Installed[index] = false;
  }
}

void InstallSignalHandlers() {
  stack_t stack{};
  stack.ss_sp = AlternateStack.data();
  stack.ss_size = AlternateStack.size();
  const bool haveAlternateStack = sigaltstack(&stack, nullptr) == 0;

  for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
    switch (HandledSignals[i]) {
      case SIGINT:
        Install(i, OnInterrupt, 0);  // no restart: a waiting key read sees EINTR
        break;
      case SIGWINCH:
        Install(i, OnResize, SA_RESTART);
        break;
      case SIGTSTP:
        Install(i, OnStop, SA_RESTART);
        break;
      case SIGCONT:
        Install(i, OnContinue, SA_RESTART);
        break;
      case SIGPIPE:
        // A closed output must not change the exit code: writes to it fail
        // and are ignored or reported as write errors instead.
        Install(i, SIG_IGN, 0);
        break;
      default:
        Install(i, OnFatalSignal, haveAlternateStack ? SA_ONSTACK : 0);
        break;
    }
  }
}

void RestoreSignalHandlers() {
  for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
    if (Installed[i]) {
      sigaction(HandledSignals[i], &PreviousActions[i], nullptr);
      Installed[i] = false;
    }
  }
}

void QueryTerminalSize(int& columns, int& rows) {
  winsize size{};
  columns = DefaultColumns;
  rows = DefaultRows;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
}

// The terminal presenter as the session runs it: a resize or a resume noticed
// by the signal handlers is taken in at the start of the next frame.
class SessionPresenter final : public Presenter {
 public:
  explicit SessionPresenter(TerminalPresenter& terminal) : terminal_(terminal) {}

  void Show(const TextPage& page) override {
    TakeTerminalChanges();
    terminal_.Show(page);
  }
  void Finish(const TextPage& page, std::string_view runtimeErrorLine) override {
    TakeTerminalChanges();
    terminal_.Finish(page, runtimeErrorLine);
  }
  bool ShowsFrames() const override { return true; }
  bool WantsFrame() const override { return ResizePending != 0 || RedrawPending != 0; }

 private:
  void TakeTerminalChanges() {
    if (ResizePending != 0) {
      ResizePending = 0;
      int columns = 0;
      int rows = 0;
      QueryTerminalSize(columns, rows);
      terminal_.Resize(columns, rows);
    }
    if (RedrawPending != 0) {
      RedrawPending = 0;
      terminal_.Invalidate();
      ReapplyMouseReporting();
    }
  }

  TerminalPresenter& terminal_;
};

std::optional<TerminalPresenter> TheTerminalPresenter;
std::optional<SessionPresenter> TheSessionPresenter;
std::optional<PlainPresenter> ThePlainPresenter;

bool WantsTerminalOutput(const SessionOptions& options) {
  if (options.forcePlain || isatty(STDOUT_FILENO) == 0) {
    return false;
  }
  const char* term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

// Keys are read one by one as they are typed and never echoed, so typing
// cannot garble the screen; Ctrl-C still raises SIGINT. Enter arrives as CR
// and Ctrl-S / Ctrl-Q as keys, as on the PC.
void SetInputModes() {
  if (tcgetattr(STDIN_FILENO, &SavedModes) != 0) {
    return;
  }
  RunModes = SavedModes;
  RunModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  RunModes.c_lflag |= ISIG;
  RunModes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
  RunModes.c_cc[VMIN] = 1;
  RunModes.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &RunModes) == 0) {
    ModesChanged = 1;
  }
}

// An exit() that bypasses FinishSession still gives the terminal back.
void RestoreAtExit() {
  if (Started && !Finished) {
    RestoreTerminalNow();
    TerminalHeld = 0;
    ModesChanged = 0;
  }
}

}  // namespace

void StartSession(const SessionOptions& options) {
  if (Started) {
    return;
  }
  Started = true;
  OutputIsTerminal = WantsTerminalOutput(options);
  InputIsTerminal = isatty(STDIN_FILENO) != 0;
  MouseIsAllowed = OutputIsTerminal && InputIsTerminal && !options.noMouse;

  if (OutputIsTerminal) {
    int columns = 0;
    int rows = 0;
    QueryTerminalSize(columns, rows);
    TheTerminalPresenter.emplace(SendToStandardOutput, columns, rows);
    TheSessionPresenter.emplace(*TheTerminalPresenter);
    SetPresenter(&*TheSessionPresenter);
    TerminalHeld = 1;
  } else {
    ThePlainPresenter.emplace(SendToStandardOutput);
    SetPresenter(&*ThePlainPresenter);
  }
  if (InputIsTerminal) {
    SetInputModes();
  }
  InstallSignalHandlers();
  std::atexit(RestoreAtExit);
}

void FinishSession(std::string_view runtimeErrorLine) {
  if (!Started || Finished) {
    return;
  }
  Finished = true;
  if (Presenter* presenter = CurrentPresenter(); presenter != nullptr) {
    presenter->Finish(Page(), runtimeErrorLine);
  }
  SetPresenter(nullptr);
  RestoreTerminalNow();
  TerminalHeld = 0;
  ModesChanged = 0;
  RestoreSignalHandlers();
}

bool TerminalOutput() { return OutputIsTerminal; }
bool TerminalInput() { return InputIsTerminal; }
bool MouseAllowed() { return MouseIsAllowed; }

void WriteToTerminal(std::string_view bytes) {
  if (OutputIsTerminal) {
    SendToStandardOutput(bytes);
  }
}

}  // namespace drvn::platform
