// Runs over generated boards of every data layout checked against a second,
// straightforward reading of the same files written here: every base's
// .DIR found where its layout looks for it, every record collected, sorted
// by count (the later of equal counts first), the list put together from
// the result. The program's list must agree byte for byte, and its JSON
// with each listed file's record: its upload date, its size and every
// extended line stored for it.
// The reading takes each layout's fields at their own offsets, written out
// below rather than taken from the program's readers.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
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

// The fields the list and the JSON are made from, where each layout keeps
// them.
struct Layout {
  std::string name;          // as --layout takes it
  std::size_t dataDir;       // RENEGADE.DAT: string[40]
  std::size_t outputDir;     // RENEGADE.DAT: the misc path, read as far as its length byte says
  std::size_t baseRecord;    // FBASES.DAT: a record's size (the .DIR name at 41)
  std::size_t baseName;      // FBASES.DAT: the .DIR name's capacity
  std::size_t downloadPath;  // FBASES.DAT: string[40]
  std::size_t baseFlags;     // FBASES.DAT: a set of eight, bit 2 "the .DIR is in the download path"
  bool dataPathFirst;        // the .DIR looked for in the data path first, whatever the flag says
  std::size_t dirRecord;     // a .DIR record's size
  std::size_t description;   // capacity of the description at 13 (file name: string[12] at 0)
  std::size_t downloads;
  bool wideDownloads;          // a signed 32-bit count; otherwise an unsigned word
  std::size_t extended;        // EXTENDED.DAT's record number, or the 1-based offset into <BASE>.EXT
  bool stream;                 // extended lines as counted strings in <BASE>.EXT
  std::size_t extendedLength;  // with a stream: the 16-bit byte count
  std::size_t dateText;        // the upload date's text at 120: its capacity; 0: a packed date at 113
  std::size_t dayNumber;       // with a text: the day number, days since 1 January 1985
  bool byteSize;  // the size in bytes at 70; otherwise the last block's bytes at 78, blocks at 79
};

const Layout Layout1996{"1996", 0,  41,    237, 12,    54, 163, true, 146,
                        60,     76, false, 131, false, 0,  8,   129,  false};
const Layout Layout2000{"2000", 0,  41,    237, 12,    54, 163, false, 148,
                        60,     76, false, 133, false, 0,  10,  131,   false};
const Layout Layout1x{"1.x", 275, 316, 221, 8, 50, 220, false, 124, 50, 66, true, 117, true, 121, 0, 0, true};

