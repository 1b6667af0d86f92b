// Damaged BBS data files, tried against the built program over small boards:
// length bytes above their field's capacity, files of no bytes or with an
// incomplete last record, bytes of every value in names and descriptions,
// extreme extended indices. The program never crashes or hangs: it ends
// normally, with the texts cut to their capacities, or with the error it
// gives for the fault.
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

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

const std::string PreviousList = "the list the callers saw yesterday\r\n";

// A small board in a temporary directory: C: is the directory. GAMES.DIR
// holds one ordinary file unless a case replaces it.
class Board {
 public:
  Board() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES"));
    WriteFile(dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, -1}}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first episode", "Id Software"}));
    WriteFile(dir / "RG/MISC/TOPTEN.ASC", PreviousList);
    WriteFile(dir / "DIRS.LST", DosLines({"GAMES"}));
    WriteFile(dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "", "", "50", "C:\\DIRS.LST"}));
  }
  void Dir(std::string_view bytes) const { WriteFile(dir / "RG/DATA/GAMES.DIR", bytes); }
  void Extended(std::string_view bytes) const { WriteFile(dir / "RG/DATA/EXTENDED.DAT", bytes); }
  void Bases(std::string_view bytes) const { WriteFile(dir / "RG/DATA/FBASES.DAT", bytes); }

  TempDir dir;
};

// The list file's row of one file, as the default colours write it.
std::string Row(std::string_view fileName, std::string_view count, std::string_view description) {
  return "|11" + std::string(fileName) + "|12" + std::string(count) + "  |10" + std::string(description) +
         "\r\n";
}

std::string ExtendedLine(std::string_view text) {
  return std::string(19, ' ') + "|02" + std::string(text) + "\r\n";
}

// `count` bytes counting up from `first`, wrapping after FFh.
std::string Bytes(unsigned first, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>((first + i) & 0xFF);
  return bytes;
}

std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

// A .DIR record with a raw length byte for its file name or description.
std::string DirRecordWithLengths(const DirEntry& entry, int fileNameLength, int descriptionLength) {
  std::string record = DirRecordBytes(entry);
  if (fileNameLength >= 0) record[0] = static_cast<char>(fileNameLength);
  if (descriptionLength >= 0) record[13] = static_cast<char>(descriptionLength);
  return record;
}

// Every byte value 00h to FFh in file names (twelve a record) and
// descriptions (sixty a record) over 22 records of falling counts.
constexpr std::size_t EveryByteRecords = 22;
std::string EveryByteName(std::size_t k) { return Bytes(static_cast<unsigned>(12 * k), 12); }
std::string EveryByteDescription(std::size_t k) { return Bytes(static_cast<unsigned>(60 * k + 7), 60); }
std::string EveryByteExtended(std::size_t line) { return Bytes(static_cast<unsigned>(50 * line), 50); }

// A record's text as the list shows it: CR, LF and 1Ah, which would end a
// row or the file early, and the bytes that would act on a caller's terminal
// or on the BBS's display loop (Esc, backspace, bell, form feed, vertical
// tab, ^V, ^Y and ^S), as blanks.
std::string AsListed(std::string text) {
  for (char& c : text) {
    if (std::string_view("\r\n\x1A\x1B\b\a\f\v\x16\x19\x13").find(c) != std::string_view::npos) c = ' ';
  }
  return text;
}

std::string EveryByteDirFile() {
  std::string bytes;
  for (std::size_t k = 0; k < EveryByteRecords; ++k) {
    bytes += DirRecordBytes(
        {EveryByteName(k), EveryByteDescription(k), static_cast<std::uint16_t>(100 + k), k == 0 ? 0 : -1});
  }
  return bytes;
}

std::string EveryByteExtendedFile() {
  std::vector<std::string> lines;
  for (std::size_t line = 0; line < 9; ++line) lines.push_back(EveryByteExtended(line));
  return ExtendedRecordBytes(lines);
}

// Eight bytes of every value as base names, from 01h on, so that the first
// base's name holds no byte that ends a line.
std::string EveryByteBaseName(std::size_t base) { return Bytes(static_cast<unsigned>(1 + 8 * base), 8); }

