// make_bbs: writes a complete synthetic Renegade board from a seed and a few
// sizes, for the end-to-end tests, the benchmarks and the demo board.
//
// Every record is laid out here byte by byte at its offsets, on its own and
// without the program's readers, so a reader that takes a field from the
// wrong place is caught. Bytes that no reader should look at (the rest of a
// record, and a counted string's bytes behind its length) are filled with
// pseudo-random junk. The same seed and options give the same bytes on every
// machine and in every output directory: all names stored in the files are
// relative to the board's directory, or DOS names on a drive letter.
//
// Board layout under --out DIR (names in brackets depend on options):
//   drvn.cfg          the six-line configuration file
//   DIRS.LST          the DIR list file: every base, in FBASES.DAT order
//   RENEGADE.DAT      record 0: dataDir, outputDir, the BBS's name (--config-size bytes)
//   [data/]FBASES.DAT, [data/]<BASE>.DIR, [data/]EXTENDED.DAT
//   [data/]<BASE>.EXT instead of EXTENDED.DAT with --layout 1.x
//   FILES/<BASE>/<BASE>.DIR (and .EXT) instead, for a base with the flag
//                     "the .DIR is stored in the download path" (--dir-in-dlpath)
//   [output/]TOPHEAD.ASC, [output/]TOPFOOT.ASC   with --header / --footer
// --layout writes the records of the 1996-99 releases (the default), of the
// 2000 release or of the 1.x line (1.19 to 1.40). Every base's download path
// names FILES\<BASE>\ on the board; every file record holds an upload date
// and a size, some of the older layouts' dates unreadable, as on real boards.
// The run then goes `cd DIR && drvn /Cdrvn.cfg`, or with --dos-drive X from
// anywhere: `drvn --drive X=DIR /CX:\drvn.cfg`.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Record sizes and field offsets of the BBS's files, for each release.
enum class Layout { Dos1996, Dos2000, Line1x };

// How a file record keeps its upload date.
enum class DateFields {
  // string[8] MM/DD/YY at 120 and the day number (days since 1 January 1985)
  // at 129: the 1996-99 releases.
  Text8AndDay,
  // string[10] MM-DD-YYYY at 120 and the day number at 131: the 2000 release.
  Text10AndDay,
  // a 32-bit packed date at 113, seconds since 1970 to 00:00:01 of the day:
  // the 1.x line.
  Packed,
};

struct FileLayout {
  std::string_view name;  // as --layout takes it
  std::size_t configSize;
  std::size_t dataDirOffset;
  std::size_t outputDirOffset;
  std::size_t baseRecordSize;
  bool areaName;  // the area's name written at 0; otherwise junk there
  std::size_t dirNameOffset;
  std::size_t dirNameCapacity;
  std::size_t downloadPathOffset;  // string[40]
  std::size_t baseFlagsOffset;     // a set of eight in one byte
  std::size_t dirRecordSize;
  std::size_t descriptionCapacity;
  std::size_t downloadsOffset;
  bool wideDownloads;  // a signed 32-bit count rather than a word
  std::size_t extendedOffset;
  bool extendedStream;  // <BASE>.EXT streams: a 1-based offset and a 16-bit byte count
  std::size_t extendedLengthOffset;
  DateFields dateFields;
  // The size: a 32-bit byte count here, or (bytesSize false) the remainder
  // byte here and the 128-byte blocks word behind it.
  std::size_t sizeOffset;
  bool bytesSize;
  // A base's password and its access condition, string[20] each: written
  // empty, so every base is open to every caller as a new one is.
  std::size_t passwordOffset;
  std::size_t accessOffset;
  // The file's status flags, a set in one byte. Bit 0 (not validated) is
  // clear: every file is listed. The other bits (offline, resume later,
  // hatched, ...) keep their junk, as files the BBS lists all the same.
  std::size_t fileFlagsOffset;
  // RENEGADE.DAT: the BBS's name, string[40] (the ANSI file's SAUCE author).
  std::size_t bbsNameOffset;
  // The file record's uploader's name, string[36].
  std::size_t uploaderOffset;
};

// The 2000 release lengthened the upload date of the file record; the 1.x
// line rebuilt all four files.
constexpr FileLayout kLayouts[] = {
    {"1996", 9471,  0,   41,  237,   false, 41,    12, 54,
     163,    146,   60,  76,  false, 131,   false, 0,  DateFields::Text8AndDay,
     78,     false, 138, 164, 135,   369,   83},
    {"2000", 9473,  0,   41,  237,   false, 41,    12, 54,
     163,    148,   60,  76,  false, 133,   false, 0,  DateFields::Text10AndDay,
     78,     false, 138, 164, 137,   369,   83},
    {"1.x", 11401, 275, 316, 221, true, 41, 8, 50, 220, 124, 50, 66, true, 117, true, 121, DateFields::Packed,
     70,    true,  134, 157, 123, 808,  76},
};
// The 1.x line's older name, still taken by --layout.
constexpr std::string_view kLayout1xAlias = "1.20";

const FileLayout& LayoutOf(Layout layout) { return kLayouts[static_cast<std::size_t>(layout)]; }

// The base flag "the .DIR is stored in the download path": element 2 of the
// set, in every release.
constexpr unsigned char kDirInDownloadPathFlag = 1u << 2;
// The file flag "not validated": element 0 of the set, in every release.
constexpr unsigned char kNotValidatedFlag = 1u << 0;
// Where the bases' download paths lie on the board: FILES\<BASE>\.
constexpr std::string_view kFilesDirectory = "FILES";
constexpr std::size_t kDataDirCapacity = 40;
constexpr std::size_t kAreaNameCapacity = 40;
constexpr std::size_t kAccessCapacity = 20;
constexpr std::size_t kFileNameOffset = 0;
constexpr std::size_t kFileNameCapacity = 12;
constexpr std::size_t kDescriptionOffset = 13;
constexpr std::size_t kExtendedLineSize = 51;
constexpr std::size_t kExtendedLineCapacity = 50;
// The most lines a 1.x file's stream gets from its first draw outside the
// demo: more than the nine a list shows. Some files get more lines behind
// a short one, up to the 99 the BBS allows.
constexpr std::uint32_t kMaxStreamLines = 12;
constexpr std::uint32_t kMaxExtendedLines = 99;

constexpr int kBadOptions = 2;
constexpr int kWriteFailed = 1;

// ---------------------------------------------------------------------------
// Pseudo-random numbers: splitmix64, the same sequence everywhere.

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1; n > 0.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((Next() >> 32) * n >> 32); }
  // low to high, both included.
  std::uint32_t Between(std::uint32_t low, std::uint32_t high) { return low + Below(high - low + 1); }
  // [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  bool Chance(double share) { return Unit() < share; }

  void Fill(unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      const std::uint64_t value = Next();
      std::memcpy(bytes + i, &value, 8);
    }
    if (i < size) {
      const std::uint64_t value = Next();
      std::memcpy(bytes + i, &value, size - i);
    }
  }

 private:
  std::uint64_t state_;
};

// ---------------------------------------------------------------------------
// Options.

enum class DownloadsMode { Random, Rising, Zero, Equal, Ties };
enum class NamesMode { Upper, Lower, Mixed };

struct Options {
  std::string out;
  std::uint64_t seed = 1;
  std::uint32_t bases = 5;
  std::uint32_t filesMin = 20;
  std::uint32_t filesMax = 20;
  double extendedShare = 0.65;
  bool fourLine = false;
  DownloadsMode downloads = DownloadsMode::Random;
  std::string count = "10";
  std::string listName = "TOPTEN";
  bool header = false;
  bool footer = false;
  bool codes = false;
  std::string dataSubdir;
  std::string outputSubdir;
  char dosDrive = 0;
  NamesMode names = NamesMode::Upper;
  bool demo = false;
  Layout layout = Layout::Dos1996;
  double tiesPercent = 2.0;
  std::optional<std::size_t> configSize;  // RENEGADE.DAT's size; the layout's own when not given
  double dirInDownloadPathPercent = 0.0;
};

