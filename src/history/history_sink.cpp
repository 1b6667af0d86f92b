// Keeping the scanned records, and the gains of --since.
#include "history/history_sink.h"

#include "history/file_key.h"

namespace drvn {

const EarlierBase* HistorySink::EarlierOf(std::uint32_t base) {
  while (earlierBases_.size() <= base) {
    const EarlierBase* of = nullptr;
    const std::size_t i = earlierBases_.size();
    if (i < scannedBases_.size()) {
      StoredName(scannedBases_[i], name_);
      if (const auto found = earlier_->bases.find(name_); found != earlier_->bases.end())
        of = earlier_->Find(found->second);
    }
    earlierBases_.push_back(of);
  }
  return earlierBases_[base];
}

HistorySink::RecordKey HistorySink::KeyOf(const DirRecord& record, bool note) {
  LastKey& last = *keys_;
  if (looksUp_ && last.known && last.fileName == record.fileName &&
      last.uploaded.storage == record.uploaded.storage && last.uploaded.number == record.uploaded.number &&
      last.uploaded.text == record.uploaded.text)
    return last.key;
  RecordKey key;
  key.day = StoredDay(record.uploaded);
  key.plain = RecordFileHash(record.fileName, key.day, key.hash);
  if (!key.plain) {
    StoredName(record.fileName.view(), name_);
    key.hash = FileHash(name_, key.day);
  }
  if (note) last = {true, record.fileName, record.uploaded, key};
  return key;
}

DownloadCount HistorySink::GainOf(const DirRecord& record, const FileRef& ref, std::uint64_t hash) {
  DownloadCount gain = record.downloads;
  if (const EarlierBase* earlier = EarlierOf(ref.base)) {
    // The record's number in its .DIR: where the base's snapshot has the
    // file when the base's records stayed where they were.
    const auto number = static_cast<std::uint32_t>(ref.place & 0xFFFFFFFFu);
    const std::uint32_t before = earlier->At(number, hash);
    if (before != HashTable::None) gain = record.downloads > before ? record.downloads - before : 0;
  }
  return gain;
}

DownloadCount HistorySink::Keep(const DirRecord& record, const FileRef& ref, bool offered) {
  // A list of gains notes every key it works out: it may have judged the
  // record by it, and be offered or passed it next.
  const RecordKey key = KeyOf(record, remembers_ && (offered || earlier_ != nullptr));
  if (keeps_) {
    std::string_view name = record.fileName.view();
    if (!key.plain) {
      StoredName(name, name_);
      name = name_;
    }
    files_.Add(ref.base, name, key.day, record.downloads, key.hash);
  }
  if (earlier_ == nullptr) return record.downloads;
  const DownloadCount gain = GainOf(record, ref, key.hash);
  if (gain > 0) ++gaining_;
  return gain;
}

bool HistorySink::Admits(const DirRecord& key, const FileRef& ref) {
  if (earlier_ == nullptr) return next_.Admits(key, ref);
  // As Offer judges it, but that nothing is kept or counted yet: the Pass or
  // Offer that follows does that.
  const DownloadCount gain = GainOf(key, ref, KeyOf(key, remembers_).hash);
  return gain > 0 && gain >= next_.Bar() && next_.Admits(key, ref);
}

bool HistorySink::Offer(const DirRecord& record, const FileRef& ref) {
  const DownloadCount gain = Keep(record, ref, /*offered=*/true);
  if (earlier_ == nullptr) return record.downloads >= next_.Bar() && next_.Offer(record, ref);
  // A file that gained nothing is no file of the list of gains.
  return gain > 0 && gain >= next_.Bar() && next_.OfferRanked(record, ref, gain);
}

void HistorySink::Pass(const DirRecord& record, const FileRef& ref) {
  // A record passed cannot rank; one that keeps nothing is told of it only
  // for whether any record gained.
  if (!keeps_ && gaining_ > 0) return;
  Keep(record, ref, /*offered=*/false);
}

}  // namespace drvn
