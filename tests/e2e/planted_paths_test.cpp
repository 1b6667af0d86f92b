// Another user of the machine against the superuser's nightly run, tried
// against the built program: the other user (nobody, uid 65534) plants
// links, FIFOs, devices and files of their own in directories that every
// user may write (mode 1777), swaps them while the run goes on and holds
// locks on what they may read. The run, made as the superuser, must never
// write through a planted name into a file or a directory of the
// superuser's, never read a planted file into the list, never wait on a
// planted FIFO or device, and never stall on the other user's lock. Each
// case plants as the other user (the files are theirs from their making),
// runs the program, and checks its exit code, that standard error names
// what it refused and whose it is, and that the superuser's files keep
// their bytes, modes and owners and its private directory its names.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"
#include "support/sqlite_query.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Other = 65534;  // nobody: the user who plants
constexpr uid_t Root = 0;

const std::string PreviousList = "the list the callers saw yesterday\r\n";
const std::string Secret = "the superuser's own private file\n";
const char* const SetPriv = "/usr/bin/setpriv";

// ---------------------------------------------------------------------------
// What a file is, as a test compares it before and after a run.

struct Facts {
  bool exists = false;
  mode_t mode = 0;  // the type and the permission bits
  uid_t owner = 0;
  gid_t group = 0;
  std::string content;        // a plain file's bytes, a link's target
  std::int64_t modified = 0;  // nanoseconds
  bool operator==(const Facts&) const = default;
};

void PrintTo(const Facts& facts, std::ostream* out) {
  if (!facts.exists) {
    *out << "(not there)";
    return;
  }
  *out << "mode " << std::oct << facts.mode << std::dec << ", owner " << facts.owner << ":" << facts.group
       << ", " << facts.content.size() << " bytes";
}

Facts FactsOf(const std::string& path) {
  Facts facts;
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return facts;
  facts.exists = true;
  facts.mode = info.st_mode;
  facts.owner = info.st_uid;
  facts.group = info.st_gid;
  facts.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  if (S_ISREG(info.st_mode)) facts.content = ReadFile(path);
  if (S_ISLNK(info.st_mode)) {
    // A name that another process flips may be a plain file again by now.
    std::error_code flipped;
    facts.content = fs::read_symlink(path, flipped).string();
  }
  return facts;
}

// Every name under a directory with its facts.
std::map<std::string, Facts> TreeOf(const std::string& directory) {
  std::map<std::string, Facts> tree;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(directory, ignored)) {
    tree[entry.path().lexically_relative(directory).string()] = FactsOf(entry.path().string());
  }
  return tree;
}

void ExpectSameTree(const std::map<std::string, Facts>& before, const std::map<std::string, Facts>& after,
                    const std::string& where) {
  for (const auto& [name, facts] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      ADD_FAILURE() << where << "/" << name << " vanished";
    } else if (!(now->second == facts)) {
      ADD_FAILURE() << where << "/" << name << " was changed: " << ::testing::PrintToString(facts)
                    << " before, " << ::testing::PrintToString(now->second) << " after";
    }
  }
  for (const auto& entry : after) {
    if (before.count(entry.first) == 0) ADD_FAILURE() << where << "/" << entry.first << " appeared";
  }
}

// Standard error names the planted path and, where the other user's
// owning it is why it is refused, whose it is.
void ExpectNamed(const ProcessResult& result, const std::string& path, bool owner) {
  EXPECT_NE(result.err.find(path), std::string::npos) << "the path is named: " << result.err;
  if (owner) {
    EXPECT_TRUE(result.err.find("uid " + std::to_string(Other)) != std::string::npos ||
                result.err.find("nobody") != std::string::npos)
        << "the other user is named as its owner: " << result.err;
  }
}

// ---------------------------------------------------------------------------
// The other user.

// Takes this process over to the other user for good: uid and gid 65534,
// no other groups.
bool BecomeOther() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(Other, Other, Other) == 0 &&
         ::setresuid(Other, Other, Other) == 0;
}

