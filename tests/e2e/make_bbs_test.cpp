// The board generator's output read back at the formats' offsets by the
// test itself: whole records, fields where the layouts put them, junk where
// no reader may look, the same bytes for the same seed; and the program's
// runs over generated boards and over the committed demo board.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBbsConfigSize = 9471;
constexpr std::size_t kBaseSize = 237;
constexpr std::size_t kDirSize = 146;
constexpr std::size_t kNineLineSize = 459;
constexpr std::size_t kFourLineSize = 204;

// The counted string at an offset; its length byte must fit the capacity.
std::string CountedAt(std::string_view bytes, std::size_t offset, std::size_t capacity) {
  const auto length = static_cast<unsigned char>(bytes[offset]);
  EXPECT_LE(length, capacity) << "length byte at offset " << offset;
  return std::string(bytes.substr(offset + 1, std::min<std::size_t>(length, capacity)));
}

std::uint16_t U16At(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::int32_t I32At(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  return static_cast<std::int32_t>(value);
}

// The CR LF lines of a DOS text file; a last line without CR LF fails.
std::vector<std::string> DosLinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end in CR LF";
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

ProcessResult MakeBbs(const std::vector<std::string>& options) {
  std::vector<std::string> args{MAKE_BBS_BINARY};
  args.insert(args.end(), options.begin(), options.end());
  return RunProcess(args);
}

// Generates a board and fails the test when the generator does not succeed.
void Generate(const std::string& out, std::vector<std::string> options) {
  options.insert(options.begin(), {"--out", out});
  const auto result = MakeBbs(options);
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

struct DirRecordFields {
  std::string fileName;
  std::string description;
  std::uint16_t downloads;
  std::int32_t extendedIndex;
};

std::vector<DirRecordFields> ReadDirFile(const std::string& path) {
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes.size() % kDirSize, 0u) << path;
  std::vector<DirRecordFields> records;
  for (std::size_t at = 0; at + kDirSize <= bytes.size(); at += kDirSize) {
    const std::string_view record(bytes.data() + at, kDirSize);
    records.push_back(
        {CountedAt(record, 0, 12), CountedAt(record, 13, 60), U16At(record, 76), I32At(record, 131)});
  }
  return records;
}

std::vector<std::string> BaseNamesOf(const std::string& fbasesPath) {
  const std::string bytes = ReadFile(fbasesPath);
  EXPECT_EQ(bytes.size() % kBaseSize, 0u);
  std::vector<std::string> names;
  for (std::size_t at = 0; at + kBaseSize <= bytes.size(); at += kBaseSize) {
    names.push_back(CountedAt(std::string_view(bytes).substr(at, kBaseSize), 41, 12));
  }
  return names;
}

// Every regular file under a directory, by relative path, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path().string());
  }
  return files;
}

// The same files with the same bytes; a difference is shown by name and
// offset, not as pages of junk.
void ExpectSameFiles(const std::map<std::string, std::string>& expected,
                     const std::map<std::string, std::string>& actual) {
  std::vector<std::string> expectedNames, actualNames;
  for (const auto& [name, bytes] : expected) expectedNames.push_back(name);
  for (const auto& [name, bytes] : actual) actualNames.push_back(name);
  ASSERT_EQ(expectedNames, actualNames);
  for (const auto& [name, bytes] : expected) {
    const std::string& other = actual.at(name);
    const auto diff = std::mismatch(bytes.begin(), bytes.end(), other.begin(), other.end());
    EXPECT_TRUE(diff.first == bytes.end() && diff.second == other.end())
        << name << ": " << bytes.size() << " and " << other.size() << " bytes, first difference at offset "
        << (diff.first - bytes.begin());
  }
}

TEST(MakeBbs, WritesACompleteBoardInTheRecordLayouts) {
  TempDir dir;
  const std::string out = dir / "board";
  Generate(out, {"--seed", "7", "--bases", "4", "--files-min", "0", "--files-max", "60", "--extended-share",
                 "0.5", "--data-subdir", "DATA", "--output-subdir", "MISC", "--header", "--footer"});

  const std::string renegade = ReadFile(out + "/RENEGADE.DAT");
  ASSERT_EQ(renegade.size(), kBbsConfigSize);
  EXPECT_EQ(CountedAt(renegade, 0, 40), "DATA\\");
  EXPECT_EQ(CountedAt(renegade, 41, 255), "MISC\\");

  EXPECT_EQ(DosLinesOf(ReadFile(out + "/drvn.cfg")),
            (std::vector<std::string>{".\\", "TOPTEN", "MISC\\TOPHEAD.ASC", "MISC\\TOPFOOT.ASC", "10",
                                      "DIRS.LST"}));
  for (const char* display : {"/MISC/TOPHEAD.ASC", "/MISC/TOPFOOT.ASC"}) {
    const std::string text = ReadFile(out + display);
    EXPECT_FALSE(DosLinesOf(text).empty()) << display;
    EXPECT_NE(text.find('|'), std::string::npos) << display << " holds pipe codes";
  }

  const auto names = BaseNamesOf(out + "/DATA/FBASES.DAT");
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(DosLinesOf(ReadFile(out + "/DIRS.LST")), names);

  std::size_t records = 0;
  std::vector<std::int32_t> indexes;
  for (const auto& name : names) {
    EXPECT_LE(name.size(), 8u);
    for (const auto& record : ReadDirFile(out + "/DATA/" + name + ".DIR")) {
      ++records;
      EXPECT_GE(record.fileName.size(), 3u) << "a name, a dot and an extension";
      EXPECT_NE(record.fileName.find('.'), std::string::npos) << record.fileName;
      EXPECT_FALSE(record.description.empty());
      if (record.extendedIndex != -1) indexes.push_back(record.extendedIndex);
    }
  }
  EXPECT_GT(records, 0u);

  // Each extended record belongs to exactly one file, and none is left over.
  std::sort(indexes.begin(), indexes.end());
  for (std::size_t i = 0; i < indexes.size(); ++i) ASSERT_EQ(indexes[i], static_cast<std::int32_t>(i));
  const std::string extended = ReadFile(out + "/DATA/EXTENDED.DAT");
  ASSERT_EQ(extended.size(), indexes.size() * kNineLineSize);
  for (std::size_t at = 0; at < extended.size(); at += kNineLineSize) {
    const std::string_view record = std::string_view(extended).substr(at, kNineLineSize);
    EXPECT_GE(CountedAt(record, 0, 50).size(), 2u) << "the first line has text";
    for (std::size_t k = 0; k < 9; ++k) CountedAt(record, 51 * k, 50);  // every length within its line
  }
}

// The lines a list shows come first; some records keep more behind a short
// or empty one, which only the JSON carries.
TEST(MakeBbs, SomeExtendedRecordsHoldLinesBehindAShortOne) {
  TempDir dir;
  Generate(dir.path(), {"--seed", "9", "--bases", "2", "--files", "300", "--extended-share", "1"});
  const std::string extended = ReadFile(dir / "EXTENDED.DAT");
  std::size_t behind = 0;
  std::size_t records = 0;
  for (std::size_t at = 0; at + kNineLineSize <= extended.size(); at += kNineLineSize, ++records) {
    const std::string_view record = std::string_view(extended).substr(at, kNineLineSize);
    std::size_t firstShort = 9;
    for (std::size_t k = 0; k < 9 && firstShort == 9; ++k) {
      if (CountedAt(record, 51 * k, 50).size() < 2) firstShort = k;
    }
    for (std::size_t k = firstShort + 1; k < 9; ++k) {
      if (CountedAt(record, 51 * k, 50).size() >= 2) {
        ++behind;
        break;
      }
    }
  }
  ASSERT_EQ(records, 600u);
  EXPECT_GT(behind, 20u);
  EXPECT_LT(behind, 200u);
}

