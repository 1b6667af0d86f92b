// A list on a file system that is full, tried against the built program on
// a real one (a small tmpfs, mounted for the test where the system lets the
// superuser do it): a run that cannot make its temporary file for want of
// room or inodes stops with 101 and leaves the old list whole, never
// rewriting it in place; a list rewritten in place (its directory may not be
// written) is left whole when the disk has no room for the new one, and
// written whole when it has.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"
#include "support/small_file_system.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Sysop = 65534;  // the ordinary user a run is made as where the sysop's matters

const std::string PreviousList = "the list the callers saw yesterday\r\n";

// A small board whose list goes to LISTS, the mount point of the small file
// system, with a header long enough that the new list needs more of the
// disk than the old one holds.
class FullDiskBoard {
 public:
  FullDiskBoard() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\LISTS\\"));
    WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES"));
    WriteFile(dir / "RG/DATA/GAMES.DIR",
              DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, -1}}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first episode", "Id Software"}));
    WriteFile(dir / "DIRS.LST", DosLines({"GAMES"}));
    std::string header;
    for (int i = 0; i < 300; ++i) header += "|11" + std::string(60, 'h') + "\r\n";
    WriteFile(dir / "HEAD.ANS", header);
    WriteFile(dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "C:\\HEAD.ANS", "", "10", "C:\\DIRS.LST"}));
    fs::create_directories(dir / "LISTS");
  }

  ProcessResult Run(const std::vector<std::string>& prefix = {}) const {
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {DRVN_BINARY, "--drive", "C=" + dir.path(), "/CC:\\DRVN.CFG"});
    ProcessOptions options;
    options.workingDirectory = dir.path();
    options.timeoutMs = 60000;
    return RunProcess(args, options);
  }
  std::string List() const { return ReadFile(dir / "LISTS/TOPTEN.ASC"); }

  TempDir dir;
};

struct FullDiskCase {
  const char* what;
  bool runAsSysop;  // in a directory only the superuser may write, so the list is rewritten in place
  bool fillRoom;    // no block left
  bool fillInodes;  // no inode left
  int exitCode;
};

TEST(FullDisk, NeverLeavesAListCutShort) {
  const FullDiskCase cases[] = {
      {"no block and no inode left for the temporary file", false, true, true, 101},
      {"no inode left for the temporary file, room enough for the list", false, false, true, 101},
      {"rewritten in place, with no room for the longer list", true, true, false, 101},
      {"rewritten in place, with room for it", true, false, false, 0},
  };
  for (const FullDiskCase& c : cases) {
    SCOPED_TRACE(c.what);
    FullDiskBoard board;
    std::vector<std::string> asSysop;
    if (c.runAsSysop) {
      if (geteuid() != 0 || !Exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "cannot run as an ordinary user here";
      asSysop = {"/usr/bin/setpriv", "--reuid=" + std::to_string(Sysop), "--regid=" + std::to_string(Sysop),
                 "--clear-groups"};
      for (const auto& entry : fs::recursive_directory_iterator(board.dir.path())) {
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
      }
      fs::permissions(board.dir.path(), fs::perms(0755));
    }
    const SmallFileSystem disk(board.dir / "LISTS", 64 * 1024, 32, c.runAsSysop ? "0555" : "0755");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    WriteFile(board.dir / "LISTS/TOPTEN.ASC", PreviousList);
    if (c.runAsSysop) {
      ASSERT_EQ(chown((board.dir / "LISTS/TOPTEN.ASC").c_str(), Sysop, Sysop), 0);
    }
    if (c.fillRoom) {
      ASSERT_TRUE(disk.FillRoom());
    }
    if (c.fillInodes) {
      ASSERT_GT(disk.FillInodes(), 0);
    }
    const std::vector<std::string> before = Listing(board.dir / "LISTS");

    const auto result = board.Run(asSysop);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    EXPECT_EQ(Listing(board.dir / "LISTS"), before) << "no temporary file left, no other file made";
    const std::string where = "C:\\LISTS\\TOPTEN.ASC (" + board.dir.path() + "/LISTS/TOPTEN.ASC): ";
    if (c.exitCode == 0) {
      EXPECT_EQ(board.List().rfind(std::string("|11") + std::string(60, 'h') + "\r\n", 0), 0u)
          << board.List();
      EXPECT_NE(board.List().find("DOOM.ZIP"), std::string::npos) << board.List();
      EXPECT_NE(result.err.find("rewritten in place"), std::string::npos) << result.err;
      continue;
    }
    EXPECT_EQ(board.List(), PreviousList) << "the old list whole";
    EXPECT_NE(result.out.find("Runtime error 101: disk write error (C:\\LISTS\\TOPTEN.ASC)"),
              std::string::npos)
        << result.out;
    const std::string why = c.runAsSysop ? "no room on the disk for its new text, so it is left as it was"
                                         : "no temporary file can be made beside it";
    EXPECT_NE(result.err.find(where + why + ": No space left on device"), std::string::npos) << result.err;
    // Rewritten in place, the line that says so comes first; no temporary
    // file made is never a reason to write in place.
    EXPECT_EQ(result.err.find("rewritten in place") != std::string::npos, c.runAsSysop) << result.err;
  }
}

}  // namespace
}  // namespace drvn::testing
