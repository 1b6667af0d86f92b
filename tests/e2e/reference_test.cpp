// Runs over generated boards of every data layout checked against a second,
// straightforward reading of the same files written here: every record
// collected, sorted by count (the later of equal counts first), the list put
// together from the result. The program's list must agree byte for byte.
// The reading takes each layout's fields at their own offsets, written out
// below rather than taken from the program's readers.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <ostream>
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

// The fields the list is made from, where each layout keeps them.
struct Layout {
  std::string name;         // as --layout takes it
  std::size_t dataDir;      // RENEGADE.DAT: string[40]
  std::size_t outputDir;    // RENEGADE.DAT: the misc path, read as far as its length byte says
  std::size_t dirRecord;    // a .DIR record's size
  std::size_t description;  // capacity of the description at 13 (file name: string[12] at 0)
  std::size_t downloads;
  bool wideDownloads;          // a signed 32-bit count; otherwise an unsigned word
  std::size_t extended;        // EXTENDED.DAT's record number, or the 1-based offset into <BASE>.EXT
  bool stream;                 // extended lines as counted strings in <BASE>.EXT
  std::size_t extendedLength;  // with a stream: the 16-bit byte count
};

const Layout Layout1996{"1996", 0, 41, 146, 60, 76, false, 131, false, 0};
const Layout Layout2000{"2000", 0, 41, 148, 60, 76, false, 133, false, 0};
const Layout Layout120{"1.20", 275, 316, 124, 50, 66, true, 117, true, 121};

// The layout the size of RENEGADE.DAT tells (each release wrote its own), or
// the one the run names with --layout.
const Layout& LayoutOf(std::size_t configSize, const std::string& named) {
  for (const Layout* layout : {&Layout1996, &Layout2000, &Layout120}) {
    if (layout->name == named) return *layout;
  }
  switch (configSize) {
    case 9473:
    case 9499:
      return Layout2000;
    case 11401:
    case 11404:
    case 11407:
    case 11408:
      return Layout120;
    default:
      return Layout1996;
  }
}

