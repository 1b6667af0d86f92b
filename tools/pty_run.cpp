// pty_run: runs a command on a fresh pseudo-terminal (80 x 25, TERM as
// given or xterm-256color) and discards what it draws; exits with the
// command's status. The benchmark times drvn with its screen shown this way,
// at a cost of its own far below script(1)'s.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Usage: pty_run COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("pty_run: posix_openpt");
    return 2;
  }
  const char* slaveName = ptsname(master);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName, O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master);
    if (std::getenv("TERM") == nullptr) setenv("TERM", "xterm-256color", 1);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the command and its terminal are gone
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