// Runs the action in a child process of the other user's: what it plants
// is theirs from its making (a link the superuser made and gave away after
// would be the superuser's for a moment). True when it succeeded. The
// action runs after a fork and makes only system calls.
bool AsOther(const std::function<bool()>& action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(BecomeOther() && action() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A process of the other user's that goes on while the test runs the
// program (flipping a name, holding a lock), killed when the test is done
// with it. Its body writes one byte to `ready` once it has begun: '1' when
// all is in place, anything else when it could not be.
class OthersProcess {
 public:
  explicit OthersProcess(const std::function<void(int ready)>& body) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ends[0]);
      if (!BecomeOther()) {
        [[maybe_unused]] const ssize_t said = ::write(ends[1], "0", 1);
        ::_exit(1);
      }
      body(ends[1]);
      ::_exit(0);
    }
    ::close(ends[1]);
    ready_ = ends[0];
  }
  ~OthersProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (ready_ >= 0) ::close(ready_);
  }
  OthersProcess(const OthersProcess&) = delete;
  OthersProcess& operator=(const OthersProcess&) = delete;

  // True once the body said that all is in place (within 20 s).
  bool Ready() const {
    if (pid_ <= 0 || ready_ < 0) return false;
    pollfd p{ready_, POLLIN, 0};
    char said = 0;
    return ::poll(&p, 1, 20000) > 0 && ::read(ready_, &said, 1) == 1 && said == '1';
  }

 private:
  pid_t pid_ = -1;
  int ready_ = -1;
};

// The plants, made as the other user.
bool PlantLink(const std::string& at, const std::string& to) {
  return AsOther([&] { return ::symlink(to.c_str(), at.c_str()) == 0; });
}

bool PlantFile(const std::string& at, const std::string& bytes, mode_t mode) {
  return AsOther([&] {
    const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::fchmod(fd, mode) == 0 && ::close(fd) == 0 && written;
  });
}

bool PlantFifo(const std::string& at) {
  return AsOther([&] { return ::mkfifo(at.c_str(), 0644) == 0; });
}

bool PlantDirectory(const std::string& at) {
  return AsOther([&] { return ::mkdir(at.c_str(), 0755) == 0; });
}

// ---------------------------------------------------------------------------
// The kernel's own guards in sticky directories (fs.protected_symlinks,
// protected_regular, protected_fifos) refuse some of these plants before the
// program sees them, which would hide a fault of its own: it must refuse
// them by its own rule, whatever the system's setting. They are turned off
// while a case runs, where the superuser may, and put back after; a lock
// file keeps two test programs at once from saving each other's values.

class KernelGuardsOff {
 public:
  KernelGuardsOff() {
    const std::string lockPath = (fs::temp_directory_path() / "drvn-e2e-kernel-guards.lock").string();
    lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
      why_ = "cannot lock " + lockPath;
      return;
    }
    for (const char* guard : {"protected_symlinks", "protected_regular", "protected_fifos"}) {
      const std::string path = std::string("/proc/sys/fs/") + guard;
      const std::string value = ReadFile(path);
      if (value.empty() || value == "0\n") continue;  // not in this kernel, or off
      if (!Set(path, "0\n")) {
        why_ = std::string("fs.") + guard + " is on and cannot be turned off here";
        return;
      }
      saved_.emplace_back(path, value);
    }
    off_ = true;
  }
  ~KernelGuardsOff() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Set(it->first, it->second);
    if (lock_ >= 0) ::close(lock_);
  }
  KernelGuardsOff(const KernelGuardsOff&) = delete;
  KernelGuardsOff& operator=(const KernelGuardsOff&) = delete;

  bool off() const { return off_; }
  const std::string& why() const { return why_; }

 private:
  static bool Set(const std::string& path, const std::string& value) {
    std::ofstream out(path);
    out << value;
    out.close();
    return !out.fail() && ReadFile(path) == value;
  }

  int lock_ = -1;
  bool off_ = false;
  std::string why_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

// ---------------------------------------------------------------------------
// The board.

// A small board of the superuser's: RENEGADE.DAT's data path C:\RG\DATA\ and
// misc path C:\RG\MISC\ (where the list goes), SHARED (mode 1777, the
// superuser's) for the other user's plants, and ROOTONLY (mode 0700) with
// the superuser's private files (0600) that planted links lead to: a text
// and a .DIR file of a base no caller may see.
class PlantedBoard {
 public:
  PlantedBoard() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES"));
    WriteFile(dir / "RG/DATA/GAMES.DIR",
              DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, -1}}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first episode", "Id Software"}));
    WriteFile(dir / "RG/MISC/TOPTEN.ASC", PreviousList);
    WriteFile(dir / "DIRS.LST", DosLines({"GAMES"}));
    WriteFile(dir / "ROOTONLY/SECRET.TXT", Secret);
    WriteFile(dir / "ROOTONLY/SECRET.DIR",
              DirFileBytes({{"SECRET.ZIP", "The superuser's own files", 99, -1}}));
    fs::create_directories(dir / "SHARED");
    Config("");
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    }
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(dir / "SHARED", fs::perms(01777));
    fs::permissions(dir / "ROOTONLY", fs::perms(0700));
    fs::permissions(dir / "ROOTONLY/SECRET.TXT", fs::perms(0600));
    fs::permissions(dir / "ROOTONLY/SECRET.DIR", fs::perms(0600));
  }
  PlantedBoard(const PlantedBoard&) = delete;
  PlantedBoard& operator=(const PlantedBoard&) = delete;

  // The configuration, with the header (a DOS name; empty for the built-in
  // one) on its line 3.
  void Config(std::string_view header) const {
    WriteFile(dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", header, "", "10", "C:\\DIRS.LST"}));
    fs::permissions(dir / "DRVN.CFG", fs::perms(0644));
  }

  ProcessResult Run(const std::vector<std::string>& parameters,
                    const std::vector<std::string>& prefix = {}) const {
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {DRVN_BINARY, "--drive", "C=" + dir.path()});
    args.insert(args.end(), parameters.begin(), parameters.end());
    args.push_back("/CC:\\DRVN.CFG");
    ProcessOptions options;
    options.workingDirectory = dir.path();
    options.timeoutMs = 20000;  // a run that waits on a plant is killed, and fails
    return RunProcess(args, options);
  }

  std::string List() const { return ReadFile(dir / "RG/MISC/TOPTEN.ASC"); }
  std::string Victim() const { return dir / "ROOTONLY/SECRET.TXT"; }
  std::map<std::string, Facts> RootOnly() const { return TreeOf(dir / "ROOTONLY"); }

  TempDir dir;
};