unsigned Byte(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  return Byte(bytes, at) | (Byte(bytes, at + 1) << 8) | (Byte(bytes, at + 2) << 16) |
         (static_cast<std::uint32_t>(Byte(bytes, at + 3)) << 24);
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A generated board as the run finds it: its configuration, its data
// directory and the bases the DIR list names.
struct Board {
  std::string root;
  std::vector<std::string> config;  // drvn.cfg's lines
  std::string renegade;             // RENEGADE.DAT
  const Layout* layout;
  std::string dataDir;  // the DOS name, as RENEGADE.DAT holds it
  std::vector<std::string> bases;

  std::string DataFile(const std::string& name) const { return HostPath(root, dataDir + "\\" + name); }
  std::string DirFile(const std::string& base) const { return DataFile(base + ".DIR"); }
  std::string ExtFile(const std::string& base) const { return DataFile(base + ".EXT"); }
};

Board ReadBoard(const std::string& root, const std::string& layoutOption = "") {
  Board board;
  board.root = root;
  board.config = DosTextLines(ReadFile(root + "/drvn.cfg"));
  board.renegade = ReadFile(HostPath(root, board.config[0] + "\\RENEGADE.DAT"));
  board.layout = &LayoutOf(board.renegade.size(), layoutOption);
  board.dataDir = Counted(board.renegade, board.layout->dataDir, 40);
  for (const auto& line : DosTextLines(ReadFile(HostPath(root, board.config[5])))) {
    board.bases.push_back(Upper(line.substr(0, 8)));
  }
  return board;
}

struct Entry {
  std::string name, description;
  std::uint32_t downloads;
  std::size_t base;
  std::int32_t extended;       // record number or 1-based offset; -1 for none
  std::size_t extendedLength;  // with a stream
  std::size_t order;
};

// The stored lines of an entry's extended description, before the list's
// cut at the first short line.
std::vector<std::string> StoredLines(const Board& board, const Entry& e, const std::string& extendedDat,
                                     bool fourLine) {
  std::vector<std::string> lines;
  if (e.extended == -1) return lines;
  if (!board.layout->stream) {
    const std::size_t count = fourLine ? 4 : 9;
    const std::string rec = extendedDat.substr(static_cast<std::size_t>(e.extended) * 51 * count, 51 * count);
    for (std::size_t k = 0; k < count; ++k) lines.push_back(Counted(rec, 51 * k, 50));
    return lines;
  }
  const std::string stream = ReadFile(board.ExtFile(board.bases[e.base]))
                                 .substr(static_cast<std::size_t>(e.extended) - 1, e.extendedLength);
  for (std::size_t at = 0; at < stream.size(); at += 1 + Byte(stream, at)) {
    if (lines.size() < 9) lines.push_back(Counted(stream, at, 50));
  }
  return lines;
}

std::string ExpectedList(const Board& board, bool fourLine, bool strip) {
  const Layout& layout = *board.layout;
  const auto& config = board.config;
  const unsigned count = static_cast<unsigned>(std::stoi(config[4]));
  std::vector<Entry> all;
  for (std::size_t b = 0; b < board.bases.size(); ++b) {
    const std::string dir = ReadFile(board.DirFile(board.bases[b]));
    for (std::size_t r = 0; r + layout.dirRecord <= dir.size(); r += layout.dirRecord) {
      const std::string rec = dir.substr(r, layout.dirRecord);
      std::uint32_t downloads = Byte(rec, layout.downloads) | (Byte(rec, layout.downloads + 1) << 8);
      if (layout.wideDownloads) {
        downloads = U32(rec, layout.downloads);
        if (downloads > 0x7FFFFFFFu) downloads = 0;  // a count below zero
      }
      const std::size_t length =
          layout.stream ? Byte(rec, layout.extendedLength) | (Byte(rec, layout.extendedLength + 1) << 8) : 0;
      all.push_back({Counted(rec, 0, 12), Counted(rec, 13, layout.description), downloads, b,
                     static_cast<std::int32_t>(U32(rec, layout.extended)), length, all.size()});
    }
  }
  std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    return a.downloads != b.downloads ? a.downloads > b.downloads : a.order > b.order;
  });
  if (all.size() > count) all.resize(count);

  const std::string extendedDat = layout.stream ? "" : ReadFile(board.DataFile("EXTENDED.DAT"));
  std::string out;
  auto line = [&](const std::string& text) { out += text + "\r\n"; };
  const std::string header = config[2].empty() ? "" : HostPath(board.root, config[2]);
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
    if (downloads.size() < 5) downloads.insert(0, 5 - downloads.size(), ' ');
    line("|11" + e.name + "|12" + downloads + "  |10" + (strip ? StripCodes(e.description) : e.description));
    for (std::string text : StoredLines(board, e, extendedDat, fourLine)) {
      if (strip) text = StripCodes(text);
      if (text.size() < 2) break;
      line(std::string(19, ' ') + "|02" + text);
    }
  }
  const std::string footer = config[3].empty() ? "" : HostPath(board.root, config[3]);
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

std::string ListPath(const Board& board) {
  return HostPath(board.root,
                  Counted(board.renegade, board.layout->outputDir, 255) + board.config[1] + ".ASC");
}

// Changes made to a generated board before the run, for shapes the
// generator does not write.
using Reshape = std::function<void(const Board&)>;

// RENEGADE.DAT cut or padded to another release's record size.
Reshape ConfigOfSize(std::size_t size) {
  return [size](const Board& board) {
    std::string renegade = board.renegade;
    renegade.resize(size, '\x5A');
    WriteFile(HostPath(board.root, board.config[0] + "\\RENEGADE.DAT"), renegade);
  };
}

// 1.20 counts of every width, and below zero, over every seventh record.
void WideCounts(const Board& board) {
  const std::uint32_t counts[] = {65536u,      99999u,      100000u, 1234567u,   2147483647u,
                                  0xFFFFFFFFu, 0x80000000u, 70000u,  4294900000u};
  std::size_t next = 0;
  for (const auto& base : board.bases) {
    std::string dir = ReadFile(board.DirFile(base));
    for (std::size_t r = 0; r + Layout120.dirRecord <= dir.size(); r += 7 * Layout120.dirRecord) {
      PutU32(dir, r + Layout120.downloads, counts[next++ % std::size(counts)]);
    }
    WriteFile(board.DirFile(base), dir);
  }
}

// The first base's files lose their extended lines, and the base its .EXT
// file: the BBS writes none for a base that never had any.
void FirstBaseWithoutExt(const Board& board) {
  std::string dir = ReadFile(board.DirFile(board.bases[0]));
  for (std::size_t r = 0; r + Layout120.dirRecord <= dir.size(); r += Layout120.dirRecord) {
    PutU32(dir, r + Layout120.extended, 0xFFFFFFFFu);
    dir[r + Layout120.extendedLength] = dir[r + Layout120.extendedLength + 1] = 0;
  }
  WriteFile(board.DirFile(board.bases[0]), dir);
  ASSERT_EQ(std::remove(board.ExtFile(board.bases[0]).c_str()), 0);
}

