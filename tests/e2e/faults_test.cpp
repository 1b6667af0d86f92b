// Faults from outside the program, tried against the built binary: a full
// disk or a file-size limit while the list file is written, a DIR list file
// that cannot be written under /M, directories where files are expected,
// .DIR files too long for the progress bar's 16-bit total, and Ctrl-C or a
// termination signal in the middle of a run, also while a read waits for a
// FIFO that nobody writes. Each ends with its exit code,
// keeps the callers' previous list and leaves no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"
#include "support/screen_reader.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

const std::string PreviousList = "the list the callers saw yesterday\r\n";
const std::string PreviousDirList = "GAMES\r\nUTILS\r\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string LastLine(const std::string& out) {
  const auto lines = Lines(out);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!it->empty()) return *it;
  }
  return {};
}

// The code points of a UTF-8 text: one per screen cell in a plain final screen.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

constexpr char32_t FullBlock = U'\u2588';    // DBh
constexpr char32_t SmallSquare = U'\u25A0';  // FEh

// A small, complete board in a temporary directory: C: is the directory. The
// callers' list from an earlier run is already in the output directory.
class Board {
 public:
  Board() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES") + BaseRecordBytes("UTILS"));
    WriteFile(dir / "RG/DATA/GAMES.DIR",
              DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, -1}}));
    WriteFile(dir / "RG/DATA/UTILS.DIR", DirFileBytes({{"PKZIP.EXE", "Archiver", 30, -1}}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first episode", "Id Software"}));
    WriteFile(dir / "RG/MISC/TOPTEN.ASC", PreviousList);
    WriteFile(dir / "DIRS.LST", PreviousDirList);
    Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
  }
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;
  void Config(std::initializer_list<std::string_view> lines) const {
    WriteFile(dir / "DRVN.CFG", DosLines(lines));
  }

  std::vector<std::string> Args(const std::vector<std::string>& switches) const {
    std::vector<std::string> args{DRVN_BINARY, "--drive", "C=" + dir.path()};
    args.insert(args.end(), switches.begin(), switches.end());
    return args;
  }
  // The program run with the switches; `prefix` runs it through another
  // program (a shell that lowers a limit, a change of user).
  ProcessResult Run(const std::vector<std::string>& switches = {"/CC:\\DRVN.CFG"}, std::string input = {},
                    const std::vector<std::string>& prefix = {}) const {
    std::vector<std::string> args = prefix;
    const auto own = Args(switches);
    args.insert(args.end(), own.begin(), own.end());
    ProcessOptions options;
    options.workingDirectory = dir.path();
    options.input = std::move(input);
    options.timeoutMs = 60000;
    return RunProcess(args, options);
  }
  std::string List() const { return ReadFile(dir / "RG/MISC/TOPTEN.ASC"); }

  TempDir dir;
};

// The early end kept what the callers and the sysop had: the previous list,
// nothing else in the output directory.
void ExpectPreviousListKept(const Board& board) {
  EXPECT_EQ(board.List(), PreviousList);
  EXPECT_EQ(Listing(board.dir / "RG/MISC"), std::vector<std::string>{"TOPTEN.ASC"})
      << "no stray temporary file";
}

void ExpectIoErrorStop(const ProcessResult& result, int code) {
  EXPECT_EQ(result.exitCode, code) << result.out << result.err;
  EXPECT_EQ(LastLine(result.out).rfind("Runtime error " + std::to_string(code), 0), 0u) << result.out;
}

// The terminal given back: the cursor shown after it was last hidden, the
// attributes reset, and mouse reporting off after it was last turned on.
void ExpectTerminalGivenBack(const std::string& out) {
  const auto hidden = out.rfind("\x1b[?25l");
  ASSERT_NE(hidden, std::string::npos) << "the run hid the cursor";
  EXPECT_NE(out.find("\x1b[?25h", hidden), std::string::npos) << "cursor shown again";
  EXPECT_NE(out.find("\x1b[0m", hidden), std::string::npos) << "attributes reset";
  const auto mouseOn = out.rfind("\x1b[?1003h");
  if (mouseOn != std::string::npos) {
    EXPECT_NE(out.find("\x1b[?1003l", mouseOn), std::string::npos) << "mouse reporting off";
  }
}