TEST(MakeBbs, SharesOfExtendedDescriptionsAndTheFourLineFormat) {
  TempDir dir;
  Generate(dir / "nine", {"--bases", "2", "--files", "1000"});
  Generate(dir / "four", {"--bases", "2", "--files", "1000", "--four-line", "--extended-share", "0.2"});
  Generate(dir / "none", {"--bases", "2", "--files", "100", "--extended-share", "0"});

  const auto withExtended = [](const std::string& board) {
    std::size_t count = 0;
    for (const auto& name : BaseNamesOf(board + "/FBASES.DAT")) {
      for (const auto& record : ReadDirFile(board + "/" + name + ".DIR")) count += record.extendedIndex != -1;
    }
    return count;
  };
  const std::size_t nine = withExtended(dir / "nine");
  EXPECT_GT(nine, 1100u);  // about 65 of every 100
  EXPECT_LT(nine, 1500u);
  EXPECT_EQ(ReadFile(dir / "nine/EXTENDED.DAT").size(), nine * kNineLineSize);

  const std::size_t four = withExtended(dir / "four");
  EXPECT_GT(four, 300u);
  EXPECT_LT(four, 500u);
  const std::string fourBytes = ReadFile(dir / "four/EXTENDED.DAT");
  ASSERT_EQ(fourBytes.size(), four * kFourLineSize);
  for (std::size_t at = 0; at < fourBytes.size(); at += kFourLineSize) {
    EXPECT_GE(CountedAt(std::string_view(fourBytes).substr(at, kFourLineSize), 0, 50).size(), 2u);
  }

  EXPECT_EQ(withExtended(dir / "none"), 0u);
  EXPECT_EQ(ReadFile(dir / "none/EXTENDED.DAT").size(), 0u);
}

TEST(MakeBbs, TheSameSeedGivesTheSameBytesWhereverTheBoardIsWritten) {
  TempDir dir;
  const std::vector<std::string> options{"--bases", "3",        "--files-min",   "5",   "--files-max", "50",
                                         "--codes", "--header", "--data-subdir", "DATA"};
  auto seeded = [&](const char* seed) {
    auto all = options;
    all.insert(all.end(), {"--seed", seed});
    return all;
  };
  Generate(dir / "a", seeded("42"));
  Generate(dir / "elsewhere/b", seeded("42"));
  Generate(dir / "c", seeded("43"));

  const auto a = FilesUnder(dir / "a");
  EXPECT_EQ(a.size(), 9u);  // RENEGADE.DAT, FBASES.DAT, 3 .DIR, EXTENDED.DAT, drvn.cfg, DIRS.LST, header
  ExpectSameFiles(a, FilesUnder(dir / "elsewhere/b"));
  const auto c = FilesUnder(dir / "c");
  EXPECT_NE(a.at("DATA/BASE0001.DIR"), c.at("DATA/BASE0001.DIR"));
  EXPECT_NE(a.at("RENEGADE.DAT"), c.at("RENEGADE.DAT")) << "the junk follows the seed too";
}

// The bytes that no reader may look at hold junk, not zeros: the rest of a
// counted string behind its length, and the unread parts of each record.
TEST(MakeBbs, UnreadBytesHoldJunk) {
  TempDir dir;
  Generate(dir.path(), {"--bases", "2", "--files", "50", "--extended-share", "1"});
  const auto variedBytes = [](const std::string& bytes, std::size_t recordSize,
                              const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    std::set<unsigned char> seen;
    for (std::size_t at = 0; at + recordSize <= bytes.size(); at += recordSize) {
      for (auto [from, to] : ranges) {
        for (std::size_t i = from; i < to; ++i) seen.insert(static_cast<unsigned char>(bytes[at + i]));
      }
    }
    return seen.size();
  };
  const std::string dirBytes = ReadFile(dir / "BASE0001.DIR");
  // Between the size (78 to 80) and the upload date (120 to 130): the uploader.
  EXPECT_GT(variedBytes(dirBytes, kDirSize, {{74, 76}, {81, 120}, {135, 146}}), 200u);
  // Behind a file name's length byte and text: the rest of its 12 characters.
  std::set<unsigned char> behindName;
  for (std::size_t at = 0; at < dirBytes.size(); at += kDirSize) {
    for (std::size_t i = 1 + static_cast<unsigned char>(dirBytes[at]); i < 13; ++i)
      behindName.insert(dirBytes[at + i]);
  }
  EXPECT_GT(behindName.size(), 50u);
  // Around the download path (54 to 94) and the flags (163).
  EXPECT_GT(variedBytes(ReadFile(dir / "FBASES.DAT"), kBaseSize, {{0, 41}, {95, 163}, {164, 237}}), 100u);
  const std::string renegade = ReadFile(dir / "RENEGADE.DAT");
  EXPECT_GT(variedBytes(renegade, kBbsConfigSize, {{100, kBbsConfigSize}}), 250u);
  EXPECT_GT(variedBytes(ReadFile(dir / "EXTENDED.DAT"), kNineLineSize, {{51 * 8 + 1 + 50 - 10, 51 * 9}}),
            200u);
}

