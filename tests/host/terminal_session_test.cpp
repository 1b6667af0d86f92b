// The terminal session in a child process on a pseudo-terminal: which
// presenter it picks, the input modes while it runs, and that every end
// (normal, exit(), Ctrl-C, a fatal signal, a stop and resume, a resize)
// leaves the terminal as it found it.
#include "host/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "dosfiles/dos_name.h"
#include "dosfiles/text_writer.h"
#include "host/posix/host_disk.h"
#include "support/bbs_fixture.h"
#include "support/screen_reader.h"
#include "terminal/text_console.h"

namespace drvn::platform {
namespace {

constexpr std::string_view RestoreBytes = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1003l\x1b[?1006l\x1b[?1000l";
constexpr std::string_view FullRedraw = "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool RawModes(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0 &&
         (modes.c_lflag & ISIG) != 0 && modes.c_cc[VMIN] == 1 && modes.c_cc[VTIME] == 0;
}

bool CookedModes(const termios& modes) { return (modes.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO); }

struct ChildRun {
  int status = -1;
  std::string output;    // everything the terminal (or the pipe) got
  bool stopped = false;  // the child stopped itself once
  std::string outputWhenStopped;
  termios modesWhenStopped{};
  termios modesAtEnd{};
};

// Runs body in a child whose standard input and output are the slave side of
// a new 80 x 25 pseudo-terminal (standard output a pipe when asked), with TERM
// set (or unset for nullptr). A child that stops itself is continued.
ChildRun RunInChild(const char* term, bool outputToPipe, const std::function<int()>& body) {
  ChildRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const std::string slaveName = ptsname(master);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ioctl(master, TIOCSWINSZ, &size);
  // Held open here too, so the terminal's modes can be read after the child
  // is gone.
  const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  EXPECT_GE(slave, 0);
  int pipeFds[2] = {-1, -1};
  if (outputToPipe) {
    EXPECT_EQ(pipe(pipeFds), 0);
  }

  std::fflush(nullptr);  // or a child's exit() writes this process's buffered output
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a process group of its own that may stop and go on
    dup2(slave, STDIN_FILENO);
    dup2(outputToPipe ? pipeFds[1] : slave, STDOUT_FILENO);
    if (term == nullptr) {
      unsetenv("TERM");
    } else {
      setenv("TERM", term, 1);
    }
    _exit(body());
  }
  if (outputToPipe) {
    close(pipeFds[1]);
  }
  const int readFd = outputToPipe ? pipeFds[0] : master;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char buffer[4096];
  bool exited = false;
  while (!exited && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{readFd, POLLIN, 0};
    if (poll(&ready, 1, 20) > 0 && (ready.revents & POLLIN) != 0) {
      const ssize_t got = read(readFd, buffer, sizeof buffer);
      if (got > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
    }
    int status = 0;
    const pid_t waited = waitpid(child, &status, WNOHANG | WUNTRACED);
    if (waited == child && WIFSTOPPED(status)) {
      run.stopped = true;
      run.outputWhenStopped = run.output;
      tcgetattr(slave, &run.modesWhenStopped);
      kill(child, SIGCONT);
    } else if (waited == child) {
      run.status = status;
      exited = true;
    }
  }
  if (!exited) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ADD_FAILURE() << "the child did not end";
  }
  tcgetattr(slave, &run.modesAtEnd);
  // With the last slave handle closed the master reads what is left, then
  // fails; a pipe reads what is left, then its end.
  close(slave);
  for (;;) {
    pollfd ready{readFd, POLLIN, 0};
    if (poll(&ready, 1, 2000) <= 0) break;
    const ssize_t got = read(readFd, buffer, sizeof buffer);
    if (got <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  if (outputToPipe) {
    close(pipeFds[0]);
  }
  return run;
}

int ExitCode(const ChildRun& run) { return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1; }

TEST(TerminalSession, DrawsOnATerminalAndGivesItBack) {
  const ChildRun run = RunInChild("xterm", false, [] {
    TerminalSession session({});
    if (!session.TerminalOutput() || !session.TerminalInput() || !session.MouseAllowed()) return 10;
    if (!session.Keys().MouseReportingAvailable()) return 13;
    if (!RawModes(STDIN_FILENO)) return 11;
    Page().Write("DRVN \xB3");
    PresentNow();
    session.Finish("");
    if (RawModes(STDIN_FILENO)) return 12;
    return 0;
  });
  EXPECT_EQ(ExitCode(run), 0);
  EXPECT_EQ(run.output.rfind(FullRedraw, 0), 0u);
  EXPECT_TRUE(EndsWith(run.output, RestoreBytes));
  testing::ScreenReader screen(80, 25);
  screen.Feed(run.output);
  EXPECT_EQ(screen.RowTrimmed(1), "DRVN │");
  EXPECT_EQ(screen.CursorColumn(), 7);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_TRUE(CookedModes(run.modesAtEnd));
}

TEST(TerminalSession, PlainWhereThereIsNoTerminalToDrawOn) {
  const struct {
    const char* term;
    bool forcePlain;
    bool outputToPipe;
    bool inputIsTerminal;
  } cases[] = {
      {"dumb", false, false, true}, {nullptr, false, false, true},
      {"", false, false, true},     {"xterm", true, false, true},  // --plain
      {"xterm", false, true, true},                                // standard output is a pipe
  };
  for (const auto& c : cases) {
    const ChildRun run = RunInChild(c.term, c.outputToPipe, [&] {
      TerminalSession session({c.forcePlain, false});
      if (session.TerminalOutput() || session.MouseAllowed() || !session.TerminalInput()) return 10;
      Page().Write("Plain \xB3");
      PresentNow();
      session.Keys().SetMouseReporting(true);  // no mouse without a terminal to draw on: dropped
      session.Finish("Runtime error 2");
      return 0;
    });
    std::string text = run.output;
    std::erase(text, '\r');  // the terminal's own output processing
    EXPECT_EQ(ExitCode(run), 0) << c.term;
    EXPECT_EQ(text, "Plain │\nRuntime error 2\n") << (c.term ? c.term : "(no TERM)");
    EXPECT_TRUE(CookedModes(run.modesAtEnd));
  }
}

// --view writes standard output itself: the session takes the keys, the
// modes and the signals, presents no page, and still gives the terminal back.
TEST(TerminalSession, StreamedLeavesTheOutputToTheCaller) {
  const ChildRun run = RunInChild("xterm", false, [] {
    TerminalSession session({.forcePlain = false, .noMouse = false, .streamed = true});
    if (!session.TerminalOutput() || session.MouseAllowed() || CurrentPresenter() != nullptr) return 10;
    if (!RawModes(STDIN_FILENO)) return 11;
    int columns = 0;
    int rows = 0;
    session.ScreenSize(columns, rows);
    if (columns != 80 || rows != 25) return 12;
    Page().Write("never shown");
    PresentNow();
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, "own text", 8);
    session.Finish("");
    return RawModes(STDIN_FILENO) ? 13 : 0;
  });
  EXPECT_EQ(ExitCode(run), 0);
  EXPECT_EQ(run.output, std::string("own text") + std::string(RestoreBytes));
  EXPECT_TRUE(CookedModes(run.modesAtEnd));
}

TEST(TerminalSession, FatalSignalGivesTheTerminalBackAndDiscardsUnfinishedFiles) {
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) {
    const drvn::testing::TempDir directory;
    const std::string target = directory / "TOP.ASC";

    const ChildRun run = RunInChild("xterm", false, [&] {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      TerminalSession session({});
      posix::HostDisk disk;
      const DriveMap drives;
      TextWriter list;
      list.Create(DosFiles(disk, drives), target, true);
      list.WriteLine("half a list");
      Page().Write("x");
      PresentNow();
      std::raise(signalNumber);
      return 99;
    });
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signalNumber) << signalNumber;
    EXPECT_TRUE(EndsWith(run.output, RestoreBytes)) << signalNumber;
    EXPECT_TRUE(CookedModes(run.modesAtEnd)) << signalNumber;
    EXPECT_TRUE(std::filesystem::is_empty(directory.path())) << signalNumber;
  }
}

TEST(TerminalSession, CtrlCRequestsABreakAndExitStillGivesTheTerminalBack) {
  const ChildRun run = RunInChild("xterm", false, [] {
    TerminalSession session({});
    session.Keys().SetMouseReporting(true);
    std::raise(SIGINT);
    if (!BreakPending()) return 10;
    std::exit(3);  // no Finish: the exit guard restores
  });
  EXPECT_EQ(ExitCode(run), 3);
  EXPECT_TRUE(EndsWith(run.output, RestoreBytes));
  EXPECT_TRUE(CookedModes(run.modesAtEnd));
}

TEST(TerminalSession, StopGivesTheTerminalBackAndResumeRedrawsInFull) {
  const ChildRun run = RunInChild("xterm", false, [] {
    TerminalSession session({});
    Page().Write("before");
    PresentNow();
    std::raise(SIGTSTP);  // stops here until the parent continues it
    if (!RawModes(STDIN_FILENO)) return 10;
    Page().Write(" after");
    PresentNow();
    session.Finish("");
    return 0;
  });
  EXPECT_EQ(ExitCode(run), 0);
  ASSERT_TRUE(run.stopped);
  EXPECT_TRUE(EndsWith(run.outputWhenStopped, RestoreBytes));
  EXPECT_TRUE(CookedModes(run.modesWhenStopped));
  const std::string resumed = run.output.substr(run.outputWhenStopped.size());
  EXPECT_EQ(resumed.rfind(FullRedraw, 0), 0u);
  testing::ScreenReader screen(80, 25);
  screen.Feed(resumed);
  EXPECT_EQ(screen.RowTrimmed(1), "before after");
  EXPECT_TRUE(CookedModes(run.modesAtEnd));
}

TEST(TerminalSession, ResizeRedrawsCutToTheNewSize) {
  const ChildRun run = RunInChild("xterm", false, [] {
    TerminalSession session({});
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        Page().At(column, row).ch = static_cast<std::uint8_t>('A' + row - 1);
      }
    }
    ++Page().version;
    PresentNow();
    winsize size{};
    size.ws_col = 40;
    size.ws_row = 10;
    ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
    std::raise(SIGWINCH);
    Page().At(40, 10).ch = '#';
    ++Page().version;
    PresentNow();
    session.Finish("");
    return 0;
  });
  EXPECT_EQ(ExitCode(run), 0);
  const std::size_t redraw = run.output.rfind(FullRedraw);
  ASSERT_NE(redraw, 0u);
  testing::ScreenReader screen(40, 10);
  screen.Feed(run.output.substr(redraw));
  EXPECT_EQ(screen.Row(1), std::string(40, 'A'));
  EXPECT_EQ(screen.Row(10), std::string(39, 'J') + "#");
}

}  // namespace
}  // namespace drvn::platform
