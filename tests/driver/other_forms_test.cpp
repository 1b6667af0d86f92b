// The other forms of the list that a run writes after the list file (--html,
// --json) and the files --exclude keeps out, in-process over boards held in
// memory: the pages and tables as golden files for two boards (one with
// every pipe code and every byte value in its texts), the list file's bytes
// unchanged by them, and a failure to write either after the list is in
// place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dosfiles/dos_error.h"
#include "driver/run_driver.h"
#include "support/key_script.h"
#include "support/memory_board.h"
#include "support/memory_disk.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"
#include "values/diagnostics.h"

namespace drvn {
namespace {

using testing::MemoryDisk;

testing::ScriptedKeyboard Script;

const char* const ConfigSwitch = "/CC:\\DRVN.CFG";
const char* const WrittenAt = "2026-12-24T04:15:00+01:00";
const char* const HtmlPath = "/C/www/TOPTEN.HTML";
const char* const JsonPath = "/C/www/TOPTEN.JSON";
const char* const AnsPath = "/C/www/TOPTEN.ANS";

// The golden files, in tests/driver/golden. DRVN_UPDATE_GOLDEN=1 in the
// environment writes them anew from the run (to be read over before they
// are committed).
std::string GoldenPath(const std::string& name) {
  return std::string(DRVN_SOURCE_DIR) + "/tests/driver/golden/" + name;
}

std::string Golden(const std::string& name, const std::string& actual) {
  if (const char* update = std::getenv("DRVN_UPDATE_GOLDEN");
      update != nullptr && std::string(update) == "1") {
    std::ofstream(GoldenPath(name), std::ios::binary) << actual;
  }
  std::ifstream in(GoldenPath(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The same bytes every code page 437 value but 1Ah, which ends a display
// file, and then 1Ah: 256 bytes for the first line (60) and four extended
// lines (50, 50, 50, 46). CR, LF and 1Ah are blanks in every output, so
// the page keeps its rows and its trailer.
std::string EveryByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x1A) bytes += static_cast<char>(b);
  }
  return bytes + '\x1A';
}

// The second board: the shared one with GAMES.DIR holding a file whose texts
// are every pipe code, and one whose texts (its uploader's name too) are
// every byte value; the DIR list names GAMES and OLDBASE, a base FBASES.DAT
// no longer has whose .DIR file is still there.
void PutEveryCodeBoard(MemoryDisk& disk) {
  const std::string data = "/C/RG/DATA/";
  const std::string bytes = EveryByte();
  testing::DirEntry codes{"CODES.ZIP", "|00A|01B|02C|03D|04E|05F|06G|07H|08I|09J|10K|11L|12M|13N|14O", 90, 0};
  codes.uploader = "|12Pipe |11Painter";
  testing::DirEntry everyByte{"BYTES.ZIP", bytes.substr(0, 60), 10, 1};
  everyByte.uploader = bytes.substr(0, 36);
  disk.Put(data + "GAMES.DIR", testing::DirFileBytes({codes, everyByte}));
  disk.Put(data + "EXTENDED.DAT",
           testing::ExtendedRecordBytes({"|15P|16Q|17R|18S|19T|20U|21V|22W|23X|16|07 back",
                                         "|24a|99b|ABc|-1d|7xe|", "^1caret ^2codes <stay> & \"show\""}) +
               testing::ExtendedRecordBytes(
                   {bytes.substr(60, 50), bytes.substr(110, 50), bytes.substr(160, 50), bytes.substr(210)}));
  disk.Put(data + "OLDBASE.DIR", testing::DirFileBytes({{"OLD.ZIP", "Left behind", 20, -1}}));
  disk.Put("/C/DIRS.LST", testing::DosLines({"GAMES", "oldbase"}));
}

struct RunResult {
  std::optional<platform::RunEnd> end;
  std::string list;
};

class OtherFormsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::ResetConsole();
    Script.Reset();
  }

