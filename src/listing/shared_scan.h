// One scan of the board for several lists: each record of a base is offered
// to every list that names the base, once for each line that names it, at
// the place that line gives it in that list's own walk of its DIR list; and
// once to the history's keeper of every count, whatever list names it.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/records.h"

namespace drvn {

class SharedScanSink final : public RecordSink {
 public:
  // A list's sink, and the number (from 0) of the line of its DIR list that
  // names the base.
  struct Taker {
    RecordSink* sink = nullptr;
    std::uint32_t naming = 0;
  };
  // Before each base's scan: who is offered its records. keeper (none
  // without a history to store) is offered each record once.
  void SetBase(std::vector<Taker> offers, RecordSink* keeper);

  // The lowest bar of those offered: a record below every one of them is
  // passed by its count alone.
  DownloadCount Bar() const override;
  // True when any of them keeps the record. One whose bar it is below
  // is told of it as of a record passed (Pass), where it hears them.
  bool Offer(const DirRecord& record, const FileRef& ref) override;
  // Whether any of them hears every record: the keeper, a list of gains.
  bool HearsEveryRecord() const override;
  // A record below every bar, for those that hear every record.
  void Pass(const DirRecord& record, const FileRef& ref) override;
  // Where a list judges records by their dates (--new): a record none of
  // those it reaches would admit is passed to all, never parsed whole.
  bool AdmitsByKey() const override { return admitsByKey_; }
  bool Admits(const DirRecord& key, const FileRef& ref) override;
  // What none of them admits, told before any is asked.
  KeyGate Gate() const override { return gate_; }

 private:
  // The gate of all of them (Gate), worked out again after each record
  // offered: their bars and gates change only then.
  void SetGate();

  std::vector<Taker> offers_;
  std::vector<Taker> hearers_;  // those of offers_ that hear every record
  RecordSink* keeper_ = nullptr;
  bool keeperHears_ = false;
  bool hearsEvery_ = false;   // any of them hears every record
  bool admitsByKey_ = false;  // any of them judges records by their keys
  KeyGate gate_;
};

}  // namespace drvn
