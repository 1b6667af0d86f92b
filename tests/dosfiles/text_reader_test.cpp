// DOS text files read line by line: the three line ends, Ctrl-Z, cut lines,
// line ends split across reads, and the byte access the number reader uses.
// The files are held in memory.
#include "dosfiles/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dos_file_fixture.h"
#include "support/memory_disk.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

namespace drvn::platform {
namespace {

using drvn::testing::CatchRunEnd;
using drvn::testing::MemoryDisk;

std::vector<std::string> AllLines(TextReader& reader, std::size_t maxChars = 255) {
  std::vector<std::string> lines;
  while (!reader.AtEof()) lines.push_back(reader.ReadLine(maxChars));
  return lines;
}

class TextReaderTest : public ::testing::Test {
 protected:
  drvn::testing::MemoryDrive drive_;
  MemoryDisk& disk_ = drive_.disk;
  const DosFiles& files_ = drive_.files;
};

TEST_F(TextReaderTest, LinesEndAtCrLfCrOrLfAndTheFileAtCtrlZ) {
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
      {"ONE\n\nTWO", {"ONE", "", "TWO"}},
      {"ONE\r\rTWO", {"ONE", "", "TWO"}},
      {"ONE\r\nTWO", {"ONE", "TWO"}},
      {"\r\n", {""}},
      {"\n", {""}},
      {" lead and trail \r\n", {" lead and trail "}},
      {"ONE\x1ATWO\r\n", {"ONE"}},
      {"ONE\r\n\x1A\r\nTWO\r\n", {"ONE"}},
      {"ONE\r\x1A\nTWO", {"ONE"}},
      {"\x1A"
       "ONE",
       {}},
      {"", {}},
      {std::string("A\0B\r\n", 5), {std::string("A\0B", 3)}},
      {"\xDA\xC4\xBF\r\n", {"\xDA\xC4\xBF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    disk_.Put("/bbs/T.TXT", c.bytes);
    TextReader reader;
    ASSERT_EQ(reader.Open(files_, "C:\\T.TXT").code, 0);
    EXPECT_EQ(AllLines(reader), c.lines);
    EXPECT_EQ(reader.ReadLine(), "") << "reading at the end gives empty lines";
  }
}

TEST_F(TextReaderTest, AnOverlongLineIsCutAndItsRestSkipped) {
  disk_.Put("/bbs/LONG.TXT", std::string(300, 'x') + "\r\nNEXT\r\nABCDEF\r\nG\r\nSKIPPED\r\nH");
  TextReader reader;
  ASSERT_EQ(reader.Open(files_, "C:\\LONG.TXT").code, 0);
  EXPECT_EQ(reader.ReadLine(), std::string(255, 'x'));
  EXPECT_EQ(reader.ReadLine(), "NEXT");
  EXPECT_EQ(reader.ReadLine(3), "ABC");
  EXPECT_EQ(reader.ReadLine(3), "G");
  reader.SkipLine();
  EXPECT_EQ(reader.ReadLine(), "H");
  EXPECT_TRUE(reader.AtEof());
}

TEST_F(TextReaderTest, ALineEndSplitAcrossReadsIsOneLineEnd) {
  // Lines long enough that CR and LF fall into different reads of the file.
  std::string bytes;
  for (std::size_t length : {65535u, 65534u, 131071u}) bytes += std::string(length, 'a') + "\r\n";
  bytes += "LAST";
  disk_.Put("/bbs/SPLIT.TXT", bytes);
  TextReader reader;
  ASSERT_EQ(reader.Open(files_, "C:\\SPLIT.TXT").code, 0);
  const std::vector<std::string> expected = {std::string(255, 'a'), std::string(255, 'a'),
                                             std::string(255, 'a'), "LAST"};
  EXPECT_EQ(AllLines(reader), expected);
}

// A UTF-8 byte-order mark is skipped only where it stands at the very start
// of the file, whole, however few bytes each read gives.
TEST_F(TextReaderTest, AByteOrderMarkAtTheStartIsSkippedWhole) {
  struct Case {
    std::string bytes;
    bool skipped;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBFONE\r\nTWO\r\n", true, {"ONE", "TWO"}},
      {"\xEF\xBB\xBF", true, {}},
      {"\xEF\xBB\xBF\r\n", true, {""}},
      {"\xEF\xBB\xBF\xEF\xBB\xBFX", true, {"\xEF\xBB\xBFX"}},  // one mark, the next is text
      {"ONE\r\n\xEF\xBB\xBFTWO", false, {"ONE", "\xEF\xBB\xBFTWO"}},
      {"\xEF\xBBONE", false, {"\xEF\xBBONE"}},
      {"\xEF\xBB", false, {"\xEF\xBB"}},
      {"\xEF", false, {"\xEF"}},
      {"\xBB\xBF\xEF", false, {"\xBB\xBF\xEF"}},
      {"\x1A\xEF\xBB\xBF", false, {}},
      {"", false, {}},
  };
  for (const std::size_t readSize : {std::size_t{65536}, std::size_t{1}, std::size_t{2}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.bytes) + " read " + std::to_string(readSize) + " at a time");
      disk_.LimitReads(readSize);
      disk_.Put("/bbs/BOM.TXT", c.bytes);
      TextReader reader;
      ASSERT_EQ(reader.Open(files_, "C:\\BOM.TXT").code, 0);
      EXPECT_EQ(reader.SkipByteOrderMark(), c.skipped);
      EXPECT_EQ(AllLines(reader), c.lines);
    }
  }
}

TEST_F(TextReaderTest, RawBytesForTheNumberParserStopAtCtrlZ) {
  disk_.Put("/bbs/NUM.CFG", "\t25\r\n\x1Axyz");
  TextReader reader;
  ASSERT_EQ(reader.Open(files_, "C:\\NUM.CFG").code, 0);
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

TEST_F(TextReaderTest, ATextFileThatCannotBeOpenedStopsTheRun) {
  disk_.MakeDirectory("/bbs/ADIR");
  TextReader reader;
  const RunEnd missing = CatchRunEnd([&] { reader.OpenOrStop(files_, "C:\\NOPE.CFG"); });
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.runtimeErrorLine, "Runtime error 2: file not found (C:\\NOPE.CFG)");
  EXPECT_EQ(CatchRunEnd([&] { reader.OpenOrStop(files_, "C:\\ADIR"); }).exitCode, 5);
  EXPECT_EQ(CatchRunEnd([&] { reader.OpenOrStop(files_, "Q:\\DRVN.CFG"); }).exitCode, 3);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_TRUE(reader.AtEof()) << "a reader that is not open is at its end";
}

TEST_F(TextReaderTest, AFailingReadOrCloseStopsTheRunWithItsNumber) {
  disk_.Put("/bbs/DRVN.CFG", "C:\\RG\r\n");
  TextReader reader;
  ASSERT_EQ(reader.Open(files_, "C:\\DRVN.CFG").code, 0);
  disk_.Fail(MemoryDisk::Operation::Read, "/bbs/DRVN.CFG", 5);
  const RunEnd reading = CatchRunEnd([&] { reader.ReadLine(); });
  EXPECT_EQ(reading.exitCode, 5);
  EXPECT_EQ(reading.runtimeErrorLine, "Runtime error 5: access denied (C:\\DRVN.CFG)");
  disk_.Fail(MemoryDisk::Operation::Close, "/bbs/DRVN.CFG", 5);
  EXPECT_EQ(CatchRunEnd([&] { reader.Close(); }).exitCode, 5);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(disk_.OpenFiles(), 0u);
}

// A device that never ends (/dev/zero named as a header) gives a line that
// never ends: Ctrl-Break, noticed at each refill, still ends the run.
TEST_F(TextReaderTest, ABreakEndsALineThatGoesOnOverManyRefills) {
  disk_.Put("/bbs/ZERO.ANS", std::string(300 * 1024, '\0'));
  TextReader reader;
  ASSERT_EQ(reader.Open(files_, "C:\\ZERO.ANS").code, 0);
  RequestBreak();
  const RunEnd end = CatchRunEnd([&] { reader.ReadLine(); });
  ResetConsole();
  EXPECT_EQ(end.exitCode, 255);
  EXPECT_LT(disk_.Reads().size(), 2u) << "stopped at the first refill, not at the end of the bytes";
}

}  // namespace
}  // namespace drvn::platform