TEST(MakeBbs, DownloadModesInScanOrder) {
  struct Case {
    const char* mode;
    bool (*holds)(const std::vector<std::uint16_t>&);
  };
  const Case cases[] = {
      {"rising",
       [](const std::vector<std::uint16_t>& d) {
         return std::is_sorted(d.begin(), d.end()) && d.back() == 65535;
       }},
      {"zero",
       [](const std::vector<std::uint16_t>& d) {
         return std::count(d.begin(), d.end(), 0) == std::ssize(d);
       }},
      {"equal",
       [](const std::vector<std::uint16_t>& d) {
         return std::count(d.begin(), d.end(), d.front()) == std::ssize(d);
       }},
      {"random",
       [](const std::vector<std::uint16_t>& d) {
         const auto high = std::count_if(d.begin(), d.end(), [](std::uint16_t n) { return n >= 32768; });
         return !std::is_sorted(d.begin(), d.end()) && high > 0 && high < std::ssize(d) / 4;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    Generate(dir.path(), {"--bases", "3", "--files-min", "100", "--files-max", "900", "--downloads", c.mode});
    std::vector<std::uint16_t> downloads;
    for (const auto& name : DosLinesOf(ReadFile(dir / "DIRS.LST"))) {
      for (const auto& record : ReadDirFile(dir / (name + ".DIR"))) downloads.push_back(record.downloads);
    }
    ASSERT_GE(downloads.size(), 300u);
    EXPECT_TRUE(c.holds(downloads));
  }
}

TEST(MakeBbs, NameCasesOnDiskAndInTheBaseList) {
  struct Case {
    const char* mode;
    const char* stored;  // dirName in FBASES.DAT and the DIR list line
    std::vector<std::string> onDisk;
  };
  const Case cases[] = {
      {"upper", "BASE0001", {"BASE0001.DIR", "EXTENDED.DAT", "FBASES.DAT", "RENEGADE.DAT"}},
      {"lower", "BASE0001", {"base0001.dir", "extended.dat", "fbases.dat", "renegade.dat"}},
      {"mixed", "base0001", {"Base0001.Dir", "EXTENDED.DAT", "FBASES.DAT", "RENEGADE.DAT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    Generate(dir.path(), {"--bases", "1", "--files", "3", "--names", c.mode});
    std::vector<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "drvn.cfg" && name != "DIRS.LST") onDisk.push_back(name);
    }
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(onDisk, c.onDisk);
    const std::string fbases = fs::exists(dir / "FBASES.DAT") ? dir / "FBASES.DAT" : dir / "fbases.dat";
    EXPECT_EQ(BaseNamesOf(fbases), std::vector<std::string>{c.stored});
    EXPECT_EQ(DosLinesOf(ReadFile(dir / "DIRS.LST")), std::vector<std::string>{c.stored});
  }
}

// Past BASE9999 the names go on in eight characters (what a .DIR name and a
// DIR list line hold), each base once, and the DIR list names every one.
TEST(MakeBbs, BasesPastTheFourDigitNamesKeepEightCharacters) {
  TempDir dir;
  const std::string out = dir / "board";
  Generate(out, {"--bases", "10001", "--files", "0"});
  const auto names = BaseNamesOf(out + "/FBASES.DAT");
  ASSERT_EQ(names.size(), 10001u);
  EXPECT_EQ(names[9998], "BASE9999");
  EXPECT_EQ(names[9999], "B0010000");
  EXPECT_EQ(names[10000], "B0010001");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "each name once";
  EXPECT_TRUE(std::all_of(names.begin(), names.end(), [](const std::string& n) { return n.size() <= 8; }));
  EXPECT_EQ(DosLinesOf(ReadFile(out + "/DIRS.LST")), names);
  EXPECT_TRUE(Exists(out + "/B0010001.DIR"));
}

TEST(MakeBbs, DosDriveNamesInRenegadeDatAndTheConfiguration) {
  TempDir dir;
  Generate(dir.path(), {"--dos-drive", "x", "--data-subdir", "RG/DATA", "--output-subdir", "RG\\MISC",
                        "--footer", "--count", "25", "--list-name", "HOTTEST"});
  const std::string renegade = ReadFile(dir / "RENEGADE.DAT");
  EXPECT_EQ(CountedAt(renegade, 0, 40), "X:\\RG\\DATA\\");
  EXPECT_EQ(CountedAt(renegade, 41, 255), "X:\\RG\\MISC\\");
  EXPECT_EQ(
      DosLinesOf(ReadFile(dir / "drvn.cfg")),
      (std::vector<std::string>{"X:\\", "HOTTEST", "", "X:\\RG\\MISC\\TOPFOOT.ASC", "25", "X:\\DIRS.LST"}));
  EXPECT_TRUE(Exists(dir / "RG/DATA/FBASES.DAT"));
  EXPECT_TRUE(Exists(dir / "RG/MISC/TOPFOOT.ASC"));
}

TEST(MakeBbs, DemoBoardHasBelievableBasesAndFiles) {
  TempDir dir;
  Generate(dir.path(), {"--demo", "--bases", "6", "--files", "10"});
  const auto names = BaseNamesOf(dir / "FBASES.DAT");
  EXPECT_EQ(names, (std::vector<std::string>{"GAMES", "UTILS", "GRAPHICS", "MUSIC", "TEXTS", "COMMS"}));
  std::set<std::string> fileNames;
  bool colouredDescription = false;
  for (const auto& record : ReadDirFile(dir / "UTILS.DIR")) {
    fileNames.insert(record.fileName);
    colouredDescription = colouredDescription || record.description.find('|') != std::string::npos;
  }
  EXPECT_EQ(fileNames.size(), 10u) << "no name twice in a base";
  EXPECT_TRUE(colouredDescription);
}

// The later releases' files, read back at the offsets each release gives.
struct LayoutFiles {
  const char* layout;
  std::size_t configSize;
  std::size_t dataDirAt;
  std::size_t outputDirAt;
  std::size_t baseSize;
  std::size_t dirNameCapacity;
  std::size_t dirSize;
  std::size_t descriptionCapacity;
  std::size_t downloadsAt;
  bool wideDownloads;
  std::size_t extendedAt;
  std::size_t extendedLengthAt;  // 0: records in EXTENDED.DAT
};
constexpr LayoutFiles kLayout2000{"2000", 9473, 0, 41, 237, 12, 148, 60, 76, false, 133, 0};
constexpr LayoutFiles kLayout120{"1.20", 11401, 275, 316, 221, 8, 124, 50, 66, true, 117, 121};

struct LayoutDirRecord {
  std::string fileName;
  std::string description;
  std::int64_t downloads;
  std::int32_t extended;        // record number or 1-based byte offset
  std::int32_t extendedLength;  // 1.20 only
};

std::vector<LayoutDirRecord> ReadLayoutDirFile(const std::string& path, const LayoutFiles& l) {
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes.size() % l.dirSize, 0u) << path;
  std::vector<LayoutDirRecord> records;
  for (std::size_t at = 0; at + l.dirSize <= bytes.size(); at += l.dirSize) {
    const std::string_view r(bytes.data() + at, l.dirSize);
    records.push_back(
        {CountedAt(r, 0, 12), CountedAt(r, 13, l.descriptionCapacity),
         l.wideDownloads ? std::int64_t{I32At(r, l.downloadsAt)} : std::int64_t{U16At(r, l.downloadsAt)},
         I32At(r, l.extendedAt),
         l.extendedLengthAt != 0 ? static_cast<std::int16_t>(U16At(r, l.extendedLengthAt)) : 0});
  }
  return records;
}

std::vector<std::string> LayoutBaseNames(const std::string& fbasesPath, const LayoutFiles& l) {
  const std::string bytes = ReadFile(fbasesPath);
  EXPECT_EQ(bytes.size() % l.baseSize, 0u);
  std::vector<std::string> names;
  for (std::size_t at = 0; at + l.baseSize <= bytes.size(); at += l.baseSize) {
    names.push_back(CountedAt(std::string_view(bytes).substr(at, l.baseSize), 41, l.dirNameCapacity));
  }
  return names;
}

TEST(MakeBbsLayouts, RecordsOfTheLaterReleasesAtTheirOffsets) {
  for (const LayoutFiles& l : {kLayout2000, kLayout120}) {
    SCOPED_TRACE(l.layout);
    TempDir dir;
    const std::string out = dir / "board";
    Generate(out, {"--layout", l.layout, "--seed", "5", "--bases", "3", "--files-min", "1", "--files-max",
                   "80", "--extended-share", "0.5", "--data-subdir", "DATA", "--output-subdir", "MISC"});

    const std::string renegade = ReadFile(out + "/RENEGADE.DAT");
    ASSERT_EQ(renegade.size(), l.configSize);
    EXPECT_EQ(CountedAt(renegade, l.dataDirAt, 40), "DATA\\");
    EXPECT_EQ(CountedAt(renegade, l.outputDirAt, 40), "MISC\\");

    const auto names = LayoutBaseNames(out + "/DATA/FBASES.DAT", l);
    EXPECT_EQ(names, (std::vector<std::string>{"BASE0001", "BASE0002", "BASE0003"}));
    if (l.extendedLengthAt != 0) {
      const std::string fbases = ReadFile(out + "/DATA/FBASES.DAT");
      EXPECT_EQ(CountedAt(fbases, 0, 40), "File area 1") << "the 1.20 area name at 0";
    }

    std::size_t records = 0;
    std::size_t above16Bits = 0;
    std::vector<std::int32_t> indexes;
    for (const auto& name : names) {
      const auto dirRecords = ReadLayoutDirFile(out + "/DATA/" + name + ".DIR", l);
      std::int64_t streamAt = 1;  // the next file's lines start where the last one's ended
      const std::string stream = l.extendedLengthAt != 0 ? ReadFile(out + "/DATA/" + name + ".EXT") : "";
      for (const auto& record : dirRecords) {
        ++records;
        EXPECT_NE(record.fileName.find('.'), std::string::npos) << record.fileName;
        EXPECT_FALSE(record.description.empty());
        EXPECT_GE(record.downloads, 0);
        above16Bits += record.downloads > 65535;
        if (l.extendedLengthAt == 0) {
          if (record.extended != -1) indexes.push_back(record.extended);
          continue;
        }
        if (record.extended == -1) {
          EXPECT_EQ(record.extendedLength, 0);
          continue;
        }
        ASSERT_EQ(record.extended, streamAt) << record.fileName;
        ASSERT_GT(record.extendedLength, 0);
        ASSERT_LE(static_cast<std::size_t>(record.extended - 1 + record.extendedLength), stream.size());
        // Counted strings that end exactly at the stated length, each with text.
        std::size_t at = static_cast<std::size_t>(record.extended - 1);
        const std::size_t end = at + static_cast<std::size_t>(record.extendedLength);
        std::size_t lines = 0;
        while (at < end) {
          const auto length = static_cast<unsigned char>(stream[at]);
          EXPECT_GE(length, 1u) << "only lines with text are stored";
          EXPECT_LE(length, 50u);
          at += 1 + length;
          ++lines;
        }
        EXPECT_EQ(at, end) << record.fileName;
        EXPECT_GE(lines, 1u);
        streamAt += record.extendedLength;
      }
      if (l.extendedLengthAt != 0) {
        EXPECT_EQ(static_cast<std::size_t>(streamAt - 1), stream.size()) << name;
      }
    }
    EXPECT_GT(records, 30u);
    if (l.wideDownloads) {
      EXPECT_GT(above16Bits, 0u) << "32-bit counts above 65535";
    } else {
      EXPECT_EQ(above16Bits, 0u);
    }
    if (l.extendedLengthAt == 0) {
      std::sort(indexes.begin(), indexes.end());
      for (std::size_t i = 0; i < indexes.size(); ++i) ASSERT_EQ(indexes[i], static_cast<std::int32_t>(i));
      EXPECT_EQ(ReadFile(out + "/DATA/EXTENDED.DAT").size(), indexes.size() * kNineLineSize);
    } else {
      EXPECT_FALSE(Exists(out + "/DATA/EXTENDED.DAT")) << "the 1.20 line keeps the lines beside each .DIR";
    }
  }
}

// Every file names its uploader at the place each layout keeps the name
// (string[36]): a name of letters and blanks, never the record's junk.
TEST(MakeBbsLayouts, EveryFileNamesItsUploaderWhereTheLayoutKeepsIt) {
  struct Case {
    const char* layout;
    std::size_t recordSize;
    std::size_t uploaderAt;
  };
  for (const Case& c : {Case{"1996", 146, 83}, Case{"2000", 148, 83}, Case{"1.20", 124, 76}}) {
    SCOPED_TRACE(c.layout);
    TempDir dir;
    Generate(dir.path(), {"--layout", c.layout, "--bases", "1", "--files", "20"});
    const std::string records = ReadFile(dir / "BASE0001.DIR");
    ASSERT_EQ(records.size(), 20 * c.recordSize);
    for (std::size_t at = 0; at < records.size(); at += c.recordSize) {
      const std::string name = CountedAt(records, at + c.uploaderAt, 36);
      ASSERT_FALSE(name.empty());
      for (const char ch : name)
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(ch)) || ch == ' ') << name;
    }
  }
}

