// The configuration file: its six lines, the count on line 5 and the four
// checks with their messages. Every case puts its file byte by byte on the
// shared small board held in memory, whose directory /C stands for drive C:
// and whose RENEGADE.DAT is in C:\RG.
#include "driver/configuration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dosfiles/dos_error.h"
#include "dosfiles/dos_name.h"
#include "support/memory_board.h"
#include "support/memory_disk.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

using testing::MemoryDisk;

constexpr const char* NotFound = "RENEGADE.DAT not found in specified path.";
constexpr const char* BadName = "Name of list: 8 characters, no path, no extention. Try it...";
constexpr const char* BelowRange = "The valid range of file to list is 1-50.  0 is not an option.";
constexpr const char* AboveRange = "Maximum files to list: 50.  Value exceeded.";
constexpr const char* NoName = "No list name given.";

// What a read of the configuration came to.
struct Outcome {
  std::optional<int> exitCode;  // none when the read returned
  std::string message;          // the error report's message, if one was shown
  RunSettings settings;
  std::vector<std::string> warnings;  // the lines for standard error of a read that returned
  std::string diagnostic;             // the error report's line for standard error
};

class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetConsole(); }

  // The message line of the error report: indented by seven blanks.
  static std::string ShownMessage() {
    for (int row = 1; row <= platform::TextPage::Rows; ++row) {
      std::string text = platform::Page().RowText(row);
      if (text.rfind("       ", 0) == 0 && text[7] != ' ') {
        text.erase(text.find_last_not_of(' ') + 1);
        return text.substr(7);
      }
    }
    return {};
  }

  static Outcome ReadPath(const platform::DosFiles& files, std::string_view configPath,
                          Outcome outcome = {}) {
    platform::ResetConsole();
    outcome.settings.configPath = configPath;
    platform::Diagnostics diagnostics;
    try {
      ReadConfiguration(files, outcome.settings, diagnostics);
      outcome.warnings = diagnostics.Lines();
    } catch (const platform::RunEnd& end) {
      outcome.exitCode = end.exitCode;
      outcome.message = ShownMessage();
      outcome.diagnostic = end.diagnostic;
    }
    return outcome;
  }

  Outcome Read(const std::string& bytes, Outcome outcome = {}) {
    drive_.disk.Put(board_.configPath, bytes);
    return ReadPath(drive_.files, board_.configName, std::move(outcome));
  }

  // A file that passes every check except what the count line brings.
  Outcome ReadCount(const std::string& line5) {
    return Read("C:\\RG\r\nTOPTEN\r\n\r\n\r\n" + line5 + "\r\nC:\\RG\\DIRS.LST\r\n");
  }

  testing::MemoryDrive drive_{"/C"};
  testing::MemoryBoard board_ = testing::PutBoard(drive_.disk, "/C");
};

TEST_F(ConfigurationTest, ReadsTheSixLines) {
  const Outcome out =
      Read("C:\\RG\\\r\nTOPTEN\r\nC:\\RG\\MISC\\TOPHEAD.ANS\r\n\r\n25\r\nC:\\RG\\DIRS.LST\r\nLINE 7\r\n");
  ASSERT_FALSE(out.exitCode);
  EXPECT_EQ(out.settings.bbsDir.view(), "C:\\RG\\");
  EXPECT_EQ(out.settings.listName.view(), "TOPTEN");
  EXPECT_EQ(out.settings.headerFile.view(), "C:\\RG\\MISC\\TOPHEAD.ANS");
  EXPECT_EQ(out.settings.footerFile.view(), "");
  EXPECT_EQ(out.settings.filesToList, 25);
  EXPECT_EQ(out.settings.dirListFile.view(), "C:\\RG\\DIRS.LST");
  EXPECT_EQ(out.settings.configPath.view(), "C:\\DRVN.CFG");
}

