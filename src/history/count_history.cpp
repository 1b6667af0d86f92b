// The history's database through SQLite's C interface: opening and checking
// it, the counts as of an earlier run, a file's counts over runs, and the
// one write transaction of a run.
#include "history/count_history.h"

#include <utility>

#if defined(DRVN_HISTORY)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "history/base_snapshot.h"
#include "history/file_key.h"
#include "platform/civil_days.h"

namespace drvn {
namespace {

// How long a run waits for another run's write transaction.
constexpr int BusyTimeoutMs = 120000;
// The pages the WAL may hold before the run that passed them writes them
// into the database: a small board's run adds a few, read again by the
// next run's open.
constexpr int WalPages = 64;

constexpr const char* Schema =
    "CREATE TABLE runs(run INTEGER PRIMARY KEY, at TEXT NOT NULL);"
    "CREATE TABLE bases(base INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE counts(run INTEGER NOT NULL, base INTEGER NOT NULL, name TEXT NOT NULL,"
    " uploaded INTEGER NOT NULL, count INTEGER NOT NULL, PRIMARY KEY(run, base, name, uploaded))"
    " WITHOUT ROWID;"
    "CREATE TABLE base_files(base INTEGER PRIMARY KEY, files BLOB NOT NULL);"
    "CREATE TABLE base_counts(base INTEGER PRIMARY KEY, counts BLOB NOT NULL);";
// The counts with their run's time, base and upload date as text, for a
// sysop's own queries: the one view drvn makes, known by its very text.
constexpr std::string_view HistoryView =
    "CREATE VIEW history AS SELECT counts.run AS run, runs.at AS at, bases.name AS base,"
    " counts.name AS file, CASE WHEN uploaded < 0 THEN NULL ELSE date(uploaded * 86400, 'unixepoch') END"
    " AS uploaded, count FROM counts JOIN runs USING (run) JOIN bases USING (base)";
// What drvn does not make: a trigger, or a view but its own.
constexpr const char* ForeignObjects =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'"
    " OR (type = 'view' AND (name IS NOT 'history' OR sql IS NOT ?1))";

// One prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return rc_ == SQLITE_OK; }
  void Bind(int at, std::int64_t value) { sqlite3_bind_int64(statement_, at, value); }
  void Bind(int at, std::string_view text) {
    sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void BindBlob(int at, const std::vector<std::uint8_t>& bytes) {
    // An empty BLOB is still a BLOB, not NULL.
    static constexpr std::uint8_t None = 0;
    sqlite3_bind_blob(statement_, at, bytes.empty() ? &None : bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
  }
  // SQLITE_ROW, SQLITE_DONE or a failure.
  int Step() { return sqlite3_step(statement_); }
  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string_view Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text == nullptr
               ? std::string_view{}
               : std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }
  std::span<const std::uint8_t> Blob(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int rc_ = SQLITE_OK;
};

std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str()));
}

bool Exists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(Utf8Path(path), error);
  return !error && std::filesystem::exists(status);
}

std::int64_t PragmaNumber(sqlite3* db, const char* sql, int& rc) {
  Statement pragma(db, sql);
  if (!pragma.Ok()) {
    rc = sqlite3_errcode(db);
    return 0;
  }
  rc = pragma.Step();
  const std::int64_t value = rc == SQLITE_ROW ? pragma.Integer(0) : 0;
  if (rc == SQLITE_ROW) rc = SQLITE_OK;
  return value;
}

}  // namespace

CountHistory::CountHistory(std::string path) : path_(std::move(path)) {}

CountHistory::~CountHistory() { sqlite3_close(db_); }

bool CountHistory::Fail(std::string_view what) {
  error_ = path_ + ": ";
  if (!what.empty()) {
    error_ += what;
  } else if (db_ != nullptr) {
    error_ += sqlite3_errmsg(db_);
  } else {
    error_ += "cannot be opened";
  }
  return false;
}