// Enough for the benchmark's board of 100,000 bases.
constexpr std::uint32_t kMaxBases = 100'000;
constexpr std::uint32_t kMaxFilesPerBase = 10'000'000;
constexpr std::uint16_t kEqualDownloads = 777;
constexpr std::uint16_t kTieDownloads = 65535;
constexpr std::size_t kMaxConfigSize = std::size_t{1} << 20;

void PrintUsage(std::FILE* to) {
  std::fputs(
      "Usage: make_bbs --out DIR [options]\n"
      "Writes a synthetic Renegade board (RENEGADE.DAT, FBASES.DAT, .DIR files, EXTENDED.DAT,\n"
      "drvn.cfg, DIRS.LST) into DIR. The same seed and options give the same bytes.\n"
      "Run it with `cd DIR && drvn /Cdrvn.cfg`, or with --dos-drive X: `drvn --drive X=DIR /CX:\\drvn.cfg`.\n"
      "\n"
      "  --out DIR               output directory (created if missing; files in it are replaced)\n"
      "  --seed N                seed of the pseudo-random data (default 1)\n"
      "  --bases N               number of file bases, 0 to 100000 (default 5): BASE0001 to BASE9999,\n"
      "                          then B0010000 on (a .DIR name holds 8 characters)\n"
      "  --files N               .DIR records per base (default 20)\n"
      "  --files-min N           ... or a count per base drawn from N to --files-max\n"
      "  --files-max N\n"
      "  --extended-share P      share of files with an extended description, 0 to 1 (default 0.65)\n"
      "  --four-line             EXTENDED.DAT in the four-line format (204-byte records; run with /5;\n"
      "                          the 1996 layout only)\n"
      "  --downloads MODE        random (default), rising (never falling in scan order, so every\n"
      "                          record enters the table), zero, equal (all 777), or ties (random,\n"
      "                          but --ties-percent of the records, anywhere, hold 65535)\n"
      "  --ties-percent P        with --downloads ties: the share of 65535 counts, 0 to 100 (default 2)\n"
      "  --layout L              the records of the 1996-99 releases (1996, the default), of the 2000\n"
      "                          release (2000) or of the 1.x line (1.x, also 1.20: 32-bit counts,\n"
      "                          extended lines in one <BASE>.EXT per base)\n"
      "  --config-size N         RENEGADE.DAT of N bytes, the paths where the layout keeps them\n"
      "                          (default 9471, 9473 or 11401; the 1.x releases wrote 11392, 11401,\n"
      "                          11404, 11407, 11408, 11422, 11471 and 11473, the 2000 release 9473\n"
      "                          and 9499; any other size is written too)\n"
      "  --dir-in-dlpath P       P percent of the bases get the flag \"the .DIR is stored in the\n"
      "                          download path\", their .DIR (and .EXT) in FILES\\<BASE>\\ (default 0)\n"
      "  --count N               files to list, line 5 of drvn.cfg (default 10; written as given,\n"
      "                          not checked, so bad configurations can be made too)\n"
      "  --list-name NAME        list name, line 2 of drvn.cfg (default TOPTEN; not checked)\n"
      "  --header, --footer      write TOPHEAD.ASC / TOPFOOT.ASC with pipe codes and name them in drvn.cfg\n"
      "  --codes                 put pipe |NN and caret ^N colour codes into descriptions\n"
      "  --data-subdir NAME      data files in DIR/NAME (dataDir NAME\\); default DIR itself (dataDir .\\)\n"
      "  --output-subdir NAME    list file, header and footer in DIR/NAME (outputDir NAME\\)\n"
      "  --dos-drive X           write DOS names X:\\... into RENEGADE.DAT and drvn.cfg instead of\n"
      "                          names relative to DIR\n"
      "  --names MODE            case of names: upper (default, as stored), lower (every data file on\n"
      "                          disk in lower case), mixed (.DIR files on disk as Games.Dir, names in\n"
      "                          FBASES.DAT and DIRS.LST in lower case)\n"
      "  --demo                  believable bases, file names and descriptions\n"
      "  --help                  this text\n"
      "\n"
      "dataDir holds at most 40 characters: a long --data-subdir is refused.\n"
      "Exit codes: 0 written, 1 a file could not be written, 2 bad options.\n",
      to);
}

[[noreturn]] void BadOptions(const std::string& message) {
  std::fprintf(stderr, "make_bbs: %s\nTry 'make_bbs --help'.\n", message.c_str());
  std::exit(kBadOptions);
}

std::uint64_t ParseUnsigned(std::string_view name, std::string_view text, std::uint64_t max) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max) {
    BadOptions("--" + std::string(name) + " needs a whole number from 0 to " + std::to_string(max) +
               ", not '" + std::string(text) + "'");
  }
  return value;
}

// A directory below the output directory, written with either separator.
std::string ParseSubdir(std::string_view name, std::string_view text) {
  std::string subdir(text);
  std::replace(subdir.begin(), subdir.end(), '\\', '/');
  while (!subdir.empty() && subdir.back() == '/') subdir.pop_back();
  const bool bad = subdir.empty() || subdir.front() == '/' || subdir.find(':') != std::string::npos ||
                   subdir.find_first_of("\r\n\x1a") != std::string::npos ||
                   subdir.find("..") != std::string::npos;
  if (bad)
    BadOptions("--" + std::string(name) + " needs a relative directory name, not '" + std::string(text) +
               "'");
  return subdir;
}

