// The sink of a run with --history: it keeps every scanned record for the
// history and passes each on to the table (or to --new's filter before it).
// With --since it passes each on with the downloads it gained since the
// earlier run (a file that run did not have gains its whole count; a count
// that fell gains 0), so the table's ties, bar and exclusions rank the
// gains, and the record keeps its own count beside its gain. A file that gained nothing is no file of the
// list of gains and is not passed on, as the BBS's own top list leaves out files never downloaded; the
// all-time list keeps its zeros.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/records.h"
#include "history/count_history.h"
#include "history/scanned_files.h"
#include "listing/ranking_sink.h"

namespace drvn {

class HistorySink final : public RecordSink {
 public:
  // scannedBases: the board's scanned bases, which FileRef::base counts in;
  // earlier: the counts the gains count from, none to pass the counts on;
  // keeps: whether the records are kept for the store (a sink that only
  // counts gains keeps none).
  HistorySink(RankingSink& next, const std::vector<std::string>& scannedBases, const EarlierCounts* earlier,
              bool keeps = true)
      : next_(next), scannedBases_(scannedBases), earlier_(earlier), keeps_(keeps) {}

  // Every record is kept, but only one that can rank is parsed whole: a
  // gain is never above its record's count, so the table's bar holds for
  // the counts too. The others are told with their name, date and count.
  DownloadCount Bar() const override { return next_.Bar(); }
  bool Offer(const DirRecord& record, const FileRef& ref) override;
  bool HearsEveryRecord() const override { return true; }
  // The ranking's gate (--new's window): a record it turns away is kept as
  // one passed is.
  bool AdmitsByKey() const override { return next_.AdmitsByKey(); }
  bool Admits(const DirRecord& key) const override { return next_.Admits(key); }
  std::optional<std::int32_t> FirstDayAdmitted() const override { return next_.FirstDayAdmitted(); }
  void Pass(const DirRecord& record, const FileRef& ref) override;

  // In a scan that offers each record to keeper before this sink (one
  // scan for several lists): the record's hash and day as the keeper
  // found them, not worked out again.
  void KeysFrom(const HistorySink& keeper) { keysFrom_ = &keeper; }

  const ScannedFiles& Files() const { return files_; }
  // With --since: the records offered that gained a download or more.
  std::uint64_t FilesGaining() const { return gaining_; }

 private:
  // The earlier counts of a scanned base, none for a base the history
  // had no file of.
  const EarlierBase* EarlierOf(std::uint32_t base);
  // Keeps the record for the history; with --since, its gain.
  DownloadCount Keep(const DirRecord& record, const FileRef& ref);

  // The last record kept: which it was, and its hash and day.
  struct LastKey {
    const DirRecord* record = nullptr;
    std::uint32_t base = 0;
    std::uint32_t number = 0;
    std::uint64_t hash = 0;
    std::int32_t day = 0;
  };

  RankingSink& next_;
  const std::vector<std::string>& scannedBases_;
  const EarlierCounts* earlier_;
  bool keeps_;
  ScannedFiles files_;
  std::vector<const EarlierBase*> earlierBases_;  // by scanned base, filled as they come
  std::uint64_t gaining_ = 0;                     // with --since: the records that gained
  std::string name_;                              // reused: the record's stored name
  const HistorySink* keysFrom_ = nullptr;
  LastKey last_;
};

}  // namespace drvn