bool CountHistory::OpenDatabase(int flags) {
  if (db_ != nullptr) return true;
  const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    Fail(db_ != nullptr ? std::string_view(sqlite3_errmsg(db_)) : std::string_view(sqlite3_errstr(rc)));
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, BusyTimeoutMs);
  // The file may come from anyone who could write where it lies: nothing in
  // it runs as the user running drvn (no function of a schema's view or
  // trigger) and no statement may write its internals.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // A run's few pages stay in the WAL until enough have gathered for a
  // checkpoint (below), so that a small board's nightly run does not wait
  // for the disk: WAL with synchronous=NORMAL may lose the last runs on a
  // power cut, never the file.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  if (sqlite3_db_readonly(db_, "main") == 1) return Fail(sqlite3_errstr(SQLITE_READONLY));
  return true;
}

bool CountHistory::UseWal() {
  // The journal mode is the file's own once set. Setting it takes the file
  // to itself for a moment, and SQLite answers "busy" at once, without its
  // busy timeout, when two runs make a new history at the same time: the
  // other run's moment is waited for here.
  std::string mode;
  for (int waited = 0;; waited += 10) {
    Statement wal(db_, "PRAGMA journal_mode=WAL");
    const int rc = wal.Ok() ? wal.Step() : SQLITE_ERROR;
    if (rc == SQLITE_ROW) {
      mode = std::string(wal.Text(0));
      break;
    }
    if ((rc & 0xFF) != SQLITE_BUSY || waited >= BusyTimeoutMs) return Fail({});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (mode != "wal") return Fail("cannot keep a WAL journal (journal mode " + mode + ")");
  if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail({});
  // The WAL is checkpointed and emptied by the run whose commit leaves more
  // than WalPages in it (see Store), not by SQLite's own count: the hook
  // takes the place of SQLite's.
  sqlite3_wal_hook(
      db_,
      [](void* full, sqlite3*, const char*, int pages) {
        *static_cast<bool*>(full) = pages > WalPages;
        return SQLITE_OK;
      },
      &walFull_);
  return true;
}

bool CountHistory::Open() {
  runs_.clear();
  if (!Exists(path_)) return true;  // made when the run stores
  if (!OpenDatabase(SQLITE_OPEN_READWRITE)) return false;
  int rc = SQLITE_OK;
  const std::int64_t version = PragmaNumber(db_, "PRAGMA user_version", rc);
  if (rc != SQLITE_OK) return Fail({});
  const std::int64_t application = PragmaNumber(db_, "PRAGMA application_id", rc);
  if (rc != SQLITE_OK) return Fail({});
  if (version == 0) {
    const std::int64_t tables = PragmaNumber(db_, "SELECT count(*) FROM sqlite_schema", rc);
    if (rc != SQLITE_OK) return Fail({});
    if (tables != 0) return Fail("not a DRVN history: it holds tables of another program");
    return UseWal();  // an empty database: the schema comes with the first run stored
  }
  if (application != ApplicationId)
    return Fail("not a DRVN history: its application id is another program's");
  if (version > SchemaVersion) {
    return Fail("a history of schema version " + std::to_string(version) + ", newer than this drvn's " +
                std::to_string(SchemaVersion) + ": refused (a newer drvn wrote it)");
  }
  // drvn makes no trigger and no view: one there was put in by another
  // program or another user, to run when drvn stores.
  {
    Statement foreign(db_, ForeignObjects);
    if (!foreign.Ok()) return Fail({});
    foreign.Bind(1, HistoryView);
    if (foreign.Step() != SQLITE_ROW) return Fail({});
    if (foreign.Integer(0) != 0)
      return Fail("not a DRVN history: it holds triggers or views that drvn does not make");
  }
  // A damaged page would be read as counts, or written over by the store:
  // every page is looked at before the history is ranked from or stored in.
  {
    Statement check(db_, "PRAGMA quick_check(1)");
    rc = check.Ok() ? check.Step() : SQLITE_ERROR;
    if (rc != SQLITE_ROW) return Fail({});
    if (const std::string_view verdict = check.Text(0); verdict != "ok")
      return Fail("damaged (" + std::string(verdict) + "): refused, the file left as it is");
  }
  // Only a file known to be a history of this schema is written to.
  return UseWal() && ReadRuns();
}

bool CountHistory::ReadRuns() {
  runs_.clear();
  Statement runs(db_, "SELECT run, at FROM runs ORDER BY run");
  if (!runs.Ok()) return Fail({});
  int rc = SQLITE_OK;
  while ((rc = runs.Step()) == SQLITE_ROW) {
    StoredRun run;
    run.run = runs.Integer(0);
    run.at = std::string(runs.Text(1));
    const std::optional<std::int32_t> day = platform::DayOfIsoTime(run.at);
    if (!day) return Fail("run " + std::to_string(run.run) + " has no time: " + run.at);
    run.day = *day;
    runs_.push_back(std::move(run));
  }
  return rc == SQLITE_DONE || Fail({});
}

bool CountHistory::LoadCountsAsOf(std::int64_t run, EarlierCounts& earlier) {
  earlier.bases.clear();
  earlier.counts.Reset(0);
  if (db_ == nullptr) return true;
  Statement bases(db_, "SELECT base, name FROM bases");
  if (!bases.Ok()) return Fail({});
  int rc = SQLITE_OK;
  while ((rc = bases.Step()) == SQLITE_ROW)
    earlier.bases.emplace(std::string(bases.Text(1)), bases.Integer(0));
  if (rc != SQLITE_DONE) return Fail({});
  // In the key's order, so run by run: a later count of a file replaces
  // its earlier one.
  Statement counts(db_, "SELECT base, name, uploaded, count FROM counts WHERE run <= ?1");
  if (!counts.Ok()) return Fail({});
  counts.Bind(1, run);
  while ((rc = counts.Step()) == SQLITE_ROW) {
    const std::uint64_t hash = FileHash(counts.Text(1), static_cast<std::int32_t>(counts.Integer(2)));
    earlier.counts.Put(BoardFileKey(counts.Integer(0), hash), static_cast<std::uint32_t>(counts.Integer(3)));
  }
  return rc == SQLITE_DONE || Fail({});
}

bool CountHistory::CountsAt(std::string_view base, std::string_view name, std::int32_t day,
                            const std::vector<std::int64_t>& runs, std::vector<DownloadCount>& counts) {
  counts.clear();
  if (db_ == nullptr || runs.empty()) {
    counts.assign(runs.size(), 0);
    return true;
  }
  Statement at(db_,
               "SELECT count FROM counts WHERE run = ?1 AND name = ?3 AND uploaded = ?4"
               " AND base = (SELECT base FROM bases WHERE name = ?2)");
  if (!at.Ok()) return Fail({});
  const auto countAt = [&](std::int64_t run, DownloadCount& count) -> int {
    at.Reset();
    at.Bind(1, run);
    at.Bind(2, base);
    at.Bind(3, name);
    at.Bind(4, day);
    const int rc = at.Step();
    if (rc == SQLITE_ROW) count = static_cast<DownloadCount>(at.Integer(0));
    return rc;
  };
  // The count as the first run found it: the last one stored at or before
  // it, looked for run by run back from it.
  DownloadCount count = 0;
  const auto first =
      std::find_if(runs_.rbegin(), runs_.rend(), [&](const StoredRun& r) { return r.run <= runs[0]; });
  for (auto r = first; r != runs_.rend(); ++r) {
    const int rc = countAt(r->run, count);
    if (rc == SQLITE_ROW) break;
    if (rc != SQLITE_DONE) return Fail({});
  }
  counts.push_back(count);
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const int rc = countAt(runs[i], count);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail({});
    counts.push_back(count);
  }
  return true;
}