// A text written into a configuration line as it stands.
std::string ParseLineText(std::string_view name, std::string_view text) {
  if (text.find_first_of("\r\n\x1a") != std::string_view::npos || text.size() > 255) {
    BadOptions("--" + std::string(name) + " must be one line of at most 255 characters");
  }
  return std::string(text);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  bool filesGiven = false;
  bool rangeGiven = false;
  bool tiesGiven = false;
  std::optional<std::uint32_t> filesMin;
  std::optional<std::uint32_t> filesMax;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() < 3 || arg.substr(0, 2) != "--")
      BadOptions("unexpected argument '" + std::string(arg) + "'");
    arg.remove_prefix(2);
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const auto flag = [&]() {
      if (inlineValue) BadOptions("--" + std::string(name) + " takes no value");
    };
    const auto value = [&]() -> std::string_view {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) BadOptions("--" + std::string(name) + " needs a value");
      return argv[++i];
    };

    if (name == "help") {
      flag();
      PrintUsage(stdout);
      std::exit(0);
    } else if (name == "out") {
      options.out = value();
      if (options.out.empty()) BadOptions("--out needs a directory");
    } else if (name == "seed") {
      options.seed = ParseUnsigned(name, value(), UINT64_MAX);
    } else if (name == "bases") {
      options.bases = static_cast<std::uint32_t>(ParseUnsigned(name, value(), kMaxBases));
    } else if (name == "files") {
      const auto n = static_cast<std::uint32_t>(ParseUnsigned(name, value(), kMaxFilesPerBase));
      options.filesMin = options.filesMax = n;
      filesGiven = true;
    } else if (name == "files-min") {
      filesMin = static_cast<std::uint32_t>(ParseUnsigned(name, value(), kMaxFilesPerBase));
      rangeGiven = true;
    } else if (name == "files-max") {
      filesMax = static_cast<std::uint32_t>(ParseUnsigned(name, value(), kMaxFilesPerBase));
      rangeGiven = true;
    } else if (name == "extended-share") {
      const std::string text(value());
      char* end = nullptr;
      errno = 0;
      const double share = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || errno != 0 || !(share >= 0.0 && share <= 1.0)) {
        BadOptions("--extended-share needs a share from 0 to 1, not '" + text + "'");
      }
      options.extendedShare = share;
    } else if (name == "ties-percent") {
      const std::string text(value());
      char* end = nullptr;
      errno = 0;
      const double percent = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || errno != 0 || !(percent >= 0.0 && percent <= 100.0)) {
        BadOptions("--ties-percent needs a percentage from 0 to 100, not '" + text + "'");
      }
      options.tiesPercent = percent;
      tiesGiven = true;
    } else if (name == "layout") {
      const std::string_view text = value();
      bool known = false;
      for (std::size_t k = 0; k < std::size(kLayouts); ++k) {
        if (text == kLayouts[k].name) {
          options.layout = static_cast<Layout>(k);
          known = true;
        }
      }
      if (text == kLayout1xAlias) {
        options.layout = Layout::Line1x;
        known = true;
      }
      if (!known) BadOptions("--layout is 1996, 2000 or 1.x (also 1.20), not '" + std::string(text) + "'");
    } else if (name == "config-size") {
      options.configSize = static_cast<std::size_t>(ParseUnsigned(name, value(), kMaxConfigSize));
    } else if (name == "dir-in-dlpath") {
      const std::string text(value());
      char* end = nullptr;
      errno = 0;
      const double percent = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || errno != 0 || !(percent >= 0.0 && percent <= 100.0)) {
        BadOptions("--dir-in-dlpath needs a percentage from 0 to 100, not '" + text + "'");
      }
      options.dirInDownloadPathPercent = percent;
    } else if (name == "four-line") {
      flag();
      options.fourLine = true;
    } else if (name == "downloads") {
      const std::string_view mode = value();
      if (mode == "random") {
        options.downloads = DownloadsMode::Random;
      } else if (mode == "rising") {
        options.downloads = DownloadsMode::Rising;
      } else if (mode == "zero") {
        options.downloads = DownloadsMode::Zero;
      } else if (mode == "equal") {
        options.downloads = DownloadsMode::Equal;
      } else if (mode == "ties") {
        options.downloads = DownloadsMode::Ties;
      } else {
        BadOptions("--downloads is random, rising, zero, equal or ties, not '" + std::string(mode) + "'");
      }
    } else if (name == "count") {
      const std::string_view text = value();
      std::int64_t n = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < INT32_MIN ||
          n > INT32_MAX) {
        BadOptions("--count needs a whole number, not '" + std::string(text) + "'");
      }
      options.count = std::to_string(n);
    } else if (name == "list-name") {
      options.listName = ParseLineText(name, value());
    } else if (name == "header") {
      flag();
      options.header = true;
    } else if (name == "footer") {
      flag();
      options.footer = true;
    } else if (name == "codes") {
      flag();
      options.codes = true;
    } else if (name == "data-subdir") {
      options.dataSubdir = ParseSubdir(name, value());
    } else if (name == "output-subdir") {
      options.outputSubdir = ParseSubdir(name, value());
    } else if (name == "dos-drive") {
      const std::string_view text = value();
      const bool letter = text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]));
      if (!letter) BadOptions("--dos-drive needs a drive letter, not '" + std::string(text) + "'");
      options.dosDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    } else if (name == "names") {
      const std::string_view mode = value();
      if (mode == "upper") {
        options.names = NamesMode::Upper;
      } else if (mode == "lower") {
        options.names = NamesMode::Lower;
      } else if (mode == "mixed") {
        options.names = NamesMode::Mixed;
      } else {
        BadOptions("--names is upper, lower or mixed, not '" + std::string(mode) + "'");
      }
    } else if (name == "demo") {
      flag();
      options.demo = true;
    } else {
      BadOptions("unknown option '--" + std::string(name) + "'");
    }
  }

  if (options.out.empty()) BadOptions("--out DIR is required");
  if (tiesGiven && options.downloads != DownloadsMode::Ties)
    BadOptions("--ties-percent goes with --downloads ties");
  if (options.fourLine && options.layout != Layout::Dos1996) {
    BadOptions("--four-line is an EXTENDED.DAT format of the 1996 layout only");
  }
  if (options.configSize) {
    // Room for both paths as the layout keeps them, string[40] each.
    const std::size_t least = LayoutOf(options.layout).outputDirOffset + 1 + kDataDirCapacity;
    if (*options.configSize < least) {
      BadOptions("--config-size " + std::to_string(*options.configSize) +
                 " leaves no room for the paths of the " + std::string(LayoutOf(options.layout).name) +
                 " layout: at least " + std::to_string(least) + " bytes");
    }
  }
  if (filesGiven && rangeGiven) BadOptions("give either --files or --files-min/--files-max");
  if (rangeGiven) {
    if (!filesMin || !filesMax) BadOptions("--files-min and --files-max go together");
    if (*filesMin > *filesMax) BadOptions("--files-min is greater than --files-max");
    options.filesMin = *filesMin;
    options.filesMax = *filesMax;
  }
  return options;
}

// ---------------------------------------------------------------------------
// Output: one large buffer per file, written out in big blocks.

class OutputFile {
 public:
  explicit OutputFile(const fs::path& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) Fail();
    buffer_.reserve(kBufferSize);
  }
  ~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* bytes, std::size_t size) {
    if (buffer_.size() + size > kBufferSize) Flush();
    const auto* p = static_cast<const char*>(bytes);
    buffer_.insert(buffer_.end(), p, p + size);
  }
  void Write(std::string_view text) { Write(text.data(), text.size()); }
  // A DOS text line: the text and CR LF.
  void Line(std::string_view text) {
    Write(text);
    Write("\r\n", 2);
  }

  std::uint64_t Close() {
    Flush();
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) Fail();
    return written_;
  }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{4} << 20;

  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) Fail();
    written_ += buffer_.size();
    buffer_.clear();
  }
  [[noreturn]] void Fail() const { throw std::runtime_error(path_.string() + ": " + std::strerror(errno)); }

  fs::path path_;
  std::FILE* file_;
  std::vector<char> buffer_;
  std::uint64_t written_ = 0;
};

// ---------------------------------------------------------------------------
// Record fields at their offsets.

void PutCounted(unsigned char* record, std::size_t offset, std::size_t capacity, std::string_view text) {
  const std::size_t length = std::min(text.size(), capacity);
  record[offset] = static_cast<unsigned char>(length);
  std::memcpy(record + offset + 1, text.data(), length);
}

void PutU16(unsigned char* record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<unsigned char>(value & 0xFF);
  record[offset + 1] = static_cast<unsigned char>(value >> 8);
}

void PutI32(unsigned char* record, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<unsigned char>(bits >> (8 * i));
}

// ---------------------------------------------------------------------------
// Texts: random words, believable demo entries, colour codes.

constexpr std::array<std::string_view, 64> kWords = {
    "the",     "best",     "new",     "version",  "of",       "a",          "classic",   "game",
    "for",     "DOS",      "with",    "sound",    "support",  "and",        "full",      "docs",
    "utility", "to",       "archive", "files",    "fast",     "ANSI",       "editor",    "viewer",
    "GIF",     "pictures", "modem",   "terminal", "program",  "registered", "shareware", "freeware",
    "update",  "fixes",    "bugs",    "in",       "previous", "release",    "music",     "module",
    "player",  "tracker",  "text",    "about",    "BBS",      "door",       "Renegade",  "sysop",
    "tools",   "nodes",    "FidoNet", "mail",     "tosser",   "VGA",        "256",       "colours",
    "Sound",   "Blaster",  "386",     "required", "works",    "under",      "Windows",   "great"};

constexpr std::array<std::string_view, 12> kExtensions = {"ZIP", "ARJ", "LZH", "EXE", "ZIP", "RAR",
                                                          "TXT", "GIF", "ZIP", "COM", "MOD", "ZIP"};

// Appends words to a text until it reaches a length drawn from low to high,
// with a colour code in front of some words when asked.
void AppendWords(Random& random, std::string& text, std::size_t low, std::size_t high, bool codes) {
  const std::size_t target =
      random.Between(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high));
  while (text.size() < target) {
    if (!text.empty()) text += ' ';
    if (codes && random.Chance(0.3)) {
      if (random.Chance(0.75)) {
        const std::uint32_t colour = random.Below(24);
        text += '|';
        text += static_cast<char>('0' + colour / 10);
        text += static_cast<char>('0' + colour % 10);
      } else {
        text += '^';
        text += static_cast<char>('0' + random.Below(10));
      }
    }
    text += kWords[random.Below(static_cast<std::uint32_t>(kWords.size()))];
  }
  if (text.size() > high) text.resize(high);
}

void RandomFileName(Random& random, std::string& name) {
  static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPRSTU0123456789_-";
  name.clear();
  const std::uint32_t stem = random.Between(1, 8);
  for (std::uint32_t i = 0; i < stem; ++i)
    name += kChars[random.Below(static_cast<std::uint32_t>(kChars.size()))];
  name += '.';
  name += kExtensions[random.Below(static_cast<std::uint32_t>(kExtensions.size()))];
}

