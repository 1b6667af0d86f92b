// The base snapshot: its stored bytes, read from bytes laid out by hand, and
// a run's files compared with it: which counts a run stores and what the
// next snapshot holds, for a base that stayed the same, changed counts, got
// or lost files, was reordered or holds a file twice.
#include "history/base_snapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace drvn {
namespace {

// The values come in as ints and are cut to eight bits, so one above 255 would wrap without an
// error.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (const int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

// The file bytes open with the number of files present (2) and the repeats flag (0), then give
// eight bytes to a hash. The counts lie apart, four bytes each, in the order of the hashes.
TEST(BaseSnapshot, ReadsTheStoredBytes) {
  // Two files in record order, one gone; hashes and counts little-endian:
  // 5, 300 (2C 01), 0.
  const std::vector<std::uint8_t> files =
      Bytes({2, 0, 0x01, 0, 0, 0,    0,    0,    0,    0x80, 0x02, 0,    0,
             0, 0, 0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  const std::vector<std::uint8_t> counts = Bytes({5, 0, 0, 0, 0x2C, 0x01, 0, 0, 0, 0, 0, 0});
  BaseSnapshot snapshot;
  ASSERT_TRUE(DecodeSnapshot(files, counts, snapshot));
  // Three hashes but two present: the hash past the first two is the file that is gone, still kept
  // with its count.
  EXPECT_EQ(snapshot.present, 2u);
  EXPECT_FALSE(snapshot.repeats);
  EXPECT_EQ(snapshot.hashes, (std::vector<std::uint64_t>{0x8000000000000001ull, 2, 0xFFFFFFFFFFFFFFFFull}));
  EXPECT_EQ(snapshot.counts, (std::vector<DownloadCount>{5, 300, 0}));
  // Encoding must give back the very bytes that were decoded, so that reader and writer cannot
  // drift apart together.
  EXPECT_EQ(EncodeSnapshotFiles(snapshot), files);
  EXPECT_EQ(EncodeSnapshotCounts(snapshot), counts);
}

// The number of files in record order at the edges of its bytes: one byte
// up to 127, then seven bits a byte, low first, the high bit saying more
// follow. Laid out by hand for each, read back and written again alike.
TEST(BaseSnapshot, TheNumberOfFilesAtTheEdgesOfItsBytes) {
  struct Case {
    std::size_t present;
    std::size_t gone;  // files after them that the base no longer holds
    std::vector<std::uint8_t> number;
  };
  const Case cases[] = {
      {0, 0, Bytes({0x00})},
      {1, 0, Bytes({0x01})},
      {127, 0, Bytes({0x7F})},
      {128, 0, Bytes({0x80, 0x01})},
      {129, 0, Bytes({0x81, 0x01})},
      {255, 0, Bytes({0xFF, 0x01})},
      {256, 0, Bytes({0x80, 0x02})},
      {127, 1, Bytes({0x7F})},
      {128, 2, Bytes({0x80, 0x01})},
      {16383, 0, Bytes({0xFF, 0x7F})},
      {16384, 0, Bytes({0x80, 0x80, 0x01})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.present) + " files, " + std::to_string(c.gone) + " gone");
    const std::size_t total = c.present + c.gone;
    // Hash k is k + 1 with its top byte set (8 bytes, low first); count k
    // is k (4 bytes, low first).
    std::vector<std::uint8_t> files = c.number;
    files.push_back(0);
    std::vector<std::uint8_t> counts;
    for (std::size_t k = 0; k < total; ++k) {
      const std::uint64_t hash = 0xA100000000000000ull + k + 1;
      for (int shift = 0; shift < 64; shift += 8) files.push_back(static_cast<std::uint8_t>(hash >> shift));
      for (int shift = 0; shift < 32; shift += 8) counts.push_back(static_cast<std::uint8_t>(k >> shift));
    }
    BaseSnapshot snapshot;
    ASSERT_TRUE(DecodeSnapshot(files, counts, snapshot));
    EXPECT_EQ(snapshot.present, c.present);
    EXPECT_FALSE(snapshot.repeats);
    ASSERT_EQ(snapshot.hashes.size(), total);
    ASSERT_EQ(snapshot.counts.size(), total);
    if (total > 0) {
      EXPECT_EQ(snapshot.hashes.front(), 0xA100000000000001ull);
      EXPECT_EQ(snapshot.hashes.back(), 0xA100000000000000ull + total);
      EXPECT_EQ(snapshot.counts.back(), total - 1);
    }
    EXPECT_EQ(EncodeSnapshotFiles(snapshot), files);
    EXPECT_EQ(EncodeSnapshotCounts(snapshot), counts);
  }
}

TEST(BaseSnapshot, RefusesBytesThatAreNoSnapshot) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> files;
    std::vector<std::uint8_t> counts;
  };
  // Valid with a single count: one file present, flag 0, hash 7. The cases that use it can
  // therefore fail only through their counts.
  const std::vector<std::uint8_t> oneHash = Bytes({1, 0, 7, 0, 0, 0, 0, 0, 0, 0});
  const Case cases[] = {
      {"empty", {}, {}},
      {"a hash cut short", Bytes({1, 0, 7, 0, 0}), Bytes({1, 0, 0, 0})},
      {"more files in order than hashes", Bytes({2, 0, 7, 0, 0, 0, 0, 0, 0, 0}), Bytes({1, 0, 0, 0})},
      {"a flag that is neither", Bytes({1, 2, 7, 0, 0, 0, 0, 0, 0, 0}), Bytes({1, 0, 0, 0})},
      {"fewer counts than hashes", oneHash, {}},
      {"more counts than hashes", oneHash, Bytes({1, 0, 0, 0, 2, 0, 0, 0})},
      {"a count cut short", oneHash, Bytes({1, 0, 0})},
  };
  for (const Case& c : cases) {
    BaseSnapshot snapshot;
    EXPECT_FALSE(DecodeSnapshot(c.files, c.counts, snapshot)) << c.what;
  }
}

