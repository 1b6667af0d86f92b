// What the ranking is offered: a record, and the count it ranks by when
// that is not its own. With --since the history offers each record with the
// downloads it gained since the earlier run; the record keeps its own
// all-time count, and so does the table's entry, beside the gain.
#pragma once

#include <optional>

#include "bbsdata/board.h"
#include "bbsdata/records.h"

namespace drvn {

class RankingSink : public RecordSink {
 public:
  // The record ranked by its own count.
  bool Offer(const DirRecord& record, const FileRef& ref) final { return OfferRanked(record, ref, {}); }
  // The record ranked by gained where it is given, else by its own count.
  // The bar (Bar()) is in the counts ranked.
  virtual bool OfferRanked(const DirRecord& record, const FileRef& ref,
                           std::optional<DownloadCount> gained) = 0;
};

}  // namespace drvn
