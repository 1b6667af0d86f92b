// The board over hand-built files of each layout on a disk in memory: the
// layout and paths read from RENEGADE.DAT, the bases of FBASES.DAT, a scan
// offering each record to a sink, the extended lines (EXTENDED.DAT records
// or a base's .EXT stream) checked when a file is kept and read on request,
// and when the scan tells the progress picture.
#include "bbsdata/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "e2e/layout_records.h"
#include "support/dir_fixture.h"
#include "support/dos_file_fixture.h"
#include "support/memory_board.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

using testing::DirEntry;
using testing::MemoryDrive;

const char* const DataDir = "C:\\DATA";  // /c/DATA on the disk
const char* const DataPath = "/c/DATA";

// What the board offered, and which records the sink keeps (all, unless
// told) above a bar the test sets.
class RecordingSink final : public RecordSink {
 public:
  DownloadCount Bar() const override { return bar; }
  bool Offer(const DirRecord& record, const FileRef& ref) override {
    offered.emplace_back(record, ref);
    return keep ? keep(record) : true;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [record, ref] : offered) names.push_back(record.fileName.str());
    return names;
  }

  DownloadCount bar = 0;
  std::function<bool(const DirRecord&)> keep;
  std::vector<std::pair<DirRecord, FileRef>> offered;
};

std::vector<std::string> Texts(const ExtendedLines& lines) {
  std::vector<std::string> texts;
  for (const auto& line : lines) texts.push_back(line.str());
  return texts;
}

// The progress picture's side of the scan: every call recorded, each
// answered from a list (its last answer kept for the calls after), and
// Ctrl-Break raised during a chosen call.
using Calls = std::vector<std::pair<int, int>>;
class RecordingProgress final : public ScanProgress {
 public:
  explicit RecordingProgress(std::vector<std::uint32_t> answers, std::size_t breakDuringCall = 0)
      : answers_(std::move(answers)), breakDuringCall_(breakDuringCall) {}

  std::uint32_t Show(std::uint16_t done, std::uint16_t total) override {
    calls.emplace_back(done, total);
    if (calls.size() == breakDuringCall_) platform::RequestBreak();
    return answers_[std::min(calls.size(), answers_.size()) - 1];
  }

  Calls calls;

 private:
  std::vector<std::uint32_t> answers_;
  std::size_t breakDuringCall_;
};

// A Ctrl-Break a case raises is taken back at its end, pass or fail.
struct BreakReset {
  ~BreakReset() { platform::ResetConsole(); }
};

// The same two bases in each layout: the board finds its layout by the size
// of RENEGADE.DAT, reads the paths and bases where that layout keeps them,
// offers every record with its count and texts, and reads the extended
// lines from where that layout keeps them.
TEST(BoardLayouts, EachLayoutIsReadFromItsOwnPlaces) {
  struct Case {
    const char* what;
    std::string renegadeDat;
    std::string bases;
    // GAMES.DIR: DOOM.ZIP 40 with lines, offline and resume later; TETRIS.ZIP
    // 70000 or 12, without, not validated.
    std::string games;
    std::vector<std::pair<std::string, std::string>> extendedFiles;  // name in DATA, bytes
    BbsLayout layout;
    DownloadCount tetrisCount;
  };
  const std::string doomLines = testing::Stream({"Id Software", "Episode one"});
  std::string base1996 = testing::BaseRecordBytes("GAMES");
  testing::PutCounted(base1996, 0, "Games galore");
  testing::PutCounted(base1996, 54, "C:\\FILES\\GAMES\\");
  base1996[163] = 0x01;  // no ratio: not the flag that moves the .DIR
  std::string base120 = testing::BaseRecord120("GAMES");
  testing::PutCounted(base120, 0, "Games galore");
  testing::PutCounted(base120, 50, "C:\\FILES\\GAMES\\");
  base120[220] = 0x01;
  const Case cases[] = {
      {"1996-99",
       testing::RenegadeDat("C:\\DATA\\", "C:\\MISC\\"),
       base1996,
       testing::DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 1, "12/24/26", 0, 0, 0x06},
                              {"TETRIS.ZIP", "Blocks", 12, -1, "12/24/26", 0, 0, 0x01}}),
       {{"EXTENDED.DAT", testing::ExtendedRecordBytes({"skipped"}) +
                             testing::ExtendedRecordBytes({"Id Software", "Episode one"})}},
       BbsLayout::Dos1996,
       12},
      {"2000",
       testing::RenegadeDat2000("C:\\DATA\\", "C:\\MISC\\"),
       base1996,
       testing::DirRecord2000("DOOM.ZIP", "Shareware Doom", 40, 1, 0x06) +
           testing::DirRecord2000("TETRIS.ZIP", "Blocks", 12, -1, 0x01),
       {{"EXTENDED.DAT", testing::ExtendedRecordBytes({"skipped"}) +
                             testing::ExtendedRecordBytes({"Id Software", "Episode one"})}},
       BbsLayout::Dos2000,
       12},
      {"1.20",
       testing::RenegadeDat120("C:\\DATA\\", "C:\\MISC\\"),
       base120,
       testing::DirRecord120(
           {"DOOM.ZIP", "Shareware Doom", 40, 5, static_cast<std::int16_t>(doomLines.size()), 0x06}) +
           testing::DirRecord120({"TETRIS.ZIP", "Blocks", 70000, -1, 0, 0x01}),
       {{"GAMES.EXT", "four" + doomLines}},
       BbsLayout::Line1x,
       70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    drive.disk.Put("/c/RG/RENEGADE.DAT", c.renegadeDat);
    drive.disk.Put("/c/DATA/FBASES.DAT", c.bases);
    drive.disk.Put("/c/DATA/GAMES.DIR", c.games);
    for (const auto& [name, bytes] : c.extendedFiles) drive.disk.Put("/c/DATA/" + name, bytes);

    Board board(drive.files);
    ASSERT_EQ(board.Open("C:\\RG", std::nullopt).code, 0);
    EXPECT_EQ(board.Layout(), c.layout);
    EXPECT_EQ(board.Config().dataDir.str(), "C:\\DATA\\");
    EXPECT_EQ(board.Config().outputDir.str(), "C:\\MISC\\");
    ASSERT_EQ(board.OpenExtended(ExtendedFormat::NineLine).code, 0);

    BaseList bases;
    ASSERT_EQ(board.ReadBases(bases, 10).code, 0);
    ASSERT_EQ(bases.count, 1);
    ASSERT_EQ(bases.bases.size(), 1u);
    EXPECT_EQ(bases.bases[0].title.str(), "Games galore");
    EXPECT_EQ(bases.bases[0].dirName.str(), "GAMES");
    EXPECT_EQ(bases.bases[0].downloadPath.str(), "C:\\FILES\\GAMES\\");
    EXPECT_EQ(bases.bases[0].flags, 0x01);

    RecordingSink sink;
    ASSERT_EQ(board.ScanBase("GAMES", sink, nullptr).code, 0);
    ASSERT_EQ(sink.Names(), (std::vector<std::string>{"DOOM.ZIP", "TETRIS.ZIP"}));
    const auto& [doom, doomRef] = sink.offered[0];
    const auto& [tetris, tetrisRef] = sink.offered[1];
    EXPECT_EQ(doom.description.str(), "Shareware Doom");
    EXPECT_EQ(doom.downloads, 40u);
    EXPECT_EQ(tetris.downloads, c.tetrisCount);
    EXPECT_EQ(doom.flags, 0x06);
    EXPECT_TRUE(doom.IsValidated());
    EXPECT_FALSE(tetris.IsValidated()) << "offered all the same: the sink decides";
    EXPECT_EQ(doomRef.base, 0u);
    EXPECT_TRUE(doomRef.HasExtended());
    EXPECT_FALSE(tetrisRef.HasExtended());
    EXPECT_EQ(board.ScannedBases(), (std::vector<std::string>{"GAMES"}));

    EXPECT_EQ(Texts(board.ReadExtended(doomRef)), (std::vector<std::string>{"Id Software", "Episode one"}))
        << "a record's empty lines after its last with text are no lines";
    EXPECT_TRUE(board.ReadExtended(tetrisRef).empty());
    board.Close();
    EXPECT_EQ(drive.disk.OpenFiles(), 0u);
  }
}