struct DemoFile {
  std::string_view name;
  std::string_view description;
};

struct DemoBase {
  std::string_view dirName;
  std::vector<DemoFile> files;
};

const std::vector<DemoBase>& DemoBases() {
  static const std::vector<DemoBase> bases = {
      {"GAMES",
       {{"DOOM2SW.ZIP", "|12DOOM II|07 shareware: Hell on Earth, levels 1-3"},
        {"WOLF3D14.ZIP", "Wolfenstein 3-D v1.4 shareware episode"},
        {"KEEN4.ZIP", "|14Commander Keen|07 4: Secret of the Oracle"},
        {"JAZZ.ZIP", "Jazz Jackrabbit shareware - fast platform action"},
        {"DESCENT1.ZIP", "Descent v1.5 shareware, 360 degree 3D combat"},
        {"HERETIC.ZIP", "|13Heretic|07 shareware from Raven Software"},
        {"RAPTOR12.ZIP", "Raptor: Call of the Shadows v1.2 shareware"},
        {"TYRIAN.ZIP", "Tyrian - vertical shooter, great music"},
        {"SCORCH12.ZIP", "Scorched Earth v1.2, the mother of all games"},
        {"LORD402.ZIP", "|10Legend of the Red Dragon|07 v4.02 door game"},
        {"TW2002.ZIP", "TradeWars 2002 v3.09 - space trading door"},
        {"DUKE3DSW.ZIP", "|11Duke Nukem 3D|07 shareware v1.3d"},
        {"EPICPIN.ZIP", "Epic Pinball shareware, Android table"},
        {"OMF2097.ZIP", "One Must Fall 2097 - robot fighting, full game"},
        {"ZZT32.ZIP", "ZZT v3.2 with the Town of ZZT world"},
        {"NETHACK.ZIP", "NetHack 3.1.3 for DOS, 386 version"}}},
      {"UTILS",
       {{"PKZ204G.EXE", "|15PKZIP|07 v2.04g - the archiver everyone uses"},
        {"ARJ241A.EXE", "ARJ v2.41a archiver by Robert Jung"},
        {"LHA255.EXE", "LHA v2.55 archiver, compatible with LHarc"},
        {"4DOS55.ZIP", "4DOS v5.5 command interpreter, replaces COMMAND"},
        {"LIST90.ZIP", "|14LIST|07 v9.0 by Vernon Buerg, file viewer"},
        {"SCAN200.ZIP", "McAfee SCAN v2.0.0 virus scanner, new DATs"},
        {"DSZ0920.ZIP", "DSZ Zmodem protocol driver, 09-20 release"},
        {"UNP411.ZIP", "UNP v4.11 - uncompress packed executables"},
        {"TDE40.ZIP", "Thomson-Davis Editor v4.0 with source"},
        {"QCOPY30.ZIP", "QuickCopy v3.0 - disk copier, one pass"},
        {"DIRCMD.ZIP", "Colour directory lister with sorting"},
        {"SPEEDISK.ZIP", "Disk defragmenter, safe for Stacker drives"},
        {"CTMOUSE.ZIP", "|10CuteMouse|07 driver, tiny and free"},
        {"XTREE40.ZIP", "XTree-like file manager, demo version"}}},
      {"GRAPHICS",
       {{"CSHOW899.ZIP", "|11CompuShow|07 v8.99 - views GIF, PCX, JPG"},
        {"VPIC61.ZIP", "VPIC v6.1 picture viewer for VGA/SVGA"},
        {"FRAC182.ZIP", "|13Fractint|07 v18.2 - fractals galore"},
        {"POVRAY2.ZIP", "POV-Ray v2.2 ray tracer for DOS, 386"},
        {"NEOPAINT.ZIP", "NeoPaint v2.2 paint program, shareware"},
        {"ACIDVIEW.ZIP", "ACiDView - ANSI and RIP art viewer"},
        {"THEDRAW.ZIP", "|12TheDraw|07 v4.63 ANSI screen editor"},
        {"PABLO.ZIP", "PabloDraw - ANSI editor with mouse support"},
        {"ACID0694.ZIP", "ACiD Productions art pack, June 1994"},
        {"ICE9507.ZIP", "iCE Advertisements art pack 07/95"},
        {"GWSDOS.ZIP", "Graphic Workshop for DOS - convert anything"},
        {"PV89.ZIP", "PV v8.9 fast image viewer, tiny"},
        {"DPAINT2.ZIP", "Deluxe Paint II enhanced demo"},
        {"JPEGV6.ZIP", "Independent JPEG Group tools, version 6"}}},
      {"MUSIC",
       {{"MODPLAY.ZIP", "ModPlay Pro - plays MOD, S3M and MTM"},
        {"SCRMT321.ZIP", "|11Scream Tracker|07 v3.21 by Future Crew"},
        {"FT2_09.ZIP", "|14FastTracker II|07 v2.09 - the tracker"},
        {"IMPULSE.ZIP", "Impulse Tracker v2.14, Gravis and SB"},
        {"CUBIC.ZIP", "Cubic Player v1.7 - best MOD player around"},
        {"DMP410.ZIP", "Dual Module Player v4.10"},
        {"2NDREAL.ZIP", "|13Second Reality|07 soundtrack modules"},
        {"PURPLE.ZIP", "Purple Motion - Satellite One module"},
        {"MIDPAK.ZIP", "MIDI music drivers for Sound Blaster"},
        {"VOCEDIT.ZIP", "VOC file editor with effects"},
        {"MOD4WIN.ZIP", "MOD4WIN v2.30 player for Windows 3.1"},
        {"JAMMIN.ZIP", "Jam session module pack, 12 songs"},
        {"SBOS.ZIP", "Sound Blaster OS for Gravis UltraSound"},
        {"SONGPAK.ZIP", "|10Chip tunes|07 collection, 40 modules"}}},
      {"TEXTS",
       {{"RGFAQ.TXT", "|15Renegade|07 sysop FAQ, all the answers"},
        {"BBSLIST.ZIP", "Local BBS list, updated monthly"},
        {"JARGON.ZIP", "The Jargon File v3.1.0"},
        {"PHRACK48.ZIP", "Phrack magazine, issue 48"},
        {"MODEMFAQ.ZIP", "Modem FAQ: init strings and tips"},
        {"HAYESCMD.TXT", "Hayes AT command reference"},
        {"FIDOPOL4.TXT", "FidoNet policy document, version 4"},
        {"PIPECODE.TXT", "|12Pipe |14colour |10codes|07 explained for sysops"},
        {"ASCIIART.ZIP", "ASCII art collection for menus"},
        {"NODELIST.ZIP", "|11FidoNet|07 nodelist, this week"},
        {"ZMODEM.DOC", "Zmodem protocol description"},
        {"ANSISYS.TXT", "ANSI.SYS escape sequence list"},
        {"CDROM.TXT", "How to share a CD-ROM on your board"},
        {"TAGLINES.ZIP", "10,000 taglines for your offline reader"}}},
      {"COMMS",
       {{"TELIX351.ZIP", "|14Telix|07 v3.51 terminal program"},
        {"TERMNT.ZIP", "Terminate v1.6 terminal, loads of features"},
        {"QMODEM.ZIP", "Qmodem v4.6 shareware terminal"},
        {"BGFAX.ZIP", "BGFAX v1.60 fax receive for your BBS"},
        {"BNU170.ZIP", "BNU v1.70 FOSSIL driver"},
        {"XMODEM.ZIP", "Xmodem, Ymodem and Kermit protocols"},
        {"OFFLINE.ZIP", "Blue Wave offline mail reader v2.12"},
        {"FRONTDR.ZIP", "|11FrontDoor|07 v2.12 mailer, shareware"}}},
      {"DEVEL",
       {{"DJGPP2.ZIP", "DJGPP v2.0 - GNU C for 386 DOS"},
        {"TASM_UTL.ZIP", "Assembler utilities and macros"},
        {"TPLIB.ZIP", "|13Turbo Pascal|07 units for BBS doors"},
        {"NASM097.ZIP", "NASM v0.97 netwide assembler"},
        {"QBLIB.ZIP", "QuickBASIC library collection"},
        {"SWAGS.ZIP", "SWAG Pascal source code archive"}}},
      {"DOORS",
       {{"BRE.ZIP", "Barren Realms Elite, interBBS strategy"},
        {"USURPER.ZIP", "|12Usurper|07 - dungeon adventure door"},
        {"DOORMUD.ZIP", "Door MUD for up to 4 nodes"},
        {"OOII.ZIP", "Operation: Overkill II door"},
        {"SOLAR.ZIP", "Solar Realms Elite v0.994"},
        {"LORD_IGM.ZIP", "|10LORD|07 in-game modules pack"}}},
  };
  return bases;
}

