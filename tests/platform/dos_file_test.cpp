// Record files, DOS text reading and writing, and the I/O-error stop, on
// files put into a scratch tree byte for byte.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "support/dos_file_fixture.h"

namespace drvn::platform {
namespace {

using drvn::testing::CatchRunEnd;
using drvn::testing::ScratchTree;

class DosFileTest : public ::testing::Test {
 protected:
  void SetUp() override { MapDrive('C', tree_.path()); }
  void TearDown() override { ClearDriveMap(); }

  ScratchTree tree_;
};

// ---- the I/O-error stop ----

TEST(IoErrorStopLine, NamesTheNumberItsMeaningAndTheFile) {
  struct Case {
    int error;
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {2, "C:\\RG\\DATA\\GAMES.DIR", "Runtime error 2: file not found (C:\\RG\\DATA\\GAMES.DIR)"},
      {3, "X", "Runtime error 3: path not found (X)"},
      {4, "X", "Runtime error 4: too many open files (X)"},
      {5, "X", "Runtime error 5: access denied (X)"},
      {100, "X", "Runtime error 100: read past the end of a file (X)"},
      {101, "X", "Runtime error 101: disk write error (X)"},
      {106, "X", "Runtime error 106: invalid number in a text file (X)"},
      {7, "X", "Runtime error 7 (X)"},
      {101, "", "Runtime error 101"},
  };
  for (const Case& c : cases) {
    const RunEnd end = CatchRunEnd([&] { IoErrorStop(c.error, c.name); });
    EXPECT_EQ(end.exitCode, c.error);
    EXPECT_EQ(end.runtimeErrorLine, c.line);
  }
}

// ---- RecordFile ----

// Record k of the test files holds k in its first four bytes and a byte
// pattern of k after that, so a record read from the wrong offset shows.
std::string NumberedRecords(std::uint32_t count, std::size_t size) {
  std::string bytes;
  bytes.reserve(count * size);
  for (std::uint32_t k = 0; k < count; ++k) {
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t value = i < 4 ? (k >> (8 * i)) : (k * 7 + static_cast<std::uint32_t>(i));
      bytes += static_cast<char>(value & 0xFF);
    }
  }
  return bytes;
}

std::uint32_t NumberOf(const std::uint8_t* record) {
  return static_cast<std::uint32_t>(record[0]) | static_cast<std::uint32_t>(record[1]) << 8 |
         static_cast<std::uint32_t>(record[2]) << 16 | static_cast<std::uint32_t>(record[3]) << 24;
}

bool PatternIntact(const std::uint8_t* record, std::uint32_t k, std::size_t size) {
  for (std::size_t i = 4; i < size; ++i) {
    if (record[i] != ((k * 7 + i) & 0xFF)) return false;
  }
  return true;
}

TEST_F(DosFileTest, RecordsReadInOrderAcrossManyBufferFills) {
  // 3000 records of 146 bytes: well over one buffer, and records straddle
  // the buffer's end.
  constexpr std::uint32_t count = 3000;
  constexpr std::size_t size = 146;
  tree_.Put("DATA/GAMES.DIR", NumberedRecords(count, size));
  RecordFile file;
  ASSERT_EQ(file.Open("C:\\DATA\\GAMES.DIR", size), 0);
  EXPECT_EQ(file.SizeBytes(), static_cast<std::int64_t>(count * size));
  EXPECT_EQ(file.RecordCount(), count);
  std::uint32_t read = 0;
  while (!file.AtEnd()) {
    const std::uint8_t* record = file.ReadRecord();
    ASSERT_EQ(NumberOf(record), read);
    ASSERT_TRUE(PatternIntact(record, read, size)) << "record " << read;
    ++read;
  }
  EXPECT_EQ(read, count);
}

TEST_F(DosFileTest, RecordsReadByNumberInAnyOrder) {
  constexpr std::uint32_t count = 5000;
  constexpr std::size_t size = 459;
  tree_.Put("EXTENDED.DAT", NumberedRecords(count, size));
  RecordFile file;
  ASSERT_EQ(file.Open("C:\\EXTENDED.DAT", size), 0);
  const std::uint32_t order[] = {4999, 0, 1, 2500, 2501, 17, 4998, 571, 570, 0, 4999, 3000};
  for (std::uint32_t k : order) {
    file.SeekRecord(k);
    const std::uint8_t* record = file.ReadRecord();
    ASSERT_EQ(NumberOf(record), k);
    ASSERT_TRUE(PatternIntact(record, k, size)) << "record " << k;
  }
}

TEST_F(DosFileTest, ARecordBeyondTheBytesIsReadPastTheEnd) {
  constexpr std::size_t size = 100;
  tree_.Put("TAIL.DAT", NumberedRecords(2, size) + std::string(50, 'x'));
  RecordFile file;
  ASSERT_EQ(file.Open("C:\\TAIL.DAT", size), 0);
  EXPECT_EQ(file.RecordCount(), 2);
  file.ReadRecord();
  file.ReadRecord();
  EXPECT_FALSE(file.AtEnd()) << "the incomplete tail is not the end by the byte test";
  const RunEnd end = CatchRunEnd([&] { file.ReadRecord(); });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.runtimeErrorLine, "Runtime error 100: read past the end of a file (C:\\TAIL.DAT)");