// The bytes between the fields hold junk in the later layouts too.
TEST(MakeBbsLayouts, UnreadBytesOfThe120RecordsHoldJunk) {
  TempDir dir;
  Generate(dir.path(), {"--layout", "1.20", "--bases", "2", "--files", "60", "--extended-share", "1"});
  std::set<unsigned char> seen;
  const std::string dirBytes = ReadFile(dir / "BASE0001.DIR");
  // Between the size (70 to 73) and the upload date (113 to 116).
  for (std::size_t at = 0; at < dirBytes.size(); at += kLayout120.dirSize) {
    for (std::size_t i = 74; i < 113; ++i) seen.insert(static_cast<unsigned char>(dirBytes[at + i]));
  }
  EXPECT_GT(seen.size(), 200u);
  const std::string renegade = ReadFile(dir / "RENEGADE.DAT");
  EXPECT_GT(std::set<char>(renegade.begin() + 400, renegade.end()).size(), 250u);
}

// A share of the records, spread over the board, hold 65535; every other
// record holds the count the random mode gives it, the files being the same.
TEST(MakeBbsLayouts, TiesAtRandomRecordsOtherwiseTheRandomCounts) {
  for (const char* layout : {"1996", "1.20"}) {
    SCOPED_TRACE(layout);
    const LayoutFiles l = std::string_view(layout) == "1.20"
                              ? kLayout120
                              : LayoutFiles{"1996", 9471, 0, 41, 237, 12, 146, 60, 76, false, 131, 0};
    TempDir dir;
    const std::vector<std::string> common{"--layout", layout, "--seed",  "11",
                                          "--bases",  "4",    "--files", "2500"};
    auto random = common;
    Generate(dir / "random", random);
    auto ties = common;
    ties.insert(ties.end(), {"--downloads", "ties", "--ties-percent", "2"});
    Generate(dir / "ties", ties);

    std::size_t total = 0;
    std::size_t tied = 0;
    std::set<std::string> basesWithTies;
    for (const auto& name : LayoutBaseNames(dir / "ties/FBASES.DAT", l)) {
      const auto a = ReadLayoutDirFile(dir / ("random/" + name + ".DIR"), l);
      const auto b = ReadLayoutDirFile(dir / ("ties/" + name + ".DIR"), l);
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i) {
        ++total;
        EXPECT_EQ(a[i].fileName, b[i].fileName);
        if (b[i].downloads == 65535) {
          ++tied;
          basesWithTies.insert(name);
        } else {
          EXPECT_EQ(b[i].downloads, a[i].downloads) << name << " record " << i;
        }
      }
    }
    ASSERT_EQ(total, 10000u);
    EXPECT_GT(tied, 140u);  // about 200
    EXPECT_LT(tied, 260u);
    EXPECT_EQ(basesWithTies.size(), 4u);
  }
}