constexpr std::array<std::string_view, 16> kDemoExtendedLines = {
    "Runs on any 286 or better with 640K.",
    "Shareware: register with the author for more.",
    "Checked with SCAN v200 - clean.",
    "|14Tested on this board|07, works great.",
    "Includes full documentation and samples.",
    "Sound Blaster and Gravis UltraSound supported.",
    "Requires a 386 and 4 MB of memory.",
    "Uploaded by the author.",
    "Freeware, source code included.",
    "|11Another fine release|07, grab it while it's hot!",
    "Unzip with PKUNZIP -d to keep the directories.",
    "VGA required, mouse optional.",
    "Works under DESQview and Windows 3.1.",
    "Replaces the older version on this board.",
    "|13Sysop's pick of the month!",
    "Questions? Leave the sysop a note.",
};

// Picks n different entries of 0 to size - 1 in a random order.
std::vector<std::uint32_t> PickDistinct(Random& random, std::uint32_t size, std::uint32_t n) {
  std::vector<std::uint32_t> order(size);
  for (std::uint32_t i = 0; i < size; ++i) order[i] = i;
  for (std::uint32_t i = 0; i < std::min(size, n); ++i)
    std::swap(order[i], order[i + random.Below(size - i)]);
  order.resize(std::min(size, n));
  return order;
}

std::string UpperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string LowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "GAMES.DIR" as "Games.Dir": each dot-separated part capitalised.
std::string Capitalised(std::string text) {
  bool start = true;
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    start = c == '.';
  }
  return text;
}

// ---------------------------------------------------------------------------
// The board.

struct Board {
  Options options;
  fs::path dataPath;
  fs::path outputPath;
  std::vector<std::string> baseNames;  // dirName as stored in FBASES.DAT and DIRS.LST
  std::vector<std::uint32_t> fileCounts;
  // The bases whose .DIR (and .EXT) lie in their download path; where each
  // base's files lie.
  std::vector<bool> inDownloadPath;
  std::vector<fs::path> dirPaths;
  std::uint64_t filesWritten = 0;
  std::uint64_t bytesWritten = 0;
  std::uint64_t dirRecords = 0;
  std::uint64_t extendedRecords = 0;  // files with an extended description
};

// A directory as the BBS stores it: a DOS name on the drive, or relative to
// the board's directory; always with a closing backslash.
std::string DosDirectory(const Options& options, const std::string& subdir) {
  std::string text;
  if (options.dosDrive != 0) {
    text = std::string(1, options.dosDrive) + ":\\";
  } else if (subdir.empty()) {
    text = ".\\";
  }
  if (!subdir.empty()) {
    std::string dos = subdir;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    text += dos + "\\";
  }
  return text;
}

// A file in a subdirectory as drvn.cfg names it.
std::string DosFile(const Options& options, const std::string& subdir, std::string_view name) {
  std::string directory = DosDirectory(options, subdir);
  if (directory == ".\\") directory.clear();
  return directory + std::string(name);
}

// The name of a data file on disk, in the case --names asks for.
std::string DiskName(const Options& options, std::string_view name, bool isDirFile) {
  switch (options.names) {
    case NamesMode::Lower:
      return LowerCased(std::string(name));
    case NamesMode::Mixed:
      return isDirFile ? Capitalised(std::string(name)) : std::string(name);
    case NamesMode::Upper:
      break;
  }
  return std::string(name);
}

// The name of a directory on disk, in the case --names asks for.
std::string DiskDirectoryName(const Options& options, std::string_view name) {
  switch (options.names) {
    case NamesMode::Lower:
      return LowerCased(std::string(name));
    case NamesMode::Mixed:
      return Capitalised(std::string(name));
    case NamesMode::Upper:
      break;
  }
  return std::string(name);
}

// A base's download path as FBASES.DAT holds it: FILES\<BASE>\ on the
// board, in the case of the base's stored name.
std::string DownloadPath(const Options& options, const std::string& baseName) {
  return DosDirectory(options, std::string(kFilesDirectory) + "/" + baseName);
}

// The base's download path on disk.
fs::path DownloadDirectory(const Options& options, const std::string& baseName) {
  return fs::path(options.out) / DiskDirectoryName(options, kFilesDirectory) /
         DiskDirectoryName(options, baseName);
}

void Finish(Board& board, OutputFile& file) {
  board.bytesWritten += file.Close();
  ++board.filesWritten;
}

void WriteBbsConfig(Board& board, Random& junk) {
  const Options& options = board.options;
  const std::string dataDir = DosDirectory(options, options.dataSubdir);
  const std::string outputDir = DosDirectory(options, options.outputSubdir);
  const FileLayout& layout = LayoutOf(options.layout);
  std::vector<unsigned char> record(options.configSize.value_or(layout.configSize));
  junk.Fill(record.data(), record.size());
  PutCounted(record.data(), layout.dataDirOffset, kDataDirCapacity, dataDir);
  PutCounted(record.data(), layout.outputDirOffset, 255, outputDir);
  // A name, not junk, where the BBS keeps it: --ans writes it into the ANSI
  // file as its author. A RENEGADE.DAT cut short by --config-size keeps none.
  constexpr std::size_t kBbsNameCapacity = 40;
  if (record.size() >= layout.bbsNameOffset + 1 + kBbsNameCapacity) {
    PutCounted(record.data(), layout.bbsNameOffset, kBbsNameCapacity,
               options.demo ? "DRVN Demo BBS" : "DRVN Test BBS");
  }
  OutputFile file(fs::path(options.out) / DiskName(options, "RENEGADE.DAT", false));
  file.Write(record.data(), record.size());
  Finish(board, file);
}

// The bases whose .DIR lies in the download path: the share --dir-in-dlpath
// asks for, rounded to whole bases, drawn from their own stream so that the
// rest of the board stays as it is without them.
void ChooseDownloadPathBases(Board& board, Random& random) {
  const Options& options = board.options;
  const auto bases = static_cast<std::uint32_t>(board.baseNames.size());
  const auto flagged =
      static_cast<std::uint32_t>(std::llround(bases * options.dirInDownloadPathPercent / 100.0));
  board.inDownloadPath.assign(bases, false);
  for (const std::uint32_t b : PickDistinct(random, bases, flagged)) board.inDownloadPath[b] = true;
  for (std::uint32_t b = 0; b < bases; ++b) {
    board.dirPaths.push_back(board.inDownloadPath[b] ? DownloadDirectory(options, board.baseNames[b])
                                                     : board.dataPath);
  }
}

void ChooseBases(Board& board, Random& random) {
  const Options& options = board.options;
  const auto& demo = DemoBases();
  for (std::uint32_t i = 0; i < options.bases; ++i) {
    std::string name;
    if (options.demo && i < demo.size()) {
      name = demo[i].dirName;
    } else {
      // A .DIR name holds 8 characters: past the numbers the usual form
      // holds, the bases go on as B0010000 (B0001000 on the demo board).
      const std::uint32_t number = i + 1;
      const bool fits = number <= (options.demo ? 999u : 9999u);
      char text[16];
      std::snprintf(text, sizeof text, !fits ? "B%07u" : options.demo ? "FILES%u" : "BASE%04u", number);
      name = text;
    }
    if (options.names == NamesMode::Mixed) name = LowerCased(name);
    board.baseNames.push_back(name);
    board.fileCounts.push_back(random.Between(options.filesMin, options.filesMax));
  }
}

