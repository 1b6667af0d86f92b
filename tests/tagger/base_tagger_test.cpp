// The base tagger on a scratch BBS under drive C: FBASES.DAT built record by
// record, the sysop's keys scripted, and the DIR list file it leaves (or the
// error report that stops it).
#include "tagger/base_tagger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"
#include "console/video.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "support/dos_file_fixture.h"
#include "support/key_script.h"
#include "tagger/pick_list.h"

namespace drvn {
namespace {

using drvn::testing::CatchRunEnd;
using drvn::testing::ScratchTree;

// The keys a case scripts; made fresh for each case.
testing::ScriptedKeyboard Script;

constexpr std::string_view Down = "\x1b[B";
constexpr std::string_view Home = "\x1b[H";
constexpr std::string_view End = "\x1b[F";
constexpr std::string_view Space = " ";
constexpr std::string_view Enter = "\r";

constexpr std::size_t BaseRecordSize = 237;
constexpr std::size_t DirNameOffset = 41;

// One FBASES.DAT record: junk throughout, a decoy text where the base's long
// name lies, and the .DIR name as a counted string at its offset.
std::string BaseRecordBytes(std::string_view dirName) {
  std::string record(BaseRecordSize, '\0');
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(0xE0 + i % 16);
  const std::string_view decoy = "Decoy Base Name";
  record[0] = static_cast<char>(decoy.size());
  record.replace(1, decoy.size(), decoy);
  record[DirNameOffset] = static_cast<char>(dirName.size());
  record.replace(DirNameOffset + 1, dirName.size(), dirName);
  return record;
}

std::string BaseFileBytes(const std::vector<std::string>& dirNames) {
  std::string bytes;
  for (const std::string& name : dirNames) bytes += BaseRecordBytes(name);
  return bytes;
}

// Base names B0001, B0002, ...
std::vector<std::string> NumberedBases(int count) { return testing::NumberedNames("B", count); }
using testing::Keys;

constexpr std::string_view OldDirList = "OLDBASE\r\n";

class BaseTaggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCase();
    settings_.dirListFile = "C:\\DIRS.TXT";
    config_.dataDir = "C:\\DATA";
  }
  void TearDown() override {
    platform::ClearDriveMap();
    Script.Reset();
  }

  void StartCase() {
    platform::ResetConsole();
    Script.Reset();
    InitVideo();
    InitInput(Script.Keys());
    InitScreenInfo();
    InitPickList();
    platform::ClearDriveMap();
    platform::MapDrive('C', tree_.path());
  }

  void PutBases(const std::vector<std::string>& dirNames) const {
    tree_.Put("DATA/FBASES.DAT", BaseFileBytes(dirNames));
  }

  void RunTagger(std::string_view keys) {
    Script.Feed(keys);
    RunBaseTagger(settings_, config_, Script.Keys());
  }

  static std::string PageText() {
    std::string text;
    for (int row = 1; row <= platform::TextPage::Rows; ++row) text += platform::Page().RowText(row) + "\n";
    return text;
  }
  static std::string CharsOf(int row, int first, int last) {
    return platform::Page().RowText(row).substr(static_cast<std::size_t>(first - 1),
                                                static_cast<std::size_t>(last - first + 1));
  }
  static const platform::Cell& CellAt(int column, int row) { return platform::Page().At(column, row); }

  ScratchTree tree_;
  RunSettings settings_;
  BbsConfigRecord config_;
};

TEST_F(BaseTaggerTest, WritesTheTaggedNamesInBaseOrder) {
  const std::vector<std::string> three = {"ONE", "two", "THREE"};
  const struct {
    const char* name;
    std::vector<std::string> bases;
    std::string keys;
    std::string_view bytes;
  } cases[] = {
      {"second and third", three, Keys({Down, Space, Down, Space, Enter}), "two\r\nTHREE\r\n"},
      {"none tagged", three, Keys({Enter}), ""},
      {"tagged last first", three, Keys({End, Space, Home, Space, Enter}), "ONE\r\nTHREE\r\n"},
      {"ended with Esc", three, Keys({Space, Down, Space}), "ONE\r\ntwo\r\n"},
      {"long name cut to 8", {"ABCDEFGHIJKL", "x"}, Keys({Space, Enter}), "ABCDEFGH\r\n"},
      {"empty name", {"ONE", "", "TWO"}, Keys({Down, Space, Enter}), "\r\n"},
      {"lower case kept", {"lower", "MiXed"}, Keys({Space, Down, Space, Enter}), "lower\r\nMiXed\r\n"},
  };
  for (const auto& c : cases) {
    StartCase();
    tree_.Put("DIRS.TXT", OldDirList);
    PutBases(c.bases);
    RunTagger(c.keys);
    EXPECT_EQ(tree_.Read("DIRS.TXT"), c.bytes) << c.name;
    EXPECT_EQ(tree_.Entries(), (std::vector<std::string>{"DATA", "DIRS.TXT"})) << c.name << ": no stray file";
  }
}