  // Positions before, at and far beyond the end all read past it.
  const std::int64_t outside[] = {-1, 3, std::numeric_limits<std::int64_t>::max() / 2,
                                  std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t number : outside) {
    SCOPED_TRACE(number);
    file.SeekRecord(number);
    EXPECT_EQ(CatchRunEnd([&] { file.ReadRecord(); }).exitCode, 100);
  }
  file.SeekByte(-5);
  EXPECT_EQ(CatchRunEnd([&] { file.ReadRecord(); }).exitCode, 100);
  // And the file still reads where it has records.
  file.SeekRecord(1);
  EXPECT_EQ(NumberOf(file.ReadRecord()), 1u);
}

TEST_F(DosFileTest, AnEmptyFileIsAtItsEnd) {
  tree_.Put("EMPTY.DIR", "");
  RecordFile file;
  ASSERT_EQ(file.Open("C:\\EMPTY.DIR", 146), 0);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.RecordCount(), 0);
}

TEST_F(DosFileTest, AReadOnlyFileOpensAndReads) {
  tree_.Put("RO.DAT", NumberedRecords(3, 10));
  const std::string host = tree_.Host("RO.DAT");
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);
  // The superuser may write a mode-0444 file anyway; the immutable flag
  // refuses writing to everyone.
  bool immutable = false;
  if (geteuid() == 0) {
    const int fd = open(host.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) close(fd);
    if (!immutable) GTEST_SKIP() << "cannot make a file read-only for the superuser here";
  }
  RecordFile file;
  const int opened = file.Open("C:\\RO.DAT", 10);
  std::uint32_t second = 0;
  if (opened == 0) {
    file.SeekRecord(1);
    second = NumberOf(file.ReadRecord());
    file.Close();
  }
  if (immutable) {
    const int fd = open(host.c_str(), O_RDONLY);
    int flags = 0;
    ioctl(fd, FS_IOC_GETFLAGS, &flags);
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
  }
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(second, 1u);
}

TEST_F(DosFileTest, OpenResultsAreDosErrorNumbers) {
  tree_.Put("RG/DATA/FBASES.DAT", NumberedRecords(1, 237));
  struct Case {
    const char* dosName;
    int result;
  };
  const Case cases[] = {
      {"C:\\RG\\DATA\\FBASES.DAT", 0},
      {"c:\\rg\\data\\fbases.dat", 0},
      {"C:\\RG\\DATA\\MISSING.DAT", 2},
      {"C:\\RG\\NODATA\\FBASES.DAT", 3},
      {"C:\\RG\\DATA\\FBASES.DAT\\X", 3},  // a file on the way
      {"C:\\RG\\DATA", 5},                 // a directory is no file
      {"C:\\RG\\DATA\\", 5},
      {"Q:\\RG\\DATA\\FBASES.DAT", 3},  // no such drive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    RecordFile records;
    EXPECT_EQ(records.Open(c.dosName, 237), c.result);
    EXPECT_EQ(records.IsOpen(), c.result == 0);
    TextReader text;
    EXPECT_EQ(text.Open(c.dosName), c.result);
  }
}

