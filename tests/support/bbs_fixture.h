// Hand-built BBS files for the end-to-end tests: every record is laid out
// byte by byte at the offsets of the BBS's formats, with junk in the bytes
// the program must not read.
#pragma once

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace drvn::testing {

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir() {
#if defined(_WIN32)
    // No mkdtemp: a name of this process's own, taken when it is free.
    static std::atomic<int> made = 0;
    const auto base = std::filesystem::temp_directory_path();
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    for (int attempt = 0; path_.empty(); ++attempt) {
      const auto name = base / ("drvn-test-" + std::to_string(seed) + "-" + std::to_string(made++));
      if (std::filesystem::create_directory(name)) path_ = name.generic_string();
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "drvn-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
#endif
  }
  ~TempDir() {
    // Directories a test made read-only must not keep the tree from going.
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
      if (entry.is_directory(ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The names in a directory, sorted: what a run left there.
inline std::vector<std::string> Listing(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Junk for the bytes a reader must never look at.
inline std::string Junk(std::size_t size, unsigned char seed = 0xA5) {
  std::string bytes(size, '\0');
  unsigned value = seed;
  for (auto& b : bytes) {
    value = value * 1103515245u + 12345u;
    b = static_cast<char>((value >> 16) & 0xFF);
  }
  return bytes;
}

// Places a counted string (length byte, then the text) at an offset.
inline void PutCounted(std::string& record, std::size_t offset, std::string_view text) {
  record[offset] = static_cast<char>(text.size());
  record.replace(offset + 1, text.size(), text);
}

inline void PutU16(std::string& record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

inline void PutI32(std::string& record, std::size_t offset, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    record[offset + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// RENEGADE.DAT: dataDir at 0 (capacity 40), outputDir at 41.
inline std::string RenegadeDat(std::string_view dataDir, std::string_view outputDir) {
  std::string record = Junk(9471, 1);
  PutCounted(record, 0, dataDir);
  PutCounted(record, 41, outputDir);
  return record;
}

// A file base as FBASES.DAT keeps it. An empty password and access
// condition make an open base, as the BBS's editor leaves a new one.
struct BaseEntry {
  std::string dirName;
  std::string title;  // written where not empty; the bytes keep their junk otherwise
  std::string password;
  std::string access;
};

// One FBASES.DAT record: the title at 0, dirName at 41, the password at 138,
// the access condition at 164 (the upload and download ones after it keep
// their junk).
inline std::string BaseRecordBytes(const BaseEntry& base) {
  std::string record = Junk(237, 2);
  if (!base.title.empty()) PutCounted(record, 0, base.title);
  PutCounted(record, 41, base.dirName);
  PutCounted(record, 138, base.password);
  PutCounted(record, 164, base.access);
  return record;
}

inline std::string BaseRecordBytes(std::string_view dirName) {
  return BaseRecordBytes(BaseEntry{std::string(dirName), {}, {}, {}});
}

struct DirEntry {
  std::string fileName;
  std::string description;
  std::uint16_t downloads = 0;
  std::int32_t extendedIndex = -1;
  std::string dateText = "12/24/26";  // the upload date, MM/DD/YY
  std::uint16_t dayNumber = 0;        // days since 1 January 1985; 0: the text tells
  std::uint32_t size = 0;             // bytes, stored as 128-byte blocks and the bytes over
  // The status flags, a set in one byte: bit 0 not validated, bit 1
  // offline, bit 2 resume later, bit 3 hatched.
  std::uint8_t flags = 0;
  std::string uploader = {};  // the uploader's name
};

// One .DIR record: fileName at 0, description at 13, downloads at 76, the
// bytes over the blocks at 78 and the blocks at 79, the uploader's name at
// 83, the date text at 120, the day number at 129, extendedIndex at 131, the
// status flags at 135.
inline std::string DirRecordBytes(const DirEntry& entry) {
  std::string record = Junk(146, 3);
  PutCounted(record, 0, entry.fileName);
  PutCounted(record, 13, entry.description);
  PutU16(record, 76, entry.downloads);
  record[78] = static_cast<char>(entry.size % 128);
  PutU16(record, 79, static_cast<std::uint16_t>(entry.size / 128));
  PutCounted(record, 83, entry.uploader);
  PutCounted(record, 120, entry.dateText);
  PutU16(record, 129, entry.dayNumber);
  PutI32(record, 131, entry.extendedIndex);
  record[135] = static_cast<char>(entry.flags);
  return record;
}

inline std::string DirFileBytes(std::initializer_list<DirEntry> entries) {
  std::string bytes;
  for (const auto& e : entries) bytes += DirRecordBytes(e);
  return bytes;
}

// One EXTENDED.DAT record of nine (459 bytes) or four (204 bytes) lines.
inline std::string ExtendedRecordBytes(const std::vector<std::string>& lines, bool fourLine = false) {
  const std::size_t count = fourLine ? 4 : 9;
  std::string record = Junk(51 * count, 4);
  for (std::size_t k = 0; k < count; ++k) {
    PutCounted(record, 51 * k, k < lines.size() ? lines[k] : std::string());
  }
  return record;
}

// DOS text lines with CR LF ends.
inline std::string DosLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace drvn::testing