std::string EveryByteBases() {
  std::string bytes;
  for (std::size_t base = 0; base < 32; ++base) bytes += BaseRecordBytes(EveryByteBaseName(base));
  return bytes;
}

struct DamageCase {
  const char* name;
  void (*arrange)(Board&);
  std::vector<std::string> switches;  // after /C
  std::string keys;                   // standard input, for /M
  int code;                           // 0, or the error the program gives
  // Byte strings the list file holds, each one in order after the one before.
  std::vector<std::string> listHolds;
  std::string dirList = {};  // with /M: the DIR list file the tagger wrote
  std::string listFile = "RG/MISC/TOPTEN.ASC";
};
void PrintTo(const DamageCase& testCase, std::ostream* out) { *out << testCase.name; }

class DamagedData : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedData, EndsNormallyOrWithTheProgramsOwnError) {
  Board board;
  const auto& damage = GetParam();
  damage.arrange(board);
  std::vector<std::string> args{DRVN_BINARY, "--drive", "C=" + board.dir.path(), "/CC:\\DRVN.CFG"};
  args.insert(args.end(), damage.switches.begin(), damage.switches.end());
  ProcessOptions options;
  options.workingDirectory = board.dir.path();
  options.input = damage.keys;
  const auto result = RunProcess(args, options);

  ASSERT_LT(result.exitCode, 128) << "ended by a signal or did not end: " << result.out << result.err;
  ASSERT_EQ(result.exitCode, damage.code) << result.out;
  if (std::find(damage.switches.begin(), damage.switches.end(), "/M") != damage.switches.end()) {
    EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), damage.dirList);
  }
  const std::string list = ReadFile(board.dir / damage.listFile);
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

