// Runs over generated boards checked against a second, straightforward
// reading of the same files written here: every record collected, sorted by
// count (the later of equal counts first), the list put together from the
// result. The program's list must agree byte for byte.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

std::vector<std::string> DosTextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t p = 0;
  bool open = false;
  while (p < bytes.size() && bytes[p] != '\x1a') {
    const char c = bytes[p++];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && p < bytes.size() && bytes[p] == '\n') ++p;
      lines.push_back(line.substr(0, 255));
      line.clear();
      open = false;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line.substr(0, 255));
  return lines;
}

std::string Counted(const std::string& record, std::size_t offset, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[offset]), capacity);
  return record.substr(offset + 1, length);
}

std::string Upper(std::string text) {
  for (auto& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return text;
}

// A DOS name relative to the board (or on drive C: = the board) as a host path,
// each part found without regard to case.
std::string HostPath(const std::string& board, std::string dos) {
  if (dos.size() >= 2 && (dos[1] == ':')) dos = dos.substr(2);
  std::string path = board;
  std::string part;
  auto step = [&](const std::string& name) {
    if (name.empty() || name == ".") return;
    std::string found = name;
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        if (Upper(entry->d_name) == Upper(name)) {
          found = entry->d_name;
          if (found == name) break;
        }
      }
      closedir(dir);
    }
    path += "/" + found;
  };
  for (char c : dos) {
    if (c == '\\' || c == '/') {
      step(part);
      part.clear();
    } else {
      part += c;
    }
  }
  step(part);
  return path;
}

std::string StripCodes(std::string text) {
  std::string out;
  for (std::size_t p = 0; p < text.size();) {
    const bool digit1 = p + 1 < text.size() && isdigit(static_cast<unsigned char>(text[p + 1]));
    const bool digit2 = p + 2 < text.size() && isdigit(static_cast<unsigned char>(text[p + 2]));
    if (text[p] == '|' && digit1 && digit2) {
      text.erase(p, 3);
    } else if (text[p] == '^' && digit1) {
      text.erase(p, 2);
    } else {
      ++p;
    }
  }
  return text;
}

struct Entry {
  std::string name, description;
  unsigned downloads;
  std::int32_t extendedIndex;
  std::size_t order;
};

std::string ExpectedList(const std::string& board, bool fourLine, bool strip) {
  const auto config = DosTextLines(ReadFile(board + "/drvn.cfg"));
  const std::string renegade = ReadFile(HostPath(board, config[0] + "\\RENEGADE.DAT"));
  const std::string dataDir = Counted(renegade, 0, 40);
  const unsigned count = static_cast<unsigned>(std::stoi(config[4]));
  std::vector<Entry> all;
  for (const auto& line : DosTextLines(ReadFile(HostPath(board, config[5])))) {
    const std::string dir = ReadFile(HostPath(board, dataDir + "\\" + Upper(line.substr(0, 8)) + ".DIR"));
    for (std::size_t r = 0; r + 146 <= dir.size(); r += 146) {
      const std::string rec = dir.substr(r, 146);
      const auto u = [&](std::size_t i) { return static_cast<unsigned char>(rec[i]); };
      all.push_back({Counted(rec, 0, 12), Counted(rec, 13, 60), static_cast<unsigned>(u(76) | (u(77) << 8)),
                     static_cast<std::int32_t>(u(131) | (u(132) << 8) | (u(133) << 16) | (u(134) << 24)),
                     all.size()});
    }
  }
  std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    return a.downloads != b.downloads ? a.downloads > b.downloads : a.order > b.order;
  });
  if (all.size() > count) all.resize(count);

  const std::string extended = ReadFile(HostPath(board, dataDir + "\\EXTENDED.DAT"));
  const std::size_t lines = fourLine ? 4 : 9;
  std::string out;
  auto line = [&](const std::string& text) { out += text + "\r\n"; };
  const std::string header = config[2].empty() ? "" : HostPath(board, config[2]);
  if (!header.empty() && Exists(header)) {
    for (const auto& l : DosTextLines(ReadFile(header))) line(l);
  } else {
    const std::string h = "\xC4", v = "\xB3";
    auto rep = [](const std::string& s, int n) {
      std::string r;
      for (int i = 0; i < n; ++i) r += s;
      return r;
    };
    line(std::string(24, ' ') + " |12" + std::to_string(count) + " |11Most Downloaded Files");
    line("");
    line("|09|17\xDA" + rep(h, 10) + "|00\xBF|16 |09|17\xDA" + rep(h, 2) + "|00\xBF|16 |09|17\xDA" +
         rep(h, 54) + "|00\xBF|16");
    line("|09|17" + v + " |11FileName |00" + v + "|16 |09|17" + v + "|12##|00" + v + "|16 |09|17" + v +
         " |10Description..." + std::string(39, ' ') + "|00" + v + "|16");
    line("|09|17\xC0|00" + rep(h, 10) + "\xD9|16 |09|17\xC0|00" + rep(h, 2) + "\xD9|16 |09|17\xC0|00" +
         rep(h, 54) + "\xD9|16");
    line("");
  }
  for (const auto& e : all) {
    if (e.name.empty()) continue;
    std::string downloads = std::to_string(e.downloads);
    downloads = std::string(5 - downloads.size(), ' ') + downloads;
    line("|11" + e.name + "|12" + downloads + "  |10" + (strip ? StripCodes(e.description) : e.description));
    if (e.extendedIndex == -1) continue;
    const std::string rec =
        extended.substr(static_cast<std::size_t>(e.extendedIndex) * (51 * lines), 51 * lines);
    for (std::size_t k = 0; k < lines; ++k) {
      std::string text = Counted(rec, 51 * k, 50);
      if (strip) text = StripCodes(text);
      if (text.size() < 2) break;
      line(std::string(19, ' ') + "|02" + text);
    }
  }
  const std::string footer = config[3].empty() ? "" : HostPath(board, config[3]);
  if (!footer.empty() && Exists(footer)) {
    for (const auto& l : DosTextLines(ReadFile(footer))) line(l);
  }
  std::string rule = "|08";
  for (int i = 0; i < 68; ++i) rule += "\xC4";
  line(rule);
  line(" |11List created using |10Dorvane |14(|15DRVN|14) |11version |127.0\xE2|11.");
  line(
      "  by:  |09Corwin Halloway |15@ |10Lanternfly Software   |13[|09Quillback Hollow BBS of "
      "Marrowfield|13] "
      "|13(|03(555)010-4477|13)");
  line("  |08[|111:9999/42|08]   [|1177:100/3|08]   |08[|11451:12/7|08]");
  line("%PA");
  return out;
}

