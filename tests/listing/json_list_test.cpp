// The table as JSON: the text parsed back and compared with the table it
// was made from, field by field, with the texts decoded from code page 437
// and their colour codes gone.
#include "listing/json_list.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "listing/list_model.h"
#include "listing/top_table.h"
#include "support/dir_fixture.h"
#include "support/memory_board.h"

namespace drvn {
namespace {

using testing::DirEntry;
using testing::MemoryDrive;

const char* const DataDir = "C:\\DATA";
const char* const DataPath = "/c/DATA";

// What the JSON must say of one table position, written out by hand.
struct Expected {
  int rank;
  std::string fileName;
  int downloads;
  std::string base;
  std::string description;
  std::vector<std::string> extended;
};

class JsonListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.listName = "TOP\x81";
    testing::PutExtendedFile(drive_.disk, DataPath,
                             {{"|12Red line", "caf\x82 ^3au lait", "x", "after the short line"},
                              {"\xDA\xC4\xBF box", "", "hidden"}});
    ASSERT_EQ(board_.OpenExtended(ExtendedFormat::NineLine).code, 0);
    ClearTable(table_, 5);
    testing::PutDirFile(drive_.disk, DataPath, "GAMES",
                        {{"DOOM.ZIP", "|14Shareware |09Doom", 40, 0}, {"", "no name", 50, -1}});
    testing::PutDirFile(
        drive_.disk, DataPath, "UTILS",
        {{"PK\x8EIP.EXE", "^1The <zipper> & \"co\"", 65, 1}, {"ARJ.EXE", "|99\x1A|ok", 12, -1}});
    testing::ScanBase(board_, "GAMES", table_);
    testing::ScanBase(board_, "UTILS", table_);
    model_.files = ListedFiles(table_, board_, false);
  }

  // The model with the run's facts.
  ListModel With(std::string written, std::vector<std::string> basesRead,
                 std::optional<std::vector<std::string>> basesMissing) const {
    ListModel model = model_;
    model.written = std::move(written);
    model.basesRead = std::move(basesRead);
    model.basesMissing = std::move(basesMissing);
    return model;
  }

  MemoryDrive drive_{"/c"};
  Board board_{drive_.files, testing::DataDirConfig(DataDir)};
  TopTable table_;
  ListModel model_;
};

TEST_F(JsonListTest, EveryListedPositionWithItsTextsDecodedAndCodesRemoved) {
  const nlohmann::json parsed = nlohmann::json::parse(
      JsonList(With("2026-12-24T04:15:00+01:00", {"GAMES", "UTILS"}, std::vector<std::string>{"UTILS"})));

  EXPECT_EQ(parsed["list"], "TOP\u00FC");
  EXPECT_EQ(parsed["written"], "2026-12-24T04:15:00+01:00");
  EXPECT_EQ(parsed["basesRead"], nlohmann::json({"GAMES", "UTILS"}));
  EXPECT_EQ(parsed["basesMissing"], nlohmann::json({"UTILS"}));

  // The record without a name holds position 2 but, as in the list, is not
  // listed; every stored line is given, short ones too, up to the record's
  // last with text (the list stops at the first too short).
  const std::vector<Expected> expected = {
      {1, "PK\u00C4IP.EXE", 65, "UTILS", "The <zipper> & \"co\"", {"\u250C\u2500\u2510 box", "", "hidden"}},
      {3,
       "DOOM.ZIP",
       40,
       "GAMES",
       "Shareware Doom",
       {"Red line", "caf\u00E9 au lait", "x", "after the short line"}},
      // 1Ah, which would end the list file for its callers, is a blank in
      // every output.
      {4, "ARJ.EXE", 12, "UTILS", " |ok", {}},
  };
  ASSERT_EQ(parsed["files"].size(), expected.size()) << parsed.dump(2);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const nlohmann::json& file = parsed["files"][i];
    const Expected& want = expected[i];
    SCOPED_TRACE(want.fileName);
    const RankedFile& entry = table_.At(want.rank);
    EXPECT_EQ(file["downloads"], entry.downloads);  // the table's own count
    EXPECT_EQ(file["rank"], want.rank);
    EXPECT_EQ(file["fileName"], want.fileName);
    EXPECT_EQ(file["downloads"], want.downloads);
    EXPECT_EQ(file["base"], want.base);
    EXPECT_EQ(file["description"], want.description);
    EXPECT_EQ(file["extended"], nlohmann::json(want.extended));
  }
}