  RunResult Run(const RunOptions& options) {
    platform::ResetConsole();
    Script.Reset();
    platform::Diagnostics diagnostics;
    RunResult result;
    try {
      RunDriver(CommandLine{{ConfigSwitch}}, drive_.files, Script.Keys(), diagnostics, options);
    } catch (const platform::RunEnd& end) {
      result.end = end;
    }
    result.list = drive_.disk.Bytes(board_.listPath);
    return result;
  }

  testing::MemoryDrive drive_{"/C"};
  testing::MemoryBoard board_ = testing::PutBoard(drive_.disk, "/C");
  RunOptions forms_ = [] {
    RunOptions options;
    options.htmlFile = HtmlPath;
    options.jsonFile = JsonPath;
    options.writtenAt = WrittenAt;
    return options;
  }();
};

TEST_F(OtherFormsTest, GoldenPagesAndTablesOfTwoBoards) {
  struct Case {
    const char* board;
    void (*change)(MemoryDisk&);
  };
  const Case cases[] = {{"small_board", nullptr}, {"every_code", PutEveryCodeBoard}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    drive_.disk.Remove(board_.listPath);
    if (c.change != nullptr) c.change(drive_.disk);
    const RunResult plain = Run({});
    ASSERT_FALSE(plain.end.has_value());
    drive_.disk.MakeDirectory("/C/www");
    const RunResult withForms = Run(forms_);
    ASSERT_FALSE(withForms.end.has_value()) << withForms.end->runtimeErrorLine;
    EXPECT_EQ(withForms.list, plain.list) << "the list file is the same with the other forms";
    const std::string page = drive_.disk.Bytes(HtmlPath);
    const std::string table = drive_.disk.Bytes(JsonPath);
    EXPECT_EQ(page, Golden(std::string(c.board) + ".html", page));
    EXPECT_EQ(table, Golden(std::string(c.board) + ".json", table));
  }
}

