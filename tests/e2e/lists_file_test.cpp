// A lists file (--lists) with the built program: three lists made in one
// scan against three runs of their own on boards of every layout, byte for
// byte; DIR lists naming shared bases in other orders and twice (the ties);
// a failing list among good ones; the file's faults, a row each; and the
// history stored once.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"
#include "support/sqlite_query.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

// Where each layout's .DIR records keep their downloads: the record's size,
// the count's offset and its width in bytes.
struct CountField {
  const char* layout;
  std::size_t recordSize;
  std::size_t offset;
  int width;
};
constexpr CountField CountFields[] = {
    {"1996", 146, 76, 2},
    {"2000", 148, 76, 2},
    {"1.x", 124, 66, 4},
};

// Adds to the downloads of each record of the base a gain of 0 to 3 by its
// number, so that many files gain alike and the gains tie.
void AddDownloads(const std::string& dirFile, const CountField& field) {
  std::string bytes = ReadFile(dirFile);
  for (std::size_t at = 0, k = 0; at + field.recordSize <= bytes.size(); at += field.recordSize, ++k) {
    auto* count = reinterpret_cast<unsigned char*>(bytes.data() + at + field.offset);
    std::uint32_t value = 0;
    for (int b = field.width - 1; b >= 0; --b) value = value << 8 | count[b];
    const std::uint32_t limit = field.width == 2 ? 0xFFFF : 0x7FFFFFFF;
    value = std::min<std::uint32_t>(limit, value + static_cast<std::uint32_t>(k * 7 % 4));
    for (int b = 0; b < field.width; ++b) count[b] = static_cast<unsigned char>(value >> (8 * b));
  }
  WriteFile(dirFile, bytes);
}

// A board of six bases with many tied counts, and two more configurations:
// HOT reads some of the bases in another order, one of them twice; NEWF
// reads two others, the later first.
class ListsBoard {
 public:
  explicit ListsBoard(const char* layout) {
    const auto made =
        RunProcess({MAKE_BBS_BINARY, "--out", dir_.path(), "--seed", "3", "--bases", "6", "--files", "40",
                    "--downloads", "ties", "--ties-percent", "30", "--layout", layout, "--count", "15"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    WriteFile(dir_ / "hot.cfg", ".\\\r\nHOT\r\n\r\n\r\n12\r\nDIRS2.LST\r\n");
    WriteFile(dir_ / "DIRS2.LST", "BASE0006\r\nBASE0002\r\nBASE0004\r\nBASE0002\r\nBASE0001\r\n");
    WriteFile(dir_ / "new.cfg", ".\\\r\nNEWF\r\n\r\n\r\n20\r\nDIRS3.LST\r\n");
    WriteFile(dir_ / "DIRS3.LST", "BASE0005\r\nBASE0003\r\n");
    fs::create_directories(dir_ / "lists");
    fs::create_directories(dir_ / "alone");
  }

  ProcessResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), DRVN_BINARY);
    ProcessOptions options;
    options.workingDirectory = dir_.path();
    options.timeoutMs = 60000;
    return RunProcess(args, options);
  }
  std::string operator/(std::string_view name) const { return dir_ / name; }

 private:
  TempDir dir_;
};

// The JSON without the time it was written, which two runs never share.
std::string JsonWithoutTime(const std::string& path) {
  nlohmann::json json = nlohmann::json::parse(ReadFile(path));
  json.erase("written");
  return json.dump(2);
}

constexpr const char* ThreeLists = R"(history = "counts.db"

[[list]]
config = "drvn.cfg"
output = "lists/TOPTEN.ASC"
html = "lists/top.html"
json = "lists/top.json"

[[list]]
config = "hot.cfg"
switches = "/S /F14"
since = 7
output = "lists/HOT.ASC"
json = "lists/hot.json"
ans = "lists/hot.ans"

[[list]]
config = "new.cfg"
new = 9000
output = "lists/NEWF.ASC"
html = "lists/new.html"
json = "lists/new.json"
exclude = ["*.ZIP"]
)";

