// DOS text files written with CR LF line ends, in place or through a
// temporary file renamed over the target at Close. The writer's own logic
// runs on a disk in memory; what only the host's disk can show (links,
// permissions, a full device, the file-size limit, the pending temporary
// files) runs in a scratch directory.
#include "dosfiles/text_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dosfiles/dos_error.h"
#include "host/posix/host_disk.h"
#include "host/posix/pending_files.h"
#include "support/dos_file_fixture.h"
#include "support/memory_disk.h"
#include "terminal/run_end.h"

namespace drvn::platform {
namespace {

using drvn::testing::CatchRunEnd;
using drvn::testing::MemoryDisk;
using drvn::testing::ScratchTree;
using Paths = std::vector<std::string>;

class TextWriterTest : public ::testing::Test {
 protected:
  drvn::testing::MemoryDrive drive_;
  MemoryDisk& disk_ = drive_.disk;
  const DosFiles& files_ = drive_.files;
};

TEST_F(TextWriterTest, WrittenLinesEndInCrLf) {
  for (bool replaceWhenDone : {false, true}) {
    SCOPED_TRACE(replaceWhenDone);
    TextWriter writer;
    writer.Create(files_, "C:\\OUT.ASC", replaceWhenDone);
    writer.Write("|11");
    writer.WriteLine("GAME.ZIP");
    writer.WriteLine("");
    writer.Write("\xC4\xC4");
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(disk_.Bytes("/bbs/OUT.ASC"), "|11GAME.ZIP\r\n\r\n\xC4\xC4");
    EXPECT_EQ(disk_.OpenFiles(), 0u);
  }
}

TEST_F(TextWriterTest, MuchWrittenTextArrivesWhole) {
  for (bool replaceWhenDone : {false, true}) {
    SCOPED_TRACE(replaceWhenDone);
    std::string expected;
    TextWriter writer;
    writer.Create(files_, "C:\\BIG.ASC", replaceWhenDone);
    for (int i = 0; i < 5000; ++i) {
      const std::string line = "line " + std::to_string(i);
      writer.WriteLine(line);
      expected += line + "\r\n";
    }
    const std::string block(100000, 'b');  // more than is buffered, in one piece
    writer.Write(block);
    expected += block;
    writer.WriteLine("end");
    expected += "end\r\n";
    writer.Close();
    EXPECT_EQ(disk_.Bytes("/bbs/BIG.ASC"), expected);
  }
}

TEST_F(TextWriterTest, CreatingEmptiesAnExistingFile) {
  disk_.Put("/bbs/OUT.ASC", "old content that is longer\r\n");
  TextWriter writer;
  writer.Create(files_, "c:\\out.asc", false);
  writer.WriteLine("new");
  writer.Close();
  EXPECT_EQ(disk_.Bytes("/bbs/OUT.ASC"), "new\r\n");
  EXPECT_EQ(disk_.Paths(), Paths{"/bbs/OUT.ASC"});
}

TEST_F(TextWriterTest, AReplacedFileKeepsItsOldContentUntilClose) {
  disk_.Put("/bbs/MISC/DIRS.LST", "OLD\r\n");
  TextWriter writer;
  writer.Create(files_, "C:\\misc\\dirs.lst", true);
  writer.WriteLine("GAMES");
  writer.WriteLine(std::string(70000, 'u'));  // more than is buffered
  EXPECT_EQ(disk_.Bytes("/bbs/MISC/DIRS.LST"), "OLD\r\n");
  const Paths during = disk_.Paths();
  ASSERT_EQ(during.size(), 2u) << "the new text waits in a temporary file";
  EXPECT_EQ(during[1].rfind("/bbs/MISC/", 0), 0u) << during[1] << " lies beside its target";
  writer.Close();
  EXPECT_EQ(disk_.Bytes("/bbs/MISC/DIRS.LST"), "GAMES\r\n" + std::string(70000, 'u') + "\r\n");
  EXPECT_EQ(disk_.Paths(), Paths{"/bbs/MISC/DIRS.LST"});
}

TEST_F(TextWriterTest, ARunEndingBeforeCloseLeavesTheOldFileAndNoTemporary) {
  disk_.Put("/bbs/DIRS.LST", "OLD\r\n");
  // An exception through the writer's scope.
  const RunEnd end = CatchRunEnd([&] {
    TextWriter writer;
    writer.Create(files_, "C:\\DIRS.LST", true);
    writer.WriteLine(std::string(70000, 'n'));
    IoErrorStop(100, "C:\\FBASES.DAT");
  });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(disk_.Bytes("/bbs/DIRS.LST"), "OLD\r\n");
  EXPECT_EQ(disk_.Paths(), Paths{"/bbs/DIRS.LST"});

  // A file that did not exist before is not made either.
  {
    TextWriter writer;
    writer.Create(files_, "C:\\NEW.LST", true);
    writer.WriteLine("GAMES");
  }
  EXPECT_EQ(disk_.Paths(), Paths{"/bbs/DIRS.LST"});
  EXPECT_EQ(disk_.Written().count("/bbs/NEW.LST"), 0u);
  EXPECT_EQ(disk_.OpenFiles(), 0u);
}

TEST_F(TextWriterTest, CreatingAgainDropsTheUnfinishedFile) {
  disk_.Put("/bbs/FIRST.LST", "OLD\r\n");
  TextWriter writer;
  writer.Create(files_, "C:\\FIRST.LST", true);
  writer.WriteLine("never put in place");
  writer.Create(files_, "C:\\SECOND.LST", true);
  writer.WriteLine("SECOND");
  writer.Close();
  EXPECT_EQ(disk_.Bytes("/bbs/FIRST.LST"), "OLD\r\n");
  EXPECT_EQ(disk_.Written().count("/bbs/FIRST.LST"), 0u) << "the first file is never renamed into place";
  EXPECT_EQ(disk_.Bytes("/bbs/SECOND.LST"), "SECOND\r\n");
  EXPECT_EQ(disk_.Paths(), (Paths{"/bbs/FIRST.LST", "/bbs/SECOND.LST"}));
  EXPECT_EQ(disk_.OpenFiles(), 0u);
}

TEST_F(TextWriterTest, CreateFailuresStopTheRunWithDosNumbers) {
  disk_.MakeDirectory("/bbs/MISC");
  disk_.Put("/bbs/RO.ASC", "OLD");
  disk_.MakeReadOnly("/bbs/RO.ASC");
  struct Case {
    const char* dosName;
    int error;
  };
  const Case cases[] = {
      {"C:\\NODIR\\TOP10.ASC", 3}, {"C:\\MISC", 5},      {"C:\\MISC\\", 5},
      {"C:\\RO.ASC", 5},           {"Q:\\TOP10.ASC", 3},
  };
  for (bool replaceWhenDone : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.dosName) + (replaceWhenDone ? " replacing" : " in place"));
      TextWriter writer;
      const RunEnd end = CatchRunEnd([&] { writer.Create(files_, c.dosName, replaceWhenDone); });
      EXPECT_EQ(end.exitCode, c.error);
      EXPECT_NE(end.runtimeErrorLine.find(c.dosName), std::string::npos) << end.runtimeErrorLine;
      EXPECT_FALSE(writer.IsOpen());
    }
  }
  EXPECT_EQ(disk_.Paths(), Paths{"/bbs/RO.ASC"});
  EXPECT_EQ(disk_.Bytes("/bbs/RO.ASC"), "OLD");
}