// ---- TextReader ----

std::vector<std::string> AllLines(TextReader& reader, std::size_t maxChars = 255) {
  std::vector<std::string> lines;
  while (!reader.AtEof()) lines.push_back(reader.ReadLine(maxChars));
  return lines;
}

TEST_F(DosFileTest, TextLinesEndAtCrLfCrOrLfAndTheFileAtCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ONE\r\nTWO\r\n", {"ONE", "TWO"}},
      {"ONE\rTWO\r", {"ONE", "TWO"}},
      {"ONE\nTWO\n", {"ONE", "TWO"}},
      {"ONE\n\rTWO", {"ONE", "", "TWO"}},
      {"ONE\r\n\r\nTWO", {"ONE", "", "TWO"}},
      {"ONE\r\r\nTWO", {"ONE", "", "TWO"}},
      {"ONE\r\nTWO", {"ONE", "TWO"}},
      {"\r\n", {""}},
      {" lead and trail \r\n", {" lead and trail "}},
      {"ONE\x1ATWO\r\n", {"ONE"}},
      {"ONE\r\n\x1A\r\nTWO\r\n", {"ONE"}},
      {"\x1A"
       "ONE",
       {}},
      {"", {}},
      {std::string("A\0B\r\n", 5), {std::string("A\0B", 3)}},
      {"\xDA\xC4\xBF\r\n", {"\xDA\xC4\xBF"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const std::string name = "T" + std::to_string(++n) + ".TXT";
    tree_.Put(name, c.bytes);
    TextReader reader;
    ASSERT_EQ(reader.Open("C:\\" + name), 0);
    EXPECT_EQ(AllLines(reader), c.lines);
    EXPECT_EQ(reader.ReadLine(), "") << "reading at the end gives empty lines";
  }
}

TEST_F(DosFileTest, AnOverlongLineIsCutAndItsRestSkipped) {
  tree_.Put("LONG.TXT", std::string(300, 'x') + "\r\nNEXT\r\nABCDEF\r\nG");
  TextReader reader;
  ASSERT_EQ(reader.Open("C:\\LONG.TXT"), 0);
  EXPECT_EQ(reader.ReadLine(), std::string(255, 'x'));
  EXPECT_EQ(reader.ReadLine(), "NEXT");
  EXPECT_EQ(reader.ReadLine(3), "ABC");
  EXPECT_EQ(reader.ReadLine(3), "G");
  EXPECT_TRUE(reader.AtEof());
}

TEST_F(DosFileTest, ALineEndSplitAcrossReadsIsOneLineEnd) {
  // Lines long enough that CR and LF fall into different reads of the file.
  std::string bytes;
  for (std::size_t length : {65535u, 65534u, 131071u}) bytes += std::string(length, 'a') + "\r\n";
  bytes += "LAST";
  tree_.Put("SPLIT.TXT", bytes);
  TextReader reader;
  ASSERT_EQ(reader.Open("C:\\SPLIT.TXT"), 0);
  const std::vector<std::string> expected = {std::string(255, 'a'), std::string(255, 'a'),
                                             std::string(255, 'a'), "LAST"};
  EXPECT_EQ(AllLines(reader), expected);
}

TEST_F(DosFileTest, RawBytesForTheNumberParserStopAtCtrlZ) {
  tree_.Put("NUM.CFG", "\t25\r\n\x1Axyz");
  TextReader reader;
  ASSERT_EQ(reader.Open("C:\\NUM.CFG"), 0);
  std::vector<int> bytes;
  while (reader.PeekByte() >= 0) {
    bytes.push_back(reader.PeekByte());
    reader.NextByte();
  }
  EXPECT_EQ(bytes, (std::vector<int>{'\t', '2', '5', '\r', '\n'}));
  reader.NextByte();
  EXPECT_EQ(reader.PeekByte(), -1);
  EXPECT_TRUE(reader.AtEof());
}

TEST_F(DosFileTest, ATextFileThatCannotBeOpenedStopsTheRun) {
  tree_.MakeDir("ADIR");
  TextReader reader;
  const RunEnd missing = CatchRunEnd([&] { reader.OpenOrStop("C:\\NOPE.CFG"); });
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.runtimeErrorLine, "Runtime error 2: file not found (C:\\NOPE.CFG)");
  EXPECT_EQ(CatchRunEnd([&] { reader.OpenOrStop("C:\\ADIR"); }).exitCode, 5);
}