// The list of a run that found no file at all: the default header's last
// caption line, then straight on to the trailer.
const std::string NoRows = "|16\r\n\r\n|08" + std::string(68, '\xC4');

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedData,
    ::testing::Values(
        // Length bytes above the field's capacity take the capacity.
        DamageCase{"FileNameLength200",
                   [](Board& b) {
                     b.Dir(DirRecordWithLengths({"ABCDEFGHIJKL", "a name", 7, -1}, 200, -1));
                   },
                   {},
                   {},
                   0,
                   {Row("ABCDEFGHIJKL", "    7", "a name")}},
        DamageCase{"DescriptionLength255",
                   [](Board& b) {
                     b.Dir(DirRecordWithLengths({"A.ZIP", Letters(60), 7, -1}, -1, 255));
                   },
                   {},
                   {},
                   0,
                   {Row("A.ZIP", "    7", Letters(60))}},
        DamageCase{"ExtendedLineLength99",
                   [](Board& b) {
                     std::string extended = ExtendedRecordBytes({Letters(50), "second line"});
                     extended[0] = 99;
                     b.Extended(extended);
                     b.Dir(DirFileBytes({{"A.ZIP", "a", 7, 0}}));
                   },
                   {},
                   {},
                   0,
                   {Row("A.ZIP", "    7", "a") + ExtendedLine(Letters(50)) + ExtendedLine("second line")}},
        // The last line's length byte would reach past the end of its record.
        DamageCase{"LastNineLineLength255",
                   [](Board& b) {
                     std::vector<std::string> lines(9, "xx");
                     lines[8] = Letters(50);
                     std::string extended = ExtendedRecordBytes(lines);
                     extended[8 * 51] = static_cast<char>(255);
                     b.Extended(extended + ExtendedRecordBytes({"next record"}));
                     b.Dir(DirFileBytes({{"A.ZIP", "a", 7, 0}}));
                   },
                   {},
                   {},
                   0,
                   {ExtendedLine("xx") + ExtendedLine(Letters(50)) + "|08"}},
        DamageCase{"LastFourLineLength255",
                   [](Board& b) {
                     std::string extended = ExtendedRecordBytes({"xx", "yy", "zz", Letters(50)}, true);
                     extended[3 * 51] = static_cast<char>(255);
                     b.Extended(extended + ExtendedRecordBytes({"next record"}, true));
                     b.Dir(DirFileBytes({{"A.ZIP", "a", 7, 0}}));
                   },
                   {"/5"},
                   {},
                   0,
                   {ExtendedLine("zz") + ExtendedLine(Letters(50)) + "|08"}},
        // dataDir holds 40 characters: the length byte 255 still names the
        // 40-character directory that follows it.
        DamageCase{"DataDirLength255",
                   [](Board& b) {
                     const std::string dataDir = "C:\\" + std::string(36, 'D') + "\\";
                     std::string config = RenegadeDat(dataDir, "C:\\RG\\MISC\\");
                     config[0] = static_cast<char>(255);
                     WriteFile(b.dir / "RG/RENEGADE.DAT", config);
                     fs::rename(b.dir / "RG/DATA", b.dir / std::string(36, 'D'));
                   },
                   {},
                   {},
                   0,
                   {Row("DOOM.ZIP", "   40", "Shareware Doom")}},
        // outputDir is read to its full 255 characters.
        DamageCase{"OutputDirOf255Characters",
                   [](Board& b) {
                     const std::string outputDir = "C:\\" + std::string(251, 'O') + "\\";
                     WriteFile(b.dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", outputDir));
                     fs::create_directories(b.dir / std::string(251, 'O'));
                   },
                   {},
                   {},
                   0,
                   {Row("DOOM.ZIP", "   40", "Shareware Doom")},
                   {},
                   std::string(251, 'O') + "/TOPTEN.ASC"},
        // Its flags say "not validated": listed only with --unvalidated.
        DamageCase{"DirRecordOfFFBytes",
                   [](Board& b) { b.Dir(std::string(146, '\xFF')); },
                   {"--unvalidated"},
                   {},
                   0,
                   {Row(std::string(12, '\xFF'), "65535", std::string(60, '\xFF'))}},
        DamageCase{"DirRecordOfFFBytesNotValidated",
                   [](Board& b) { b.Dir(std::string(146, '\xFF')); },
                   {},
                   {},
                   0,
                   {NoRows}},
        // An empty name still takes its place, and its extended index 0 is read.
        DamageCase{
            "DirRecordOfZeroBytes", [](Board& b) { b.Dir(std::string(146, '\0')); }, {}, {}, 0, {NoRows}},

        // Files of no bytes or with an incomplete last record.
        DamageCase{"EmptyDirFile", [](Board& b) { b.Dir(""); }, {}, {}, 0, {NoRows}},
        DamageCase{"EmptyExtendedFileNotNeeded",
                   [](Board& b) { b.Extended(""); },
                   {},
                   {},
                   0,
                   {Row("DOOM.ZIP", "   40", "Shareware Doom")}},
        DamageCase{"EmptyExtendedFileNeeded",
                   [](Board& b) {
                     b.Extended("");
                     b.Dir(DirFileBytes({{"A.ZIP", "a", 7, 0}}));
                   },
                   {},
                   {},
                   100,
                   {}},
        DamageCase{"ExtendedFileWithTailReadBeforeIt",
                   [](Board& b) {
                     b.Extended(ExtendedRecordBytes({"whole record"}) + std::string(200, 'x'));
                     b.Dir(DirFileBytes({{"A.ZIP", "a", 7, 0}}));
                   },
                   {},
                   {},
                   0,
                   {Row("A.ZIP", "    7", "a") + ExtendedLine("whole record")}},
        DamageCase{"ExtendedFileWithTailReadInIt",
                   [](Board& b) {
                     b.Extended(ExtendedRecordBytes({"whole record"}) + std::string(200, 'x'));
                     b.Dir(DirFileBytes({{"A.ZIP", "a", 7, 1}}));
                   },
                   {},
                   {},
                   100,
                   {}},
        // Nothing to tag, or nothing tagged: the error report, every file kept.
        DamageCase{"EmptyBaseFile", [](Board& b) { b.Bases(""); }, {"/M"}, "\r", 1, {}, "GAMES\r\n"},
        DamageCase{"BaseFileWithTail",
                   [](Board& b) { b.Bases(BaseRecordBytes("GAMES") + std::string(100, 'x')); },
                   {"/M"},
                   " \r",
                   0,
                   {Row("DOOM.ZIP", "   40", "Shareware Doom")},
                   "GAMES\r\n"},
        DamageCase{"BaseNameLength200",
                   [](Board& b) {
                     std::string base = BaseRecordBytes("LONGNAMEANDMORE");
                     base[41] = static_cast<char>(200);
                     b.Bases(base);
                     WriteFile(b.dir / "RG/DATA/LONGNAME.DIR", DirFileBytes({{"LONG.ZIP", "long", 3, -1}}));
                   },
                   {"/M"},
                   " \r",
                   0,
                   {Row("LONG.ZIP", "    3", "long")},
                   "LONGNAME\r\n"},

        // Bytes of every value, "|" and "^" among them, reach the list as they
        // stand, but CR, LF and 1Ah, which are blanks there; file names are
        // never stripped.
        DamageCase{"EveryByteValue",
                   [](Board& b) {
                     b.Dir(EveryByteDirFile());
                     b.Extended(EveryByteExtendedFile());
                   },
                   {},
                   {},
                   0,
                   [] {
                     std::vector<std::string> rows;
                     for (std::size_t k = EveryByteRecords; k-- > 0;) {
                       std::string row =
                           Row(AsListed(EveryByteName(k)), std::to_string(100 + k).insert(0, 2, ' '),
                               AsListed(EveryByteDescription(k)));
                       if (k == 0) {
                         for (std::size_t line = 0; line < 9; ++line)
                           row += ExtendedLine(AsListed(EveryByteExtended(line)));
                       }
                       rows.push_back(row);
                     }
                     return rows;
                   }()},
        DamageCase{"EveryByteValueStripped",
                   [](Board& b) {
                     b.Dir(EveryByteDirFile());
                     b.Extended(EveryByteExtendedFile());
                   },
                   {"/S"},
                   {},
                   0,
                   [] {
                     std::vector<std::string> names;
                     for (std::size_t k = EveryByteRecords; k-- > 0;)
                       names.push_back("|11" + AsListed(EveryByteName(k)) + "|12");
                     return names;
                   }()},
        DamageCase{"EveryByteInBaseNamesNoneTagged",
                   [](Board& b) { b.Bases(EveryByteBases()); },
                   {"/M"},
                   "\r",
                   1,
                   {},
                   "GAMES\r\n"},
        // The tagged name is written as it stands; no such .DIR file exists.
        DamageCase{"EveryByteInBaseNamesFirstTagged",
                   [](Board& b) { b.Bases(EveryByteBases()); },
                   {"/M"},
                   " \r",
                   1,
                   {},
                   EveryByteBaseName(0) + "\r\n"},

        // Extreme extended indices read past the end of EXTENDED.DAT.
        DamageCase{"ExtendedIndexInt32Max",
                   [](Board& b) {
                     b.Dir(DirFileBytes({{"A.ZIP", "a", 7, std::numeric_limits<std::int32_t>::max()}}));
                   },
                   {},
                   {},
                   100,
                   {}},
        DamageCase{"ExtendedIndexInt32Min",
                   [](Board& b) {
                     b.Dir(DirFileBytes({{"A.ZIP", "a", 7, std::numeric_limits<std::int32_t>::min()}}));
                   },
                   {},
                   {},
                   100,
                   {}},
        DamageCase{"ExtendedIndexInt32MinFourLine",
                   [](Board& b) {
                     b.Dir(DirFileBytes({{"A.ZIP", "a", 7, std::numeric_limits<std::int32_t>::min()}}));
                   },
                   {"/5"},
                   {},
                   100,
                   {}},

        // RENEGADE.DAT of nothing but one byte value: no data directory is found.
        DamageCase{"RenegadeDatOfZeroBytes",
                   [](Board& b) { WriteFile(b.dir / "RG/RENEGADE.DAT", std::string(9471, '\0')); },
                   {},
                   {},
                   1,
                   {}},
        DamageCase{"RenegadeDatOfFFBytes",
                   [](Board& b) { WriteFile(b.dir / "RG/RENEGADE.DAT", std::string(9471, '\xFF')); },
                   {},
                   {},
                   1,
                   {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace drvn::testing
