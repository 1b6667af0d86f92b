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
  // With --since a record is judged by its gain, worked out from its name,
  // date and count alone: one that gained nothing, or less than the bar, is
  // kept as one passed is, never parsed whole. Then the ranking's gate
  // (--new's window), the only one without --since.
  bool AdmitsByKey() const override { return earlier_ != nullptr || next_.AdmitsByKey(); }
  bool Admits(const DirRecord& key, const FileRef& ref) override;
  // The ranking's gate holds for the gains too: a gain is never above its
  // record's count.
  KeyGate Gate() const override { return next_.Gate(); }
  void Pass(const DirRecord& record, const FileRef& ref) override;

  // In one scan for several lists, whose sinks are each offered the same
  // record in turn: this list of gains takes the record's hash and day as
  // the keeper, offered it first, found them. The keeper only notes its
  // keys, and only those of the records offered: one passed, this list has
  // judged by its key already, or is not told of.
  void KeysFrom(HistorySink& keeper) {
    keys_ = keeper.keys_;
    remembers_ = true;
    looksUp_ = true;
    keeper.remembers_ = true;
  }

  const ScannedFiles& Files() const { return files_; }
  // With --since: the records offered that gained a download or more. A
  // sink that keeps nothing counts the records passed to it only until one
  // has gained: whether any did is all that is asked of it.
  std::uint64_t FilesGaining() const { return gaining_; }

 private:
  // The earlier counts of a scanned base, none for a base the history
  // had no file of.
  const EarlierBase* EarlierOf(std::uint32_t base);
  // Keeps the record for the history; with --since, its gain.
  // offered: the record is offered, not passed.
  DownloadCount Keep(const DirRecord& record, const FileRef& ref, bool offered);

  // What the history knows a record by: its stored day and the hash of its
  // stored name and day. plain: the name is stored as the record has it.
  struct RecordKey {
    std::uint64_t hash = 0;
    std::int32_t day = 0;
    bool plain = true;
  };
  // note: the key is noted for the sink that may ask for it next.
  RecordKey KeyOf(const DirRecord& record, bool note);
  // The gain of the record of that key since the earlier run.
  DownloadCount GainOf(const DirRecord& record, const FileRef& ref, std::uint64_t hash);

  // The key last worked out, by the name and date it is of: a record offered
  // to several sinks in turn, or judged by its key and then passed or
  // offered, has it worked out once.
  struct LastKey {
    bool known = false;
    CountedString<12> fileName;
    StoredDate uploaded;
    RecordKey key;
  };

  RankingSink& next_;
  const std::vector<std::string>& scannedBases_;
  const EarlierCounts* earlier_;
  bool keeps_;
  ScannedFiles files_;
  std::vector<const EarlierBase*> earlierBases_;  // by scanned base, filled as they come
  std::uint64_t gaining_ = 0;                     // with --since: the records that gained
  std::string name_;                              // reused: the record's stored name
  LastKey last_;
  LastKey* keys_ = &last_;  // this sink's own, or the keeper's it shares
  // Whether the keys worked out are noted in keys_, and whether they are
  // looked for there: where a key may be asked for twice.
  bool remembers_ = earlier_ != nullptr;
  bool looksUp_ = earlier_ != nullptr;
};

}  // namespace drvn
