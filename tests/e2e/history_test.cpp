// The history as a sysop's schedule meets it, with the built program: two
// runs at once on one history, a run that waits for another's write, a
// history file the run may not write, files and links another user put at
// the history's name or beside it, a new history's modes and a copy of its
// file alone, a reader that holds its locks, the page's chart in headless
// Chromium at a phone's width and a desktop's, and the history read back
// (--runs, --file).
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/lock_holder.h"
#include "support/process_runner.h"
#include "support/sqlite_query.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

// A generated board of a few thousand files, its history beside it.
class HistoryBoard {
 public:
  explicit HistoryBoard(int bases = 8, int files = 500) {
    const auto made =
        RunProcess({MAKE_BBS_BINARY, "--out", dir_.path(), "--seed", "5", "--bases", std::to_string(bases),
                    "--files", std::to_string(files), "--data-subdir", "DATA", "--output-subdir", "MISC"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
  }
  ProcessResult Run(const std::vector<std::string>& prefix = {}, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {DRVN_BINARY, "--history", history()});
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("/Cdrvn.cfg");
    ProcessOptions options;
    options.workingDirectory = dir_.path();
    options.timeoutMs = 120000;
    return RunProcess(args, options);
  }
  std::string history() const { return history_.empty() ? dir_ / "counts.db" : history_; }
  // Another path for --history (a link, say).
  void UseHistory(std::string path) { history_ = std::move(path); }
  std::string list() const { return dir_ / "MISC/TOPTEN.ASC"; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string history_;
};

TEST(History, TwoRunsAtOnceBothStoreAndTheSecondFindsNothingChanged) {
  HistoryBoard board;
  ProcessResult first;
  ProcessResult second;
  std::thread other([&] { second = board.Run(); });
  first = board.Run();
  other.join();
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Query(board.history(),
                  "SELECT count(*) FROM runs; SELECT count(DISTINCT run) FROM counts; "
                  "SELECT count(*) FROM counts; PRAGMA integrity_check"),
            "2\n1\n4000\nok\n")
      << "both runs stored; the counts once, by whichever stored first";
}

TEST(History, ARunWaitsForAnotherRunsWriteAndThenStores) {
  HistoryBoard board(2, 50);
  ASSERT_EQ(board.Run().exitCode, 0);
  fs::remove(board.list());
  // Another writer holds the history while the run goes on.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(board.history().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ProcessResult waiting;
  std::thread run([&] { waiting = board.Run(); });
  // The list is written before the history: once it is there the run can
  // only be waiting to store.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Exists(board.list()) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(Exists(board.list()));
  std::string runs;
  sqlite3_exec(
      holder, "SELECT count(*) FROM runs",
      [](void* into, int, char** values, char**) {
        *static_cast<std::string*>(into) = values[0];
        return 0;
      },
      &runs, nullptr);
  EXPECT_EQ(runs, "1") << "nothing stored while the other writer holds it";
  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  run.join();
  EXPECT_EQ(waiting.exitCode, 0) << waiting.err;
  EXPECT_EQ(Query(board.history(), "SELECT count(*) FROM runs"), "2\n");
}

// Prepares a run as an ordinary user where the test runs as root, who may
// write any file: false when that cannot be done.
bool RunAsOrdinaryUser(const HistoryBoard& board, std::vector<std::string>& prefix) {
  prefix.clear();
  if (geteuid() != 0) return true;
  if (!Exists("/usr/bin/setpriv")) return false;
  prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  for (const auto& entry : fs::recursive_directory_iterator(board.dir().path())) {
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms::all : fs::perms::all & ~fs::perms::owner_exec);
  }
  fs::permissions(board.dir().path(), fs::perms::all);
  std::vector<std::string> probe = prefix;
  probe.insert(probe.end(), {"/bin/cat", board.dir() / "drvn.cfg"});
  return RunProcess(probe).exitCode == 0;
}

