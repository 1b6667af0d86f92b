// The most-downloaded table: the filesToList files with the highest counts
// offered so far over all bases, one ranking across all of them. A pure
// ranking: it is handed plain records and keeps what the list needs of them,
// with where each came from, so that its extended lines can be read once the
// ranking is done.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/records.h"
#include "listing/ranking_sink.h"
#include "values/counted_string.h"

namespace drvn {

struct RankedFile {
  CountedString<12> fileName;   // length 0 marks an empty entry
  DownloadCount downloads = 0;  // the record's own count, the all-time one the board keeps
  // With --since: the downloads gained since the earlier run, which the
  // table ranks in place of the record's own count.
  std::optional<DownloadCount> gained;
  CountedString<60> description;  // as stored: colour codes are the list's business
  StoredDate uploaded;            // as stored: told as a date for the files listed
  std::uint64_t size = 0;
  // As stored; parsed only for the records that enter the table.
  CountedString<36> uploader;
  // The base it came from and where its extended lines are.
  FileRef source;
  // The count the table ranks it by.
  DownloadCount Ranked() const { return gained.value_or(downloads); }
};

// Positions 1 to 50. The entries stay in place and a small array of slot
// numbers gives their order, so an insertion moves bytes, not entries. As a
// sink of the board's scan it enters every record offered to it that earns
// a position, by its own count or by the gain it is offered with.
class TopTable final : public RankingSink {
 public:
  static constexpr int MaxPositions = 50;

  const RankedFile& At(int position) const {
    return entries_[order_[static_cast<std::size_t>(position - 1)]];
  }
  RankedFile& At(int position) { return entries_[order_[static_cast<std::size_t>(position - 1)]]; }
  // The positions in use, 1 to 50 (0 before the table is cleared).
  int Positions() const { return positions_; }
  void SetPositions(int positions);
  // Moves the entries at positions p to last - 1 one down; the entry at
  // last is lost and its slot becomes position p.
  void OpenPosition(int p, int last);
  void ResetOrder();
  // DOS wildcard patterns (--exclude): a file whose name matches one is
  // never entered, so it takes no position from another. The table notes
  // which patterns have matched a file offered: while one has matched none,
  // its bar is 0, so that every record is offered and a pattern that
  // matches no file of the bases is known for certain.
  void SetExcluded(std::vector<std::string> patterns);
  // Whether the name matches a pattern; each pattern it matches is noted.
  // Each pattern is tried at most once per name; one that has matched a
  // file before is not tried once the name is known to be excluded.
  bool Excludes(std::string_view fileName);
  // Whether each pattern has matched a file offered, in the order given.
  const std::vector<bool>& PatternsMatched() const { return matched_; }
  // The patterns that matched no file offered, in the order given.
  std::vector<std::string> UnmatchedPatterns() const;
  bool HasUnmatchedPatterns() const { return unmatched_ > 0; }
  // A file not yet validated is never entered, as the BBS shows it to few
  // of its callers; --unvalidated enters it like any other (a sysop's own
  // list). Either way the history keeps its count.
  void SetKeepsUnvalidated(bool keeps) { keepsUnvalidated_ = keeps; }
  bool KeepsUnvalidated() const { return keepsUnvalidated_; }
  // The files not validated that were kept out: those whose count would
  // have given them a position when they were offered.
  std::uint64_t UnvalidatedLeftOut() const { return unvalidatedLeftOut_; }
  void NoteUnvalidatedLeftOut() { ++unvalidatedLeftOut_; }

  // The count the last position holds: a record below it cannot enter.
  // While a pattern has matched no file, 0: every record is offered.
  DownloadCount Bar() const override;
  bool OfferRanked(const DirRecord& record, const FileRef& ref, std::optional<DownloadCount> gained) override;

 private:
  std::array<RankedFile, MaxPositions> entries_{};
  std::array<std::uint8_t, MaxPositions> order_{
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
      25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
  int positions_ = 0;
  std::vector<std::string> excluded_;
  std::vector<bool> matched_;  // per pattern of excluded_
  std::size_t unmatched_ = 0;  // the patterns that have matched no file yet
  bool keepsUnvalidated_ = false;
  std::uint64_t unvalidatedLeftOut_ = 0;
};

// Empties positions 1 to filesToList (at most 50) and puts them in use.
void ClearTable(TopTable& table, int filesToList);
// Enters the record when its count (gained where it is given) earns a
// position (of one count, the later place above the earlier) and the
// table takes its file; returns the position, or 0 when it does not enter.
int InsertRecord(TopTable& table, const DirRecord& record, const FileRef& ref,
                 std::optional<DownloadCount> gained = {});
void FillEntry(TopTable& table, int position, const DirRecord& record, const FileRef& ref,
               std::optional<DownloadCount> gained = {});

}  // namespace drvn
