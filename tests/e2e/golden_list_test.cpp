// The list file of small fixed boards in every data layout, compared byte for
// byte with the list committed under tests/e2e/golden/. The boards are made
// by make_bbs from fixed seeds, or built here byte by byte.
//
// A golden file is never written by the test. After a change to the list
// that is meant, remake each one by hand and read the difference before
// committing it:
//  - a generated board: with the make_bbs options and drvn switches of its
//    case below, from the source tree,
//      rm -rf /tmp/golden && build/make_bbs --out /tmp/golden <options> &&
//        (cd /tmp/golden && "$OLDPWD/build/drvn" /Cdrvn.cfg <switches>) &&
//        cp /tmp/golden/TOPTEN.ASC tests/e2e/golden/<file>
//  - any board: on a difference the test leaves the program's list in
//    $TMPDIR/drvn-golden/<file> (default /tmp); copy it over the golden
//    file once the difference is understood.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/layout_records.h"
#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

std::string GoldenFile(const std::string& name) {
  return std::string(DRVN_SOURCE_DIR) + "/tests/e2e/golden/" + name;
}

// Compares the list with its golden file; on a difference keeps the list
// where the comment at the top says.
void ExpectGolden(const std::string& list, const std::string& name) {
  const std::string golden = GoldenFile(name);
  const bool committed = Exists(golden);
  const std::string expected = committed ? ReadFile(golden) : std::string();
  if (committed && list == expected) return;
  const std::string kept = (fs::temp_directory_path() / "drvn-golden" / name).string();
  WriteFile(kept, list);
  const auto diff = std::mismatch(list.begin(), list.end(), expected.begin(), expected.end());
  ADD_FAILURE() << name << (committed ? "" : " is missing") << ": " << list.size() << " bytes against "
                << expected.size() << " golden, first difference at byte " << (diff.first - list.begin())
                << "; the list is kept in " << kept;
}

struct GeneratedCase {
  const char* file;  // under tests/e2e/golden/
  std::vector<std::string> makeOptions;
  std::vector<std::string> switches;
};
void PrintTo(const GeneratedCase& testCase, std::ostream* out) { *out << testCase.file; }

class GoldenList : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(GoldenList, GeneratedBoardListsAsCommitted) {
  const GeneratedCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> make{MAKE_BBS_BINARY, "--out", dir.path()};
  make.insert(make.end(), c.makeOptions.begin(), c.makeOptions.end());
  const auto made = RunProcess(make);
  ASSERT_EQ(made.exitCode, 0) << made.err;