// The page and the ANSI file show the list in the board's own colours:
// SCHEME.DAT's first record in the data directory, or the defaults the BBS
// makes without one. The ANSI file's SAUCE record names the list and the BBS.
TEST_F(OtherFormsTest, ThePageAndTheAnsiFileShowTheListInTheBoardsScheme) {
  PutEveryCodeBoard(drive_.disk);
  // The BBS's name at 369 of the 1996-99 RENEGADE.DAT.
  std::string config = drive_.disk.Bytes("/C/RG/RENEGADE.DAT");
  const std::string name = "|12The |14Lost Byte";
  config[369] = static_cast<char>(name.size());
  config.replace(370, name.size(), name);
  drive_.disk.Put("/C/RG/RENEGADE.DAT", config);
  drive_.disk.MakeDirectory("/C/www");

  // A record whose ^1 (its colour 2, at 32) is light magenta and ^2 light
  // red on blue, then a second record that is never read.
  std::string scheme(231, '\x07');
  scheme[0] = 4;
  scheme.replace(1, 4, "Mine");
  scheme[32] = 0x0D;
  scheme[33] = 0x1C;
  struct Case {
    const char* what;
    bool schemeDat;
    const char* caretSpan;  // "^1caret ^2codes" in the page
    const char* caretSgr;   // and in the ANSI file, after the extended lines' |02
  };
  const Case cases[] = {
      {"no SCHEME.DAT: the 1996-99 layout's defaults (^1 cyan, ^2 light magenta)", false,
       "<span class=\"f3 b0\">caret </span><span class=\"f13 b0\">codes", "\x1b[36mcaret \x1b[1;35mcodes"},
      {"the board's SCHEME.DAT", true, "<span class=\"f13 b0\">caret </span><span class=\"f12 b1\">codes",
       "\x1b[1;35mcaret \x1b[31;44mcodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.schemeDat) drive_.disk.Put("/C/RG/DATA/SCHEME.DAT", scheme + std::string(231, '\x4F'));
    RunOptions options = forms_;
    options.ansFile = AnsPath;
    const RunResult result = Run(options);
    ASSERT_FALSE(result.end.has_value()) << result.end->runtimeErrorLine;
    EXPECT_NE(drive_.disk.Bytes(HtmlPath).find(c.caretSpan), std::string::npos)
        << drive_.disk.Bytes(HtmlPath);
    const std::string ansi = drive_.disk.Bytes(AnsPath);
    EXPECT_NE(ansi.find(c.caretSgr), std::string::npos) << ansi;
    ASSERT_GT(ansi.size(), 129u);
    const std::string sauce = ansi.substr(ansi.size() - 128);
    EXPECT_EQ(ansi[ansi.size() - 129], '\x1A');
    EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
    EXPECT_EQ(sauce.substr(7, 35), "TOPTEN" + std::string(29, ' '));
    EXPECT_EQ(sauce.substr(42, 20), "The Lost Byte" + std::string(7, ' '));
    EXPECT_EQ(sauce.substr(82, 8), "20261224");
    // The list's own bytes, code page 437 as it is: the box of the header.
    EXPECT_NE(ansi.find("\xDA\xC4\xC4"), std::string::npos);
  }
}

TEST_F(OtherFormsTest, TheJsonFileIsTheTableOfTheList) {
  drive_.disk.MakeDirectory("/C/www");
  ASSERT_FALSE(Run(forms_).end.has_value());
  const nlohmann::json table = nlohmann::json::parse(drive_.disk.Bytes(JsonPath));
  EXPECT_EQ(table["list"], "TOPTEN");
  EXPECT_EQ(table["written"], WrittenAt);
  EXPECT_EQ(table["basesRead"], nlohmann::json({"GAMES", "UTILS"}));
  EXPECT_EQ(table["basesMissing"], nlohmann::json::array());
  // As in the board's list: ARJ.EXE, read after TETRIS.ZIP with the same
  // count, stands above it.
  const nlohmann::json files = nlohmann::json::parse(R"([
    {"rank": 1, "fileName": "PKZIP.EXE", "downloads": 65, "uploaded": "2026-12-24", "size": 0, "uploader": "Phil K", "base": "UTILS", "description": "The zipper",
     "extended": ["PKWARE", "Version 2.04g"]},
    {"rank": 2, "fileName": "DOOM.ZIP", "downloads": 40, "uploaded": "2026-12-24", "size": 0, "uploader": "Sysop", "base": "GAMES", "description": "Shareware Doom",
     "extended": ["Id Software", "Episode one"]},
    {"rank": 3, "fileName": "ARJ.EXE", "downloads": 12, "uploaded": "2026-12-24", "size": 0, "uploader": "Robert J", "base": "UTILS", "description": "Another archiver",
     "extended": []},
    {"rank": 4, "fileName": "TETRIS.ZIP", "downloads": 12, "uploaded": "2026-12-24", "size": 0, "uploader": "Alexey P", "base": "GAMES", "description": "Falling blocks",
     "extended": []}])");
  EXPECT_EQ(table["files"], files);
}

// A board of tens of thousands of bases: a base that FBASES.DAT names far
// down (past record 32,768, the count of a signed 16-bit index) is named;
// a base it does not name at all is missing all the same.
TEST_F(OtherFormsTest, BasesMissingOnABoardOfManyBases) {
  std::string bases = testing::BaseRecordBytes("GAMES");
  constexpr int Fillers = 40'000;
  bases.reserve(static_cast<std::size_t>(Fillers + 2) * 237);
  for (int n = 1; n <= Fillers; ++n) bases += testing::BaseRecordBytes("F" + std::to_string(n));
  bases += testing::BaseRecordBytes("UTILS");
  drive_.disk.Put(board_.basesPath, bases);
  drive_.disk.Put("/C/RG/DATA/OLDBASE.DIR", testing::DirFileBytes({{"OLD.ZIP", "Left behind", 20, -1}}));
  drive_.disk.Put(board_.dirListPath, testing::DosLines({"GAMES", "UTILS", "OLDBASE"}));
  drive_.disk.MakeDirectory("/C/www");
  ASSERT_FALSE(Run(forms_).end.has_value());
  const nlohmann::json table = nlohmann::json::parse(drive_.disk.Bytes(JsonPath));
  EXPECT_EQ(table["basesRead"], nlohmann::json({"GAMES", "UTILS", "OLDBASE"}));
  EXPECT_EQ(table["basesMissing"], nlohmann::json({"OLDBASE"})) << "UTILS is record 40,002 of FBASES.DAT";
}