struct BoardCase {
  const char* name;
  std::vector<std::string> makeOptions;
  std::vector<std::string> switches;
  Reshape reshape = {};
  std::string layoutOption = {};  // drvn's --layout
};
void PrintTo(const BoardCase& testCase, std::ostream* out) { *out << testCase.name; }

class AgainstReference : public ::testing::TestWithParam<BoardCase> {};

TEST_P(AgainstReference, ListAgreesByteForByte) {
  const BoardCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> make{MAKE_BBS_BINARY, "--out", dir.path()};
  make.insert(make.end(), c.makeOptions.begin(), c.makeOptions.end());
  const auto made = RunProcess(make);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  if (c.reshape) c.reshape(ReadBoard(dir.path()));

  std::vector<std::string> run{DRVN_BINARY};
  if (!c.layoutOption.empty()) run.insert(run.end(), {"--layout", c.layoutOption});
  run.push_back("/Cdrvn.cfg");
  run.insert(run.end(), c.switches.begin(), c.switches.end());
  ProcessOptions options;
  options.workingDirectory = dir.path();
  const auto result = RunProcess(run, options);
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

  const Board board = ReadBoard(dir.path(), c.layoutOption);
  const auto madeAs = std::find(c.makeOptions.begin(), c.makeOptions.end(), "--layout");
  const std::string generated = madeAs == c.makeOptions.end() ? "1996" : *std::next(madeAs);
  ASSERT_EQ(board.layout->name, generated) << "the reading here takes the board's layout";
  const bool fourLine = std::find(run.begin(), run.end(), "/5") != run.end() && board.layout == &Layout1996;
  const bool strip = std::find(run.begin(), run.end(), "/S") != run.end();
  const std::string expected = ExpectedList(board, fourLine, strip);
  const std::string actual = ReadFile(ListPath(board));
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
        BoardCase{"Demo", {"--seed", "22", "--demo"}, {}},
        BoardCase{"FourLineTies",
                  {"--seed", "23", "--bases", "5", "--files", "200", "--four-line", "--downloads", "ties",
                   "--ties-percent", "4", "--count", "50", "--codes"},
                  {"/5", "/S"}},
        // A size no release wrote is read as the 1996 layout.
        BoardCase{
            "SizeOfNoRelease", {"--seed", "24", "--bases", "3", "--files", "80"}, {}, ConfigOfSize(9500)},

        BoardCase{
            "Layout2000Random", {"--layout", "2000", "--seed", "31", "--bases", "6", "--files", "300"}, {}},
        BoardCase{"Layout2000Fifty",
                  {"--layout", "2000", "--seed", "32", "--bases", "4", "--files-min", "0", "--files-max",
                   "200", "--count", "50"},
                  {}},
        BoardCase{"Layout2000Ties",
                  {"--layout", "2000", "--seed", "33", "--bases", "5", "--files", "200", "--downloads",
                   "ties", "--ties-percent", "5", "--count", "50"},
                  {}},
        BoardCase{
            "Layout2000EqualCounts",
            {"--layout", "2000", "--seed", "34", "--bases", "3", "--files", "30", "--downloads", "equal"},
            {}},
        BoardCase{"Layout2000StripCodes",
                  {"--layout", "2000", "--seed", "35", "--bases", "4", "--files", "120", "--codes"},
                  {"/S"}},
        BoardCase{"Layout2000HeaderFooterMixedCase",
                  {"--layout", "2000", "--seed", "36", "--bases", "4", "--files", "60", "--names", "mixed",
                   "--data-subdir", "data", "--output-subdir", "misc", "--header", "--footer"},
                  {}},
        BoardCase{"Layout2000Demo", {"--layout", "2000", "--seed", "37", "--demo"}, {}},
        // /5 is for the 1996 layout only: nine lines are still read.
        BoardCase{"Layout2000FiveIgnored",
                  {"--layout", "2000", "--seed", "38", "--bases", "3", "--files", "90"},
                  {"/5"}},
        BoardCase{"Layout2000Size9499",
                  {"--layout", "2000", "--seed", "39", "--bases", "3", "--files", "80"},
                  {},
                  ConfigOfSize(9499)},
        // A size no release wrote, so only the option tells the layout.
        BoardCase{"Layout2000LayoutOption",
                  {"--layout", "2000", "--seed", "40", "--bases", "3", "--files", "80"},
                  {},
                  ConfigOfSize(9480),
                  "2000"},

        BoardCase{
            "Layout120Random", {"--layout", "1.20", "--seed", "41", "--bases", "6", "--files", "300"}, {}},
        BoardCase{"Layout120Fifty",
                  {"--layout", "1.20", "--seed", "42", "--bases", "4", "--files-min", "0", "--files-max",
                   "200", "--count", "50"},
                  {}},
        BoardCase{"Layout120One",
                  {"--layout", "1.20", "--seed", "43", "--bases", "3", "--files", "50", "--count", "1"},
                  {}},
        BoardCase{"Layout120WideCounts",
                  {"--layout", "1.20", "--seed", "44", "--bases", "4", "--files", "150", "--count", "50"},
                  {},
                  WideCounts},
        // Among zeros, so that the counts below zero reach the list as 0.
        BoardCase{"Layout120WideCountsAmongZeros",
                  {"--layout", "1.20", "--seed", "61", "--bases", "4", "--files", "30", "--count", "50",
                   "--downloads", "zero"},
                  {},
                  WideCounts},
        BoardCase{"Layout120Ties",
                  {"--layout", "1.20", "--seed", "45", "--bases", "5", "--files", "200", "--downloads",
                   "ties", "--ties-percent", "5", "--count", "50"},
                  {}},
        BoardCase{
            "Layout120EqualCounts",
            {"--layout", "1.20", "--seed", "46", "--bases", "5", "--files", "40", "--downloads", "equal"},
            {}},
        BoardCase{"Layout120ZeroCounts",
                  {"--layout", "1.20", "--seed", "47", "--bases", "2", "--files", "30", "--downloads", "zero",
                   "--count", "50"},
                  {}},
        BoardCase{
            "Layout120Rising",
            {"--layout", "1.20", "--seed", "48", "--bases", "3", "--files", "100", "--downloads", "rising"},
            {}},
        BoardCase{"Layout120NoExtendedLines",
                  {"--layout", "1.20", "--seed", "49", "--bases", "4", "--files", "100", "--extended-share",
                   "0", "--count", "50"},
                  {}},
        // Up to twelve lines a file: the list shows nine.
        BoardCase{"Layout120AllExtended",
                  {"--layout", "1.20", "--seed", "50", "--bases", "4", "--files", "100", "--extended-share",
                   "1", "--count", "50"},
                  {}},
        BoardCase{"Layout120FirstBaseWithoutExt",
                  {"--layout", "1.20", "--seed", "51", "--bases", "4", "--files", "100", "--count", "50",
                   "--downloads", "rising"},
                  {},
                  FirstBaseWithoutExt},
        BoardCase{"Layout120StripCodes",
                  {"--layout", "1.20", "--seed", "52", "--bases", "4", "--files", "120", "--codes",
                   "--extended-share", "1"},
                  {"/S"}},
        BoardCase{"Layout120CodesKept",
                  {"--layout", "1.20", "--seed", "53", "--bases", "4", "--files", "120", "--codes"},
                  {}},
        BoardCase{"Layout120HeaderFooterMixedCase",
                  {"--layout", "1.20", "--seed", "54", "--bases", "4", "--files", "60", "--names", "mixed",
                   "--data-subdir", "data", "--output-subdir", "misc", "--header", "--footer"},
                  {}},
        BoardCase{"Layout120Demo", {"--layout", "1.20", "--seed", "55", "--demo"}, {}},
        BoardCase{
            "Layout120FiveIgnored",
            {"--layout", "1.20", "--seed", "56", "--bases", "3", "--files", "90", "--extended-share", "1"},
            {"/5"}},
        BoardCase{"Layout120Size11404",
                  {"--layout", "1.20", "--seed", "57", "--bases", "3", "--files", "80"},
                  {},
                  ConfigOfSize(11404)},
        BoardCase{"Layout120Size11407",
                  {"--layout", "1.20", "--seed", "58", "--bases", "3", "--files", "80"},
                  {},
                  ConfigOfSize(11407)},
        BoardCase{"Layout120Size11408",
                  {"--layout", "1.20", "--seed", "59", "--bases", "3", "--files", "80"},
                  {},
                  ConfigOfSize(11408)},
        // A size no release wrote, so only the option tells the layout.
        BoardCase{"Layout120LayoutOption",
                  {"--layout", "1.20", "--seed", "60", "--bases", "3", "--files", "80"},
                  {},
                  ConfigOfSize(12000),
                  "1.20"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace drvn::testing
