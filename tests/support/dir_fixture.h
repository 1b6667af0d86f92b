// Test helpers for the most-downloaded table and the list file: .DIR and
// EXTENDED.DAT files written byte by byte (through bbs_fixture.h) into a
// scratch data directory, and a base scanned as the run driver scans it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "bbsdata/run_settings.h"
#include "listing/top_table.h"
#include "support/bbs_fixture.h"

namespace drvn::testing {

// Writes BASE.DIR into the directory from the entries, in record order.
inline void PutDirFile(const TempDir& dir, std::string_view base, const std::vector<DirEntry>& entries) {
  std::string bytes;
  for (const auto& e : entries) bytes += DirRecordBytes(e);
  WriteFile(dir / (std::string(base) + ".DIR"), bytes);
}

// Writes EXTENDED.DAT from its records, each given as its lines.
inline void PutExtendedFile(const TempDir& dir, const std::vector<std::vector<std::string>>& records,
                            bool fourLine = false) {
  std::string bytes;
  for (const auto& lines : records) bytes += ExtendedRecordBytes(lines, fourLine);
  WriteFile(dir / "EXTENDED.DAT", bytes);
}

// Opens BASE.DIR in the data directory, scans it into the table and closes it.
inline void ScanBase(const std::string& dataDir, std::string_view base, const RunSettings& settings,
                     ProgressFunction progress = nullptr) {
  ASSERT_EQ(OpenDirFile(std::string(base) + ".DIR", dataDir), 0) << base;
  ScanDirFile(settings, progress);
  CloseDirFile();
}

}  // namespace drvn::testing
