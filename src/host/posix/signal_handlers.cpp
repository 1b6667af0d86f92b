// What each signal does to the run, and putting the handlers back after it.
#include "host/posix/signal_handlers.h"

#include <cerrno>
#include <cstdlib>

#include "host/posix/terminal_modes.h"
#include "host/posix/terminal_screen.h"
#include "terminal/text_console.h"

namespace drvn::platform::posix {
namespace {

constexpr std::array<int, PosixSignalHandlers::HandledCount> HandledSignals = {
    SIGINT,  SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGTERM, SIGHUP,
    SIGQUIT, SIGSEGV,  SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};

constexpr std::size_t AlternateStackSize = 64 * 1024;

// Set by the handlers, read by the run.
struct SignalReachable {
  volatile std::sig_atomic_t resizePending = 0;
  volatile std::sig_atomic_t resumePending = 0;
  void (*discardFiles)() = nullptr;
};
SignalReachable Signals;

// The terminal given back; async-signal-safe.
void GiveTerminalBackNow() {
  SendGiveBackBytesNow();
  RestoreSavedModesNow();
}

void OnInterrupt(int) { RequestBreak(); }

void OnResize(int) { Signals.resizePending = 1; }

void OnFatalSignal(int signalNumber) {
  GiveTerminalBackNow();
  if (Signals.discardFiles != nullptr) Signals.discardFiles();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);  // delivered with the default action once this handler returns
}

// Ctrl-Z: the shell gets its terminal back while the process is stopped.
void OnStop(int) {
  const int savedErrno = errno;
  GiveTerminalBackNow();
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
  ReapplyRunModesNow();
  Signals.resumePending = 1;
  errno = savedErrno;
}

// An exit() that bypasses the session's end still gives the terminal back;
// after the end there is nothing held and this does nothing.
void GiveBackAtExit() { GiveTerminalBackNow(); }

}  // namespace

void PosixSignalHandlers::InstallOne(std::size_t index, void (*handler)(int), int flags) {
  const int signalNumber = HandledSignals[index];
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  if (sigaction(signalNumber, &action, &previous_[index]) != 0) {
    return;
  }
  installed_[index] = true;
  // A stop or termination signal that the parent chose to ignore (nohup, a
  // background job) stays ignored.
  const bool keepIgnored = signalNumber == SIGINT || signalNumber == SIGHUP || signalNumber == SIGTERM ||
                           signalNumber == SIGQUIT || signalNumber == SIGTSTP;
  if (keepIgnored && previous_[index].sa_handler == SIG_IGN) {
    sigaction(signalNumber, &previous_[index], nullptr);
    installed_[index] = false;
  }
}

void PosixSignalHandlers::Install(void (*discardFiles)()) {
  Signals.discardFiles = discardFiles;
  alternateStack_ = std::make_unique<char[]>(AlternateStackSize);
  stack_t stack{};
  stack.ss_sp = alternateStack_.get();
  stack.ss_size = AlternateStackSize;
  haveAlternateStack_ = sigaltstack(&stack, nullptr) == 0;

  for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
    switch (HandledSignals[i]) {
      case SIGINT:
        InstallOne(i, OnInterrupt, 0);  // no restart: a waiting key read sees EINTR
        break;
      case SIGWINCH:
        InstallOne(i, OnResize, SA_RESTART);
        break;
      case SIGTSTP:
        InstallOne(i, OnStop, SA_RESTART);
        break;
      case SIGCONT:
        InstallOne(i, OnContinue, SA_RESTART);
        break;
      case SIGPIPE:
        // A closed output must not change the exit code: writes to it fail
        // and are ignored or reported as write errors instead.
        InstallOne(i, SIG_IGN, 0);
        break;
      default:
        InstallOne(i, OnFatalSignal, haveAlternateStack_ ? SA_ONSTACK : 0);
        break;
    }
  }
  std::atexit(GiveBackAtExit);
}

void PosixSignalHandlers::Uninstall() {
  for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
    if (installed_[i]) {
      sigaction(HandledSignals[i], &previous_[i], nullptr);
      installed_[i] = false;
    }
  }
  if (haveAlternateStack_) {
    // No handler runs on it any more; the memory goes with this object.
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    haveAlternateStack_ = false;
  }
  Signals.discardFiles = nullptr;
}

bool PosixSignalHandlers::TakeResize() {
  if (Signals.resizePending == 0) return false;
  Signals.resizePending = 0;
  return true;
}

bool PosixSignalHandlers::TakeResume() {
  if (Signals.resumePending == 0) return false;
  Signals.resumePending = 0;
  return true;
}

bool PosixSignalHandlers::ChangePending() const {
  return Signals.resizePending != 0 || Signals.resumePending != 0;
}

}  // namespace drvn::platform::posix