void WriteBaseFile(Board& board, Random& junk) {
  const FileLayout& layout = LayoutOf(board.options.layout);
  OutputFile file(board.dataPath / DiskName(board.options, "FBASES.DAT", false));
  std::vector<unsigned char> record(layout.baseRecordSize);
  for (std::size_t b = 0; b < board.baseNames.size(); ++b) {
    const std::string& name = board.baseNames[b];
    junk.Fill(record.data(), record.size());
    if (layout.areaName) {
      const bool demo = board.options.demo && b < DemoBases().size();
      PutCounted(record.data(), 0, kAreaNameCapacity,
                 demo ? "The " + Capitalised(name) + " area" : "File area " + std::to_string(b + 1));
    }
    PutCounted(record.data(), layout.dirNameOffset, layout.dirNameCapacity, name);
    PutCounted(record.data(), layout.downloadPathOffset, kDataDirCapacity, DownloadPath(board.options, name));
    PutCounted(record.data(), layout.passwordOffset, kAccessCapacity, "");
    PutCounted(record.data(), layout.accessOffset, kAccessCapacity, "");
    // The other flags keep their junk.
    unsigned char& flags = record[layout.baseFlagsOffset];
    flags = static_cast<unsigned char>(board.inDownloadPath[b] ? flags | kDirInDownloadPathFlag
                                                               : flags & ~kDirInDownloadPathFlag);
    file.Write(record.data(), record.size());
  }
  Finish(board, file);
}

// The download counts of the whole scan, base after base in DIRS.LST order.
class DownloadCounts {
 public:
  DownloadCounts(DownloadsMode mode, std::uint64_t total, bool demo, bool wide, double tiesPercent)
      : mode_(mode), total_(total), demo_(demo), wide_(wide), tieShare_(tiesPercent / 100.0) {}

  std::uint32_t Next(Random& random) {
    const std::uint64_t index = index_++;
    // Drawn in every mode, so boards that differ only in this mode hold the
    // same files.
    const double u = random.Unit();
    switch (mode_) {
      case DownloadsMode::Zero:
        return 0;
      case DownloadsMode::Equal:
        return kEqualDownloads;
      case DownloadsMode::Rising:
        return total_ <= 1 ? std::uint32_t{0} : static_cast<std::uint32_t>(index * 65535 / (total_ - 1));
      case DownloadsMode::Ties:
        // The top of the same draw becomes the tie: the ties fall on random
        // records and the files stay those of the other modes.
        if (u >= 1.0 - tieShare_) return kTieDownloads;
        break;
      case DownloadsMode::Random:
        break;
    }
    // Most files are fetched a few times, a few very often. Outside the demo
    // some counts land above 32767, so a signed comparison would be caught;
    // with 32-bit counts some land above 65535 (and stay within five digits).
    if (demo_) return static_cast<std::uint32_t>(std::floor(400.0 * u * u * u));
    if (wide_) return static_cast<std::uint32_t>(std::floor(100000.0 * u * u * u * u * u * u));
    return static_cast<std::uint32_t>(std::min(65535.0, std::floor(65536.0 * u * u * u * u * u * u)));
  }

 private:
  DownloadsMode mode_;
  std::uint64_t total_;
  bool demo_;  // a small board's believable counts
  bool wide_;  // 32-bit counts
  double tieShare_;
  std::uint64_t index_ = 0;
};

// ---------------------------------------------------------------------------
// Upload dates and sizes.

// The BBS's calendar: every fourth year a leap year, as every year from 1901
// to 2099 is.
bool LeapYear(int year) { return year % 4 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

struct Date {
  int year;
  int month;
  int day;
};

// Days from 1 January of the year `epoch` to the date.
std::uint32_t DaysFrom(int epoch, const Date& date) {
  std::uint32_t days = 0;
  for (int year = epoch; year < date.year; ++year) days += LeapYear(year) ? 366 : 365;
  for (int month = 1; month < date.month; ++month)
    days += static_cast<std::uint32_t>(DaysInMonth(date.year, month));
  return days + static_cast<std::uint32_t>(date.day - 1);
}

Date RandomDate(Random& random, int firstYear, int lastYear) {
  Date date{};
  date.year = static_cast<int>(
      random.Between(static_cast<std::uint32_t>(firstYear), static_cast<std::uint32_t>(lastYear)));
  date.month = static_cast<int>(random.Between(1, 12));
  date.day =
      static_cast<int>(random.Between(1, static_cast<std::uint32_t>(DaysInMonth(date.year, date.month))));
  return date;
}

// MM/DD/YY (the 1996-99 releases) or MM-DD-YYYY (the 2000 release); the
// numbers as given, so that a date no calendar has can be written too.
std::string DateText(int year, int month, int day, bool longText) {
  char text[32];
  if (longText) {
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
  } else {
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year % 100);
  }
  return text;
}

// A date text that does not read as a date: empty, blank, letters, or a
// month or a day the calendar does not have.
std::string UnreadableDateText(Random& random, const Date& date, bool longText) {
  const std::size_t length = longText ? 10 : 8;
  switch (random.Below(6)) {
    case 0:
      return "";
    case 1:
      return std::string(length, ' ');
    case 2:
      return longText ? "mm-dd-yyyy" : "xx/xx/xx";
    case 3:
      return DateText(date.year, 13, date.day, longText);
    case 4:
      return DateText(date.year, 0, date.day, longText);
    default:
      return DateText(date.year, date.month, DaysInMonth(date.year, date.month) + 1, longText);
  }
}

// The years a board's uploads are dated in: its releases' years on.
std::pair<int, int> UploadYears(const FileLayout& layout) {
  switch (layout.dateFields) {
    case DateFields::Text8AndDay:
      return {1988, 2012};
    case DateFields::Text10AndDay:
      return {1994, 2026};
    case DateFields::Packed:
      break;
  }
  return {1997, 2026};
}

// The record's upload date. The 1.x line keeps the packed date alone. The
// older layouts keep a text and the day number: mostly the two agree; some
// records keep only the text (day number 0), some only the day number (a
// text that does not read) and some neither, as a board converted by hand
// or patched by a door has them.
void PutUploadDate(unsigned char* record, const FileLayout& layout, Random& random) {
  constexpr std::size_t kDateTextOffset = 120;
  constexpr std::size_t kPackedDateOffset = 113;
  const auto [firstYear, lastYear] = UploadYears(layout);
  if (layout.dateFields == DateFields::Packed) {
    const Date date = RandomDate(random, firstYear, lastYear);
    const std::uint32_t seconds = DaysFrom(1970, date) * 86400u + 1u;
    PutI32(record, kPackedDateOffset, static_cast<std::int32_t>(seconds));
    return;
  }
  const bool longText = layout.dateFields == DateFields::Text10AndDay;
  const std::size_t capacity = longText ? 10 : 8;
  const std::size_t dayOffset = kDateTextOffset + 1 + capacity;
  const double kept = random.Unit();
  const bool textReads = kept < 0.87;
  const bool dayKept = kept < 0.80 || (kept >= 0.87 && kept < 0.93);
  // A date kept in a two-digit text alone is one of the years that text
  // cannot be mistaken in.
  const Date date = !dayKept && textReads && !longText ? RandomDate(random, 1986, 1999)
                                                       : RandomDate(random, firstYear, lastYear);
  const std::string text = textReads ? DateText(date.year, date.month, date.day, longText)
                                     : UnreadableDateText(random, date, longText);
  PutCounted(record, kDateTextOffset, capacity, text);
  PutU16(record, dayOffset, dayKept ? static_cast<std::uint16_t>(DaysFrom(1985, date)) : std::uint16_t{0});
}

// The record's file size: most files some kilobytes, a few megabytes; the
// older layouts keep it as 128-byte blocks and the bytes of the last one.
void PutFileSize(unsigned char* record, const FileLayout& layout, Random& random) {
  constexpr std::uint32_t kMostBlocks = 65535;
  std::uint32_t low = 100;
  for (std::uint32_t digits = random.Between(0, layout.bytesSize ? 5 : 4); digits > 0; --digits) low *= 10;
  std::uint32_t bytes = random.Between(low, low * 10 - 1);
  if (layout.bytesSize) {
    PutI32(record, layout.sizeOffset, static_cast<std::int32_t>(bytes));
    return;
  }
  bytes = std::min(bytes, kMostBlocks * 128 + 127);
  record[layout.sizeOffset] = static_cast<unsigned char>(bytes % 128);
  PutU16(record, layout.sizeOffset + 1, static_cast<std::uint16_t>(bytes / 128));
}

