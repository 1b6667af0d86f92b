// What is no plain file, tried against the built program: a FIFO, a socket
// or a device where the board's files name a list (refused at once, saying
// what it is), a pipe or a device named on the command line on purpose
// (written straight to), FIFOs and devices as inputs (waited for, Ctrl-C
// ending the wait), and standard descriptors that the program was started
// without.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

const std::string PreviousList = "the list the callers saw yesterday\r\n";
const std::string PreviousDirList = "GAMES\r\n";

// A small board: C: is the directory, the list goes to RG/MISC.
class Board {
 public:
  Board() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES"));
    WriteFile(dir / "RG/DATA/GAMES.DIR", GamesDir());
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first episode", "Id Software"}));
    WriteFile(dir / "RG/MISC/TOPTEN.ASC", PreviousList);
    WriteFile(dir / "DIRS.LST", PreviousDirList);
    Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
  }
  static std::string GamesDir() {
    return DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, -1}});
  }
  void Config(std::initializer_list<std::string_view> lines) const {
    WriteFile(dir / "DRVN.CFG", DosLines(lines));
  }
  std::vector<std::string> Args(const std::vector<std::string>& parameters) const {
    std::vector<std::string> args{DRVN_BINARY, "--drive", "C=" + dir.path()};
    args.insert(args.end(), parameters.begin(), parameters.end());
    return args;
  }
  ProcessResult Run(const std::vector<std::string>& parameters, std::string keys = {},
                    const std::vector<std::string>& prefix = {}) const {
    std::vector<std::string> args = prefix;
    const auto own = Args(parameters);
    args.insert(args.end(), own.begin(), own.end());
    ProcessOptions options;
    options.workingDirectory = dir.path();
    options.input = std::move(keys);
    return RunProcess(args, options);
  }
  std::string List() const { return ReadFile(dir / "RG/MISC/TOPTEN.ASC"); }
  // The path replaced by a FIFO.
  void MakeFifo(const std::string& relative) const {
    fs::remove(dir / relative);
    ASSERT_EQ(mkfifo((dir / relative).c_str(), 0644), 0);
  }

  TempDir dir;
};

// Reads a FIFO the whole time the program runs, as an attacker waiting for
// the list would, without ever making the program's open wait: what it got.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
          char buffer[4096];
          const ssize_t n = read(fd_, buffer, sizeof buffer);
          if (n > 0) got_.append(buffer, static_cast<std::size_t>(n));
        }
      }
    });
  }
  ~FifoReader() { Stop(); }
  std::string Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      close(fd_);
    }
    return got_;
  }

 private:
  int fd_ = -1;
  volatile bool stop_ = false;
  std::string got_;
  std::thread thread_;
};

// ---------------------------------------------------------------------------
// A list whose path, from the board's files, is no plain file.

struct NotAFileCase {
  const char* name;
  const char* path;  // under the board
  const char* kind;
  bool underM;   // the DIR list file, written by the tagger
  bool readAll;  // someone reads the FIFO all along
};

