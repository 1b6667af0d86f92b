// Damaged data in the 2000 and 1.20 layouts, tried against the built program
// over small hand-built boards: extended-line offsets and byte counts outside
// the base's .EXT file or cutting a counted string, a missing .EXT, a .DIR or
// RENEGADE.DAT cut short, a layout named with --layout that the files do not
// hold. Each ends as the same fault does in the 1996 layout: the I/O-error
// stop with its DOS number, the previous list kept, never a signal or a hang.
// Also the host option's own errors, /5 outside the 1996 layout, and which
// failures name the layout on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/layout_records.h"
#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

const std::string PreviousList = "the list the callers saw yesterday\r\n";

// The lines of the 1.20 board's one file, first in GAMES.EXT after another
// file's lines that come before them.
const std::vector<std::string> EarlierLines = {"lines of a file further up"};
const std::vector<std::string> DoomLines = {"The first episode", "Id Software"};
const std::int32_t DoomOffset = static_cast<std::int32_t>(Stream(EarlierLines).size()) + 1;
const auto DoomLength = static_cast<std::int16_t>(Stream(DoomLines).size());

// A small 1.20 board in a temporary directory: C: is the directory, GAMES.DIR
// one file whose extended lines are in GAMES.EXT, unless a case changes it.
class Board120 {
 public:
  Board120() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat120("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecord120("GAMES"));
    Dir({"DOOM.ZIP", "Shareware Doom", 123456, DoomOffset, DoomLength});
    Ext(Stream(EarlierLines) + Stream(DoomLines));
    WriteFile(dir / "RG/MISC/TOPTEN.ASC", PreviousList);
    WriteFile(dir / "DIRS.LST", DosLines({"GAMES"}));
    WriteFile(dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "", "", "50", "C:\\DIRS.LST"}));
  }
  void Dir(const File120& file) const { WriteFile(dir / "RG/DATA/GAMES.DIR", DirRecord120(file)); }
  void Ext(std::string_view bytes) const { WriteFile(dir / "RG/DATA/GAMES.EXT", bytes); }
  void Config(std::string_view bytes) const { WriteFile(dir / "RG/RENEGADE.DAT", bytes); }
  std::string ExtBytes() const { return ReadFile(dir / "RG/DATA/GAMES.EXT"); }

  TempDir dir;
};

// The same board in the 2000 release's records, with EXTENDED.DAT.
void MakeBoard2000(const Board120& b) {
  fs::remove(b.dir / "RG/DATA/GAMES.EXT");
  b.Config(RenegadeDat2000("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
  WriteFile(b.dir / "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES"));
  WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirRecord2000("DOOM.ZIP", "Shareware Doom", 40, 0));
  WriteFile(b.dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes(DoomLines));
}

// The same board in the 1996-99 records.
void MakeBoard1996(const Board120& b) {
  fs::remove(b.dir / "RG/DATA/GAMES.EXT");
  b.Config(RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
  WriteFile(b.dir / "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES"));
  WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}}));
  WriteFile(b.dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes(DoomLines));
}

std::string Row(std::string_view fileName, std::string_view count, std::string_view description) {
  return "|11" + std::string(fileName) + "|12" + std::string(count) + "  |10" + std::string(description) +
         "\r\n";
}

std::string ExtendedLine(std::string_view text) {
  return std::string(19, ' ') + "|02" + std::string(text) + "\r\n";
}

std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

// The I/O-error stops of a bad read or a missing file.
const std::string ExtPastEnd = "Runtime error 100: read past the end of a file (C:\\RG\\DATA\\GAMES.EXT)";
const std::string ExtMissing = "Runtime error 2: file not found (C:\\RG\\DATA\\GAMES.EXT)";
const std::string DirPastEnd = "Runtime error 100: read past the end of a file (C:\\RG\\DATA\\GAMES.DIR)";
const std::string ConfigPastEnd = "Runtime error 100: read past the end of a file (C:\\RG\\RENEGADE.DAT)";

// The end of the line on standard error for a stop on GAMES.EXT: after the
// host path, the reason and the layout read.
std::string ExtSays(std::string_view reason) {
  return "/RG/DATA/GAMES.EXT): " + std::string(reason) + " (1.x data layout)\n";
}

const std::string DoomRow = Row("DOOM.ZIP", "123456", "Shareware Doom");
const std::string Trailer = "|08" + std::string(68, '\xC4');