TEST(History, AHistoryTheRunMayNotWriteEndsItWithCode9AfterTheList) {
  HistoryBoard board(2, 50);
  ASSERT_EQ(board.Run().exitCode, 0);
  std::vector<std::string> prefix;
  if (!RunAsOrdinaryUser(board, prefix)) GTEST_SKIP() << "cannot run as an ordinary user here";
  // The history and its companions are the ordinary user's own, as they
  // must be for a run to use them; the file is read-only to its owner.
  if (geteuid() == 0) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const std::string file = board.history() + suffix;
      ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0) << file;
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    }
  }
  fs::permissions(board.history(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = ReadFile(board.history());
  fs::remove(board.list());
  const ProcessResult result = board.Run(prefix);
  EXPECT_EQ(result.exitCode, 9) << result.err;
  EXPECT_TRUE(Exists(board.list())) << "the list is written";
  EXPECT_NE(
      result.err.find(" " + board.history() +
                      ": attempt to write a readonly database; the history is left as it is and this run's "
                      "counts are not stored"),
      std::string::npos)
      << result.err;
  EXPECT_TRUE(ReadFile(board.history()) == before);
}

constexpr uid_t Other = 65534;  // the other user, who may write where the history lies

std::string UserName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  const std::string number = "uid " + std::to_string(uid);
  return entry != nullptr ? std::string(entry->pw_name) + " (" + number + ")" : number;
}

struct FileState {
  std::string bytes;
  uid_t owner = 0;
  mode_t mode = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return {S_ISREG(info.st_mode) ? ReadFile(path) : std::string(), info.st_uid, info.st_mode};
}

const std::string NotStored = "; the history is left as it is and this run's counts are not stored";

// What another user plants where the nightly run, as root, keeps its
// history: a file of theirs in its place, or beside it (a WAL with a run of
// theirs, to be replayed), or one of the run's own that anyone may write.
TEST(History, AFileOfAnotherUsersAtTheHistorysNameOrBesideItIsRefusedAndLeftAsItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make another user's files";
  struct Case {
    const char* what;
    const char* suffix;
    uid_t owner;
    mode_t mode;
    std::string why;
  };
  const std::string owned =
      "owned by " + UserName(Other) + ", not by " + UserName(0) + ", the user running drvn";
  const Case cases[] = {
      {"an empty file at the name, ahead of the first run", "", Other, 0644, owned},
      {"a WAL with a run of theirs beside the history", "-wal", Other, 0644, owned},
      {"a -journal of theirs beside the history", "-journal", Other, 0600, owned},
      {"the history's own -shm open to all", "-shm", 0, 0666, "mode 0666: group or others may write it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HistoryBoard board(2, 50);
    const std::string history = board.history();
    const bool ahead = std::string(c.suffix).empty();
    if (!ahead) {
      ASSERT_EQ(board.Run().exitCode, 0);
      fs::copy_file(history, board.dir() / "copy.db");
      ASSERT_EQ(QueryKeepingWal(board.dir() / "copy.db",
                                {"INSERT INTO runs(at) VALUES('2026-12-31T04:15:00+01:00')"}),
                "");
    }
    const std::string planted = history + c.suffix;
    if (c.owner != 0) {
      WriteFile(planted, std::string(c.suffix) == "-wal" ? ReadFile(board.dir() / "copy.db-wal") : "");
      ASSERT_EQ(lchown(planted.c_str(), c.owner, c.owner), 0);
    }
    ASSERT_EQ(chmod(planted.c_str(), c.mode), 0);
    const FileState plantedBefore = StateOf(planted);
    const FileState historyBefore = StateOf(history);
    const std::vector<std::string> namesBefore = Listing(board.dir().path());
    fs::remove(board.list());
    const ProcessResult result = board.Run();
    EXPECT_EQ(result.exitCode, 9) << result.err;
    EXPECT_TRUE(Exists(board.list())) << "the list is written";
    EXPECT_NE(result.err.find(" " + planted + ": " + c.why + NotStored), std::string::npos) << result.err;
    EXPECT_TRUE(StateOf(planted) == plantedBefore) << "left as it was";
    EXPECT_TRUE(StateOf(history) == historyBefore) << "nothing replayed into the history";
    EXPECT_EQ(Listing(board.dir().path()), namesBefore) << "nothing made beside it";
    if (!ahead) {
      fs::remove(planted);
      EXPECT_EQ(Query(history, "SELECT count(*) FROM runs"), "1\n") << "the sysop's one run";
    }
  }
}

// A link as the history, into a directory only root may enter or to
// /dev/null: another user's is refused and nothing is made where it leads;
// the sysop's own is followed.
TEST(History, ALinkAsTheHistoryIsFollowedOnlyWhenItIsTheSysops) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make a link of another user's";
  const bool devNullJournal = Exists("/dev/null-journal");
  struct Case {
    const char* what;
    uid_t owner;
    bool toDevNull;
    int exitCode;
  };
  const Case cases[] = {
      {"another user's link into root's own directory", Other, false, 9},
      {"another user's link to /dev/null", Other, true, 9},
      {"the sysop's own link into root's own directory", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HistoryBoard board(2, 50);
    fs::create_directory(board.dir() / "private");
    ASSERT_EQ(chmod((board.dir() / "private").c_str(), 0700), 0);
    fs::create_directory(board.dir() / "shared");
    ASSERT_EQ(chmod((board.dir() / "shared").c_str(), 01777), 0);
    const std::string link = board.dir() / "shared/counts.db";
    const std::string target = c.toDevNull ? "/dev/null" : board.dir() / "private/new.db";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.owner, c.owner), 0);
    board.UseHistory(link);
    const ProcessResult result = board.Run();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(Listing(board.dir() / "shared"), std::vector<std::string>{"counts.db"})
        << "nothing beside the link";
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      if (std::string(suffix) != "-journal" || !devNullJournal) {
        EXPECT_FALSE(Exists(std::string("/dev/null") + suffix)) << suffix;
      }
    }
    if (c.exitCode != 0) {
      EXPECT_NE(
          result.err.find(" " + link + ": it is a symbolic link owned by " + UserName(Other) +
                          ", who is neither the user running drvn nor the owner of its directory: it is "
                          "not followed" +
                          NotStored),
          std::string::npos)
          << result.err;
      EXPECT_TRUE(Listing(board.dir() / "private").empty()) << "nothing made where it leads";
      continue;
    }
    EXPECT_EQ(Listing(board.dir() / "private"),
              (std::vector<std::string>{"new.db", "new.db-shm", "new.db-wal"}));
    EXPECT_EQ(Query(target, "SELECT count(*) FROM runs"), "1\n");
  }
}

