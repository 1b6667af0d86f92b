// The counts as of an earlier run, as a list of gains counts from them,
// against the counts table read with plain SQL: each file's last stored
// count at or before the run, for every run of histories whose bases
// changed between runs (files moved, gone and back, uploaded anew, a base
// not read, a name twice), and of histories whose base summaries cannot
// tell (damaged, missing, or at odds with the counts table).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "history/count_history.h"
#include "history/file_key.h"
#include "history/scanned_files.h"
#include "support/bbs_fixture.h"
#include "support/sqlite_query.h"

namespace drvn {
namespace {

using testing::Query;
using testing::TempDir;

constexpr std::int32_t Day = 20811;  // 2026-12-24

struct File {
  std::uint32_t base;  // the scan's base
  std::string name;
  std::int32_t day;
  DownloadCount count;
};

struct StoredRunOf {
  std::vector<std::string> bases;  // the run's scanned bases
  std::vector<File> files;
};

struct Case {
  const char* what;
  std::vector<StoredRunOf> runs;
  // SQL run on the history once the runs are stored, before it is read.
  std::string afterwards;
  // Where afterwards changed the counts table by hand at a run, the runs
  // before it: the counts as of a run, and after it unchanged, are the
  // snapshots' (as the store too takes them), which such a change passes by.
  std::int64_t readBefore = 0;
};

// (base, name, day) -> count: every file the history ever stored, with its
// last count at or before the run, or None.
using CountsOf = std::map<std::tuple<std::string, std::string, std::int32_t>, std::uint32_t>;

CountsOf Expected(const std::string& path, std::int64_t run) {
  CountsOf expected;
  const std::string keys = Query(path,
                                 "SELECT DISTINCT bases.name, counts.name, uploaded FROM counts"
                                 " JOIN bases USING (base)");
  const std::string asOf =
      Query(path,
            "SELECT bases.name, c.name, c.uploaded, c.count FROM counts c JOIN bases USING (base)"
            " WHERE c.run = (SELECT max(run) FROM counts d WHERE d.base = c.base AND"
            " d.name = c.name AND d.uploaded = c.uploaded AND d.run <= " +
                std::to_string(run) + ")");
  const auto fields = [](const std::string& line) {
    std::vector<std::string> out(1);
    for (const char c : line) {
      if (c == '|') {
        out.emplace_back();
      } else {
        out.back() += c;
      }
    }
    return out;
  };
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (const char c : text) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return out;
  };
  for (const std::string& line : lines(keys)) {
    const std::vector<std::string> f = fields(line);
    expected[{f[0], f[1], std::stoi(f[2])}] = HashTable::None;
  }
  for (const std::string& line : lines(asOf)) {
    const std::vector<std::string> f = fields(line);
    expected[{f[0], f[1], std::stoi(f[2])}] = static_cast<std::uint32_t>(std::stoul(f[3]));
  }
  return expected;
}

const std::vector<std::string> Both = {"GAMES", "UTILS"};
const std::vector<std::string> GamesOnly = {"GAMES"};

const std::vector<Case> Cases = {
    {"a base's files moved, one new, one changed",
     {{Both, {{0, "A.ZIP", Day, 5}, {0, "B.ZIP", Day, 6}, {0, "C.ZIP", Day, 7}, {1, "U.EXE", Day, 1}}},
      {Both, {{0, "C.ZIP", Day, 7}, {0, "A.ZIP", Day, 9}, {0, "B.ZIP", Day, 6}, {1, "U.EXE", Day, 1}}},
      {Both,
       {{0, "B.ZIP", Day, 8},
        {0, "C.ZIP", Day, 7},
        {0, "A.ZIP", Day, 9},
        {0, "D.ZIP", Day, 2},
        {1, "U.EXE", Day, 3}}}},
     ""},
    {"a file deleted and uploaded again, under its old date and a new one",
     {{Both, {{0, "A.ZIP", Day - 9, 5}, {0, "B.ZIP", Day, 6}}},
      {Both, {{0, "B.ZIP", Day, 7}}},
      {Both, {{0, "A.ZIP", Day - 9, 1}, {0, "B.ZIP", Day, 7}}},
      {Both, {{0, "B.ZIP", Day, 8}, {0, "A.ZIP", Day, 0}}}},
     ""},
    {"a base not read in some runs",
     {{Both, {{0, "A.ZIP", Day, 5}, {1, "U.EXE", Day, 1}, {1, "V.EXE", Day, 2}}},
      {GamesOnly, {{0, "A.ZIP", Day, 6}}},
      {Both, {{0, "A.ZIP", Day, 6}, {1, "V.EXE", Day, 4}, {1, "U.EXE", Day, 1}}},
      {GamesOnly, {{0, "A.ZIP", Day, 8}, {0, "N.ZIP", Day, 1}}}},
     ""},
    {"a base first read after the first run",
     {{GamesOnly, {{0, "A.ZIP", Day, 5}}},
      {Both, {{0, "A.ZIP", Day, 5}, {1, "U.EXE", Day, 1}}},
      {Both, {{0, "A.ZIP", Day, 6}, {1, "U.EXE", Day, 2}}}},
     ""},
    {"one name twice in a base, of one date and of two",
     {{Both, {{0, "A.ZIP", Day, 5}, {0, "A.ZIP", Day, 7}, {0, "A.ZIP", Day - 1, 2}, {0, "B.ZIP", Day, 1}}},
      {Both, {{0, "A.ZIP", Day, 9}, {0, "B.ZIP", Day, 1}, {0, "A.ZIP", Day, 9}, {0, "A.ZIP", Day - 1, 3}}},
      {Both, {{0, "A.ZIP", Day - 1, 3}, {0, "A.ZIP", Day, 11}, {0, "B.ZIP", Day, 2}}}},
     ""},
    {"a base the DIR list names twice",
     {{{"GAMES", "GAMES"}, {{0, "A.ZIP", Day, 5}, {1, "A.ZIP", Day, 5}, {1, "B.ZIP", Day, 3}}},
      {{"GAMES", "GAMES"}, {{0, "A.ZIP", Day, 6}, {1, "A.ZIP", Day, 6}, {1, "B.ZIP", Day, 4}}},
      {GamesOnly, {{0, "B.ZIP", Day, 4}, {0, "A.ZIP", Day, 7}}}},
     ""},
    {"a name stored as UTF-8 and a file with no date",
     {{Both, {{0, "\xC3\xA9T\xC3\xA9.ZIP", Day, 5}, {0, "NODATE.ZIP", NoDay, 2}}},
      {Both, {{0, "\xC3\xA9T\xC3\xA9.ZIP", Day, 8}, {0, "NODATE.ZIP", NoDay, 4}}}},
     ""},
    {"files changed twice after a run: one stored with that run, one several runs before it, one new since",
     {{Both, {{0, "A.ZIP", Day, 5}, {0, "B.ZIP", Day, 6}, {1, "U.EXE", Day, 1}}},
      {Both, {{0, "A.ZIP", Day, 5}, {0, "B.ZIP", Day, 6}, {1, "U.EXE", Day, 2}}},
      {Both, {{0, "A.ZIP", Day, 5}, {0, "B.ZIP", Day, 8}, {1, "U.EXE", Day, 2}}},
      {Both, {{0, "A.ZIP", Day, 6}, {0, "B.ZIP", Day, 9}, {0, "N.ZIP", Day, 1}, {1, "U.EXE", Day, 3}}},
      {Both, {{0, "A.ZIP", Day, 7}, {0, "B.ZIP", Day, 10}, {0, "N.ZIP", Day, 2}, {1, "U.EXE", Day, 4}}}},
     ""},
    {"a base's snapshot damaged",
     {{Both, {{0, "A.ZIP", Day, 5}, {1, "U.EXE", Day, 1}}},
      {Both, {{0, "A.ZIP", Day, 6}, {1, "U.EXE", Day, 1}}},
      {Both, {{0, "A.ZIP", Day, 7}, {1, "U.EXE", Day, 2}}}},
     "UPDATE base_files SET files = x'FF' WHERE base = 1"},
    {"a base's snapshot missing",
     {{Both, {{0, "A.ZIP", Day, 5}, {1, "U.EXE", Day, 1}}},
      {Both, {{0, "A.ZIP", Day, 6}, {1, "U.EXE", Day, 2}}}},
     "DELETE FROM base_files WHERE base = 2; DELETE FROM base_counts WHERE base = 2"},
    {"a count stored by hand, at odds with the base's snapshot",
     {{Both, {{0, "A.ZIP", Day, 5}, {1, "U.EXE", Day, 1}}},
      {Both, {{0, "A.ZIP", Day, 6}, {1, "U.EXE", Day, 1}}},
      {Both, {{0, "A.ZIP", Day, 6}, {1, "U.EXE", Day, 2}}}},
     "UPDATE counts SET count = 30 WHERE run = 3 AND name = 'U.EXE'",
     3},
    {"a file stored by hand that the base's snapshot has not got",
     {{Both, {{0, "A.ZIP", Day, 5}}}, {Both, {{0, "A.ZIP", Day, 6}}}},
     "INSERT INTO counts(run, base, name, uploaded, count) VALUES(2, 1, 'HAND.ZIP', 20811, 4)",
     2},
};

TEST(EarlierCounts, EveryFilesCountAsOfEachRunIsItsLastStoredOne) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "history.db";
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
      ScannedFiles scanned;
      for (const File& f : c.runs[r].files)
        scanned.Add(f.base, f.name, f.day, f.count, FileHash(f.name, f.day));
      CountHistory history(path);
      ASSERT_TRUE(history.Open()) << history.Error();
      const std::string at = "2026-12-" + std::to_string(10 + r) + "T04:15:00+01:00";
      ASSERT_TRUE(history.Store(at, c.runs[r].bases, scanned)) << history.Error();
    }
    if (!c.afterwards.empty()) {
      ASSERT_EQ(Query(path, c.afterwards), "");
    }

    CountHistory history(path);
    ASSERT_TRUE(history.Open()) << history.Error();
    ASSERT_EQ(history.Runs().size(), c.runs.size());
    // The newest run (a gain of the run since it) and each older one.
    for (const StoredRun& run : history.Runs()) {
      if (c.readBefore != 0 && run.run >= c.readBefore) break;
      SCOPED_TRACE("as of run " + std::to_string(run.run));
      EarlierCounts earlier;
      ASSERT_TRUE(history.LoadCountsAsOf(run.run, earlier)) << history.Error();
      const CountsOf expected = Expected(path, run.run);
      ASSERT_FALSE(expected.empty());
      for (const auto& [key, count] : expected) {
        const auto& [base, name, day] = key;
        SCOPED_TRACE(base + " " + name + " " + std::to_string(day));
        ASSERT_EQ(earlier.bases.count(base), 1u);
        const std::uint32_t got = earlier.Get(earlier.bases.at(base), FileHash(name, day));
        EXPECT_EQ(got, count);
      }
      EXPECT_EQ(earlier.Get(earlier.bases.at("GAMES"), FileHash("NEVER.ZIP", Day)), HashTable::None);

      // Looked for at a record's number, as the scan does: the same count
      // where the newest run had the file and where it stands elsewhere.
      const StoredRunOf& last = c.runs.back();
      std::map<std::uint32_t, std::uint32_t> numbers;
      for (const File& f : last.files) {
        const std::uint32_t number = numbers[f.base]++;
        const EarlierBase* of = earlier.Find(earlier.bases.at(last.bases[f.base]));
        const std::uint32_t want = expected.at({last.bases[f.base], f.name, f.day});
        if (of == nullptr) {
          EXPECT_EQ(want, HashTable::None);
          continue;
        }
        EXPECT_EQ(of->At(number, FileHash(f.name, f.day)), want) << f.name << " at " << number;
        EXPECT_EQ(of->At(number + 1, FileHash(f.name, f.day)), want) << f.name << " off its place";
      }
    }
  }
}

}  // namespace
}  // namespace drvn