TEST(MakeBbsLayouts, TheDefaultLayoutIs1996And120NamesThe1xLine) {
  TempDir dir;
  Generate(dir / "default", {"--seed", "3", "--bases", "2", "--files", "30", "--codes"});
  Generate(dir / "explicit", {"--seed", "3", "--bases", "2", "--files", "30", "--codes", "--layout", "1996"});
  ExpectSameFiles(FilesUnder(dir / "default"), FilesUnder(dir / "explicit"));
  Generate(dir / "1.x", {"--seed", "3", "--bases", "2", "--files", "30", "--layout", "1.x"});
  Generate(dir / "1.20", {"--seed", "3", "--bases", "2", "--files", "30", "--layout", "1.20"});
  ExpectSameFiles(FilesUnder(dir / "1.x"), FilesUnder(dir / "1.20"));
  EXPECT_EQ(ReadFile(dir / "1.x/RENEGADE.DAT").size(), 11401u);
}

// RENEGADE.DAT of each size the releases wrote, and of others, with the
// paths where the layout keeps them.
TEST(MakeBbsLayouts, ConfigSizeWithThePathsWhereTheLayoutKeepsThem) {
  struct Case {
    const char* layout;
    const char* size;  // nullptr: the layout's own
    std::size_t bytes;
    std::size_t dataDirAt;
    std::size_t outputDirAt;
  };
  const Case cases[] = {
      {"1996", nullptr, 9471, 0, 41},    {"1996", "9500", 9500, 0, 41},
      {"1996", "82", 82, 0, 41},         {"2000", nullptr, 9473, 0, 41},
      {"2000", "9499", 9499, 0, 41},     {"1.x", nullptr, 11401, 275, 316},
      {"1.x", "11392", 11392, 275, 316}, {"1.x", "11404", 11404, 275, 316},
      {"1.x", "11407", 11407, 275, 316}, {"1.x", "11408", 11408, 275, 316},
      {"1.x", "11422", 11422, 275, 316}, {"1.x", "11471", 11471, 275, 316},
      {"1.x", "11473", 11473, 275, 316}, {"1.x", "11480", 11480, 275, 316},
      {"1.x", "357", 357, 275, 316},     {"1.20", "11473", 11473, 275, 316},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + (c.size != nullptr ? c.size : "default"));
    TempDir dir;
    std::vector<std::string> options{"--layout",      c.layout, "--bases",         "1",   "--files", "2",
                                     "--data-subdir", "DATA",   "--output-subdir", "MISC"};
    if (c.size != nullptr) options.insert(options.end(), {"--config-size", c.size});
    Generate(dir.path(), options);
    const std::string renegade = ReadFile(dir / "RENEGADE.DAT");
    ASSERT_EQ(renegade.size(), c.bytes);
    EXPECT_EQ(CountedAt(renegade, c.dataDirAt, 40), "DATA\\");
    EXPECT_EQ(CountedAt(renegade, c.outputDirAt, 40), "MISC\\");
  }
}

// The BBS's name, a string[40] where each layout keeps it: the ANSI file's
// SAUCE author. A RENEGADE.DAT cut short before the field keeps only junk.
TEST(MakeBbsLayouts, TheBbsNameWhereTheLayoutKeepsIt) {
  struct Case {
    const char* layout;
    bool demo;
    const char* size;  // nullptr: the layout's own
    std::size_t nameAt;
    std::string name;  // empty: none written, the bytes stay junk
  };
  const Case cases[] = {
      {"1996", true, nullptr, 369, "DRVN Demo BBS"},
      {"1996", false, nullptr, 369, "DRVN Test BBS"},
      {"2000", true, nullptr, 369, "DRVN Demo BBS"},
      {"1.x", true, nullptr, 808, "DRVN Demo BBS"},
      {"1.x", false, "11392", 808, "DRVN Test BBS"},
      {"1996", true, "410", 369, "DRVN Demo BBS"},
      {"1996", true, "409", 369, ""},
      {"1.x", true, "848", 808, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + (c.demo ? " demo " : " ") +
                 (c.size != nullptr ? c.size : "default"));
    TempDir dir;
    std::vector<std::string> options{"--layout", c.layout, "--seed", "11", "--bases", "1", "--files", "2"};
    if (c.demo) options.push_back("--demo");
    if (c.size != nullptr) options.insert(options.end(), {"--config-size", c.size});
    Generate(dir.path(), options);
    const std::string renegade = ReadFile(dir / "RENEGADE.DAT");
    if (c.name.empty()) {
      EXPECT_EQ(renegade.find("DRVN"), std::string::npos) << "no name cut off at the file's end";
      continue;
    }
    ASSERT_GE(renegade.size(), c.nameAt + 41);
    EXPECT_EQ(static_cast<unsigned char>(renegade[c.nameAt]), c.name.size()) << "its length byte";
    EXPECT_EQ(renegade.substr(c.nameAt + 1, c.name.size()), c.name);
  }
}

// Where each layout keeps a base's download path and flags, and a file's
// upload date and size.
struct LayoutDetails {
  const char* layout;
  std::size_t baseSize;
  std::size_t dirNameCapacity;
  std::size_t downloadPathAt;  // string[40]
  std::size_t flagsAt;         // bit 2: the .DIR is stored in the download path
  std::size_t dirSize;
  std::size_t dateTextCapacity;  // the text at 120; 0: a packed date at 113
  std::size_t dayNumberAt;       // with a text
  bool byteSize;                 // 32-bit bytes at 70; else the last block's bytes at 78, blocks at 79
  bool stream;                   // .EXT files beside the .DIR files
};
constexpr LayoutDetails kDetails[] = {
    {"1996", 237, 12, 54, 163, 146, 8, 129, false, false},
    {"2000", 237, 12, 54, 163, 148, 10, 131, false, false},
    {"1.x", 221, 8, 50, 220, 124, 0, 0, true, true},
};

// The BBS's calendar: every fourth year a leap year.
int MonthDays(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

long DaysFrom(int epoch, int year, int month, int day) {
  long days = day - 1;
  for (int y = epoch; y < year; ++y) days += y % 4 == 0 ? 366 : 365;
  for (int m = 1; m < month; ++m) days += MonthDays(year, m);
  return days;
}

int YearOfDay(int epoch, long days) {
  int year = epoch;
  while (days >= (year % 4 == 0 ? 366 : 365)) days -= year++ % 4 == 0 ? 366 : 365;
  return year;
}

// MM/DD/YY or MM-DD-YYYY as {year, month, day}; nothing when the text is no
// date of the calendar.
std::optional<std::array<int, 3>> TextDate(const std::string& text, std::size_t capacity) {
  if (text.size() != capacity) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool ok = i == 2 || i == 5 ? text[i] == (capacity == 8 ? '/' : '-') : std::isdigit(text[i]) != 0;
    if (!ok) return std::nullopt;
  }
  const int month = std::stoi(text.substr(0, 2));
  const int day = std::stoi(text.substr(3, 2));
  int year = std::stoi(text.substr(6));
  if (capacity == 8) year += year >= 85 ? 1900 : 2000;
  if (month < 1 || month > 12 || day < 1 || day > MonthDays(year, month)) return std::nullopt;
  return std::array<int, 3>{year, month, day};
}