TEST_F(OtherFormsTest, ExcludedFilesLeaveTheListAndTheTable) {
  drive_.disk.MakeDirectory("/C/www");
  RunOptions options = forms_;
  options.excluded = {"pk*.*", "*.ARJ", "TETRIS.*"};
  ASSERT_FALSE(Run(options).end.has_value());
  const RunResult result = Run(options);
  EXPECT_EQ(result.list.find("PKZIP"), std::string::npos);
  EXPECT_EQ(result.list.find("TETRIS"), std::string::npos);
  EXPECT_NE(result.list.find(board_.rows.substr(board_.rows.find("|11DOOM.ZIP"))
                                 .substr(0, board_.rows.find("|11TETRIS") - board_.rows.find("|11DOOM.ZIP"))),
            std::string::npos)
      << "DOOM.ZIP and ARJ.EXE rows as they were";
  const nlohmann::json table = nlohmann::json::parse(drive_.disk.Bytes(JsonPath));
  ASSERT_EQ(table["files"].size(), 2u);
  EXPECT_EQ(table["files"][0]["fileName"], "DOOM.ZIP");
  EXPECT_EQ(table["files"][1]["fileName"], "ARJ.EXE");
}

// A file not yet validated (PKZIP.EXE, the board's first) leaves the list
// and every other form of it; an offline, resume-later one (TETRIS.ZIP)
// stays. With --unvalidated every form is as on a board without the flag.
TEST_F(OtherFormsTest, FilesNotValidatedLeaveEveryFormUnlessAsked) {
  drive_.disk.MakeDirectory("/C/www");
  RunOptions options = forms_;
  options.ansFile = AnsPath;
  const RunResult plain = Run(options);
  ASSERT_FALSE(plain.end.has_value());
  const std::string plainJson = drive_.disk.Bytes(JsonPath);
  const std::string plainPage = drive_.disk.Bytes(HtmlPath);
  const std::string plainAnsi = drive_.disk.Bytes(AnsPath);

  drive_.disk.Put(
      board_.utilsDirPath,
      testing::DirFileBytes({{"PKZIP.EXE", "The zipper", 65, 1, "12/24/26", 0, 0, 0x01, "Phil K"},
                             {"ARJ.EXE", "Another archiver", 12, -1, "12/24/26", 0, 0, 0, "Robert J"}}));
  drive_.disk.Put(
      board_.gamesDirPath,
      testing::DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0, "12/24/26", 0, 0, 0, "Sysop"},
                             {"TETRIS.ZIP", "Falling blocks", 12, -1, "12/24/26", 0, 0, 0x06, "Alexey P"}}));
  const RunResult left = Run(options);
  ASSERT_FALSE(left.end.has_value());
  EXPECT_EQ(left.list, testing::DefaultHeader("10") + board_.rows.substr(board_.rows.find("|11DOOM.ZIP")) +
                           testing::Trailer);
  const nlohmann::json table = nlohmann::json::parse(drive_.disk.Bytes(JsonPath));
  ASSERT_EQ(table["files"].size(), 3u);
  EXPECT_EQ(table["files"][0]["fileName"], "DOOM.ZIP");
  EXPECT_EQ(table["files"][2]["fileName"], "TETRIS.ZIP");
  for (const char* path : {HtmlPath, AnsPath}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(drive_.disk.Bytes(path).find("PKZIP"), std::string::npos);
    EXPECT_NE(drive_.disk.Bytes(path).find("TETRIS.ZIP"), std::string::npos);
  }

  options.keepUnvalidated = true;
  const RunResult kept = Run(options);
  ASSERT_FALSE(kept.end.has_value());
  EXPECT_EQ(kept.list, plain.list);
  EXPECT_EQ(drive_.disk.Bytes(JsonPath), plainJson);
  EXPECT_EQ(drive_.disk.Bytes(HtmlPath), plainPage);
  EXPECT_EQ(drive_.disk.Bytes(AnsPath), plainAnsi);
}

