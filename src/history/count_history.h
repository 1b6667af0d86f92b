// The history of download counts: an SQLite database that each run with
// --history adds to, so that later runs can rank files by the downloads
// they gained. The schema (the README describes it for the sqlite3 shell):
//
//   runs(run, at)                  one row a stored run: its number, 1 up,
//                                  and its local time, ISO 8601
//   bases(base, name)              one row a base: its number and .DIR name
//   counts(run, base, name, uploaded, count)
//                                  a file's download count as of a run,
//                                  stored only where it differs from the
//                                  file's last stored count; key: all but
//                                  count. uploaded: days since 1970-01-01,
//                                  -1 for none
//   base_files(base, files), base_counts(base, counts)
//                                  the runs' own summary of each base as
//                                  last read (see base_snapshot.h)
//
// PRAGMA user_version holds the schema's version; application_id marks the
// file as DRVN's. A run reads what it needs before its scan in a read
// transaction of its own and stores everything in one write transaction at
// its end (WAL journal, a busy timeout), so two runs at once wait for each
// other and a run that ends early stores nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bbsdata/records.h"
#include "history/hash_table.h"
#include "history/scanned_files.h"

struct sqlite3;

namespace drvn {

// Whether this build keeps a history (it was built with SQLite).
constexpr bool HistoryAvailable() {
#if defined(DRVN_HISTORY)
  return true;
#else
  return false;
#endif
}

struct StoredRun {
  std::int64_t run = 0;
  std::string at;        // ISO 8601, local time with its offset from UTC
  std::int32_t day = 0;  // at's local day, in days since 1970-01-01
};

// What a run that ranks by gains needs of the history: every file's count
// as of the earlier run, by BoardFileKey, and the history's base numbers.
struct EarlierCounts {
  HashTable counts;
  std::unordered_map<std::string, std::int64_t> bases;  // by UTF-8 .DIR name
};

class CountHistory {
 public:
  static constexpr int SchemaVersion = 1;
  // "DRVN" in ASCII, the file's application id.
  static constexpr std::int32_t ApplicationId = 0x4452564E;

  explicit CountHistory(std::string path);
  ~CountHistory();
  CountHistory(const CountHistory&) = delete;
  CountHistory& operator=(const CountHistory&) = delete;

  const std::string& Path() const { return path_; }
  // Opens the database and reads its runs. A file that is not there is an
  // empty history, made when the run stores. False when it cannot be opened
  // or read as a history (damaged, read-only, another program's, of a newer
  // schema): Error() says why, in SQLite's words where SQLite gave them.
  bool Open();
  const std::string& Error() const { return error_; }
  // The stored runs as Open found them, oldest first.
  const std::vector<StoredRun>& Runs() const { return runs_; }

  // Every file's last stored count at or before the run.
  bool LoadCountsAsOf(std::int64_t run, EarlierCounts& earlier);
  // A file's count at each of the runs (ascending): its last stored count
  // at or before each, 0 before its first.
  bool CountsAt(std::string_view base, std::string_view name, std::int32_t day,
                const std::vector<std::int64_t>& runs, std::vector<DownloadCount>& counts);

  // Stores a run at the time `at`: its row, the bases new to the history
  // and the count of every scanned file that differs from the file's last
  // stored one. scannedBases are the .DIR names the files' base numbers
  // count in (code page 437). One transaction; false (nothing stored) with
  // Error() when it fails.
  bool Store(std::string_view at, const std::vector<std::string>& scannedBases, const ScannedFiles& files);

 private:
  bool Fail(std::string_view what);
  bool OpenDatabase(int flags);
  // Sets the WAL journal, the file being known to be a history or empty.
  bool UseWal();
  bool ReadRuns();

  std::string path_;
  sqlite3* db_ = nullptr;
  std::string error_;
  std::vector<StoredRun> runs_;
  bool walFull_ = false;  // the last commit left more pages in the WAL than a run should read
};

}  // namespace drvn