TEST(ListsThatAreNoFiles, AreRefusedAtOnceSayingWhatTheyAre) {
  const NotAFileCase cases[] = {
      {"a FIFO at the list's path", "RG/MISC/TOPTEN.ASC", "a FIFO (named pipe)", false, false},
      {"a FIFO at the list's path that someone reads", "RG/MISC/TOPTEN.ASC", "a FIFO (named pipe)", false,
       true},
      {"a socket at the list's path", "RG/MISC/TOPTEN.ASC", "a socket", false, false},
      {"a FIFO at the DIR list's path under /M", "DIRS.LST", "a FIFO (named pipe)", true, false},
  };
  for (const NotAFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    const std::string path = board.dir / c.path;
    int socketFd = -1;
    if (std::strcmp(c.kind, "a socket") == 0) {
      fs::remove(path);
      socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    } else {
      board.MakeFifo(c.path);
    }
    std::optional<FifoReader> reader;
    if (c.readAll) reader.emplace(path);
    const std::vector<std::string> before = Listing(board.dir / "RG/MISC");
    const auto result = c.underM ? board.Run({"/CC:\\DRVN.CFG", "/M"}, " \r") : board.Run({"/CC:\\DRVN.CFG"});
    EXPECT_EQ(result.exitCode, 5) << result.out << result.err;
    EXPECT_NE(result.out.find("Runtime error 5"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(path + "): it is " + c.kind + ", not a plain file"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find(" wrote "), std::string::npos) << result.err;
    if (reader) {
      EXPECT_EQ(reader->Stop(), "") << "the list went to whoever reads the pipe";
    }
    EXPECT_EQ(Listing(board.dir / "RG/MISC"), before) << "no temporary file left";
    if (c.underM) {
      EXPECT_EQ(board.List(), PreviousList);
    }
    if (socketFd >= 0) close(socketFd);
  }
}

// ---------------------------------------------------------------------------
// Pipes and devices named on the command line, on purpose.

TEST(OutputsNamedOnPurpose, ArePipesAndDevicesWrittenStraightTo) {
  Board board;
  // Standard output is a pipe here: the page arrives there, after the screen.
  const auto toStdout = board.Run({"--html", "/dev/stdout", "/CC:\\DRVN.CFG"});
  ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
  EXPECT_NE(toStdout.out.find("<!DOCTYPE html>"), std::string::npos) << toStdout.out;
  EXPECT_NE(toStdout.out.find("DOOM.ZIP"), std::string::npos);

  // A FIFO whose reader comes only after the program has begun to wait.
  const std::string fifo = board.dir / "page.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string page;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int fd = open(fifo.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
      page.append(buffer, static_cast<std::size_t>(n));
    close(fd);
  });
  const auto toFifo = board.Run({"--html", fifo, "/CC:\\DRVN.CFG"});
  reader.join();
  EXPECT_EQ(toFifo.exitCode, 0) << toFifo.err;
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << page.substr(0, 100);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Listing(board.dir.path()), (std::vector<std::string>{"DIRS.LST", "DRVN.CFG", "RG", "page.fifo"}))
      << "no temporary file beside a pipe";
}

// A program started with its output into a pipe, interrupted by SIGINT once
// it has had time to reach the wait.
ProcessResult RunAndInterrupt(const std::vector<std::string>& command, const std::string& workingDirectory) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    if (chdir(workingDirectory.c_str()) != 0) _exit(127);
    std::vector<std::string> args = command;
    auto argv = ArgvOf(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  ProcessResult result;
  const auto start = std::chrono::steady_clock::now();
  bool interrupted = false;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (!interrupted && now - start > std::chrono::milliseconds(500)) {
      kill(pid, SIGINT);
      interrupted = true;
    }
    if (now - start > std::chrono::seconds(30)) {
      kill(pid, SIGKILL);  // a wait that Ctrl-C did not end
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      char buffer[65536];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      result.out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = DecodeStatus(status);
  return result;
}

// ---------------------------------------------------------------------------
// Waits that Ctrl-C ends: a FIFO nobody opens, a device that never ends.

struct WaitCase {
  const char* name;
  std::function<void(Board&)> arrange;
  std::vector<std::string> parameters;
  bool listReplaced;  // the wait comes after the list was put in place
};

TEST(WaitsCtrlCEnds, EndWith255AndLeaveNoTemporaryFile) {
  const WaitCase cases[] = {
      {"the page goes to a FIFO with no reader",
       [](Board& b) { ASSERT_EQ(mkfifo((b.dir / "page.fifo").c_str(), 0644), 0); },
       {"--html", "page.fifo", "/CC:\\DRVN.CFG"},
       true},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.arrange(board);
    const auto result = RunAndInterrupt(board.Args(c.parameters), board.dir.path());
    EXPECT_EQ(result.exitCode, 255) << result.out;
    EXPECT_NE(result.out.find("^C"), std::string::npos) << result.out;
    EXPECT_EQ(board.List() == PreviousList, !c.listReplaced);
    EXPECT_EQ(Listing(board.dir / "RG/MISC"), std::vector<std::string>{"TOPTEN.ASC"}) << "no temporary file";
  }
}

// A FIFO named for the page is held from the first look on: another user
// who swaps its name for a link while the run waits for a reader gets
// nothing written through the link; Ctrl-C still ends the wait.
TEST(WaitsCtrlCEnds, AFifoSwappedForALinkWhileItsReaderIsAwaitedIsNotFollowed) {
  Board board;
  const std::string fifo = board.dir / "page.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string precious = board.dir / "precious.txt";
  WriteFile(precious, "a file the page must never reach\n");
  std::thread swapper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    fs::remove(fifo);
    fs::create_symlink(precious, fifo);
  });
  const auto result =
      RunAndInterrupt(board.Args({"--html", "page.fifo", "/CC:\\DRVN.CFG"}), board.dir.path());
  swapper.join();
  EXPECT_EQ(result.exitCode, 255) << result.out;
  EXPECT_EQ(ReadFile(precious), "a file the page must never reach\n");
}