unsigned Byte(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

unsigned U16(const std::string& bytes, std::size_t at) {
  return Byte(bytes, at) | (Byte(bytes, at + 1) << 8);
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  return Byte(bytes, at) | (Byte(bytes, at + 1) << 8) | (Byte(bytes, at + 2) << 16) |
         (static_cast<std::uint32_t>(Byte(bytes, at + 3)) << 24);
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A path as the BBS writes one: a length of 1 to 40, printable bytes. Its
// text, or nothing when it is not one.
std::optional<std::string> PathAt(const std::string& bytes, std::size_t at) {
  if (at >= bytes.size()) return std::nullopt;
  const std::size_t length = Byte(bytes, at);
  if (length < 1 || length > 40 || at + length >= bytes.size()) return std::nullopt;
  for (std::size_t i = 1; i <= length; ++i) {
    if (Byte(bytes, at + i) < 0x20 || Byte(bytes, at + i) == 0x7F) return std::nullopt;
  }
  return bytes.substr(at + 1, length);
}

// The layout the run names with --layout, else the one the size of
// RENEGADE.DAT tells (each release wrote its own), else the 1.x layout where
// its data and misc paths look like paths, else the 1996 layout.
const Layout& LayoutOf(const std::string& renegade, const std::string& named) {
  if (named == "1996") return Layout1996;
  if (named == "2000") return Layout2000;
  if (named == "1.x" || named == "1.20") return Layout1x;
  switch (renegade.size()) {
    case 9473:
    case 9499:
      return Layout2000;
    case 11392:
    case 11401:
    case 11404:
    case 11407:
    case 11408:
    case 11422:
    case 11471:
    case 11473:
      return Layout1x;
    default:
      break;
  }
  const auto dataDir = PathAt(renegade, Layout1x.dataDir);
  const auto miscDir = PathAt(renegade, Layout1x.outputDir);
  const bool paths = dataDir && miscDir && dataDir->back() == '\\' && miscDir->back() == '\\';
  return paths ? Layout1x : Layout1996;
}

// A base's record in FBASES.DAT, as far as the run looks for its files.
struct BaseInfo {
  std::size_t index = 0;     // the record's number
  bool found = false;        // a record names the base
  bool flagged = false;      // bit 2: the .DIR is stored in the download path
  std::string downloadPath;  // the stored path where it is one; empty otherwise
};

// A generated board as the run finds it: its configuration, its data
// directory, the bases the DIR list names and where their files lie.
struct Board {
  std::string root;
  std::vector<std::string> config;  // drvn.cfg's lines
  std::string renegade;             // RENEGADE.DAT
  const Layout* layout;
  std::string dataDir;  // the DOS name, as RENEGADE.DAT holds it
  std::vector<std::string> bases;
  std::vector<BaseInfo> info;        // each base's record
  std::vector<std::string> dirDirs;  // the DOS directory the run reads each base's .DIR from

  std::string DataFile(const std::string& name) const { return HostPath(root, dataDir + "\\" + name); }
  std::string DataPathFile(std::size_t b, const std::string& extension) const {
    return DataFile(bases[b] + extension);
  }
  std::string DownloadPathFile(std::size_t b, const std::string& extension) const {
    return HostPath(root, info[b].downloadPath + "\\" + bases[b] + extension);
  }
  // Where the run reads the base's .DIR and, beside it, its .EXT.
  std::string DirFile(std::size_t b) const { return HostPath(root, dirDirs[b] + "\\" + bases[b] + ".DIR"); }
  std::string ExtFile(std::size_t b) const { return HostPath(root, dirDirs[b] + "\\" + bases[b] + ".EXT"); }
};

Board ReadBoard(const std::string& root, const std::string& layoutOption = "") {
  Board board;
  board.root = root;
  board.config = DosTextLines(ReadFile(root + "/drvn.cfg"));
  board.renegade = ReadFile(HostPath(root, board.config[0] + "\\RENEGADE.DAT"));
  board.layout = &LayoutOf(board.renegade, layoutOption);
  const Layout& layout = *board.layout;
  board.dataDir = Counted(board.renegade, layout.dataDir, 40);
  for (const auto& line : DosTextLines(ReadFile(HostPath(root, board.config[5])))) {
    board.bases.push_back(Upper(line.substr(0, 8)));
  }
  // Each base found in FBASES.DAT by its .DIR name, without regard to case.
  const std::string fbases = ReadFile(board.DataFile("FBASES.DAT"));
  for (const std::string& base : board.bases) {
    BaseInfo info;
    for (std::size_t at = 0; !info.found && at + layout.baseRecord <= fbases.size();
         at += layout.baseRecord) {
      const std::string record = fbases.substr(at, layout.baseRecord);
      if (Upper(Counted(record, 41, layout.baseName)).substr(0, 8) != base) continue;
      info.found = true;
      info.index = at / layout.baseRecord;
      info.flagged = (Byte(record, layout.baseFlags) & 0x04) != 0;
      info.downloadPath = PathAt(record, layout.downloadPath).value_or("");
    }
    board.info.push_back(info);
    // The 2000 release and the 1.x line read the .DIR where the flag says;
    // the 1996 layout is read from the data path while the .DIR is there.
    std::string directory = board.dataDir;
    if (info.flagged && !info.downloadPath.empty()) {
      const bool inData = Exists(board.DataFile(base + ".DIR"));
      if (!layout.dataPathFirst || !inData) directory = info.downloadPath;
    }
    board.dirDirs.push_back(directory);
  }
  return board;
}

// The BBS's calendar: every fourth year a leap year.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

std::string IsoDate(int year, int month, int day) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// The day `days` days after 1 January of the year `epoch`.
std::string DayAfter(int epoch, std::uint32_t days) {
  int year = epoch;
  while (days >= static_cast<std::uint32_t>(year % 4 == 0 ? 366 : 365)) days -= year++ % 4 == 0 ? 366 : 365;
  int month = 1;
  while (days >= static_cast<std::uint32_t>(DaysInMonth(year, month))) days -= DaysInMonth(year, month++);
  return IsoDate(year, month, static_cast<int>(days) + 1);
}

// MM/DD/YY (capacity 8) or MM-DD-YYYY (capacity 10), as a date of the
// calendar; nothing when the text is none.
std::optional<std::string> DateOfText(const std::string& text, std::size_t capacity) {
  if (text.size() != capacity) return std::nullopt;
  const char separator = capacity == 8 ? '/' : '-';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool ok = i == 2 || i == 5 ? text[i] == separator : text[i] >= '0' && text[i] <= '9';
    if (!ok) return std::nullopt;
  }
  const int month = std::stoi(text.substr(0, 2));
  const int day = std::stoi(text.substr(3, 2));
  int year = std::stoi(text.substr(6));
  if (capacity == 8) year += year >= 85 ? 1900 : 2000;  // no board has an upload before 1985
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return IsoDate(year, month, day);
}

// A file record's upload date: the older layouts' day number where it is
// above 0, else their text; the 1.x line's packed date (seconds since 1970
// to the first second of the day) by plain arithmetic. Nothing when unknown.
std::optional<std::string> UploadDate(const Layout& layout, const std::string& record) {
  if (layout.dateText == 0) {
    const auto packed = static_cast<std::int32_t>(U32(record, 113));
    if (packed <= 0) return std::nullopt;
    return DayAfter(1970, static_cast<std::uint32_t>(packed) / 86400);
  }
  const unsigned day = U16(record, layout.dayNumber);
  if (day > 0) return DayAfter(1985, day);
  return DateOfText(Counted(record, 120, layout.dateText), layout.dateText);
}

std::uint64_t FileSize(const Layout& layout, const std::string& record) {
  return layout.byteSize ? U32(record, 70) : Byte(record, 78) + 128u * U16(record, 79);
}

struct Entry {
  std::string name, description;
  std::uint32_t downloads;
  std::size_t base;
  std::int32_t extended;       // record number or 1-based offset; -1 for none
  std::size_t extendedLength;  // with a stream
  std::size_t order;
  std::optional<std::string> uploaded;
  std::uint64_t size;
};

// Every line stored for an entry's extended description, before the list's
// cut at the first short line: all of a stream's counted strings, all of
// the EXTENDED.DAT record's lines.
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
  const std::string stream =
      ReadFile(board.ExtFile(e.base)).substr(static_cast<std::size_t>(e.extended) - 1, e.extendedLength);
  for (std::size_t at = 0; at < stream.size(); at += 1 + Byte(stream, at))
    lines.push_back(Counted(stream, at, 50));
  return lines;
}

