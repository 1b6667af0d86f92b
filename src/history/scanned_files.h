// Every file record a run scanned, kept for the history until the run's
// list is written: by base (in scan order), each with its stored name, day,
// hash and count, in 40 bytes a file (a name longer than twelve bytes of
// UTF-8 in a buffer of its own).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/records.h"

namespace drvn {

struct ScannedFile {
  std::uint64_t hash = 0;  // FileHash of its name and day
  DownloadCount count = 0;
  std::int32_t day = 0;
  // The stored name: here when it fits, else at `at` in the names buffer.
  std::array<char, 12> inPlace{};
  std::uint8_t length = 0;  // the name's, up to 255 bytes of UTF-8
  std::uint32_t at = 0;
};

class ScannedFiles {
 public:
  // base counts in the run's scanned bases (FileRef::base).
  void Add(std::uint32_t base, std::string_view name, std::int32_t day, DownloadCount count,
           std::uint64_t hash) {
    if (base >= bases_.size()) {
      // A base is often the size of the one before: room for as many.
      const std::size_t room = bases_.empty() ? 0 : bases_.back().size();
      bases_.resize(base + 1);
      bases_[base].reserve(room);
    }
    ScannedFile& file = bases_[base].emplace_back();
    file.hash = hash;
    file.count = count;
    file.day = day;
    file.length = static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 255));
    if (file.length <= file.inPlace.size()) {
      std::copy_n(name.data(), file.length, file.inPlace.data());
    } else {
      file.at = static_cast<std::uint32_t>(names_.size());
      names_.append(name.substr(0, file.length));
    }
  }
  // Each scanned base's files in record order; a base with no records has none.
  const std::vector<std::vector<ScannedFile>>& Bases() const { return bases_; }
  std::string_view NameOf(const ScannedFile& file) const {
    if (file.length <= file.inPlace.size()) return std::string_view(file.inPlace.data(), file.length);
    return std::string_view(names_).substr(file.at, file.length);
  }

 private:
  std::vector<std::vector<ScannedFile>> bases_;
  std::string names_;  // the names too long to stand in their file's entry
};

}  // namespace drvn
