// The list file, byte for byte, from hand-built .DIR and EXTENDED.DAT files
// on a disk in memory, run through the table and the writer in the run's
// order: headers, rows, footer and trailer, the file's name, and what an
// early end or a refused write leaves behind.
#include "listing/list_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/board.h"
#include "console/credits.h"
#include "dosfiles/text_reader.h"
#include "support/dir_fixture.h"
#include "support/dos_file_fixture.h"
#include "support/memory_board.h"

namespace drvn {
namespace {

using testing::DefaultHeader;
using testing::DirEntry;
using testing::MemoryDisk;
using testing::MemoryDrive;
using testing::PutDirFile;
using testing::PutExtendedFile;
using testing::Trailer;

// clang-format off
// The extended lines' indent: 19 spaces.
#define EXTENDED_INDENT "                   "
// clang-format on

// C: is /c: the bases and EXTENDED.DAT in C:\DATA, the list in C:\MISC.
const char* const DataDir = "C:\\DATA\\";
const char* const DataPath = "/c/DATA";
const char* const OutputDir = "C:\\MISC\\";
const char* const ListPath = "/c/MISC/TOP10.ASC";

class ListFileTest : public ::testing::Test {
 protected:
  void SetUp() override { drive_.disk.MakeDirectory("/c/MISC"); }

  void PutExtended(const std::vector<std::vector<std::string>>& records, bool fourLine = false) {
    PutExtendedFile(drive_.disk, DataPath, records, fourLine);
  }

  // Puts BASE1.DIR, BASE2.DIR, ... and makes the list file from them in the
  // run driver's order, each object made for this list alone; EXTENDED.DAT
  // must be in place.
  void MakeList(const std::vector<std::vector<DirEntry>>& bases) {
    for (std::size_t i = 0; i < bases.size(); ++i)
      PutDirFile(drive_.disk, DataPath, "BASE" + std::to_string(i + 1), bases[i]);
    MakeListOf(bases.size());
  }

  // The run driver's order over BASE1.DIR to BASEn.DIR as they are on the disk.
  void MakeListOf(std::size_t baseCount) {
    const auto format = fourLineFormat_ ? ExtendedFormat::FourLine : ExtendedFormat::NineLine;
    Board board(drive_.files, testing::DataDirConfig(DataDir));
    ASSERT_EQ(board.OpenExtended(format).code, 0);
    ListFile list;
    TopTable table;
    CreateListFile(list, drive_.files, OutputDir, "TOP10");
    WriteHeader(list, drive_.files, headerFile_, filesToList_, facts_.kind);
    ClearTable(table, filesToList_);
    for (std::size_t i = 0; i < baseCount; ++i) {
      testing::ScanBase(board, "BASE" + std::to_string(i + 1), table);
    }
    const std::vector<ListedFile> files = ListedFiles(table, board, style_.stripCodes);
    facts_.count = files.size();
    warnings_ = WriteHeldHeader(list, facts_);
    WriteRows(list, files, style_);
    for (std::string& line : WriteFooter(list, drive_.files, footerFile_, facts_))
      warnings_.push_back(std::move(line));
    WriteTrailer(list);
    board.Close();
    CloseListFile(list);
  }

  std::string List() const { return drive_.disk.Bytes(ListPath); }