std::string ListPath(const std::string& board) {
  const auto config = DosTextLines(ReadFile(board + "/drvn.cfg"));
  const std::string renegade = ReadFile(HostPath(board, config[0] + "\\RENEGADE.DAT"));
  return HostPath(board, Counted(renegade, 41, 255) + config[1] + ".ASC");
}

struct BoardCase {
  const char* name;
  std::vector<std::string> makeOptions;
  std::vector<std::string> switches;
};

class AgainstReference : public ::testing::TestWithParam<BoardCase> {};

TEST_P(AgainstReference, ListAgreesByteForByte) {
  TempDir dir;
  std::vector<std::string> make{MAKE_BBS_BINARY, "--out", dir.path()};
  make.insert(make.end(), GetParam().makeOptions.begin(), GetParam().makeOptions.end());
  const auto made = RunProcess(make);
  ASSERT_EQ(made.exitCode, 0) << made.err;

  std::vector<std::string> run{DRVN_BINARY, "/Cdrvn.cfg"};
  run.insert(run.end(), GetParam().switches.begin(), GetParam().switches.end());
  ProcessOptions options;
  options.workingDirectory = dir.path();
  const auto result = RunProcess(run, options);
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

  const bool fourLine = std::find(run.begin(), run.end(), "/5") != run.end();
  const bool strip = std::find(run.begin(), run.end(), "/S") != run.end();
  const std::string expected = ExpectedList(dir.path(), fourLine, strip);
  const std::string actual = ReadFile(ListPath(dir.path()));
  EXPECT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected)
      << "first difference at byte "
      << std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin();
}

INSTANTIATE_TEST_SUITE_P(
    GeneratedBoards, AgainstReference,
    ::testing::Values(
        BoardCase{"Random", {"--seed", "11", "--bases", "6", "--files", "300"}, {}},
        BoardCase{"Fifty",
                  {"--seed", "12", "--bases", "4", "--files-min", "0", "--files-max", "200", "--count", "50"},
                  {}},
        BoardCase{"One", {"--seed", "13", "--bases", "3", "--files", "50", "--count", "1"}, {}},
        BoardCase{
            "EqualCountsTie", {"--seed", "14", "--bases", "5", "--files", "40", "--downloads", "equal"}, {}},
        BoardCase{"ZeroCounts",
                  {"--seed", "15", "--bases", "2", "--files", "30", "--downloads", "zero", "--count", "50"},
                  {}},
        BoardCase{"Rising", {"--seed", "16", "--bases", "3", "--files", "100", "--downloads", "rising"}, {}},
        BoardCase{"FourLine", {"--seed", "17", "--bases", "4", "--files", "120", "--four-line"}, {"/5"}},
        BoardCase{"StripCodes", {"--seed", "18", "--bases", "4", "--files", "120", "--codes"}, {"/S"}},
        BoardCase{"CodesKept", {"--seed", "19", "--bases", "4", "--files", "120", "--codes"}, {}},
        BoardCase{
            "HeaderAndFooter", {"--seed", "20", "--bases", "3", "--files", "60", "--header", "--footer"}, {}},
        BoardCase{"MixedCaseNames",
                  {"--seed", "21", "--bases", "4", "--files", "60", "--names", "mixed", "--data-subdir",
                   "data", "--output-subdir", "misc"},
                  {}},
        BoardCase{"Demo", {"--seed", "22", "--demo"}, {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace drvn::testing
