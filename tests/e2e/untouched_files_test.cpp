// The program writes only what is its own: the list file and, with /M, the
// DIR list file. Every other file of the board (the BBS's data files, the
// configuration, header and footer) keeps its bytes and its time stamp, no
// file appears or vanishes anywhere else, and read-only copies of all of
// them are read just as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms ReadOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms ReadOnlyDirectory =
    ReadOnlyFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// What a file is: its bytes and when it was last written.
struct FileState {
  std::string bytes;
  fs::file_time_type written;
  bool operator==(const FileState&) const = default;
};

// A board of two bases with every kind of file the program reads. The DIR
// list file and the list file live in directories of their own, the only
// two the program may write in.
class Board {
 public:
  Board() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES") + BaseRecordBytes("UTILS"));
    WriteFile(dir / "RG/DATA/GAMES.DIR",
              DirFileBytes({{"DOOM.ZIP", "Shareware |14Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, 2}}));
    WriteFile(dir / "RG/DATA/UTILS.DIR",
              DirFileBytes({{"PKZIP.EXE", "Archiver", 30, 1}, {"LIST.COM", "^3Viewer", 25, -1}}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first |09episode", "Id Software"}) +
                                                ExtendedRecordBytes({"Zip and unzip"}) +
                                                ExtendedRecordBytes({"Falling blocks", "from Russia"}));
    WriteFile(dir / "RG/MISC/TOPHEAD.ANS", DosLines({"|15Top files", ""}));
    WriteFile(dir / "RG/MISC/TOPFOOT.ANS", DosLines({"|07Thanks for calling"}));
    WriteFile(dir / "RG/MISC/TOPTEN.ASC", "the list the callers saw yesterday\r\n");
    WriteFile(dir / "LISTS/DIRS.LST", DosLines({"GAMES", "UTILS"}));
    WriteFile(dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "C:\\RG\\MISC\\TOPHEAD.ANS",
                                          "C:\\RG\\MISC\\TOPFOOT.ANS", "10", "C:\\LISTS\\DIRS.LST"}));
  }
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Every file and directory under the board, by its path inside it.
  std::map<std::string, FileState> Snapshot() const {
    std::map<std::string, FileState> state;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      const std::string name = fs::relative(entry.path(), dir.path()).string();
      state[name] =
          entry.is_regular_file() ? FileState{ReadFile(entry.path()), entry.last_write_time()} : FileState{};
    }
    return state;
  }

  ProcessResult Run(const std::vector<std::string>& switches, const std::string& keys,
                    const std::vector<std::string>& prefix = {}) const {
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {DRVN_BINARY, "--drive", "C=" + dir.path(), "/CC:\\DRVN.CFG"});
    args.insert(args.end(), switches.begin(), switches.end());
    ProcessOptions options;
    options.workingDirectory = dir.path();
    options.input = keys;
    return RunProcess(args, options);
  }

  // Everything but the two files the program writes, and the directories
  // that hold them, is made read-only; those two are opened to all, so
  // that an ordinary user may replace them.
  void MakeReadOnly() const {
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file()) fs::permissions(entry.path(), ReadOnlyFile);
    }
    for (const char* own : {"RG/MISC/TOPTEN.ASC", "LISTS/DIRS.LST"}) {
      fs::permissions(dir / own, ReadOnlyFile | fs::perms::owner_write | fs::perms::group_write |
                                     fs::perms::others_write);
    }
    for (const char* directory : {"RG/DATA", "RG"}) fs::permissions(dir / directory, ReadOnlyDirectory);
    for (const char* own : {"RG/MISC", "LISTS"}) fs::permissions(dir / own, fs::perms::all);
    fs::permissions(dir.path(), ReadOnlyDirectory);
  }

  TempDir dir;
};