  MemoryDrive drive_{"/c"};
  ListStyle style_;
  bool fourLineFormat_ = false;
  int filesToList_ = 10;
  std::string headerFile_ = "C:\\MISC\\NOHEADER.ANS";
  std::string footerFile_ = "C:\\MISC\\NOFOOTER.ANS";
  // The kind of list and what the codes stand for (the count is the files
  // listed); the lines for standard error the header and footer gave.
  ListFacts facts_;
  std::vector<std::string> warnings_;
};

TEST_F(ListFileTest, RanksAcrossBasesUnderTheDefaultHeader) {
  PutExtended({{"Line one", "Line two", "x", "hidden"}});
  filesToList_ = 7;
  MakeList({
      {{"DOOM.ZIP", "Doom shareware", 7},
       {"QUAKE.ZIP", "Quake |14demo", 65535, 0},
       {"ZERO.ZIP", "Nothing yet", 0}},
      {{"PKZIP.EXE", "Zipper", 32768},
       {"", "nameless", 7},
       {"TIE.ZIP", "Tie later", 7},
       {"NEWZERO.ZIP", "", 0}},
  });

  // clang-format off
  const std::string expected = DefaultHeader("7") +
      "|11QUAKE.ZIP|1265535  |10Quake |14demo\r\n"
      EXTENDED_INDENT "|02Line one\r\n"
      EXTENDED_INDENT "|02Line two\r\n"
      "|11PKZIP.EXE|1232768  |10Zipper\r\n"
      "|11TIE.ZIP|12    7  |10Tie later\r\n"
      "|11DOOM.ZIP|12    7  |10Doom shareware\r\n"
      "|11NEWZERO.ZIP|12    0  |10\r\n"
      "|11ZERO.ZIP|12    0  |10Nothing yet\r\n" +
      Trailer;
  // clang-format on
  EXPECT_EQ(List(), expected);
}

TEST_F(ListFileTest, StripsCodesReadsFourLinesAndWritesTheSwitchColours) {
  // Record 1 of the four-line format lies at byte 204.
  PutExtended({{"|15one", "^2two", "three", "four"}, {"|15|17Big", "ok|99", "^3", "more"}},
              /*fourLine=*/true);
  fourLineFormat_ = true;
  style_.stripCodes = true;
  filesToList_ = 2;
  style_.fileNameColour = "|09";  // /F09
  style_.downloadsColour = "|";   // /N with no value
  style_.extendedColour = "|12";  // /E123 cut to three characters
  MakeList({{{"A|12^1.ZIP", "^1Hello |14World", 12, 0}, {"B.ZIP", "|1", 3, 1}}});

  // clang-format off
  const std::string expected = DefaultHeader("2") +
      "|09A|12^1.ZIP|   12  |10Hello World\r\n"
      EXTENDED_INDENT "|12one\r\n"
      EXTENDED_INDENT "|12two\r\n"
      EXTENDED_INDENT "|12three\r\n"
      EXTENDED_INDENT "|12four\r\n"
      "|09B.ZIP|    3  |10|1\r\n"
      EXTENDED_INDENT "|12Big\r\n"
      EXTENDED_INDENT "|12ok\r\n" +  // "^3" strips to nothing, so "more" is never reached
      Trailer;
  // clang-format on
  EXPECT_EQ(List(), expected);
}

TEST_F(ListFileTest, CopiesHeaderAndFooterFilesAsTheyAre) {
  const std::string longLine(300, 'L');
  drive_.disk.Put("/c/MISC/HEADER.ANS",
                  "|14Welcome ^1caller\r\n" + longLine + "\r\n\r\nlast\nline without end");
  drive_.disk.Put("/c/MISC/FOOTER.ANS", "|10Bye\r\nsee you\x1Anot copied\r\n");
  headerFile_ = "C:\\MISC\\header.ans";  // found whatever its case
  footerFile_ = "C:\\MISC\\FOOTER.ANS";
  style_.stripCodes = true;  // never applies to copied lines
  filesToList_ = 50;
  PutExtended({{"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9"}});
  MakeList({{{"TWELVECHARS.", "All nine lines", 1, 0}}});

  std::string expected = "|14Welcome ^1caller\r\n" + std::string(255, 'L') +
                         "\r\n\r\nlast\r\nline without end\r\n" +
                         "|11TWELVECHARS.|12    1  |10All nine lines\r\n";
  for (int k = 1; k <= 9; ++k) expected += EXTENDED_INDENT "|02l" + std::to_string(k) + "\r\n";
  expected += "|10Bye\r\nsee you\r\n" + Trailer;
  EXPECT_EQ(List(), expected);
}

TEST_F(ListFileTest, EmptyHeaderFileWritesNoHeaderAndEmptyEntriesWriteNoRows) {
  PutExtended({});
  drive_.disk.Put("/c/MISC/HEADER.ANS", "");
  headerFile_ = "C:\\MISC\\HEADER.ANS";
  filesToList_ = 1;
  MakeList({{{"A.ZIP", "a", 5}, {"", "no name", 5}}});
  EXPECT_EQ(List(), Trailer);

  // The default header with one position, and a base with no records at all.
  headerFile_ = "C:\\MISC\\NOHEADER.ANS";
  MakeList({{}});
  EXPECT_EQ(List(), DefaultHeader("1") + Trailer);
}

// A list of gains, of new uploads or of both under the built-in header: its
// first line says what is listed and how many files, centred over the 74
// columns of the boxes below it, which stay as they are.
TEST_F(ListFileTest, TheBuiltInHeaderSaysWhatAListOfGainsOrOfNewUploadsIs) {
  PutExtended({});
  const std::string boxes = DefaultHeader("10").substr(DefaultHeader("10").find("\r\n") + 2);
  struct Case {
    std::optional<int> sinceDays;
    std::optional<int> newDays;
    std::vector<DirEntry> files;
    std::string firstLine;
  };
  const std::vector<DirEntry> three = {{"A.ZIP", "a", 3}, {"B.ZIP", "b", 2}, {"C.ZIP", "c", 1}};
  const std::vector<DirEntry> one = {{"A.ZIP", "a", 3}};
  const Case cases[] = {
      {7, {}, three, std::string(15, ' ') + "|123 |11Files Gained the Most Downloads in 7 Days"},
      {{}, 14, three, std::string(23, ' ') + "|123 |11Newest Uploads of 14 Days"},
      {7, 14, three,
       std::string(6, ' ') + "|123 |11Uploads of 14 Days That Gained the Most Downloads in 7 Days"},
      {0, {}, one, std::string(11, ' ') + "|121 |11File Gained the Most Downloads Since the Last Run"},
      {{}, 1, one, std::string(25, ' ') + "|121 |11Newest Upload of Today"},
      {1, 2, {}, std::string(7, ' ') + "|120 |11Uploads of 2 Days That Gained the Most Downloads in 1 Day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine);
    facts_.kind = {c.sinceDays, c.newDays};
    MakeList({c.files});
    const std::string header = c.firstLine + "\r\n" + boxes;
    EXPECT_EQ(List().substr(0, header.size()), header);
    EXPECT_EQ(List().substr(header.size(), 8), c.files.empty() ? "|08\xC4\xC4\xC4\xC4\xC4" : "|11A.ZIP");
  }
  // The widest line there can be: 50 files and five-digit windows, two pipe
  // codes of three characters each besides.
  const std::string widest = KindHeaderLine(50, {99999, 99999});
  EXPECT_LE(widest.size() - 6, 74u) << widest;
  EXPECT_EQ(widest.find_first_not_of(' '), 2u);
}

// A header file is the list's own under every kind of list, and a header
// without codes is written as it always was.
TEST_F(ListFileTest, AHeaderFileStandsForTheBuiltInOneOfEveryKindOfList) {
  PutExtended({});
  drive_.disk.Put("/c/MISC/HEADER.ANS", "|14Hot this week\r\nsysop@board @ 9pm\r\n");
  headerFile_ = "C:\\MISC\\HEADER.ANS";
  facts_.kind = {7, 14};
  MakeList({{{"A.ZIP", "a", 3}}});
  EXPECT_EQ(List(), "|14Hot this week\r\nsysop@board @ 9pm\r\n|11A.ZIP|12    3  |10a\r\n" + Trailer);
  EXPECT_TRUE(warnings_.empty());
}

// The codes of header and footer files written out when the list is, ANSI
// art's "@"s left alone, and each name that is no code told once for each
// file, at the first line that holds it.
TEST_F(ListFileTest, HeaderAndFooterCodesAreWrittenOutAndUnknownNamesTold) {
  PutExtended({});
  drive_.disk.Put("/c/MISC/HEADER.ANS",
                  "|12@COUNT@ |11hot files: gains of @DAYS@ days since @SINCE@\r\n"
                  "\x1B[1;33m@\x1B[0m@@ @user@ @ABCDEFGHIJKLM@\r\n"
                  "@FOO@ here, @FOO@ again\r\n"
                  "@BAR@\r\n"
                  "@FOO@ once more\r\n");
  drive_.disk.Put("/c/MISC/FOOTER.ANS", "Made @WRITTEN@, new files of @NEW@ days @FOO@\r\n");
  headerFile_ = "C:\\MISC\\HEADER.ANS";
  footerFile_ = "C:\\MISC\\FOOTER.ANS";
  facts_ = {{7, 14}, "2026-12-17", "2026-12-24", 0};
  MakeList({{{"A.ZIP", "a", 3}, {"B.ZIP", "b", 2}}});
  EXPECT_EQ(List(),
            "|122 |11hot files: gains of 7 days since 2026-12-17\r\n"
            "\x1B[1;33m@\x1B[0m@@ @user@ @ABCDEFGHIJKLM@\r\n"
            "@FOO@ here, @FOO@ again\r\n"
            "@BAR@\r\n"
            "@FOO@ once more\r\n"
            "|11A.ZIP|12    3  |10a\r\n"
            "|11B.ZIP|12    2  |10b\r\n"
            "Made 2026-12-24, new files of 14 days @FOO@\r\n" +
                Trailer);
  const std::string codes = "; left as it is (the codes: @COUNT@, @DAYS@, @NEW@, @SINCE@, @WRITTEN@)";
  EXPECT_EQ(warnings_, (std::vector<std::string>{
                           "C:\\MISC\\HEADER.ANS line 3: @FOO@ is no code of this program" + codes,
                           "C:\\MISC\\HEADER.ANS line 4: @BAR@ is no code of this program" + codes,
                           "C:\\MISC\\FOOTER.ANS line 1: @FOO@ is no code of this program" + codes,
                       }));
}

TEST(ListFileNameText, JoinsOutputDirectoryAndListNameAsTheyAre) {
  struct Case {
    const char* outputDir;
    const char* listName;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\BBS\\MISC\\", "TOP10", "C:\\BBS\\MISC\\TOP10.ASC"},
      {"C:\\BBS\\MISC", "TOP10", "C:\\BBS\\MISCTOP10.ASC"},
      {"", "TOPTEN", "TOPTEN.ASC"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListFileName(c.outputDir, c.listName), c.name);
}

TEST_F(ListFileTest, ReplacesTheListFileWhereTheJoinedNameSays) {
  drive_.disk.Put(ListPath, std::string(5000, 'o'));  // longer than the new list
  filesToList_ = 1;
  for (const char* outputDir : {"C:\\MISC\\", "C:\\MISC"}) {
    ListFile list;
    CreateListFile(list, drive_.files, outputDir, "TOP10");
    WriteDefaultHeader(list, 1);
    CloseListFile(list);
  }
  EXPECT_EQ(List(), DefaultHeader("1"));
  EXPECT_EQ(drive_.disk.Bytes("/c/MISCTOP10.ASC"), DefaultHeader("1"));
  // Nothing else is left: no temporary file beside either list.
  EXPECT_EQ(drive_.disk.Paths(), (std::vector<std::string>{"/c/MISC/TOP10.ASC", "/c/MISCTOP10.ASC"}));
}

// A run that ends before the list is closed, whether the scan stops it or
// the disk refuses the list's bytes, leaves the previous list as it was and
// no other file behind, once the run's objects are gone.
TEST_F(ListFileTest, RunEndingEarlyLeavesThePreviousListAndNoOtherFile) {
  const std::string previous = "previous list\r\n";
  // 400 lines of 250 bytes: more than the writer holds before it writes.
  std::string bigHeader;
  for (int i = 0; i < 400; ++i) bigHeader += std::string(250, 'H') + "\r\n";

  struct Case {
    const char* what;
    std::vector<DirEntry> base;
    const char* headerFile;
    std::function<void(MemoryDisk&)> refuse;
    int exitCode;
  };
  const Case cases[] = {
      {"a read past the end during the scan",  // index 9 lies past EXTENDED.DAT's end
       {{"A.ZIP", "", 3, 9}},
       "C:\\MISC\\NOHEADER.ANS",
       nullptr,
       100},
      {"a header name that names a directory", {{"A.ZIP", "", 3, 0}}, "C:\\MISC\\HEADDIR", nullptr, 5},
      {"every write refused, at the close",
       {{"A.ZIP", "", 3, 0}},
       "C:\\MISC\\NOHEADER.ANS",
       [](MemoryDisk& disk) { disk.Fail(MemoryDisk::Operation::Write, "", 101); },
       101},
      {"the disk full while the header is copied",
       {{"A.ZIP", "", 3, 0}},
       "C:\\MISC\\BIG.ANS",
       [](MemoryDisk& disk) { disk.LimitWrites(1000); },
       101},
      {"the new list refused its place",
       {{"A.ZIP", "", 3, 0}},
       "C:\\MISC\\NOHEADER.ANS",
       [](MemoryDisk& disk) { disk.Fail(MemoryDisk::Operation::Rename, ListPath, 5); },
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    drive.disk.Put(ListPath, previous);
    drive.disk.Put("/c/MISC/BIG.ANS", bigHeader);
    drive.disk.MakeDirectory("/c/MISC/HEADDIR");
    PutExtendedFile(drive.disk, DataPath, {{"only record"}});
    PutDirFile(drive.disk, DataPath, "BASE1", c.base);
    const std::vector<std::string> before = drive.disk.Paths();
    if (c.refuse) c.refuse(drive.disk);
    const platform::RunEnd end = testing::CatchRunEnd([&] {
      Board board(drive.files, testing::DataDirConfig(DataDir));
      ASSERT_EQ(board.OpenExtended(ExtendedFormat::NineLine).code, 0);
      ListFile list;
      TopTable table;
      CreateListFile(list, drive.files, OutputDir, "TOP10");
      WriteHeader(list, drive.files, c.headerFile, 10);
      ClearTable(table, 10);
      testing::ScanBase(board, "BASE1", table);
      WriteRows(list, ListedFiles(table, board, false), ListStyle{});
      WriteTrailer(list);
      CloseListFile(list);
    });
    EXPECT_EQ(end.exitCode, c.exitCode);
    EXPECT_NE(end.runtimeErrorLine.find("(C:\\"), std::string::npos) << end.runtimeErrorLine;
    EXPECT_EQ(drive.disk.Bytes(ListPath), previous);
    EXPECT_EQ(drive.disk.Paths(), before);
  }
}

TEST_F(ListFileTest, AWriteRefusedNamesTheListFile) {
  PutExtended({});
  drive_.disk.Put(ListPath, "previous\r\n");
  drive_.disk.Fail(MemoryDisk::Operation::Write, "", 101);
  const platform::RunEnd end = testing::CatchRunEnd([&] { MakeList({{{"A.ZIP", "a", 1}}}); });
  EXPECT_EQ(end.runtimeErrorLine, "Runtime error 101: disk write error (C:\\MISC\\TOP10.ASC)");
  EXPECT_EQ(List(), "previous\r\n");
}

// The shared board of memory_board.h gives the rows it says, scanned in the
// order of its DIR list file from the directories its RENEGADE.DAT names.
TEST(MemoryBoardList, TheBoardListsItsRows) {
  MemoryDrive drive("/srv/bbs");
  const testing::MemoryBoard board = testing::PutBoard(drive.disk, "/srv/bbs");
  EXPECT_EQ(drive.disk.Bytes("/srv/bbs/DRVN.CFG"), "C:\\RG\\\r\nTOPTEN\r\n\r\n\r\n10\r\nC:\\DIRS.LST\r\n");

  Board bbs(drive.files);
  ASSERT_EQ(bbs.Open(board.bbsDir, std::nullopt).code, 0);
  EXPECT_EQ(bbs.Config().dataDir.view(), board.dataDir);
  EXPECT_EQ(bbs.Config().outputDir.view(), board.outputDir);

  ASSERT_EQ(bbs.OpenExtended(ExtendedFormat::NineLine).code, 0);
  ListFile list;
  TopTable table;
  CreateListFile(list, drive.files, bbs.Config().outputDir.view(), "TOPTEN");
  WriteHeader(list, drive.files, "", 10);
  ClearTable(table, 10);
  platform::TextReader dirList;
  dirList.OpenOrStop(drive.files, board.dirListName);
  while (!dirList.AtEof()) testing::ScanBase(bbs, dirList.ReadLine(8), table);
  dirList.Close();
  WriteRows(list, ListedFiles(table, bbs, false), ListStyle{});
  WriteFooter(list, drive.files, "");
  WriteTrailer(list);
  bbs.Close();
  CloseListFile(list);
  EXPECT_EQ(drive.disk.Bytes(board.listPath), DefaultHeader("10") + board.rows + Trailer);
}

}  // namespace
}  // namespace drvn
