// A WAL read as SQLite's recovery reads it, before SQLite does: what it
// would take in, and whether it would drop committed runs. The WALs are
// SQLite's own, spoiled here byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "history/history_file.h"
#include "support/bbs_fixture.h"
#include "support/sqlite_query.h"

namespace drvn {
namespace {

using testing::Query;
using testing::QueryKeepingWal;
using testing::ReadFile;
using testing::TempDir;

constexpr std::size_t HeaderSize = 32;
constexpr std::size_t FrameSize = 24 + 4096;  // SQLite's default page size

std::size_t FrameAt(std::size_t frame) { return HeaderSize + frame * FrameSize; }

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// Five commits: four of one frame each, then one of a row large enough for
// overflow pages, whose commit frame comes last of several.
std::string FiveCommits(const TempDir& dir) {
  const std::string db = dir / "wal.db";
  EXPECT_EQ(Query(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x)"), "wal\n");
  EXPECT_EQ(
      QueryKeepingWal(db, {"INSERT INTO t VALUES(1)", "INSERT INTO t VALUES(2)", "INSERT INTO t VALUES(3)",
                           "INSERT INTO t VALUES(4)", "INSERT INTO t VALUES(zeroblob(10000))"}),
      "");
  return ReadFile(db + "-wal");
}

TEST(WalReport, WhatSQLiteWouldTakeInAndWhatItWouldDrop) {
  TempDir dir;
  const std::string wal = FiveCommits(dir);
  ASSERT_EQ((wal.size() - HeaderSize) % FrameSize, 0u) << "whole frames of 4096-byte pages";
  const std::int64_t frames = static_cast<std::int64_t>((wal.size() - HeaderSize) / FrameSize);
  ASSERT_GE(frames, 7) << "four frames, then the large row's pages";
  struct Case {
    const char* what;
    std::string bytes;
    WalReport::State state;
    std::int64_t committed;
    std::string damage;  // the start of the words, with Damaged
  };
  const auto spoiled = [&](std::size_t at) {
    std::string bytes = wal;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    return bytes;
  };
  // A copy of the last frame after it, its commit mark cleared: a frame of
  // this WAL that does not check out, with nothing committed after it.
  std::string unfinished = wal + wal.substr(FrameAt(static_cast<std::size_t>(frames - 1)), FrameSize);
  PutBigEndian(unfinished, FrameAt(static_cast<std::size_t>(frames)) + 4, 0);
  // The same, with other salts: a commit frame of an earlier generation.
  std::string earlier = wal + wal.substr(FrameAt(static_cast<std::size_t>(frames - 1)), FrameSize);
  PutBigEndian(earlier, FrameAt(static_cast<std::size_t>(frames)) + 8, 0x12345678);
  const Case cases[] = {
      {"as SQLite left it", wal, WalReport::State::Committed, frames, ""},
      {"no bytes", "", WalReport::State::Empty, 0, ""},
      {"its header alone", wal.substr(0, HeaderSize), WalReport::State::Empty, 0, ""},
      {"a frame cut short at its end", wal + wal.substr(FrameAt(0), FrameSize / 2),
       WalReport::State::Committed, frames, ""},
      {"an unfinished transaction after the last commit", unfinished, WalReport::State::Committed, frames,
       ""},
      {"a frame of an earlier generation after the last", earlier, WalReport::State::Committed, frames, ""},
      {"a page of the first commit damaged", spoiled(FrameAt(0) + 24 + 100), WalReport::State::Damaged, 0,
       "frame 1 of its " + std::to_string(frames) + " is damaged"},
      {"a commit frame's page number damaged", spoiled(FrameAt(2) + 3), WalReport::State::Damaged, 2,
       "frame 3 of its"},
      {"a page inside the last transaction damaged", spoiled(FrameAt(4) + 24 + 4000),
       WalReport::State::Damaged, 4, "frame 5 of its"},
      {"the last commit frame damaged", spoiled(FrameAt(static_cast<std::size_t>(frames - 1)) + 24 + 7),
       WalReport::State::Damaged, 4, "frame " + std::to_string(frames) + " of its"},
      {"its header's salt damaged", spoiled(17), WalReport::State::Damaged, 0, "its header is damaged"},
      {"its header's page size damaged", spoiled(10), WalReport::State::Damaged, 0, "its header is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WalReport report = InspectWal(c.bytes);
    EXPECT_EQ(report.state, c.state);
    EXPECT_EQ(report.committed, c.committed);
    EXPECT_EQ(report.damage.substr(0, c.damage.size()), c.damage) << report.damage;
  }
}

}  // namespace
}  // namespace drvn
