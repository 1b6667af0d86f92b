// The committed 1.20 demo board, demo/rg120/, is the generator's output for
// the command in demo/README.md, and the program lists it from there as the
// README says, telling the layout from RENEGADE.DAT's size.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path().string());
    }
  }
  return files;
}

TEST(DemoBoard120, IsReproducibleAndLists) {
  const std::string demo = std::string(DRVN_SOURCE_DIR) + "/demo/rg120";
  TempDir dir;
  const auto made = RunProcess({MAKE_BBS_BINARY, "--demo", "--layout", "1.20", "--seed", "120", "--bases",
                                "5", "--files", "12", "--data-subdir", "DATA", "--output-subdir", "MISC",
                                "--header", "--footer", "--out", dir / "rg120"});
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
  EXPECT_EQ(committed.at("RENEGADE.DAT").size(), 11401u) << "the size that tells the 1.20 layout";
  EXPECT_EQ(committed.count("DATA/EXTENDED.DAT"), 0u);

  ProcessOptions options;
  options.workingDirectory = dir / "rg120";
  const auto result = RunProcess({DRVN_BINARY, "--plain", "/Cdrvn.cfg"}, options);
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  const std::string list = ReadFile(dir / "rg120/MISC/TOPTEN.ASC");
  EXPECT_NE(list.find("The most downloaded files on this board"), std::string::npos)
      << "the header is copied";
  EXPECT_NE(list.find("                   |02"), std::string::npos) << "extended lines from the .EXT files";
  EXPECT_EQ(list.substr(list.size() - 5), "%PA\r\n");
}

}  // namespace
}  // namespace drvn::testing