TEST(BoardLayouts, TheLayoutGivenWinsOverTheSizeAndOnlyTheOldestHasTheFourLineFormat) {
  MemoryDrive drive{"/c"};
  drive.disk.Put("/c/RG/RENEGADE.DAT", testing::RenegadeDat120("C:\\DATA\\", "C:\\MISC\\"));
  Board asSized(drive.files);
  ASSERT_EQ(asSized.Open("C:\\RG\\", std::nullopt).code, 0);
  EXPECT_EQ(asSized.LayoutName(), "1.x");
  EXPECT_FALSE(asSized.HasFourLineFormat());
  Board asGiven(drive.files);
  ASSERT_EQ(asGiven.Open("C:\\RG\\", BbsLayout::Dos1996).code, 0);
  EXPECT_EQ(asGiven.LayoutName(), "1996");
  EXPECT_TRUE(asGiven.HasFourLineFormat());
  // The 1996-99 layout reads its paths at 0 and 41, where the 1.20 line
  // keeps its password question: not a path.
  EXPECT_NE(asGiven.Config().dataDir.str(), "C:\\DATA\\");

  Board missing(drive.files);
  EXPECT_EQ(missing.Open("C:\\NOWHERE\\", std::nullopt).code, platform::DosError::PathNotFound);
  EXPECT_EQ(missing.ConfigFileName(), "C:\\NOWHERE\\RENEGADE.DAT");
}