// A scanned file by its hash and count (names do not matter here).
ScannedFile File(std::uint64_t hash, DownloadCount count) {
  ScannedFile file;
  file.hash = hash;
  file.count = count;
  return file;
}

// Hashes and counts run in parallel, with the files present first and those gone behind them. The
// repeats flag keeps its default even when a hash is given twice, and the table below does not
// compare it.
BaseSnapshot Snapshot(std::size_t present, std::vector<std::uint64_t> hashes,
                      std::vector<DownloadCount> counts) {
  BaseSnapshot snapshot;
  snapshot.present = present;
  snapshot.hashes = std::move(hashes);
  snapshot.counts = std::move(counts);
  return snapshot;
}

BaseSnapshot Repeating(BaseSnapshot snapshot) {
  snapshot.repeats = true;
  return snapshot;
}

TEST(BaseSnapshot, ARunStoresTheCountsTheHistoryHasNotGot) {
  struct Case {
    const char* what;
    BaseSnapshot previous;
    std::vector<ScannedFile> files;
    std::vector<std::size_t> toStore;
    BaseSnapshot next;
    bool filesChanged;
  };
  const Case cases[] = {
      {"a base new to the history: every file",
       {},
       {File(1, 5), File(2, 0)},
       {0, 1},
       Snapshot(2, {1, 2}, {5, 0}),
       true},
      {"the same counts: nothing",
       Snapshot(2, {1, 2}, {5, 7}),
       {File(1, 5), File(2, 7)},
       {},
       Snapshot(2, {1, 2}, {5, 7}),
       false},
      {"a changed count, up or down",
       Snapshot(3, {1, 2, 3}, {5, 7, 9}),
       {File(1, 6), File(2, 7), File(3, 2)},
       {0, 2},
       Snapshot(3, {1, 2, 3}, {6, 7, 2}),
       false},
      {"a new file among the old ones",
       Snapshot(2, {1, 2}, {5, 7}),
       {File(1, 5), File(9, 1), File(2, 7)},
       {1},
       Snapshot(3, {1, 9, 2}, {5, 1, 7}),
       true},
      {"files in another order: matched by hash",
       Snapshot(2, {1, 2}, {5, 7}),
       {File(2, 8), File(1, 5)},
       {0},
       Snapshot(2, {2, 1}, {8, 5}),
       true},
      {"a file gone stays known with its count",
       Snapshot(2, {1, 2}, {5, 7}),
       {File(2, 7)},
       {},
       Snapshot(1, {2, 1}, {7, 5}),
       true},
      {"a file back with its old count: nothing",
       Snapshot(1, {2, 1}, {7, 5}),
       {File(1, 5), File(2, 7)},
       {},
       Snapshot(2, {1, 2}, {5, 7}),
       true},
      {"a file back with another count",
       Snapshot(1, {2, 1}, {7, 5}),
       {File(2, 7), File(1, 6)},
       {1},
       Snapshot(2, {2, 1}, {7, 6}),
       true},
      {"a file twice: stored once, its last record's count",
       Snapshot(2, {1, 2}, {5, 7}),
       {File(1, 9), File(2, 7), File(1, 8)},
       {2},
       Snapshot(3, {1, 2, 1}, {8, 7, 8}),
       true},
      {"every file gone", Snapshot(2, {1, 2}, {5, 7}), {}, {}, Snapshot(0, {1, 2}, {5, 7}), true},
      {"a file twice in the same order, files gone after: its last record's count",
       Repeating(Snapshot(3, {1, 2, 1, 4, 5}, {8, 7, 8, 3, 6})),
       {File(1, 2), File(2, 7), File(1, 9)},
       {2},
       Snapshot(3, {1, 2, 1, 4, 5}, {9, 7, 9, 3, 6}),
       false},
      {"a file twice in the same order, the same counts: nothing",
       Repeating(Snapshot(3, {1, 2, 1}, {8, 7, 8})),
       {File(1, 4), File(2, 7), File(1, 8)},
       {},
       Snapshot(3, {1, 2, 1}, {8, 7, 8}),
       false},
      {"the same order, a file gone that is also present (not as drvn stores): each file once",
       Repeating(Snapshot(3, {1, 2, 1, 2, 4, 4}, {8, 7, 8, 5, 3, 1})),
       {File(1, 8), File(2, 7), File(1, 8)},
       {1},
       Snapshot(3, {1, 2, 1, 4}, {8, 7, 8, 3}),
       true},
  };
  // Each case alone, and all of them one after another with the tables
  // kept from one to the next, as a run compares its bases.
  SnapshotTables tables;
  for (const bool reused : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<std::size_t> toStore;
      BaseSnapshot next;
      EXPECT_EQ(reused ? CompareWithSnapshot(c.previous, c.files, toStore, next, tables)
                       : CompareWithSnapshot(c.previous, c.files, toStore, next),
                c.filesChanged);
      EXPECT_EQ(toStore, c.toStore);
      EXPECT_EQ(next.present, c.next.present);
      EXPECT_EQ(next.hashes, c.next.hashes);
      EXPECT_EQ(next.counts, c.next.counts);
    }
  }
}

