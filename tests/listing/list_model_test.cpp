// The list model from a finished table: each listed file's texts as the
// list shows them, its base and its extended lines read from the board, and
// the bases named from FBASES.DAT.
#include "listing/list_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/layout_records.h"
#include "support/dir_fixture.h"
#include "support/dos_file_fixture.h"
#include "support/memory_board.h"

namespace drvn {
namespace {

using testing::MemoryDrive;

const char* const DataDir = "C:\\DATA";
const char* const DataPath = "/c/DATA";

std::vector<std::string> Texts(const ExtendedLines& lines) {
  std::vector<std::string> texts;
  for (const auto& line : lines) texts.push_back(line.str());
  return texts;
}

TEST(ListModel, ListedFilesKeepTheirRankBaseAndLinesAndStripOnlyTheTexts) {
  MemoryDrive drive{"/c"};
  testing::PutExtendedFile(drive.disk, DataPath,
                           {{"skipped"}, {"|15|17Big", "ok|99", "^3", "", "^1x", "a", "b", "c", "|01|02"}});
  testing::PutDirFile(drive.disk, DataPath, "ONE",
                      {{"A|12^1.ZIP", "^1Hello |14World", 9, 1}, {"", "no name", 8}});
  testing::PutDirFile(drive.disk, DataPath, "TWO", {{"B.ZIP", "b|14^1", 7, -1}, {"LOW.ZIP", "", 1, 0}});
  struct Case {
    bool stripCodes;
    const char* description;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {false, "^1Hello |14World", {"|15|17Big", "ok|99", "^3", "", "^1x", "a", "b", "c", "|01|02"}},
      {true, "Hello World", {"Big", "ok", "", "", "x", "a", "b", "c", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stripCodes ? "/S" : "no /S");
    Board board(drive.files, testing::DataDirConfig(DataDir));
    ASSERT_EQ(board.OpenExtended(ExtendedFormat::NineLine).code, 0);
    TopTable table;
    ClearTable(table, 3);
    testing::ScanBase(board, "ONE", table);
    testing::ScanBase(board, "TWO", table);
    drive.disk.ForgetReads();
    const std::vector<ListedFile> files = ListedFiles(table, board, c.stripCodes);
    EXPECT_EQ(drive.disk.Reads().size(), 1u) << "one read, for the one listed file with lines";

    // The nameless record holds position 2 and is not listed; LOW.ZIP
    // never entered, so its record 0 is never read.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].rank, 1);
    EXPECT_EQ(files[0].fileName.str(), "A|12^1.ZIP") << "a file name is never stripped";
    EXPECT_EQ(files[0].downloads, 9u);
    EXPECT_EQ(files[0].base, "ONE");
    EXPECT_EQ(files[0].description.str(), c.description);
    EXPECT_EQ(Texts(files[0].extended), c.lines);
    EXPECT_EQ(files[1].rank, 3);
    EXPECT_EQ(files[1].fileName.str(), "B.ZIP");
    EXPECT_EQ(files[1].base, "TWO");
    EXPECT_EQ(files[1].description.str(), c.stripCodes ? "b" : "b|14^1");
    EXPECT_TRUE(files[1].extended.empty());
  }
}

// Each listed file's uploader, from where its layout keeps the name, with
// what would act on a caller's screen blanked as in every text; a record
// that never enters the table is never asked for its name.
TEST(ListModel, ListedFilesNameTheirUploaderInEachLayout) {
  const std::string stored =
      "Ann\x1B[2J\x07"
      "Bell\r\n\x1A|12Red";
  const std::string shown = "Ann [2J Bell   |12Red";
  struct Case {
    BbsLayout layout;
    std::string listed;
    std::string low;
  };
  testing::DirEntry listed{"A.ZIP", "a", 5};
  listed.uploader = stored;
  testing::DirEntry low{"B.ZIP", "b", 1};
  low.uploader = "Nobody";
  std::string listed2000 = testing::DirRecord2000("A.ZIP", "a", 5, -1);
  testing::PutCounted(listed2000, 83, stored);
  std::string listed1x = testing::DirRecord120({"A.ZIP", "a", 5});
  testing::PutCounted(listed1x, 76, stored);
  const Case cases[] = {
      {BbsLayout::Dos1996, testing::DirRecordBytes(listed), testing::DirRecordBytes(low)},
      {BbsLayout::Dos2000, listed2000, testing::DirRecord2000("B.ZIP", "b", 1, -1)},
      {BbsLayout::Line1x, listed1x, testing::DirRecord120({"B.ZIP", "b", 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutName(c.layout)));
    MemoryDrive drive{"/c"};
    drive.disk.Put(std::string(DataPath) + "/ONE.DIR", c.listed + c.low);
    Board board(drive.files, testing::DataDirConfig(DataDir, c.layout));
    TopTable table;
    ClearTable(table, 1);
    testing::ScanBase(board, "ONE", table);
    const std::vector<ListedFile> files = ListedFiles(table, board, /*stripCodes=*/true);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].uploader.view(), shown) << "colour codes stay: a name is not shown to callers";
  }
}

// With --since the table ranks gains: each listed file keeps its record's
// own count beside the gain it was ranked by, taken from its own entry.
TEST(ListModel, ListedFilesKeepTheirOwnCountBesideTheirGain) {
  MemoryDrive drive{"/c"};
  Board board(drive.files, testing::DataDirConfig(DataDir));
  TopTable table;
  ClearTable(table, 3);
  DirRecord record;
  record.fileName = "SAME.ZIP";
  record.downloads = 30;
  table.OfferRanked(record, {}, 10);
  record.downloads = 25;
  table.OfferRanked(record, {}, 5);
  record.fileName = "ALL.ZIP";
  record.downloads = 2;
  table.Offer(record, {});
  const std::vector<ListedFile> files = ListedFiles(table, board, false);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].downloads, 30u);
  EXPECT_EQ(files[0].gained, std::optional<DownloadCount>(10));
  EXPECT_EQ(files[1].downloads, 25u) << "its own count, though the name and date are the one above's";
  EXPECT_EQ(files[1].gained, std::optional<DownloadCount>(5));
  EXPECT_EQ(files[1].Shown(), 5u);
  EXPECT_EQ(files[2].downloads, 2u);
  EXPECT_FALSE(files[2].gained.has_value());
  EXPECT_EQ(files[2].Shown(), 2u);
}