TEST_F(BaseTaggerTest, DrawsTheTaggerScreenAroundTheList) {
  platform::Page().cells.fill(platform::Cell{'#', 0x4E});
  std::vector<std::string> bases = NumberedBases(12);
  bases[0] = "ABCDEFGHIJKL";
  bases[1] = "lower";
  PutBases(bases);
  RunTagger(Enter);

  // The image: title, key help and its double frame at columns 30-48, rows 6-19.
  EXPECT_EQ(CharsOf(3, 31, 46), "DRVN .DIR Tagger");
  EXPECT_EQ(CharsOf(5, 30, 48), "[SPACE] - Tags base");
  EXPECT_EQ(CharsOf(20, 30, 48), "[ENTER]/<ESC> - End");
  EXPECT_EQ(CellAt(30, 6).ch, 0xC9);
  EXPECT_EQ(CellAt(48, 6).ch, 0xBB);
  EXPECT_EQ(CellAt(30, 19).ch, 0xC8);
  EXPECT_EQ(CellAt(48, 19).ch, 0xBC);
  for (int row = 7; row <= 18; ++row) {
    EXPECT_EQ(CellAt(30, row).ch, 0xBA) << "row " << row;
    EXPECT_EQ(CellAt(31, row), (platform::Cell{' ', 0x1F})) << "row " << row;
    EXPECT_EQ(CellAt(47, row), (platform::Cell{' ', 0x1F})) << "row " << row;
  }

  // The list inside it: columns 32-46, rows 7-18, ten names, cut to 8.
  EXPECT_EQ(CellAt(32, 7).ch, 0xDA);
  EXPECT_EQ(CellAt(46, 18).ch, 0xD9);
  EXPECT_EQ(CharsOf(8, 33, 45), "\x10  ABCDEFGH \x11");
  EXPECT_EQ(CharsOf(9, 33, 45), "   lower     ");
  EXPECT_EQ(CharsOf(17, 36, 40), "B0010");
  EXPECT_EQ(CellAt(46, 17).ch, 25) << "more bases below";

  // The rest of the screen was cleared in the console's colour.
  EXPECT_EQ(CellAt(60, 12), (platform::Cell{' ', 0x07}));
  EXPECT_EQ(CellAt(1, 25), (platform::Cell{' ', 0x07}));
}

TEST_F(BaseTaggerTest, NoBasesGiveAnEmptyListFile) {
  // A run before leaves a tag behind in the list's results.
  PutBases({"ONE"});
  RunTagger(Keys({Space, Enter}));
  ASSERT_EQ(tree_.Read("DIRS.TXT"), "ONE\r\n");

  for (std::string_view fbases : {std::string_view(), std::string_view("short of one record")}) {
    StartCase();
    tree_.Put("DATA/FBASES.DAT", fbases);
    RunTagger("x");  // a key the tagger must not wait for
    EXPECT_EQ(tree_.Read("DIRS.TXT"), "") << fbases.size();
    EXPECT_EQ(CharsOf(3, 31, 46), "DRVN .DIR Tagger");
    EXPECT_EQ(CellAt(32, 7), (platform::Cell{' ', 0x1F})) << "no list drawn";
    EXPECT_TRUE(Script.Keys().KeyWaiting()) << "no key read";
  }
}

TEST_F(BaseTaggerTest, ErrorsLeaveTheDirListFileUntouched) {
  const struct {
    const char* name;
    bool putBases;
    int count;
    std::string_view message;
  } cases[] = {
      {"no FBASES.DAT", false, 0, "Error reading FBASES.DAT"},
      {"1001 bases", true, 1001, "Cannot handle over 1000 file bases...YET!"},
  };
  for (const auto& c : cases) {
    StartCase();
    tree_.Put("DIRS.TXT", OldDirList);
    std::filesystem::remove(tree_.Host("DATA/FBASES.DAT"));
    if (c.putBases) PutBases(NumberedBases(c.count));
    const platform::RunEnd end = CatchRunEnd([&] { RunTagger(Enter); });
    EXPECT_EQ(end.exitCode, 1) << c.name;
    EXPECT_NE(PageText().find("       " + std::string(c.message)), std::string::npos) << c.name << "\n"
                                                                                      << PageText();
    EXPECT_EQ(tree_.Read("DIRS.TXT"), OldDirList) << c.name;
  }
}

TEST_F(BaseTaggerTest, ExactlyAThousandBasesCanAllBeTagged) {
  PutBases(NumberedBases(1000));
  RunTagger(Keys({Space, End, Space, Enter}));
  EXPECT_EQ(tree_.Read("DIRS.TXT"), "B0001\r\nB1000\r\n");
}

TEST_F(BaseTaggerTest, EmptyDirListNameWritesToStandardOutput) {
  settings_.dirListFile = "";
  PutBases({"ONE", "two", "THREE"});
  ::testing::internal::CaptureStdout();
  RunTagger(Keys({Down, Space, Enter}));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "two\r\n");
  EXPECT_EQ(tree_.Entries(), std::vector<std::string>{"DATA"});
}

}  // namespace
}  // namespace drvn
