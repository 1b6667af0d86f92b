// Test helpers for the most-downloaded table and the list file: .DIR and
// EXTENDED.DAT files put byte by byte (through bbs_fixture.h) into a data
// directory of a disk in memory, and a base scanned as the run driver scans it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "bbsdata/run_settings.h"
#include "listing/top_table.h"
#include "platform/dos_name.h"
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

// Opens BASE.DIR in the data directory (a DOS name), scans it into the table
// and closes it; then the extended lines of the entries that stand in the
// table are read, as the run reads them after its last base.
inline void ScanBase(const platform::DosFiles& files, std::string_view dataDir, std::string_view base,
                     TopTable& table, ExtendedFile& extendedFile, const RunSettings& settings,
                     ScanProgress* progress = nullptr) {
  DirFile dirFile;
  ASSERT_EQ(OpenDirFile(dirFile, files, std::string(base) + ".DIR", dataDir).code, 0) << base;
  table.SetScannedBase(base);
  ScanDirFile(dirFile, table, extendedFile, settings, progress);
  CloseDirFile(dirFile);
  ReadPendingExtended(table, extendedFile, settings);
}

}  // namespace drvn::testing