TEST(History, ANewHistoryIsTheSysopsAloneAndACopyOfItsFileAloneHoldsEveryRun) {
  HistoryBoard board(2, 50);
  for (int run = 0; run < 3; ++run) ASSERT_EQ(board.Run().exitCode, 0);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat info {};
    ASSERT_EQ(stat((board.history() + suffix).c_str(), &info), 0) << suffix;
    EXPECT_EQ(info.st_mode & 07777, 0600u) << suffix;
  }
  // As a sysop's backup takes it, without the WAL.
  TempDir copies;
  fs::copy_file(board.history(), copies / "counts.db");
  EXPECT_EQ(Query(copies / "counts.db", "SELECT count(*) FROM runs; PRAGMA integrity_check"), "3\nok\n");
}

// A reader that holds a read lock on the history's files, as any process
// that may read them can: on the -shm's WAL write lock the store cannot go
// on, and the run ends saying which lock and who holds it, every run
// stored before intact; on the database file alone it stalls nothing.
TEST(History, AReaderHoldingTheHistorysLocksEndsTheStoreSayingWhoHoldsThem) {
  if (!Exists("/proc/locks")) GTEST_SKIP() << "this host lists no locks";
  struct Case {
    const char* what;
    const char* suffix;
    std::vector<std::pair<off_t, off_t>> ranges;
    int exitCode;
    const char* runs;  // after it
  };
  const Case cases[] = {
      {"the -shm's WAL write lock", "-shm", {{120, 1}}, 9, "1\n"},
      {"every byte of the database file", "", {{0, 0}}, 0, "2\n"},
  };
  std::string comm = ReadFile("/proc/self/comm");
  comm = comm.substr(0, comm.find('\n'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HistoryBoard board(2, 50);
    ASSERT_EQ(board.Run().exitCode, 0);
    ProcessResult result;
    {
      LockHolder reader(board.history() + c.suffix, c.ranges);
      ASSERT_TRUE(reader.Holding());
      fs::remove(board.list());
      result = board.Run();
      EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
      EXPECT_TRUE(Exists(board.list())) << "the list is written";
      if (c.exitCode != 0) {
        EXPECT_NE(result.err.find(" " + board.history() +
                                  ": locking protocol: another process holds its locks: process " +
                                  std::to_string(reader.Pid()) + " (" + comm +
                                  "), reading the history, holds the WAL write lock of " + board.history() +
                                  "-shm; every run stored before is intact" + NotStored),
                  std::string::npos)
            << result.err;
      }
    }
    EXPECT_EQ(Query(board.history(), "SELECT count(*) FROM runs; PRAGMA integrity_check"),
              std::string(c.runs) + "ok\n");
  }
}

// Chromium from PATH, or empty.
std::string Chromium() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      const std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return {};
}