// Every file record holds an upload date and a size. The older layouts'
// text and day number mostly agree; some records keep one of them only, some
// neither. The 1.x line's packed date is the first second of its day.
TEST(MakeBbsLayouts, UploadDatesAndSizesInEveryRecord) {
  for (const LayoutDetails& l : kDetails) {
    SCOPED_TRACE(l.layout);
    TempDir dir;
    Generate(dir.path(), {"--layout", l.layout, "--seed", "21", "--bases", "3", "--files", "400"});
    std::size_t both = 0, textOnly = 0, dayOnly = 0, neither = 0;
    std::set<std::uint32_t> sizes;
    std::uint32_t largest = 0;
    for (int b = 1; b <= 3; ++b) {
      const std::string bytes = ReadFile(dir / ("BASE000" + std::to_string(b) + ".DIR"));
      ASSERT_EQ(bytes.size(), 400 * l.dirSize);
      for (std::size_t at = 0; at < bytes.size(); at += l.dirSize) {
        const std::string record = bytes.substr(at, l.dirSize);
        std::uint32_t size = 0;
        if (l.byteSize) {
          size = static_cast<std::uint32_t>(I32At(record, 70));
        } else {
          EXPECT_LT(static_cast<unsigned char>(record[78]), 128u) << "the bytes of the last 128-byte block";
          size = U16At(record, 79) * 128u + static_cast<unsigned char>(record[78]);
        }
        EXPECT_GE(size, 100u);
        sizes.insert(size);
        largest = std::max(largest, size);

        if (l.dateTextCapacity == 0) {
          const std::int32_t packed = I32At(record, 113);
          ASSERT_GT(packed, 0);
          EXPECT_EQ(packed % 86400, 1) << "00:00:01 of the day";
          const int year = YearOfDay(1970, packed / 86400);
          EXPECT_GE(year, 1997);
          EXPECT_LE(year, 2026);
          continue;
        }
        const auto text = TextDate(CountedAt(record, 120, l.dateTextCapacity), l.dateTextCapacity);
        const long day = U16At(record, l.dayNumberAt);
        if (text && day > 0) {
          ++both;
          EXPECT_EQ(DaysFrom(1985, (*text)[0], (*text)[1], (*text)[2]), day) << CountedAt(record, 120, 10);
        } else if (text) {
          ++textOnly;
          EXPECT_GE((*text)[0], 1986);
        } else if (day > 0) {
          ++dayOnly;
        } else {
          ++neither;
        }
        if (day > 0) {
          EXPECT_GE(YearOfDay(1985, day), 1988);
          EXPECT_LE(YearOfDay(1985, day), 2026);
        }
      }
    }
    EXPECT_GT(sizes.size(), 1100u);
    EXPECT_GT(largest, l.byteSize ? 10'000'000u : 1'000'000u);
    EXPECT_LE(largest, l.byteSize ? 99'999'999u : 65535u * 128 + 127);
    if (l.dateTextCapacity != 0) {
      EXPECT_GT(both, 900u);  // about 960 of 1200
      EXPECT_GT(textOnly, 40u);
      EXPECT_GT(dayOnly, 40u);
      EXPECT_GT(neither, 40u);
    }
  }
}

// --dir-in-dlpath: the share of the bases, rounded to whole bases, with bit 2
// of the flags set and their .DIR (and .EXT) in their download path; every
// base has a download path; the board is otherwise the one without it.
TEST(MakeBbsLayouts, DirInDownloadPathFlagsAShareOfTheBasesAndMovesTheirFiles) {
  for (const LayoutDetails& l : kDetails) {
    SCOPED_TRACE(l.layout);
    TempDir dir;
    const std::vector<std::string> common{"--layout", l.layout, "--seed",        "8",   "--bases", "10",
                                          "--files",  "20",     "--data-subdir", "DATA"};
    auto flaggedOptions = common;
    flaggedOptions.insert(flaggedOptions.end(), {"--dir-in-dlpath", "30"});
    Generate(dir / "flagged", flaggedOptions);
    Generate(dir / "plain", common);

    const std::string flaggedBases = ReadFile(dir / "flagged/DATA/FBASES.DAT");
    const std::string plainBases = ReadFile(dir / "plain/DATA/FBASES.DAT");
    ASSERT_EQ(flaggedBases.size(), 10 * l.baseSize);
    ASSERT_EQ(plainBases.size(), flaggedBases.size());
    std::size_t flagged = 0;
    std::set<int> otherFlags;
    for (std::size_t b = 0; b < 10; ++b) {
      const std::string record = flaggedBases.substr(b * l.baseSize, l.baseSize);
      std::string plain = plainBases.substr(b * l.baseSize, l.baseSize);
      const std::string name = CountedAt(record, 41, l.dirNameCapacity);
      SCOPED_TRACE(name);
      EXPECT_EQ(CountedAt(record, l.downloadPathAt, 40), "FILES\\" + name + "\\");
      const auto flags = static_cast<unsigned char>(record[l.flagsAt]);
      EXPECT_EQ(static_cast<unsigned char>(plain[l.flagsAt]) & 4u, 0u) << "no flag without the option";
      otherFlags.insert(flags & ~4u);
      plain[l.flagsAt] = record[l.flagsAt];
      EXPECT_EQ(record, plain) << "the records differ in the flag alone";

      const std::string inData = dir / ("flagged/DATA/" + name);
      const std::string inDownloadPath = dir / ("flagged/FILES/" + name + "/" + name);
      const std::string plainFile = dir / ("plain/DATA/" + name);
      const bool isFlagged = (flags & 4u) != 0;
      flagged += isFlagged;
      for (const char* extension :
           l.stream ? std::vector<const char*>{".DIR", ".EXT"} : std::vector<const char*>{".DIR"}) {
        const std::string found = isFlagged ? inDownloadPath + extension : inData + extension;
        EXPECT_FALSE(Exists((isFlagged ? inData : inDownloadPath) + extension)) << extension;
        ASSERT_TRUE(Exists(found)) << found;
        EXPECT_TRUE(ReadFile(found) == ReadFile(plainFile + extension)) << found << " is the plain board's";
      }
      EXPECT_EQ(Exists(dir / ("flagged/FILES/" + name)), isFlagged);
    }
    EXPECT_EQ(flagged, 3u);
    EXPECT_GT(otherFlags.size(), 3u) << "the other flags keep their junk";
    EXPECT_EQ(ReadFile(dir / "flagged/RENEGADE.DAT"), ReadFile(dir / "plain/RENEGADE.DAT"));
    if (!l.stream) {
      EXPECT_TRUE(ReadFile(dir / "flagged/DATA/EXTENDED.DAT") == ReadFile(dir / "plain/DATA/EXTENDED.DAT"));
    }
    EXPECT_FALSE(Exists(dir / "plain/FILES"));
  }
}