// A line behind a file's extended lines, which no list shows: the first one
// is short (the list's lines end there), the later ones text or short too.
// A stream stores only lines with text, so its short lines are one
// character; EXTENDED.DAT's may be empty.
std::string TailLine(Random& random, bool first, bool mayBeEmpty, bool codes) {
  std::string line;
  if (first || random.Chance(0.25)) {
    static constexpr std::string_view kMarks = "-.*~+=x";
    if (!mayBeEmpty || random.Chance(0.5))
      line += kMarks[random.Below(static_cast<std::uint32_t>(kMarks.size()))];
    return line;
  }
  AppendWords(random, line, 2, kExtendedLineCapacity, codes);
  return line;
}

// Lines behind a stream's first ones, up to the most the BBS keeps: a short
// one first, then a few more or many.
void AppendTailLines(Random& random, bool codes, std::vector<std::string>& lines) {
  const auto used = static_cast<std::uint32_t>(lines.size());
  const std::uint32_t more =
      random.Chance(0.3) ? random.Between(0, kMaxExtendedLines - used - 1) : random.Between(0, 3);
  lines.push_back(TailLine(random, true, false, codes));
  for (std::uint32_t k = 0; k < more; ++k) lines.push_back(TailLine(random, false, false, codes));
}

// The lines of one file's extended description: a few demo lines, or up to
// `maxLines` lines of words; the first always has text.
void ChooseExtendedLines(Random& random, std::uint32_t maxLines, bool demo, bool codes,
                         std::vector<std::string>& lines) {
  const std::uint32_t used = demo ? random.Between(1, 3) : random.Between(1, maxLines);
  const auto picks = demo ? PickDistinct(random, static_cast<std::uint32_t>(kDemoExtendedLines.size()), used)
                          : std::vector<std::uint32_t>();
  lines.resize(used);
  for (std::uint32_t k = 0; k < used; ++k) {
    lines[k].clear();
    if (demo) {
      lines[k] = kDemoExtendedLines[picks[k]];
    } else {
      AppendWords(random, lines[k], 20, kExtendedLineCapacity, codes);
    }
  }
}

// One file's lines as the 1.20 line stores them: counted strings, only the
// lines with text. Returns the bytes written.
std::size_t WriteExtendedStream(OutputFile& file, const std::vector<std::string>& lines) {
  std::size_t written = 0;
  unsigned char line[1 + kExtendedLineCapacity];
  for (const std::string& text : lines) {
    if (text.empty()) continue;
    PutCounted(line, 0, kExtendedLineCapacity, text);
    file.Write(line, 1 + line[0]);
    written += 1 + line[0];
  }
  return written;
}

// One EXTENDED.DAT record: the file's lines, then empty ones; outside the
// demo some records hold more lines behind a short or empty one (drawn from
// `details`, so that the lines before stay those of a board without them).
void WriteExtendedRecord(OutputFile& file, Random& random, Random& junk, Random* details, bool fourLine,
                         bool demo, bool codes, std::string& scratch) {
  const std::size_t lines = fourLine ? 4 : 9;
  unsigned char record[9 * kExtendedLineSize];
  const std::size_t size = lines * kExtendedLineSize;
  junk.Fill(record, size);
  const std::uint32_t used =
      demo ? random.Between(1, 3) : random.Between(1, static_cast<std::uint32_t>(lines));
  const auto picks = demo ? PickDistinct(random, static_cast<std::uint32_t>(kDemoExtendedLines.size()), used)
                          : std::vector<std::uint32_t>();
  std::uint32_t tailEnd = used;
  if (details != nullptr && used < lines && details->Chance(0.25)) {
    tailEnd = details->Between(used + 1, static_cast<std::uint32_t>(lines));
  }
  for (std::size_t k = 0; k < lines; ++k) {
    scratch.clear();
    if (k < used) {
      if (demo) {
        scratch = kDemoExtendedLines[picks[k]];
      } else {
        AppendWords(random, scratch, 20, kExtendedLineCapacity, codes);
      }
    } else if (k < tailEnd) {
      scratch = TailLine(*details, k == used, true, codes);
    }
    PutCounted(record, k * kExtendedLineSize, kExtendedLineCapacity, scratch);
  }
  file.Write(record, size);
}

// The callers who uploaded the files, taken in turn by base and file rather
// than drawn, so that the other texts' random streams stay as they were.
constexpr std::size_t kUploaderCapacity = 36;
constexpr std::array<std::string_view, 7> kUploaders = {
    "Corwin Halloway", "Nyx Ashgrove", "The Wanderer", "Mira Quell", "Dust Runner", "SysOp", "Old Tom Baxter",
};
std::string_view UploaderOf(std::size_t base, std::uint32_t file) {
  return kUploaders[(base * 3 + file) % kUploaders.size()];
}

void WriteDirFiles(Board& board, Random& random, Random& junk, Random& details) {
  const Options& options = board.options;
  const FileLayout& layout = LayoutOf(options.layout);
  std::uint64_t total = 0;
  for (const std::uint32_t n : board.fileCounts) total += n;
  DownloadCounts downloads(options.downloads, total, options.demo, layout.wideDownloads, options.tiesPercent);
  std::optional<OutputFile> extended;
  if (!layout.extendedStream) extended.emplace(board.dataPath / DiskName(options, "EXTENDED.DAT", false));
  std::int64_t nextExtended = 0;
  std::uint64_t withExtended = 0;
  std::string name;
  std::string description;
  std::string scratch;
  std::vector<std::string> lines;
  std::vector<unsigned char> record(layout.dirRecordSize);

  for (std::size_t b = 0; b < board.baseNames.size(); ++b) {
    const std::string stem = UpperCased(board.baseNames[b]);
    const fs::path& directory = board.dirPaths[b];
    OutputFile dir(directory / DiskName(options, stem + ".DIR", true));
    std::optional<OutputFile> stream;
    std::int64_t streamSize = 0;
    if (layout.extendedStream) stream.emplace(directory / DiskName(options, stem + ".EXT", true));
    const std::uint32_t count = board.fileCounts[b];
    const DemoBase* demoBase = options.demo && b < DemoBases().size() ? &DemoBases()[b] : nullptr;
    const auto demoPicks =
        demoBase != nullptr ? PickDistinct(random, static_cast<std::uint32_t>(demoBase->files.size()), count)
                            : std::vector<std::uint32_t>();
    for (std::uint32_t f = 0; f < count; ++f) {
      description.clear();
      if (f < demoPicks.size()) {
        const DemoFile& demoFile = demoBase->files[demoPicks[f]];
        name = demoFile.name;
        description = demoFile.description;
      } else {
        RandomFileName(random, name);
        AppendWords(random, description, 15, layout.descriptionCapacity, options.codes);
      }
      const std::uint32_t count32 = downloads.Next(random);
      const bool hasExtended = random.Chance(options.extendedShare);

      junk.Fill(record.data(), record.size());
      record[layout.fileFlagsOffset] &= static_cast<unsigned char>(~kNotValidatedFlag);
      PutCounted(record.data(), kFileNameOffset, kFileNameCapacity, name);
      PutCounted(record.data(), kDescriptionOffset, layout.descriptionCapacity, description);
      if (layout.wideDownloads) {
        PutI32(record.data(), layout.downloadsOffset, static_cast<std::int32_t>(count32));
      } else {
        PutU16(record.data(), layout.downloadsOffset, static_cast<std::uint16_t>(count32));
      }
      PutCounted(record.data(), layout.uploaderOffset, kUploaderCapacity, UploaderOf(b, f));
      PutUploadDate(record.data(), layout, details);
      PutFileSize(record.data(), layout, details);
      withExtended += hasExtended;
      if (layout.extendedStream) {
        if (hasExtended) {
          ChooseExtendedLines(random, kMaxStreamLines, options.demo, options.codes, lines);
          if (!options.demo && details.Chance(0.2)) AppendTailLines(details, options.codes, lines);
          if (streamSize >= INT32_MAX) throw std::runtime_error(stem + ".EXT grows past its 32-bit offsets");
          PutI32(record.data(), layout.extendedOffset, static_cast<std::int32_t>(streamSize + 1));
          const std::size_t written = WriteExtendedStream(*stream, lines);
          PutU16(record.data(), layout.extendedLengthOffset, static_cast<std::uint16_t>(written));
          streamSize += static_cast<std::int64_t>(written);
        } else {
          PutI32(record.data(), layout.extendedOffset, -1);
          PutU16(record.data(), layout.extendedLengthOffset, 0);
        }
      } else if (hasExtended) {
        if (nextExtended > INT32_MAX)
          throw std::runtime_error("more extended records than EXTENDED.DAT can index");
        PutI32(record.data(), layout.extendedOffset, static_cast<std::int32_t>(nextExtended++));
        WriteExtendedRecord(*extended, random, junk, options.demo ? nullptr : &details, options.fourLine,
                            options.demo, options.codes, scratch);
      } else {
        PutI32(record.data(), layout.extendedOffset, -1);
      }
      dir.Write(record.data(), record.size());
    }
    board.dirRecords += count;
    Finish(board, dir);
    if (stream) Finish(board, *stream);
  }
  board.extendedRecords = withExtended;
  if (extended) Finish(board, *extended);
}

