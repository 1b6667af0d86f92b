// The most-downloaded table: every .DIR record of every named base is offered
// to it, and it keeps the filesToList highest counts, later files above
// earlier ones of the same count (by their places in the DIR list's walk).
#include "listing/top_table.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "listing/file_pattern.h"

namespace drvn {

void TopTable::SetPositions(int positions) { positions_ = std::clamp(positions, 0, MaxPositions); }

void TopTable::OpenPosition(int p, int last) {
  // order_[i] is the slot standing at position i + 1. The last position's
  // slot is reused for p; the slot numbers between shift down by one.
  const auto from = static_cast<std::size_t>(p - 1);
  const auto to = static_cast<std::size_t>(last - 1);
  const std::uint8_t freed = order_[to];
  std::memmove(order_.data() + from + 1, order_.data() + from, to - from);
  order_[from] = freed;
}

void TopTable::ResetOrder() {
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint8_t>(i);
}

void TopTable::SetExcluded(std::vector<std::string> patterns) {
  excluded_ = std::move(patterns);
  matched_.assign(excluded_.size(), false);
  unmatched_ = excluded_.size();
}

bool TopTable::Excludes(std::string_view fileName) {
  bool excluded = false;
  for (std::size_t k = 0; k < excluded_.size(); ++k) {
    if (excluded && unmatched_ == 0) break;  // nothing more to learn of this name
    if (excluded && matched_[k]) continue;
    if (!MatchesFilePattern(excluded_[k], fileName)) continue;
    excluded = true;
    if (!matched_[k]) {
      matched_[k] = true;
      --unmatched_;
    }
  }
  return excluded;
}

std::vector<std::string> TopTable::UnmatchedPatterns() const {
  std::vector<std::string> unmatched;
  for (std::size_t k = 0; k < excluded_.size(); ++k) {
    if (!matched_[k]) unmatched.push_back(excluded_[k]);
  }
  return unmatched;
}

DownloadCount TopTable::Bar() const {
  if (unmatched_ > 0) return 0;
  // A table without positions takes nothing: no stored count reaches the
  // largest 32-bit number (a 1.20 count below zero reads as 0).
  return positions_ < 1 ? std::numeric_limits<DownloadCount>::max() : At(positions_).Ranked();
}

bool TopTable::OfferRanked(const DirRecord& record, const FileRef& ref, std::optional<DownloadCount> gained) {
  return InsertRecord(*this, record, ref, gained) != 0;
}

void ClearTable(TopTable& table, int filesToList) {
  table.ResetOrder();
  table.SetPositions(filesToList);
  for (int p = 1; p <= table.Positions(); ++p) {
    RankedFile& entry = table.At(p);
    entry.fileName.clear();
    entry.downloads = 0;
    entry.gained.reset();
    entry.description.clear();
    entry.uploaded = StoredDate{};
    entry.size = 0;
    entry.source = FileRef{};
  }
}

int InsertRecord(TopTable& table, const DirRecord& record, const FileRef& ref,
                 std::optional<DownloadCount> gained) {
  // While a pattern has matched no file, every name offered is matched at
  // once, whether or not its count earns it a position; after that only the
  // names that would enter are.
  const bool matchedFirst = table.HasUnmatchedPatterns();
  const bool excluded = matchedFirst && table.Excludes(record.fileName.view());
  const int last = table.Positions();
  if (last < 1) return 0;
  const DownloadCount ranked = gained.value_or(record.downloads);
  // Counts never increase down the table, so a record below the last entry
  // is below them all: the common case, settled by one comparison. Of one
  // count, the later place in the DIR list's walk ranks above; a scan in
  // that order offers every record after all those before it.
  const RankedFile& lowest = table.At(last);
  if (ranked < lowest.Ranked() || (ranked == lowest.Ranked() && ref.place < lowest.source.place)) return 0;
  if (!record.IsValidated() && !table.KeepsUnvalidated()) {
    table.NoteUnvalidatedLeftOut();
    return 0;
  }
  if (matchedFirst ? excluded : table.Excludes(record.fileName.view())) return 0;
  int p = 1;
  while (table.At(p).Ranked() > ranked ||
         (table.At(p).Ranked() == ranked && table.At(p).source.place > ref.place))
    ++p;
  table.OpenPosition(p, last);
  FillEntry(table, p, record, ref, gained);
  return p;
}

void FillEntry(TopTable& table, int position, const DirRecord& record, const FileRef& ref,
               std::optional<DownloadCount> gained) {
  RankedFile& entry = table.At(position);
  entry.fileName = record.fileName;
  entry.downloads = record.downloads;
  entry.gained = gained;
  entry.description = record.description;
  entry.uploaded = record.uploaded;
  entry.size = record.size;
  entry.uploader = UploaderOf(record);
  entry.source = ref;
}

}  // namespace drvn
