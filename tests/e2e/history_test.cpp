// The history as a sysop's schedule meets it, with the built program: two
// runs at once on one history, a run that waits for another's write, a
// history file the run may not write, and the page's chart in headless
// Chromium at a phone's width and a desktop's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/bbs_fixture.h"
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
  std::string history() const { return dir_ / "counts.db"; }
  std::string list() const { return dir_ / "MISC/TOPTEN.ASC"; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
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

    // A picture of the page for the test's output.
    TempDir shotProfile;
    const std::string shot = std::string(fs::current_path()) + "/chart-" + std::to_string(width) + ".png";
    std::vector<std::string> shotArgs = ChromiumArgs(chromium, shotProfile, width);
    shotArgs.insert(shotArgs.end(), {"--screenshot=" + shot, "file://" + work / "page.html"});
    const ProcessResult taken = RunProcess(shotArgs, options);
    EXPECT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_GT(fs::file_size(shot), 1000u);
    std::cout << "screenshot at " << width << " pixels: " << shot << "\n";
    RecordProperty("screenshot" + std::to_string(width), shot);
  }
}

}  // namespace
}  // namespace drvn::testing