// The demo board's header and footer as ANSI art, as most sysops draw
// theirs: SGR colours, cursor moves and a saved position, code page 437
// boxes and shades.
void WriteDemoAnsiArt(Board& board) {
  const std::string esc = "\x1b[";
  const std::string across(76, '\xCD');  // double line
  if (board.options.header) {
    OutputFile file(board.outputPath / "TOPHEAD.ASC");
    const std::string title = "The most downloaded files on this board";
    const std::string pad((76 - title.size()) / 2, ' ');
    file.Line(esc + "0;1;34m\xC9" + across + "\xBB");
    file.Line(esc + "0;1;34m\xBA" + esc + "0;1;37;44m" + pad + title + pad + " " + esc + "0;1;34m\xBA");
    file.Line(esc + "0;1;34m\xC8" + across + "\xBC");
    // The shades and the tag between them: the tag first, then back over it.
    file.Line(esc + "0;34m" + esc + "28C" + esc + "s" + "\xB0\xB1\xB2" + esc + "20C" + "\xB2\xB1\xB0" + esc +
              "u" + esc + "3C" + esc + "1;36mupdated every night" + esc + "0m");
    file.Line("");
    Finish(board, file);
  }
  if (board.options.footer) {
    OutputFile file(board.outputPath / "TOPFOOT.ASC");
    file.Line("");
    file.Line(esc + "0;34m" + std::string(78, '\xDF'));
    file.Line(esc + "0;1;33m" + esc + "10CUpload something good and it could be up here next week! " + esc +
              "0;33m;)" + esc + "0m");
    Finish(board, file);
  }
}

void WriteDisplayFiles(Board& board) {
  if (board.options.demo) {
    WriteDemoAnsiArt(board);
    return;
  }
  const std::string rule(74, '\xC4');  // code page 437 horizontal line
  if (board.options.header) {
    OutputFile file(board.outputPath / "TOPHEAD.ASC");
    file.Line("|08" + rule);
    file.Line("|15|17  The most downloaded files on this board  |16 |07- updated every night");
    file.Line("|08" + rule);
    file.Line("");
    Finish(board, file);
  }
  if (board.options.footer) {
    OutputFile file(board.outputPath / "TOPFOOT.ASC");
    file.Line("");
    file.Line("|08" + rule);
    file.Line("|07Upload something good and it could be up here next week! |14;)");
    Finish(board, file);
  }
}

void WriteConfiguration(Board& board) {
  const Options& options = board.options;
  const std::string bbsDir = options.dosDrive != 0 ? std::string(1, options.dosDrive) + ":\\" : ".\\";
  OutputFile file(fs::path(options.out) / "drvn.cfg");
  file.Line(bbsDir);
  file.Line(options.listName);
  file.Line(options.header ? DosFile(options, options.outputSubdir, "TOPHEAD.ASC") : "");
  file.Line(options.footer ? DosFile(options, options.outputSubdir, "TOPFOOT.ASC") : "");
  file.Line(options.count);
  file.Line(DosFile(options, "", "DIRS.LST"));
  Finish(board, file);
}

void WriteDirList(Board& board) {
  OutputFile file(fs::path(board.options.out) / "DIRS.LST");
  for (const std::string& name : board.baseNames) file.Line(name);
  Finish(board, file);
}

int MakeBoard(const Options& options) {
  Board board;
  board.options = options;
  const fs::path out(options.out);
  board.dataPath = options.dataSubdir.empty() ? out : out / options.dataSubdir;
  board.outputPath = options.outputSubdir.empty() ? out : out / options.outputSubdir;

  const std::string dataDir = DosDirectory(options, options.dataSubdir);
  if (dataDir.size() > kDataDirCapacity) {
    BadOptions("the data directory '" + dataDir + "' is longer than RENEGADE.DAT's 40 characters");
  }
  if (DosFile(options, options.outputSubdir, "TOPHEAD.ASC").size() > 255) {
    BadOptions("--output-subdir is too long for a configuration line of 255 characters");
  }
  const FileLayout& layout = LayoutOf(options.layout);
  const std::size_t outputDirEnd =
      layout.outputDirOffset + 1 + DosDirectory(options, options.outputSubdir).size();
  if (options.configSize.value_or(layout.configSize) < outputDirEnd) {
    BadOptions("--config-size leaves no room for the output directory: at least " +
               std::to_string(outputDirEnd) + " bytes");
  }

  std::error_code error;
  for (const fs::path& directory : {out, board.dataPath, board.outputPath}) {
    fs::create_directories(directory, error);
    if (error) throw std::runtime_error(directory.string() + ": " + error.message());
  }

  // Separate streams, so the junk never shifts the content and the file
  // counts don't depend on what the files hold.
  Random counts(options.seed ^ 0x436F756E74730000ull);
  Random content(options.seed);
  Random junk(options.seed ^ 0x4A756E6B4A756E6Bull);
  // What the older boards of this generator did not hold (download paths,
  // dates, sizes, lines behind the shown ones) has streams of its own, so a
  // board differs from theirs in those bytes alone.
  Random paths(options.seed ^ 0x5061746873000000ull);
  Random details(options.seed ^ 0x44657461696C7300ull);

  ChooseBases(board, counts);
  ChooseDownloadPathBases(board, paths);
  for (std::size_t b = 0; b < board.dirPaths.size(); ++b) {
    if (!board.inDownloadPath[b]) continue;
    fs::create_directories(board.dirPaths[b], error);
    if (error) throw std::runtime_error(board.dirPaths[b].string() + ": " + error.message());
  }
  WriteBbsConfig(board, junk);
  WriteBaseFile(board, junk);
  WriteDirFiles(board, content, junk, details);
  WriteDisplayFiles(board);
  WriteConfiguration(board);
  WriteDirList(board);

  const char* format = options.layout == Layout::Line1x    ? "1.x layout, .EXT streams"
                       : options.layout == Layout::Dos2000 ? "2000 layout, nine-line"
                       : options.fourLine                  ? "four-line"
                                                           : "nine-line";
  const auto inDownloadPath = std::count(board.inDownloadPath.begin(), board.inDownloadPath.end(), true);
  const std::string flagged =
      inDownloadPath == 0 ? ""
                          : " (" + std::to_string(inDownloadPath) + " with the .DIR in the download path)";
  std::printf(
      "make_bbs: wrote %llu files (%llu bytes) to %s: %zu bases%s, %llu .DIR records, %llu extended records "
      "(%s)\n",
      static_cast<unsigned long long>(board.filesWritten),
      static_cast<unsigned long long>(board.bytesWritten), options.out.c_str(), board.baseNames.size(),
      flagged.c_str(), static_cast<unsigned long long>(board.dirRecords),
      static_cast<unsigned long long>(board.extendedRecords), format);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  try {
    return MakeBoard(options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_bbs: %s\n", failure.what());
    return kWriteFailed;
  }
}