// The table's positions: every record collected, sorted by count (the
// later of equal counts first), cut to the count of drvn.cfg.
std::vector<Entry> TopEntries(const Board& board) {
  const Layout& layout = *board.layout;
  const unsigned count = static_cast<unsigned>(std::stoi(board.config[4]));
  std::vector<Entry> all;
  for (std::size_t b = 0; b < board.bases.size(); ++b) {
    const std::string dir = ReadFile(board.DirFile(b));
    for (std::size_t r = 0; r + layout.dirRecord <= dir.size(); r += layout.dirRecord) {
      const std::string rec = dir.substr(r, layout.dirRecord);
      std::uint32_t downloads = U16(rec, layout.downloads);
      if (layout.wideDownloads) {
        downloads = U32(rec, layout.downloads);
        if (downloads > 0x7FFFFFFFu) downloads = 0;  // a count below zero
      }
      const std::size_t length = layout.stream ? U16(rec, layout.extendedLength) : 0;
      all.push_back({Counted(rec, 0, 12), Counted(rec, 13, layout.description), downloads, b,
                     static_cast<std::int32_t>(U32(rec, layout.extended)), length, all.size(),
                     UploadDate(layout, rec), FileSize(layout, rec)});
    }
  }
  std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    return a.downloads != b.downloads ? a.downloads > b.downloads : a.order > b.order;
  });
  if (all.size() > count) all.resize(count);
  return all;
}

std::string ExtendedDat(const Board& board) {
  return board.layout->stream ? "" : ReadFile(board.DataFile("EXTENDED.DAT"));
}