// A header of `lines` lines of 62 characters and CR LF: 64 bytes each.
std::string HeaderOfLines(std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) text += std::string(62, 'h') + "\r\n";
  return text;
}

// The tagger's run: Space tags the first base, Enter ends the list.
const std::string TagFirstBase = " \r";

// ---------------------------------------------------------------------------
// The list file, or the DIR list file under /M, cannot be written to its end.

struct WriteFaultCase {
  const char* name;
  std::size_t headerLines;       // of 64 bytes each
  std::uint64_t sizeLimitBytes;  // for the shell's ulimit -f, which counts 512-byte blocks
};
void PrintTo(const WriteFaultCase& testCase, std::ostream* out) { *out << testCase.name; }

class ListWriteFaults : public ::testing::TestWithParam<WriteFaultCase> {};

TEST_P(ListWriteFaults, StopWithDiskWriteErrorAndKeepThePreviousList) {
  Board board;
  const auto& fault = GetParam();
  WriteFile(board.dir / "HEAD.ANS", HeaderOfLines(fault.headerLines));
  board.Config({"C:\\RG\\", "TOPTEN", "C:\\HEAD.ANS", "", "10", "C:\\DIRS.LST"});
  ASSERT_EQ(fault.sizeLimitBytes % 512, 0u);
  const std::string limit =
      "ulimit -f " + std::to_string(fault.sizeLimitBytes / 512) + " && exec \"$0\" \"$@\"";
  const auto result = board.Run({"/CC:\\DRVN.CFG"}, {}, {"/bin/sh", "-c", limit});
  ExpectIoErrorStop(result, 101);
  ExpectPreviousListKept(board);
}

INSTANTIATE_TEST_SUITE_P(Limits, ListWriteFaults,
                         ::testing::Values(
                             // The header alone is four times the limit: the copy fails half way.
                             WriteFaultCase{"WhileTheHeaderIsCopied", 4096, 64 * 1024},
                             // The header fits, and only the rows and the trailer written at the
                             // end pass the limit: nearly the whole list was made when it fails.
                             WriteFaultCase{"WithTheLastLines", 500, 32256}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A board of 100 bases, every one tagged: the DIR list file is 1,000 bytes.
std::string TagHundredBases(Board& board) {
  std::string bases;
  for (int i = 1; i <= 100; ++i) bases += BaseRecordBytes("BASE" + std::to_string(1000 + i));
  WriteFile(board.dir / "RG/DATA/FBASES.DAT", bases);
  std::string keys;
  for (int i = 1; i <= 100; ++i) keys += " \x1b[B";  // Space, then Down
  return keys + "\r";
}

TEST(DirListWriteFaults, FileSizeLimitStopsWithDiskWriteError) {
  Board board;
  const std::string keys = TagHundredBases(board);
  const auto result =
      board.Run({"/CC:\\DRVN.CFG", "/M"}, keys, {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\""});
  ExpectIoErrorStop(result, 101);
  EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), PreviousDirList);
  EXPECT_EQ(Listing(board.dir.path()), (std::vector<std::string>{"DIRS.LST", "DRVN.CFG", "RG"}));
  ExpectPreviousListKept(board);

  // Without the limit the same keys write all hundred names.
  ASSERT_EQ(board.Run({"/CC:\\DRVN.CFG", "/M"}, keys).exitCode, 1) << "no .DIR file for the bases";
  EXPECT_EQ(ReadFile(board.dir / "DIRS.LST").size(), 1000u);
}

// The list file, or the DIR list file under /M, is a link to a device (one
// that takes no byte): no list is written to a device, so the run stops with
// 5 and says what the file is; the link stays, and so does the other list.
struct FullDeviceCase {
  const char* name;
  const char* linked;  // under the board
  std::vector<std::string> switches;
  std::string keys;
  const char* kept;  // under the board
  const std::string* keptBytes;
};
void PrintTo(const FullDeviceCase& testCase, std::ostream* out) { *out << testCase.name; }

// Replaces the board's file by a link to /dev/full; false when the host has none.
bool LinkToFullDevice(const Board& board, const std::string& relative) {
  if (!Exists("/dev/full")) return false;
  fs::remove(board.dir / relative);
  fs::create_symlink("/dev/full", board.dir / relative);
  return true;
}

class FullDevice : public ::testing::TestWithParam<FullDeviceCase> {};