TEST(ListsFile, ThreeListsInOneScanAreByteForByteThreeRunsOfTheirOwnOnEveryLayout) {
  for (const CountField& field : CountFields) {
    SCOPED_TRACE(field.layout);
    const ListsBoard board(field.layout);
    // The history's first run, then downloads gained since.
    const auto seeded = board.Run({"--history", "counts.db", "/Cdrvn.cfg"});
    ASSERT_EQ(seeded.exitCode, 0) << seeded.err;
    for (int base = 1; base <= 6; ++base)
      AddDownloads(board / ("BASE000" + std::to_string(base) + ".DIR"), field);
    for (const char* copy : {"top.db", "hot.db", "new.db"}) fs::copy_file(board / "counts.db", board / copy);

    WriteFile(board / "nightly.toml", ThreeLists);
    const auto lists = board.Run({"--lists", "nightly.toml"});
    ASSERT_EQ(lists.exitCode, 0) << lists.err;

    // Each list alone, each with a history of its own as it stood before.
    const auto top = board.Run({"--history", "top.db", "--output", "alone/TOPTEN.ASC", "--html",
                                "alone/top.html", "--json", "alone/top.json", "/Cdrvn.cfg"});
    ASSERT_EQ(top.exitCode, 0) << top.err;
    const auto hot = board.Run({"--history", "hot.db", "--since", "7", "--output", "alone/HOT.ASC", "--json",
                                "alone/hot.json", "--ans", "alone/hot.ans", "/Chot.cfg", "/S", "/F14"});
    ASSERT_EQ(hot.exitCode, 0) << hot.err;
    const auto fresh =
        board.Run({"--history", "new.db", "--new", "9000", "--output", "alone/NEWF.ASC", "--html",
                   "alone/new.html", "--json", "alone/new.json", "--exclude", "*.ZIP", "/Cnew.cfg"});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;

    for (const char* file : {"TOPTEN.ASC", "top.html", "HOT.ASC", "hot.ans", "NEWF.ASC", "new.html"}) {
      EXPECT_EQ(ReadFile(board / ("lists/" + std::string(file))),
                ReadFile(board / ("alone/" + std::string(file))))
          << file;
    }
    for (const char* file : {"top.json", "hot.json", "new.json"}) {
      EXPECT_EQ(JsonWithoutTime(board / ("lists/" + std::string(file))),
                JsonWithoutTime(board / ("alone/" + std::string(file))))
          << file;
    }
    // The gains tie often and the bases are read in another order than the
    // first list's: the hot list is a ranking of its own, with its files of
    // BASE0002 twice.
    const nlohmann::json hotJson = nlohmann::json::parse(ReadFile(board / "lists/hot.json"));
    EXPECT_EQ(hotJson["files"].size(), 12u);
    EXPECT_EQ(hotJson["basesRead"],
              nlohmann::json::parse(R"(["BASE0006", "BASE0002", "BASE0004", "BASE0002", "BASE0001"])"));
    // One run stored for the three lists, every base's files once.
    EXPECT_EQ(Query(board / "counts.db", "SELECT count(*) FROM runs"), "2\n");
    EXPECT_EQ(Query(board / "counts.db", "SELECT count(*) FROM runs"),
              Query(board / "top.db", "SELECT count(*) FROM runs"));
    EXPECT_EQ(Query(board / "counts.db", "SELECT count(*) FROM counts"),
              Query(board / "top.db", "SELECT count(*) FROM counts"))
        << "the counts stored are those a run of the first list, which reads every base, stores";
    for (const char* table : {"SELECT run, base, name, uploaded, count FROM counts ORDER BY 1, 2, 3, 4",
                              "SELECT base, hex(files) FROM base_files ORDER BY base",
                              "SELECT base, hex(counts) FROM base_counts ORDER BY base"}) {
      EXPECT_EQ(Query(board / "counts.db", table), Query(board / "top.db", table)) << table;
    }
    // A line for each list written.
    EXPECT_EQ(std::count(lists.err.begin(), lists.err.end(), '\n') >= 3, true) << lists.err;
    for (const char* written : {"lists/TOPTEN.ASC", "lists/HOT.ASC", "lists/NEWF.ASC"})
      EXPECT_NE(lists.err.find(written), std::string::npos) << lists.err;
  }
}