std::string ExpectedList(const Board& board, const std::vector<Entry>& top, bool fourLine, bool strip) {
  const auto& config = board.config;
  const unsigned count = static_cast<unsigned>(std::stoi(config[4]));
  const std::string extendedDat = ExtendedDat(board);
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
  for (const auto& e : top) {
    if (e.name.empty()) continue;
    std::string downloads = std::to_string(e.downloads);
    if (downloads.size() < 5) downloads.insert(0, 5 - downloads.size(), ' ');
    line("|11" + e.name + "|12" + downloads + "  |10" + (strip ? StripCodes(e.description) : e.description));
    // The list keeps nine lines at most, up to the first too short for text.
    const auto stored = StoredLines(board, e, extendedDat, fourLine);
    for (std::size_t k = 0; k < std::min<std::size_t>(stored.size(), 9); ++k) {
      const std::string text = strip ? StripCodes(stored[k]) : stored[k];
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

// The JSON's files: the filled positions, each with its upload date (null
// when unknown) and size right after its count, and every stored extended
// line without colour codes (EXTENDED.DAT's up to the last one with text).
void ExpectJsonAgrees(const Board& board, const std::vector<Entry>& top, bool fourLine,
                      const std::string& text) {
  const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  ASSERT_FALSE(json.is_discarded()) << text.substr(0, 200);
  const auto& files = json.at("files");
  const std::string extendedDat = ExtendedDat(board);
  std::size_t next = 0;
  for (std::size_t p = 0; p < top.size(); ++p) {
    const Entry& e = top[p];
    if (e.name.empty()) continue;
    ASSERT_LT(next, files.size());
    const auto& file = files[next++];
    SCOPED_TRACE(e.name);
    std::vector<std::string> keys;
    for (const auto& item : file.items()) keys.push_back(item.key());
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 2, keys.begin() + 5),
              (std::vector<std::string>{"downloads", "uploaded", "size"}));
    EXPECT_EQ(file.at("rank"), p + 1);
    EXPECT_EQ(file.at("fileName"), e.name);
    EXPECT_EQ(file.at("downloads"), e.downloads);
    EXPECT_EQ(file.at("base"), board.bases[e.base]);
    EXPECT_EQ(file.at("description"), StripCodes(e.description));
    if (e.uploaded) {
      EXPECT_EQ(file.at("uploaded"), *e.uploaded);
    } else {
      EXPECT_TRUE(file.at("uploaded").is_null()) << file.at("uploaded");
    }
    EXPECT_EQ(file.at("size"), e.size);
    std::vector<std::string> lines = StoredLines(board, e, extendedDat, fourLine);
    if (!board.layout->stream) {
      while (!lines.empty() && lines.back().empty()) lines.pop_back();
    }
    for (auto& line : lines) line = StripCodes(line);
    EXPECT_EQ(file.at("extended").get<std::vector<std::string>>(), lines);
  }
  EXPECT_EQ(next, files.size());
}

std::string ListPath(const Board& board) {
  return HostPath(board.root,
                  Counted(board.renegade, board.layout->outputDir, 255) + board.config[1] + ".ASC");
}

// Changes made to a generated board before the run, for shapes the
// generator does not write.
using Reshape = std::function<void(const Board&)>;

// RENEGADE.DAT cut or padded to another size.
Reshape ConfigOfSize(std::size_t size) {
  return [size](const Board& board) {
    std::string renegade = board.renegade;
    renegade.resize(size, '\x5A');
    WriteFile(HostPath(board.root, board.config[0] + "\\RENEGADE.DAT"), renegade);
  };
}

// 1.x counts of every width, and below zero, over every seventh record.
void WideCounts(const Board& board) {
  const std::uint32_t counts[] = {65536u,      99999u,      100000u, 1234567u,   2147483647u,
                                  0xFFFFFFFFu, 0x80000000u, 70000u,  4294900000u};
  std::size_t next = 0;
  for (std::size_t b = 0; b < board.bases.size(); ++b) {
    std::string dir = ReadFile(board.DirFile(b));
    for (std::size_t r = 0; r + Layout1x.dirRecord <= dir.size(); r += 7 * Layout1x.dirRecord) {
      PutU32(dir, r + Layout1x.downloads, counts[next++ % std::size(counts)]);
    }
    WriteFile(board.DirFile(b), dir);
  }
}

// The first base's files lose their extended lines, and the base its .EXT
// file: the BBS writes none for a base that never had any.
void FirstBaseWithoutExt(const Board& board) {
  std::string dir = ReadFile(board.DirFile(0));
  for (std::size_t r = 0; r + Layout1x.dirRecord <= dir.size(); r += Layout1x.dirRecord) {
    PutU32(dir, r + Layout1x.extended, 0xFFFFFFFFu);
    dir[r + Layout1x.extendedLength] = dir[r + Layout1x.extendedLength + 1] = 0;
  }
  WriteFile(board.DirFile(0), dir);
  ASSERT_EQ(std::remove(board.ExtFile(0).c_str()), 0);
}

// A copy of the base's .DIR (and .EXT) at `to`, every count raised so that
// the copy's files would top the list.
void RaisedCopy(const Board& board, std::size_t b, const std::string& to) {
  const Layout& layout = *board.layout;
  std::string dir = ReadFile(board.DirFile(b));
  for (std::size_t r = 0; r + layout.dirRecord <= dir.size(); r += layout.dirRecord) {
    if (layout.wideDownloads) {
      PutU32(dir, r + layout.downloads, U32(dir, r + layout.downloads) % 50000 + 100000);
    } else {
      PutU16(dir, r + layout.downloads,
             static_cast<std::uint16_t>(U16(dir, r + layout.downloads) % 5000 + 60000));
    }
  }
  WriteFile(to + ".DIR", dir);
  if (layout.stream) WriteFile(to + ".EXT", ReadFile(board.ExtFile(b)));
}

std::string WithoutExtension(const std::string& path) { return path.substr(0, path.size() - 4); }

// Each flagged base's files in its data path as well, with other counts:
// the 1996 layout reads the data path's, the later ones the download path's.
void CopiesInTheDataPath(const Board& board) {
  std::size_t copies = 0;
  for (std::size_t b = 0; b < board.bases.size(); ++b) {
    if (!board.info[b].flagged) continue;
    RaisedCopy(board, b, WithoutExtension(board.DataPathFile(b, ".DIR")));
    ++copies;
  }
  ASSERT_GT(copies, 0u);
}

// Every base without the flag gets files in its download path too, with
// counts that would top the list: no layout reads them.
void DecoysInTheDownloadPaths(const Board& board) {
  std::size_t decoys = 0;
  for (std::size_t b = 0; b < board.bases.size(); ++b) {
    if (board.info[b].flagged) continue;
    ASSERT_FALSE(board.info[b].downloadPath.empty());
    RaisedCopy(board, b, WithoutExtension(board.DownloadPathFile(b, ".DIR")));
    ++decoys;
  }
  ASSERT_GT(decoys, 0u);
}

// The flagged bases' download paths spoiled (empty, longer than its 40
// characters, a control character in it) and their files moved to the data
// path: a path that is none is passed over for the data path.
void SpoiledDownloadPaths(const Board& board) {
  const Layout& layout = *board.layout;
  std::string fbases = ReadFile(board.DataFile("FBASES.DAT"));
  std::size_t spoiled = 0;
  for (std::size_t b = 0; b < board.bases.size(); ++b) {
    if (!board.info[b].flagged) continue;
    for (const char* extension : {".DIR", ".EXT"}) {
      const std::string from = HostPath(board.root, board.dirDirs[b] + "\\" + board.bases[b] + extension);
      if (!Exists(from)) continue;
      WriteFile(board.DataPathFile(b, extension), ReadFile(from));
      ASSERT_EQ(std::remove(from.c_str()), 0);
    }
    const std::size_t at = board.info[b].index * layout.baseRecord + layout.downloadPath;
    switch (spoiled++ % 3) {
      case 0:
        fbases[at] = 0;
        break;
      case 1:
        fbases[at] = static_cast<char>(41 + b % 200);
        break;
      default:
        fbases[at + 2] = '\x01';
        break;
    }
  }
  ASSERT_GT(spoiled, 0u);
  WriteFile(board.DataFile("FBASES.DAT"), fbases);
}

struct BoardCase {
  const char* name;
  std::vector<std::string> makeOptions;
  std::vector<std::string> switches;
  Reshape reshape = {};
  std::string layoutOption = {};  // drvn's --layout
  std::string warning = {};       // a line the run must write to standard error
};
void PrintTo(const BoardCase& testCase, std::ostream* out) { *out << testCase.name; }

// The line of a run that takes a board of a size no release wrote as the
// 1.x layout by what its paths hold (after the time a log's lines carry).
std::string SizeWarning(const std::string& size) {
  return " RENEGADE.DAT is " + size +
         " bytes, a size no release is known to write; read as the 1.x layout (its paths at 275 and 316 look "
         "right); --layout overrides\n";
}

bool ReleaseSize(std::size_t size) {
  for (const std::size_t known : {9471, 9473, 9499, 11392, 11401, 11404, 11407, 11408, 11422, 11471, 11473}) {
    if (size == known) return true;
  }
  return false;
}

class AgainstReference : public ::testing::TestWithParam<BoardCase> {};

TEST_P(AgainstReference, ListAndJsonAgree) {
  const BoardCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> make{MAKE_BBS_BINARY, "--out", dir.path()};
  make.insert(make.end(), c.makeOptions.begin(), c.makeOptions.end());
  const auto made = RunProcess(make);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  if (c.reshape) c.reshape(ReadBoard(dir.path()));

  std::vector<std::string> run{DRVN_BINARY};
  if (!c.layoutOption.empty()) run.insert(run.end(), {"--layout", c.layoutOption});
  run.insert(run.end(), {"--json", dir / "list.json", "/Cdrvn.cfg"});
  run.insert(run.end(), c.switches.begin(), c.switches.end());
  ProcessOptions options;
  options.workingDirectory = dir.path();
  // West of Greenwich: a date read through local time would be a day early.
  options.env = {{"TZ", "HST10"}};
  const auto result = RunProcess(run, options);
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

  const Board board = ReadBoard(dir.path(), c.layoutOption);
  const auto madeAs = std::find(c.makeOptions.begin(), c.makeOptions.end(), "--layout");
  std::string generated = madeAs == c.makeOptions.end() ? "1996" : *std::next(madeAs);
  if (generated == "1.20") generated = "1.x";
  ASSERT_EQ(board.layout->name, generated) << "the reading here takes the board's layout";
  if (!c.warning.empty()) {
    EXPECT_NE(result.err.find(c.warning), std::string::npos) << result.err;
  } else if (c.layoutOption.empty() && ReleaseSize(board.renegade.size())) {
    EXPECT_EQ(result.err.find("a size no release is known to write"), std::string::npos) << result.err;
  }
  const bool fourLine = std::find(run.begin(), run.end(), "/5") != run.end() && board.layout == &Layout1996;
  const bool strip = std::find(run.begin(), run.end(), "/S") != run.end();
  const std::vector<Entry> top = TopEntries(board);
  const std::string expected = ExpectedList(board, top, fourLine, strip);
  const std::string actual = ReadFile(ListPath(board));
  EXPECT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected)
      << "first difference at byte "
      << std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin();
  ExpectJsonAgrees(board, top, fourLine, ReadFile(dir / "list.json"));
}

