// Runs a program as a user would (arguments, working directory, standard
// input), with standard output and error captured, or inside a
// pseudo-terminal with keys typed at it. For the end-to-end tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace drvn::testing {

struct ProcessResult {
  int exitCode = -1;  // the exit status, or 128 + signal
  std::string out;    // standard output (in a pty: everything the terminal got)
  std::string err;    // standard error (empty in a pty)
  // In a pty: how many bytes of out had arrived when each key step was sent,
  // so a test can read the screen as it stood before that key.
  std::vector<std::size_t> outAtStep;
};

struct ProcessOptions {
  std::string workingDirectory;
  std::string input;                                     // standard input's bytes (not a terminal)
  std::vector<std::pair<std::string, std::string>> env;  // added or replaced variables
  int timeoutMs = 20000;
};

inline void ApplyChildSetup(const ProcessOptions& options) {
  if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
    _exit(127);
  }
  for (const auto& [name, value] : options.env) {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

inline std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

inline int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Runs args[0] with pipes for all three standard streams.
inline ProcessResult RunProcess(std::vector<std::string> args, const ProcessOptions& options = {}) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    ApplyChildSetup(options);
    auto argv = ArgvOf(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  if (options.input.empty()) {
    close(inPipe[1]);
    inPipe[1] = -1;
  }
  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    std::vector<pollfd> fds;
    if (outOpen) fds.push_back({outPipe[0], POLLIN, 0});
    if (errOpen) fds.push_back({errPipe[0], POLLIN, 0});
    if (inPipe[1] >= 0) fds.push_back({inPipe[1], POLLOUT, 0});
    if (poll(fds.data(), fds.size(), 100) < 0) break;
    for (const auto& p : fds) {
      if (p.fd == inPipe[1] && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
        const ssize_t n = write(inPipe[1], options.input.data() + written, options.input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if (n <= 0 || written == options.input.size()) {
          close(inPipe[1]);
          inPipe[1] = -1;
        }
      } else if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[65536];
        const ssize_t n = read(p.fd, buf, sizeof buf);
        std::string& sink = p.fd == outPipe[0] ? result.out : result.err;
        if (n > 0) {
          sink.append(buf, static_cast<std::size_t>(n));
        } else {
          (p.fd == outPipe[0] ? outOpen : errOpen) = false;
        }
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
  }
  if (inPipe[1] >= 0) close(inPipe[1]);
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = DecodeStatus(status);
  return result;
}

// One step of typing at a pseudo-terminal: wait, then send the bytes.
struct KeyStep {
  int delayMs;
  std::string bytes;
};

// Runs args[0] on a pseudo-terminal of the given size with TERM set, typing
// the steps; returns everything the terminal received and the exit code.
inline ProcessResult RunInTerminal(std::vector<std::string> args, const std::vector<KeyStep>& keys,
                                   ProcessOptions options = {}, int columns = 80, int rows = 25) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    bool hasTerm = false;
    for (const auto& e : options.env) hasTerm = hasTerm || e.first == "TERM";
    if (!hasTerm) setenv("TERM", "xterm-256color", 1);
    ApplyChildSetup(options);
    auto argv = ArgvOf(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ProcessResult result;
  auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(options.timeoutMs);
  std::size_t next = 0;
  auto nextAt = start + std::chrono::milliseconds(keys.empty() ? 0 : keys[0].delayMs);
  for (;;) {
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, 10);
    if (ready > 0) {
      char buf[65536];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;  // EIO: the child has gone and the terminal closed
      result.out.append(buf, static_cast<std::size_t>(n));
    }
    const auto now = std::chrono::steady_clock::now();
    if (next < keys.size() && now >= nextAt) {
      const std::string& bytes = keys[next].bytes;
      result.outAtStep.push_back(result.out.size());
      if (!bytes.empty() && write(master, bytes.data(), bytes.size()) < 0) break;
      ++next;
      if (next < keys.size()) nextAt = now + std::chrono::milliseconds(keys[next].delayMs);
    }
    int status = 0;
    if (ready == 0 && waitpid(pid, &status, WNOHANG) == pid) {
      // Drain what is left, then report.
      for (;;) {
        pollfd q{master, POLLIN, 0};
        if (poll(&q, 1, 50) <= 0) break;
        char buf[65536];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        result.out.append(buf, static_cast<std::size_t>(n));
      }
      close(master);
      result.exitCode = DecodeStatus(status);
      return result;
    }
    if (now > deadline) {
      kill(pid, SIGKILL);
      break;
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = DecodeStatus(status);
  return result;
}

}  // namespace drvn::testing