struct LayoutDamage {
  const char* name;
  void (*arrange)(Board120&);
  std::vector<std::string> hostOptions;  // before /C
  std::vector<std::string> switches;     // after /C
  int code;                              // 0, or the error the program gives
  std::string stop;                      // with an error: a line standard output holds
  // With code 0: byte strings the list file holds, each after the one before.
  std::vector<std::string> listHolds = {};
  std::string stderrHolds = {};  // a line's end on standard error, after the host path
};
void PrintTo(const LayoutDamage& testCase, std::ostream* out) { *out << testCase.name; }

class DamagedLayouts : public ::testing::TestWithParam<LayoutDamage> {};

TEST_P(DamagedLayouts, EndsNormallyOrWithTheProgramsOwnError) {
  Board120 board;
  const auto& damage = GetParam();
  damage.arrange(board);
  std::vector<std::string> args{DRVN_BINARY, "--drive", "C=" + board.dir.path()};
  args.insert(args.end(), damage.hostOptions.begin(), damage.hostOptions.end());
  args.push_back("/CC:\\DRVN.CFG");
  args.insert(args.end(), damage.switches.begin(), damage.switches.end());
  ProcessOptions options;
  options.workingDirectory = board.dir.path();
  const auto result = RunProcess(args, options);

  ASSERT_LT(result.exitCode, 128) << "ended by a signal or did not end: " << result.out << result.err;
  ASSERT_EQ(result.exitCode, damage.code) << result.out << result.err;
  EXPECT_NE(result.out.find(damage.stop), std::string::npos) << result.out;
  EXPECT_NE(result.err.find(damage.stderrHolds), std::string::npos) << result.err;
  const std::string list = ReadFile(board.dir / "RG/MISC/TOPTEN.ASC");
  if (damage.code != 0) {
    EXPECT_EQ(list, PreviousList);
    EXPECT_EQ(std::distance(fs::directory_iterator(board.dir / "RG/MISC"), fs::directory_iterator()), 1)
        << "no stray temporary file";
    return;
  }
  ASSERT_GE(list.size(), 5u);
  EXPECT_EQ(list.substr(list.size() - 5), "%PA\r\n");
  std::size_t from = 0;
  for (const auto& piece : damage.listHolds) {
    const auto at = list.find(piece, from);
    ASSERT_NE(at, std::string::npos) << "list lacks " << ::testing::PrintToString(piece) << " in\n" << list;
    from = at + piece.size();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLayouts,
    ::testing::Values(
        // The board as made, and the stream's edges that are not damage.
        LayoutDamage{"WellFormed120",
                     [](Board120&) {},
                     {},
                     {},
                     0,
                     {},
                     {DoomRow + ExtendedLine("The first episode") + ExtendedLine("Id Software") + Trailer}},
        LayoutDamage{"ExtMissingNoneAskedFor",
                     [](Board120& b) {
                       fs::remove(b.dir / "RG/DATA/GAMES.EXT");
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, -1, 0});
                     },
                     {},
                     {},
                     0,
                     {},
                     {DoomRow + Trailer}},
        // Lines longer than a line holds are cut to 50 characters; the walk
        // goes on after the stored length.
        LayoutDamage{"StreamLineOf60Characters",
                     [](Board120& b) {
                       b.Ext(Stream({Letters(60), "after it"}));
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, 1, 70});
                     },
                     {},
                     {},
                     0,
                     {},
                     {DoomRow + ExtendedLine(Letters(50)) + ExtendedLine("after it") + Trailer}},
        // Zero bytes at the last byte: no lines, and nothing read past the end.
        LayoutDamage{"ZeroLengthAtTheEnd",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456,
                              static_cast<std::int32_t>(b.ExtBytes().size()), 0});
                     },
                     {},
                     {},
                     0,
                     {},
                     {DoomRow + Trailer}},

        // Offsets and lengths outside GAMES.EXT: read past the end.
        LayoutDamage{"OffsetPastTheEnd",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456,
                              static_cast<std::int32_t>(b.ExtBytes().size()) + 5, DoomLength});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("read past the end: 30 bytes at byte 61 of a file of 57")},
        LayoutDamage{"OffsetJustPastTheEnd",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456,
                              static_cast<std::int32_t>(b.ExtBytes().size()) + 1, 1});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("read past the end: 1 bytes at byte 57 of a file of 57")},
        LayoutDamage{"OffsetInt32Max",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, std::numeric_limits<std::int32_t>::max(),
                              DoomLength});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("read past the end: 30 bytes at byte 2147483646 of a file of 57")},
        LayoutDamage{"LengthPastTheEnd",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, DoomOffset,
                              static_cast<std::int16_t>(DoomLength + 1)});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("read past the end: 31 bytes at byte 27 of a file of 57")},
        LayoutDamage{"LengthInt16Max",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, DoomOffset,
                              std::numeric_limits<std::int16_t>::max()});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("read past the end: 32767 bytes at byte 27 of a file of 57")},
        // Offsets that are no 1-based offset, -1 (none) aside.
        LayoutDamage{"Offset0",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, 0, DoomLength});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("a file record gives its extended lines at byte offset 0, length 30")},
        LayoutDamage{"OffsetMinus2",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, -2, DoomLength});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("a file record gives its extended lines at byte offset -2, length 30")},
        LayoutDamage{"OffsetInt32Min",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, std::numeric_limits<std::int32_t>::min(),
                              DoomLength});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("a file record gives its extended lines at byte offset -2147483648, length 30")},
        LayoutDamage{"NegativeLength",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, DoomOffset, -1});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("a file record gives its extended lines at byte offset 28, length -1")},
        LayoutDamage{"LengthInt16Min",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, DoomOffset,
                              std::numeric_limits<std::int16_t>::min()});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("a file record gives its extended lines at byte offset 28, length -32768")},
        // Counted strings that do not fit the stated byte count, though the
        // file holds the bytes.
        LayoutDamage{"StringRunsPastTheLength",
                     [](Board120& b) {
                       std::string ext = Stream(DoomLines) + std::string(100, 'x');
                       ext[0] = 40;  // the first line claims 40 of the 30 bytes
                       b.Ext(ext);
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, 1, DoomLength});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("the extended lines at byte offset 1 run past their stated length of 30")},
        LayoutDamage{"LengthEndsMidString",
                     [](Board120& b) {
                       b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, DoomOffset,
                              static_cast<std::int16_t>(DoomLength - 3)});
                     },
                     {},
                     {},
                     100,
                     ExtPastEnd,
                     {},
                     ExtSays("the extended lines at byte offset 28 run past their stated length of 27")},
        // Past the ninth line too: the lines not shown are still walked.
        LayoutDamage{
            "TenthLineRunsPastTheLength",
            [](Board120& b) {
              std::string ext = Stream(std::vector<std::string>(10, "a line"));
              b.Ext(ext + "tail bytes");
              b.Dir({"DOOM.ZIP", "Shareware Doom", 123456, 1, static_cast<std::int16_t>(ext.size() - 2)});
            },
            {},
            {},
            100,
            ExtPastEnd,
            {},
            ExtSays("the extended lines at byte offset 1 run past their stated length of 68")},
        LayoutDamage{"ExtMissingForAnOffset",
                     [](Board120& b) { fs::remove(b.dir / "RG/DATA/GAMES.EXT"); },
                     {},
                     {},
                     2,
                     ExtMissing,
                     {},
                     ExtSays("a file record has extended lines, but the base has no .EXT file")},

        // .DIR and RENEGADE.DAT cut short.
        LayoutDamage{"DirCutMidRecord120",
                     [](Board120& b) {
                       WriteFile(
                           b.dir / "RG/DATA/GAMES.DIR",
                           DirRecord120({"DOOM.ZIP", "Shareware Doom", 123456, DoomOffset, DoomLength}) +
                               DirRecord120({"QUAKE.ZIP", "Quake", 5, -1, 0}).substr(0, 70));
                     },
                     {},
                     {},
                     100,
                     DirPastEnd,
                     {},
                     "/RG/DATA/GAMES.DIR): read past the end: 124 bytes at byte 124 of a file of 194 (1.x "
                     "data layout)\n"},
        LayoutDamage{"DirCutMidRecord2000",
                     [](Board120& b) {
                       MakeBoard2000(b);
                       WriteFile(b.dir / "RG/DATA/GAMES.DIR",
                                 DirRecord2000("DOOM.ZIP", "Shareware Doom", 40, 0) +
                                     DirRecord2000("QUAKE.ZIP", "Quake", 5, -1).substr(0, 146));
                     },
                     {},
                     {},
                     100,
                     DirPastEnd,
                     {},
                     "/RG/DATA/GAMES.DIR): read past the end: 148 bytes at byte 148 of a file of 294 (2000 "
                     "data layout)\n"},
        LayoutDamage{
            "RenegadeDat120CutShort",
            [](Board120& b) { b.Config(RenegadeDat120("C:\\RG\\DATA\\", "C:\\RG\\MISC\\").substr(0, 9000)); },
            {},
            {},
            100,
            ConfigPastEnd,
            {},
            "/RG/RENEGADE.DAT): read past the end: 11392 bytes at byte 0 of a file of 9000\n"},
        LayoutDamage{"RenegadeDat120CutShortNamedWithLayout",
                     [](Board120& b) {
                       b.Config(RenegadeDat120("C:\\RG\\DATA\\", "C:\\RG\\MISC\\").substr(0, 11000));
                     },
                     {"--layout", "1.20"},
                     {},
                     100,
                     ConfigPastEnd,
                     {},
                     "/RG/RENEGADE.DAT): read past the end: 11392 bytes at byte 0 of a file of 11000\n"},

        // --layout over the size RENEGADE.DAT tells.
        LayoutDamage{"Board2000",
                     [](Board120& b) { MakeBoard2000(b); },
                     {},
                     {},
                     0,
                     {},
                     {Row("DOOM.ZIP", "   40", "Shareware Doom") + ExtendedLine("The first episode")}},
        // 9471 bytes are too short for the 2000 and the 1.20 record.
        LayoutDamage{"Board1996ReadAs2000",
                     [](Board120& b) { MakeBoard1996(b); },
                     {"--layout", "2000"},
                     {},
                     100,
                     ConfigPastEnd,
                     {},
                     "/RG/RENEGADE.DAT): read past the end: 9473 bytes at byte 0 of a file of 9471\n"},
        LayoutDamage{"Board1996ReadAs120",
                     [](Board120& b) { MakeBoard1996(b); },
                     {"--layout", "1.20"},
                     {},
                     100,
                     ConfigPastEnd,
                     {},
                     "/RG/RENEGADE.DAT): read past the end: 11392 bytes at byte 0 of a file of 9471\n"},
        // Long enough for the 2000 record: the .DIR's one 146-byte record is
        // cut short of 148.
        LayoutDamage{"Board1996OfNoReleaseSizeReadAs2000",
                     [](Board120& b) {
                       MakeBoard1996(b);
                       b.Config(RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\") + Junk(9, 7));
                     },
                     {"--layout", "2000"},
                     {},
                     100,
                     DirPastEnd,
                     {},
                     "/RG/DATA/GAMES.DIR): read past the end: 148 bytes at byte 0 of a file of 146 (2000 "
                     "data layout)\n"},
        // Read as 1996 a 1.20 board has no EXTENDED.DAT.
        LayoutDamage{"Board120ReadAs1996",
                     [](Board120& b) {
                       // The 1.20 data path at 275 also at 0, where the 1996 layout has it.
                       std::string config = RenegadeDat120("C:\\RG\\DATA\\", "C:\\RG\\MISC\\");
                       PutCounted(config, 0, "C:\\RG\\DATA\\");
                       b.Config(config);
                     },
                     {"--layout", "1996"},
                     {},
                     1,
                     "An error occurred reading EXTENDED.DAT.",
                     {},
                     "/RG/DATA (1996 data layout)\n"},  // the directory searched, the layout named
        LayoutDamage{"InvalidLayoutName",
                     [](Board120&) {},
                     {"--layout", "x"},
                     {},
                     2,
                     "",
                     {},
                     "unknown --layout x: expected 1996, 2000 or 1.x\n"},
        LayoutDamage{"LayoutWithoutValue", [](Board120&) {}, {"--layout"}, {}, 2, "", {}, "--layout"},

        // /5 is the 1996 layout's: ignored elsewhere, with a line on standard error.
        LayoutDamage{"FourLineOn120",
                     [](Board120&) {},
                     {},
                     {"/5"},
                     0,
                     {},
                     {DoomRow + ExtendedLine("The first episode") + ExtendedLine("Id Software")},
                     "/5 is for the 1996-99 data layout only; ignored for the 1.x layout\n"},
        LayoutDamage{"FourLineOn2000",
                     [](Board120& b) { MakeBoard2000(b); },
                     {},
                     {"/5"},
                     0,
                     {},
                     {Row("DOOM.ZIP", "   40", "Shareware Doom") + ExtendedLine("The first episode")},
                     "/5 is for the 1996-99 data layout only; ignored for the 2000 layout\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The layout is named for a failure while the board is read (the rows above
// whose .DIR or .EXT is damaged), not for one after it: a page that cannot be
// written fails once every base has been read, in whatever layout.
TEST(LayoutInDiagnostics, NotNamedForAFailureAfterTheBoardIsRead) {
  struct Case {
    const char* layout;
    void (*arrange)(const Board120&);
  };
  const Case cases[] = {
      {"1996", MakeBoard1996},
      {"2000", MakeBoard2000},
      {"1.20", [](const Board120&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    Board120 board;
    c.arrange(board);
    ProcessOptions options;
    options.workingDirectory = board.dir.path();
    const auto result = RunProcess({DRVN_BINARY, "--drive", "C=" + board.dir.path(), "--html",
                                    board.dir / "nowhere/top.html", "/CC:\\DRVN.CFG"},
                                   options);
    ASSERT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_NE(result.err.find("/nowhere/top.html"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("data layout"), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace drvn::testing
