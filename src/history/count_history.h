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
// other and a run that ends early stores nothing. The store's end writes the
// WAL into the file (a checkpoint), so that between runs the file alone
// holds every stored run. The file and its companions are held and checked
// before SQLite opens them (see history_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bbsdata/records.h"
#include "history/earlier_counts.h"
#include "history/hash_table.h"
#include "history/history_file.h"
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

// What the history tells of one stored run: the counts stored with it, by
// what they are. How many files the run read is not stored (an unchanged
// count adds no row).
struct RunSummary {
  std::int64_t run = 0;
  std::string at;             // as stored, ISO 8601
  std::int64_t newFiles = 0;  // files whose first count it stored: new to the history
  std::int64_t changed = 0;   // counts of files known before that it stored: they changed
  std::int64_t bases = 0;     // the bases those counts are in
};

// One file's counts over the stored runs, from the run that stored its
// first count on.
struct FileOverRuns {
  std::string base;      // its base's .DIR name, as stored (UTF-8)
  std::string name;      // its name, as stored
  std::int32_t day = 0;  // its upload day, NoDay for none
  struct AtRun {
    std::int64_t run = 0;
    std::string at;
    DownloadCount count = 0;  // its last stored count at or before the run
    bool stored = false;      // the run stored it (it was new or changed)
  };
  std::vector<AtRun> runs;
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
  // How a history is opened: by a run, which stores in it, or only to be
  // read (--runs, --file), which writes nothing, not even its journal mode.
  enum class Access { ReadWrite, ReadOnly };

  // Opens the database and reads its runs. A file that is not there is an
  // empty history, made when the run stores; read-only, it is refused. False
  // when it cannot be opened or read as a history (damaged, read-only for a
  // run, another program's, of a newer schema): Error() says why, in
  // SQLite's words where SQLite gave them.
  bool Open(Access access = Access::ReadWrite);
  // Whether the open looked at every page of the file, rather than finding
  // it as the user's last store left it (HistoryFiles::Receipt).
  bool CheckedWhole() const { return checkedWhole_; }
  const std::string& Error() const { return error_; }
  // Whether Open found the file there (false: an empty history, not yet made).
  bool Found() const { return found_; }
  // What Open and Store did that the sysop should hear of, though the
  // history served (a WAL a crash left, taken in; a run whose pages a
  // reader kept in the WAL), as lines for standard error; each is given
  // once.
  std::vector<std::string> TakeNotes() { return std::exchange(notes_, {}); }
  // The stored runs as Open found them, oldest first.
  const std::vector<StoredRun>& Runs() const { return runs_; }

  // Every file's last stored count at or before the run.
  bool LoadCountsAsOf(std::int64_t run, EarlierCounts& earlier);
  // A file's count at each of the runs (ascending): its last stored count
  // at or before each, 0 before its first.
  bool CountsAt(std::string_view base, std::string_view name, std::int32_t day,
                const std::vector<std::int64_t>& runs, std::vector<DownloadCount>& counts);

  // Every stored run with what it stored, oldest first, read at one moment
  // (a run stored meanwhile is in it, or not at all).
  bool RunSummaries(std::vector<RunSummary>& summaries);
  // Every file of the name (ASCII letters in any case) the history knows,
  // by base and upload day in that order, each with its counts from its
  // first stored run on; read at one moment.
  bool FileCounts(std::string_view name, std::vector<FileOverRuns>& files);

  // Stores a run at the time `at`: its row, the bases new to the history
  // and the count of every scanned file that differs from the file's last
  // stored one. scannedBases are the .DIR names the files' base numbers
  // count in (code page 437). One transaction; false (nothing stored) with
  // Error() when it fails. Once it is committed, its pages are written into
  // the file; where another process's read keeps them in the WAL, the run
  // is still stored, and a note says so.
  bool Store(std::string_view at, const std::vector<std::string>& scannedBases, const ScannedFiles& files);

 private:
  bool Fail(std::string_view what);
  // Fails with a line that names its own file.
  bool FailWith(const std::string& line);
  bool OpenDatabase(int flags);
  // The checks every open makes of a history it found: no object drvn
  // does not make, no damaged page.
  bool CheckContents();
  // The receipt of the file as SQLite now has it: its length and the hash
  // of its bytes; empty where it cannot be read.
  std::string ReceiptOfFile();
  // Sets the WAL journal, the file being known to be a history or empty.
  bool UseWal();
  bool ReadRuns();
  // LoadCountsAsOf from the bases' snapshots and the counts stored after
  // the run; served false (and nothing failed) where they cannot tell.
  bool LoadCountsFromSnapshots(std::int64_t run, EarlierCounts& earlier, bool& served);

  // Writes the WAL into the file after a store.
  void Checkpoint();

  std::string path_;
  HistoryFiles files_;
  sqlite3* db_ = nullptr;
  std::string error_;
  std::vector<std::string> notes_;
  std::vector<StoredRun> runs_;
  bool tables_ = false;  // the open found the history's tables (not an empty database)
  bool found_ = false;
  bool checkedWhole_ = false;
};

}  // namespace drvn
