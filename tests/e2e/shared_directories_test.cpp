// The list, the page and the JSON written into a directory that other users
// may write too (a shared upload or web directory, mode 1777), tried against
// the built program run as an ordinary user (the sysop) where ownership
// matters: a link planted at an output is not followed unless its owner is
// to be trusted, nor does a plain file planted there lend the new one its
// owner and mode; temporary names planted ahead change nothing; the longest
// file name still gets its temporary file; a temporary file left by a killed
// run goes with the next run; and two runs writing one list in place take
// turns, which no user who may only read the list can hold up.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Sysop = 65534;  // the ordinary user the sysop's runs are made as
constexpr uid_t Other = 65533;  // another user of the machine, who planted the link
constexpr uid_t Root = 0;

const std::string PreviousList = "the list the callers saw yesterday\r\n";
const std::string Secret = "the sysop's own private file\n";

// The user as a message of the program names them.
std::string UserName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  const std::string number = "uid " + std::to_string(uid);
  return entry != nullptr ? std::string(entry->pw_name) + " (" + number + ")" : number;
}

void Own(const std::string& path, uid_t owner, fs::perms mode) {
  ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
  fs::permissions(path, mode);
}

// A small board whose list goes to SHARED, a directory every user may write
// (mode 1777, the superuser's), with the sysop's previous list in it, and a
// private file of the sysop's that a planted link would lead to.
class SharedBoard {
 public:
  SharedBoard() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\SHARED\\"));
    WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES"));
    WriteFile(dir / "RG/DATA/GAMES.DIR",
              DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, -1}}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first episode", "Id Software"}));
    WriteFile(dir / "SHARED/TOPTEN.ASC", PreviousList);
    WriteFile(dir / "DIRS.LST", DosLines({"GAMES"}));
    WriteFile(dir / "PRIVATE/SECRET.TXT", Secret);
    Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
  }
  void Config(std::initializer_list<std::string_view> lines) const {
    WriteFile(dir / "DRVN.CFG", DosLines(lines));
  }

  // Opens the board to the sysop: everything readable, the list and the
  // private file the sysop's, SHARED writable by all. False when the
  // program cannot be run as the sysop here.
  bool OpenToTheSysop() {
    if (geteuid() != Root || !Exists("/usr/bin/setpriv")) return false;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    }
    fs::permissions(dir.path(), fs::perms(0755));
    Own(dir / "SHARED", Root, fs::perms(01777));
    Own(dir / "SHARED/TOPTEN.ASC", Sysop, fs::perms(0644));
    Own(dir / "DIRS.LST", Sysop, fs::perms(0644));
    Own(dir / "PRIVATE", Sysop, fs::perms(0700));
    Own(dir / "PRIVATE/SECRET.TXT", Sysop, fs::perms(0600));
    asSysop_ = {"/usr/bin/setpriv", "--reuid=" + std::to_string(Sysop), "--regid=" + std::to_string(Sysop),
                "--clear-groups"};
    std::vector<std::string> probe = asSysop_;
    probe.insert(probe.end(), {"/bin/cat", dir / "RG/RENEGADE.DAT"});
    return RunProcess(probe).exitCode == 0;
  }
  const std::vector<std::string>& AsSysop() const { return asSysop_; }

  // A symbolic link of the owner's at the path under the board.
  void PlantLink(const std::string& at, const std::string& to, uid_t owner) const {
    fs::remove(dir / at);
    fs::create_symlink(to, dir / at);
    ASSERT_EQ(lchown((dir / at).c_str(), owner, owner), 0);
  }

  std::vector<std::string> Args(const std::vector<std::string>& parameters) const {
    std::vector<std::string> args{DRVN_BINARY, "--drive", "C=" + dir.path()};
    args.insert(args.end(), parameters.begin(), parameters.end());
    return args;
  }
  // The program run with the parameters, through the prefix (a change of
  // user, a shell that plants files first).
  ProcessResult Run(const std::vector<std::string>& parameters, const std::vector<std::string>& prefix = {},
                    std::string keys = {}) const {
    std::vector<std::string> args = prefix;
    const auto own = Args(parameters);
    args.insert(args.end(), own.begin(), own.end());
    ProcessOptions options;
    options.workingDirectory = dir.path();
    options.input = std::move(keys);
    options.timeoutMs = 60000;
    return RunProcess(args, options);
  }
  std::string List() const { return ReadFile(dir / "SHARED/TOPTEN.ASC"); }

  TempDir dir;

 private:
  std::vector<std::string> asSysop_;
};