// The list a run of an untouched board writes: the built-in header, the
// table of its two files, no footer.
std::string BuiltInHeaderList() {
  PlantedBoard board;
  const auto result = board.Run({});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  return board.List();
}

bool JsonAvailable() {
  const auto result = RunProcess({DRVN_BINARY, "--json", "/dev/null"});
  return result.err.find("without JSON support") == std::string::npos;
}

const int Hung = 128 + SIGKILL;  // what RunProcess gives for a run it killed at its time limit

// Every case runs as the superuser with the kernel's guards off; skipped
// where that, or the other user, cannot be had.
class PlantedPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != Root) GTEST_SKIP() << "only the superuser can be attacked here by another user";
    if (!Exists(SetPriv)) GTEST_SKIP() << SetPriv << " is not there to run as another user";
    guards_.emplace();
    if (!guards_->off()) GTEST_SKIP() << guards_->why();
    const PlantedBoard board;
    const auto probe =
        RunProcess({SetPriv, "--reuid=" + std::to_string(Other), "--regid=" + std::to_string(Other),
                    "--clear-groups", "/bin/cat", board.dir / "RG/RENEGADE.DAT"});
    if (probe.exitCode != 0) GTEST_SKIP() << "the other user cannot reach the board here";
  }

 private:
  std::optional<KernelGuardsOff> guards_;
};

// ---------------------------------------------------------------------------
// A FIFO of the other user's named for the page: while the run waits for
// its reader the other user swaps it for a link to the superuser's private
// file. Nothing is written through the link; the run either refuses the
// FIFO (5) or waits until Ctrl-C (255).

// A run started in the background, its standard output and error into files.
struct Background {
  pid_t pid = -1;
  std::string out;
  std::string err;
};