  std::vector<std::string> run{DRVN_BINARY, "/Cdrvn.cfg"};
  run.insert(run.end(), c.switches.begin(), c.switches.end());
  ProcessOptions options;
  options.workingDirectory = dir.path();
  const auto result = RunProcess(run, options);
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  ExpectGolden(ReadFile(dir / "TOPTEN.ASC"), c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, GoldenList,
    ::testing::Values(
        GeneratedCase{
            "1996.ASC", {"--seed", "101", "--bases", "3", "--files", "8", "--header", "--footer"}, {}},
        GeneratedCase{"1996_four_line_stripped.ASC",
                      {"--seed", "102", "--bases", "3", "--files", "8", "--four-line", "--codes"},
                      {"/5", "/S"}},
        GeneratedCase{"2000_ties.ASC",
                      {"--layout", "2000", "--seed", "103", "--bases", "3", "--files", "8", "--downloads",
                       "ties", "--ties-percent", "25", "--count", "15"},
                      {}},
        GeneratedCase{"1.20.ASC",
                      {"--layout", "1.20", "--seed", "104", "--bases", "3", "--files", "10",
                       "--extended-share", "0.8", "--count", "20", "--codes"},
                      {}},
        // One of the two bases keeps its .DIR and .EXT in its download path:
        // the list is that of the board without the flag.
        GeneratedCase{"1.20_demo_stripped.ASC",
                      {"--layout", "1.20", "--seed", "105", "--demo", "--bases", "2", "--files", "6",
                       "--codes", "--dir-in-dlpath", "50"},
                      {"/S"}},
        // A board of the 1.30 to 1.40 releases (RENEGADE.DAT of 11473 bytes),
        // half its bases with the .DIR in the download path, some files with
        // more extended lines than the nine listed.
        GeneratedCase{
            "1.40.ASC",
            {"--layout", "1.x", "--config-size", "11473", "--seed", "106", "--bases", "4", "--files", "10",
             "--extended-share", "0.9", "--count", "25", "--codes", "--dir-in-dlpath", "50"},
            {}}),
    [](const auto& testCase) {
      std::string name = testCase.param.file;
      name = name.substr(0, name.find(".ASC"));
      std::replace(name.begin(), name.end(), '.', '_');
      return "Golden" + name;
    });

// A 1.20 board built here: counts beyond 16 bits and past five digits, one
// below zero, equal counts, twelve extended lines (nine listed), lines ended
// by a short or an empty line, pipe and caret codes, and a base without a
// .EXT file.
void PutHandBuiltBoard(const TempDir& dir) {
  ExtFile120 games;
  std::vector<std::string> twelve;
  for (int k = 1; k <= 12; ++k) twelve.push_back("|0" + std::to_string(k % 10) + "Line " + std::to_string(k));
  const auto doom = games.Add(twelve);
  const auto quake = games.Add({"Id Software", "x", "not listed after a short line"});
  const auto heretic = games.Add({"", "not listed after an empty line"});
  const auto hexen = games.Add({"^4Raven ^5Software", "|14Sequel"});
  std::string dirFile;
  dirFile += DirRecord120({"DOOM.ZIP", "Shareware |12Doom", 123456, doom.offset, doom.length});
  dirFile += DirRecord120({"QUAKE.ZIP", "Quake ^3demo", 2147483647, quake.offset, quake.length});
  dirFile += DirRecord120({"BROKEN.ZIP", "A count below zero", -5, -1, 0});
  dirFile += DirRecord120({"HERETIC.ZIP", "Heretic", 65536, heretic.offset, heretic.length});
  dirFile += DirRecord120({"HEXEN.ZIP", std::string(50, 'h'), 777, hexen.offset, hexen.length});
  dirFile += DirRecord120({"TIE12345.ZIP", "The later of two equal counts", 777, -1, 0});
  WriteFile(dir / "RG/DATA/GAMES.DIR", dirFile);
  WriteFile(dir / "RG/DATA/GAMES.EXT", games.bytes());
  WriteFile(dir / "RG/DATA/UTILS.DIR", DirRecord120({"PKZ204G.EXE", "PKZip 2.04g", 99999, -1, 0}) +
                                           DirRecord120({"ARJ241.EXE", "ARJ 2.41", 100000, -1, 0}) +
                                           DirRecord120({"LHA213.EXE", "LHA 2.13", 12, -1, 0}));
  WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecord120("GAMES") + BaseRecord120("UTILS"));
  WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat120("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
  WriteFile(dir / "DIRS.LST", DosLines({"GAMES", "UTILS"}));
  WriteFile(dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"}));
}

TEST(GoldenListHandBuilt, Board120ListsAsCommitted) {
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip ? "/S" : "codes kept");
    TempDir dir;
    PutHandBuiltBoard(dir);
    fs::create_directories(dir / "RG/MISC");
    std::vector<std::string> run{DRVN_BINARY, "--drive", "C=" + dir.path(), "/CC:\\DRVN.CFG"};
    if (strip) run.push_back("/S");
    const auto result = RunProcess(run);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    ExpectGolden(ReadFile(dir / "RG/MISC/TOPTEN.ASC"),
                 strip ? "1.20_hand_built_stripped.ASC" : "1.20_hand_built.ASC");
  }
}

}  // namespace
}  // namespace drvn::testing
