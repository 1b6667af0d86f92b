// The base snapshot's bytes, and a run's files compared with it.
#include "history/base_snapshot.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "history/hash_table.h"

namespace drvn {
namespace {

void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

bool TakeNumber(std::span<const std::uint8_t> bytes, std::size_t& at, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= bytes.size()) return false;
    const std::uint8_t byte = bytes[at++];
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> EncodeSnapshotFiles(const BaseSnapshot& snapshot) {
  std::vector<std::uint8_t> out;
  out.reserve(4 + snapshot.hashes.size() * 8);
  PutNumber(out, snapshot.present);
  out.push_back(snapshot.repeats ? 1 : 0);
  for (const std::uint64_t hash : snapshot.hashes) {
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<std::uint8_t>(hash >> shift));
  }
  return out;
}

void EncodeSnapshotCount(DownloadCount count, std::uint8_t (&bytes)[4]) {
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(count >> (8 * k));
}

std::vector<std::uint8_t> EncodeSnapshotCounts(const BaseSnapshot& snapshot) {
  std::vector<std::uint8_t> out(SnapshotCountOffset(snapshot.counts.size()));
  for (std::size_t i = 0; i < snapshot.counts.size(); ++i) {
    std::uint8_t bytes[4];
    EncodeSnapshotCount(snapshot.counts[i], bytes);
    std::copy(bytes, bytes + 4, out.begin() + static_cast<std::ptrdiff_t>(SnapshotCountOffset(i)));
  }
  return out;
}

bool DecodeSnapshot(std::span<const std::uint8_t> files, std::span<const std::uint8_t> counts,
                    BaseSnapshot& snapshot) {
  snapshot.hashes.clear();
  snapshot.counts.clear();
  std::size_t at = 0;
  std::uint64_t present = 0;
  if (!TakeNumber(files, at, present) || at >= files.size() || files[at] > 1) return false;
  snapshot.repeats = files[at++] == 1;
  if ((files.size() - at) % 8 != 0) return false;
  snapshot.hashes.resize((files.size() - at) / 8);
  if constexpr (std::endian::native == std::endian::little) {
    // The stored bytes are the numbers as they stand in memory.
    if (!snapshot.hashes.empty()) std::memcpy(snapshot.hashes.data(), files.data() + at, files.size() - at);
  } else {
    for (std::uint64_t& hash : snapshot.hashes) {
      hash = 0;
      for (int shift = 0; shift < 64; shift += 8) hash |= static_cast<std::uint64_t>(files[at++]) << shift;
    }
  }
  if (present > snapshot.hashes.size()) return false;
  snapshot.present = static_cast<std::size_t>(present);
  if (counts.size() != SnapshotCountOffset(snapshot.hashes.size())) return false;
  snapshot.counts.resize(snapshot.hashes.size());
  static_assert(sizeof(DownloadCount) == 4);
  if constexpr (std::endian::native == std::endian::little) {
    if (!counts.empty()) std::memcpy(snapshot.counts.data(), counts.data(), counts.size());
    return true;
  }
  for (std::size_t i = 0; i < snapshot.counts.size(); ++i) {
    const std::uint8_t* bytes = counts.data() + SnapshotCountOffset(i);
    snapshot.counts[i] = static_cast<DownloadCount>(bytes[0]) | (static_cast<DownloadCount>(bytes[1]) << 8) |
                         (static_cast<DownloadCount>(bytes[2]) << 16) |
                         (static_cast<DownloadCount>(bytes[3]) << 24);
  }
  return true;
}

bool CompareWithSnapshot(const BaseSnapshot& previous, const std::vector<ScannedFile>& files,
                         std::vector<std::size_t>& toStore, BaseSnapshot& next) {
  SnapshotTables tables;
  return CompareWithSnapshot(previous, files, toStore, next, tables);
}

bool CompareWithSnapshot(const BaseSnapshot& previous, const std::vector<ScannedFile>& files,
                         std::vector<std::size_t>& toStore, BaseSnapshot& next, SnapshotTables& tables) {
  toStore.clear();
  next.present = files.size();
  next.hashes.clear();
  next.counts.clear();
  // The common case: the same files in the same order. Only their counts
  // can differ.
  bool aligned = previous.present == files.size();
  for (std::size_t i = 0; aligned && i < files.size(); ++i) aligned = previous.hashes[i] == files[i].hash;
  if (aligned && !previous.repeats) {
    next.repeats = false;
    next.hashes = previous.hashes;
    next.counts.reserve(previous.counts.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      next.counts.push_back(files[i].count);
      if (files[i].count != previous.counts[i]) toStore.push_back(i);
    }
    next.counts.insert(next.counts.end(), previous.counts.begin() + static_cast<std::ptrdiff_t>(files.size()),
                       previous.counts.end());
    return false;
  }

  // Each name and day's last record in this run.
  HashTable& last = tables.last;
  last.Reset(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) last.Put(files[i].hash, static_cast<std::uint32_t>(i));
  next.repeats = last.Size() != files.size();

  if (aligned) {
    // The same files in the same order, a name and day among them twice: a
    // file's snapshot count stands at its last record's place, as in this
    // run, and the files gone stay as they were, when none of them is
    // among the present ones and none stands twice (as a snapshot made
    // here always has them).
    const std::size_t gone = previous.hashes.size() - files.size();
    HashTable& kept = tables.kept;
    kept.Reset(gone);
    bool goneApart = true;
    for (std::size_t k = files.size(); goneApart && k < previous.hashes.size(); ++k) {
      const std::uint64_t hash = previous.hashes[k];
      goneApart = last.Get(hash) == HashTable::None && kept.Get(hash) == HashTable::None;
      kept.Put(hash, 0);
    }
    if (goneApart) {
      next.hashes = previous.hashes;
      next.counts.reserve(previous.counts.size());
      for (std::size_t i = 0; i < files.size(); ++i) {
        const std::uint32_t lastOf = last.Get(files[i].hash);
        const DownloadCount count = files[lastOf].count;
        next.counts.push_back(count);
        if (lastOf == i && count != previous.counts[i]) toStore.push_back(i);
      }
      next.counts.insert(next.counts.end(),
                         previous.counts.begin() + static_cast<std::ptrdiff_t>(files.size()),
                         previous.counts.end());
      return next.repeats != previous.repeats;
    }
  }

  // The snapshot's files by hash.
  HashTable& before = tables.before;
  before.Reset(previous.hashes.size());
  for (std::size_t k = 0; k < previous.hashes.size(); ++k) before.Put(previous.hashes[k], previous.counts[k]);
  next.hashes.reserve(files.size());
  next.counts.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::uint32_t lastOf = last.Get(files[i].hash);
    const DownloadCount count = files[lastOf].count;
    next.hashes.push_back(files[i].hash);
    next.counts.push_back(count);
    if (lastOf != i) continue;  // the file's later record settles it
    const std::uint32_t stored = before.Get(files[i].hash);
    if (stored == HashTable::None || stored != count) toStore.push_back(i);
  }
  // The files this run did not meet stay known, with their last counts,
  // each once.
  HashTable& kept = tables.kept;
  kept.Reset(previous.hashes.size());
  for (std::size_t k = 0; k < previous.hashes.size(); ++k) {
    const std::uint64_t hash = previous.hashes[k];
    if (last.Get(hash) != HashTable::None || kept.Get(hash) != HashTable::None) continue;
    kept.Put(hash, 0);
    next.hashes.push_back(hash);
    next.counts.push_back(previous.counts[k]);
  }
  return next.hashes != previous.hashes || next.present != previous.present ||
         next.repeats != previous.repeats;
}

}  // namespace drvn