TEST_F(OtherFormsTest, AFailureToWriteAnyStopsTheRunWithTheListInPlace) {
  struct Case {
    const char* what;
    std::function<void(MemoryDisk&)> change;
    int exitCode;
    std::string runtimeErrorLine;
    bool newList;  // the run's list file is in place; else the previous one stays
    bool newPage;
    const char* htmlFile = HtmlPath;
    bool newTable = false;
  };
  const Case cases[] = {
      {"the page refused its place",
       [](MemoryDisk& disk) {
         disk.Fail(MemoryDisk::Operation::Rename, HtmlPath, platform::DosError::AccessDenied);
       },
       5, "Runtime error 5: access denied (/C/www/TOPTEN.HTML)", true, false},
      {"the table refused its place",
       [](MemoryDisk& disk) {
         disk.Fail(MemoryDisk::Operation::Rename, JsonPath, platform::DosError::AccessDenied);
       },
       5, "Runtime error 5: access denied (/C/www/TOPTEN.JSON)", true, true},
      {"the page's directory missing", [](MemoryDisk&) {}, 3,
       "Runtime error 3: path not found (/C/nowhere/TOPTEN.HTML)", true, false, "/C/nowhere/TOPTEN.HTML"},
      {"a run that ends early", [](MemoryDisk& disk) { disk.Remove("/C/RG/DATA/UTILS.DIR"); }, 1, "", false,
       false},
      // Written last: the others are in place.
      {"the ANSI file refused its place",
       [](MemoryDisk& disk) {
         disk.Fail(MemoryDisk::Operation::Rename, AnsPath, platform::DosError::AccessDenied);
       },
       5, "Runtime error 5: access denied (/C/www/TOPTEN.ANS)", true, true, HtmlPath, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryDrive drive("/C");
    const testing::MemoryBoard board = testing::PutBoard(drive.disk, "/C", "the list before\r\n");
    drive.disk.Put(HtmlPath, "the page before");
    drive.disk.Put(JsonPath, "the table before");
    drive.disk.Put(AnsPath, "the ANSI file before");
    drive_.disk.MakeDirectory("/C/www");
    // What the run writes when nothing fails.
    ASSERT_FALSE(Run(forms_).end.has_value());
    const std::string newList = drive_.disk.Bytes(board_.listPath);
    const std::string newPage = drive_.disk.Bytes(HtmlPath);
    const std::string newTable = drive_.disk.Bytes(JsonPath);

    c.change(drive.disk);
    RunOptions options = forms_;
    options.htmlFile = c.htmlFile;
    options.ansFile = AnsPath;
    const std::vector<std::string> pathsBefore = drive.disk.Paths();
    platform::ResetConsole();
    Script.Reset();
    platform::Diagnostics diagnostics;
    std::optional<platform::RunEnd> end;
    try {
      RunDriver(CommandLine{{ConfigSwitch}}, drive.files, Script.Keys(), diagnostics, options);
    } catch (const platform::RunEnd& caught) {
      end = caught;
    }
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->exitCode, c.exitCode);
    EXPECT_EQ(end->runtimeErrorLine, c.runtimeErrorLine);
    EXPECT_EQ(drive.disk.Bytes(board.listPath), c.newList ? newList : "the list before\r\n");
    EXPECT_EQ(drive.disk.Bytes(HtmlPath), c.newPage ? newPage : "the page before");
    EXPECT_EQ(drive.disk.Bytes(JsonPath), c.newTable ? newTable : "the table before");
    EXPECT_EQ(drive.disk.Bytes(AnsPath), "the ANSI file before");
    EXPECT_EQ(drive.disk.Paths(), pathsBefore) << "no temporary file left";
  }
}

}  // namespace
}  // namespace drvn
