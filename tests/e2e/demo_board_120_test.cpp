// The committed 1.x demo board, demo/rg120/, is the generator's output for
// the command in demo/README.md, and the program lists it from there as the
// README says, telling the layout from RENEGADE.DAT's size and finding the
// .DIR of the base that keeps it in its download path where the flag says.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

// FBASES.DAT of the 1.x line: 221-byte records, the .DIR name string[8] at
// 41, the download path string[40] at 50, the flags at 220 (bit 2: the .DIR
// is stored in the download path).
constexpr std::size_t kBaseSize = 221;
constexpr std::size_t kFlagsAt = 220;
constexpr unsigned kDirInDownloadPath = 0x04;

std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path().string());
    }
  }
  return files;
}

std::string CountedAt(const std::string& bytes, std::size_t at) {
  return bytes.substr(at + 1, static_cast<unsigned char>(bytes[at]));
}

ProcessResult ListBoard(const std::string& board) {
  ProcessOptions options;
  options.workingDirectory = board;
  return RunProcess({DRVN_BINARY, "--plain", "/Cdrvn.cfg"}, options);
}

TEST(DemoBoard120, IsReproducibleAndLists) {
  const std::string demo = std::string(DRVN_SOURCE_DIR) + "/demo/rg120";
  TempDir dir;
  const auto made =
      RunProcess({MAKE_BBS_BINARY, "--demo",     "--layout",        "1.x",  "--seed",          "120",
                  "--bases",       "5",          "--files",         "12",   "--dir-in-dlpath", "20",
                  "--data-subdir", "DATA",       "--output-subdir", "MISC", "--header",        "--footer",
                  "--out",         dir / "rg120"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const auto generated = FilesUnder(dir / "rg120");
  auto committed = FilesUnder(demo);
  committed.erase("MISC/TOPTEN.ASC");  // left by a run in the source tree
  SCOPED_TRACE("regenerate demo/rg120/ with the command in demo/README.md");
  ASSERT_EQ(committed.size(), generated.size());
  for (const auto& [name, bytes] : generated) {
    const auto found = committed.find(name);
    ASSERT_NE(found, committed.end()) << name << " is not committed";
    EXPECT_TRUE(found->second == bytes) << name << " differs";
  }
  EXPECT_EQ(committed.at("RENEGADE.DAT").size(), 11401u) << "the size that tells the 1.x layout";
  EXPECT_EQ(committed.count("DATA/EXTENDED.DAT"), 0u);

  const auto result = ListBoard(dir / "rg120");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  const std::string list = ReadFile(dir / "rg120/MISC/TOPTEN.ASC");
  EXPECT_NE(list.find("The most downloaded files on this board"), std::string::npos)
      << "the header is copied";
  EXPECT_NE(list.find("                   |02"), std::string::npos) << "extended lines from the .EXT files";
  EXPECT_EQ(list.substr(list.size() - 5), "%PA\r\n");
}

// One base has the flag, its .DIR and .EXT in its download path and nowhere
// else; the list is that of the same board with the two files in the data
// path and the flag cleared.
TEST(DemoBoard120, OneBaseKeepsItsDirInItsDownloadPath) {
  TempDir dir;
  const std::string board = dir / "rg120";
  fs::copy(std::string(DRVN_SOURCE_DIR) + "/demo/rg120", board, fs::copy_options::recursive);
  std::remove((board + "/MISC/TOPTEN.ASC").c_str());
  std::string fbases = ReadFile(board + "/DATA/FBASES.DAT");
  ASSERT_EQ(fbases.size(), 5 * kBaseSize);
  std::vector<std::string> flagged;
  for (std::size_t at = 0; at < fbases.size(); at += kBaseSize) {
    const std::string name = CountedAt(fbases, at + 41);
    EXPECT_EQ(CountedAt(fbases, at + 50), "FILES\\" + name + "\\");
    const bool isFlagged = (static_cast<unsigned char>(fbases[at + kFlagsAt]) & kDirInDownloadPath) != 0;
    for (const char* extension : {".DIR", ".EXT"}) {
      EXPECT_EQ(Exists(board + "/FILES/" + name + "/" + name + extension), isFlagged) << name << extension;
      EXPECT_EQ(Exists(board + "/DATA/" + name + extension), !isFlagged) << name << extension;
    }
    if (!isFlagged) continue;
    flagged.push_back(name);
    fbases[at + kFlagsAt] = static_cast<char>(fbases[at + kFlagsAt] & ~kDirInDownloadPath);
  }
  ASSERT_EQ(flagged.size(), 1u);

  const auto result = ListBoard(board);
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  const std::string list = ReadFile(board + "/MISC/TOPTEN.ASC");

  // The same board with the base's files where a base without the flag has them.
  for (const char* extension : {".DIR", ".EXT"}) {
    fs::rename(board + "/FILES/" + flagged[0] + "/" + flagged[0] + extension,
               board + "/DATA/" + flagged[0] + extension);
  }
  WriteFile(board + "/DATA/FBASES.DAT", fbases);
  const auto plain = ListBoard(board);
  ASSERT_EQ(plain.exitCode, 0) << plain.out << plain.err;
  EXPECT_TRUE(ReadFile(board + "/MISC/TOPTEN.ASC") == list);
}

}  // namespace
}  // namespace drvn::testing