TEST_P(FullDevice, IsRefusedAsNoPlainFile) {
  const FullDeviceCase& fault = GetParam();
  Board board;
  if (!LinkToFullDevice(board, fault.linked)) GTEST_SKIP() << "no /dev/full on this host";
  const auto result = board.Run(fault.switches, fault.keys);
  ExpectIoErrorStop(result, 5);
  EXPECT_NE(result.err.find(fault.linked + std::string("): it is a character device, not a plain file")),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(fs::is_symlink(board.dir / fault.linked));
  EXPECT_EQ(fs::read_symlink(board.dir / fault.linked), "/dev/full");
  EXPECT_EQ(ReadFile(board.dir / fault.kept), *fault.keptBytes);
  EXPECT_EQ(Listing(board.dir / "RG/MISC"), std::vector<std::string>{"TOPTEN.ASC"})
      << "no stray temporary file";
  EXPECT_EQ(Listing(board.dir.path()), (std::vector<std::string>{"DIRS.LST", "DRVN.CFG", "RG"}))
      << "no stray temporary file";
}

INSTANTIATE_TEST_SUITE_P(Lists, FullDevice,
                         ::testing::Values(FullDeviceCase{"ListFile",
                                                          "RG/MISC/TOPTEN.ASC",
                                                          {"/CC:\\DRVN.CFG"},
                                                          "",
                                                          "DIRS.LST",
                                                          &PreviousDirList},
                                           FullDeviceCase{"DirListFile",
                                                          "DIRS.LST",
                                                          {"/CC:\\DRVN.CFG", "/M"},
                                                          TagFirstBase,
                                                          "RG/MISC/TOPTEN.ASC",
                                                          &PreviousList}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A device named on the command line is written straight to: one that takes
// no byte is a disk write error, after the list was written. On a terminal
// the stop's line follows the final screen, and the terminal is given back
// as after any other end.
TEST(ListWriteFaults, AFullDeviceNamedForThePageIsADiskWriteError) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this host";
  for (const bool onTerminal : {false, true}) {
    SCOPED_TRACE(onTerminal ? "on a terminal" : "into a pipe");
    Board board;
    ProcessOptions options;
    options.workingDirectory = board.dir.path();
    const std::vector<std::string> switches{"--html", "/dev/full", "/CC:\\DRVN.CFG"};
    const auto result = onTerminal ? RunInTerminal(board.Args(switches), {}, options) : board.Run(switches);
    EXPECT_EQ(result.exitCode, 101) << result.out << result.err;
    EXPECT_NE(result.out.find("Runtime error 101"), std::string::npos);
    EXPECT_NE(board.List(), PreviousList) << "the list was written first";
    if (onTerminal) ExpectTerminalGivenBack(result.out);
  }
}

// ---------------------------------------------------------------------------
// Directories where the program expects files it reads or writes.

struct DirectoryCase {
  const char* name;
  void (*arrange)(Board&);
};
void PrintTo(const DirectoryCase& testCase, std::ostream* out) { *out << testCase.name; }

class DirectoriesForFiles : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoriesForFiles, StopWithAccessDenied) {
  Board board;
  GetParam().arrange(board);
  const auto result = board.Run();
  ExpectIoErrorStop(result, 5);
  ExpectPreviousListKept(board);
  EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), PreviousDirList);
}

