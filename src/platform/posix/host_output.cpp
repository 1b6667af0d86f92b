// Standard output and whole-file reads on a POSIX host.
#include "platform/host_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/posix/write_all.h"

namespace drvn::platform {

bool StandardOutputIsTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

void WriteStandardOutput(std::string_view bytes) {
  // A closed pipe: nothing more to show.
  [[maybe_unused]] const int failure = posix::WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

int ReadWholeFile(std::string_view dosName, std::string& bytes) {
  std::string path;
  int error = DosError::FileNotFound;
  if (!ResolveDosName(dosName, path, &error)) return error;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return DosError::AccessDenied;
  }
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int failure = DosErrorFromErrno(errno);
      close(fd);
      return failure;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return 0;
}

}  // namespace drvn::platform