// The file with hash 1 has two records, 9 and then 8, and the last one counts. Compared record by
// record, the 9 would look like a change at every run.
TEST(BaseSnapshot, AFileTwiceIsComparedAsOneFromTheNextRunOn) {
  const std::vector<ScannedFile> files = {File(1, 9), File(2, 7), File(1, 8)};
  std::vector<std::size_t> toStore;
  BaseSnapshot first;
  CompareWithSnapshot({}, files, toStore, first);
  EXPECT_TRUE(first.repeats);
  BaseSnapshot stored;
  // The second run works from decoded bytes, as a real one would, so the repeats flag has to
  // survive storage.
  ASSERT_TRUE(DecodeSnapshot(EncodeSnapshotFiles(first), EncodeSnapshotCounts(first), stored));
  EXPECT_TRUE(stored.repeats);
  BaseSnapshot second;
  // The indexes of the first comparison are still in toStore here, so finding it empty also shows
  // that a call clears what it was given.
  CompareWithSnapshot(stored, files, toStore, second);
  EXPECT_TRUE(toStore.empty()) << "the same records again store nothing";
  CompareWithSnapshot(stored, {File(1, 3), File(2, 7), File(1, 8)}, toStore, second);
  EXPECT_TRUE(toStore.empty()) << "the first record of the two does not count";
  // Now the last record moves from 8 to 10, so its index 2 is stored, while the first record's 9
  // is still passed over.
  CompareWithSnapshot(stored, {File(1, 9), File(2, 7), File(1, 10)}, toStore, second);
  EXPECT_EQ(toStore, std::vector<std::size_t>{2});
}

}  // namespace
}  // namespace drvn