TEST_F(TextWriterTest, AFailingCloseOrRenameLeavesTheOldFileAndNoTemporary) {
  struct Case {
    MemoryDisk::Operation operation;
    const char* path;  // "" fails it on every path
    int error;
  };
  const Case cases[] = {
      {MemoryDisk::Operation::Close, "", 101},
      {MemoryDisk::Operation::Rename, "/bbs/TOP10.ASC", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    drvn::testing::MemoryDrive drive;
    drive.disk.Put("/bbs/TOP10.ASC", "OLD\r\n");
    drive.disk.Fail(c.operation, c.path, c.error);
    TextWriter writer;
    writer.Create(drive.files, "C:\\TOP10.ASC", true);
    writer.WriteLine("NEW");
    const RunEnd end = CatchRunEnd([&] { writer.Close(); });
    EXPECT_EQ(end.exitCode, c.error);
    EXPECT_NE(end.runtimeErrorLine.find("(C:\\TOP10.ASC)"), std::string::npos) << end.runtimeErrorLine;
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(drive.disk.Bytes("/bbs/TOP10.ASC"), "OLD\r\n");
    EXPECT_EQ(drive.disk.Paths(), Paths{"/bbs/TOP10.ASC"});
    EXPECT_EQ(drive.disk.OpenFiles(), 0u);
  }
}

TEST_F(TextWriterTest, AHostPathIsTakenAsItIsAndReplacedOnlyWhenComplete) {
  // A "\\" is part of the name, and a file that differs only in case is
  // another file: neither goes through the DOS name rules.
  disk_.MakeDirectory("/www");
  disk_.Put("/www/TOP.HTML", "another file");
  disk_.Put("/www/a\\top.html", "old page");
  TextWriter writer;
  writer.CreateHostFile(disk_, "/www/a\\top.html", /*replaceWhenDone=*/true);
  writer.Write("<p>");
  EXPECT_EQ(disk_.Bytes("/www/a\\top.html"), "old page");
  writer.Close();
  EXPECT_EQ(disk_.Bytes("/www/a\\top.html"), "<p>");
  WriteHostFile(disk_, "/www/top.html", "new page");
  EXPECT_EQ(disk_.Bytes("/www/top.html"), "new page");
  EXPECT_EQ(disk_.Bytes("/www/TOP.HTML"), "another file");
  EXPECT_EQ(disk_.OpenFiles(), 0u);

  // A refused rename stops the run naming the host path, the old file whole.
  disk_.Fail(MemoryDisk::Operation::Rename, "/www/top.html", DosError::AccessDenied);
  const Paths before = disk_.Paths();
  const RunEnd end = CatchRunEnd([&] { WriteHostFile(disk_, "/www/top.html", "newer page"); });
  EXPECT_EQ(end.exitCode, DosError::AccessDenied);
  EXPECT_EQ(end.runtimeErrorLine, "Runtime error 5: access denied (/www/top.html)");
  EXPECT_EQ(end.diagnostic, "/www/top.html (/www/top.html): failure injected by the test");
  EXPECT_EQ(disk_.Bytes("/www/top.html"), "new page");
  EXPECT_EQ(disk_.Paths(), before);
}

// Where the new file goes, by what the disk says of the target and of the
// temporary file beside it.
TEST_F(TextWriterTest, ATemporaryFileOrTheTargetInPlaceUnderTheLockOrNothing) {
  struct Case {
    const char* what;
    bool replaceWhenDone;
    bool targetExists;
    MemoryDisk::Operation fails;
    int error;     // 0: nothing fails
    int exitCode;  // 0: the file is written
    bool inPlace;  // written in place, under the lock
  };
  const Case cases[] = {
      {"replaced through a temporary file", true, true, MemoryDisk::Operation::CreateTemporary, 0, 0, false},
      {"the directory refuses a new file: in place", true, true, MemoryDisk::Operation::CreateTemporary,
       DosError::AccessDenied, 0, true},
      {"the directory refuses, and there is no file to rewrite", true, false,
       MemoryDisk::Operation::CreateTemporary, DosError::AccessDenied, 5, false},
      {"every temporary name taken: no reason to write in place", true, true,
       MemoryDisk::Operation::CreateTemporary, DosError::FileExists, 5, false},
      {"no room for a temporary file (a full disk or quota): the old file whole", true, true,
       MemoryDisk::Operation::CreateTemporary, DosError::DiskWriteError, 101, false},
      {"no descriptor left for a temporary file: the old file whole", true, true,
       MemoryDisk::Operation::CreateTemporary, DosError::TooManyOpenFiles, 4, false},
      {"no room for a new file, and no old one", true, false, MemoryDisk::Operation::CreateTemporary,
       DosError::DiskWriteError, 101, false},
      {"a link the disk will not follow", true, true, MemoryDisk::Operation::FollowLink,
       DosError::AccessDenied, 5, false},
      {"a link the disk will not follow, in place", false, true, MemoryDisk::Operation::FollowLink,
       DosError::AccessDenied, 5, false},
      {"written in place as asked, under the lock", false, true, MemoryDisk::Operation::CreateTemporary, 0, 0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drvn::testing::MemoryDrive drive;
    if (c.targetExists) drive.disk.Put("/bbs/TOP10.ASC", "OLD\r\n");
    if (c.error != 0) drive.disk.Fail(c.fails, "/bbs/TOP10.ASC", c.error, "the disk's reason");
    TextWriter writer;
    const auto write = [&] {
      writer.Create(drive.files, "C:\\TOP10.ASC", c.replaceWhenDone);
      writer.WriteLine("NEW");
      writer.Close();
    };
    if (c.exitCode == 0) {
      write();
      EXPECT_EQ(drive.disk.Bytes("/bbs/TOP10.ASC"), "NEW\r\n");
    } else {
      const RunEnd end = CatchRunEnd(write);
      EXPECT_EQ(end.exitCode, c.exitCode);
      EXPECT_EQ(end.runtimeErrorLine, "Runtime error " + std::to_string(c.exitCode) + ": " +
                                          DosErrorMeaning(c.exitCode) + " (C:\\TOP10.ASC)");
      const std::string making = c.fails == MemoryDisk::Operation::CreateTemporary
                                     ? "no temporary file can be made beside it: "
                                     : "";
      EXPECT_EQ(end.diagnostic, "C:\\TOP10.ASC (/bbs/TOP10.ASC): " + making + "the disk's reason");
      EXPECT_EQ(drive.disk.Bytes("/bbs/TOP10.ASC"), c.targetExists ? "OLD\r\n" : "");
    }
    EXPECT_EQ(writer.WritesInPlace(), c.inPlace && c.replaceWhenDone);
    EXPECT_EQ(drive.disk.Rewritten().count("/bbs/TOP10.ASC"), c.inPlace ? 1u : 0u);
    EXPECT_EQ(drive.disk.Paths().size(), c.targetExists || c.exitCode == 0 ? 1u : 0u) << "no stray file";
    EXPECT_EQ(drive.disk.OpenFiles(), 0u);
  }
}

// Rewritten in place (the directory refuses a temporary file, or in place
// as asked), the file keeps its old bytes until Close, which writes the new
// text over them and cuts the file to its length.
TEST_F(TextWriterTest, InPlaceTheOldFileStaysWholeUntilTheNewIsAllInHand) {
  struct Case {
    const char* what;
    std::string old;
    std::string written;
  };
  const Case cases[] = {
      {"a shorter list", "the list of the run before, long\r\n", "new\r\n"},
      {"a longer list", "old\r\n", "the list of this run, longer than the old\r\n"},
      {"more than is buffered", "old\r\n", std::string(70000, 'n') + "\r\n"},
      {"an empty list", "old\r\n", ""},
  };
  for (const bool asked : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (asked ? ", in place as asked" : ", its directory refusing"));
      drvn::testing::MemoryDrive drive;
      drive.disk.Put("/bbs/TOP10.ASC", c.old);
      if (!asked)
        drive.disk.Fail(MemoryDisk::Operation::CreateTemporary, "/bbs/TOP10.ASC", DosError::AccessDenied);
      TextWriter writer;
      writer.Create(drive.files, "C:\\TOP10.ASC", /*replaceWhenDone=*/!asked);
      EXPECT_EQ(writer.WritesInPlace(), !asked);
      writer.Write(c.written);
      EXPECT_EQ(drive.disk.Bytes("/bbs/TOP10.ASC"), c.old) << "nothing written over before Close";
      writer.Close();
      EXPECT_EQ(drive.disk.Bytes("/bbs/TOP10.ASC"), c.written);
      EXPECT_EQ(drive.disk.Rewritten().count("/bbs/TOP10.ASC"), 1u);
      EXPECT_EQ(drive.disk.Paths(), Paths{"/bbs/TOP10.ASC"});
      EXPECT_EQ(drive.disk.OpenFiles(), 0u);
    }
  }
}