TEST_F(JsonListTest, UploadDatesAsIsoDatesAndSizesInBytes) {
  testing::PutDirFile(drive_.disk, DataPath, "DATED",
                      {{"DAY.ZIP", "", 90, -1, "junk", 5478, 1000},
                       {"TEXT.ZIP", "", 80, -1, "02/29/96", 0, 128 * 3 + 5},
                       {"NONE.ZIP", "", 70, -1, "13/45/96", 0, 0}});
  ClearTable(table_, 3);
  testing::ScanBase(board_, "DATED", table_);
  ListModel model = With("2026-12-24T04:15:00+01:00", {"DATED"}, std::nullopt);
  model.files = ListedFiles(table_, board_, false);
  const nlohmann::json parsed = nlohmann::json::parse(JsonList(model));
  ASSERT_EQ(parsed["files"].size(), 3u);
  EXPECT_EQ(parsed["files"][0]["uploaded"], "2000-01-01");
  EXPECT_EQ(parsed["files"][0]["size"], 1000);
  EXPECT_EQ(parsed["files"][1]["uploaded"], "1996-02-29");
  EXPECT_EQ(parsed["files"][1]["size"], 389);
  EXPECT_TRUE(parsed["files"][2]["uploaded"].is_null()) << "a date that does not parse is unknown";
}

TEST_F(JsonListTest, FieldsInTheDocumentedOrderAndMissingBasesNullWhenUnknown) {
  const nlohmann::ordered_json parsed =
      nlohmann::ordered_json::parse(JsonList(With("2026-12-24T04:15:00+01:00", {}, std::nullopt)));
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"list", "written", "since", "newDays", "basesRead",
                                            "basesMissing", "bases", "files"}));
  EXPECT_TRUE(parsed["basesMissing"].is_null());
  EXPECT_TRUE(parsed["bases"].is_null()) << "FBASES.DAT was not read";
  EXPECT_EQ(parsed["basesRead"], nlohmann::ordered_json::array());
  keys.clear();
  for (const auto& [key, value] : parsed["files"][0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"rank", "fileName", "downloads", "uploaded", "size", "uploader",
                                            "base", "description", "extended"}));
}