// Appends to the .DIR a copy of its first record under another name: a
// file uploaded since the runs before.
void AddFile(const std::string& dirFile, const CountField& field, std::string_view name) {
  std::string bytes = ReadFile(dirFile);
  std::string record = bytes.substr(0, field.recordSize);
  record[0] = static_cast<char>(name.size());  // the name: a length byte, then twelve characters
  for (std::size_t i = 0; i < 12; ++i) record[1 + i] = i < name.size() ? name[i] : ' ';
  WriteFile(dirFile, bytes + record);
}

// Lists of gains counted from a run that did not read some of their bases,
// over files changed in two runs since and a file uploaded since: each list
// is the run of its own, and the history stores the run a run of the first
// list stores.
TEST(ListsFile, GainsOverBasesAndFilesNewSinceTheRunCountedFromAreThoseOfARunOfTheirOwn) {
  for (const CountField& field : CountFields) {
    SCOPED_TRACE(field.layout);
    const ListsBoard board(field.layout);
    // The first run reads four of the six bases, the second all of them.
    const auto first = board.Run({"--history", "counts.db", "/Chot.cfg"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    for (int base = 1; base <= 6; ++base)
      AddDownloads(board / ("BASE000" + std::to_string(base) + ".DIR"), field);
    const auto second = board.Run({"--history", "counts.db", "/Cdrvn.cfg"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    for (int base = 1; base <= 6; ++base)
      AddDownloads(board / ("BASE000" + std::to_string(base) + ".DIR"), field);
    AddFile(board / "BASE0002.DIR", field, "ZNEW.ZIP");
    AddFile(board / "BASE0005.DIR", field, "ZNEW.ZIP");
    for (const char* copy : {"gains.db", "new.db", "hot.db"})
      fs::copy_file(board / "counts.db", board / copy);

    WriteFile(board / "nightly.toml", R"(history = "counts.db"

[[list]]
config = "drvn.cfg"
switches = "/F30"
since = 7
output = "lists/TOPTEN.ASC"
json = "lists/gains.json"

[[list]]
config = "new.cfg"
since = 7
new = 9000
output = "lists/NEWF.ASC"
json = "lists/new.json"

[[list]]
config = "hot.cfg"
output = "lists/HOT.ASC"
json = "lists/hot.json"
)");
    const auto lists = board.Run({"--lists", "nightly.toml"});
    ASSERT_EQ(lists.exitCode, 0) << lists.err;

    const auto gains = board.Run({"--history", "gains.db", "--since", "7", "--output", "alone/TOPTEN.ASC",
                                  "--json", "alone/gains.json", "/Cdrvn.cfg", "/F30"});
    ASSERT_EQ(gains.exitCode, 0) << gains.err;
    const auto fresh = board.Run({"--history", "new.db", "--since", "7", "--new", "9000", "--output",
                                  "alone/NEWF.ASC", "--json", "alone/new.json", "/Cnew.cfg"});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    const auto hot = board.Run(
        {"--history", "hot.db", "--output", "alone/HOT.ASC", "--json", "alone/hot.json", "/Chot.cfg"});
    ASSERT_EQ(hot.exitCode, 0) << hot.err;

    for (const char* file : {"TOPTEN.ASC", "NEWF.ASC", "HOT.ASC"}) {
      EXPECT_EQ(ReadFile(board / ("lists/" + std::string(file))),
                ReadFile(board / ("alone/" + std::string(file))))
          << file;
    }
    for (const char* file : {"gains.json", "new.json", "hot.json"}) {
      EXPECT_EQ(JsonWithoutTime(board / ("lists/" + std::string(file))),
                JsonWithoutTime(board / ("alone/" + std::string(file))))
          << file;
    }
    // The gains count from the first run: a file of a base it did not read
    // gained its whole count; the new files are stored.
    const nlohmann::json gainsJson = nlohmann::json::parse(ReadFile(board / "lists/gains.json"));
    bool wholeCount = false;
    for (const auto& file : gainsJson["files"]) {
      wholeCount = wholeCount || ((file["base"] == "BASE0003" || file["base"] == "BASE0005") &&
                                  file["gained"] == file["downloads"]);
    }
    EXPECT_TRUE(wholeCount) << gainsJson.dump(2);
    EXPECT_EQ(Query(board / "counts.db", "SELECT count(*) FROM counts WHERE run = 3 AND name = 'ZNEW.ZIP'"),
              "2\n");
    for (const char* table : {"SELECT run, base, name, uploaded, count FROM counts ORDER BY 1, 2, 3, 4",
                              "SELECT base, hex(files) FROM base_files ORDER BY base",
                              "SELECT base, hex(counts) FROM base_counts ORDER BY base"}) {
      EXPECT_EQ(Query(board / "counts.db", table), Query(board / "gains.db", table)) << table;
    }
  }
}

TEST(ListsFile, AFailingListKeepsItsOldFileAndStopsNoOther) {
  const ListsBoard board("1996");
  WriteFile(board / "nightly.toml", R"(history = "counts.db"
[[list]]
config = "drvn.cfg"
output = "lists/TOPTEN.ASC"
[[list]]
config = "hot.cfg"
output = "nowhere/HOT.ASC"
[[list]]
config = "hot.cfg"
since = 0
output = "lists/GAINS.ASC"
[[list]]
config = "new.cfg"
output = "lists/NEWF.ASC"
)");
  WriteFile(board / "lists/NEWF.ASC", "the old list");
  WriteFile(board / "lists/GAINS.ASC", "the old gains");
  const auto run = board.Run({"--lists", "nightly.toml"});
  // The first failing list in the file's order: its output directory is
  // not there (DOS error 3); the gains list fails too, as the history holds
  // no run yet (the error report's 1).
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.err.find("list 2 (nightly.toml:5)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("list 3 (nightly.toml:8): --since needs an earlier run"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(board / "lists/GAINS.ASC"), "the old gains");
  EXPECT_TRUE(fs::exists(board / "lists/TOPTEN.ASC"));
  EXPECT_NE(ReadFile(board / "lists/NEWF.ASC"), "the old list")
      << "the lists after the failing ones are written";
  EXPECT_EQ(Query(board / "counts.db", "SELECT count(*) FROM runs"), "1\n") << "stored whatever a list did";
  // Nothing left of the failed lists' temporary files.
  for (const auto& entry : fs::directory_iterator(board / "lists")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "TOPTEN.ASC" || name == "GAINS.ASC" || name == "NEWF.ASC") << name;
  }

  // The next night the gains list counts from the run stored.
  const auto next = board.Run({"--lists", "nightly.toml"});
  EXPECT_EQ(next.exitCode, 3) << next.err;
  EXPECT_NE(ReadFile(board / "lists/GAINS.ASC"), "the old gains");
}

TEST(ListsFile, EachFaultOfTheFileNamesItsLineAndKey) {
  const ListsBoard board("1996");
  struct Case {
    const char* what;
    const char* toml;
    const char* line;  // what standard error says after "drvn: " and the time
  };
  const Case cases[] = {
      {"an unknown key at the top", "histroy = \"counts.db\"\n[[list]]\nconfig = \"drvn.cfg\"\n",
       "nightly.toml:1: histroy: not a key of a lists file"},
      {"an unknown key of a list", "[[list]]\nconfig = \"drvn.cfg\"\nhtlm = \"top.html\"\n",
       "nightly.toml:3: htlm: not a key of a list"},
      {"a wrong type", "[[list]]\nconfig = \"drvn.cfg\"\nsince = \"7\"\n",
       "nightly.toml:3: since: expected a number of days, 0 to 99999"},
      {"a wrong type of a flag", "quiet = 1\n[[list]]\nconfig = \"drvn.cfg\"\n",
       "nightly.toml:1: quiet: expected true or false"},
      {"exclude not an array", "[[list]]\nconfig = \"drvn.cfg\"\nexclude = \"*.ZIP\"\n",
       "nightly.toml:3: exclude: expected an array of patterns"},
      {"two lists on one file",
       "[[list]]\nconfig = \"drvn.cfg\"\njson = \"top.json\"\n[[list]]\nconfig = \"hot.cfg\"\njson = "
       "\"./top.json\"\n",
       "nightly.toml:6: json (list 2): "},
      {"one list's output another's page",
       "[[list]]\nconfig = \"drvn.cfg\"\noutput = \"x.asc\"\n[[list]]\nconfig = \"hot.cfg\"\nhtml = "
       "\"x.asc\"\n",
       "nightly.toml:6: html (list 2): "},
      {"a missing config", "[[list]]\nconfig = \"drvn.cfg\"\n[[list]]\nswitches = \"/S\"\n",
       "nightly.toml:3: config: the list names no configuration file"},
      {"/M among the switches", "[[list]]\nconfig = \"drvn.cfg\"\nswitches = \"/S -m\"\n",
       "nightly.toml:3: switches: -m: the base tagger (/M)"},
      {"since without a history", "[[list]]\nconfig = \"drvn.cfg\"\nsince = 7\n",
       "nightly.toml:3: since: needs history at the file's top"},
      {"not TOML", "[[list]\nconfig = \"drvn.cfg\"\n", "nightly.toml:1: "},
      {"no list", "history = \"counts.db\"\n", "nightly.toml:1: list: the file names no list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(board / "nightly.toml", c.toml);
    const auto run = board.Run({"--lists", "nightly.toml"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(board / "TOPTEN.ASC")) << "nothing is written";
  }
  // The configured list of one list is another's output.
  WriteFile(board / "nightly.toml",
            "[[list]]\nconfig = \"drvn.cfg\"\n[[list]]\nconfig = \"hot.cfg\"\noutput = \"TOPTEN.ASC\"\n");
  const auto run = board.Run({"--lists", "nightly.toml"});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("nightly.toml:5: output (list 2): "), std::string::npos) << run.err;
  // And --lists takes no other option beside --quiet.
  const auto withOthers = board.Run({"--lists", "nightly.toml", "--html", "x.html"});
  EXPECT_EQ(withOthers.exitCode, 2);
  EXPECT_NE(withOthers.err.find("--lists goes with --quiet alone"), std::string::npos) << withOthers.err;
}

TEST(ListsFile, ListsOfTwoBoardsAreRefusedNamingBoth) {
  const ListsBoard board("1996");
  const ListsBoard other("1996");
  WriteFile(board / "other.cfg", other / "" + "\r\nOTHER\r\n\r\n\r\n10\r\nDIRS.LST\r\n");
  WriteFile(board / "nightly.toml",
            "[[list]]\nconfig = \"drvn.cfg\"\n[[list]]\nconfig = \"other.cfg\"\noutput = \"o.asc\"\n");
  const auto run = board.Run({"--lists", "nightly.toml"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find((board / "RENEGADE.DAT")), std::string::npos) << run.err;
  EXPECT_NE(run.err.find((other / "RENEGADE.DAT")), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(board / "TOPTEN.ASC"));
}

TEST(ListsFile, TheDemoBoardsListsFileMakesItsThreeListsFromTheSecondNightOn) {
  const TempDir dir;
  fs::copy(std::string(DRVN_SOURCE_DIR) + "/demo", dir.path(), fs::copy_options::recursive);
  ProcessOptions options;
  options.workingDirectory = dir.path();
  const auto first = RunProcess({DRVN_BINARY, "--lists", "nightly.toml", "--quiet"}, options);
  EXPECT_EQ(first.exitCode, 1) << "the week's gains need a stored run: " << first.err;
  EXPECT_TRUE(fs::exists(dir / "MISC/TOPTEN.ASC"));
  EXPECT_TRUE(fs::exists(dir / "MISC/topten.json"));
  EXPECT_TRUE(fs::exists(dir / "MISC/NEWFILES.ASC"));
  EXPECT_FALSE(fs::exists(dir / "MISC/HOTWEEK.ASC"));
  const auto second = RunProcess({DRVN_BINARY, "--lists", "nightly.toml", "--quiet"}, options);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(fs::exists(dir / "MISC/HOTWEEK.ASC"));
  EXPECT_EQ(Query(dir / "counts.db", "SELECT count(*) FROM runs"), "2\n");
}

}  // namespace
}  // namespace drvn::testing