// Rewritten in place, a list is never emptied for a new one that cannot be
// written whole: with no room on the disk for the new text nothing is
// written (101), and a run that ends before Close leaves the old file too.
TEST_F(TextWriterTest, InPlaceNoRoomForTheNewTextLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    std::function<void(MemoryDisk&)> change;
    bool endsBeforeClose;
    int exitCode;
    const char* runtimeErrorLine;
    std::string diagnostic;
  };
  const std::string noRoom =
      "C:\\TOP10.ASC (/bbs/TOP10.ASC): no room on the disk for its new text, so it is left as it was: ";
  const Case cases[] = {
      {"a full disk", [](MemoryDisk& disk) { disk.LimitWrites(1000); }, false, 101,
       "Runtime error 101: disk write error (C:\\TOP10.ASC)", noRoom + "disk full"},
      {"a full quota",
       [](MemoryDisk& disk) {
         disk.Fail(MemoryDisk::Operation::Reserve, "/bbs/TOP10.ASC", DosError::DiskWriteError,
                   "Disk quota exceeded");
       },
       false, 101, "Runtime error 101: disk write error (C:\\TOP10.ASC)", noRoom + "Disk quota exceeded"},
      {"a run ending before Close", [](MemoryDisk&) {}, true, 100,
       "Runtime error 100: read past the end of a file (C:\\FBASES.DAT)", ""},
  };
  const std::string old = "the list of the run before\r\n";
  for (const bool asked : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (asked ? ", in place as asked" : ", its directory refusing"));
      drvn::testing::MemoryDrive drive;
      drive.disk.Put("/bbs/TOP10.ASC", old);
      if (!asked)
        drive.disk.Fail(MemoryDisk::Operation::CreateTemporary, "/bbs/TOP10.ASC", DosError::AccessDenied);
      c.change(drive.disk);
      const RunEnd end = CatchRunEnd([&] {
        TextWriter writer;
        writer.Create(drive.files, "C:\\TOP10.ASC", /*replaceWhenDone=*/!asked);
        writer.WriteLine(std::string(2000, 'x'));
        if (c.endsBeforeClose) IoErrorStop(DosError::ReadPastEnd, "C:\\FBASES.DAT");
        writer.Close();
      });
      EXPECT_EQ(end.exitCode, c.exitCode);
      EXPECT_EQ(end.runtimeErrorLine, c.runtimeErrorLine);
      EXPECT_EQ(end.diagnostic, c.diagnostic);
      EXPECT_EQ(drive.disk.Bytes("/bbs/TOP10.ASC"), old);
      EXPECT_EQ(drive.disk.Rewritten().count("/bbs/TOP10.ASC"), 1u) << "it was to be rewritten in place";
      EXPECT_EQ(drive.disk.Paths(), Paths{"/bbs/TOP10.ASC"});
      EXPECT_EQ(drive.disk.OpenFiles(), 0u);
    }
  }
}