bool CountHistory::Store(std::string_view at, const std::vector<std::string>& scannedBases,
                         const ScannedFiles& files) {
  // A new history (SQLite takes no WAL left beside a deleted one for it).
  if (db_ == nullptr && (!OpenDatabase(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) || !UseWal())) {
    return false;
  }
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail({});
  const auto rollBack = [this](std::string_view what) {
    Fail(what);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  // Another run may have made the schema, or changed it, since this one
  // looked.
  int rc = SQLITE_OK;
  const std::int64_t version = PragmaNumber(db_, "PRAGMA user_version", rc);
  if (rc != SQLITE_OK) return rollBack({});
  if (version == 0) {
    const std::int64_t tables = PragmaNumber(db_, "SELECT count(*) FROM sqlite_schema", rc);
    if (rc != SQLITE_OK) return rollBack({});
    if (tables != 0) return rollBack("not a DRVN history: it holds tables of another program");
    const std::string create = std::string(Schema) + std::string(HistoryView) + ";" +
                               "PRAGMA application_id=" + std::to_string(ApplicationId) +
                               ";PRAGMA user_version=" + std::to_string(SchemaVersion) + ";";
    if (sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return rollBack({});
  } else if (version > SchemaVersion) {
    return rollBack("a history of schema version " + std::to_string(version) + ", newer than this drvn's " +
                    std::to_string(SchemaVersion) + ": refused (a newer drvn wrote it)");
  }

  Statement addRun(db_, "INSERT INTO runs(at) VALUES(?1)");
  if (!addRun.Ok()) return rollBack({});
  addRun.Bind(1, at);
  if (addRun.Step() != SQLITE_DONE) return rollBack({});
  const std::int64_t run = sqlite3_last_insert_rowid(db_);

  // The scanned bases by their number in the history, new ones numbered
  // now; a base the DIR list names twice is one base.
  std::unordered_map<std::string, std::int64_t> numbers;
  {
    Statement bases(db_, "SELECT base, name FROM bases");
    if (!bases.Ok()) return rollBack({});
    while ((rc = bases.Step()) == SQLITE_ROW) numbers.emplace(std::string(bases.Text(1)), bases.Integer(0));
    if (rc != SQLITE_DONE) return rollBack({});
  }
  Statement addBase(db_, "INSERT INTO bases(name) VALUES(?1)");
  if (!addBase.Ok()) return rollBack({});
  std::vector<std::pair<std::int64_t, std::vector<std::size_t>>> byNumber;  // base, scan indexes
  std::string name;
  for (std::size_t i = 0; i < scannedBases.size(); ++i) {
    StoredName(scannedBases[i], name);
    auto found = numbers.find(name);
    if (found == numbers.end()) {
      addBase.Reset();
      addBase.Bind(1, name);
      if (addBase.Step() != SQLITE_DONE) return rollBack({});
      found = numbers.emplace(name, sqlite3_last_insert_rowid(db_)).first;
    }
    const auto same = std::find_if(byNumber.begin(), byNumber.end(),
                                   [&](const auto& entry) { return entry.first == found->second; });
    if (same == byNumber.end()) {
      byNumber.push_back({found->second, {i}});
    } else {
      same->second.push_back(i);
    }
  }
  // In the counts table's key order, so that the run's rows go on its end.
  std::sort(byNumber.begin(), byNumber.end());

  Statement filesOf(db_, "SELECT files FROM base_files WHERE base = ?1");
  Statement countsOf(db_, "SELECT counts FROM base_counts WHERE base = ?1");
  Statement addCount(db_, "INSERT INTO counts(run, base, name, uploaded, count) VALUES(?1, ?2, ?3, ?4, ?5)");
  Statement putFiles(db_, "INSERT OR REPLACE INTO base_files(base, files) VALUES(?1, ?2)");
  Statement putCounts(db_, "INSERT OR REPLACE INTO base_counts(base, counts) VALUES(?1, ?2)");
  if (!filesOf.Ok() || !countsOf.Ok() || !addCount.Ok() || !putFiles.Ok() || !putCounts.Ok())
    return rollBack({});
  BaseSnapshot previous;
  BaseSnapshot next;
  std::vector<std::size_t> toStore;
  std::vector<ScannedFile> baseFiles;
  const std::vector<ScannedFile> none;
  const std::vector<std::vector<ScannedFile>>& scanned = files.Bases();
  for (const auto& [number, scanIndexes] : byNumber) {
    const std::vector<ScannedFile>* these = &none;
    if (scanIndexes.size() == 1) {
      if (scanIndexes[0] < scanned.size()) these = &scanned[scanIndexes[0]];
    } else {
      baseFiles.clear();
      for (const std::size_t i : scanIndexes) {
        if (i < scanned.size()) baseFiles.insert(baseFiles.end(), scanned[i].begin(), scanned[i].end());
      }
      these = &baseFiles;
    }
    // The base's snapshot: none for a base new to the history.
    previous = {};
    filesOf.Reset();
    filesOf.Bind(1, number);
    countsOf.Reset();
    countsOf.Bind(1, number);
    const int filesRc = filesOf.Step();
    const int countsRc = countsOf.Step();
    if (filesRc == SQLITE_ROW && countsRc == SQLITE_ROW) {
      if (!DecodeSnapshot(filesOf.Blob(0), countsOf.Blob(0), previous)) {
        return rollBack("the snapshot of base " + std::to_string(number) + " is damaged");
      }
    } else if ((filesRc != SQLITE_ROW && filesRc != SQLITE_DONE) ||
               (countsRc != SQLITE_ROW && countsRc != SQLITE_DONE)) {
      return rollBack({});
    }
    const bool filesChanged = CompareWithSnapshot(previous, *these, toStore, next) || filesRc != SQLITE_ROW;
    std::sort(toStore.begin(), toStore.end(), [&](std::size_t a, std::size_t b) {
      const std::string_view nameA = files.NameOf((*these)[a]);
      const std::string_view nameB = files.NameOf((*these)[b]);
      return nameA != nameB ? nameA < nameB : (*these)[a].day < (*these)[b].day;
    });
    for (const std::size_t i : toStore) {
      const ScannedFile& file = (*these)[i];
      addCount.Reset();
      addCount.Bind(1, run);
      addCount.Bind(2, number);
      addCount.Bind(3, files.NameOf(file));
      addCount.Bind(4, file.day);
      addCount.Bind(5, static_cast<std::int64_t>(file.count));
      if (addCount.Step() != SQLITE_DONE) return rollBack({});
    }
    if (filesChanged) {
      putFiles.Reset();
      putFiles.Bind(1, number);
      putFiles.BindBlob(2, EncodeSnapshotFiles(next));
      if (putFiles.Step() != SQLITE_DONE) return rollBack({});
    }
    if (filesChanged) {
      putCounts.Reset();
      putCounts.Bind(1, number);
      putCounts.BindBlob(2, EncodeSnapshotCounts(next));
      if (putCounts.Step() != SQLITE_DONE) return rollBack({});
    } else if (next.counts != previous.counts) {
      // The same files: the changed counts are written where they stand,
      // so the BLOB's pages are rewritten, not replaced.
      sqlite3_blob* blob = nullptr;
      if (sqlite3_blob_open(db_, "main", "base_counts", "counts", number, 1, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return rollBack({});
      }
      for (std::size_t i = 0; i < next.counts.size(); ++i) {
        if (next.counts[i] == previous.counts[i]) continue;
        std::uint8_t bytes[4];
        EncodeSnapshotCount(next.counts[i], bytes);
        if (sqlite3_blob_write(blob, bytes, 4, static_cast<int>(SnapshotCountOffset(i))) != SQLITE_OK) {
          sqlite3_blob_close(blob);
          return rollBack({});
        }
      }
      if (sqlite3_blob_close(blob) != SQLITE_OK) return rollBack({});
    }
  }
  // No statement may hold a read open past the commit, or the checkpoint
  // below could not empty the WAL.
  filesOf.Reset();
  countsOf.Reset();
  walFull_ = false;
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return rollBack({});
  // The run is stored; a checkpoint that cannot be made now is made by a
  // later run.
  if (walFull_) sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  return true;
}

}  // namespace drvn

#else  // a build without SQLite: no --history

namespace drvn {

CountHistory::CountHistory(std::string path) : path_(std::move(path)) {}
CountHistory::~CountHistory() = default;
bool CountHistory::Fail(std::string_view what) {
  error_ = path_ + ": " + std::string(what);
  return false;
}
bool CountHistory::OpenDatabase(int) { return Fail("this drvn was built without SQLite"); }
bool CountHistory::UseWal() { return OpenDatabase(0); }
bool CountHistory::Open() { return OpenDatabase(0); }
bool CountHistory::ReadRuns() { return OpenDatabase(0); }
bool CountHistory::LoadCountsAsOf(std::int64_t, EarlierCounts&) { return OpenDatabase(0); }
bool CountHistory::CountsAt(std::string_view, std::string_view, std::int32_t,
                            const std::vector<std::int64_t>&, std::vector<DownloadCount>&) {
  return OpenDatabase(0);
}
bool CountHistory::Store(std::string_view, const std::vector<std::string>&, const ScannedFiles&) {
  return OpenDatabase(0);
}

}  // namespace drvn

#endif