std::vector<std::string> ChromiumArgs(const std::string& chromium, const TempDir& profile, int width) {
  std::vector<std::string> args{chromium,
                                "--headless",
                                "--disable-gpu",
                                "--disable-quic",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--hide-scrollbars",
                                "--user-data-dir=" + profile.path(),
                                "--window-size=" + std::to_string(width) + ",900"};
  if (geteuid() == 0) args.push_back("--no-sandbox");  // Chromium's sandbox refuses root
  return args;
}

std::vector<double> Numbers(const std::string& text, const std::string& label) {
  std::vector<double> numbers;
  std::smatch line;
  if (!std::regex_search(text, line, std::regex(label + " ([^\\n<]*)"))) return numbers;
  std::stringstream values(line[1].str());
  for (double v; values >> v;) numbers.push_back(v);
  return numbers;
}

TEST(History, TheChartReadsAtAPhonesWidthAndADesktops) {
  const std::string chromium = Chromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not on PATH";
  // The golden page of the in-process runs: gains 10, 8, 1, 1 and a line
  // of three runs for each.
  std::string page = ReadFile(std::string(DRVN_SOURCE_DIR) + "/tests/driver/golden/history_since.html");
  ASSERT_NE(page.find("<svg class=\"chart\""), std::string::npos);
  TempDir work;
  WriteFile(work / "page.html", page);
  // The page in a frame of each width, measured once Chromium has laid it
  // out (a headless window is never narrower than 500 pixels, a frame is).
  const auto harness = [&](int width) {
    return "<!DOCTYPE html>\n<html><body style=\"margin:0\">\n<iframe id=\"page\" src=\"page.html\" "
           "width=\"" +
           std::to_string(width) +
           "\" height=\"900\" style=\"border:0\"></iframe>\n"
           "<script>\n"
           "window.onload = () => {\n"
           "  const d = document.getElementById('page').contentDocument;\n"
           "  const box = e => e.getBoundingClientRect();\n"
           "  const chart = box(d.querySelector('svg.chart'));\n"
           "  const out = document.createElement('pre');\n"
           "  out.id = 'measured';\n"
           "  out.textContent = [\n"
           "    'bars ' + [...d.querySelectorAll('rect.bar')].map(r => box(r).width).join(' '),\n"
           "    'chart ' + chart.left + ' ' + chart.right,\n"
           "    'trends ' + [...d.querySelectorAll('svg.trend')].map(t => box(t).width).join(' '),\n"
           "    'viewport ' + d.documentElement.clientWidth + ' ' + "
           "d.documentElement.scrollWidth].join('\\n');\n"
           "  document.body.appendChild(out);\n"
           "};\n"
           "</script>\n</body></html>\n";
  };

  for (const int width : {400, 1200}) {
    SCOPED_TRACE(std::to_string(width) + " pixels");
    TempDir profile;
    WriteFile(work / "measured.html", harness(width));
    std::vector<std::string> args = ChromiumArgs(chromium, profile, width + 100);
    args.insert(args.end(), {"--allow-file-access-from-files", "--virtual-time-budget=5000", "--dump-dom",
                             "file://" + work / "measured.html"});
    ProcessOptions options;
    options.timeoutMs = 120000;
    const ProcessResult dom = RunProcess(args, options);
    ASSERT_EQ(dom.exitCode, 0) << dom.err;
    const std::size_t at = dom.out.find("<pre id=\"measured\">");
    ASSERT_NE(at, std::string::npos) << dom.out;
    const std::string measured = dom.out.substr(at);
    const std::vector<double> bars = Numbers(measured, "bars");
    const std::vector<double> chart = Numbers(measured, "chart");
    const std::vector<double> trends = Numbers(measured, "trends");
    const std::vector<double> viewport = Numbers(measured, "viewport");
    ASSERT_EQ(bars.size(), 4u) << dom.out;
    ASSERT_EQ(chart.size(), 2u);
    ASSERT_EQ(viewport.size(), 2u);
    // Bars as long as the gains 10, 8, 1 and 1 against the longest.
    const double gains[] = {10, 8, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(bars[i], bars[0] * gains[i] / 10, 1.0) << "bar " << i;
    EXPECT_NEAR(bars[0], chart[1] - chart[0], 1.0) << "the longest bar spans the chart";
    // The chart in the page's width, no wider than the screen block.
    EXPECT_LE(chart[1], viewport[0]);
    EXPECT_EQ(viewport[1], viewport[0]) << "nothing wider than the page";
    EXPECT_GT(chart[1] - chart[0], width == 400 ? 300 : 500);
    EXPECT_LT(chart[1] - chart[0], 800) << "at a desktop's width as wide as the screen block";
    ASSERT_EQ(trends.size(), 4u);
    for (const double trend : trends) EXPECT_NEAR(trend, 0.32 * (chart[1] - chart[0]), 1.0);

    // A picture of the page for the test's output, in the build tree beside
    // the program: never in the directory the test was started from, which
    // may be the source tree.
    TempDir shotProfile;
    const std::string shot =
        (fs::path(DRVN_BINARY).parent_path() / ("chart-" + std::to_string(width) + ".png")).string();
    std::vector<std::string> shotArgs = ChromiumArgs(chromium, shotProfile, width);
    shotArgs.insert(shotArgs.end(), {"--screenshot=" + shot, "file://" + work / "page.html"});
    const ProcessResult taken = RunProcess(shotArgs, options);
    EXPECT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_GT(fs::file_size(shot), 1000u);
    std::cout << "screenshot at " << width << " pixels: " << shot << "\n";
    RecordProperty("screenshot" + std::to_string(width), shot);
  }
}

// A history as drvn's schema makes it, written here with plain SQL: two
// bases, three runs, DOOM.ZIP in both bases (one of no upload date),
// PKZIP.EXE's count changed once.
void MakeHistoryByHand(const std::string& path) {
  ASSERT_EQ(
      Query(path,
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE runs(run INTEGER PRIMARY KEY, at TEXT NOT NULL);"
            "CREATE TABLE bases(base INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
            "CREATE TABLE counts(run INTEGER NOT NULL, base INTEGER NOT NULL, name TEXT NOT NULL,"
            " uploaded INTEGER NOT NULL, count INTEGER NOT NULL, PRIMARY KEY(run, base, name, uploaded))"
            " WITHOUT ROWID;"
            "CREATE TABLE base_files(base INTEGER PRIMARY KEY, files BLOB NOT NULL);"
            "CREATE TABLE base_counts(base INTEGER PRIMARY KEY, counts BLOB NOT NULL);"
            "CREATE VIEW history AS SELECT counts.run AS run, runs.at AS at, bases.name AS base,"
            " counts.name AS file, CASE WHEN uploaded < 0 THEN NULL ELSE date(uploaded * 86400, "
            "'unixepoch') END AS uploaded, count FROM counts JOIN runs USING (run) JOIN bases USING (base);"
            "PRAGMA application_id=1146246734; PRAGMA user_version=1;"
            "INSERT INTO runs VALUES(1, '2026-12-20T04:15:00+01:00'), (2, '2026-12-21T04:15:00+01:00'),"
            " (3, '2026-12-22T04:15:00+01:00');"
            "INSERT INTO bases VALUES(1, 'GAMES'), (2, 'UTILS');"
            "INSERT INTO counts VALUES(1, 1, 'DOOM.ZIP', 20811, 10), (1, 2, 'PKZIP.EXE', 20811, 1),"
            " (2, 2, 'DOOM.ZIP', -1, 2), (3, 1, 'DOOM.ZIP', 20811, 17), (3, 2, 'PKZIP.EXE', 20811, 4);"),
      "wal\n");
}

TEST(History, RunsAndFileReadAHistoryBackAsTextAndJsonAndWriteNothing) {
  TempDir dir;
  const std::string path = dir / "counts.db";
  MakeHistoryByHand(path);
  const std::string before = ReadFile(path);
  const auto drvn = [&](std::vector<std::string> options) {
    options.insert(options.begin(), {DRVN_BINARY, "--history", path});
    return RunProcess(options);
  };

  const ProcessResult runs = drvn({"--runs"});
  EXPECT_EQ(runs.exitCode, 0) << runs.err;
  EXPECT_EQ(runs.out,
            "RUN  AT                         NEW  CHANGED  BASES\n"
            "  1  2026-12-20T04:15:00+01:00    2        0      2\n"
            "  2  2026-12-21T04:15:00+01:00    1        0      1\n"
            "  3  2026-12-22T04:15:00+01:00    0        2      2\n");
  EXPECT_EQ(runs.err, "");

  const ProcessResult file = drvn({"--file", "doom.zip"});
  EXPECT_EQ(file.exitCode, 0) << file.err;
  EXPECT_EQ(file.out,
            "DOOM.ZIP in GAMES, uploaded 2026-12-24\n"
            "RUN  AT                         COUNT  GAINED\n"
            "  1  2026-12-20T04:15:00+01:00     10\n"
            "  2  2026-12-21T04:15:00+01:00     10       0\n"
            "  3  2026-12-22T04:15:00+01:00     17      +7\n"
            "\n"
            "DOOM.ZIP in UTILS, no upload date\n"
            "RUN  AT                         COUNT  GAINED\n"
            "  2  2026-12-21T04:15:00+01:00      2\n"
            "  3  2026-12-22T04:15:00+01:00      2       0\n");

  const ProcessResult runsJson = drvn({"--runs", "--json", "-"});
  ASSERT_EQ(runsJson.exitCode, 0) << runsJson.err;
  const auto runList = nlohmann::json::parse(runsJson.out).at("runs");
  ASSERT_EQ(runList.size(), 3u);
  EXPECT_EQ(runList[2], nlohmann::json::parse(
                            R"({"run":3,"at":"2026-12-22T04:15:00+01:00","new":0,"changed":2,"bases":2})"));
  const ProcessResult fileJson = drvn({"--json=-", "--file=PKZIP.EXE"});
  ASSERT_EQ(fileJson.exitCode, 0) << fileJson.err;
  EXPECT_EQ(nlohmann::json::parse(fileJson.out).at("files")[0].at("runs")[2],
            nlohmann::json::parse(R"({"run":3,"at":"2026-12-22T04:15:00+01:00","count":4,"stored":true})"));

  EXPECT_TRUE(ReadFile(path) == before) << "only read";
  EXPECT_EQ(Query(path, "SELECT count(*) FROM runs"), "3\n");

  // A run that a crash left in the WAL is read with the file, and left
  // there: the line says which run takes it in, not this one.
  ASSERT_EQ(QueryKeepingWal(path, {"INSERT INTO runs VALUES(4, '2026-12-23T04:15:00+01:00')"}), "");
  const std::string wal = ReadFile(path + "-wal");
  const ProcessResult withWal = drvn({"--runs"});
  EXPECT_EQ(withWal.exitCode, 0) << withWal.err;
  EXPECT_NE(withWal.out.find("\n  4  2026-12-23T04:15:00+01:00"), std::string::npos) << withWal.out;
  EXPECT_NE(
      withWal.err.find("SQLite reads them with the file, and the next run that stores writes them into it"),
      std::string::npos)
      << withWal.err;
  EXPECT_TRUE(ReadFile(path + "-wal") == wal) << "the WAL left as it was";

  // Anything else is refused before the history is opened; a history that
  // cannot be read ends with the error report's code, nothing printed.
  const ProcessResult withBoard = drvn({"--runs", "/Cdrvn.cfg"});
  EXPECT_EQ(withBoard.exitCode, 2);
  EXPECT_NE(withBoard.err.find("--runs and --file go with --history FILE and --json - alone"),
            std::string::npos)
      << withBoard.err;
  WriteFile(dir / "notes.db", "these are no counts, but a sysop's notes\n");
  const ProcessResult refused = RunProcess({DRVN_BINARY, "--history", dir / "notes.db", "--runs"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find(dir / "notes.db" + ": file is not a database"), std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFile(dir / "notes.db"), "these are no counts, but a sysop's notes\n");
}

}  // namespace
}  // namespace drvn::testing
