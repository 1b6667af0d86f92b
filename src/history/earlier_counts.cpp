// The earlier counts of a base, by record number and by hash.
#include "history/earlier_counts.h"

#include <utility>

namespace drvn {

void EarlierBase::SetInOrder(std::vector<std::uint64_t> hashes, std::vector<std::uint32_t> counts) {
  hashes_ = std::move(hashes);
  counts_ = std::move(counts);
  counts_.resize(hashes_.size(), HashTable::None);
  byHash_.Reset(0);
  indexed_ = hashes_.empty();
}

void EarlierBase::Index() const {
  byHash_.Reset(hashes_.size());
  // A hash that stands twice has one count at each of its places.
  for (std::size_t i = 0; i < hashes_.size(); ++i) {
    if (counts_[i] != HashTable::None) byHash_.Put(hashes_[i], counts_[i]);
  }
  indexed_ = true;
}

void EarlierBase::Put(std::uint64_t hash, std::uint32_t count) {
  if (!indexed_) Index();
  byHash_.Put(hash, count);
}

std::uint32_t EarlierBase::ByHash(std::uint64_t hash) const {
  if (!indexed_) Index();
  return byHash_.Get(hash);
}

}  // namespace drvn
