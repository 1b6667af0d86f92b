// Test helpers for the board's scan, the list model and the list file: .DIR
// and EXTENDED.DAT files put byte by byte (through bbs_fixture.h) into a
// data directory of a disk in memory, a board over that directory, and a
// base scanned through the board's own ScanBase, as a run scans it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/records.h"
#include "listing/top_table.h"
#include "support/bbs_fixture.h"
#include "support/memory_disk.h"

namespace drvn::testing {

// Puts BASE.DIR into the host directory from the entries, in record order.
inline void PutDirFile(MemoryDisk& disk, std::string_view directory, std::string_view base,
                       const std::vector<DirEntry>& entries) {
  std::string bytes;
  for (const auto& e : entries) bytes += DirRecordBytes(e);
  disk.Put(std::string(directory) + "/" + std::string(base) + ".DIR", bytes);
}

// Puts EXTENDED.DAT into the host directory from its records, each given as
// its lines.
inline void PutExtendedFile(MemoryDisk& disk, std::string_view directory,
                            const std::vector<std::vector<std::string>>& records, bool fourLine = false) {
  std::string bytes;
  for (const auto& lines : records) bytes += ExtendedRecordBytes(lines, fourLine);
  disk.Put(std::string(directory) + "/EXTENDED.DAT", bytes);
}

// The configuration a board over a data directory (a DOS name) needs, as if
// read from a RENEGADE.DAT of the layout.
inline BbsConfigRecord DataDirConfig(std::string_view dataDir, BbsLayout layout = BbsLayout::Dos1996) {
  BbsConfigRecord config;
  config.dataDir = dataDir;
  config.layout = layout;
  return config;
}

// Scans BASE.DIR of the board into the table, as the run driver does.
inline void ScanBase(Board& board, std::string_view base, TopTable& table, ScanProgress* progress = nullptr) {
  ASSERT_EQ(board.ScanBase(base, table, progress).code, 0) << base;
}

}  // namespace drvn::testing