TEST(MakeBbsLayouts, DirInDownloadPathSharesRoundToWholeBases) {
  struct Case {
    const char* bases;
    const char* percent;
    std::size_t flagged;
  };
  const Case cases[] = {{"5", "20", 1}, {"10", "0", 0}, {"4", "100", 4},
                        {"3", "50", 2}, {"7", "10", 1}, {"7", "5", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bases) + " bases, " + c.percent + "%");
    TempDir dir;
    Generate(dir.path(), {"--bases", c.bases, "--files", "1", "--dir-in-dlpath", c.percent});
    std::size_t flagged = 0;
    const std::string fbases = ReadFile(dir / "FBASES.DAT");
    for (std::size_t at = 0; at + kBaseSize <= fbases.size(); at += kBaseSize) {
      flagged += (static_cast<unsigned char>(fbases[at + 163]) & 4u) != 0;
    }
    EXPECT_EQ(flagged, c.flagged);
    const std::size_t directories =
        Exists(dir / "FILES") ? static_cast<std::size_t>(std::distance(fs::directory_iterator(dir / "FILES"),
                                                                       fs::directory_iterator()))
                              : 0;
    EXPECT_EQ(directories, c.flagged);
  }
}

// The download path names the drive where the board's names do, and its
// directories on disk take the case --names gives.
TEST(MakeBbsLayouts, DownloadPathsOnADriveAndInEveryNameCase) {
  struct Case {
    std::vector<std::string> options;
    std::string stored;  // the first base's download path
    std::string onDisk;  // its .DIR, relative to the board
  };
  const Case cases[] = {
      {{"--dos-drive", "x"}, "X:\\FILES\\BASE0001\\", "FILES/BASE0001/BASE0001.DIR"},
      {{"--names", "lower"}, "FILES\\BASE0001\\", "files/base0001/base0001.dir"},
      {{"--names", "mixed", "--layout", "1.x"}, "FILES\\base0001\\", "Files/Base0001/Base0001.Dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onDisk);
    TempDir dir;
    auto options = c.options;
    options.insert(options.end(), {"--bases", "2", "--files", "3", "--dir-in-dlpath", "100"});
    Generate(dir.path(), options);
    const bool line1x = std::find(options.begin(), options.end(), "1.x") != options.end();
    const std::string fbases =
        ReadFile(fs::exists(dir / "FBASES.DAT") ? dir / "FBASES.DAT" : dir / "fbases.dat");
    EXPECT_EQ(CountedAt(fbases, line1x ? 50 : 54, 40), c.stored);
    EXPECT_TRUE(Exists(dir / c.onDisk));
  }
}

// The 1.x line keeps up to 99 lines a file: some files have more than the
// nine a list shows, some lines behind a short one (one character: a stream
// stores only lines with text).
TEST(MakeBbsLayouts, StreamsKeepUpTo99LinesSomeBehindAShortOne) {
  TempDir dir;
  Generate(dir.path(),
           {"--layout", "1.x", "--seed", "12", "--bases", "2", "--files", "400", "--extended-share", "1"});
  std::size_t files = 0, withShort = 0, overNine = 0, overForty = 0, most = 0;
  for (const char* base : {"BASE0001", "BASE0002"}) {
    const std::string stream = ReadFile(dir / (std::string(base) + ".EXT"));
    for (const auto& record : ReadLayoutDirFile(dir / (std::string(base) + ".DIR"), kLayout120)) {
      ++files;
      ASSERT_NE(record.extended, -1);
      std::size_t at = static_cast<std::size_t>(record.extended - 1);
      const std::size_t end = at + static_cast<std::size_t>(record.extendedLength);
      std::vector<std::size_t> lengths;
      while (at < end) {
        lengths.push_back(static_cast<unsigned char>(stream[at]));
        at += 1 + lengths.back();
      }
      ASSERT_EQ(at, end);
      const auto firstShort =
          std::find_if(lengths.begin(), lengths.end(), [](std::size_t n) { return n < 2; });
      EXPECT_LE(firstShort - lengths.begin(), 12) << "the lines before a short one: 1 to 12";
      for (const std::size_t length : lengths) {
        EXPECT_GE(length, 1u);
        EXPECT_LE(length, 50u);
      }
      withShort += firstShort != lengths.end();
      overNine += lengths.size() > 9;
      overForty += lengths.size() > 40;
      most = std::max(most, lengths.size());
    }
  }
  ASSERT_EQ(files, 800u);
  EXPECT_GT(withShort, 100u);  // about 160
  EXPECT_LT(withShort, 240u);
  EXPECT_GT(overNine, 200u);
  EXPECT_GT(overForty, 10u);
  EXPECT_LE(most, 99u);
}

TEST(MakeBbs, BadOptionsExitWithTwoAndWriteNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bases", "3"},  // no --out
      {"--out"},
      {"--out", "@", "--bases", "many"},
      {"--out", "@", "--bases", "100001"},
      {"--out", "@", "--files", "-1"},
      {"--out", "@", "--files", "3", "--files-min", "1", "--files-max", "4"},
      {"--out", "@", "--files-min", "5", "--files-max", "2"},
      {"--out", "@", "--files-min", "5"},
      {"--out", "@", "--extended-share", "1.5"},
      {"--out", "@", "--extended-share", "most"},
      {"--out", "@", "--downloads", "falling"},
      {"--out", "@", "--names", "title"},
      {"--out", "@", "--dos-drive", "CD"},
      {"--out", "@", "--count", "ten"},
      {"--out", "@", "--four-line=yes"},
      {"--out", "@", "--frobnicate"},
      {"--out", "@", "stray"},
      {"--out", "@", "--data-subdir", "../outside"},
      {"--out", "@", "--data-subdir", std::string(40, 'D')},  // dataDir would be 41 characters
      {"--out", "@", "--layout", "1.2"},
      {"--out", "@", "--layout"},
      {"--out", "@", "--layout", "2000", "--four-line"},
      {"--out", "@", "--layout", "1.20", "--four-line"},
      {"--out", "@", "--downloads", "ties", "--ties-percent", "101"},
      {"--out", "@", "--downloads", "ties", "--ties-percent", "some"},
      {"--out", "@", "--ties-percent", "2"},  // without --downloads ties
      {"--out", "@", "--layout", "1.y"},
      {"--out", "@", "--config-size", "many"},
      {"--out", "@", "--config-size", "2000000"},
      {"--out", "@", "--config-size", "81"},                      // no room for the paths at 0 and 41
      {"--out", "@", "--layout", "1.x", "--config-size", "356"},  // nor at 275 and 316
      {"--out", "@", "--config-size", "100", "--output-subdir", std::string(60, 'M')},
      {"--out", "@", "--dir-in-dlpath", "101"},
      {"--out", "@", "--dir-in-dlpath", "half"},
  };
  for (auto args : cases) {
    TempDir dir;
    const std::string out = dir / "board";
    for (auto& arg : args) {
      if (arg == "@") arg = out;
    }
    std::string shown;
    for (const auto& arg : args) shown += arg + " ";
    SCOPED_TRACE(shown);
    const auto result = MakeBbs(args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("make_bbs: "), std::string::npos);
    EXPECT_FALSE(Exists(out));
  }
}