// The board's own files must be plain files: a FIFO there would hang the
// nightly run until another user fed it, a device would feed it endless
// bytes. Each is refused at once, named with what it is, the previous list
// kept; a failed open of the board's record files is the error report, as
// any refused open of them is, and of its text files the I/O-error stop.
TEST(BoardFilesThatAreNoPlainFiles, AreRefusedAtOnceSayingWhatTheyAre) {
  struct Case {
    const char* name;
    std::function<void(Board&)> arrange;
    int code;
    const char* shown;  // what standard output ends with
    const char* says;   // the line on standard error, after the host path
  };
  const Case cases[] = {
      {"a base's .DIR file is a FIFO", [](Board& b) { b.MakeFifo("RG/DATA/GAMES.DIR"); }, 1,
       "Problem reading GAMES.DIR.", "GAMES.DIR): it is a FIFO (named pipe), not a plain file"},
      {"EXTENDED.DAT is a FIFO", [](Board& b) { b.MakeFifo("RG/DATA/EXTENDED.DAT"); }, 1,
       "An error occurred reading EXTENDED.DAT.",
       "EXTENDED.DAT): it is a FIFO (named pipe), not a plain file"},
      {"RENEGADE.DAT is a FIFO", [](Board& b) { b.MakeFifo("RG/RENEGADE.DAT"); }, 1,
       "An error occurred reading RENEGADE.DAT.",
       "RENEGADE.DAT): it is a FIFO (named pipe), not a plain file"},
      {"the DIR list file is a FIFO", [](Board& b) { b.MakeFifo("DIRS.LST"); }, 5,
       "Runtime error 5: access denied (C:\\DIRS.LST)",
       "DIRS.LST): it is a FIFO (named pipe), not a plain file"},
      {"the header is /dev/zero, a line that never ends",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTEN", "\\dev\\zero", "", "10", "C:\\DIRS.LST"});
       },
       5, "Runtime error 5: access denied (\\dev\\zero)",
       "(/dev/zero): it is a character device, not a plain file"},
      {"the footer is a FIFO",
       [](Board& b) {
         b.MakeFifo("FOOT.ASC");
         b.Config({"C:\\RG\\", "TOPTEN", "", "C:\\FOOT.ASC", "10", "C:\\DIRS.LST"});
       },
       5, "Runtime error 5: access denied (C:\\FOOT.ASC)",
       "FOOT.ASC): it is a FIFO (named pipe), not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.arrange(board);
    const auto result = board.Run({"/CC:\\DRVN.CFG"});
    EXPECT_EQ(result.exitCode, c.code) << result.out << result.err;
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(board.List(), PreviousList);
    EXPECT_EQ(Listing(board.dir / "RG/MISC"), std::vector<std::string>{"TOPTEN.ASC"}) << "no temporary file";
  }
}

// ---------------------------------------------------------------------------
// Standard descriptors the program was started without: each is the null
// device, never the first file the program opens (RENEGADE.DAT read as the
// keys, the screen written into the list).

TEST(ClosedStandardDescriptors, AreTheNullDevice) {
  struct Case {
    const char* name;
    const char* redirection;  // for the shell that starts the program
    std::vector<std::string> parameters;
  };
  const Case cases[] = {
      {"no standard input, with the tagger", "<&-", {"/CC:\\DRVN.CFG", "/M"}},
      {"no standard output", ">&-", {"/CC:\\DRVN.CFG"}},
      {"no standard error", "2>&-", {"/CC:\\DRVN.CFG"}},
      {"none of the three", "<&- >&- 2>&-", {"/CC:\\DRVN.CFG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As the run is with each descriptor the null device.
    Board expected;
    const std::string nulls = std::regex_replace(std::string(c.redirection), std::regex("&-"), "/dev/null");
    const auto wanted = expected.Run(c.parameters, {}, {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + nulls});
    Board board;
    const auto result =
        board.Run(c.parameters, {}, {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirection});
    EXPECT_EQ(result.exitCode, wanted.exitCode) << result.out << result.err;
    EXPECT_EQ(result.out, wanted.out);
    EXPECT_TRUE(board.List() == expected.List())
        << "the list is " << board.List().size() << " bytes, not " << expected.List().size();
    EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), ReadFile(expected.dir / "DIRS.LST"));
    EXPECT_EQ(ReadFile(board.dir / "RG/RENEGADE.DAT"), ReadFile(expected.dir / "RG/RENEGADE.DAT"));
  }
}

}  // namespace
}  // namespace drvn::testing
