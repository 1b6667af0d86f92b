// The temporary names beside a replaced file: within the host's 255 bytes
// for any target name, recognised again for their own target only, and the
// rule that tells a left-over file from one still being written.
#include "dosfiles/temporary_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace drvn::platform {
namespace {

constexpr std::uint32_t LargestProcess = 4294967295u;  // ten digits

TEST(TemporaryName, IsTheTargetsNameTheProcessAndTheUnpredictablePart) {
  EXPECT_EQ(TemporaryName("TOPTEN.ASC", 4711, "aZ09bY18"), "TOPTEN.ASC.~tmp4711.aZ09bY18");
  EXPECT_EQ(TemporaryName("", 1, "abcdefgh"), ".~tmp1.abcdefgh");
}

TEST(TemporaryName, StaysWithin255BytesForEveryTargetName) {
  struct Case {
    const char* what;
    std::string target;
    std::uint32_t process;
    std::size_t kept;  // bytes of the target's name at its start
  };
  const std::string letters(255, 'h');
  // U+00E9 in UTF-8, two bytes each: a cut must not split one.
  std::string accented;
  for (int i = 0; i < 127; ++i) accented += "\xc3\xa9";
  const Case cases[] = {
      {"a short name, whole", "TOP.HTML", 7, 8},
      {"250 characters for --html", letters.substr(0, 250), 123456, 255 - (5 + 6 + 1 + 8)},
      {"255 characters, the longest name", letters, LargestProcess, 255 - (5 + 10 + 1 + 8)},
      {"just fitting whole", letters.substr(0, 255 - (5 + 3 + 1 + 8)), 999, 255 - (5 + 3 + 1 + 8)},
      // 231 bytes are left for it; 231 would end inside a character.
      {"two-byte characters cut at a character's start", accented, LargestProcess, 230},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = TemporaryName(c.target, c.process, "abcdEFGH");
    EXPECT_LE(name.size(), MaxNameBytes);
    EXPECT_EQ(name.substr(0, c.kept), c.target.substr(0, c.kept));
    EXPECT_EQ(name.substr(c.kept, 5), ".~tmp") << name;
  }
}

TEST(TemporaryName, IsRecognisedForItsOwnTargetOnly) {
  const std::string longName(250, 'x');
  struct Case {
    std::string name;
    std::string target;
    bool recognised;
    std::uint32_t process;
  };
  const Case cases[] = {
      {"TOPTEN.ASC.~tmp4711.aZ09bY18", "TOPTEN.ASC", true, 4711},
      {TemporaryName(longName, 123456, "abcdefgh"), longName, true, 123456},
      {TemporaryName(longName, LargestProcess, "abcdefgh"), longName, true, LargestProcess},
      {"TOPTEN.ASC.~tmp4711.aZ09bY18", "TOPTEN.AS", false, 0},    // another target's
      {"TOPTEN.ASC.~tmp4711.aZ09bY18", "TOPTEN.ASCX", false, 0},  // another target's
      {"TOPTEN.ASC", "TOPTEN.ASC", false, 0},                     // the target itself
      {"TOPTEN.ASC.~tmp4711", "TOPTEN.ASC", false, 0},            // the old names, which anyone can foresee
      {"TOPTEN.ASC.~tmp4711.7", "TOPTEN.ASC", false, 0},
      {"TOPTEN.ASC.~tmp.aZ09bY18", "TOPTEN.ASC", false, 0},             // no process
      {"TOPTEN.ASC.~tmp4711.aZ09bY1", "TOPTEN.ASC", false, 0},          // seven characters
      {"TOPTEN.ASC.~tmp4711.aZ09bY1-", "TOPTEN.ASC", false, 0},         // not a letter or a digit
      {"TOPTEN.ASC.~tmp4711.aZ09bY18x", "TOPTEN.ASC", false, 0},        // nine
      {"TOPTEN.ASC.~tmp99999999999.abcdefgh", "TOPTEN.ASC", false, 0},  // no process number
      {"TOPTEN.ASC.~TMP4711.aZ09bY18", "TOPTEN.ASC", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " for " + c.target);
    std::uint32_t process = 0;
    EXPECT_EQ(IsTemporaryNameFor(c.name, c.target, process), c.recognised);
    if (c.recognised) {
      EXPECT_EQ(process, c.process);
    }
  }
}

TEST(TemporaryName, ALeftOverFileIsOneWhoseProcessHasGoneOrOlderThanADay) {
  struct Case {
    bool processRuns;
    std::int64_t ageSeconds;
    bool leftOver;
  };
  const Case cases[] = {
      {true, 0, false}, {true, 86400, false}, {true, 86401, true},
      {false, 0, true}, {false, 86401, true}, {true, 3600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.processRuns) + " " + std::to_string(c.ageSeconds));
    EXPECT_EQ(IsLeftOverTemporary(c.processRuns, c.ageSeconds), c.leftOver);
  }
}

TEST(TemporaryName, TheUnpredictablePartIsLettersAndDigitsFromEachByte) {
  const std::uint8_t zeros[UnpredictablePartLength] = {};
  EXPECT_EQ(UnpredictablePart(zeros), "00000000");
  const std::uint8_t spread[UnpredictablePartLength] = {9, 10, 35, 36, 61, 62, 255, 123};
  // 62 characters: 62 is 0 again, 255 is 255 mod 62 = 7, 123 is 61.
  EXPECT_EQ(UnpredictablePart(spread), "9AZaz07z");
}

}  // namespace
}  // namespace drvn::platform