// A flagged base whose .DIR is not in its download path. The 1996 layout
// reads it from the data path, and where it is in neither names both; the
// later layouts look in the download path alone, as the BBS does, even with
// the .DIR in the data path.
TEST(DirInDownloadPath, AMissingDirNamesEveryPlaceLookedIn) {
  struct Case {
    const char* layout;
    bool inDataPath;  // the .DIR (and .EXT) moved there; otherwise removed
    bool lists;
    bool namesDataPath;
  };
  const Case cases[] = {
      {"1996", false, false, true}, {"1996", true, true, false},  {"2000", false, false, false},
      {"2000", true, false, false}, {"1.x", false, false, false}, {"1.x", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + (c.inDataPath ? ", in the data path" : ", nowhere"));
    TempDir dir;
    const auto made = RunProcess({MAKE_BBS_BINARY, "--out", dir.path(), "--layout", c.layout, "--bases", "1",
                                  "--files", "5", "--dir-in-dlpath", "100", "--data-subdir", "DATA"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char* extension : {".DIR", ".EXT"}) {
      const std::string from = dir / (std::string("FILES/BASE0001/BASE0001") + extension);
      if (!Exists(from)) continue;
      if (c.inDataPath) WriteFile(dir / (std::string("DATA/BASE0001") + extension), ReadFile(from));
      ASSERT_EQ(std::remove(from.c_str()), 0);
    }
    ProcessOptions options;
    options.workingDirectory = dir.path();
    const auto result = RunProcess({DRVN_BINARY, "--plain", "/Cdrvn.cfg"}, options);
    const std::string said = result.out + result.err;
    if (c.lists) {
      EXPECT_EQ(result.exitCode, 0) << said;
      continue;
    }
    EXPECT_EQ(result.exitCode, 1) << said;
    EXPECT_NE(said.find("Problem reading BASE0001.DIR."), std::string::npos) << said;
    EXPECT_NE(said.find("FILES\\BASE0001\\BASE0001.DIR"), std::string::npos) << said;
    EXPECT_EQ(said.find("DATA\\BASE0001.DIR") != std::string::npos, c.namesDataPath) << said;
  }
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
        BoardCase{"Layout120LayoutOption",
                  {"--layout", "1.20", "--seed", "60", "--bases", "3", "--files", "80"},
                  {},
                  ConfigOfSize(12000),
                  "1.20"},

        // The sizes of the 1.x releases, written by the generator.
        BoardCase{
            "Layout1xSize11392",
            {"--layout", "1.x", "--config-size", "11392", "--seed", "62", "--bases", "3", "--files", "80"},
            {}},
        BoardCase{
            "Layout1xSize11422",
            {"--layout", "1.x", "--config-size", "11422", "--seed", "63", "--bases", "3", "--files", "80"},
            {}},
        BoardCase{
            "Layout1xSize11471",
            {"--layout", "1.x", "--config-size", "11471", "--seed", "64", "--bases", "3", "--files", "80"},
            {}},
        BoardCase{"Layout1xSize11473",
                  {"--layout", "1.x", "--config-size", "11473", "--seed", "65", "--bases", "4", "--files",
                   "100", "--extended-share", "1", "--count", "50", "--codes", "--data-subdir", "DATA",
                   "--output-subdir", "MISC"},
                  {}},
        // Sizes no release wrote: the 1.x layout where its paths look right,
        // with a warning.
        BoardCase{"Layout1xSizeOfNoRelease",
                  {"--layout", "1.x", "--config-size", "11480", "--seed", "66", "--bases", "3", "--files",
                   "80", "--data-subdir", "DATA", "--output-subdir", "MISC"},
                  {},
                  {},
                  "",
                  SizeWarning("11,480")},
        BoardCase{
            "Layout1xLongRecordOfNoRelease",
            {"--layout", "1.x", "--config-size", "16384", "--seed", "67", "--bases", "3", "--files", "80"},
            {},
            {},
            "",
            SizeWarning("16,384")},
        // The junk of a 1996 board where the 1.x paths would lie is not
        // taken for them.
        BoardCase{"SizeOfNoReleaseAsLongAs1x",
                  {"--config-size", "11480", "--seed", "68", "--bases", "3", "--files", "80"},
                  {}},
        // A misc path longer than a path's 40 characters: the paths do not
        // look right, and only the option tells the layout.
        BoardCase{"Layout1xLayoutOptionOverContent",
                  {"--layout", "1.x", "--config-size", "11480", "--seed", "69", "--bases", "3", "--files",
                   "80", "--output-subdir", std::string(41, 'M')},
                  {},
                  {},
                  "1.x"},

        // Bases whose .DIR is stored in the download path, in each layout:
        // alone there, beside a copy in the data path, beside other bases
        // with files in their download paths but no flag, with download paths
        // that are none.
        BoardCase{"DirInDownloadPath",
                  {"--seed", "70", "--bases", "6", "--files", "80", "--dir-in-dlpath", "50", "--count", "30"},
                  {}},
        BoardCase{"DirInDownloadPathAndDataPath",
                  {"--seed", "71", "--bases", "6", "--files", "80", "--dir-in-dlpath", "50", "--count", "30"},
                  {},
                  CopiesInTheDataPath},
        BoardCase{"DirInDownloadPathOfUnflaggedBases",
                  {"--seed", "72", "--bases", "6", "--files", "80", "--dir-in-dlpath", "50", "--count", "30"},
                  {},
                  DecoysInTheDownloadPaths},
        BoardCase{"DirInDownloadPathThatIsNone",
                  {"--seed", "73", "--bases", "6", "--files", "80", "--dir-in-dlpath", "60", "--count", "30"},
                  {},
                  SpoiledDownloadPaths},
        BoardCase{"DirInDownloadPathFourLineMixedCase",
                  {"--seed", "74", "--bases", "5", "--files", "60", "--dir-in-dlpath", "100", "--four-line",
                   "--names", "mixed", "--data-subdir", "data", "--count", "30"},
                  {"/5"}},
        BoardCase{"Layout2000DirInDownloadPath",
                  {"--layout", "2000", "--seed", "75", "--bases", "6", "--files", "80", "--dir-in-dlpath",
                   "50", "--count", "30"},
                  {}},
        BoardCase{"Layout2000DirInDownloadPathAndDataPath",
                  {"--layout", "2000", "--seed", "76", "--bases", "6", "--files", "80", "--dir-in-dlpath",
                   "50", "--count", "30"},
                  {},
                  CopiesInTheDataPath},
        BoardCase{"Layout2000DirInDownloadPathOfUnflaggedBases",
                  {"--layout", "2000", "--seed", "77", "--bases", "6", "--files", "80", "--dir-in-dlpath",
                   "50", "--count", "30"},
                  {},
                  DecoysInTheDownloadPaths},
        BoardCase{"Layout2000DirInDownloadPathThatIsNone",
                  {"--layout", "2000", "--seed", "78", "--bases", "6", "--files", "80", "--dir-in-dlpath",
                   "60", "--count", "30"},
                  {},
                  SpoiledDownloadPaths},
        BoardCase{"Layout2000DirInDownloadPathMixedCase",
                  {"--layout", "2000", "--seed", "79", "--bases", "5", "--files", "60", "--dir-in-dlpath",
                   "100", "--names", "mixed", "--data-subdir", "data", "--count", "30"},
                  {}},
        BoardCase{"Layout1xDirInDownloadPath",
                  {"--layout", "1.x", "--seed", "80", "--bases", "6", "--files", "80", "--dir-in-dlpath",
                   "50", "--count", "30"},
                  {}},
        BoardCase{"Layout1xDirInDownloadPathAndDataPath",
                  {"--layout", "1.x", "--seed", "81", "--bases", "6", "--files", "80", "--dir-in-dlpath",
                   "50", "--count", "30"},
                  {},
                  CopiesInTheDataPath},
        BoardCase{"Layout1xDirInDownloadPathOfUnflaggedBases",
                  {"--layout", "1.x", "--seed", "82", "--bases", "6", "--files", "80", "--dir-in-dlpath",
                   "50", "--count", "30"},
                  {},
                  DecoysInTheDownloadPaths},
        BoardCase{"Layout1xDirInDownloadPathThatIsNone",
                  {"--layout", "1.x", "--seed", "83", "--bases", "6", "--files", "80", "--dir-in-dlpath",
                   "60", "--count", "30"},
                  {},
                  SpoiledDownloadPaths},
        BoardCase{
            "Layout1xDirInDownloadPathMixedCase",
            {"--layout", "1.x", "--seed", "84", "--bases", "5", "--files", "60", "--dir-in-dlpath", "100",
             "--names", "mixed", "--data-subdir", "data", "--count", "30", "--config-size", "11473"},
            {}},

        // Every file listed, so that the JSON carries every kind of date and
        // extended lines the generator writes.
        BoardCase{
            "EveryFileListed",
            {"--seed", "85", "--bases", "2", "--files", "25", "--extended-share", "0.8", "--count", "50"},
            {}},
        BoardCase{"EveryFileListedFourLine",
                  {"--seed", "86", "--bases", "2", "--files", "25", "--four-line", "--count", "50"},
                  {"/5"}},
        BoardCase{"Layout2000EveryFileListed",
                  {"--layout", "2000", "--seed", "87", "--bases", "2", "--files", "25", "--extended-share",
                   "0.8", "--count", "50"},
                  {}},
        BoardCase{"Layout1xEveryFileListed",
                  {"--layout", "1.x", "--seed", "88", "--bases", "2", "--files", "25", "--extended-share",
                   "1", "--count", "50", "--codes"},
                  {"/S"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace drvn::testing
