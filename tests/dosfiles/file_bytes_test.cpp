// A whole file's bytes by its DOS name (--view): all of a file longer than
// one read, and the DOS numbers of the files that cannot be read.
#include "dosfiles/file_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_disk.h"

namespace drvn::platform {
namespace {

using drvn::testing::MemoryDisk;

class FileBytesTest : public ::testing::Test {
 protected:
  drvn::testing::MemoryDrive drive_;
  MemoryDisk& disk_ = drive_.disk;
  const DosFiles& files_ = drive_.files;
};

TEST_F(FileBytesTest, AFileLongerThanOneReadArrivesWhole) {
  std::string content;
  for (int i = 0; i < 30000; ++i) content += static_cast<char>(i * 7);
  content += content + content;  // 90000 bytes, every byte value among them
  disk_.Put("/bbs/MISC/TOPTEN.ASC", content);
  std::string bytes = "left over";
  ASSERT_EQ(ReadWholeFile(files_, "c:\\misc\\topten.asc", bytes).code, 0);
  EXPECT_EQ(bytes, content);
  disk_.Put("/bbs/EMPTY.ASC", "");
  ASSERT_EQ(ReadWholeFile(files_, "C:\\EMPTY.ASC", bytes).code, 0);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(disk_.OpenFiles(), 0u);
}

TEST_F(FileBytesTest, FilesThatCannotBeReadGiveTheirDosNumbers) {
  disk_.Put("/bbs/MISC/TOPTEN.ASC", "top");
  disk_.Put("/bbs/MISC/LOCKED.ASC", "locked");
  disk_.Fail(MemoryDisk::Operation::Open, "/bbs/MISC/LOCKED.ASC", 5);
  disk_.Put("/bbs/MISC/BAD.ASC", "unreadable");
  disk_.Fail(MemoryDisk::Operation::Read, "/bbs/MISC/BAD.ASC", 100);
  struct Case {
    const char* dosName;
    int error;
  };
  const Case cases[] = {
      {"C:\\MISC\\MISSING.ASC", 2},
      // --view has always called a missing directory a missing file.
      {"C:\\NOPE\\TOPTEN.ASC", 2},
      {"C:\\NOPE\\DEEPER\\TOPTEN.ASC", 2},
      {"C:\\NOPE\\", 2},
      {"C:\\MISC\\TOPTEN.ASC\\X", 3},  // a file on the way
      {"C:\\MISC\\TOPTEN.ASC\\", 3},
      {"C:\\MISC", 5},
      {"C:\\MISC\\LOCKED.ASC", 5},
      {"C:\\MISC\\BAD.ASC", 100},
      {"Q:\\TOPTEN.ASC", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(files_, c.dosName, bytes).code, c.error);
  }
  EXPECT_EQ(disk_.OpenFiles(), 0u);
}

}  // namespace
}  // namespace drvn::platform
