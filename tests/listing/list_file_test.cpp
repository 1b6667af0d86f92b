// The list file, byte for byte, from hand-built .DIR and EXTENDED.DAT files
// run through the table and the writer in the run's order: headers, rows,
// footer and trailer, the file's name, and what an early end leaves behind.
#include "listing/list_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "console/credits.h"
#include "platform/dos_file.h"
#include "support/dir_fixture.h"
#include "support/dos_file_fixture.h"

namespace drvn {
namespace {

using testing::DirEntry;
using testing::PutDirFile;
using testing::PutExtendedFile;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The default header after its first line, and the trailer: fixed bytes of
// code page 437 whatever the run.
// clang-format off
const std::string Rule10(10, '\xC4');
const std::string Rule54(54, '\xC4');
const std::string DefaultHeaderBoxes =
    "\r\n"
    "|09|17\xDA" + Rule10 + "|00\xBF|16 |09|17\xDA\xC4\xC4|00\xBF|16 |09|17\xDA" + Rule54 + "|00\xBF|16\r\n"
    "|09|17\xB3 |11FileName |00\xB3|16 |09|17\xB3|12##|00\xB3|16 |09|17\xB3 |10Description..." +
        std::string(39, ' ') + "|00\xB3|16\r\n"
    "|09|17\xC0|00" + Rule10 + "\xD9|16 |09|17\xC0|00\xC4\xC4\xD9|16 |09|17\xC0|00" + Rule54 + "\xD9|16\r\n"
    "\r\n";

std::string DefaultHeader(const char* filesToList) {
  return std::string(25, ' ') + "|12" + filesToList + " |11Most Downloaded Files\r\n" + DefaultHeaderBoxes;
}

const std::string Trailer =
    "|08" + std::string(68, '\xC4') + "\r\n"
    " |11List created using |10Dorvane |14(|15DRVN|14) |11version |127.0\xE2|11.\r\n"
    "  by:  |09" + std::string(credits::MakerName) + " |15@ |10" + std::string(credits::CompanyName) +
        "   |13[|09" + std::string(credits::BoardName) + "|13] |13(|03" + std::string(credits::BoardPhone) +
        "|13)\r\n"
    "  |08[|11" + std::string(credits::Address1) + "|08]   [|11" + std::string(credits::Address2) +
        "|08]   |08[|11" + std::string(credits::Address3) + "|08]\r\n"
    "%PA\r\n";

// The extended lines' indent: 19 spaces.
#define EXTENDED_INDENT "                   "
// clang-format on

class ListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.listName = "TOP10";
    settings_.filesToList = 10;
    settings_.headerFile.Assign(dir_ / "NOHEADER.ANS");
    settings_.footerFile.Assign(dir_ / "NOFOOTER.ANS");
  }
  void TearDown() override {
    CloseDirFile();
    CloseExtendedFile(ExtendedFormat::NineLine);
    CloseExtendedFile(ExtendedFormat::FourLine);
    platform::ClearDriveMap();
  }

  std::string OutputDir() const { return dir_.path() + "/"; }
  std::string ListPath() const { return dir_ / "TOP10.ASC"; }

  // Writes BASE1.DIR, BASE2.DIR, ... and makes the list file from them in
  // the run driver's order; EXTENDED.DAT must be in place.
  void MakeList(const std::vector<std::vector<DirEntry>>& bases) {
    for (std::size_t i = 0; i < bases.size(); ++i) PutDirFile(dir_, "BASE" + std::to_string(i + 1), bases[i]);
    const auto format = settings_.fourLineFormat ? ExtendedFormat::FourLine : ExtendedFormat::NineLine;
    ASSERT_EQ(OpenExtendedFile(dir_.path(), format), 0);
    CreateListFile(OutputDir(), settings_);
    WriteHeader(settings_);
    ClearTable(settings_);
    for (std::size_t i = 0; i < bases.size(); ++i)
      testing::ScanBase(dir_.path(), "BASE" + std::to_string(i + 1), settings_);
    WriteRows(settings_, Table());
    WriteFooter(settings_);
    WriteTrailer();
    CloseExtendedFile(format);
    CloseListFile();
  }

  TempDir dir_;
  RunSettings settings_;
};

TEST_F(ListFileTest, RanksAcrossBasesUnderTheDefaultHeader) {
  PutExtendedFile(dir_, {{"Line one", "Line two", "x", "hidden"}});
  settings_.filesToList = 7;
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
  EXPECT_EQ(ReadFile(ListPath()), expected);
}

TEST_F(ListFileTest, StripsCodesReadsFourLinesAndWritesTheSwitchColours) {
  // Record 1 of the four-line format lies at byte 204.
  PutExtendedFile(dir_, {{"|15one", "^2two", "three", "four"}, {"|15|17Big", "ok|99", "^3", "more"}},
                  /*fourLine=*/true);
  settings_.fourLineFormat = true;
  settings_.stripCodes = true;
  settings_.filesToList = 2;
  settings_.fileNameColour = "|09";  // /F09
  settings_.downloadsColour = "|";   // /N with no value
  settings_.extendedColour = "|12";  // /E123 cut to three characters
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
  EXPECT_EQ(ReadFile(ListPath()), expected);
}

