// Offering one scan's records to every list that names their base.
#include "listing/shared_scan.h"

#include <algorithm>
#include <limits>

namespace drvn {

DownloadCount SharedScanSink::Bar() const {
  DownloadCount bar = keeper_ != nullptr ? keeper_->Bar() : std::numeric_limits<DownloadCount>::max();
  for (const Taker& offer : offers_) bar = std::min(bar, offer.sink->Bar());
  return bar;
}

bool SharedScanSink::Offer(const DirRecord& record, const FileRef& ref) {
  bool kept = keeper_ != nullptr && keeper_->Offer(record, ref);
  // The record's number in its .DIR, placed in each list's walk.
  const auto number = static_cast<std::uint32_t>(ref.place & 0xFFFFFFFFu);
  FileRef placed = ref;
  for (const Taker& offer : offers_) {
    // Each sink passes what is below its own bar: the bar asked of the
    // scan is the lowest of them all.
    placed.place = FileRef::PlaceOf(offer.naming, number);
    if (record.downloads < offer.sink->Bar()) {
      if (offer.sink->HearsEveryRecord()) offer.sink->Pass(record, placed);
      continue;
    }
    kept = offer.sink->Offer(record, placed) || kept;
  }
  return kept;
}

bool SharedScanSink::HearsEveryRecord() const { return hearsEvery_; }

bool SharedScanSink::Admits(const DirRecord& key) const {
  for (const Taker& offer : offers_) {
    if (key.downloads >= offer.sink->Bar() && offer.sink->Admits(key)) return true;
  }
  return false;
}

void SharedScanSink::Pass(const DirRecord& record, const FileRef& ref) {
  if (keeper_ != nullptr && keeper_->HearsEveryRecord()) keeper_->Pass(record, ref);
  const auto number = static_cast<std::uint32_t>(ref.place & 0xFFFFFFFFu);
  FileRef placed = ref;
  for (const Taker& offer : offers_) {
    if (!offer.sink->HearsEveryRecord()) continue;
    placed.place = FileRef::PlaceOf(offer.naming, number);
    offer.sink->Pass(record, placed);
  }
}

}  // namespace drvn
