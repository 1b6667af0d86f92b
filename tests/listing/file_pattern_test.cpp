// DOS wildcard patterns against file names, as --exclude uses them.
#include "listing/file_pattern.h"

#include <gtest/gtest.h>

namespace drvn {
namespace {

TEST(FilePattern, MatchesWholeNamesWithStarsQuestionMarksAndFoldedLetters) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"ALLFILES.*", "ALLFILES.ZIP", true},
      {"ALLFILES.*", "allfiles.txt", true},
      {"allfiles.*", "ALLFILES.ZIP", true},
      {"ALLFILES.*", "ALLFILES", true},  // ".*" also takes a name with no extension
      {"ALLFILES.*", "ALLFILES.", true},
      {"ALLFILES.*", "ALLFILES2.ZIP", false},
      {"ALLFILES.*", "XALLFILES.ZIP", false},
      {"*.*", "README", true},
      {"*.*", "DOOM.ZIP", true},
      {"*", "DOOM.ZIP", true},
      {"*.ZIP", "DOOM.ZIP", true},
      {"*.ZIP", "DOOM.ZIP.BAK", false},
      {"*.ZIP", "ZIP", false},
      {"*ZIP", "ZIP", true},  // a star takes nothing too
      {"D*M.ZIP", "DOOM.ZIP", true},
      {"D*M.ZIP", "DM.ZIP", true},
      {"D*M.ZIP", "DOOM.ZIX", false},
      {"*O*O*", "DOOM.ZIP", true},
      {"*O*O*O*", "DOOM.ZIP", false},
      {"FILE?.TXT", "FILE1.TXT", true},
      {"FILE?.TXT", "FILE.TXT", false},  // a question mark takes exactly one
      {"FILE?.TXT", "FILE12.TXT", false},
      {"????.ZIP", "DOOM.ZIP", true},
      {"?", "", false},
      {"", "", true},
      {"", "A", false},
      {"DOOM.ZIP", "DOOM.ZIP", true},
      {"DOOM.ZIP", "DOOM.ZI", false},
      {"DOOM.ZIP", "DOOMXZIP", false},          // a dot is a character, not a wildcard
      {"*.TXT", "NOTE\x81.TXT", true},          // bytes above 7Fh are characters as any other
      {"NOTE\x81.TXT", "NOTE\x9A.TXT", false},  // and only ASCII letters fold
      {"[A].ZIP", "[A].ZIP", true},             // brackets are no class, as on DOS
      {"[A].ZIP", "A.ZIP", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesFilePattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

}  // namespace
}  // namespace drvn
