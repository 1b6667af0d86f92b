// The base tagger on the shared small board held in memory, drive C: being
// its directory /C: FBASES.DAT rebuilt record by record where a case needs
// other bases, the sysop's keys scripted, and the DIR list file it leaves (or
// the error report that stops it).
#include "tagger/base_tagger.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"
#include "console/video.h"
#include "dosfiles/dos_error.h"
#include "dosfiles/dos_name.h"
#include "support/key_script.h"
#include "support/memory_board.h"
#include "support/memory_disk.h"
#include "tagger/pick_list.h"
#include "terminal/keyboard.h"
#include "terminal/presenter.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

// The keys the cases type, read as a terminal would send them.
testing::ScriptedKeyboard Script;

using testing::MemoryDisk;

constexpr std::string_view Down = "\x1b[B";
constexpr std::string_view Home = "\x1b[H";
constexpr std::string_view End = "\x1b[F";
constexpr std::string_view Space = " ";
constexpr std::string_view Enter = "\r";
constexpr std::string_view Esc = "\x1b";

// FBASES.DAT of these bases, with a decoy text where each base's long name
// lies (at 0) beside its .DIR name.
std::string BaseFileBytes(const std::vector<std::string>& dirNames) {
  std::string bytes;
  for (const std::string& name : dirNames) {
    std::string record = testing::BaseRecordBytes(name);
    testing::PutCounted(record, 0, "Decoy Base Name");
    bytes += record;
  }
  return bytes;
}

// Base names B0001, B0002, ...
std::vector<std::string> NumberedBases(int count) { return testing::NumberedNames("B", count); }
using testing::Keys;

// The DIR list file the board holds from a run before.
const std::string OldDirList = testing::DosLines({"GAMES", "UTILS"});

// The disk, the drive map and the board one case works on.
struct TaggerBoard {
  testing::MemoryDrive drive{"/C"};
  testing::MemoryBoard layout = testing::PutBoard(drive.disk, "/C");
};

// A presenter that only says whether it draws frames while the run goes on.
class StubPresenter final : public platform::Presenter {
 public:
  explicit StubPresenter(bool showsFrames) : showsFrames_(showsFrames) {}
  void Show(const platform::TextPage&) override {}
  void Finish(const platform::TextPage&, std::string_view) override {}
  bool ShowsFrames() const override { return showsFrames_; }

 private:
  bool showsFrames_;
};

class BaseTaggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCase();
    dirListFile_ = board_->layout.dirListName;
    config_.dataDir = std::string_view(board_->layout.dataDir);
  }
  void TearDown() override {
    platform::SetPresenter(nullptr);
    Script.Reset();
  }

  // A fresh console, keyboard, pick list and board.
  void StartCase() {
    platform::ResetConsole();
    Script.Reset();
    InitVideo();
    InitInput(Script.Keys());
    InitScreenInfo();
    pickList_ = PickList{};
    InitPickList(pickList_);
    board_ = std::make_unique<TaggerBoard>();
  }

  MemoryDisk& Disk() const { return board_->drive.disk; }
  const std::string& BasesPath() const { return board_->layout.basesPath; }
  const std::string& DirListPath() const { return board_->layout.dirListPath; }

  void PutBases(const std::vector<std::string>& dirNames) const {
    Disk().Put(BasesPath(), BaseFileBytes(dirNames));
  }

  PickListResult RunTagger(std::string_view keys) {
    Script.Feed(keys);
    const drvn::Board bbs(board_->drive.files, config_);
    return RunBaseTagger(board_->drive.files, Script.Keys(), pickList_, dirListFile_, bbs, diagnostics_);
  }

  static platform::RunEnd CatchRunEnd(const std::function<void()>& action) {
    try {
      action();
    } catch (const platform::RunEnd& end) {
      return end;
    }
    ADD_FAILURE() << "the run did not end";
    return platform::RunEnd{-1, {}, {}, {}};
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

  std::unique_ptr<TaggerBoard> board_;
  PickList pickList_;
  platform::Diagnostics diagnostics_;
  std::string dirListFile_;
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
      {"tagged last first", three, Keys({End, Space, Home, Space, Enter}), "ONE\r\nTHREE\r\n"},
      {"ended with Esc", three, Keys({Space, Down, Space}), "ONE\r\ntwo\r\n"},
      {"long name cut to 8", {"ABCDEFGHIJKL", "x"}, Keys({Space, Enter}), "ABCDEFGH\r\n"},
      {"empty name", {"ONE", "", "TWO"}, Keys({Down, Space, Enter}), "\r\n"},
      {"lower case kept", {"lower", "MiXed"}, Keys({Space, Down, Space, Enter}), "lower\r\nMiXed\r\n"},
  };
  for (const auto& c : cases) {
    StartCase();
    PutBases(c.bases);
    const std::vector<std::string> paths = Disk().Paths();
    RunTagger(c.keys);
    EXPECT_EQ(Disk().Bytes(DirListPath()), c.bytes) << c.name;
    EXPECT_EQ(Disk().Paths(), paths) << c.name << ": no stray file";
    EXPECT_EQ(Disk().StandardOutputBytes(), "") << c.name;
  }
}

