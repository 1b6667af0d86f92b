// Offering one scan's records to every list that names their base.
#include "listing/shared_scan.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace drvn {

void SharedScanSink::SetBase(std::vector<Taker> offers, RecordSink* keeper) {
  offers_ = std::move(offers);
  keeper_ = keeper;
  keeperHears_ = keeper_ != nullptr && keeper_->HearsEveryRecord();
  hearers_.clear();
  admitsByKey_ = false;
  for (const Taker& offer : offers_) {
    if (offer.sink->HearsEveryRecord()) hearers_.push_back(offer);
    admitsByKey_ = admitsByKey_ || offer.sink->AdmitsByKey();
  }
  hearsEvery_ = keeperHears_ || !hearers_.empty();
  SetGate();
}

void SharedScanSink::SetGate() {
  gate_ = {};
  if (!admitsByKey_) return;
  gate_.bar = std::numeric_limits<DownloadCount>::max();
  gate_.firstDay = std::numeric_limits<std::int32_t>::max();
  for (const Taker& offer : offers_) {
    // Each turns away the records below its own bar, and those its own gate
    // does: the one of them that turns away more, for the gate of all.
    const DownloadCount bar = offer.sink->Bar();
    KeyGate own = offer.sink->Gate();
    if (own.bar <= bar) own = {bar, std::numeric_limits<std::int32_t>::max()};
    gate_.bar = std::min(gate_.bar, own.bar);
    gate_.firstDay = std::min(gate_.firstDay, own.firstDay);
  }
}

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
  SetGate();
  return kept;
}

bool SharedScanSink::HearsEveryRecord() const { return hearsEvery_; }

bool SharedScanSink::Admits(const DirRecord& key, const FileRef& ref) {
  const auto number = static_cast<std::uint32_t>(ref.place & 0xFFFFFFFFu);
  FileRef placed = ref;
  for (const Taker& offer : offers_) {
    if (key.downloads < offer.sink->Bar()) continue;
    placed.place = FileRef::PlaceOf(offer.naming, number);
    if (offer.sink->Admits(key, placed)) return true;
  }
  return false;
}

void SharedScanSink::Pass(const DirRecord& record, const FileRef& ref) {
  if (keeperHears_) keeper_->Pass(record, ref);
  const auto number = static_cast<std::uint32_t>(ref.place & 0xFFFFFFFFu);
  FileRef placed = ref;
  for (const Taker& offer : hearers_) {
    placed.place = FileRef::PlaceOf(offer.naming, number);
    offer.sink->Pass(record, placed);
  }
}

}  // namespace drvn