// The run's own choices, which a consumer needs to read the counts: the day
// the gains count from (--since) and the window of upload days (--new), each
// null where the run was made without it, never left out or zero.
TEST(JsonList, TheDayTheGainsCountFromAndTheWindowOfNewFiles) {
  struct Case {
    const char* what;
    std::optional<std::string> since;
    std::optional<int> newDays;
    nlohmann::json expectedSince;
    nlohmann::json expectedNewDays;
  };
  const Case cases[] = {
      {"neither option", std::nullopt, std::nullopt, nullptr, nullptr},
      {"--since", "2026-12-17", std::nullopt, "2026-12-17", nullptr},
      {"--new 1, today's uploads", std::nullopt, 1, nullptr, 1},
      {"both", "2025-02-28", 30, "2025-02-28", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListModel model;
    model.listName = "TOPTEN";
    model.written = "2026-12-24T04:15:00+01:00";
    model.since = c.since;
    model.newDays = c.newDays;
    const nlohmann::json parsed = nlohmann::json::parse(JsonList(model));
    ASSERT_TRUE(parsed.contains("since") && parsed.contains("newDays")) << parsed.dump();
    EXPECT_EQ(parsed["since"], c.expectedSince);
    EXPECT_EQ(parsed["newDays"], c.expectedNewDays);
    EXPECT_EQ(parsed["written"], "2026-12-24T04:15:00+01:00") << "the run's time is not the day counted from";
  }
}

// Each base read with what a web page needs to leave out the files not every
// caller sees: the access condition as stored (a bar in it is the
// condition's "or", not a colour code) and whether there is a password,
// never the password itself, which the model does not even hold.
TEST(JsonList, EachBaseReadWithItsAccessAndWhetherItHasAPassword) {
  struct Case {
    const char* what;
    BaseFacts base;
    nlohmann::json expected;
  };
  const Case cases[] = {
      {"an open base",
       {"GAMES", "All the games", "", false},
       {{"base", "GAMES"}, {"title", "All the games"}, {"access", ""}, {"password", false}}},
      {"a base with a password",
       {"PRIVATE", "Sysop's own", "", true},
       {{"base", "PRIVATE"}, {"title", "Sysop's own"}, {"access", ""}, {"password", true}}},
      {"an access condition with bars, kept as stored",
       {"ELITE", "|12Elite |09files", "s50|fA&!ub", false},
       {{"base", "ELITE"}, {"title", "Elite files"}, {"access", "s50|fA&!ub"}, {"password", false}}},
      {"code page 437 decoded",
       {"EURO", "Caf\x82", "s\x81", true},
       {{"base", "EURO"}, {"title", "Caf\u00E9"}, {"access", "s\u00FC"}, {"password", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListModel model;
    model.basesRead = {c.base.base};
    model.bases = std::vector<BaseFacts>{c.base};
    const nlohmann::json parsed = nlohmann::json::parse(JsonList(model));
    ASSERT_EQ(parsed["bases"].size(), 1u);
    EXPECT_EQ(parsed["bases"][0], c.expected);
  }
}

// A record whose lines are all blank (length 0, the bytes after them left
// over from longer lines) gives the file no extended lines, as the list
// shows none: an empty array, not a blank line.
TEST(JsonList, ARecordOfBlankLinesGivesNoExtendedLines) {
  struct Case {
    const char* what;
    bool fourLine;
  };
  for (const Case& c : {Case{"nine blank lines", false}, Case{"four blank lines", true}}) {
    SCOPED_TRACE(c.what);
    MemoryDrive drive{"/c"};
    const std::size_t lines = c.fourLine ? 4 : 9;
    std::string record(51 * lines, '\0');
    for (std::size_t k = 0; k < lines; ++k) record.replace(51 * k + 1, 50, std::string(50, 'Z'));
    drive.disk.Put(std::string(DataPath) + "/EXTENDED.DAT", record);
    testing::PutDirFile(drive.disk, DataPath, "GAMES", {{"DOOM.ZIP", "Doom", 40, 0}});
    Board board(drive.files, testing::DataDirConfig(DataDir));
    ASSERT_EQ(board.OpenExtended(c.fourLine ? ExtendedFormat::FourLine : ExtendedFormat::NineLine).code, 0);
    TopTable table;
    ClearTable(table, 1);
    testing::ScanBase(board, "GAMES", table);
    ListModel model;
    model.files = ListedFiles(table, board, false);
    const nlohmann::json parsed = nlohmann::json::parse(JsonList(model));
    ASSERT_EQ(parsed["files"].size(), 1u);
    EXPECT_EQ(parsed["files"][0]["extended"], nlohmann::json::array()) << parsed.dump();
  }
}

TEST(JsonList, AnEmptyListListsNoFiles) {
  ListModel model;
  model.listName = "TOPTEN";
  model.written = "2026-12-24T04:15:00+01:00";
  model.basesRead = {"GAMES"};
  const std::string text = JsonList(model);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(nlohmann::json::parse(text)["files"], nlohmann::json::array());
}

}  // namespace
}  // namespace drvn
