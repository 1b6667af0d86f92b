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

DownloadCount HistorySink::Keep(const DirRecord& record, const FileRef& ref) {
  // The record's number in its .DIR: where the base's snapshot has the
  // file when the base's records stayed where they were.
  const auto number = static_cast<std::uint32_t>(ref.place & 0xFFFFFFFFu);
  const LastKey* kept = keysFrom_ != nullptr ? &keysFrom_->last_ : nullptr;
  if (kept != nullptr && !keeps_ && kept->record == &record && kept->base == ref.base &&
      kept->number == number) {
    last_ = *kept;
  } else {
    std::string_view name = record.fileName.view();
    const std::int32_t day = StoredDay(record.uploaded);
    std::uint64_t hash = 0;
    if (!RecordFileHash(record.fileName, day, hash)) {
      StoredName(name, name_);
      name = name_;
      hash = FileHash(name, day);
    }
    last_ = {&record, ref.base, number, hash, day};
    if (keeps_) files_.Add(ref.base, name, day, record.downloads, hash);
  }
  if (earlier_ == nullptr) return record.downloads;
  DownloadCount gain = record.downloads;
  if (const EarlierBase* earlier = EarlierOf(ref.base)) {
    const std::uint32_t before = earlier->At(number, last_.hash);
    if (before != HashTable::None) gain = record.downloads > before ? record.downloads - before : 0;
  }
  if (gain > 0) ++gaining_;
  return gain;
}

bool HistorySink::Offer(const DirRecord& record, const FileRef& ref) {
  const DownloadCount gain = Keep(record, ref);
  if (earlier_ == nullptr) return record.downloads >= next_.Bar() && next_.Offer(record, ref);
  // A file that gained nothing is no file of the list of gains.
  return gain > 0 && gain >= next_.Bar() && next_.OfferRanked(record, ref, gain);
}

void HistorySink::Pass(const DirRecord& record, const FileRef& ref) { Keep(record, ref); }

}  // namespace drvn