TEST_F(ConfigurationTest, LinesEndAtCrLfCrOrLfAndTheFileAt1Ah) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string header, footer;
    int filesToList;
    std::string dirList;
  };
  const auto lines = [](std::string_view eol, std::string_view header) {
    std::string text;
    for (std::string_view line :
         {std::string_view("C:\\RG"), std::string_view("TOP"), header, std::string_view("FOOT"),
          std::string_view("7"), std::string_view("DIRS.LST")}) {
      text += line;
      text += eol;
    }
    return text;
  };
  const Case cases[] = {
      {"CR LF", lines("\r\n", " HEAD "), " HEAD ", "FOOT", 7, "DIRS.LST"},  // blanks are kept
      {"CR", lines("\r", " HEAD "), " HEAD ", "FOOT", 7, "DIRS.LST"},
      {"LF", lines("\n", " HEAD "), " HEAD ", "FOOT", 7, "DIRS.LST"},
      // An empty line is a line end right after another: two ends, never one.
      {"CR LF, empty header", lines("\r\n", ""), "", "FOOT", 7, "DIRS.LST"},
      {"CR, empty header", lines("\r", ""), "", "FOOT", 7, "DIRS.LST"},
      {"LF, empty header", lines("\n", ""), "", "FOOT", 7, "DIRS.LST"},
      // LF CR is two ends: only CR LF is one.
      {"LF CR", "C:\\RG\nTOP\n\rFOOT\n7\nDIRS.LST\n", "", "FOOT", 7, "DIRS.LST"},
      {"no end after the last line", "C:\\RG\nTOP\nH\nF\n7\nDIRS.LST", "H", "F", 7, "DIRS.LST"},
  };
  for (const Case& c : cases) {
    const Outcome out = Read(c.bytes);
    ASSERT_FALSE(out.exitCode) << c.name << ": " << out.message;
    EXPECT_EQ(out.settings.bbsDir.view(), "C:\\RG") << c.name;
    EXPECT_EQ(out.settings.listName.view(), "TOP") << c.name;
    EXPECT_EQ(out.settings.headerFile.view(), c.header) << c.name;
    EXPECT_EQ(out.settings.footerFile.view(), c.footer) << c.name;
    EXPECT_EQ(out.settings.filesToList, c.filesToList) << c.name;
    EXPECT_EQ(out.settings.dirListFile.view(), c.dirList) << c.name;
  }

  const Outcome cut = Read(
      "C:\\RG\r\nTOP\r\nHEAD\r\n\x1A"
      "FOOT\r\n7\r\nDIRS.LST\r\n");
  ASSERT_EQ(cut.exitCode, 1);
  EXPECT_EQ(cut.message, BelowRange);
}

TEST_F(ConfigurationTest, MissingLinesStayEmpty) {
  // Five lines: the DIR list file is empty, which the run reports later.
  Outcome before;
  before.settings.dirListFile = "OLD.LST";
  before.settings.headerFile = "OLD.ANS";
  const Outcome out = Read("C:\\RG\r\nTOPTEN\r\n\r\n\r\n25\r\n", before);
  ASSERT_FALSE(out.exitCode) << out.message;
  EXPECT_EQ(out.settings.filesToList, 25);
  EXPECT_EQ(out.settings.headerFile.view(), "");
  EXPECT_EQ(out.settings.dirListFile.view(), "");

  // Four lines: the count reads as 0.
  const Outcome four = Read("C:\\RG\r\nTOPTEN\r\nHEAD\r\nFOOT\r\n");
  EXPECT_EQ(four.exitCode, 1);
  EXPECT_EQ(four.message, BelowRange);
}

TEST_F(ConfigurationTest, AnOverlongLineGivesIts255FirstCharacters) {
  const std::string longHeader = std::string(255, 'H') + "TAIL";
  const Outcome out = Read("C:\\RG\r\nTOPTEN\r\n" + longHeader + "\r\nFOOT\r\n9\r\nDIRS.LST\r\n");
  ASSERT_FALSE(out.exitCode);
  EXPECT_EQ(out.settings.headerFile.view(), std::string(255, 'H'));
  EXPECT_EQ(out.settings.footerFile.view(), "FOOT");
  EXPECT_EQ(out.settings.filesToList, 9);
}

TEST_F(ConfigurationTest, TheCountLine) {
  struct Case {
    std::string line5;
    int filesToList;  // 0 when the read ends
    int exitCode;     // 0 when it returns
    const char* message;
  };
  const Case cases[] = {
      {"25", 25, 0, ""},
      {"+25", 25, 0, ""},
      {"$19", 25, 0, ""},
      {"$0a", 10, 0, ""},
      {"050", 50, 0, ""},
      {" \t 25 files", 25, 0, ""},  // leading blanks skipped, the rest of the line ignored
      {"1", 1, 0, ""},
      {"25files", 0, 106, ""},
      {"1a", 0, 106, ""},  // a digit equal to the base: hexadecimal digits only after "$"
      {"9f", 0, 106, ""},
      {"-3", 0, 1, BelowRange},
      {"0", 0, 1, BelowRange},
      {"-0", 0, 1, BelowRange},
      {"51", 0, 1, AboveRange},
      {"300", 0, 1, AboveRange},  // not cut to 8 bits (44)
      {"$ff", 0, 1, AboveRange},
      {"2147483647", 0, 1, AboveRange},
      {"-2147483648", 0, 1, BelowRange},
      {"2147483648", 0, 106, ""},
      {"-2147483649", 0, 106, ""},
      {"$7FFFFFFF", 0, 1, AboveRange},
      {"$80000000", 0, 106, ""},
      {"-$10", 0, 1, BelowRange},
      {"$", 0, 106, ""},
      {"+", 0, 106, ""},
      {"-$", 0, 106, ""},
      {"$1G", 0, 106, ""},
      {"1$", 0, 106, ""},
      {"2.5", 0, 106, ""},
      {"\xB2"
       "5",
       0, 106, ""},
      // Only the first 32 bytes of a longer run make the number.
      {std::string(31, '0') + "25", 2, 0, ""},
      {std::string(32, '0') + "7", 0, 1, BelowRange},
  };
  for (const Case& c : cases) {
    const Outcome out = ReadCount(c.line5);
    if (c.exitCode == 0) {
      ASSERT_FALSE(out.exitCode) << c.line5 << ": " << out.message;
      EXPECT_EQ(out.settings.filesToList, c.filesToList) << c.line5;
      EXPECT_EQ(out.settings.dirListFile.view(), "C:\\RG\\DIRS.LST") << c.line5;
    } else {
      EXPECT_EQ(out.exitCode, c.exitCode) << c.line5;
      EXPECT_EQ(out.message, c.message) << c.line5;
    }
  }
}

