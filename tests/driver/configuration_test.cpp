// The configuration file: its six lines, the count on line 5 and the four
// checks with their messages. Every case writes its file byte by byte into a
// scratch directory that stands for drive C:.
#include "driver/configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/run_end.h"

namespace drvn {
namespace {

namespace fs = std::filesystem;

constexpr const char* NotFound = "RENEGADE.DAT not found in specified path.";
constexpr const char* BadName = "Name of list: 8 characters, no path, no extention. Try it...";
constexpr const char* BelowRange = "The valid range of file to list is 1-50.  0 is not an option.";
constexpr const char* AboveRange = "Maximum files to list: 50.  Value exceeded.";

// What a read of the configuration came to.
struct Outcome {
  std::optional<int> exitCode;  // none when the read returned
  std::string message;          // the error report's message, if one was shown
  RunSettings settings;
};

class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetConsole();
    char pattern[] = "/tmp/drvn_config_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    platform::MapDrive('C', root_.string());
    fs::create_directories(root_ / "RG");
    WriteFile(root_ / "RG" / "RENEGADE.DAT", std::string(8, '\0'));
  }
  void TearDown() override {
    platform::ClearDriveMap();
    std::error_code ignored;
    fs::permissions(root_ / "DRVN.CFG", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  static void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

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

  Outcome ReadPath(std::string_view configPath) {
    Outcome outcome;
    outcome.settings.configPath = configPath;
    try {
      ReadConfiguration(outcome.settings);
    } catch (const platform::RunEnd& end) {
      outcome.exitCode = end.exitCode;
      outcome.message = ShownMessage();
    }
    return outcome;
  }

  Outcome Read(const std::string& bytes) {
    WriteFile(root_ / "DRVN.CFG", bytes);
    return ReadPath("C:\\DRVN.CFG");
  }

  // A file that passes every check except what the count line brings.
  Outcome ReadCount(const std::string& line5) {
    return Read("C:\\RG\r\nTOPTEN\r\n\r\n\r\n" + line5 + "\r\nC:\\RG\\DIRS.LST\r\n");
  }

  fs::path root_;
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
  const std::string endings[] = {"\r\n", "\r", "\n"};
  for (const std::string& eol : endings) {
    const Outcome out =
        Read("C:\\RG" + eol + "TOP" + eol + " HEAD " + eol + "FOOT" + eol + "7" + eol + "DIRS.LST" + eol);
    ASSERT_FALSE(out.exitCode);
    EXPECT_EQ(out.settings.listName.view(), "TOP");
    EXPECT_EQ(out.settings.headerFile.view(), " HEAD ");  // blanks are kept
    EXPECT_EQ(out.settings.footerFile.view(), "FOOT");
    EXPECT_EQ(out.settings.filesToList, 7);
    EXPECT_EQ(out.settings.dirListFile.view(), "DIRS.LST");
  }

  const Outcome cut = Read(
      "C:\\RG\r\nTOP\r\nHEAD\r\n\x1A"
      "FOOT\r\n7\r\nDIRS.LST\r\n");
  ASSERT_EQ(cut.exitCode, 1);
  EXPECT_EQ(cut.message, BelowRange);
}

TEST_F(ConfigurationTest, MissingLinesStayEmpty) {
  // Five lines: the DIR list file is empty, which the run reports later.
  Outcome out;
  out.settings.dirListFile = "OLD.LST";
  out.settings.headerFile = "OLD.ANS";
  WriteFile(root_ / "DRVN.CFG", "C:\\RG\r\nTOPTEN\r\n\r\n\r\n25\r\n");
  out.settings.configPath = "C:\\DRVN.CFG";
  ReadConfiguration(out.settings);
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
    platform::ResetConsole();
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
    platform::ResetConsole();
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
    platform::ResetConsole();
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
    platform::ResetConsole();
    const Outcome out = Read(c.bytes);
    EXPECT_EQ(out.exitCode, c.exitCode) << c.bytes;
    EXPECT_EQ(out.message, c.message) << c.bytes;
  }
}

TEST_F(ConfigurationTest, ADirectoryIsTheIoErrorStop) {
  fs::create_directories(root_ / "CFGDIR");
  EXPECT_EQ(ReadPath("C:\\CFGDIR").exitCode, platform::DosError::AccessDenied);
}

TEST_F(ConfigurationTest, AnUnreadableFileIsTheIoErrorStop) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "file permissions do not bind the superuser";
  }
  WriteFile(root_ / "DRVN.CFG", "C:\\RG\r\nTOPTEN\r\n\r\n\r\n25\r\nDIRS.LST\r\n");
  fs::permissions(root_ / "DRVN.CFG", fs::perms::none);
  EXPECT_EQ(ReadPath("C:\\DRVN.CFG").exitCode, platform::DosError::AccessDenied);
}

}  // namespace
}  // namespace drvn
