// --new DAYS: only the files uploaded in the last DAYS days reach the table.
// A sink between the board's scan and the table that passes on the records
// whose upload date falls in the window and drops the rest, those whose
// date is unknown too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "bbsdata/board.h"
#include "bbsdata/records.h"
#include "listing/ranking_sink.h"

namespace drvn {

// Whether a file uploaded on that date is one of the last `days` days,
// today (a local day, in days since 1970) the last of them: --new 1 is
// today's uploads, --new 7 today's and the six days' before. A date after
// today (a clock set wrong on the board) counts as new; an unknown one never.
bool UploadedInLastDays(const std::optional<UploadDate>& uploaded, std::int32_t today, std::int32_t days);

class NewFilesSink final : public RankingSink {
 public:
  NewFilesSink(RankingSink& next, std::int32_t today, std::int32_t days)
      : next_(next), today_(today), days_(days) {}

  // The table's own bar: a record below it cannot enter, new or not.
  DownloadCount Bar() const override { return next_.Bar(); }
  // A record outside the window is turned away by its date alone, before
  // its texts are parsed: most of a board's records are.
  bool AdmitsByKey() const override { return true; }
  bool Admits(const DirRecord& key, const FileRef& ref) override {
    return InWindow(key) && next_.Admits(key, ref);
  }
  // Every record before the window's first day, whatever its count.
  KeyGate Gate() const override {
    const std::int64_t first = std::int64_t{today_} - days_ + 1;
    return {std::numeric_limits<DownloadCount>::max(),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(
                first, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))};
  }
  bool OfferRanked(const DirRecord& record, const FileRef& ref,
                   std::optional<DownloadCount> gained) override {
    return InWindow(record) && next_.OfferRanked(record, ref, gained);
  }

 private:
  // The day is counted straight from the stored number: every record of a
  // scan may come here.
  bool InWindow(const DirRecord& record) const {
    const std::optional<std::int32_t> day = DaysSince1970(record.uploaded);
    return day && today_ - *day < days_;
  }

  RankingSink& next_;
  std::int32_t today_;
  std::int32_t days_;
};

}  // namespace drvn
