// A base as the history's last run that read it found it: the hash and the
// last stored count of each file, the files of that run in record order
// first, then those it no longer held (so a file that comes back is known).
// A run compares its scan with the snapshot instead of reading the counts
// table: the files of an unchanged base line up record by record.
//
// Stored as two BLOBs, so that a base whose files stayed the same has only
// its counts written again:
//   files:  the number of files in record order (unsigned LEB128), a flag
//           byte (1: a hash stands twice among them), then each file's hash
//           (8 bytes, little-endian);
//   counts: each file's count (4 bytes, little-endian), in the same order,
//           so that a run whose files stayed the same writes its changed
//           counts in place.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bbsdata/records.h"
#include "history/hash_table.h"
#include "history/scanned_files.h"

namespace drvn {

struct BaseSnapshot {
  std::size_t present = 0;  // the files [0, present) in record order; the rest gone
  bool repeats = false;     // a hash stands twice among the present files
  std::vector<std::uint64_t> hashes;
  std::vector<DownloadCount> counts;
};

std::vector<std::uint8_t> EncodeSnapshotFiles(const BaseSnapshot& snapshot);
std::vector<std::uint8_t> EncodeSnapshotCounts(const BaseSnapshot& snapshot);
// Where the count of the file at an index stands in the counts BLOB.
constexpr std::size_t SnapshotCountOffset(std::size_t index) { return index * 4; }
void EncodeSnapshotCount(DownloadCount count, std::uint8_t (&bytes)[4]);
// False when the bytes are no snapshot (cut short, the two of different
// lengths).
bool DecodeSnapshot(std::span<const std::uint8_t> files, std::span<const std::uint8_t> counts,
                    BaseSnapshot& snapshot);

// The run's files of one base against its snapshot: which of them have a
// count to store (one the history has not got as the file's last: a new
// file, or a changed count), by index into files, and the base's next
// snapshot. A name and day the base holds twice is one file, its last
// record's count the one that counts. True when the next snapshot's files
// differ from the previous one's (else only its counts may).
bool CompareWithSnapshot(const BaseSnapshot& previous, const std::vector<ScannedFile>& files,
                         std::vector<std::size_t>& toStore, BaseSnapshot& next);

// The tables a comparison works in, kept from base to base so that a run
// of many bases has their memory once.
struct SnapshotTables {
  HashTable last;    // each hash's last record in the run
  HashTable before;  // the snapshot's count of each hash
  HashTable kept;    // the files gone, each once
};
bool CompareWithSnapshot(const BaseSnapshot& previous, const std::vector<ScannedFile>& files,
                         std::vector<std::size_t>& toStore, BaseSnapshot& next, SnapshotTables& tables);

}  // namespace drvn
