// The most-downloaded table: the filesToList files with the highest counts
// seen so far over all .DIR files, one ranking across all bases.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "bbsdata/records.h"
#include "bbsdata/run_settings.h"
#include "platform/counted_string.h"

namespace drvn {

struct RankedFile {
  CountedString<12> fileName;  // length 0 marks an empty entry
  DownloadCount downloads = 0;
  CountedString<60> description;
  std::array<CountedString<50>, 9> extended;
  CountedString<8> baseName;  // the base whose .DIR file held it
  // An EXTENDED.DAT record checked but not yet read, -1 for none: most files
  // that enter are pushed out again, so the lines are read only for those
  // that stand in the table at the end (ReadPendingExtended).
  std::int32_t pendingExtended = -1;
};

// Positions 1 to 50. The entries stay in place and a small array of slot
// numbers gives their order, so an insertion moves bytes, not entries.
class TopTable {
 public:
  static constexpr int MaxPositions = 50;
  const RankedFile& At(int position) const {
    return entries_[order_[static_cast<std::size_t>(position - 1)]];
  }
  RankedFile& At(int position) { return entries_[order_[static_cast<std::size_t>(position - 1)]]; }
  // Moves the entries at positions p to last - 1 one down; the entry at
  // last is lost and its slot becomes position p.
  void OpenPosition(int p, int last);
  void ResetOrder();
  // The base whose .DIR file is being scanned: each file entered is
  // recorded as coming from it.
  void SetScannedBase(std::string_view base) { scannedBase_ = base; }
  const CountedString<8>& ScannedBase() const { return scannedBase_; }
  // DOS wildcard patterns (--exclude): a file whose name matches one is
  // never entered, so it takes no position from another.
  void SetExcluded(std::vector<std::string> patterns) { excluded_ = std::move(patterns); }
  bool Excludes(std::string_view fileName) const;

 private:
  std::array<RankedFile, MaxPositions> entries_{};
  std::array<std::uint8_t, MaxPositions> order_{
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
      25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
  CountedString<8> scannedBase_;
  std::vector<std::string> excluded_;
};

// What the scan tells after each record: the records read so far and the
// file's record count cut to 16 bits (the status screen's progress bar). It
// answers how many records, counting this one, leave its picture as it is:
// 1 asks to be told after every record, a larger number lets the scan pass
// the next ones without a call (a pending Ctrl-Break still calls at once).
class ScanProgress {
 public:
  virtual ~ScanProgress() = default;
  virtual std::uint32_t Show(std::uint16_t done, std::uint16_t total) = 0;
};

void ClearTable(TopTable& table, const RunSettings& settings);
// Reads the open .DIR file from its start to its end, entering each record.
void ScanDirFile(DirFile& dirFile, TopTable& table, ExtendedFile& extendedFile, const RunSettings& settings,
                 ScanProgress* progress);
void InsertRecord(TopTable& table, const DirRecord& record, ExtendedFile& extendedFile,
                  const RunSettings& settings);
void FillEntry(TopTable& table, int position, const DirRecord& record, ExtendedFile& extendedFile,
               const RunSettings& settings);
// Reads the EXTENDED.DAT lines of the entries that still wait for them, once
// every .DIR file has been scanned. The list is the same as if each had been
// read when its file entered.
void ReadPendingExtended(TopTable& table, ExtendedFile& extendedFile, const RunSettings& settings);

}  // namespace drvn
