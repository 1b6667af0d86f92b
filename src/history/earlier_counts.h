// The counts a list of gains counts from: each file's count as of an
// earlier run, as the history's LoadCountsAsOf reads them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/hash_table.h"

namespace drvn {

// One base's counts as of an earlier run: its files in the order of the
// base's snapshot, so that a scan whose records stand where they stood
// finds each file's count at its own record's number, without a lookup;
// a file found elsewhere is looked for by its hash.
class EarlierBase {
 public:
  // The files in order, each with its count then (HashTable::None: the
  // history had no count of it then).
  void SetInOrder(std::vector<std::uint64_t> hashes, std::vector<std::uint32_t> counts);
  // A file's count by its hash, over what the order gives.
  void Put(std::uint64_t hash, std::uint32_t count);
  // The file's count then, None where the history had none: looked for
  // first at the record's number, then by its hash.
  std::uint32_t At(std::size_t record, std::uint64_t hash) const {
    if (record < hashes_.size() && hashes_[record] == hash) return counts_[record];
    return ByHash(hash);
  }
  std::uint32_t ByHash(std::uint64_t hash) const;

 private:
  void Index() const;

  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> counts_;
  // The files by hash, made when first looked in.
  mutable HashTable byHash_;
  mutable bool indexed_ = true;
};

// What a run that ranks by gains needs of the history: every file's count
// as of the earlier run, by base, and the history's base numbers.
struct EarlierCounts {
  std::unordered_map<std::string, std::int64_t> bases;   // by UTF-8 .DIR name
  std::unordered_map<std::int64_t, EarlierBase> counts;  // by base number

  // The base's counts, none for a base the history had no file of then.
  const EarlierBase* Find(std::int64_t base) const {
    const auto found = counts.find(base);
    return found == counts.end() ? nullptr : &found->second;
  }
  // A file's count then, None for a file the history had not got.
  std::uint32_t Get(std::int64_t base, std::uint64_t hash) const {
    const EarlierBase* of = Find(base);
    return of == nullptr ? HashTable::None : of->ByHash(hash);
  }
};

}  // namespace drvn