// CR, LF and 1Ah in a record's texts would end a row of the list early or
// end the whole file for a caller, and Esc, backspace, bell, form feed,
// vertical tab, ^V, ^Y and ^S would act on the caller's terminal or the
// BBS's display loop: each is a blank in every text the model takes from the
// records, with and without /S, base titles too; every other byte (a tab,
// the code page's glyphs) stays.
TEST(ListModel, BytesThatActOnTheCallerAreBlanks) {
  MemoryDrive drive{"/c"};
  testing::PutExtendedFile(drive.disk, DataPath,
                           {{"one\r\nforged row",
                             "\x1A"
                             "cut|14",
                             "\n", "tab\tand \x1B[2J",
                             "\x08\x07\x0C\x0B\x16\x19\x13"
                             "7x"}});
  testing::PutDirFile(
      drive.disk, DataPath, "ONE",
      {{"A\rB.ZIP", "Desc\r\n|11Row \x1A end\x01\xFF\x1B[H", 9, 0}, {"\x1A", "only 1Ah", 3, -1}});
  struct Case {
    bool stripCodes;
    const char* description;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {false,
       "Desc  |11Row   end\x01\xFF [H",
       {"one  forged row", " cut|14", " ", "tab\tand  [2J", "       7x"}},
      {true, "Desc  Row   end\x01\xFF [H", {"one  forged row", " cut", " ", "tab\tand  [2J", "       7x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stripCodes ? "/S" : "no /S");
    Board board(drive.files, testing::DataDirConfig(DataDir));
    ASSERT_EQ(board.OpenExtended(ExtendedFormat::NineLine).code, 0);
    TopTable table;
    ClearTable(table, 2);
    testing::ScanBase(board, "ONE", table);
    const std::vector<ListedFile> files = ListedFiles(table, board, c.stripCodes);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].fileName.str(), "A B.ZIP");
    EXPECT_EQ(files[0].recordName.str(), "A\rB.ZIP") << "the name the history knows it by, as stored";
    EXPECT_EQ(files[0].description.str(), c.description);
    EXPECT_EQ(Texts(files[0].extended), c.lines);
    EXPECT_EQ(files[1].fileName.str(), " ") << "a name of a lone 1Ah is a blank, still listed";
    EXPECT_EQ(files[1].description.str(), "only 1Ah");
  }

  ListModel model;
  model.files.resize(1);
  model.files[0].base = "ONE";
  std::vector<BaseRecord> bases(1);
  bases[0].dirName = "ONE";
  bases[0].title = "Games\x1B[2J\x07\x13x";
  NameBases(model, bases);
  EXPECT_EQ(model.files[0].baseTitle, "Games [2J  x");
}

// The 1.20 line's lines are read back from the .EXT of the base each file
// came from, whichever base was scanned last.
TEST(ListModel, StreamLinesComeFromEachFilesOwnBase) {
  MemoryDrive drive{"/c"};
  const std::string first = testing::Stream({"first base"});
  const std::string second = testing::Stream({"second base"});
  drive.disk.Put("/c/DATA/ONE.DIR",
                 testing::DirRecord120({"ONE.ZIP", "", 5, 1, static_cast<std::int16_t>(first.size())}));
  drive.disk.Put("/c/DATA/ONE.EXT", first);
  drive.disk.Put("/c/DATA/TWO.DIR",
                 testing::DirRecord120({"TWO.ZIP", "", 9, 1, static_cast<std::int16_t>(second.size())}));
  drive.disk.Put("/c/DATA/TWO.EXT", second);
  Board board(drive.files, testing::DataDirConfig(DataDir, BbsLayout::Line1x));
  TopTable table;
  ClearTable(table, 2);
  testing::ScanBase(board, "ONE", table);
  testing::ScanBase(board, "TWO", table);
  const std::vector<ListedFile> files = ListedFiles(table, board, false);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].fileName.str(), "TWO.ZIP");
  EXPECT_EQ(files[0].extended[0].str(), "second base");
  EXPECT_EQ(files[1].fileName.str(), "ONE.ZIP");
  EXPECT_EQ(files[1].extended[0].str(), "first base");
}