// Same names everywhere, and every file as it was.
void ExpectSameFiles(const std::map<std::string, FileState>& before,
                     const std::map<std::string, FileState>& after) {
  for (const auto& [name, state] : before) {
    if (after.count(name) == 0) {
      ADD_FAILURE() << name << " vanished";
    } else if (!(after.at(name) == state)) {
      ADD_FAILURE() << name << " was changed";
    }
  }
  for (const auto& entry : after) {
    if (before.count(entry.first) == 0) ADD_FAILURE() << entry.first << " appeared";
  }
}

struct RunCase {
  const char* name;
  std::vector<std::string> switches;
  std::string keys;     // standard input, for /M: Space tags the first base, Enter ends
  std::string dirList;  // the DIR list file afterwards
};
void PrintTo(const RunCase& testCase, std::ostream* out) { *out << testCase.name; }

const std::string BothBases = "GAMES\r\nUTILS\r\n";

class UntouchedFiles : public ::testing::TestWithParam<RunCase> {};

TEST_P(UntouchedFiles, OnlyTheListsChange) {
  Board board;
  const auto before = board.Snapshot();
  const auto result = board.Run(GetParam().switches, GetParam().keys);
  ASSERT_EQ(result.exitCode, 0) << result.out;

  auto after = board.Snapshot();
  const std::string list = after["RG/MISC/TOPTEN.ASC"].bytes;
  EXPECT_NE(list.find("Top files"), std::string::npos) << list;
  EXPECT_NE(list.find("Thanks for calling"), std::string::npos) << list;
  EXPECT_EQ(after["LISTS/DIRS.LST"].bytes, GetParam().dirList);
  for (const char* own : {"RG/MISC/TOPTEN.ASC", "LISTS/DIRS.LST"}) after[own] = before.at(own);
  ExpectSameFiles(before, after);
}

// Runs the program as an ordinary user where the test runs as root, who
// would pass every permission test. Empty without a change of user; false
// when the change is needed and cannot be made.
bool OrdinaryUserPrefix(const Board& board, std::vector<std::string>& prefix) {
  prefix.clear();
  if (geteuid() != 0) return true;
  if (!Exists("/usr/bin/setpriv")) return false;
  prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  std::vector<std::string> probe = prefix;
  probe.insert(probe.end(), {"/bin/cat", board.dir / "RG/RENEGADE.DAT"});
  return RunProcess(probe).exitCode == 0;
}

TEST_P(UntouchedFiles, ReadOnlyCopiesAreReadAlike) {
  Board board;
  const auto writable = board.Run(GetParam().switches, GetParam().keys);
  ASSERT_EQ(writable.exitCode, 0) << writable.out;
  const std::string expectedList = ReadFile(board.dir / "RG/MISC/TOPTEN.ASC");
  WriteFile(board.dir / "LISTS/DIRS.LST", BothBases);

  board.MakeReadOnly();
  std::vector<std::string> prefix;
  if (!OrdinaryUserPrefix(board, prefix)) GTEST_SKIP() << "cannot run as an ordinary user";
  const auto before = board.Snapshot();
  const auto result = board.Run(GetParam().switches, GetParam().keys, prefix);
  ASSERT_EQ(result.exitCode, 0) << result.out;
  auto after = board.Snapshot();
  EXPECT_EQ(after["RG/MISC/TOPTEN.ASC"].bytes, expectedList);
  EXPECT_EQ(after["LISTS/DIRS.LST"].bytes, GetParam().dirList);
  for (const char* own : {"RG/MISC/TOPTEN.ASC", "LISTS/DIRS.LST"}) after[own] = before.at(own);
  ExpectSameFiles(before, after);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UntouchedFiles,
    ::testing::Values(RunCase{"Plain", {}, {}, BothBases}, RunCase{"StripCodes", {"/S"}, {}, BothBases},
                      RunCase{"FourLineFormat", {"/5"}, {}, BothBases},
                      RunCase{"Tagger", {"/M"}, " \r", "GAMES\r\n"},
                      RunCase{"EverySwitch", {"/M", "/S", "/5", "/P", "/F09", "/N13"}, " \r", "GAMES\r\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace drvn::testing
