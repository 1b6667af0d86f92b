// Every file record a run scanned, kept for the history until the run's
// list is written: by base (in scan order), each with its stored name, day,
// hash and count. The names lie end to end in one buffer, so a board of a
// million files costs a few dozen bytes each.
#pragma once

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
  std::uint32_t nameAt = 0;  // in the names buffer
  std::uint32_t nameLength = 0;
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
    bases_[base].push_back({hash, count, day, static_cast<std::uint32_t>(names_.size()),
                            static_cast<std::uint32_t>(name.size())});
    names_ += name;
  }
  // Each scanned base's files in record order; a base with no records has none.
  const std::vector<std::vector<ScannedFile>>& Bases() const { return bases_; }
  std::string_view NameOf(const ScannedFile& file) const {
    return std::string_view(names_).substr(file.nameAt, file.nameLength);
  }
  std::size_t Count() const {
    std::size_t count = 0;
    for (const auto& base : bases_) count += base.size();
    return count;
  }

 private:
  std::vector<std::vector<ScannedFile>> bases_;
  std::string names_;
};

}  // namespace drvn