TEST_F(ListFileTest, CopiesHeaderAndFooterFilesAsTheyAre) {
  const std::string longLine(300, 'L');
  WriteFile(dir_ / "HEADER.ANS", "|14Welcome ^1caller\r\n" + longLine + "\r\n\r\nlast\nline without end");
  WriteFile(dir_ / "FOOTER.ANS", "|10Bye\r\nsee you\x1Anot copied\r\n");
  settings_.headerFile.Assign(dir_ / "header.ans");  // found whatever its case
  settings_.footerFile.Assign(dir_ / "FOOTER.ANS");
  settings_.stripCodes = true;  // never applies to copied lines
  settings_.filesToList = 50;
  PutExtendedFile(dir_, {{"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9"}});
  MakeList({{{"TWELVECHARS.", "All nine lines", 1, 0}}});

  std::string expected = "|14Welcome ^1caller\r\n" + std::string(255, 'L') +
                         "\r\n\r\nlast\r\nline without end\r\n" +
                         "|11TWELVECHARS.|12    1  |10All nine lines\r\n";
  for (int k = 1; k <= 9; ++k) expected += EXTENDED_INDENT "|02l" + std::to_string(k) + "\r\n";
  expected += "|10Bye\r\nsee you\r\n" + Trailer;
  EXPECT_EQ(ReadFile(ListPath()), expected);
}

TEST_F(ListFileTest, EmptyHeaderFileWritesNoHeaderAndEmptyEntriesWriteNoRows) {
  PutExtendedFile(dir_, {});
  WriteFile(dir_ / "HEADER.ANS", "");
  settings_.headerFile.Assign(dir_ / "HEADER.ANS");
  settings_.filesToList = 1;
  MakeList({{{"A.ZIP", "a", 5}, {"", "no name", 5}}});
  EXPECT_EQ(ReadFile(ListPath()), Trailer);

  // The default header with one position, and a base with no records at all.
  settings_.headerFile.Assign(dir_ / "NOHEADER.ANS");
  MakeList({{}});
  EXPECT_EQ(ReadFile(ListPath()), DefaultHeader("1") + Trailer);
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
  for (const auto& c : cases) {
    RunSettings settings;
    settings.listName = c.listName;
    EXPECT_EQ(ListFileName(c.outputDir, settings), c.name);
  }
}

TEST_F(ListFileTest, ReplacesTheListFileWhereTheJoinedNameSays) {
  platform::MapDrive('C', dir_.path());
  testing::WriteFile(dir_ / "MISC/TOP10.ASC", std::string(5000, 'o'));  // longer than the new list
  settings_.filesToList = 1;
  for (const char* outputDir : {"C:\\MISC\\", "C:\\MISC"}) {
    CreateListFile(outputDir, settings_);
    WriteDefaultHeader(settings_);
    CloseListFile();
  }
  EXPECT_EQ(ReadFile(dir_ / "MISC/TOP10.ASC"), DefaultHeader("1"));
  EXPECT_EQ(ReadFile(dir_ / "MISCTOP10.ASC"), DefaultHeader("1"));
  EXPECT_EQ(std::filesystem::directory_iterator(dir_ / "MISC")->path().filename(), "TOP10.ASC");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "MISC"), {}), 1);
}

TEST_F(ListFileTest, RunEndingEarlyLeavesThePreviousListAndNoOtherFile) {
  const std::string previous = "previous list\r\n";
  PutExtendedFile(dir_, {{"only record"}});
  PutDirFile(dir_, "BASE1", {{"A.ZIP", "", 3, 9}});  // index 9 lies past EXTENDED.DAT's end
  std::filesystem::create_directory(dir_ / "HEADDIR");

  struct Case {
    const char* what;
    std::string headerFile;
    int exitCode;
  };
  const Case cases[] = {
      {"a read past the end during the scan", dir_ / "NOHEADER.ANS", 100},
      {"a header name that names a directory", dir_ / "HEADDIR", 5},
  };
  for (const auto& c : cases) {
    WriteFile(ListPath(), previous);
    settings_.headerFile.Assign(c.headerFile);
    ASSERT_EQ(OpenExtendedFile(dir_.path(), ExtendedFormat::NineLine), 0);
    const platform::RunEnd end = testing::CatchRunEnd([&] {
      CreateListFile(OutputDir(), settings_);
      WriteHeader(settings_);
      ClearTable(settings_);
      testing::ScanBase(dir_.path(), "BASE1", settings_);
    });
    EXPECT_EQ(end.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(ReadFile(ListPath()), previous) << c.what;
    // What the program's end does after any early end.
    platform::DiscardPendingFiles();
    CloseDirFile();
    CloseExtendedFile(ExtendedFormat::NineLine);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BASE1.DIR", "EXTENDED.DAT", "HEADDIR", "TOP10.ASC"}))
        << c.what;
  }
}

}  // namespace
}  // namespace drvn