TEST_F(ConfigurationTest, TheCountIsLookedForOnTheNextLineThatHasOne) {
  const Outcome later = Read("C:\\RG\r\nTOPTEN\r\n\r\n\r\n\r\n \t\r\n12\r\nDIRS.LST\r\n");
  ASSERT_FALSE(later.exitCode);
  EXPECT_EQ(later.settings.filesToList, 12);
  EXPECT_EQ(later.settings.dirListFile.view(), "DIRS.LST");

  // An empty count line before the DIR list path: the path is read as the number.
  const Outcome path = Read("C:\\RG\r\nTOPTEN\r\n\r\n\r\n\r\nC:\\RG\\DIRS.LST\r\n");
  EXPECT_EQ(path.exitCode, 106);

  // The end of the file, or a 1Ah, before any number: 0.
  const Outcome eof = Read(
      "C:\\RG\r\nTOPTEN\r\n\r\n\r\n \r\n\x1A"
      "25\r\n");
  EXPECT_EQ(eof.exitCode, 1);
  EXPECT_EQ(eof.message, BelowRange);

  // A 1Ah right after the number ends it and the file.
  const Outcome marked = Read("C:\\RG\r\nTOPTEN\r\n\r\n\r\n4\x1A\r\nDIRS.LST\r\n");
  ASSERT_FALSE(marked.exitCode);
  EXPECT_EQ(marked.settings.filesToList, 4);
  EXPECT_EQ(marked.settings.dirListFile.view(), "");
}

TEST_F(ConfigurationTest, RenegadeDatMustBeInTheBbsDirectory) {
  const std::pair<std::string, bool> cases[] = {
      {"C:\\RG", true},   {"C:\\RG\\", true},       {"c:\\rg", true},  // DOS names ignore case
      {"C:\\RG ", false},  // the trailing blank is part of the name
      {" C:\\RG", false}, {"C:\\ELSEWHERE", false}, {"C:\\RG\\RENEGADE.DAT", false},
  };
  for (const auto& [bbsDir, found] : cases) {
    const Outcome out = Read(bbsDir + "\r\nTOPTEN\r\n\r\n\r\n25\r\nDIRS.LST\r\n");
    if (found) {
      EXPECT_FALSE(out.exitCode) << bbsDir << ": " << out.message;
      EXPECT_EQ(out.settings.bbsDir.view(), bbsDir);
    } else {
      EXPECT_EQ(out.exitCode, 1) << bbsDir;
      EXPECT_EQ(out.message, NotFound) << bbsDir;
    }
  }
}

TEST_F(ConfigurationTest, TheListNameIsABareNameOfAtMostEightCharacters) {
  const std::pair<std::string, bool> cases[] = {
      {"TOPTEN", true},
      {"EIGHTCHR", true},
      {"RG\\TOP", true},  // a backslash without a dot passes
      {"TOP.ASC", false},
      {"TOPTENLIST", false},
      {"NINECHARS", false},
      {".", false},
      {std::string(300, 'N'), false},  // judged before it is cut to fit
  };
  for (const auto& [name, passes] : cases) {
    const Outcome out = Read("C:\\RG\r\n" + name + "\r\n\r\n\r\n25\r\nD\r\n");
    if (passes) {
      EXPECT_FALSE(out.exitCode) << name << ": " << out.message;
      EXPECT_EQ(out.settings.listName.view(), name);
    } else {
      EXPECT_EQ(out.exitCode, 1) << name;
      EXPECT_EQ(out.message, BadName) << name;
    }
  }
}

