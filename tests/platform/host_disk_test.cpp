// HostDisk on what is no regular file: a FIFO's open does not wait for its
// writer, its reads do, and a break ends that wait.
#include "platform/posix/host_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/run_end.h"

namespace drvn::platform::posix {
namespace {

class FifoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() / ("drvn_fifo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
    path_ = (directory_ / "DIRS.LST").string();
    ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
  }
  void TearDown() override {
    std::filesystem::remove_all(directory_);
    ResetConsole();
  }

  // Everything read until the end, in reads of a few bytes.
  static std::string ReadToTheEnd(HostDisk& disk, Disk::Handle handle) {
    std::string text;
    for (;;) {
      std::uint8_t buffer[4];
      std::size_t got = 0;
      EXPECT_EQ(disk.Read(handle, buffer, sizeof buffer, got), 0);
      if (got == 0) return text;
      text.append(reinterpret_cast<const char*>(buffer), got);
    }
  }

  std::filesystem::path directory_;
  std::string path_;
};

TEST_F(FifoTest, ReadsWaitForTheWriterAndTakeAllItWrites) {
  HostDisk disk;
  Disk::Handle handle = -1;
  ASSERT_EQ(disk.Open(path_, Disk::OpenMode::Read, handle, nullptr), 0) << "the open waited for a writer";
  std::thread writer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int fd = ::open(path_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "GAMES\r\nUTILS\r\n", 14), 14);
    ::close(fd);
  });
  // The first read finds no writer yet: it must wait, not take that as the end.
  EXPECT_EQ(ReadToTheEnd(disk, handle), "GAMES\r\nUTILS\r\n");
  writer.join();
  EXPECT_EQ(disk.Close(handle), 0);
}

TEST_F(FifoTest, ABreakEndsTheWaitForAWriter) {
  HostDisk disk;
  Disk::Handle handle = -1;
  ASSERT_EQ(disk.Open(path_, Disk::OpenMode::Read, handle, nullptr), 0);
  RequestBreak();
  int exitCode = -1;
  try {
    std::uint8_t buffer[16];
    std::size_t got = 0;
    disk.Read(handle, buffer, sizeof buffer, got);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(Page().RowText(1).substr(0, 2), "^C");
  disk.Close(handle);
}

}  // namespace
}  // namespace drvn::platform::posix