Background Launch(const std::vector<std::string>& command, const std::string& workingDirectory,
                  const TempDir& outputs) {
  Background run{-1, outputs / "run.out", outputs / "run.err"};
  run.pid = ::fork();
  if (run.pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (::chdir(workingDirectory.c_str()) != 0) ::_exit(127);
    std::vector<std::string> args = command;
    auto argv = ArgvOf(args);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return run;
}

// Its exit code, once it ends, killed (and 128 + SIGKILL) where it has not
// within the time.
int Finish(const Background& run, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (::waitpid(run.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(run.pid, SIGKILL);
      ::waitpid(run.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return DecodeStatus(status);
}

TEST_F(PlantedPaths, AFifoSwappedForALinkWhileItsReaderIsAwaitedLeadsNowhere) {
  PlantedBoard board;
  const std::string page = board.dir / "SHARED/top.html";
  ASSERT_TRUE(PlantFifo(page));
  const auto before = board.RootOnly();
  TempDir outputs;
  const Background run =
      Launch({DRVN_BINARY, "--drive", "C=" + board.dir.path(), "--html", page, "/CC:\\DRVN.CFG"},
             board.dir.path(), outputs);
  // Time for the run to write the list and reach the page; then the swap,
  // then Ctrl-C for a run still waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(AsOther(
      [&] { return ::unlink(page.c_str()) == 0 && ::symlink(board.Victim().c_str(), page.c_str()) == 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ::kill(run.pid, SIGINT);
  const int exitCode = Finish(run, 20000);
  ProcessResult result{exitCode, ReadFile(run.out), ReadFile(run.err), {}};
  EXPECT_TRUE(exitCode == 5 || exitCode == 255) << exitCode << "\n" << result.out << result.err;
  if (exitCode == 5) ExpectNamed(result, page, /*owner=*/true);
  ExpectSameTree(before, board.RootOnly(), "ROOTONLY");
  EXPECT_TRUE(fs::is_symlink(page)) << "the other user's link stays theirs";
}

// ---------------------------------------------------------------------------
// A history named in the shared directory that the other user got
// to first: a link of theirs, an empty file of theirs, or a -wal of theirs
// beside the superuser's good history. The list is written, nothing is
// stored, the run ends with 9 and standard error names the planted file and
// its owner; nothing is made where a link leads, and the planted file stays
// as it was.

struct PlantedHistoryCase {
  const char* name;
  std::function<bool(const PlantedBoard&, const std::string& history)> plant;
  std::string planted;  // the name under SHARED that the run refuses
  bool firstRun;        // a run of the superuser's made the history before the plant
};

// The runs a history holds, read through a connection that may not write
// the database (its journals it may still make).
std::string StoredRuns(const std::string& history) {
  sqlite3* db = nullptr;
  std::string runs = "error";
  if (sqlite3_open_v2(history.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM runs", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
      runs = std::to_string(sqlite3_column_int64(count, 0));
    }
    sqlite3_finalize(count);
  }
  sqlite3_close(db);
  return runs;
}

// Leaves the history whole in its own file: its write-ahead log written
// back into it and gone with the last connection.
bool Checkpoint(const std::string& history) {
  const bool done = Query(history, "PRAGMA wal_checkpoint(TRUNCATE)").rfind("0|", 0) == 0;
  return done && !Exists(history + "-wal") && !Exists(history + "-shm");
}

TEST_F(PlantedPaths, AHistoryTheOtherUserPlantedIsRefusedWith9) {
  const std::vector<std::string> devNullFiles{"/dev/null-journal", "/dev/null-wal", "/dev/null-shm"};
  const PlantedHistoryCase cases[] = {
      {"a link to a new name in the superuser's private directory",
       [](const PlantedBoard& b, const std::string& h) { return PlantLink(h, b.dir / "ROOTONLY/counts.db"); },
       "counts.db", false},
      {"a link to /dev/null",
       [](const PlantedBoard&, const std::string& h) { return PlantLink(h, "/dev/null"); }, "counts.db",
       false},
      {"an empty file planted ahead at the history's name",
       [](const PlantedBoard&, const std::string& h) { return PlantFile(h, "", 0666); }, "counts.db", false},
      {"a -wal planted beside the superuser's good history",
       [](const PlantedBoard&, const std::string& h) {
         return Checkpoint(h) && PlantFile(h + "-wal", "", 0666);
       },
       "counts.db-wal", true},
  };
  const std::string expectedList = BuiltInHeaderList();
  for (const PlantedHistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantedBoard board;
    const std::string history = board.dir / "SHARED/counts.db";
    if (c.firstRun) {
      const auto first = board.Run({"--history", history});
      ASSERT_EQ(first.exitCode, 0) << first.err;
      ASSERT_EQ(StoredRuns(history), "1");
      WriteFile(board.dir / "RG/MISC/TOPTEN.ASC", PreviousList);
    }
    std::vector<bool> devNullBefore;
    for (const auto& name : devNullFiles) devNullBefore.push_back(Exists(name));
    ASSERT_TRUE(c.plant(board, history));
    const std::string planted = board.dir / ("SHARED/" + c.planted);
    const Facts plantedBefore = FactsOf(planted);
    const auto sharedBefore = TreeOf(board.dir / "SHARED");
    const auto rootOnlyBefore = board.RootOnly();

    const auto result = board.Run({"--history", history});
    EXPECT_EQ(result.exitCode, 9) << result.out << result.err;
    EXPECT_EQ(result.out.find("Runtime error"), std::string::npos) << result.out;
    ExpectNamed(result, planted, /*owner=*/true);
    EXPECT_TRUE(board.List() == expectedList) << "the list is written all the same: " << board.List();
    EXPECT_EQ(FactsOf(planted), plantedBefore) << "the planted file is left as it was";
    ExpectSameTree(sharedBefore, TreeOf(board.dir / "SHARED"), "SHARED");
    ExpectSameTree(rootOnlyBefore, board.RootOnly(), "ROOTONLY");
    for (std::size_t i = 0; i < devNullFiles.size(); ++i) {
      if (!devNullBefore[i] && Exists(devNullFiles[i])) {
        ADD_FAILURE() << devNullFiles[i] << " was made by the run";
        fs::remove(devNullFiles[i]);  // not left on the machine
      }
    }
    if (c.firstRun) {
      EXPECT_EQ(StoredRuns(history), "1") << "the history's runs are as they were";
    }
  }
}

// The history's files are the running user's alone: after a first run
// in the shared directory, the database, its -wal and its -shm are the
// superuser's, mode 0600, and the other user can open none of them (so
// cannot lock the -shm and stall the next run, nor read the counts).
TEST_F(PlantedPaths, TheHistorysFilesAreTheRunningUsersAlone) {
  PlantedBoard board;
  const std::string history = board.dir / "SHARED/counts.db";
  const auto result = board.Run({"--history", history});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const std::string& file : {history, history + "-wal", history + "-shm"}) {
    SCOPED_TRACE(file);
    const Facts facts = FactsOf(file);
    ASSERT_TRUE(facts.exists);
    EXPECT_TRUE(S_ISREG(facts.mode));
    EXPECT_EQ(facts.owner, Root);
    EXPECT_EQ(facts.mode & 07777, 0600u);
    EXPECT_TRUE(AsOther([&] {
      const int reading = ::open(file.c_str(), O_RDONLY);
      const int writing = ::open(file.c_str(), O_RDWR);
      return reading < 0 && writing < 0;
    })) << "the other user opened it";
  }
}

// ---------------------------------------------------------------------------
// A list whose directory is the other user's doing: --output under a
// link of theirs (to the superuser's private directory), stopped with 5 and
// nothing made there; and the case-blind match of RENEGADE.DAT's misc path
// in a board directory every user may write, which holds the superuser's
// misc/ and the other user's MISC/: the list goes into the superuser's,
// though the other's has the exact case.

TEST_F(PlantedPaths, AListGoesIntoNoDirectoryOfTheOtherUsers) {
  struct Case {
    const char* name;
    std::function<bool(const PlantedBoard&)> plant;
    std::string output;  // --output's path under the board, or nothing
    int exitCode;
    std::string refused;    // the planted name the run refuses, under the board
    std::string listPath;   // where the new list is, under the board; empty: none is written
    std::string untouched;  // a directory of the other user's that must stay empty
  };
  const Case cases[] = {
      {"--output under a link of the other user's to the superuser's private directory",
       [](const PlantedBoard& b) { return PlantLink(b.dir / "SHARED/out", b.dir / "ROOTONLY"); },
       "SHARED/out/TOPTEN.ASC", 5, "SHARED/out", "", ""},
      {"the misc path matched without regard to case in a directory all may write",
       [](const PlantedBoard& b) {
         fs::rename(b.dir / "RG/MISC", b.dir / "RG/misc");
         fs::permissions(b.dir / "RG", fs::perms(01777));
         return PlantDirectory(b.dir / "RG/MISC");
       },
       "", 0, "", "RG/misc/TOPTEN.ASC", "RG/MISC"},
  };
  const std::string expectedList = BuiltInHeaderList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantedBoard board;
    ASSERT_TRUE(c.plant(board));
    const auto rootOnlyBefore = board.RootOnly();
    const auto result =
        board.Run(c.output.empty() ? std::vector<std::string>{}
                                   : std::vector<std::string>{"--output", board.dir / c.output});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    ExpectSameTree(rootOnlyBefore, board.RootOnly(), "ROOTONLY");
    if (!c.refused.empty()) {
      ExpectNamed(result, board.dir / c.refused, /*owner=*/true);
      EXPECT_TRUE(fs::is_symlink(board.dir / c.refused));
      EXPECT_EQ(board.List(), PreviousList);
    }
    if (!c.listPath.empty()) {
      EXPECT_TRUE(ReadFile(board.dir / c.listPath) == expectedList)
          << c.listPath << " holds " << ReadFile(board.dir / c.listPath);
    }
    if (!c.untouched.empty()) {
      EXPECT_EQ(Listing(board.dir / c.untouched), std::vector<std::string>{}) << c.untouched << " got a file";
    }
  }
}

// ---------------------------------------------------------------------------
// The board's inputs planted by the other user in the data directory,
// which every user may write here. A header that is a link of theirs to the
// superuser's private file, or a file of theirs, is not copied into the list
// (a warning names it; the built-in header is used, exit 0); a header that
// is a FIFO or a device ends the run at once, the list as it was (or, where
// the other user's owning it is what the run refuses it for, is passed over
// for the built-in header as their file is); a .DIR file that is a link of
// theirs to the superuser's private base stops the run with the error report.

// How a run with a planted input ends.
enum class End {
  BuiltInHeader,  // exit 0, the list written with the built-in header, a warning that says so
  Stopped,        // the exit code given (-1: any but 0), the list as it was
  EitherOfThem,   // one of the two, at once
};

TEST_F(PlantedPaths, InputsOfTheOtherUsersAreNeitherReadNorWaitedFor) {
  struct Case {
    const char* name;
    std::function<bool(const PlantedBoard&)> plant;
    bool optional;        // a plant that some systems cannot make (a device node in a container)
    bool header;          // line 3 of the configuration names C:\RG\DATA\HEAD.ANS
    std::string planted;  // under the board
    End end;
    int stopCode;       // for a run that stops: -1 any but 0
    bool namesOwner;    // the other user's owning it is the reason, and is named
    const char* shown;  // on standard output when the run stops, or nothing
  };
  const Case cases[] = {
      {"a link of the other user's to the superuser's private file at the header",
       [](const PlantedBoard& b) { return PlantLink(b.dir / "RG/DATA/HEAD.ANS", b.Victim()); }, false, true,
       "RG/DATA/HEAD.ANS", End::BuiltInHeader, 0, true, nullptr},
      {"a header file of the other user's",
       [](const PlantedBoard& b) {
         return PlantFile(b.dir / "RG/DATA/HEAD.ANS", DosLines({"|12the other user's own header"}), 0644);
       },
       false, true, "RG/DATA/HEAD.ANS", End::BuiltInHeader, 0, true, nullptr},
      {"a FIFO of the other user's at the header",
       [](const PlantedBoard& b) { return PlantFifo(b.dir / "RG/DATA/HEAD.ANS"); }, false, true,
       "RG/DATA/HEAD.ANS", End::EitherOfThem, -1, false, nullptr},
      {"a link of the other user's to /dev/zero at the header",
       [](const PlantedBoard& b) { return PlantLink(b.dir / "RG/DATA/HEAD.ANS", "/dev/zero"); }, false, true,
       "RG/DATA/HEAD.ANS", End::EitherOfThem, -1, true, nullptr},
      {"a device node of the other user's (the zero device) at the header",
       [](const PlantedBoard& b) {
         const std::string at = b.dir / "RG/DATA/HEAD.ANS";
         return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0 &&
                ::lchown(at.c_str(), Other, Other) == 0;
       },
       true, true, "RG/DATA/HEAD.ANS", End::EitherOfThem, -1, false, nullptr},
      {"a link of the other user's to the superuser's private base at the .DIR file",
       [](const PlantedBoard& b) {
         fs::remove(b.dir / "RG/DATA/GAMES.DIR");
         return PlantLink(b.dir / "RG/DATA/GAMES.DIR", b.dir / "ROOTONLY/SECRET.DIR");
       },
       false, false, "RG/DATA/GAMES.DIR", End::Stopped, 1, true, "Problem reading GAMES.DIR."},
  };
  const std::string expectedList = BuiltInHeaderList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantedBoard board;
    fs::permissions(board.dir / "RG/DATA", fs::perms(01777));
    if (c.header) board.Config("C:\\RG\\DATA\\HEAD.ANS");
    if (!c.plant(board)) {
      ASSERT_TRUE(c.optional) << "the plant could not be made";
      std::cout << "not tried, the plant cannot be made here: " << c.name << "\n";
      continue;
    }
    const std::string planted = board.dir / c.planted;
    const Facts plantedBefore = FactsOf(planted);
    const auto rootOnlyBefore = board.RootOnly();

    const auto result = board.Run({});
    ASSERT_NE(result.exitCode, Hung) << "the run waited on the plant";
    const bool builtIn = c.end == End::BuiltInHeader || (c.end == End::EitherOfThem && result.exitCode == 0);
    // Passed over for its owner, it is named with them.
    ExpectNamed(result, planted, c.namesOwner || builtIn);
    const std::string list = board.List();
    EXPECT_EQ(list.find(Secret.substr(0, Secret.size() - 1)), std::string::npos) << "the secret was copied";
    EXPECT_EQ(list.find("SECRET.ZIP"), std::string::npos) << "the private base was listed";
    if (builtIn) {
      EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
      EXPECT_NE(result.err.find("the built-in header is used"), std::string::npos) << result.err;
      EXPECT_TRUE(list == expectedList) << "the list is not the built-in header's: " << list;
    } else {
      if (c.stopCode >= 0) {
        EXPECT_EQ(result.exitCode, c.stopCode) << result.out << result.err;
      } else {
        EXPECT_NE(result.exitCode, 0) << result.out << result.err;
      }
      if (c.shown != nullptr) {
        EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
      }
      EXPECT_EQ(list, PreviousList) << "the list is left as it was";
    }
    EXPECT_EQ(FactsOf(planted), plantedBefore);
    ExpectSameTree(rootOnlyBefore, board.RootOnly(), "ROOTONLY");
  }
}

// The other user's SCHEME.DAT and FBASES.DAT where others may write: neither
// is read, each is warned of, and the run still writes its list and page,
// in the default colours, naming no base's password.
TEST_F(PlantedPaths, TheOtherUsersSchemeAndBaseFileAreWarnedOfAndPassedOver) {
  PlantedBoard board;
  fs::permissions(board.dir / "RG/DATA", fs::perms(01777));
  const std::string bases = board.dir / "RG/DATA/FBASES.DAT";
  const std::string basesBytes = ReadFile(bases);
  fs::remove(bases);
  ASSERT_TRUE(PlantFile(bases, basesBytes, 0644));
  const std::string scheme = board.dir / "RG/DATA/SCHEME.DAT";
  ASSERT_TRUE(PlantFile(scheme, std::string(1024, '\x4F'), 0644));
  const auto result = board.Run({"--html", board.dir / "RG/MISC/PAGE.HTML"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  ExpectNamed(result, scheme, true);
  ExpectNamed(result, bases, true);
  EXPECT_NE(result.err.find("the default colours are used"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("which bases have a password or an access rule is not known"), std::string::npos)
      << result.err;
  EXPECT_NE(board.List().find("DOOM.ZIP"), std::string::npos) << board.List();
  EXPECT_TRUE(fs::exists(board.dir / "RG/MISC/PAGE.HTML"));
}

// ---------------------------------------------------------------------------
// The sysop's own link at the list (the superuser's, so followed) leads
// to x in a directory the other user may write, and the other user flips x
// all along between a plain file of their own and a link to the superuser's
// private file. Whatever x is when the run looks and when it writes, the
// private file is never written, never cut short: the run writes the file
// it checked or stops. Once with the list replaced by a rename, once
// rewritten in place.

void FlipBehindTheSysopsLink(const PlantedBoard& board, const std::string& shared,
                             const std::vector<std::string>& prefix) {
  const std::string x = shared + "/x";
  const std::string victim = board.Victim();
  fs::remove(board.dir / "RG/MISC/TOPTEN.ASC");
  fs::create_symlink(x, board.dir / "RG/MISC/TOPTEN.ASC");  // the sysop's own link
  const auto rootOnlyBefore = board.RootOnly();
  // Each state is put in place by one rename of a name made just before,
  // so that x is as long a plain file as it is a link.
  OthersProcess flipper([&](int ready) {
    const std::string plain = shared + "/x.plain";  // the other user's own file, linked to x in turn
    const std::string next = shared + "/x.next";
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    const char text[] = "the other user's own file\r\n";
    const bool made =
        fd >= 0 && ::write(fd, text, sizeof text - 1) == sizeof text - 1 && ::fchmod(fd, 0666) == 0;
    if (fd >= 0) ::close(fd);
    [[maybe_unused]] const ssize_t said = ::write(ready, made ? "1" : "0", 1);
    for (;;) {
      ::unlink(next.c_str());
      if (::link(plain.c_str(), next.c_str()) == 0) ::rename(next.c_str(), x.c_str());
      ::unlink(next.c_str());
      if (::symlink(victim.c_str(), next.c_str()) == 0) ::rename(next.c_str(), x.c_str());
    }
  });
  ASSERT_TRUE(flipper.Ready());
  std::map<int, int> ends;  // exit code: how many runs
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // A list that a run put in place is the superuser's: the other user may
    // not rename over it in a sticky directory, so it goes before each run.
    const Facts current = FactsOf(x);
    if (current.exists && current.owner == Root) fs::remove(x);
    const auto result = board.Run({}, prefix);
    ASSERT_NE(result.exitCode, Hung) << result.out << result.err;
    ++ends[result.exitCode];
    ExpectSameTree(rootOnlyBefore, board.RootOnly(), "ROOTONLY");
    if (::testing::Test::HasFailure()) break;
  }
  for (const auto& [code, runs] : ends) std::cout << runs << " runs ended with " << code << "\n";
}

TEST_F(PlantedPaths, AFlippedNameBehindTheSysopsLinkNeverLeadsTheListToTheVictim) {
  PlantedBoard board;
  FlipBehindTheSysopsLink(board, board.dir / "SHARED", {});
}

// In place: the superuser's run, without the power to override permissions
// (as on a mount that squashes the superuser), in a directory where only
// the other user's group may make names (owned by a third user, mode 1771),
// so that no temporary file can be made beside x and x is rewritten in
// place, while the other user still flips it.
TEST_F(PlantedPaths, AFlippedNameBehindTheSysopsLinkNeverLeadsAnInPlaceRewriteToTheVictim) {
  PlantedBoard board;
  const std::string shared = board.dir / "GROUPSHARED";
  fs::create_directories(shared);
  ASSERT_EQ(::chown(shared.c_str(), Other - 1, Other), 0);
  fs::permissions(shared, fs::perms(01771));
  const std::vector<std::string> restricted{SetPriv, "--bounding-set=-dac_override"};
  // The arrangement rewrites x in place, where x is a plain file of the
  // other user's: else the runs below would be no rewrites in place.
  ASSERT_TRUE(PlantFile(shared + "/x", "the other user's own file\r\n", 0666));
  fs::remove(board.dir / "RG/MISC/TOPTEN.ASC");
  fs::create_symlink(shared + "/x", board.dir / "RG/MISC/TOPTEN.ASC");
  const auto probe = board.Run({}, restricted);
  if (probe.exitCode != 0 || probe.err.find("rewritten in place") == std::string::npos)
    GTEST_SKIP() << "cannot arrange a rewrite in place here: " << probe.err;
  ASSERT_EQ(::unlink((shared + "/x").c_str()), 0);
  FlipBehindTheSysopsLink(board, shared, restricted);
}

// ---------------------------------------------------------------------------
// The list rewritten in place (its directory may not be changed: made
// immutable) while the other user, who may only read the list, holds
// flock(LOCK_EX) and an fcntl read lock on it: the run still writes its
// list and ends with 0, long before its 30 s wait for a lock would end.

// The immutable flag on a directory (chattr +i), taken off again at the end.
class Immutable {
 public:
  explicit Immutable(const std::string& directory) {
    fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return;
    flags |= FS_IMMUTABLE_FL;
    set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ~Immutable() {
    int flags = 0;
    if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool set() const { return set_; }

 private:
  int fd_ = -1;
  bool set_ = false;
};

TEST_F(PlantedPaths, TheOtherUsersLocksOnTheListDoNotStallAnInPlaceRewrite) {
  PlantedBoard board;
  const std::string expectedList = BuiltInHeaderList();
  const std::string list = board.dir / "RG/MISC/TOPTEN.ASC";
  const Immutable fixed(board.dir / "RG/MISC");
  if (!fixed.set()) GTEST_SKIP() << "cannot make a directory immutable here";
  OthersProcess locker([&](int ready) {
    const int fd = ::open(list.c_str(), O_RDONLY);
    struct flock range {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::fcntl(fd, F_SETLK, &range) == 0;
    [[maybe_unused]] const ssize_t said = ::write(ready, held ? "1" : "0", 1);
    for (;;) ::pause();
  });
  ASSERT_TRUE(locker.Ready()) << "the other user could not lock the list";
  const auto result = board.Run({});
  ASSERT_NE(result.exitCode, Hung) << "the run waited for the other user's lock";
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.err.find("rewritten in place"), std::string::npos) << result.err;
  EXPECT_TRUE(board.List() == expectedList) << board.List();
  EXPECT_EQ(Listing(board.dir / "RG/MISC"), std::vector<std::string>{"TOPTEN.ASC"});
}

// ---------------------------------------------------------------------------
// What the run may write it still writes: a file open to all
// (mode 0666) that the other user planted at the JSON's name is replaced by
// one of the superuser's, mode 0644; and the sysop's own link (the
// superuser's, in the superuser's directory) to the list elsewhere in the
// superuser's directories is followed and written through, and stays a link.

TEST_F(PlantedPaths, WhatTheRunMayWriteIsStillWritten) {
  PlantedBoard board;
  const std::string expectedList = BuiltInHeaderList();
  {
    SCOPED_TRACE("a file of the other user's, mode 0666, at the JSON's name");
    if (JsonAvailable()) {
      const std::string json = board.dir / "SHARED/top.json";
      ASSERT_TRUE(PlantFile(json, "planted\r\n", 0666));
      const auto result = board.Run({"--json", json});
      EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
      const Facts after = FactsOf(json);
      EXPECT_TRUE(S_ISREG(after.mode));
      EXPECT_EQ(after.owner, Root);
      EXPECT_EQ(after.group, ::getegid());
      EXPECT_EQ(after.mode & 07777, 0644u);
      EXPECT_EQ(after.content.rfind("{", 0), 0u) << after.content;
    } else {
      std::cout << "built without JSON support: the planted JSON is not tried\n";
    }
  }
  {
    SCOPED_TRACE("the sysop's own link to the list elsewhere");
    const std::string real = board.dir / "LISTS/TOPTEN.ASC";
    WriteFile(real, PreviousList);
    fs::permissions(board.dir / "LISTS", fs::perms(0755));
    const std::string link = board.dir / "RG/MISC/TOPTEN.ASC";
    fs::remove(link);
    fs::create_symlink(real, link);
    const auto result = board.Run({});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(ReadFile(real) == expectedList) << ReadFile(real);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), real);
  }
}

}  // namespace
}  // namespace drvn::testing