bool JsonAvailable() {
  const auto result = RunProcess({DRVN_BINARY, "--json", "/dev/null"});
  return result.err.find("without JSON support") == std::string::npos;
}

// ---------------------------------------------------------------------------
// Symbolic links planted at an output's path.

enum class Output { List, ListLowerCase, DirList, Page, Json, Ans, History };

struct PlantedLinkCase {
  const char* name;
  Output output;
  uid_t linkOwner;
  bool runAsSysop;  // else as the superuser, the link then leading to a file of its own
  bool followed;
};
void PrintTo(const PlantedLinkCase& testCase, std::ostream* out) { *out << testCase.name; }

class PlantedLinks : public ::testing::TestWithParam<PlantedLinkCase> {};

TEST_P(PlantedLinks, AreFollowedOnlyWhenTheirOwnerIsTheUserOrTheDirectorys) {
  const PlantedLinkCase& c = GetParam();
  SharedBoard board;
  if (!board.OpenToTheSysop()) GTEST_SKIP() << "cannot run as an ordinary user here";
  if (c.output == Output::Json && !JsonAvailable()) GTEST_SKIP() << "built without JSON support";
  // The file the link leads to: the sysop's private one, or, for a run as
  // the superuser, one of the superuser's that no other user may read. A
  // history's link leads to a new name in the sysop's private directory
  // instead, where a run that followed it would make a database: the
  // private file it would refuse anyway, as no database.
  const bool history = c.output == Output::History;
  const std::string victim = history        ? board.dir / "PRIVATE/counts.db"
                             : c.runAsSysop ? board.dir / "PRIVATE/SECRET.TXT"
                                            : board.dir / "ROOT.TXT";
  if (!c.runAsSysop) {
    WriteFile(victim, Secret);
    fs::permissions(victim, fs::perms(0600));
  }
  std::vector<std::string> parameters{"/CC:\\DRVN.CFG"};
  std::string link;
  std::string keys;
  switch (c.output) {
    case Output::List:
      link = "SHARED/TOPTEN.ASC";
      break;
    case Output::ListLowerCase:
      // TOPTEN.ASC is not there, so the case-blind match finds this one.
      fs::remove(board.dir / "SHARED/TOPTEN.ASC");
      link = "SHARED/topten.asc";
      break;
    case Output::DirList:
      link = "SHARED/DIRS.LST";
      board.Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\SHARED\\DIRS.LST"});
      parameters.push_back("/M");
      keys = " \r";  // Space tags the base, Enter ends the tagger
      break;
    case Output::Page:
      link = "SHARED/top.html";
      parameters.insert(parameters.begin(), {"--html", board.dir / link});
      break;
    case Output::Json:
      link = "SHARED/top.json";
      parameters.insert(parameters.begin(), {"--json", board.dir / link});
      break;
    case Output::Ans:
      link = "SHARED/top.ans";
      parameters.insert(parameters.begin(), {"--ans", board.dir / link});
      break;
    case Output::History:
      link = "SHARED/counts.db";
      parameters.insert(parameters.begin(), {"--history", board.dir / link});
      break;
  }
  board.PlantLink(link, victim, c.linkOwner);
  const std::vector<std::string> before = Listing(board.dir / "SHARED");
  const std::vector<std::string> privateBefore = Listing(board.dir / "PRIVATE");

  const auto result =
      board.Run(parameters, c.runAsSysop ? board.AsSysop() : std::vector<std::string>{}, keys);
  EXPECT_TRUE(fs::is_symlink(board.dir / link)) << "the link stays a link";
  EXPECT_EQ(Listing(board.dir / "SHARED"), before) << "no other file, no temporary file left";
  if (c.followed) {
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(ReadFile(victim), Secret) << "written through the trusted link";
    return;
  }
  if (history) {
    // The history is not usable: the list is written all the same, and the
    // line on standard error names the link and its owner.
    EXPECT_EQ(result.exitCode, 9) << result.out << result.err;
    EXPECT_EQ(result.out.find("Runtime error"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(" wrote "), std::string::npos) << "the list is written: " << result.err;
    EXPECT_EQ(Listing(board.dir / "PRIVATE"), privateBefore) << "no database made where the link leads";
    EXPECT_NE(result.err.find(board.dir / link), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("uid " + std::to_string(c.linkOwner)), std::string::npos)
        << "its owner is named: " << result.err;
    EXPECT_NE(result.err.find("the history is left as it is and this run's counts are not stored"),
              std::string::npos)
        << result.err;
    return;
  }
  EXPECT_EQ(result.exitCode, 5) << result.out << result.err;
  EXPECT_NE(result.out.find("Runtime error 5"), std::string::npos) << result.out;
  EXPECT_EQ(ReadFile(victim), Secret) << "the file the link leads to is untouched";
  EXPECT_NE(
      result.err.find(link + "): it is a symbolic link owned by " + UserName(c.linkOwner) +
                      ", who is neither the user running drvn nor the owner of its directory: it is not "
                      "followed"),
      std::string::npos)
      << result.err;
  if (c.output == Output::List || c.output == Output::ListLowerCase || c.output == Output::DirList) {
    EXPECT_EQ(result.err.find(" wrote "), std::string::npos) << "no list written: " << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PlantedLinks,
    ::testing::Values(
        PlantedLinkCase{"AnotherUsersLinkAtTheList", Output::List, Other, true, false},
        PlantedLinkCase{"AnotherUsersLowerCaseLinkFoundByTheCaseBlindMatch", Output::ListLowerCase, Other,
                        true, false},
        PlantedLinkCase{"AnotherUsersLinkAtTheDirListUnderM", Output::DirList, Other, true, false},
        PlantedLinkCase{"AnotherUsersLinkAtThePage", Output::Page, Other, true, false},
        PlantedLinkCase{"AnotherUsersLinkAtTheJson", Output::Json, Other, true, false},
        PlantedLinkCase{"AnotherUsersLinkAtTheAnsiFile", Output::Ans, Other, true, false},
        PlantedLinkCase{"AnotherUsersLinkAtTheHistory", Output::History, Other, true, false},
        PlantedLinkCase{"AnotherUsersLinkWhenRunAsTheSuperuser", Output::List, Other, false, false},
        PlantedLinkCase{"TheSysopsOwnLinkAtTheList", Output::List, Sysop, true, true},
        PlantedLinkCase{"TheSysopsOwnLinkAtThePage", Output::Page, Sysop, true, true},
        PlantedLinkCase{"ALinkOfTheDirectorysOwner", Output::List, Root, true, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// Plain files planted at an output's path by another user, open to all (mode
// 0666), where the nightly run goes as the superuser: the run's new file is
// the superuser's, with the old mode less write for group and others, so the
// planter cannot edit the lists that follow. A file of the running user's or
// of the directory's owner keeps its owner and mode. (Run as the sysop, the
// sticky bit of such a directory keeps the sysop from replacing another
// user's file at all.)

enum class Form { List, DirList, Page, Json, Ans, Output };

struct PlantedFileCase {
  const char* name;
  Form form;
  uid_t directoryOwner;  // of SHARED, mode 1777
  uid_t fileOwner;
  bool kept;  // the old file's owner and mode are the new one's
};
void PrintTo(const PlantedFileCase& testCase, std::ostream* out) { *out << testCase.name; }

class PlantedFiles : public ::testing::TestWithParam<PlantedFileCase> {};

TEST_P(PlantedFiles, LendTheirOwnerAndModeOnlyWhenTheirOwnerIsTheUserOrTheDirectorys) {
  const PlantedFileCase& c = GetParam();
  if (geteuid() != Root) GTEST_SKIP() << "only the superuser can make files of other users";
  if (c.form == Form::Json && !JsonAvailable()) GTEST_SKIP() << "built without JSON support";
  SharedBoard board;
  Own(board.dir / "SHARED", c.directoryOwner, fs::perms(01777));
  std::vector<std::string> parameters{"/CC:\\DRVN.CFG"};
  std::string planted;
  std::string keys;
  switch (c.form) {
    case Form::List:
      planted = "SHARED/TOPTEN.ASC";
      break;
    case Form::DirList:
      planted = "SHARED/DIRS.LST";
      board.Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\SHARED\\DIRS.LST"});
      parameters.push_back("/M");
      keys = " \r";  // Space tags the base, Enter ends the tagger
      break;
    case Form::Page:
      planted = "SHARED/top.html";
      parameters.insert(parameters.begin(), {"--html", board.dir / planted});
      break;
    case Form::Json:
      planted = "SHARED/top.json";
      parameters.insert(parameters.begin(), {"--json", board.dir / planted});
      break;
    case Form::Ans:
      planted = "SHARED/top.ans";
      parameters.insert(parameters.begin(), {"--ans", board.dir / planted});
      break;
    case Form::Output:
      planted = "SHARED/PREVIEW.ASC";
      parameters.insert(parameters.begin(), {"--output", board.dir / planted});
      break;
  }
  const std::string path = board.dir / planted;
  WriteFile(path, "planted\r\n");
  Own(path, c.fileOwner, fs::perms(0666));

  const auto result = board.Run(parameters, {}, keys);
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(ReadFile(path), "planted\r\n") << "the run wrote it";
  struct stat info;
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, c.kept ? c.fileOwner : Root);
  EXPECT_EQ(info.st_gid, c.kept ? c.fileOwner : getegid());
  EXPECT_EQ(info.st_mode & 07777, c.kept ? 0666u : 0644u);
  EXPECT_EQ(result.err.find("rewritten in place"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PlantedFiles,
    ::testing::Values(
        PlantedFileCase{"AnotherUsersFileAtTheList", Form::List, Root, Other, false},
        PlantedFileCase{"AnotherUsersFileAtTheDirListUnderM", Form::DirList, Root, Other, false},
        PlantedFileCase{"AnotherUsersFileAtThePage", Form::Page, Root, Other, false},
        PlantedFileCase{"AnotherUsersFileAtTheJson", Form::Json, Root, Other, false},
        PlantedFileCase{"AnotherUsersFileAtTheAnsiFile", Form::Ans, Root, Other, false},
        PlantedFileCase{"AnotherUsersFileAtTheOutput", Form::Output, Root, Other, false},
        PlantedFileCase{"AnotherUsersFileInTheSysopsDirectory", Form::List, Sysop, Other, false},
        PlantedFileCase{"AFileOfTheDirectorysOwner", Form::List, Sysop, Sysop, true},
        PlantedFileCase{"APageOfTheDirectorysOwner", Form::Page, Sysop, Sysop, true},
        PlantedFileCase{"AFileOfTheRunningUsersOwn", Form::List, Sysop, Root, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// Temporary names.

// Every name the run's temporary file could once have had (the list's name,
// ".~tmp" and the process's number, then ".1" to ".99"), planted ahead by
// another user as links to the sysop's private file: the run still replaces
// the list by a rename, does not fall back to writing in place, and leaves
// every planted name as it was. The shell plants them for its own process
// number, which the program keeps once the shell hands over to it.
TEST(TemporaryNames, NamesPlantedAheadChangeNothing) {
  SharedBoard board;
  if (!board.OpenToTheSysop()) GTEST_SKIP() << "cannot run as an ordinary user here";
  const std::string shared = board.dir / "SHARED";
  const std::string secret = board.dir / "PRIVATE/SECRET.TXT";
  const std::string plant =
      "t=\"$1\"; s=\"$2\"; shift 2; ln -s \"$s\" \"$t.~tmp$$\"; chown -h " + std::to_string(Other) +
      " \"$t.~tmp$$\"; i=1; while [ $i -le 99 ]; do ln -s \"$s\" \"$t.~tmp$$.$i\"; chown -h " +
      std::to_string(Other) + " \"$t.~tmp$$.$i\"; i=$((i+1)); done; exec \"$@\"";
  std::vector<std::string> prefix{"/bin/sh", "-c", plant, "sh", shared + "/TOPTEN.ASC", secret};
  prefix.insert(prefix.end(), board.AsSysop().begin(), board.AsSysop().end());
  const auto result = board.Run({"/CC:\\DRVN.CFG"}, prefix);
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(board.List().rfind("                         |1210 |11Most Downloaded Files", 0), 0u)
      << board.List();
  EXPECT_EQ(result.err.find("rewritten in place"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(secret), Secret);
  const auto names = Listing(shared);
  EXPECT_EQ(names.size(), 101u) << "the list and the 100 planted names, nothing else";
  for (const std::string& name : names) {
    if (name != "TOPTEN.ASC") {
      EXPECT_TRUE(fs::is_symlink(shared + "/" + name)) << name;
    }
  }
}

// A page named with 250 characters: its temporary name is cut to fit the
// host's 255 bytes, and the page is replaced as any other.
TEST(TemporaryNames, ThePageMayHaveTheLongestNameTheHostTakes) {
  SharedBoard board;
  for (const std::size_t length : {std::size_t{250}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string page = board.dir / ("SHARED/" + std::string(length - 5, 'p') + ".html");
    WriteFile(page, "yesterday's page");
    const auto result = board.Run({"--html", page, "/CC:\\DRVN.CFG"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(ReadFile(page).rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(Listing(board.dir / "SHARED").size(), 2u) << "the list and the page, no temporary file";
    fs::remove(page);
  }
}

// A process started with its output into files, for runs that go on while
// the test does something else.
struct Started {
  pid_t pid = -1;
  std::string out;  // the files standard output and error go to
  std::string err;
};

Started Start(const std::vector<std::string>& command, const std::string& workingDirectory,
              const std::string& outputs, const std::string& tag) {
  Started started{-1, outputs + "/" + tag + ".out", outputs + "/" + tag + ".err"};
  started.pid = fork();
  if (started.pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(workingDirectory.c_str()) != 0) _exit(127);
    std::vector<std::string> args = command;
    auto argv = ArgvOf(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return started;
}

int Wait(const Started& started) {
  int status = 0;
  waitpid(started.pid, &status, 0);
  return DecodeStatus(status);
}

// A run killed outright (SIGKILL: no handler runs) in the middle of its scan
// leaves its temporary file beside the list; the next run that replaces the
// list removes it and says so.
TEST(TemporaryNames, OneLeftByAKilledRunGoesWithTheNextRun) {
  TempDir dir;
  const auto made = RunProcess({MAKE_BBS_BINARY, "--out", dir.path(), "--bases", "1", "--files", "20000",
                                "--dos-drive", "C", "--data-subdir", "DATA", "--output-subdir", "MISC"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string dirList = ReadFile(dir / "DIRS.LST");
  const std::string base = dirList.substr(0, dirList.find("\r\n") + 2);
  std::string repeated;
  for (int i = 0; i < 2000; ++i) repeated += base;  // a scan long enough to be caught
  WriteFile(dir / "DIRS.LST", repeated);
  WriteFile(dir / "MISC/TOPTEN.ASC", PreviousList);
  const std::vector<std::string> args{DRVN_BINARY, "--drive", "C=" + dir.path(), "/CC:\\drvn.cfg"};

  TempDir outputs;
  const Started killed = Start(args, dir.path(), outputs.path(), "killed");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Listing(dir / "MISC").size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(killed.pid, SIGKILL);
  ASSERT_EQ(Wait(killed), 128 + SIGKILL);
  const auto left = Listing(dir / "MISC");
  ASSERT_EQ(left.size(), 2u) << "the killed run's temporary file stays";
  const std::string temporary = left[0] == "TOPTEN.ASC" ? left[1] : left[0];
  EXPECT_EQ(temporary.rfind("TOPTEN.ASC.~tmp" + std::to_string(killed.pid) + ".", 0), 0u) << temporary;
  EXPECT_EQ(ReadFile(dir / "MISC/TOPTEN.ASC"), PreviousList);

  WriteFile(dir / "DIRS.LST", base);
  ProcessOptions options;
  options.workingDirectory = dir.path();
  const auto next = RunProcess(args, options);
  ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
  EXPECT_EQ(Listing(dir / "MISC"), std::vector<std::string>{"TOPTEN.ASC"});
  EXPECT_NE(
      next.err.find(" removed " + dir.path() + "/MISC/" + temporary + ", a temporary file left by process " +
                    std::to_string(killed.pid) + ", which no longer runs\n"),
      std::string::npos)
      << next.err;
}

// ---------------------------------------------------------------------------
// Writing in place: the list of a directory the sysop may not write, whose
// file the sysop may. Two runs at once take turns under drvn's own lock, a
// lock file in the sysop's runtime directory (mode 0700) that no other user
// can open, so the list is always one run's list, whole, and a user who may
// only read the list cannot hold a run up.

class InPlaceRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!board.OpenToTheSysop()) GTEST_SKIP() << "cannot run as an ordinary user here";
    // Two set-ups whose lists differ in every line and in length: a long
    // header of one letter each, so that a run takes a while to write.
    for (const char letter : {'a', 'b'}) {
      std::string header;
      const std::size_t lines = letter == 'a' ? 40000 : 25000;
      for (std::size_t i = 0; i < lines; ++i) header += std::string(62, letter) + "\r\n";
      const std::string name = std::string(1, static_cast<char>(letter - 'a' + 'A'));
      WriteFile(board.dir / (name + ".ANS"), header);
      WriteFile(board.dir / (name + ".CFG"), DosLines({"C:\\RG\\", "TOPTEN", "C:\\" + name + ".ANS", "",
                                                       letter == 'a' ? "10" : "1", "C:\\DIRS.LST"}));
      fs::permissions(board.dir / (name + ".ANS"), fs::perms(0644));
      fs::permissions(board.dir / (name + ".CFG"), fs::perms(0644));
    }
    Own(board.dir / "SHARED", Root, fs::perms(0555));  // no temporary file can be made in it
    Own(board.dir / "SHARED/TOPTEN.ASC", Sysop, fs::perms(0644));
    // The sysop's runtime directory, as a login session gives it.
    fs::create_directory(runtime);
    Own(runtime, Sysop, fs::perms(0700));
  }
  // The sysop with that runtime directory, as the runs are made. The
  // environment is set before the user changes: setpriv itself starts the
  // run, so a build tree only the superuser may reach (a checkout in a
  // mode-0700 directory) still starts, as in the other tests.
  std::vector<std::string> AsSysop() const {
    std::vector<std::string> prefix{"/usr/bin/env", "XDG_RUNTIME_DIR=" + runtime};
    prefix.insert(prefix.end(), board.AsSysop().begin(), board.AsSysop().end());
    return prefix;
  }
  std::vector<std::string> Command(const char* config) const {
    std::vector<std::string> command = AsSysop();
    const auto args = board.Args({std::string("/CC:\\") + config});
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }
  // The list a run of the set-up writes when it runs alone.
  std::string ListOf(const char* config) const {
    const auto result = board.Run({std::string("/CC:\\") + config}, AsSysop());
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.err.find("rewritten in place"), std::string::npos) << result.err;
    return board.List();
  }
  // The lock file a run takes for the list: named by its device and inode
  // in drvn's directory of the sysop's runtime directory.
  std::string LockFile() const {
    struct stat list;
    EXPECT_EQ(stat((board.dir / "SHARED/TOPTEN.ASC").c_str(), &list), 0);
    return runtime + "/drvn/rewrite-" + std::to_string(static_cast<std::uint64_t>(list.st_dev)) + "-" +
           std::to_string(static_cast<std::uint64_t>(list.st_ino)) + ".lock";
  }

  SharedBoard board;
  TempDir outputs;
  const std::string runtime = board.dir / "RUN";
};

TEST_F(InPlaceRuns, TwoRunsAtOnceLeaveOneWholeList) {
  const std::string a = ListOf("A.CFG");
  const std::string b = ListOf("B.CFG");
  ASSERT_NE(a, b);
  for (int pair = 0; pair < 10; ++pair) {
    SCOPED_TRACE(pair);
    const Started first = Start(Command("A.CFG"), board.dir.path(), outputs.path(), "a");
    const Started second = Start(Command("B.CFG"), board.dir.path(), outputs.path(), "b");
    EXPECT_EQ(Wait(first), 0) << ReadFile(first.err);
    EXPECT_EQ(Wait(second), 0) << ReadFile(second.err);
    const std::string list = board.List();
    EXPECT_TRUE(list == a || list == b)
        << "a list of " << list.size() << " bytes, neither run's (" << a.size() << " or " << b.size() << ")";
  }
}

// Another process holding locks while a run comes to write the list in
// place, as a user of its own, until it is let go: a child that becomes the
// user, takes its locks, says whether it has them and waits.
class Holder {
 public:
  enum class Locks {
    // Drvn's own lock, taken as a run of the sysop's takes it: the lock
    // file, made where it is missing, and a write lock on it.
    AnotherRunOfDrvn,
    // A user who may only read the list: an exclusive flock and read locks
    // (a process's and a descriptor's) on the list itself, which a lock on
    // the list would have to wait for.
    AReaderOfTheList,
  };
  Holder(Locks locks, uid_t user, const std::string& lockDirectory, const std::string& lockFile,
         const std::string& list) {
    int ready[2];
    int release[2];
    // Not inherited by the run, which would keep the release from coming.
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      char held = 'n';
      if (setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 &&
          setresuid(user, user, user) == 0) {
        struct flock lock {};
        lock.l_whence = SEEK_SET;
        if (locks == Locks::AnotherRunOfDrvn) {
          mkdir(lockDirectory.c_str(), 0700);
          const int file = open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
          lock.l_type = F_WRLCK;
          if (file >= 0 && fcntl(file, F_OFD_SETLK, &lock) == 0) held = 'y';
        } else {
          const int reader = open(list.c_str(), O_RDONLY);
          const int otherReader = open(list.c_str(), O_RDONLY);
          lock.l_type = F_RDLCK;
          if (reader >= 0 && otherReader >= 0 && flock(reader, LOCK_EX | LOCK_NB) == 0 &&
              fcntl(reader, F_SETLK, &lock) == 0 && fcntl(otherReader, F_OFD_SETLK, &lock) == 0 &&
              open(list.c_str(), O_WRONLY) < 0)
            held = 'y';  // and it may not write the list
        }
      }
      if (write(ready[1], &held, 1) != 1 || held != 'y') _exit(1);
      char ignored;
      [[maybe_unused]] const ssize_t released = read(release[0], &ignored, 1);  // the end, once let go
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char held = 'n';
    held_ = read(ready[0], &held, 1) == 1 && held == 'y';
    close(ready[0]);
  }
  ~Holder() { LetGo(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool held() const { return held_; }
  void LetGo() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// A run finds the list's lock held: by another run of drvn, it waits for
// the lock (where it would have written the list under the other's feet),
// and writes its list once the lock goes; by a user who may only read the
// list, whatever locks that user holds on the list itself, it does not wait
// at all, and writes its list while they are still held.
TEST_F(InPlaceRuns, ARunWaitsForTheLockOfAnother) {
  const std::string a = ListOf("A.CFG");
  struct Case {
    const char* what;
    Holder::Locks locks;
    uid_t user;
    bool waits;
  };
  const Case cases[] = {
      {"another run of drvn holds its lock", Holder::Locks::AnotherRunOfDrvn, Sysop, true},
      {"a reader holds locks on the list", Holder::Locks::AReaderOfTheList, Other, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(board.dir / "SHARED/TOPTEN.ASC", PreviousList);
    Holder holder(c.locks, c.user, runtime + "/drvn", LockFile(), board.dir / "SHARED/TOPTEN.ASC");
    ASSERT_TRUE(holder.held());
    const Started run = Start(Command("A.CFG"), board.dir.path(), outputs.path(), "waiting");
    if (c.waits) {
      // Long enough for the run to reach the list; it must not have touched it.
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      EXPECT_EQ(board.List(), PreviousList) << "the list was written while another run held its lock";
      holder.LetGo();
    }
    EXPECT_EQ(Wait(run), 0) << ReadFile(run.err);
    EXPECT_TRUE(board.List() == a) << "a list of " << board.List().size() << " bytes, not the run's";
    EXPECT_EQ(ReadFile(run.err).find("lock on the file itself"), std::string::npos) << ReadFile(run.err);
  }
}

// A lock directory in the runtime directory that is not the sysop's alone
// (another user's) is not used: the run locks the list itself, as before,
// and a line on standard error says so and why.
TEST_F(InPlaceRuns, ALockDirectoryOfAnotherUsersIsNotUsedAndALineSaysWhy) {
  fs::permissions(runtime, fs::perms(0755));
  fs::create_directory(runtime + "/drvn");
  Own(runtime + "/drvn", Other, fs::perms(0700));
  const auto result = board.Run({"/CC:\\A.CFG"}, AsSysop());
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(
      result.err.find(board.dir / "SHARED/TOPTEN.ASC" +
                      " is rewritten in place under a lock on the file itself, which any user who may read "
                      "it can hold too: the lock directory " +
                      runtime + "/drvn is not used, as it belongs to " + UserName(Other) +
                      ", not to the user running drvn\n"),
      std::string::npos)
      << result.err;
  EXPECT_TRUE(fs::is_empty(runtime + "/drvn")) << "nothing made in it";
}

}  // namespace
}  // namespace drvn::testing