INSTANTIATE_TEST_SUITE_P(Names, DirectoriesForFiles,
                         ::testing::Values(
                             // Read after the scan, with the new list all but finished.
                             DirectoryCase{
                                 "Footer",
                                 [](Board& b) {
                                   fs::create_directories(b.dir / "FOOT.ANS");
                                   b.Config({"C:\\RG\\", "TOPTEN", "", "C:\\FOOT.ANS", "10", "C:\\DIRS.LST"});
                                 }},
                             // Found to exist, then opened after the list file was begun.
                             DirectoryCase{"DirListFile",
                                           [](Board& b) {
                                             fs::create_directories(b.dir / "LISTS");
                                             b.Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\LISTS"});
                                           }}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DirectoriesForFiles, ListFileDirectoryIsLeftAsItWas) {
  Board board;
  fs::remove(board.dir / "RG/MISC/TOPTEN.ASC");
  fs::create_directories(board.dir / "RG/MISC/TOPTEN.ASC");
  WriteFile(board.dir / "RG/MISC/TOPTEN.ASC/KEEP.TXT", "kept");
  ExpectIoErrorStop(board.Run(), 5);
  EXPECT_EQ(Listing(board.dir / "RG/MISC"), std::vector<std::string>{"TOPTEN.ASC"});
  EXPECT_EQ(Listing(board.dir / "RG/MISC/TOPTEN.ASC"), std::vector<std::string>{"KEEP.TXT"});
}

// ---------------------------------------------------------------------------
// The list file, or the DIR list file under /M, cannot be written at all.

constexpr fs::perms ReadOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms ReadOnlyDirectory =
    ReadOnlyFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr fs::perms OpenFile =
    ReadOnlyFile | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Prepares a run as an ordinary user where the test runs as root, who would
// pass every permission test: the board is opened to that user, so that
// only what a case then takes away is refused. False when it cannot be done.
bool RunAsOrdinaryUser(const Board& board, std::vector<std::string>& prefix) {
  prefix.clear();
  if (geteuid() != 0) return true;
  if (!Exists("/usr/bin/setpriv")) return false;
  prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  for (const char* directory : {"", "RG/MISC"}) fs::permissions(board.dir / directory, fs::perms::all);
  for (const char* file : {"RG/MISC/TOPTEN.ASC", "DIRS.LST"}) fs::permissions(board.dir / file, OpenFile);
  std::vector<std::string> probe = prefix;
  probe.insert(probe.end(), {"/bin/cat", board.dir / "RG/RENEGADE.DAT"});
  return RunProcess(probe).exitCode == 0;
}

struct UnwritableCase {
  const char* name;
  void (*arrange)(Board&);
  std::vector<std::string> switches;
  bool asOrdinaryUser;
  int code;
};
void PrintTo(const UnwritableCase& testCase, std::ostream* out) { *out << testCase.name; }

class UnwritableLists : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableLists, StopAndLeaveEveryListAsItWas) {
  Board board;
  std::vector<std::string> prefix;
  if (GetParam().asOrdinaryUser && !RunAsOrdinaryUser(board, prefix)) {
    GTEST_SKIP() << "cannot run as an ordinary user";
  }
  GetParam().arrange(board);
  const auto result = board.Run(GetParam().switches, TagFirstBase, prefix);
  ExpectIoErrorStop(result, GetParam().code);
  ExpectPreviousListKept(board);
  for (const std::string& where : {board.dir.path(), board.dir / "LISTS"}) {
    if (!fs::is_directory(where)) continue;
    if (fs::is_regular_file(where + "/DIRS.LST")) {
      EXPECT_EQ(ReadFile(where + "/DIRS.LST"), PreviousDirList);
    }
    for (const auto& name : Listing(where)) {
      EXPECT_TRUE(name == "DIRS.LST" || name == "DRVN.CFG" || name == "RG" || name == "LISTS")
          << "stray file " << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UnwritableLists,
    ::testing::Values(
        UnwritableCase{"DirListNamesADirectory",
                       [](Board& b) {
                         fs::create_directories(b.dir / "LISTS");
                         b.Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\LISTS"});
                       },
                       {"/CC:\\DRVN.CFG", "/M"},
                       false,
                       5},
        UnwritableCase{"DirListInAMissingDirectory",
                       [](Board& b) {
                         b.Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\NOWHERE\\DIRS.LST"});
                       },
                       {"/CC:\\DRVN.CFG", "/M"},
                       false,
                       3},
        UnwritableCase{"DirListReadOnly",
                       [](Board& b) { fs::permissions(b.dir / "DIRS.LST", ReadOnlyFile); },
                       {"/CC:\\DRVN.CFG", "/M"},
                       true,
                       5},
        UnwritableCase{"ListReadOnly",
                       [](Board& b) { fs::permissions(b.dir / "RG/MISC/TOPTEN.ASC", ReadOnlyFile); },
                       {"/CC:\\DRVN.CFG"},
                       true,
                       5},
        UnwritableCase{"ListReadOnlyInAReadOnlyDirectory",
                       [](Board& b) {
                         fs::permissions(b.dir / "RG/MISC/TOPTEN.ASC", ReadOnlyFile);
                         fs::permissions(b.dir / "RG/MISC", ReadOnlyDirectory);
                       },
                       {"/CC:\\DRVN.CFG"},
                       true,
                       5}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A list the sysop may write in a directory the sysop may not: no temporary
// file can be made beside it, so it is rewritten in place, and a line on
// standard error says the replacement was not atomic.
struct InPlaceCase {
  const char* name;
  void (*arrange)(Board&);
  std::vector<std::string> switches;
  const char* writtenPath;  // in the board
  const char* writtenPrefix;
};
void PrintTo(const InPlaceCase& testCase, std::ostream* out) { *out << testCase.name; }

class InPlaceLists : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceLists, AreRewrittenInPlaceWithALineSayingSo) {
  Board board;
  std::vector<std::string> prefix;
  if (!RunAsOrdinaryUser(board, prefix)) GTEST_SKIP() << "cannot run as an ordinary user";
  GetParam().arrange(board);
  const auto result = board.Run(GetParam().switches, TagFirstBase, prefix);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(ReadFile(board.dir / GetParam().writtenPath).rfind(GetParam().writtenPrefix, 0), 0u);
  EXPECT_NE(result.err.find(std::string(GetParam().writtenPath) +
                            "): its directory may not be written, so the file is rewritten in place, not "
                            "replaced atomically"),
            std::string::npos)
      << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InPlaceLists,
    ::testing::Values(InPlaceCase{"DirListInAReadOnlyDirectory",
                                  [](Board& b) {
                                    WriteFile(b.dir / "LISTS/DIRS.LST", PreviousDirList);
                                    fs::permissions(b.dir / "LISTS/DIRS.LST", OpenFile);
                                    fs::permissions(b.dir / "LISTS", ReadOnlyDirectory);
                                    b.Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\LISTS\\DIRS.LST"});
                                  },
                                  {"/CC:\\DRVN.CFG", "/M"},
                                  "LISTS/DIRS.LST",
                                  "GAMES\r\n"},
                      InPlaceCase{"ListInAReadOnlyDirectory",
                                  [](Board& b) { fs::permissions(b.dir / "RG/MISC", ReadOnlyDirectory); },
                                  {"/CC:\\DRVN.CFG"},
                                  "RG/MISC/TOPTEN.ASC",
                                  "                         |1210 |11Most Downloaded Files"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// .DIR files of 65,536 records or more: the progress bar's total is the
// record count cut to 16 bits (0 for exactly 65,536), and the records-read
// counter wraps likewise.

struct LongDirCase {
  const char* name;
  std::size_t records;
  bool fullBarAtEnd;  // done and total agree once both are cut to 16 bits
};
void PrintTo(const LongDirCase& testCase, std::ostream* out) { *out << testCase.name; }

// A .DIR file of n records, all with 0 downloads but three: the first, one
// just past the 16-bit wrap and the last.
std::string LongDirFile(std::size_t n) {
  const std::size_t middle = 65535 < n - 1 ? 65535 : n - 2;
  std::string bytes;
  bytes.reserve(n * 146);
  for (std::size_t k = 0; k < n; ++k) {
    if (k == 0) {
      bytes += DirRecordBytes({"FIRST.ZIP", "first", 999, -1});
    } else if (k == middle) {
      bytes += DirRecordBytes({"WRAP.ZIP", "wrap", 1000, -1});
    } else if (k == n - 1) {
      bytes += DirRecordBytes({"LAST.ZIP", "last", 65535, -1});
    } else {
      bytes += DirRecordBytes({"F" + std::to_string(k) + ".ZIP", "filler", 0, -1});
    }
  }
  return bytes;
}

class LongDirFiles : public ::testing::TestWithParam<LongDirCase> {
 protected:
  void SetUp() override {
    WriteFile(board.dir / "RG/DATA/BIG.DIR", LongDirFile(GetParam().records));
    WriteFile(board.dir / "DIRS.LST", DosLines({"BIG"}));
    board.Config({"C:\\RG\\", "TOPTEN", "", "", "3", "C:\\DIRS.LST"});
  }
  // The list holds the three counted files, highest first, right after the
  // default header and right before the trailer.
  void ExpectTheRightList() const {
    const std::string rows =
        "|11LAST.ZIP|1265535  |10last\r\n"
        "|11WRAP.ZIP|12 1000  |10wrap\r\n"
        "|11FIRST.ZIP|12  999  |10first\r\n";
    const std::string trailerStart = "|08" + std::string(68, '\xC4') + "\r\n";
    EXPECT_NE(board.List().find("Downloaded Files\r\n"), std::string::npos);
    EXPECT_NE(board.List().find(rows + trailerStart), std::string::npos) << board.List();
  }
  Board board;
};

TEST_P(LongDirFiles, PlainRunEndsNormallyWithTheBarInItsFortyCells) {
  const auto result = board.Run();
  ASSERT_EQ(result.exitCode, 0) << result.out;
  ExpectTheRightList();

  const auto rows = Lines(result.out);
  ASSERT_GE(rows.size(), 8u) << result.out;
  const auto row7 = CodePoints(rows[6]);
  const auto text = [&](std::size_t from, std::size_t count) {
    std::u32string s;
    for (std::size_t i = from; i < from + count && i < row7.size(); ++i) s += row7[i];
    return s;
  };
  EXPECT_EQ(text(0, 22), U"Processing: [BIG     ]") << rows[6];
  EXPECT_EQ(text(26, 11), U"Progress: [") << rows[6];
  ASSERT_EQ(row7.size(), 78u) << "row 7 ends with the bar's closing bracket: " << rows[6];
  EXPECT_EQ(row7[77], U']');
  for (std::size_t column = 38; column <= 77; ++column) {
    const char32_t cell = row7[column - 1];
    EXPECT_TRUE(cell == FullBlock || cell == SmallSquare) << "column " << column << ": " << rows[6];
  }
  if (GetParam().fullBarAtEnd) {
    EXPECT_EQ(text(37, 40), std::u32string(40, FullBlock)) << rows[6];
  }
  // Nothing ran over into the row below.
  EXPECT_EQ(CodePoints(rows[7]).size(), 78u) << rows[7];
}

TEST_P(LongDirFiles, TerminalRunNeverDrawsPastTheBar) {
  const auto result =
      RunInTerminal(board.Args({"/CC:\\DRVN.CFG"}), {}, ProcessOptions{board.dir.path(), {}, {}, 60000});
  ASSERT_EQ(result.exitCode, 0);
  ExpectTheRightList();
  ScreenReader screen;
  screen.Feed(result.out);
  EXPECT_EQ(screen.At(78, 7).ch, U']') << screen.Row(7);
  for (int column = 38; column <= 77; ++column) {
    const char32_t cell = screen.At(column, 7).ch;
    EXPECT_TRUE(cell == FullBlock || cell == SmallSquare) << "column " << column << ": " << screen.Row(7);
  }
  for (int row : {7, 8}) {
    EXPECT_EQ(screen.At(79, row).ch, U' ') << screen.Row(row);
    EXPECT_EQ(screen.At(80, row).ch, U' ') << screen.Row(row);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LongDirFiles,
                         ::testing::Values(LongDirCase{"TotalCutToZero", 65536, false},
                                           LongDirCase{"TotalCutToOne", 65537, true},
                                           LongDirCase{"TotalCutTo4464", 70000, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// ---------------------------------------------------------------------------
// Ctrl-C and a termination signal while the run is under way.

struct InterruptedRun {
  ProcessResult result;
  bool interrupted = false;           // the condition came true before the program ended
  std::optional<termios> modesAfter;  // on a terminal: its input modes once the program had ended
};

// Runs the program on a pseudo-terminal (or with its output into a pipe),
// and as soon as ready(output so far) holds, types the keys or, without
// keys, sends the signal.
InterruptedRun RunAndInterrupt(std::vector<std::string> args, const std::string& workingDirectory,
                               bool onTerminal, const std::function<bool(const std::string&)>& ready,
                               const std::string& keys, int signalNumber) {
  InterruptedRun run;
  int reader = -1;
  pid_t pid = -1;
  if (onTerminal) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    pid = forkpty(&reader, nullptr, nullptr, &size);
    if (pid == 0) setenv("TERM", "xterm-256color", 1);
  } else {
    int out[2];
    if (pipe(out) != 0) return run;
    pid = fork();
    if (pid == 0) {
      const int nothing = open("/dev/null", O_RDONLY);
      dup2(nothing, 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      close(out[1]);
    } else {
      close(out[1]);
      reader = out[0];
    }
  }
  if (pid == 0) {
    if (chdir(workingDirectory.c_str()) != 0) _exit(127);
    auto argv = ArgvOf(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    if (!run.interrupted && ready(run.result.out)) {
      run.interrupted = true;
      if (!keys.empty()) {
        if (write(reader, keys.data(), keys.size()) < 0) break;
      } else {
        kill(pid, signalNumber);
      }
    }
    pollfd p{reader, POLLIN, 0};
    if (poll(&p, 1, 5) > 0) {
      char buf[65536];
      const ssize_t n = read(reader, buf, sizeof buf);
      if (n <= 0) break;  // the program has ended and its side is closed
      run.result.out.append(buf, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
  }
  if (termios modes{}; onTerminal && tcgetattr(reader, &modes) == 0) run.modesAfter = modes;
  close(reader);
  int status = 0;
  waitpid(pid, &status, 0);
  run.result.exitCode = DecodeStatus(status);
  return run;
}

bool ScreenShows(const std::string& out, std::string_view text) {
  ScreenReader screen;
  screen.Feed(out);
  for (int row = 1; row <= 25; ++row) {
    if (screen.Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A board whose scan takes long enough to be caught in the middle: one
// generated base of 20,000 files, named 2,000 times in the DIR list file, so
// that the scan reads 40 million records from a file the system has cached.
// The list file and its temporary file go to MISC.
class BusyBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto made = RunProcess({MAKE_BBS_BINARY, "--out", dir.path(), "--bases", "1", "--files", "20000",
                                  "--dos-drive", "C", "--data-subdir", "DATA", "--output-subdir", "MISC"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string dirList = ReadFile(dir / "DIRS.LST");
    ASSERT_NE(dirList.find("\r\n"), std::string::npos);
    const std::string base = dirList.substr(0, dirList.find("\r\n") + 2);
    std::string repeated;
    for (int i = 0; i < 2000; ++i) repeated += base;
    WriteFile(dir / "DIRS.LST", repeated);
    WriteFile(dir / "MISC/TOPTEN.ASC", PreviousList);
    before = Listing(dir / "MISC");
  }
  std::vector<std::string> Args() const {
    return {DRVN_BINARY, "--drive", "C=" + dir.path(), "/CC:\\drvn.cfg"};
  }
  // The scan is under way: the temporary file has stood beside the old list
  // for a while and, on a terminal, the status screen is shown.
  std::function<bool(const std::string&)> ScanBegun(bool onTerminal) const {
    const std::string misc = dir / "MISC";
    std::optional<std::chrono::steady_clock::time_point> begun;
    return [misc, onTerminal, begun](const std::string& out) mutable {
      if (!begun && Listing(misc).size() > 1) begun = std::chrono::steady_clock::now();
      return begun && std::chrono::steady_clock::now() - *begun > std::chrono::milliseconds(100) &&
             (!onTerminal || ScreenShows(out, "Progress:"));
    };
  }
  void ExpectPreviousListKept() const {
    EXPECT_EQ(ReadFile(dir / "MISC/TOPTEN.ASC"), PreviousList);
    EXPECT_EQ(Listing(dir / "MISC"), before) << "no stray temporary file";
  }

  TempDir dir;
  std::vector<std::string> before;
};

TEST_F(BusyBoard, CtrlCDuringTheScanEndsWith255AndKeepsThePreviousList) {
  const auto run = RunAndInterrupt(Args(), dir.path(), true, ScanBegun(true), "\x03", 0);
  ASSERT_TRUE(run.interrupted) << "the scan ended before Ctrl-C could be typed";
  EXPECT_EQ(run.result.exitCode, 255);
  EXPECT_TRUE(ScreenShows(run.result.out, "Progress:"));
  EXPECT_TRUE(ScreenShows(run.result.out, "^C"));
  ExpectTerminalGivenBack(run.result.out);
  ExpectPreviousListKept();
}

TEST_F(BusyBoard, SignalsDuringTheScanKeepThePreviousList) {
  struct SignalCase {
    bool onTerminal;
    int signalNumber;
    int code;
  };
  // An interrupt from kill is Ctrl-C too; a termination signal ends the
  // process by the signal, after the temporary file has been removed.
  for (const auto& [onTerminal, signalNumber, code] :
       {SignalCase{false, SIGINT, 255}, SignalCase{false, SIGTERM, 128 + SIGTERM},
        SignalCase{true, SIGTERM, 128 + SIGTERM}}) {
    SCOPED_TRACE(std::string(onTerminal ? "on a terminal, " : "into a pipe, ") + strsignal(signalNumber));
    const auto run = RunAndInterrupt(Args(), dir.path(), onTerminal, ScanBegun(onTerminal), "", signalNumber);
    ASSERT_TRUE(run.interrupted) << "the scan ended before the signal could be sent";
    EXPECT_EQ(run.result.exitCode, code) << run.result.out;
    ExpectPreviousListKept();
    if (onTerminal) {
      ExpectTerminalGivenBack(run.result.out);
    }
    if (code == 255) {
      EXPECT_NE(run.result.out.find("^C"), std::string::npos) << run.result.out;
    }
  }
}

TEST(Interrupts, CtrlCInTheTaggerLeavesTheDirListFileAsItWas) {
  Board board;
  // Mouse reporting goes on when the tagger waits for a key.
  const auto waiting = [](const std::string& out) { return out.find("\x1b[?1003h") != std::string::npos; };
  const auto run =
      RunAndInterrupt(board.Args({"/CC:\\DRVN.CFG", "/M"}), board.dir.path(), true, waiting, "\x03", 0);
  ASSERT_TRUE(run.interrupted) << "the tagger never waited for a key";
  EXPECT_EQ(run.result.exitCode, 255);
  EXPECT_TRUE(ScreenShows(run.result.out, "^C"));
  ExpectTerminalGivenBack(run.result.out);
  EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), PreviousDirList);
  ExpectPreviousListKept(board);
  EXPECT_EQ(Listing(board.dir.path()), (std::vector<std::string>{"DIRS.LST", "DRVN.CFG", "RG"}));
}

// The configuration file is a FIFO that no program writes, as a hung share
// would be (a file the sysop names may be a pipe; the board's own files may
// not): the open and the read wait for a writer, and Ctrl-C (typed, or
// SIGINT from kill) must still end the run at once, with the screen's "^C",
// the terminal given back and the previous list kept.
TEST(Interrupts, CtrlCWhileAReadWaitsForAWriter) {
  struct WaitingReadCase {
    const char* name;
    const char* fifo;  // the file that is a FIFO
    bool onTerminal;
    std::string keys;  // typed at the terminal; empty: SIGINT is sent
  };
  const WaitingReadCase cases[] = {
      {"configuration file, Ctrl-C typed", "DRVN.CFG", true, "\x03"},
      {"configuration file, SIGINT on a terminal", "DRVN.CFG", true, ""},
      {"configuration file, SIGINT into a pipe", "DRVN.CFG", false, ""},
  };
  using Clock = std::chrono::steady_clock;
  for (const WaitingReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    fs::remove(board.dir / c.fifo);
    ASSERT_EQ(mkfifo((board.dir / c.fifo).c_str(), 0644), 0);
    const std::vector<std::string> before = Listing(board.dir / "RG/MISC");
    // Time enough for the program to reach the read that waits.
    const auto start = Clock::now();
    const auto waiting = [start](const std::string&) {
      return Clock::now() - start > std::chrono::milliseconds(500);
    };
    const auto run = RunAndInterrupt(board.Args({"/CC:\\DRVN.CFG"}), board.dir.path(), c.onTerminal, waiting,
                                     c.keys, SIGINT);
    ASSERT_TRUE(run.interrupted) << run.result.out;
    EXPECT_EQ(run.result.exitCode, 255) << run.result.out;
    // Far more than the run needs; a read that went on waiting hits the
    // runner's own limit instead.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    if (c.onTerminal) {
      EXPECT_TRUE(ScreenShows(run.result.out, "^C")) << run.result.out;
      EXPECT_NE(run.result.out.rfind("\x1b[0m"), std::string::npos) << "attributes reset";
      ASSERT_TRUE(run.modesAfter.has_value());
      EXPECT_EQ(run.modesAfter->c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO))
          << "line editing and echo back on";
      EXPECT_NE(run.modesAfter->c_iflag & ICRNL, 0u) << "CR to LF on input back on";
    } else {
      EXPECT_NE(run.result.out.find("^C"), std::string::npos) << run.result.out;
    }
    EXPECT_EQ(board.List(), PreviousList);
    EXPECT_EQ(Listing(board.dir / "RG/MISC"), before) << "no stray temporary file";
  }
}

}  // namespace
}  // namespace drvn::testing