// An empty name, or one of blanks, would write a list no menu entry names
// ("   .ASC") and leave the callers' list stale.
TEST_F(ConfigurationTest, AListNameMustHoldMoreThanBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "C:\\DRVN.CFG: line 2, the list's name, is empty"},
      {"   ", "C:\\DRVN.CFG: line 2, the list's name, is blanks only"},
      {" \t ", "C:\\DRVN.CFG: line 2, the list's name, is blanks only"},
  };
  for (const auto& [name, diagnostic] : cases) {
    const Outcome out = Read("C:\\RG\r\n" + name + "\r\n\r\n\r\n25\r\nD\r\n");
    EXPECT_EQ(out.exitCode, 1) << "[" << name << "]";
    EXPECT_EQ(out.message, NoName) << "[" << name << "]";
    EXPECT_EQ(out.diagnostic, diagnostic);
  }
  const Outcome blankLed = Read("C:\\RG\r\n TOP\r\n\r\n\r\n25\r\nD\r\n");
  ASSERT_FALSE(blankLed.exitCode) << blankLed.message;
  EXPECT_EQ(blankLed.settings.listName.view(), " TOP");
}

// An editor's UTF-8 byte-order mark before line 1 is skipped and warned of;
// nowhere else is it anything but the line's bytes.
TEST_F(ConfigurationTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  const Outcome marked = Read(
      "\xEF\xBB\xBF"
      "C:\\RG\r\nTOPTEN\r\n\r\n\r\n25\r\nD\r\n");
  ASSERT_FALSE(marked.exitCode) << marked.message;
  EXPECT_EQ(marked.settings.bbsDir.view(), "C:\\RG");
  EXPECT_EQ(marked.warnings, (std::vector<std::string>{"C:\\DRVN.CFG begins with a UTF-8 byte-order mark (an "
                                                       "editor's doing, unseen in it); skipped"}));

  const Outcome plain = Read("C:\\RG\r\nTOPTEN\r\n\r\n\r\n25\r\nD\r\n");
  EXPECT_TRUE(plain.warnings.empty());
  const Outcome later = Read(
      "C:\\RG\r\nTOPTEN\r\n\xEF\xBB\xBF"
      "HEAD\r\n\r\n25\r\nD\r\n");
  ASSERT_FALSE(later.exitCode);
  EXPECT_EQ(later.settings.headerFile.view(),
            "\xEF\xBB\xBF"
            "HEAD");
  EXPECT_TRUE(later.warnings.empty());
}

TEST_F(ConfigurationTest, ChecksComeInTheirOrderAfterTheWholeFileIsRead) {
  struct Case {
    std::string bytes;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"C:\\NONE\r\nTOP.ASC\r\n\r\n\r\n0\r\n", 1, NotFound},
      {"C:\\RG\r\nTOP.ASC\r\n\r\n\r\n0\r\n", 1, BadName},
      {"C:\\RG\r\nTOP\r\n\r\n\r\n0\r\n", 1, BelowRange},
      // The count is read before any check, so its fault comes first.
      {"C:\\NONE\r\nTOP.ASC\r\n\r\n\r\nX\r\n", 106, ""},
  };
  for (const Case& c : cases) {
    const Outcome out = Read(c.bytes);
    EXPECT_EQ(out.exitCode, c.exitCode) << c.bytes;
    EXPECT_EQ(out.message, c.message) << c.bytes;
  }
}

TEST_F(ConfigurationTest, AFileThatCannotBeReadIsTheIoErrorStop) {
  const struct {
    const char* name;
    void (*fault)(MemoryDisk&, const testing::MemoryBoard&);
    const char* configName;
  } cases[] = {
      {"a directory", [](MemoryDisk& disk, const testing::MemoryBoard&) { disk.MakeDirectory("/C/CFGDIR"); },
       "C:\\CFGDIR"},
      {"open refused",
       [](MemoryDisk& disk, const testing::MemoryBoard& board) {
         disk.Fail(MemoryDisk::Operation::Open, board.configPath, platform::DosError::AccessDenied);
       },
       "C:\\DRVN.CFG"},
      {"read refused",
       [](MemoryDisk& disk, const testing::MemoryBoard& board) {
         disk.Fail(MemoryDisk::Operation::Read, board.configPath, platform::DosError::AccessDenied);
       },
       "C:\\DRVN.CFG"},
      {"close refused",
       [](MemoryDisk& disk, const testing::MemoryBoard& board) {
         disk.Fail(MemoryDisk::Operation::Close, board.configPath, platform::DosError::AccessDenied);
       },
       "C:\\DRVN.CFG"},
  };
  for (const auto& c : cases) {
    testing::MemoryDrive drive("/C");
    const testing::MemoryBoard board = testing::PutBoard(drive.disk, "/C");
    c.fault(drive.disk, board);
    EXPECT_EQ(ReadPath(drive.files, c.configName).exitCode, platform::DosError::AccessDenied) << c.name;
  }
}

}  // namespace
}  // namespace drvn