TEST(ListModel, NameBasesGivesTitlesByFoldedNameAndTheBasesFbasesDoesNotName) {
  ListModel model;
  model.basesRead = {"GAMES", "GONE", "UTILS", "GONE", "OLD"};
  model.files.resize(3);
  model.files[0].base = "GAMES";
  model.files[1].base = "GONE";
  model.files[2].base = "UTILS";
  std::vector<BaseRecord> bases(2);
  bases[0].dirName = "games";
  bases[0].title = "All the games";
  bases[1].dirName = "UTILS";
  bases[1].title = "Tools";
  NameBases(model, bases);
  EXPECT_EQ(model.files[0].baseTitle, "All the games");
  EXPECT_EQ(model.files[1].baseTitle, "");
  EXPECT_EQ(model.files[2].baseTitle, "Tools");
  ASSERT_TRUE(model.basesMissing.has_value());
  EXPECT_EQ(*model.basesMissing, (std::vector<std::string>{"GONE", "OLD"})) << "each once, in the order read";
}

// Names alike up to their eighth character, the last the BBS keeps: each
// base its own title and facts, and the third, which FBASES.DAT does not
// name, missing.
TEST(ListModel, NameBasesTellsNamesThatDifferOnlyInTheirEighthCharacterApart) {
  ListModel model;
  model.basesRead = {"ABCDEFG1", "ABCDEFG2", "ABCDEFG3"};
  model.files.resize(2);
  model.files[0].base = "ABCDEFG2";
  model.files[1].base = "ABCDEFG1";
  std::vector<BaseRecord> bases(2);
  bases[0].dirName = "ABCDEFG1";
  bases[0].title = "The first";
  bases[1].dirName = "abcdefg2";
  bases[1].title = "The second";
  bases[1].hasPassword = true;
  NameBases(model, bases);
  EXPECT_EQ(model.files[0].baseTitle, "The second");
  EXPECT_EQ(model.files[1].baseTitle, "The first");
  ASSERT_TRUE(model.basesMissing.has_value());
  EXPECT_EQ(*model.basesMissing, std::vector<std::string>{"ABCDEFG3"});
  ASSERT_TRUE(model.bases.has_value());
  ASSERT_EQ(model.bases->size(), 2u);
  EXPECT_EQ((*model.bases)[0].base, "ABCDEFG1");
  EXPECT_EQ((*model.bases)[0].title, "The first");
  EXPECT_FALSE((*model.bases)[0].password);
  EXPECT_EQ((*model.bases)[1].base, "ABCDEFG2");
  EXPECT_EQ((*model.bases)[1].title, "The second");
  EXPECT_TRUE((*model.bases)[1].password);
}

// Each base read that FBASES.DAT names, once and in the order read, with its
// access condition as stored and whether it asks for a password: of two
// bases of one name, the first, as the scan takes it.
TEST(ListModel, NameBasesGivesTheFactsOfEachBaseAListedFileComesFrom) {
  ListModel model;
  model.basesRead = {"PRIVATE", "GONE", "GAMES", "PRIVATE", "EMPTY"};
  model.files.resize(3);
  model.files[0].base = "GAMES";
  model.files[1].base = "PRIVATE";
  model.files[2].base = "GAMES";
  std::vector<BaseRecord> bases(3);
  bases[0].dirName = "Games";
  bases[0].title = "|09All the games";
  bases[0].access = "s20|fA";
  bases[1].dirName = "PRIVATE";
  bases[1].title = "Sysop's own";
  bases[1].hasPassword = true;
  bases[2].dirName = "private";
  bases[2].title = "A second of that name";
  bases.emplace_back();
  bases[3].dirName = "EMPTY";
  bases[3].hasPassword = true;
  NameBases(model, bases);
  ASSERT_TRUE(model.bases.has_value());
  ASSERT_EQ(model.bases->size(), 2u) << "GONE is not named; PRIVATE is read twice; no file comes from EMPTY";
  EXPECT_EQ((*model.bases)[0].base, "PRIVATE");
  EXPECT_EQ((*model.bases)[0].title, "Sysop's own");
  EXPECT_EQ((*model.bases)[0].access, "");
  EXPECT_TRUE((*model.bases)[0].password);
  EXPECT_EQ((*model.bases)[1].base, "GAMES") << "the name as read, not as FBASES.DAT spells it";
  EXPECT_EQ((*model.bases)[1].title, "|09All the games");
  EXPECT_EQ((*model.bases)[1].access, "s20|fA");
  EXPECT_FALSE((*model.bases)[1].password);
}

}  // namespace
}  // namespace drvn
