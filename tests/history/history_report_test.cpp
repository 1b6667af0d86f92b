// The history as --runs and --file print it, from runs and counts set by
// hand: the columns aligned to their widest cell, numbers to the right, a
// gain signed, no upload date said in words, an empty history or an unknown
// name said so, text from the database escaped; and the same as JSON.
#include "history/history_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "history/file_key.h"

namespace drvn {
namespace {

constexpr std::int32_t Day = 20811;  // 2026-12-24

TEST(HistoryReport, RunsAsText) {
  const struct {
    const char* what;
    std::vector<RunSummary> runs;
    const char* text;
  } cases[] = {
      {"no run", {}, "No run is stored in this history.\n"},
      {"columns as wide as their widest cell",
       {{1, "2026-12-20T04:15:00+01:00", 1200, 0, 14},
        {2, "2026-12-21T04:15:00+01:00", 0, 0, 0},
        {10, "2026-12-22T04:15:00+01:00", 3, 45678, 2}},
       "RUN  AT                          NEW  CHANGED  BASES\n"
       "  1  2026-12-20T04:15:00+01:00  1200        0     14\n"
       "  2  2026-12-21T04:15:00+01:00     0        0      0\n"
       " 10  2026-12-22T04:15:00+01:00     3    45678      2\n"},
      {"a time another program stored, escaped",
       {{1, "soon\x1b[2J", 1, 0, 1}},
       "RUN  AT           NEW  CHANGED  BASES\n"
       "  1  soon\\x1B[2J    1        0      1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunsText(c.runs), c.text);
  }
}

TEST(HistoryReport, AFilesCountsAsText) {
  const FileOverRuns games{"GAMES",
                           "DOOM.ZIP",
                           Day,
                           {{1, "2026-12-20T04:15:00+01:00", 10, true},
                            {2, "2026-12-21T04:15:00+01:00", 10, false},
                            {3, "2026-12-22T04:15:00+01:00", 1017, true},
                            {4, "2026-12-23T04:15:00+01:00", 0, true}}};
  const FileOverRuns utils{"UTILS", "DOOM.ZIP", NoDay, {{4, "2026-12-23T04:15:00+01:00", 3, true}}};
  const struct {
    const char* what;
    std::vector<FileOverRuns> files;
    const char* text;
  } cases[] = {
      {"an unknown name", {}, "No file named doom.zip is in this history.\n"},
      {"one file: no gain on its first run, a loss signed",
       {games},
       "DOOM.ZIP in GAMES, uploaded 2026-12-24\n"
       "RUN  AT                         COUNT  GAINED\n"
       "  1  2026-12-20T04:15:00+01:00     10\n"
       "  2  2026-12-21T04:15:00+01:00     10       0\n"
       "  3  2026-12-22T04:15:00+01:00   1017   +1007\n"
       "  4  2026-12-23T04:15:00+01:00      0   -1017\n"},
      {"two files apart by a blank line, one of no upload date",
       {games, utils},
       "DOOM.ZIP in GAMES, uploaded 2026-12-24\n"
       "RUN  AT                         COUNT  GAINED\n"
       "  1  2026-12-20T04:15:00+01:00     10\n"
       "  2  2026-12-21T04:15:00+01:00     10       0\n"
       "  3  2026-12-22T04:15:00+01:00   1017   +1007\n"
       "  4  2026-12-23T04:15:00+01:00      0   -1017\n"
       "\n"
       "DOOM.ZIP in UTILS, no upload date\n"
       "RUN  AT                         COUNT  GAINED\n"
       "  4  2026-12-23T04:15:00+01:00      3\n"},
      {"names from the database escaped",
       {{"\x1b]0;X\x07", "A\rB", Day, {{1, "2026-12-20", 1, true}}}},
       "A\\x0DB in \\x1B]0;X\\x07, uploaded 2026-12-24\n"
       "RUN  AT          COUNT  GAINED\n"
       "  1  2026-12-20      1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FileCountsText("doom.zip", c.files), c.text);
  }
}

TEST(HistoryReport, TheSameAsJson) {
  const struct {
    const char* what;
    std::string json;
    const char* expected;
  } cases[] = {
      {"no run", RunsJson({}), R"({"runs":[]})"},
      {"runs",
       RunsJson({{1, "2026-12-20T04:15:00+01:00", 3, 0, 2}, {2, "2026-12-21T04:15:00+01:00", 0, 4, 1}}),
       R"({"runs":[{"run":1,"at":"2026-12-20T04:15:00+01:00","new":3,"changed":0,"bases":2},)"
       R"({"run":2,"at":"2026-12-21T04:15:00+01:00","new":0,"changed":4,"bases":1}]})"},
      {"an unknown name", FileCountsJson("doom.zip", {}), R"({"file":"doom.zip","files":[]})"},
      {"files with and without an upload date",
       FileCountsJson(
           "doom.zip",
           {{"GAMES", "DOOM.ZIP", Day, {{1, "2026-12-20", 10, true}, {2, "2026-12-21", 10, false}}},
            {"UTILS", "DOOM.ZIP", NoDay, {{2, "2026-12-21", 3, true}}}}),
       R"({"file":"doom.zip","files":[)"
       R"({"base":"GAMES","name":"DOOM.ZIP","uploaded":"2026-12-24","runs":[)"
       R"({"run":1,"at":"2026-12-20","count":10,"stored":true},{"run":2,"at":"2026-12-21","count":10,"stored":false}]},)"
       R"({"base":"UTILS","name":"DOOM.ZIP","uploaded":null,"runs":[{"run":2,"at":"2026-12-21","count":3,"stored":true}]}]})"},
      {"bytes that are no UTF-8 replaced, not thrown on", FileCountsJson("x", {{"GAMES\xff", "X", Day, {}}}),
       R"({"file":"x","files":[{"base":"GAMES\ufffd","name":"X","uploaded":"2026-12-24","runs":[]}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.json.empty());
    EXPECT_EQ(c.json.back(), '\n');
    // Compared as data, in its keys' order.
    EXPECT_EQ(nlohmann::ordered_json::parse(c.json).dump(), nlohmann::ordered_json::parse(c.expected).dump());
  }
}

}  // namespace
}  // namespace drvn