TEST_F(BaseTaggerTest, DrawsTheTaggerScreenAroundTheList) {
  platform::Page().cells.fill(platform::Cell{'#', 0x4E});
  std::vector<std::string> bases = NumberedBases(12);
  bases[0] = "ABCDEFGHIJKL";
  bases[1] = "lower";
  PutBases(bases);
  RunTagger(Keys({End, Space, Home, Enter}));  // the tagged base out of sight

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

// Nothing tagged, or nothing to tag, must not replace the sysop's DIR list
// with an empty one (and then publish an empty list): the run ends with the
// error report and every file stays as it was.
TEST_F(BaseTaggerTest, NothingTaggedEndsWithTheErrorReportAndKeepsTheDirList) {
  const struct {
    const char* name;
    std::string_view fbases;  // empty: three bases
    std::string keys;
  } cases[] = {
      {"Enter at once", {}, Keys({Enter})},
      {"Esc at once", {}, Keys({Esc})},
      {"tagged and untagged again", {}, Keys({Space, Space, Enter})},
      {"the script ran dry", {}, ""},
      {"no bases", "", "x"},
      {"FBASES.DAT short of one record", "short of one record", "x"},
  };
  for (const auto& c : cases) {
    StartCase();
    if (c.fbases.data() == nullptr) {
      PutBases({"ONE", "two", "THREE"});
    } else {
      Disk().Put(BasesPath(), c.fbases);
    }
    Disk().Put(DirListPath(), "BEFORE\r\n");
    const std::vector<std::string> paths = Disk().Paths();
    const platform::RunEnd end = CatchRunEnd([&] { RunTagger(c.keys); });
    EXPECT_EQ(end.exitCode, 1) << c.name;
    EXPECT_EQ(CharsOf(7, 1, 33), "       No file bases were tagged.") << c.name;
    EXPECT_NE(end.diagnostic, "") << c.name;
    EXPECT_EQ(Disk().Bytes(DirListPath()), "BEFORE\r\n") << c.name;
    EXPECT_EQ(Disk().Paths(), paths) << c.name << ": no stray file";
    if (c.fbases.data() != nullptr) {
      EXPECT_TRUE(Script.Keys().KeyWaiting()) << c.name << ": no key read";
    }
  }
}

TEST_F(BaseTaggerTest, ErrorsLeaveTheDirListFileUntouched) {
  const struct {
    const char* name;
    int count;  // bases in FBASES.DAT; -1 for no file
    void (*fault)(MemoryDisk&, const testing::MemoryBoard&);
    int exitCode;
    std::string_view message;  // the error report's; empty for the I/O-error stop
  } cases[] = {
      {"no FBASES.DAT", -1, nullptr, 1, "Error reading FBASES.DAT"},
      {"FBASES.DAT refused", 3,
       [](MemoryDisk& disk, const testing::MemoryBoard& board) {
         disk.Fail(MemoryDisk::Operation::Open, board.basesPath, platform::DosError::AccessDenied);
       },
       1, "Error reading FBASES.DAT"},
      {"1001 bases", 1001, nullptr, 1, "Cannot handle over 1000 file bases...YET!"},
      // The names are written beside the old file, which is replaced only
      // when the new one is complete.
      {"disk full", 3, [](MemoryDisk& disk, const testing::MemoryBoard&) { disk.LimitWrites(0); },
       platform::DosError::DiskWriteError, ""},
      {"close refused", 3,
       [](MemoryDisk& disk, const testing::MemoryBoard&) {
         disk.Fail(MemoryDisk::Operation::Close, "", platform::DosError::DiskWriteError);
       },
       platform::DosError::DiskWriteError, ""},
  };
  for (const auto& c : cases) {
    StartCase();
    if (c.count >= 0) {
      PutBases(NumberedBases(c.count));
    } else {
      Disk().Remove(BasesPath());
    }
    if (c.fault != nullptr) c.fault(Disk(), board_->layout);
    const std::vector<std::string> paths = Disk().Paths();
    const platform::RunEnd end = CatchRunEnd([&] { RunTagger(Keys({Space, Enter})); });
    EXPECT_EQ(end.exitCode, c.exitCode) << c.name;
    if (!c.message.empty()) {
      EXPECT_NE(PageText().find("       " + std::string(c.message)), std::string::npos) << c.name << "\n"
                                                                                        << PageText();
    }
    EXPECT_EQ(Disk().Bytes(DirListPath()), OldDirList) << c.name;
    EXPECT_EQ(Disk().Paths(), paths) << c.name << ": no temporary file left";
  }
}

TEST_F(BaseTaggerTest, ExactlyAThousandBasesCanAllBeTagged) {
  PutBases(NumberedBases(1000));
  const PickListResult result = RunTagger(Keys({Space, End, Space, Enter}));
  EXPECT_EQ(Disk().Bytes(DirListPath()), "B0001\r\nB1000\r\n");
  EXPECT_TRUE(result.tagged[1000]);
  EXPECT_EQ(result.chosenItem, 1000);
  EXPECT_EQ(pickList_.currentItem, 1000) << "the caller's list was used";
}

TEST_F(BaseTaggerTest, EmptyDirListNameWritesToStandardOutput) {
  // Standard output is the screen only when the presenter draws frames: then
  // the names go onto the page, as DOS wrote them to the console.
  const struct {
    const char* name;
    bool presenter;
    bool showsFrames;
  } cases[] = {
      {"no presenter", false, false},
      {"plain presenter", true, false},
      {"framing presenter", true, true},
  };
  for (const auto& c : cases) {
    StartCase();
    dirListFile_ = "";
    StubPresenter presenter(c.showsFrames);
    platform::SetPresenter(c.presenter ? &presenter : nullptr);
    PutBases({"ONE", "two", "THREE"});
    const std::vector<std::string> paths = Disk().Paths();
    RunTagger(Keys({Down, Space, Down, Space, Enter}));
    platform::SetPresenter(nullptr);
    const bool onPage = c.presenter && c.showsFrames;
    EXPECT_EQ(Disk().StandardOutputBytes(), onPage ? "" : "two\r\nTHREE\r\n") << c.name;
    // The tagger screen leaves the cursor at the top-left cell.
    EXPECT_EQ(CharsOf(1, 1, 6), onPage ? "two   " : "      ") << c.name << "\n" << PageText();
    EXPECT_EQ(CharsOf(2, 1, 6), onPage ? "THREE " : "      ") << c.name << "\n" << PageText();
    EXPECT_EQ(Disk().Paths(), paths) << c.name;
    EXPECT_EQ(Disk().Bytes(DirListPath()), OldDirList) << c.name << ": the DIR list file is not written";
  }
}

}  // namespace
}  // namespace drvn