TEST_F(TextWriterTest, KeepsACopyOfWhatIsWrittenWhenAsked) {
  TextWriter writer;
  writer.KeepCopy();
  writer.Create(files_, "C:\\OUT.ASC", /*replaceWhenDone=*/true);
  writer.WriteLine("|11one");
  writer.Write(std::string(70000, 'x'));  // past the write buffer, written straight through
  writer.Close();
  EXPECT_EQ(writer.Copy(), "|11one\r\n" + std::string(70000, 'x'));
  EXPECT_EQ(writer.Copy(), disk_.Bytes("/bbs/OUT.ASC"));
}

TEST_F(TextWriterTest, AWriteTheDiskRefusesIsADiskWriteError) {
  struct Case {
    const char* what;
    std::size_t length;  // of the one line written
    bool failsAtClose;   // the line waits in the buffer until Close
  };
  const Case cases[] = {
      {"buffered text written at Close", 2000, true},
      {"text too long for the buffer, written at once", 70000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drvn::testing::MemoryDrive drive;
    drive.disk.Put("/bbs/TOP10.ASC", "OLD\r\n");
    drive.disk.LimitWrites(1000);
    bool reachedClose = false;
    const RunEnd end = CatchRunEnd([&] {
      TextWriter writer;
      writer.Create(drive.files, "C:\\TOP10.ASC", true);
      writer.WriteLine(std::string(c.length, 'x'));
      reachedClose = true;
      writer.Close();
    });
    EXPECT_EQ(reachedClose, c.failsAtClose);
    EXPECT_EQ(end.exitCode, DosError::DiskWriteError);
    EXPECT_EQ(end.runtimeErrorLine, "Runtime error 101: disk write error (C:\\TOP10.ASC)");
    EXPECT_EQ(drive.disk.Bytes("/bbs/TOP10.ASC"), "OLD\r\n");
    EXPECT_EQ(drive.disk.Paths(), Paths{"/bbs/TOP10.ASC"});
    EXPECT_EQ(drive.disk.OpenFiles(), 0u);
  }
}

TEST_F(TextWriterTest, WritingToAClosedWriterStopsTheRun) {
  TextWriter writer;
  writer.Create(files_, "C:\\OUT.ASC", false);
  writer.Close();
  const RunEnd end = CatchRunEnd([&] { writer.WriteLine("late"); });
  EXPECT_EQ(end.exitCode, DosError::FileNotOpen);
  EXPECT_EQ(end.runtimeErrorLine, "Runtime error 103 (C:\\OUT.ASC)");
  writer.Close();  // closing twice is no error
}

TEST_F(TextWriterTest, StandardOutputIsWrittenWithTheSameLineEnds) {
  TextWriter writer;
  writer.UseStandardOutput(files_, /*toConsole=*/false);
  writer.WriteLine("GAMES");
  writer.Write("UTILS");
  EXPECT_EQ(disk_.StandardOutputBytes(), "") << "buffered until Close";
  writer.Close();
  EXPECT_EQ(disk_.StandardOutputBytes(), "GAMES\r\nUTILS");
  EXPECT_TRUE(disk_.Paths().empty());
}

// ---- on the host's disk ----

class TextWriterOnHostTest : public ::testing::Test {
 protected:
  TextWriterOnHostTest() { drives_.Map('C', tree_.path()); }

  ScratchTree tree_;
  posix::HostDisk disk_;
  DriveMap drives_;
  DosFiles files_{disk_, drives_};
};

TEST_F(TextWriterOnHostTest, AReplacedFileKeepsItsPermissionsAndLinks) {
  tree_.Put("REAL.ASC", "OLD\r\n");
  ASSERT_EQ(chmod(tree_.Host("REAL.ASC").c_str(), 0640), 0);
  ASSERT_EQ(symlink("REAL.ASC", tree_.Host("LINK.ASC").c_str()), 0);
  TextWriter writer;
  writer.Create(files_, "C:\\LINK.ASC", true);
  writer.WriteLine("NEW");
  writer.Close();
  struct stat link;
  ASSERT_EQ(lstat(tree_.Host("LINK.ASC").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link is written through, not replaced";
  EXPECT_EQ(tree_.Read("REAL.ASC"), "NEW\r\n");
  struct stat real;
  ASSERT_EQ(stat(tree_.Host("REAL.ASC").c_str(), &real), 0);
  EXPECT_EQ(real.st_mode & 0777, 0640u);
  EXPECT_EQ(tree_.Entries(), (Paths{"LINK.ASC", "REAL.ASC"}));
}

// A file at the list's name in a directory others may write (mode 1777):
// the new file is the running user's unless the old one's owner is to be
// trusted (the running user, the directory's owner), so that whoever
// planted a file there open to all cannot edit the lists that follow.
// Files of other users are made by the superuser only.
TEST_F(TextWriterOnHostTest, AReplacedFileKeepsItsOwnerOnlyFromATrustedOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make a file of another user's";
  constexpr uid_t Other = 65534;
  const uid_t self = geteuid();
  const gid_t group = getegid();
  struct Case {
    const char* what;
    uid_t directoryOwner;
    uid_t fileOwner;
    mode_t fileMode;
    uid_t owner;  // of the new file
    gid_t ownerGroup;
    mode_t mode;
  };
  const Case cases[] = {
      {"another user's file in the running user's directory", self, Other, 0666, self, group, 0644},
      {"another user's file, set-ID bits and all", self, Other, 06777, self, group, 0755},
      {"the directory owner's file", Other, Other, 0666, Other, Other, 0666},
      {"the running user's file in another's directory", Other, self, 0666, self, group, 0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchTree tree;
    tree.MakeDir("SHARED");
    const std::string list = tree.Host("SHARED/TOP10.ASC");
    ASSERT_EQ(chown(tree.Host("SHARED").c_str(), c.directoryOwner, c.directoryOwner), 0);
    ASSERT_EQ(chmod(tree.Host("SHARED").c_str(), 01777), 0);
    tree.Put("SHARED/TOP10.ASC", "planted\r\n");
    ASSERT_EQ(chown(list.c_str(), c.fileOwner, c.fileOwner), 0);
    ASSERT_EQ(chmod(list.c_str(), c.fileMode), 0);
    DriveMap drives;
    drives.Map('C', tree.path());
    const DosFiles files(disk_, drives);
    TextWriter writer;
    writer.Create(files, "C:\\SHARED\\TOP10.ASC", /*replaceWhenDone=*/true);
    writer.WriteLine("NEW");
    writer.Close();
    EXPECT_FALSE(writer.WritesInPlace());
    EXPECT_EQ(tree.Read("SHARED/TOP10.ASC"), "NEW\r\n");
    struct stat info;
    ASSERT_EQ(lstat(list.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_gid, c.ownerGroup);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(tree.Entries("SHARED"), Paths{"TOP10.ASC"});
  }
}

TEST_F(TextWriterOnHostTest, ANewFileGetsTheUsualPermissions) {
  const mode_t saved = umask(022);
  for (bool replaceWhenDone : {false, true}) {
    SCOPED_TRACE(replaceWhenDone);
    TextWriter writer;
    writer.Create(files_, "C:\\NEW.ASC", replaceWhenDone);
    writer.Close();
    struct stat info;
    ASSERT_EQ(stat(tree_.Host("NEW.ASC").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(unlink(tree_.Host("NEW.ASC").c_str()), 0);
  }
  umask(saved);
}

TEST_F(TextWriterOnHostTest, AReadOnlyTargetIsRefused) {
  tree_.Put("TOP10.ASC", "OLD\r\n");
  drvn::testing::ReadOnlyFile readOnly(tree_.Host("TOP10.ASC"));
  if (!readOnly.made()) GTEST_SKIP() << "cannot make a file read-only for this user here";
  // The host's words, from the open in place or from the access check
  // before a replacement (the superuser is refused by the immutable flag).
  const std::string why = std::strerror(geteuid() == 0 ? EPERM : EACCES);
  for (bool replaceWhenDone : {false, true}) {
    SCOPED_TRACE(replaceWhenDone);
    TextWriter writer;
    const RunEnd end = CatchRunEnd([&] { writer.Create(files_, "C:\\TOP10.ASC", replaceWhenDone); });
    EXPECT_EQ(end.exitCode, DosError::AccessDenied);
    EXPECT_EQ(end.runtimeErrorLine, "Runtime error 5: access denied (C:\\TOP10.ASC)");
    EXPECT_EQ(end.diagnostic, "C:\\TOP10.ASC (" + tree_.Host("TOP10.ASC") + "): " + why);
  }
  EXPECT_EQ(tree_.Read("TOP10.ASC"), "OLD\r\n");
  EXPECT_EQ(tree_.Entries(), Paths{"TOP10.ASC"});
}

TEST_F(TextWriterOnHostTest, AFullDiskIsADiskWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // A device named on the host's terms is written as it is, also when the
  // file would be replaced.
  for (bool replaceWhenDone : {false, true}) {
    SCOPED_TRACE(replaceWhenDone);
    TextWriter writer;
    writer.CreateHostFile(disk_, "/dev/full", replaceWhenDone);
    writer.WriteLine("header");
    const RunEnd end = CatchRunEnd([&] { writer.Close(); });
    EXPECT_EQ(end.exitCode, 101);
    EXPECT_EQ(end.runtimeErrorLine, "Runtime error 101: disk write error (/dev/full)");
  }
}

// A FIFO where a file of the board's is to be written is refused at once,
// before any open could wait for a reader; one named on the host's terms is
// written straight to, with no temporary file.
TEST_F(TextWriterOnHostTest, APipeIsNoListButMayBeNamedOnPurpose) {
  ASSERT_EQ(mkfifo(tree_.Host("TOP10.ASC").c_str(), 0644), 0);
  for (bool replaceWhenDone : {false, true}) {
    SCOPED_TRACE(replaceWhenDone);
    TextWriter writer;
    const RunEnd end = CatchRunEnd([&] { writer.Create(files_, "C:\\top10.asc", replaceWhenDone); });
    EXPECT_EQ(end.exitCode, DosError::AccessDenied);
    EXPECT_EQ(end.diagnostic,
              "C:\\top10.asc (" + tree_.Host("TOP10.ASC") + "): it is a FIFO (named pipe), not a plain file");
  }
  std::string read;
  std::thread reader([&] {
    const int fd = open(tree_.Host("TOP10.ASC").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      read.append(buffer, static_cast<std::size_t>(n));
    close(fd);
  });
  WriteHostFile(disk_, tree_.Host("TOP10.ASC"), "{\"top\": []}\n");
  reader.join();
  EXPECT_EQ(read, "{\"top\": []}\n");
  EXPECT_EQ(tree_.Entries(), Paths{"TOP10.ASC"}) << "no temporary file beside a pipe";
}

// In a child process: writes past a small file-size limit and ends with the
// exit code of the stop that follows. The host disk itself must keep the
// limit's signal from ending the process first.
[[noreturn]] void WritePastTheSizeLimit(const std::string& directory) {
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  const RunEnd end = CatchRunEnd([&] {
    posix::HostDisk disk;
    DriveMap drives;
    drives.Map('C', directory);
    const DosFiles files(disk, drives);
    TextWriter writer;
    writer.Create(files, "C:\\LIMIT.ASC", false);
    writer.Write(std::string(200000, 'x'));
    writer.Close();
  });
  std::_Exit(end.exitCode);
}

TEST_F(TextWriterOnHostTest, AFileOverTheSizeLimitIsADiskWriteErrorNotASignal) {
  EXPECT_EXIT(WritePastTheSizeLimit(tree_.path()), ::testing::ExitedWithCode(101), "");
}

TEST_F(TextWriterOnHostTest, DiscardingPendingFilesRemovesUncommittedTemporaries) {
  tree_.Put("DIRS.LST", "OLD\r\n");
  TextWriter writer;
  writer.Create(files_, "C:\\DIRS.LST", true);
  writer.WriteLine(std::string(70000, 'n'));
  ASSERT_EQ(tree_.Entries().size(), 2u) << "the new text waits in a temporary file";
  posix::DiscardPendingFiles();  // what the fatal-signal handler does
  EXPECT_EQ(tree_.Entries(), Paths{"DIRS.LST"});
  EXPECT_EQ(tree_.Read("DIRS.LST"), "OLD\r\n");
}

TEST_F(TextWriterOnHostTest, StandardOutputIsWrittenButNotClosed) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  const std::string host = tree_.Host("STDOUT.TXT");
  const int capture = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(capture, 0);
  dup2(capture, STDOUT_FILENO);
  close(capture);
  {
    TextWriter writer;
    writer.UseStandardOutput(files_, /*toConsole=*/false);
    writer.WriteLine("GAMES");
    writer.WriteLine("UTILS");
    writer.Close();
  }
  const bool stillOpen = fcntl(STDOUT_FILENO, F_GETFD) != -1;
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(tree_.Read("STDOUT.TXT"), "GAMES\r\nUTILS\r\n");
}

}  // namespace
}  // namespace drvn::platform