TEST(MakeBbs, HelpListsTheOptions) {
  const auto result = MakeBbs({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  for (const char* option :
       {"--out",         "--seed",           "--bases",     "--files",     "--files-min",
        "--files-max",   "--extended-share", "--four-line", "--downloads", "--count",
        "--list-name",   "--header",         "--footer",    "--codes",     "--data-subdir",
        "--dos-drive",   "--names",          "--demo",      "--layout",    "--ties-percent",
        "--config-size", "--dir-in-dlpath"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
}

// The program's own run over generated boards of each layout: the list file
// is written and ends with the trailer.
TEST(MakeBbsRuns, ProgramListsEveryGeneratedLayout) {
  struct Case {
    std::vector<std::string> generate;
    std::vector<std::string> run;  // before /C...
    std::string config;
    std::string list;  // where the list file lands, relative to the board
  };
  const Case cases[] = {
      {{"--header", "--footer", "--codes"}, {}, "/Cdrvn.cfg", "TOPTEN.ASC"},
      {{"--data-subdir", "DATA", "--output-subdir", "MISC", "--names", "lower", "--four-line"},
       {"/5"},
       "/Cdrvn.cfg",
       "MISC/TOPTEN.ASC"},
      {{"--dos-drive", "G", "--data-subdir", "RG/DATA", "--names", "mixed", "--header", "--count", "50"},
       {"/S"},
       "/CG:\\DRVN.CFG",
       "TOPTEN.ASC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list + " " + c.config);
    TempDir dir;
    const std::string board = dir / "board";
    auto generate = c.generate;
    generate.insert(generate.end(), {"--bases", "3", "--files", "40"});
    Generate(board, generate);

    std::vector<std::string> args{DRVN_BINARY, "--plain"};
    if (c.config.rfind("/CG:", 0) == 0) args.insert(args.end(), {"--drive", "G=" + board});
    args.insert(args.end(), c.run.begin(), c.run.end());
    args.push_back(c.config);
    ProcessOptions options;
    options.workingDirectory = c.config.rfind("/CG:", 0) == 0 ? dir.path() : board;
    const auto result = RunProcess(args, options);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    const std::string list = ReadFile(board + "/" + c.list);
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list.substr(list.size() - 5), "%PA\r\n");
  }
}

// The committed demo board is the generator's output for the command in
// demo/README.md, and the program lists it.
TEST(MakeBbsRuns, DemoBoardIsReproducibleAndLists) {
  const std::string demo = std::string(DRVN_SOURCE_DIR) + "/demo";
  TempDir dir;
  Generate(dir / "demo", {"--demo", "--seed", "1993", "--bases", "5", "--files", "12", "--data-subdir",
                          "DATA", "--output-subdir", "MISC", "--header", "--footer"});
  const auto generated = FilesUnder(dir / "demo");
  auto committed = FilesUnder(demo);
  committed.erase("README.md");
  committed.erase(".gitignore");
  committed.erase("MISC/TOPTEN.ASC");  // left by a run in the source tree
  // The lists file of the demo's night and its two configurations are
  // written by hand, and what a run of it leaves is not committed.
  for (const char* name :
       {"nightly.toml", "hot.cfg", "new.cfg", "MISC/HOTWEEK.ASC", "MISC/NEWFILES.ASC", "MISC/topten.html",
        "MISC/topten.json", "MISC/newfiles.ans", "counts.db", "counts.db-wal", "counts.db-shm"})
    committed.erase(name);
  // The 1.20 board beside it has a test of its own.
  std::erase_if(committed, [](const auto& file) { return file.first.rfind("rg120/", 0) == 0; });
  SCOPED_TRACE("regenerate demo/ with the command in demo/README.md");
  ExpectSameFiles(committed, generated);

  ProcessOptions options;
  options.workingDirectory = dir / "demo";
  const auto result = RunProcess({DRVN_BINARY, "--plain", "/Cdrvn.cfg"}, options);
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const std::string list = ReadFile(dir / "demo/MISC/TOPTEN.ASC");
  EXPECT_NE(list.find("The most downloaded files on this board"), std::string::npos)
      << "the header is copied";
  EXPECT_NE(list.find("Upload something good"), std::string::npos) << "the footer is copied";
}

// The demo board's ANSI file names the board in its SAUCE record: the
// author field (20 characters at 42 of the 128-byte record), blank-padded.
TEST(MakeBbsRuns, TheDemoBoardsAnsiFileNamesTheBbs) {
  TempDir dir;
  Generate(dir / "demo", {"--demo", "--seed", "1993", "--bases", "5", "--files", "12", "--data-subdir",
                          "DATA", "--output-subdir", "MISC"});
  ProcessOptions options;
  options.workingDirectory = dir / "demo";
  const auto result = RunProcess({DRVN_BINARY, "--plain", "--ans", dir / "top.ans", "/Cdrvn.cfg"}, options);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string ansi = ReadFile(dir / "top.ans");
  ASSERT_GE(ansi.size(), 128u);
  const std::string sauce = ansi.substr(ansi.size() - 128);
  ASSERT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(sauce.substr(42, 20), "DRVN Demo BBS       ");
}

// The golden pages, in tests/e2e/golden. DRVN_UPDATE_GOLDEN=1 in the
// environment writes them anew from the run (to be read over before they
// are committed).
std::string GoldenPage(const std::string& name, const std::string& actual) {
  const std::string path = std::string(DRVN_SOURCE_DIR) + "/tests/e2e/golden/" + name;
  if (const char* update = std::getenv("DRVN_UPDATE_GOLDEN");
      update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
  }
  return ReadFile(path);
}

// The page with the day it was written (in its title and heading) as
// YYYY-MM-DD, so that it compares with a golden page on any day.
std::string WithoutTheDay(std::string page) {
  const std::size_t title = page.find("<title>");
  const std::size_t comma = page.find(", ", title);
  if (title == std::string::npos || comma == std::string::npos) return page;
  const std::string day = page.substr(comma + 2, 10);
  for (std::size_t at; (at = page.find(day)) != std::string::npos;)
    page.replace(at, day.size(), "YYYY-MM-DD");
  return page;
}

// The demo board's ANSI header (colours, cursor moves, a saved position,
// code page 437 boxes) and the list it heads, as callers' terminals draw
// them, compared as whole pages: the header alone with --view, the list
// with its header and footer from a run.
TEST(MakeBbsRuns, TheDemoBoardsArtAsPages) {
  TempDir dir;
  Generate(dir / "demo", {"--demo", "--seed", "1993", "--bases", "5", "--files", "12", "--data-subdir",
                          "DATA", "--output-subdir", "MISC", "--header", "--footer"});
  ProcessOptions options;
  options.workingDirectory = dir / "demo";
  const auto view =
      RunProcess({DRVN_BINARY, "--view", "MISC/TOPHEAD.ASC", "--html", dir / "head.html"}, options);
  ASSERT_EQ(view.exitCode, 0) << view.err;
  EXPECT_EQ(view.err, "");
  const auto run = RunProcess({DRVN_BINARY, "--plain", "--html", dir / "top.html", "/Cdrvn.cfg"}, options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* page : {"head.html", "top.html"}) {
    const std::string actual = WithoutTheDay(ReadFile(dir / page));
    EXPECT_EQ(actual, GoldenPage(std::string("demo_") + page, actual))
        << page << ": DRVN_UPDATE_GOLDEN=1 writes the golden page anew";
  }
}

}  // namespace
}  // namespace drvn::testing