// ---- TextWriter ----

TEST_F(DosFileTest, WrittenLinesEndInCrLf) {
  for (bool replaceWhenDone : {false, true}) {
    SCOPED_TRACE(replaceWhenDone);
    TextWriter writer;
    writer.Create("C:\\OUT.ASC", replaceWhenDone);
    writer.Write("|11");
    writer.WriteLine("GAME.ZIP");
    writer.WriteLine("");
    writer.Write("\xC4\xC4");
    writer.Close();
    EXPECT_EQ(tree_.Read("OUT.ASC"), "|11GAME.ZIP\r\n\r\n\xC4\xC4");
  }
}

TEST_F(DosFileTest, MuchWrittenTextArrivesWhole) {
  std::string expected;
  TextWriter writer;
  writer.Create("C:\\BIG.ASC", false);
  for (int i = 0; i < 5000; ++i) {
    const std::string line = "line " + std::to_string(i);
    writer.WriteLine(line);
    expected += line + "\r\n";
  }
  const std::string block(100000, 'b');
  writer.Write(block);
  expected += block;
  writer.WriteLine("end");
  expected += "end\r\n";
  writer.Close();
  EXPECT_EQ(tree_.Read("BIG.ASC"), expected);
}

TEST_F(DosFileTest, CreatingEmptiesAnExistingFile) {
  tree_.Put("OUT.ASC", "old content that is longer\r\n");
  TextWriter writer;
  writer.Create("c:\\out.asc", false);
  writer.WriteLine("new");
  writer.Close();
  EXPECT_EQ(tree_.Read("OUT.ASC"), "new\r\n");
  EXPECT_EQ(tree_.Entries(), std::vector<std::string>{"OUT.ASC"});
}

TEST_F(DosFileTest, AReplacedFileKeepsItsOldContentUntilClose) {
  tree_.Put("DIRS.LST", "OLD\r\n");
  TextWriter writer;
  writer.Create("C:\\dirs.lst", true);
  writer.WriteLine("GAMES");
  writer.WriteLine(std::string(70000, 'u'));  // more than is buffered
  EXPECT_EQ(tree_.Read("DIRS.LST"), "OLD\r\n");
  writer.Close();
  EXPECT_EQ(tree_.Read("DIRS.LST"), "GAMES\r\n" + std::string(70000, 'u') + "\r\n");
  EXPECT_EQ(tree_.Entries(), std::vector<std::string>{"DIRS.LST"});
}

TEST_F(DosFileTest, ARunEndingBeforeCloseLeavesTheOldFileAndNoTemporary) {
  tree_.Put("DIRS.LST", "OLD\r\n");
  // An exception through the writer's scope.
  const RunEnd end = CatchRunEnd([&] {
    TextWriter writer;
    writer.Create("C:\\DIRS.LST", true);
    writer.WriteLine(std::string(70000, 'n'));
    IoErrorStop(100, "C:\\FBASES.DAT");
  });
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(tree_.Read("DIRS.LST"), "OLD\r\n");
  EXPECT_EQ(tree_.Entries(), std::vector<std::string>{"DIRS.LST"});

  // A file that did not exist before is not made either.
  {
    TextWriter writer;
    writer.Create("C:\\NEW.LST", true);
    writer.WriteLine("GAMES");
  }
  EXPECT_EQ(tree_.Entries(), std::vector<std::string>{"DIRS.LST"});
}