// What the board has to say as it is opened, taken once each: Open's note
// on a RENEGADE.DAT of a size no release writes that is read as the 1.x
// layout by its paths, and OpenExtended's on an EXTENDED.DAT whose size is
// whole records of the other format only (the 1996-99 layout alone, the one
// with a four-line format). 408 bytes are two four-line records, 918 two
// nine-line ones, 1836 four of one and nine of the other, 500 neither.
TEST(BoardWarnings, TheLayoutNoteAndExtendedDatsSizeAgainstTheFormat) {
  const auto sized = [](std::string record, std::size_t size) {
    record.resize(size, '\x5A');
    return record;
  };
  const std::string dat1996 = testing::RenegadeDat("C:\\DATA\\", "C:\\MISC\\");
  const std::string dat2000 = testing::RenegadeDat2000("C:\\DATA\\", "C:\\MISC\\");
  const std::string dat120 = testing::RenegadeDat120("C:\\DATA\\", "C:\\MISC\\");
  const std::string fourLineFits =
      "/5 does not fit C:\\DATA\\EXTENDED.DAT: its 918 bytes are whole 459-byte records of nine lines, not "
      "204-byte records of four";
  const std::string wantsFourLines =
      "C:\\DATA\\EXTENDED.DAT wants /5: its 408 bytes are whole 204-byte records of four lines, not "
      "459-byte records of nine";
  const auto byPaths = [](const char* size) {
    return std::string("RENEGADE.DAT is ") + size +
           " bytes, a size no release is known to write; read as the 1.x layout (its paths at 275 and 316 "
           "look right); --layout overrides";
  };
  struct Case {
    const char* what;
    std::string renegadeDat;
    std::optional<BbsLayout> given;
    std::optional<std::size_t> extendedSize;  // EXTENDED.DAT's in C:\DATA; none: not there
    ExtendedFormat format;
    std::vector<std::string> afterOpen;
    std::vector<std::string> afterExtended;
  };
  constexpr auto Nine = ExtendedFormat::NineLine;
  constexpr auto Four = ExtendedFormat::FourLine;
  const Case cases[] = {
      {"1996-99, nine lines on nine-line records", dat1996, {}, 918, Nine, {}, {}},
      {"1996-99, /5 on four-line records", dat1996, {}, 408, Four, {}, {}},
      {"1996-99, /5 on nine-line records", dat1996, {}, 918, Four, {}, {fourLineFits}},
      {"1996-99, no /5 on four-line records", dat1996, {}, 408, Nine, {}, {wantsFourLines}},
      {"1996-99, a size of both formats", dat1996, {}, 1836, Four, {}, {}},
      {"1996-99, a size of both formats without /5", dat1996, {}, 1836, Nine, {}, {}},
      {"1996-99, a size of neither", dat1996, {}, 500, Four, {}, {}},
      {"1996-99, an empty EXTENDED.DAT", dat1996, {}, 0, Nine, {}, {}},
      {"2000: one format only", dat2000, {}, 408, Nine, {}, {}},
      {"--layout 1996 on a 2000 board", dat2000, BbsLayout::Dos1996, 408, Nine, {}, {wantsFourLines}},
      {"an odd size read as 1.x by its paths", sized(dat120, 11480), {}, {}, Nine, {byPaths("11,480")}, {}},
      {"an odd size of millions", sized(dat120, 1234567), {}, {}, Nine, {byPaths("1,234,567")}, {}},
      {"an odd size read as 1.x by --layout", sized(dat120, 11480), BbsLayout::Line1x, {}, Nine, {}, {}},
      {"an odd size read as 1996-99, as ever", sized(dat1996, 9600), {}, 408, Nine, {}, {wantsFourLines}},
      {"an odd size read as 1.x: no EXTENDED.DAT weighed",
       sized(dat120, 11480),
       {},
       918,
       Four,
       {byPaths("11,480")},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    drive.disk.Put("/c/RG/RENEGADE.DAT", c.renegadeDat);
    if (c.extendedSize) drive.disk.Put("/c/DATA/EXTENDED.DAT", testing::Junk(*c.extendedSize, 7));
    Board board(drive.files);
    ASSERT_EQ(board.Open("C:\\RG\\", c.given).code, 0);
    EXPECT_EQ(board.TakeWarnings(), c.afterOpen);
    ASSERT_EQ(board.OpenExtended(c.format).code, 0);
    EXPECT_EQ(board.TakeWarnings(), c.afterExtended) << "each line once, the layout note not again";
    EXPECT_TRUE(board.TakeWarnings().empty());
    board.Close();
  }
}

// The name Open looks for RENEGADE.DAT under, whether the directory ends in
// a backslash or not, found without regard to case as every board file is;
// the names of SCHEME.DAT and FBASES.DAT in the data path, as the board
// reads them.
TEST(BoardFiles, FindsItsConfigurationAndNamesItsFilesInTheDataPath) {
  struct Case {
    const char* bbsDirectory;
    const char* fileName;
    bool found;
  };
  MemoryDrive drive{"/c"};
  drive.disk.Put("/c/RG/RENEGADE.DAT", testing::RenegadeDat("C:\\DATA\\", "C:\\MISC\\"));
  drive.disk.Put("/c/lower/renegade.dat", testing::RenegadeDat("C:\\DATA\\", "C:\\MISC\\"));
  drive.disk.MakeDirectory("/c/EMPTY");
  const Case cases[] = {
      {"C:\\RG", "C:\\RG\\RENEGADE.DAT", true},
      {"C:\\RG\\", "C:\\RG\\RENEGADE.DAT", true},
      {"C:\\LOWER\\", "C:\\LOWER\\RENEGADE.DAT", true},
      {"C:\\EMPTY", "C:\\EMPTY\\RENEGADE.DAT", false},
      {"C:\\NOWHERE\\", "C:\\NOWHERE\\RENEGADE.DAT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bbsDirectory);
    const Board::ConfigLook look = Board::FindConfig(drive.files, c.bbsDirectory);
    EXPECT_EQ(look.fileName, c.fileName);
    EXPECT_EQ(look.found, c.found);
    Board board(drive.files);
    EXPECT_EQ(board.Open(c.bbsDirectory, std::nullopt).code == 0, c.found) << "Open finds what was found";
    EXPECT_EQ(board.ConfigFileName(), c.fileName) << "and names the file as looked for";
    board.Close();
  }

  for (const char* dataDir : {"C:\\DATA", "C:\\DATA\\"}) {
    SCOPED_TRACE(dataDir);
    drive.disk.Put("/c/DATA/FBASES.DAT", testing::BaseRecordBytes("GAMES"));
    const Board board(drive.files, testing::DataDirConfig(dataDir));
    EXPECT_EQ(board.SchemeFileName(), "C:\\DATA\\SCHEME.DAT");
    EXPECT_EQ(board.BaseFileName(), "C:\\DATA\\FBASES.DAT");
    BaseList bases;
    ASSERT_EQ(board.ReadBases(bases, 10).code, 0);
    EXPECT_EQ(bases.fileName, board.BaseFileName()) << "the file the bases are read from";
  }
}

// What a failure under the data or the misc path adds when that directory
// is not there, naming RENEGADE.DAT's setting as the one to mend; nothing
// when it is there, is the drive's root, or lies on a drive not mapped.
TEST(BoardPaths, AMissingConfiguredDirectoryIsNamedAsTheSettingToMend) {
  using Path = Board::ConfiguredPath;
  struct Case {
    const char* what;
    const char* dataDir;
    const char* miscDir;
    Path path;
    const char* note;
  };
  const Case cases[] = {
      {"the data path there", "C:\\DATA\\", "C:\\GONE\\", Path::Data, ""},
      {"the data path missing", "C:\\GONE\\", "C:\\MISC\\", Path::Data,
       "; C:\\GONE\\, RENEGADE.DAT's data path, does not exist"},
      {"the data path a file", "C:\\FILE\\", "C:\\MISC\\", Path::Data,
       "; C:\\FILE\\, RENEGADE.DAT's data path, is not a directory"},
      {"the data path without its backslash", "C:\\GONE", "C:\\MISC\\", Path::Data,
       "; C:\\GONE, RENEGADE.DAT's data path, does not exist"},
      {"backslashes on backslashes, named as written", "C:\\GONE\\\\", "C:\\MISC\\", Path::Data,
       "; C:\\GONE\\\\, RENEGADE.DAT's data path, does not exist"},
      {"the misc path missing", "C:\\DATA\\", "C:\\GONE\\", Path::Misc,
       "; C:\\GONE\\, RENEGADE.DAT's misc path, does not exist"},
      {"the misc path there", "C:\\GONE\\", "C:\\MISC\\", Path::Misc, ""},
      {"the drive's root", "C:\\", "C:\\MISC\\", Path::Data, ""},
      {"a drive not mapped", "Q:\\DATA\\", "C:\\MISC\\", Path::Data, ""},
      {"no path at all", "", "C:\\MISC\\", Path::Data, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    drive.disk.MakeDirectory("/c/DATA");
    drive.disk.MakeDirectory("/c/MISC");
    drive.disk.Put("/c/FILE", "not a directory");
    BbsConfigRecord config = testing::DataDirConfig(c.dataDir);
    config.outputDir = c.miscDir;
    const Board board(drive.files, config);
    EXPECT_EQ(board.MissingPathNote(c.path), c.note);
  }
}

TEST(BoardScan, OffersOnlyRecordsThatReachTheBarAndTellsAMissingDir) {
  MemoryDrive drive{"/c"};
  testing::PutDirFile(drive.disk, DataPath, "BASE",
                      {{"A", "", 4, -1, "12/24/26", 0, 0, 0x01},
                       {"B", "", 5},
                       {"C", "", 6, -1, "12/24/26", 0, 0, 0xFE},
                       {"D", "", 5, -1, "12/24/26", 0, 0, 0x05}});
  Board board(drive.files, testing::DataDirConfig(DataDir));
  RecordingSink sink;
  sink.bar = 5;
  ASSERT_EQ(board.ScanBase("BASE", sink, nullptr).code, 0);
  EXPECT_EQ(sink.Names(), (std::vector<std::string>{"B", "C", "D"}));

  EXPECT_EQ(board.ScanBase("GONE", sink, nullptr).code, platform::DosError::FileNotFound);
  EXPECT_EQ(board.DirFileName(), "C:\\DATA\\GONE.DIR");
  EXPECT_EQ(board.ScannedBases(), (std::vector<std::string>{"BASE"})) << "a base not read is not counted";
}

// EXTENDED.DAT: a record number is checked the moment its file is kept, as
// reading it then would, even if the file is pushed out later; the lines
// themselves are read only on request, one read each.
TEST(BoardExtendedRecords, CheckedWhenKeptAndReadOnlyWhenAsked) {
  MemoryDrive drive{"/c"};
  testing::PutExtendedFile(drive.disk, DataPath, {{"zero"}, {"one"}});
  Board board(drive.files, testing::DataDirConfig(DataDir));
  ASSERT_EQ(board.OpenExtended(ExtendedFormat::NineLine).code, 0);
  testing::PutDirFile(drive.disk, DataPath, "BASE",
                      {{"A", "", 1, 0}, {"NOTKEPT", "", 2, 7}, {"B", "", 3, 1}});
  RecordingSink sink;
  sink.keep = [](const DirRecord& record) { return record.fileName.str() != "NOTKEPT"; };
  drive.disk.ForgetReads();
  ASSERT_EQ(board.ScanBase("BASE", sink, nullptr).code, 0);
  EXPECT_EQ(drive.disk.Reads().size(), 1u) << "the .DIR file alone";

  drive.disk.ForgetReads();
  EXPECT_EQ(Texts(board.ReadExtended(sink.offered[2].second))[0], "one");
  EXPECT_EQ(Texts(board.ReadExtended(sink.offered[0].second))[0], "zero");
  EXPECT_EQ(drive.disk.Reads().size(), 2u);

  testing::PutDirFile(drive.disk, DataPath, "BAD", {{"BAD", "", 5, 2}});
  const platform::RunEnd end = testing::CatchRunEnd([&] { board.ScanBase("BAD", sink, nullptr); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_NE(end.diagnostic.find("459 bytes at byte 918 of a file of 918"), std::string::npos)
      << end.diagnostic;
}

TEST(BoardExtendedRecords, TheFourLineFormatGivesFourLines) {
  MemoryDrive drive{"/c"};
  // Record 1 lies at byte 204; the bytes after each line's text are junk.
  testing::PutExtendedFile(drive.disk, DataPath,
                           {{"r0 one", "r0 two", "r0 three", "r0 four"}, {"one", "two", "three", "four"}},
                           /*fourLine=*/true);
  testing::PutDirFile(drive.disk, DataPath, "BASE", {{"A", "", 1, 1}});
  Board board(drive.files, testing::DataDirConfig(DataDir));
  ASSERT_EQ(board.OpenExtended(ExtendedFormat::FourLine).code, 0);
  RecordingSink sink;
  ASSERT_EQ(board.ScanBase("BASE", sink, nullptr).code, 0);
  EXPECT_EQ(Texts(board.ReadExtended(sink.offered[0].second)),
            (std::vector<std::string>{"one", "two", "three", "four"}));
}

// The 1.20 line keeps each base's lines in its .EXT: opened only when a
// kept file first has lines, its lines read and checked then, and read
// again on request from whichever base's stream they are in.
TEST(BoardExtendedStreams, OpenedOnFirstNeedCheckedWhenKeptAndReadFromTheirOwnBase) {
  MemoryDrive drive{"/c"};
  const std::string aLines = testing::Stream({"alpha one", "", "alpha three"});
  const std::string bLines = testing::Stream({"beta"});
  drive.disk.Put("/c/DATA/ONE.DIR",
                 testing::DirRecord120({"A", "", 9, 1, static_cast<std::int16_t>(aLines.size())}) +
                     testing::DirRecord120({"PLAIN", "", 8}));
  drive.disk.Put("/c/DATA/ONE.EXT", aLines);
  drive.disk.Put("/c/DATA/TWO.DIR",
                 testing::DirRecord120({"B", "", 7, 3, static_cast<std::int16_t>(bLines.size())}));
  drive.disk.Put("/c/DATA/TWO.EXT", "xy" + bLines);
  drive.disk.Put("/c/DATA/NOEXT.DIR", testing::DirRecord120({"C", "", 6}));
  Board board(drive.files, testing::DataDirConfig(DataDir, BbsLayout::Line1x));
  ASSERT_EQ(board.OpenExtended(ExtendedFormat::NineLine).code, 0) << "nothing to open for the whole run";

  RecordingSink sink;
  drive.disk.ForgetReads();
  ASSERT_EQ(board.ScanBase("NOEXT", sink, nullptr).code, 0);
  EXPECT_EQ(drive.disk.Reads().size(), 1u) << "no file with lines: no .EXT looked for";
  ASSERT_EQ(board.ScanBase("ONE", sink, nullptr).code, 0);
  ASSERT_EQ(board.ScanBase("TWO", sink, nullptr).code, 0);
  ASSERT_EQ(sink.Names(), (std::vector<std::string>{"C", "A", "PLAIN", "B"}));
  const FileRef a = sink.offered[1].second;
  const FileRef b = sink.offered[3].second;
  EXPECT_EQ(a.base, 1u);
  EXPECT_EQ(b.base, 2u);
  EXPECT_EQ(Texts(board.ReadExtended(a)), (std::vector<std::string>{"alpha one", "", "alpha three"}));
  EXPECT_EQ(Texts(board.ReadExtended(b))[0], "beta");
  EXPECT_EQ(Texts(board.ReadExtended(a))[2], "alpha three");
  board.Close();
  EXPECT_EQ(drive.disk.OpenFiles(), 0u);
}

TEST(BoardExtendedStreams, DamageStopsTheRunWhenTheFileIsKept) {
  struct Case {
    const char* what;
    std::int32_t offset;
    std::int16_t length;
    const char* ext;  // nullptr: no .EXT file
    int exitCode;
    const char* diagnostic;
  };
  // {"abc","de"}: 7 bytes; 6 of them leave "de" one byte short.
  const std::string twoStrings =
      "\x03"
      "abc\x02"
      "de";
  const Case cases[] = {
      {"no .EXT file", 1, 4, nullptr, 2, "a file record has extended lines, but the base has no .EXT file"},
      {"offset 0", 0, 4,
       "\x03"
       "abc",
       100, "a file record gives its extended lines at byte offset 0, length 4"},
      {"a negative length", 1, -1,
       "\x03"
       "abc",
       100, "a file record gives its extended lines at byte offset 1, length -1"},
      {"past the file's end", 2, 7, twoStrings.c_str(), 100, ""},
      {"a string one byte past the length", 1, 6, twoStrings.c_str(), 100,
       "the extended lines at byte offset 1 run past their stated length of 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    drive.disk.Put("/c/DATA/BASE.DIR", testing::DirRecord120({"A", "", 9, c.offset, c.length}));
    if (c.ext != nullptr) drive.disk.Put("/c/DATA/BASE.EXT", c.ext);
    Board board(drive.files, testing::DataDirConfig(DataDir, BbsLayout::Line1x));
    RecordingSink sink;
    sink.keep = [](const DirRecord&) { return false; };
    ASSERT_EQ(board.ScanBase("BASE", sink, nullptr).code, 0) << "a file not kept is never looked at";
    sink.keep = nullptr;
    const platform::RunEnd end = testing::CatchRunEnd([&] { board.ScanBase("BASE", sink, nullptr); });
    EXPECT_EQ(end.exitCode, c.exitCode);
    EXPECT_NE(end.diagnostic.find(c.diagnostic), std::string::npos) << end.diagnostic;
  }
  // The same seven bytes with their whole length read well.
  MemoryDrive drive{"/c"};
  drive.disk.Put("/c/DATA/BASE.DIR", testing::DirRecord120({"A", "", 9, 1, 7}));
  drive.disk.Put("/c/DATA/BASE.EXT", twoStrings);
  Board board(drive.files, testing::DataDirConfig(DataDir, BbsLayout::Line1x));
  RecordingSink sink;
  ASSERT_EQ(board.ScanBase("BASE", sink, nullptr).code, 0);
  EXPECT_EQ(Texts(board.ReadExtended(sink.offered[0].second))[1], "de");
}

// Where each layout finds a base's .DIR: the 2000 release and the 1.x line
// as the BBS does (the download path when FBASES.DAT flags the base), the
// 1996-99 layout in the data path first and the download path only when the
// .DIR is not there. The 1.x line's .EXT goes with its .DIR.
TEST(BoardDirPlaces, TheDownloadPathWhenTheBaseIsFlagged) {
  struct Case {
    const char* what;
    BbsLayout layout;
    bool flagged;
    bool inData;
    bool inDownload;
    const char* found;  // "data", "download" or "" (not found)
    std::vector<std::string> tried;
  };
  const std::string data = "C:\\DATA\\GAMES.DIR";
  const std::string download = "C:\\FILES\\GAMES\\GAMES.DIR";
  const Case cases[] = {
      {"1996-99, not flagged", BbsLayout::Dos1996, false, true, true, "data", {data}},
      {"1996-99, flagged, in both", BbsLayout::Dos1996, true, true, true, "data", {data}},
      {"1996-99, flagged, only in the download path",
       BbsLayout::Dos1996,
       true,
       false,
       true,
       "download",
       {data, download}},
      {"1996-99, flagged, nowhere", BbsLayout::Dos1996, true, false, false, "", {data, download}},
      {"1996-99, not flagged, only in the download path", BbsLayout::Dos1996, false, false, true, "", {data}},
      {"2000, flagged, in both", BbsLayout::Dos2000, true, true, true, "download", {download}},
      {"2000, flagged, only in the data path", BbsLayout::Dos2000, true, true, false, "", {download}},
      {"2000, not flagged", BbsLayout::Dos2000, false, true, true, "data", {data}},
      {"1.x, flagged", BbsLayout::Line1x, true, true, true, "download", {download}},
      {"1.x, not flagged", BbsLayout::Line1x, false, true, true, "data", {data}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    const bool line = c.layout == BbsLayout::Line1x;
    std::string base = line ? testing::BaseRecord120("games") : testing::BaseRecordBytes("games");
    testing::PutCounted(base, line ? 50 : 54, "C:\\FILES\\GAMES\\");
    base[line ? 220 : 163] = static_cast<char>(c.flagged ? 0x04 : 0x00);
    drive.disk.Put("/c/DATA/FBASES.DAT", base);
    const auto dirOf = [&](std::string_view name) {
      const std::string lines = testing::Stream({std::string(name) + " lines"});
      if (line)
        return testing::DirRecord120({std::string(name), "", 5, 1, static_cast<std::int16_t>(lines.size())});
      if (c.layout == BbsLayout::Dos2000) return testing::DirRecord2000(name, "", 5, -1);
      return testing::DirRecordBytes({std::string(name), "", 5});
    };
    for (const auto& [present, directory, name] : {std::tuple{c.inData, "/c/DATA/", "DATA.ZIP"},
                                                   std::tuple{c.inDownload, "/c/FILES/GAMES/", "DL.ZIP"}}) {
      if (!present) continue;
      drive.disk.Put(std::string(directory) + "GAMES.DIR", dirOf(name));
      drive.disk.Put(std::string(directory) + "GAMES.EXT", testing::Stream({std::string(name) + " lines"}));
    }
    Board board(drive.files, testing::DataDirConfig("C:\\DATA\\", c.layout));
    RecordingSink sink;
    const platform::DiskError failure = board.ScanBase("GAMES", sink, nullptr);
    std::vector<std::string> tried;
    for (const Board::DirPlace& place : board.DirPlacesTried()) tried.push_back(place.dirFileName);
    EXPECT_EQ(tried, c.tried);
    if (std::string_view(c.found).empty()) {
      // Not found: no such file, or (no download directory) no such path.
      EXPECT_TRUE(failure.code == platform::DosError::FileNotFound ||
                  failure.code == platform::DosError::PathNotFound)
          << failure.code;
      continue;
    }
    ASSERT_EQ(failure.code, 0);
    const std::string expected = std::string_view(c.found) == "data" ? "DATA.ZIP" : "DL.ZIP";
    ASSERT_EQ(sink.Names(), (std::vector<std::string>{expected}));
    if (line) {
      EXPECT_EQ(Texts(board.ReadExtended(sink.offered[0].second)),
                (std::vector<std::string>{expected + " lines"}))
          << "the .EXT beside the .DIR";
    }
  }
}

// Each place a .DIR was looked for says whether it lies in the data path or
// below it, where a missing data path is what failed: a download path
// under the data path is such a place too.
TEST(BoardDirPlaces, EachPlaceTriedSaysWhetherItLiesUnderTheDataPath) {
  struct Case {
    const char* what;
    BbsLayout layout;
    const char* downloadPath;
    std::vector<std::pair<std::string, bool>> tried;
  };
  const Case cases[] = {
      {"1996-99, a download path elsewhere",
       BbsLayout::Dos1996,
       "C:\\FILES\\GAMES\\",
       {{"C:\\DATA\\GAMES.DIR", true}, {"C:\\FILES\\GAMES\\GAMES.DIR", false}}},
      {"1996-99, a download path under the data path",
       BbsLayout::Dos1996,
       "C:\\DATA\\GAMES\\",
       {{"C:\\DATA\\GAMES.DIR", true}, {"C:\\DATA\\GAMES\\GAMES.DIR", true}}},
      {"2000, a download path elsewhere",
       BbsLayout::Dos2000,
       "C:\\FILES\\GAMES\\",
       {{"C:\\FILES\\GAMES\\GAMES.DIR", false}}},
      {"2000, a download path under the data path",
       BbsLayout::Dos2000,
       "C:\\DATA\\GAMES\\",
       {{"C:\\DATA\\GAMES\\GAMES.DIR", true}}},
      {"a name that only begins like the data path",
       BbsLayout::Dos2000,
       "C:\\DATABASE\\",
       {{"C:\\DATABASE\\GAMES.DIR", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    std::string base = testing::BaseRecordBytes("GAMES");
    testing::PutCounted(base, 54, c.downloadPath);
    base[163] = static_cast<char>(BaseRecord::DirInDownloadPath);
    drive.disk.Put("/c/DATA/FBASES.DAT", base);
    Board board(drive.files, testing::DataDirConfig("C:\\DATA\\", c.layout));
    RecordingSink sink;
    EXPECT_NE(board.ScanBase("GAMES", sink, nullptr).code, 0) << "no .DIR anywhere";
    std::vector<std::pair<std::string, bool>> tried;
    for (const Board::DirPlace& place : board.DirPlacesTried())
      tried.emplace_back(place.dirFileName, place.underDataPath);
    EXPECT_EQ(tried, c.tried);
  }
}

// A board with no base flagged in the 1996-99 layout reads no FBASES.DAT:
// the data path is where its .DIR files are.
TEST(BoardDirPlaces, NoFlaggedBaseReadsNothingMoreIn1996) {
  MemoryDrive drive{"/c"};
  testing::PutDirFile(drive.disk, DataPath, "BASE", {{"A", "", 1}});
  drive.disk.Put("/c/DATA/FBASES.DAT", testing::BaseRecordBytes("BASE"));
  Board board(drive.files, testing::DataDirConfig(DataDir));
  RecordingSink sink;
  drive.disk.ForgetReads();
  ASSERT_EQ(board.ScanBase("BASE", sink, nullptr).code, 0);
  ASSERT_EQ(drive.disk.Reads().size(), 1u);
  EXPECT_EQ(drive.disk.Reads()[0].path, "/c/DATA/BASE.DIR");
}

// The bases of the listed files alone: matched without regard to case and
// to more than eight characters, in FBASES.DAT's order, each record kept
// once; the same from the bases already read; none without FBASES.DAT.
TEST(BoardBases, TheBasesNamedAreFoundWithoutKeepingTheRest) {
  MemoryDrive drive{"/c"};
  std::string fbases;
  for (const char* name : {"GAMES", "utils", "TEXTSLONGER", "PRIVATE"})
    fbases += testing::BaseRecordBytes(testing::BaseEntry{name, std::string("title ") + name, "", ""});
  const std::vector<std::string> names = {"private", "Games", "TEXTSLON", "GONE"};
  for (const bool readFirst : {false, true}) {
    SCOPED_TRACE(readFirst ? "after Bases()" : "straight from FBASES.DAT");
    Board board(drive.files, testing::DataDirConfig(DataDir));
    EXPECT_FALSE(board.BasesNamed(names).has_value()) << "no FBASES.DAT yet";
    drive.disk.Put("/c/DATA/FBASES.DAT", fbases);
    Board withBases(drive.files, testing::DataDirConfig(DataDir));
    if (readFirst) {
      ASSERT_TRUE(withBases.Bases().has_value());
    }
    const auto found = withBases.BasesNamed(names);
    ASSERT_TRUE(found.has_value());
    std::vector<std::string> titles;
    for (const BaseRecord& base : *found) titles.push_back(base.title.str());
    EXPECT_EQ(titles, (std::vector<std::string>{"title GAMES", "title TEXTSLONGER", "title PRIVATE"}));
    drive.disk.Remove("/c/DATA/FBASES.DAT");
  }
}

// Names alike up to their eighth character, the last the BBS keeps, are
// bases of their own, each with its title.
TEST(BoardBases, NamesThatDifferOnlyInTheirEighthCharacterAreTwoBases) {
  MemoryDrive drive{"/c"};
  std::string fbases;
  for (const char* name : {"ABCDEFG1", "ABCDEFG2", "ABCDEFG3"})
    fbases += testing::BaseRecordBytes(testing::BaseEntry{name, std::string("title ") + name, "", ""});
  drive.disk.Put("/c/DATA/FBASES.DAT", fbases);
  for (const bool readFirst : {false, true}) {
    SCOPED_TRACE(readFirst ? "after Bases()" : "straight from FBASES.DAT");
    Board board(drive.files, testing::DataDirConfig(DataDir));
    if (readFirst) {
      ASSERT_TRUE(board.Bases().has_value());
    }
    const auto found = board.BasesNamed({"abcdefg2", "ABCDEFG1"});
    ASSERT_TRUE(found.has_value());
    std::vector<std::string> titles;
    for (const BaseRecord& base : *found) titles.push_back(base.title.str());
    EXPECT_EQ(titles, (std::vector<std::string>{"title ABCDEFG1", "title ABCDEFG2"}));
  }
}

TEST(BoardProgress, TellsRecordsReadAndTheRecordCountAfterEveryRecord) {
  MemoryDrive drive{"/c"};
  Board board(drive.files, testing::DataDirConfig(DataDir));
  RecordingSink sink;
  testing::PutDirFile(drive.disk, DataPath, "SMALL", {{"A", "", 1}, {"B", "", 2}, {"C", "", 3}});
  testing::PutDirFile(drive.disk, DataPath, "EMPTY", {});
  RecordingProgress progress({1});
  ASSERT_EQ(board.ScanBase("SMALL", sink, &progress).code, 0);
  ASSERT_EQ(board.ScanBase("EMPTY", sink, &progress).code, 0);
  EXPECT_EQ(progress.calls, (Calls{{1, 3}, {2, 3}, {3, 3}}));

  // 65537 records: the count and the counter both run in 16 bits.
  const std::string record = testing::DirRecordBytes({"F", "", 1});
  std::string bytes;
  bytes.reserve(record.size() * 65537);
  for (int i = 0; i < 65537; ++i) bytes += record;
  drive.disk.Put(std::string(DataPath) + "/HUGE.DIR", bytes);
  RecordingProgress huge({1});
  ASSERT_EQ(board.ScanBase("HUGE", sink, &huge).code, 0);
  ASSERT_EQ(huge.calls.size(), 65537u);
  EXPECT_EQ(huge.calls[0], (std::pair<int, int>{1, 1}));
  EXPECT_EQ(huge.calls[65534], (std::pair<int, int>{65535, 1}));
  EXPECT_EQ(huge.calls[65535], (std::pair<int, int>{0, 1}));
  EXPECT_EQ(huge.calls[65536], (std::pair<int, int>{1, 1}));
}

// The progress picture answers how many records, counting the one just
// told, leave it as it is: the scan passes those without a call, unless a
// Ctrl-Break is pending, when every record calls so that the picture's
// drawing notices the break at once. Every record is offered either way.
TEST(BoardProgress, PassesTheRecordsThePictureAnswersForUnlessABreakIsPending) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> answers;
    Calls expected;
    bool breakBefore = false;
    std::size_t breakDuringCall = 0;
  };
  const Calls everyRecord = {{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}};
  const Case cases[] = {
      {"1: after every record", {1}, everyRecord},
      {"0 asks no more than 1", {0}, everyRecord},
      {"3: records 2, 3 and 5, 6 passed", {3}, {{1, 7}, {4, 7}, {7, 7}}},
      {"answers as they come", {2, 4, 1}, {{1, 7}, {3, 7}, {7, 7}}},
      {"the rest of the file: no second call", {7}, {{1, 7}}},
      {"more than the file holds", {65535}, {{1, 7}}},
      {"a break raised during the first call", {100}, everyRecord, false, 1},
      {"a break raised during a later call", {2}, {{1, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}, false, 2},
      {"a break pending before the scan", {100}, everyRecord, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BreakReset resetBreak;
    MemoryDrive drive{"/c"};
    Board board(drive.files, testing::DataDirConfig(DataDir));
    RecordingSink sink;
    testing::PutDirFile(
        drive.disk, DataPath, "SEVEN",
        {{"A", "", 1}, {"B", "", 7}, {"C", "", 3}, {"D", "", 4}, {"E", "", 5}, {"F", "", 6}, {"G", "", 2}});
    if (c.breakBefore) platform::RequestBreak();
    RecordingProgress progress(c.answers, c.breakDuringCall);
    ASSERT_EQ(board.ScanBase("SEVEN", sink, &progress).code, 0);
    EXPECT_EQ(progress.calls, c.expected);
    EXPECT_EQ(sink.Names(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G"}));
    // The scan leaves the break to the console, which ends the run with it.
    EXPECT_EQ(platform::BreakPending(), c.breakBefore || c.breakDuringCall != 0);
  }
}

TEST(BoardProgress, EachFileStartsWithACallWhateverTheLastAnswer) {
  MemoryDrive drive{"/c"};
  Board board(drive.files, testing::DataDirConfig(DataDir));
  RecordingSink sink;
  testing::PutDirFile(drive.disk, DataPath, "THREE", {{"A", "", 1}, {"B", "", 2}, {"C", "", 3}});
  testing::PutDirFile(drive.disk, DataPath, "FOUR", {{"D", "", 1}, {"E", "", 2}, {"F", "", 3}, {"G", "", 4}});
  RecordingProgress progress({1000});
  for (const char* base : {"THREE", "FOUR", "THREE"})
    ASSERT_EQ(board.ScanBase(base, sink, &progress).code, 0);
  EXPECT_EQ(progress.calls, (Calls{{1, 3}, {1, 4}, {1, 3}}));
}

}  // namespace
}  // namespace drvn
