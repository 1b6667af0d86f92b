// The most-downloaded table: every .DIR record of every named base is offered
// to it, and it keeps the filesToList highest counts, later files above
// earlier ones of the same count, with their descriptions and extended lines.
#include "listing/top_table.h"

#include <algorithm>
#include <cstring>

#include "bbsdata/bbs_files.h"
#include "console/pipe_text.h"
#include "listing/file_pattern.h"
#include "platform/console.h"

namespace drvn {
namespace {

// The positions in use. The configuration allows 1 to 50; the bound keeps a
// bad value from ever reaching outside the table.
int ListedPositions(const RunSettings& settings) {
  return std::min<int>(settings.filesToList, TopTable::MaxPositions);
}

template <std::size_t N>
void TakeText(CountedString<N>& target, const CountedString<N>& source, bool stripCodes) {
  if (stripCodes) {
    target = StripColourCodes(source.view()).view();
  } else {
    target = source;
  }
}

// The entry's extended lines from the record last read.
void TakeExtendedLines(RankedFile& entry, const ExtendedFile& extendedFile, const RunSettings& settings) {
  const ExtendedRecord& extended = extendedFile.lastRead;
  const std::size_t taken = extendedFile.format == ExtendedFormat::FourLine ? 4 : 9;
  for (std::size_t k = 0; k < entry.extended.size(); ++k) {
    if (k < taken) {
      TakeText(entry.extended[k], extended.lines[k], settings.stripCodes);
    } else {
      entry.extended[k].clear();
    }
  }
}

}  // namespace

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

bool TopTable::Excludes(std::string_view fileName) const {
  return std::any_of(excluded_.begin(), excluded_.end(),
                     [&](const std::string& pattern) { return MatchesFilePattern(pattern, fileName); });
}

void ClearTable(TopTable& table, const RunSettings& settings) {
  table.ResetOrder();
  for (int p = 1; p <= ListedPositions(settings); ++p) {
    RankedFile& entry = table.At(p);
    entry.fileName.clear();
    entry.downloads = 0;
    entry.description.clear();
    for (auto& line : entry.extended) line.clear();
    entry.baseName.clear();
    entry.pendingExtended = -1;
  }
}

namespace {

// Records taken from the read buffer at a time.
constexpr std::size_t RecordsPerRun = 4096;
// The most records passed between two looks for a pending Ctrl-Break: a
// break then reaches the progress picture within microseconds, and the
// records in between cost no call each.
constexpr std::uint32_t RecordsBetweenBreakLooks = 64;

// The scan of one .DIR file in one layout: the layout is a constant here, so
// the record size and the count's place cost nothing per record.
template <BbsLayout Layout>
void ScanRecords(DirFile& dirFile, TopTable& table, ExtendedFile& extendedFile, const RunSettings& settings,
                 ScanProgress* progress) {
  constexpr std::size_t RecordSize = Describe(Layout).dirRecordSize;
  std::uint16_t recordsRead = 0;
  std::uint16_t total = 0;
  bool totalKnown = false;
  const int last = ListedPositions(settings);
  DirRecord record;             // reused: only records that rank are parsed into it
  std::uint32_t unchanged = 0;  // records the progress picture stays as it is
  // Most records rank below the whole table; the count alone tells, so
  // their texts are never parsed. The rest go through InsertRecord, after
  // which the last entry's count (the bar to reach) is looked up again.
  DownloadCount bar = last < 1 ? 0 : table.At(last).downloads;
  const auto offer = [&](const std::uint8_t* bytes) {
    if (last < 1 || StoredDownloads(bytes, Layout) < bar) return;
    ParseDirRecord(bytes, record, Layout);
    InsertRecord(table, record, extendedFile, settings);
    bar = table.At(last).downloads;
  };
  while (!DirAtEnd(dirFile)) {
    // The records at hand in the read buffer, taken one after another.
    std::size_t count = 0;
    const std::uint8_t* bytes = ReadNextDirRecordRun(dirFile, RecordsPerRun, count);
    if (!totalKnown) {
      // The file's length does not change while it is scanned.
      total = static_cast<std::uint16_t>(DirRecordCount(dirFile));
      totalKnown = true;
    }
    const std::uint8_t* const end = bytes + count * RecordSize;
    while (bytes != end) {
      const auto left = static_cast<std::uint32_t>(static_cast<std::size_t>(end - bytes) / RecordSize);
      // The records the picture answered for pass without a call, in short
      // stretches with a look for a pending Ctrl-Break before each: once a
      // break is pending, every record calls, so that the picture's drawing
      // notices it. Without a picture nothing calls and nothing is looked for.
      std::uint32_t stretch = 0;
      if (progress == nullptr) {
        stretch = left;
      } else if (unchanged > 1 && !platform::BreakPending()) {
        stretch = std::min({unchanged - 1, left, RecordsBetweenBreakLooks});
        unchanged -= stretch;
      }
      if (stretch == 0) {
        ++recordsRead;
        unchanged = progress->Show(recordsRead, total);
        offer(bytes);
        bytes += RecordSize;
        continue;
      }
      recordsRead = static_cast<std::uint16_t>(recordsRead + stretch);
      for (const std::uint8_t* stop = bytes + stretch * RecordSize; bytes != stop; bytes += RecordSize) {
        offer(bytes);
      }
    }
  }
}

}  // namespace

void ScanDirFile(DirFile& dirFile, TopTable& table, ExtendedFile& extendedFile, const RunSettings& settings,
                 ScanProgress* progress) {
  switch (dirFile.layout) {
    case BbsLayout::Dos1996:
      return ScanRecords<BbsLayout::Dos1996>(dirFile, table, extendedFile, settings, progress);
    case BbsLayout::Dos2000:
      return ScanRecords<BbsLayout::Dos2000>(dirFile, table, extendedFile, settings, progress);
    case BbsLayout::Line120:
      return ScanRecords<BbsLayout::Line120>(dirFile, table, extendedFile, settings, progress);
  }
}

void InsertRecord(TopTable& table, const DirRecord& record, ExtendedFile& extendedFile,
                  const RunSettings& settings) {
  const int last = ListedPositions(settings);
  if (last < 1) return;
  // Counts never increase down the table, so a record below the last entry
  // is below them all: the common case, settled by one comparison.
  if (record.downloads < table.At(last).downloads) return;
  if (table.Excludes(record.fileName.view())) return;
  int p = 1;
  while (table.At(p).downloads > record.downloads) ++p;
  table.OpenPosition(p, last);
  FillEntry(table, p, record, extendedFile, settings);
}

void FillEntry(TopTable& table, int position, const DirRecord& record, ExtendedFile& extendedFile,
               const RunSettings& settings) {
  RankedFile& entry = table.At(position);
  entry.fileName = record.fileName;
  entry.downloads = record.downloads;
  entry.baseName = table.ScannedBase();
  TakeText(entry.description, record.description, settings.stripCodes);

  entry.pendingExtended = -1;
  if (extendedFile.storage == ExtendedStorage::Records) {
    // Checked now, so that a record number past the end stops the run where
    // reading it would; read only if the file is still listed at the end.
    for (auto& line : entry.extended) line.clear();
    if (record.extendedIndex == -1) return;
    CheckExtendedRecord(extendedFile, record.extendedIndex);
    entry.pendingExtended = record.extendedIndex;
    return;
  }
  if (!ReadExtendedDescription(extendedFile, record)) {
    for (auto& line : entry.extended) line.clear();
    return;
  }
  TakeExtendedLines(entry, extendedFile, settings);
}

void ReadPendingExtended(TopTable& table, ExtendedFile& extendedFile, const RunSettings& settings) {
  for (int p = 1; p <= ListedPositions(settings); ++p) {
    RankedFile& entry = table.At(p);
    if (entry.pendingExtended == -1) continue;
    ReadExtendedRecord(extendedFile, extendedFile.lastRead, entry.pendingExtended);
    entry.pendingExtended = -1;
    TakeExtendedLines(entry, extendedFile, settings);
  }
}

}  // namespace drvn