TEST_F(DosFileTest, DiscardingPendingFilesRemovesUncommittedTemporaries) {
  tree_.Put("DIRS.LST", "OLD\r\n");
  TextWriter writer;
  writer.Create("C:\\DIRS.LST", true);
  writer.WriteLine(std::string(70000, 'n'));
  ASSERT_EQ(tree_.Entries().size(), 2u) << "the new text waits in a temporary file";
  DiscardPendingFiles();
  EXPECT_EQ(tree_.Entries(), std::vector<std::string>{"DIRS.LST"});
  EXPECT_EQ(tree_.Read("DIRS.LST"), "OLD\r\n");
}

TEST_F(DosFileTest, AReplacedFileKeepsItsPermissionsAndLinks) {
  tree_.Put("REAL.ASC", "OLD\r\n");
  ASSERT_EQ(chmod(tree_.Host("REAL.ASC").c_str(), 0640), 0);
  ASSERT_EQ(symlink("REAL.ASC", tree_.Host("LINK.ASC").c_str()), 0);
  TextWriter writer;
  writer.Create("C:\\LINK.ASC", true);
  writer.WriteLine("NEW");
  writer.Close();
  struct stat link;
  ASSERT_EQ(lstat(tree_.Host("LINK.ASC").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(tree_.Read("REAL.ASC"), "NEW\r\n");
  struct stat real;
  ASSERT_EQ(stat(tree_.Host("REAL.ASC").c_str(), &real), 0);
  EXPECT_EQ(real.st_mode & 0777, 0640u);
}

TEST_F(DosFileTest, ANewFileGetsTheUsualPermissions) {
  const mode_t saved = umask(022);
  TextWriter writer;
  writer.Create("C:\\NEW.ASC", true);
  writer.Close();
  umask(saved);
  struct stat info;
  ASSERT_EQ(stat(tree_.Host("NEW.ASC").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(DosFileTest, CreateFailuresStopTheRunWithDosNumbers) {
  tree_.MakeDir("MISC");
  struct Case {
    const char* dosName;
    int error;
  };
  const Case cases[] = {
      {"C:\\NODIR\\TOP10.ASC", 3},
      {"C:\\MISC", 5},
      {"Q:\\TOP10.ASC", 3},
  };
  for (bool replaceWhenDone : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.dosName) + (replaceWhenDone ? " replacing" : " in place"));
      TextWriter writer;
      const RunEnd end = CatchRunEnd([&] { writer.Create(c.dosName, replaceWhenDone); });
      EXPECT_EQ(end.exitCode, c.error);
      EXPECT_NE(end.runtimeErrorLine.find(c.dosName), std::string::npos) << end.runtimeErrorLine;
    }
  }
  EXPECT_EQ(tree_.Entries(), std::vector<std::string>{"MISC"});
}

TEST_F(DosFileTest, AFullDiskIsADiskWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // A device is written as it is, also when the file would be replaced.
  for (bool replaceWhenDone : {false, true}) {
    TextWriter writer;
    writer.Create("\\dev\\full", replaceWhenDone);
    writer.WriteLine("header");
    const RunEnd end = CatchRunEnd([&] { writer.Close(); });
    EXPECT_EQ(end.exitCode, 101);
    EXPECT_EQ(end.runtimeErrorLine, "Runtime error 101: disk write error (\\dev\\full)");
  }
}

// In a child process: writes past a small file-size limit and ends with the
// exit code of the stop that follows.
[[noreturn]] void WritePastTheSizeLimit(const std::string& dosName) {
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  const RunEnd end = CatchRunEnd([&] {
    TextWriter writer;
    writer.Create(dosName, false);
    writer.Write(std::string(200000, 'x'));
    writer.Close();
  });
  std::_Exit(end.exitCode);
}

TEST_F(DosFileTest, AFileOverTheSizeLimitIsADiskWriteErrorNotASignal) {
  EXPECT_EXIT(WritePastTheSizeLimit("C:\\LIMIT.ASC"), ::testing::ExitedWithCode(101), "");
}

TEST_F(DosFileTest, StandardOutputIsWrittenButNotClosed) {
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
    writer.UseStandardOutput();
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
