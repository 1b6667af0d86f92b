// The history's database through SQLite's C interface: opening and checking
// it, the counts as of an earlier run, a file's counts over runs, and the
// one write transaction of a run.
#include "history/count_history.h"

#include <utility>

#if defined(DRVN_HISTORY)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>
#include <thread>
#include <tuple>
#include <unordered_set>

#include "history/base_snapshot.h"
#include "history/content_hash.h"
#include "history/file_key.h"
#include "values/civil_days.h"

namespace drvn {
namespace {

// How long a run waits for another run's write transaction.
constexpr int BusyTimeoutMs = 120000;
// How long the checkpoint at a store's end waits for a reader of an older
// snapshot, or another run's write, before it leaves the rest to a later
// run's.
constexpr int CheckpointWaitMs = 2000;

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
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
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

// What a database is by its schema version, its tables and its application
// id: one without a schema yet (an empty database), a history of a schema
// this drvn reads, or neither.
enum class SchemaFound { None, History, Refused };

// The check of every open and of every store, which another run may have
// made the schema for or changed it since this one looked. On Refused, why
// says why: empty for SQLite's own words.
SchemaFound CheckSchema(sqlite3* db, std::string& why) {
  int rc = SQLITE_OK;
  const std::int64_t version = PragmaNumber(db, "PRAGMA user_version", rc);
  if (rc != SQLITE_OK) return SchemaFound::Refused;
  if (version == 0) {
    const std::int64_t tables = PragmaNumber(db, "SELECT count(*) FROM sqlite_schema", rc);
    if (rc != SQLITE_OK) return SchemaFound::Refused;
    if (tables == 0) return SchemaFound::None;
    why = "not a DRVN history: it holds tables of another program";
    return SchemaFound::Refused;
  }
  const std::int64_t application = PragmaNumber(db, "PRAGMA application_id", rc);
  if (rc != SQLITE_OK) return SchemaFound::Refused;
  if (application != CountHistory::ApplicationId) {
    why = "not a DRVN history: its application id is another program's";
    return SchemaFound::Refused;
  }
  if (version > CountHistory::SchemaVersion) {
    why = "a history of schema version " + std::to_string(version) + ", newer than this drvn's " +
          std::to_string(CountHistory::SchemaVersion) + ": refused (a newer drvn wrote it)";
    return SchemaFound::Refused;
  }
  return SchemaFound::History;
}

// The file's own handle, as SQLite holds it: reading or syncing through
// it opens no second descriptor of the file, which, once closed, would
// take SQLite's locks on the file away with it. op: SQLITE_FCNTL_FILE_POINTER
// for the database, SQLITE_FCNTL_JOURNAL_POINTER for its WAL.
sqlite3_file* HandleOf(sqlite3* db, int op) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", op, &file) != SQLITE_OK || file == nullptr ||
      file->pMethods == nullptr)
    return nullptr;
  return file;
}

// Puts the file's pages on the disk (the WAL's first, its directory's entry
// too, as SQLite's own sync of it would).
bool SyncThrough(sqlite3* db, int op) {
  sqlite3_file* file = HandleOf(db, op);
  return file != nullptr && file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

}  // namespace

CountHistory::CountHistory(std::string path) : path_(std::move(path)), files_(path_) {}

// The connection goes before the files it was opened through (files_ is
// released after the body).
CountHistory::~CountHistory() { sqlite3_close(db_); }

bool CountHistory::Fail(std::string_view what) {
  error_ = path_ + ": ";
  if (!what.empty()) {
    error_ += what;
  } else if (db_ != nullptr) {
    error_ += sqlite3_errmsg(db_);
    // A lock SQLite could not take (its busy timeout out, or its protocol's
    // retries spent): held by another run, or by a reader of the files,
    // named where the host tells who.
    const int code = sqlite3_errcode(db_) & 0xFF;
    if (code == SQLITE_BUSY || code == SQLITE_PROTOCOL || code == SQLITE_LOCKED) {
      const std::string holders = files_.LockHolders();
      error_ += holders.empty()
                    ? ": another process (another run, or a reader of the history) holds its locks"
                    : ": another process holds its locks: " + holders;
      error_ += "; every run stored before is intact";
    }
  } else {
    error_ += "cannot be opened";
  }
  return false;
}

bool CountHistory::FailWith(const std::string& line) {
  error_ = line;
  return false;
}

bool CountHistory::OpenDatabase(int flags) {
  if (db_ != nullptr) return true;
  // The name SQLite is given is the held directory's (history_file.h); a
  // link found there now was put there since, and is not followed.
  const int rc = sqlite3_open_v2(files_.SqliteName().c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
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
  // The WAL is written into the file by the store's own checkpoint (see
  // Checkpoint), not by SQLite's count of pages or at the close; the WAL
  // file stays, empty, with its -shm, so that a reader of the history finds
  // them there and no other user's file can be put in their place.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  if ((flags & SQLITE_OPEN_READWRITE) != 0 && sqlite3_db_readonly(db_, "main") == 1)
    return Fail(sqlite3_errstr(SQLITE_READONLY));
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
  // SQLite puts nothing on the disk by itself: the store's checkpoint
  // does, a file at a time (Checkpoint), where SQLite would sync the WAL's
  // header and then the WAL and the file once more each.
  if (sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail({});
  sqlite3_wal_autocheckpoint(db_, 0);
  return true;
}

bool CountHistory::Open(Access access) {
  runs_.clear();
  tables_ = false;
  found_ = false;
  const bool readOnly = access == Access::ReadOnly;
  if (!files_.Prepare()) return FailWith(files_.Error());
  if (!files_.DatabaseExists()) {
    // Made when the run stores; one only read is looked for where it is.
    return !readOnly || Fail("no history there: no run with --history has stored one yet");
  }
  found_ = true;
  if (!files_.InspectWalBeforeOpen(/*stores=*/!readOnly, notes_)) return FailWith(files_.Error());
  if (!OpenDatabase(readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)) return false;
  std::string why;
  switch (CheckSchema(db_, why)) {
    case SchemaFound::Refused:
      return Fail(why);
    case SchemaFound::None:
      // An empty database: the schema comes with the first run stored.
      return readOnly || UseWal();
    case SchemaFound::History:
      tables_ = true;
      break;
  }
  if (!CheckContents()) return false;
  // Only a file known to be a history of this schema is written to.
  return (readOnly || UseWal()) && ReadRuns();
}

bool CountHistory::CheckContents() {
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
  // every page is looked at before the history is ranked from or stored in,
  // unless the file is as the user's last store left it (its receipt, told
  // under a read that keeps any checkpoint from changing the file meanwhile).
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail({});
  bool asChecked = false;
  {
    Statement read(db_, "SELECT count(*) FROM runs");
    if (read.Ok() && read.Step() == SQLITE_ROW && files_.WalEmpty()) {
      const std::string receipt = files_.Receipt();
      asChecked = !receipt.empty() && receipt == ReceiptOfFile();
    }
  }
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  checkedWhole_ = !asChecked;
  if (asChecked) return true;
  Statement check(db_, "PRAGMA quick_check(1)");
  const int rc = check.Ok() ? check.Step() : SQLITE_ERROR;
  if (rc != SQLITE_ROW) return Fail({});
  if (const std::string_view verdict = check.Text(0); verdict != "ok")
    return Fail("damaged (" + std::string(verdict) + "): refused, the file left as it is");
  return true;
}

std::string CountHistory::ReceiptOfFile() {
  sqlite3_file* file = HandleOf(db_, SQLITE_FCNTL_FILE_POINTER);
  sqlite3_int64 size = 0;
  if (file == nullptr || file->pMethods->xFileSize(file, &size) != SQLITE_OK) return {};
  ContentHash hash;
  unsigned char chunk[64 * 1024];
  for (sqlite3_int64 at = 0; at < size;) {
    const int length = static_cast<int>(std::min<sqlite3_int64>(sizeof chunk, size - at));
    if (file->pMethods->xRead(file, chunk, length, at) != SQLITE_OK) return {};
    hash.Add(std::span<const unsigned char>(chunk, static_cast<std::size_t>(length)));
    at += length;
  }
  // Of one length whatever the file's, so that the receipt is written over
  // in place.
  char line[64];
  std::snprintf(line, sizeof line, "%020llu %016llx\n", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(hash.Finish()));
  return std::string("drvn history checked\n") + line;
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
  earlier.counts.clear();
  if (db_ == nullptr) return true;
  // One read transaction: the bases, their snapshots and the counts stored
  // after the run as of one moment, though another run stores meanwhile.
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail({});
  const auto end = [this](bool ok) {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return ok;
  };
  int rc = SQLITE_OK;
  {
    Statement bases(db_, "SELECT base, name FROM bases");
    if (!bases.Ok()) return end(Fail({}));
    while ((rc = bases.Step()) == SQLITE_ROW)
      earlier.bases.emplace(std::string(bases.Text(1)), bases.Integer(0));
    if (rc != SQLITE_DONE) return end(Fail({}));
  }
  bool served = false;
  if (!LoadCountsFromSnapshots(run, earlier, served)) return end(false);
  if (served) return end(true);
  earlier.counts.clear();
  // In the key's order, so run by run: a later count of a file replaces
  // its earlier one.
  Statement counts(db_, "SELECT base, name, uploaded, count FROM counts WHERE run <= ?1");
  if (!counts.Ok()) return end(Fail({}));
  counts.Bind(1, run);
  while ((rc = counts.Step()) == SQLITE_ROW) {
    const std::uint64_t hash = FileHash(counts.Text(1), static_cast<std::int32_t>(counts.Integer(2)));
    earlier.counts[counts.Integer(0)].Put(hash, static_cast<std::uint32_t>(counts.Integer(3)));
  }
  return end(rc == SQLITE_DONE || Fail({}));
}

bool CountHistory::LoadCountsFromSnapshots(std::int64_t run, EarlierCounts& earlier, bool& served) {
  served = false;
  // Each base's snapshot holds every file the history has of it with its
  // last stored count: the counts as of the newest run. A file stored
  // after the run counted from has its last count at or before that run
  // instead, or none.
  struct Changed {
    std::int64_t base = 0;
    std::string name;
    std::int32_t day = 0;
    std::uint64_t hash = 0;
    DownloadCount latest = 0;
    std::uint32_t then = HashTable::None;
    bool thenKnown = false;  // then is the count stored with the run itself
    bool met = false;        // found in its base's snapshot
  };
  std::vector<Changed> changed;
  {
    // With each row its file's row of the run itself, if any: most files
    // changed since had a count stored with it, found here in the same walk
    // of the key rather than each looked up on its own.
    Statement after(db_,
                    "SELECT a.base, a.name, a.uploaded, a.count, b.count FROM counts a"
                    " LEFT JOIN counts b ON b.run = ?1 AND b.base = a.base AND b.name = a.name"
                    " AND b.uploaded = a.uploaded"
                    " WHERE a.run > ?1 ORDER BY a.run, a.base, a.name, a.uploaded");
    if (!after.Ok()) return Fail({});
    after.Bind(1, run);
    // In the key's order, so run by run: a file's last row is its latest.
    HashTable byKey;
    int rc = SQLITE_OK;
    while ((rc = after.Step()) == SQLITE_ROW) {
      const std::int64_t base = after.Integer(0);
      const std::string_view name = after.Text(1);
      const auto day = static_cast<std::int32_t>(after.Integer(2));
      const std::uint64_t hash = FileHash(name, day);
      const auto latest = static_cast<DownloadCount>(after.Integer(3));
      const std::uint64_t key = BoardFileKey(base, hash);
      if (const std::uint32_t k = byKey.Get(key); k != HashTable::None) {
        Changed& file = changed[k];
        // Two files of one key: the counts table serves.
        if (file.base != base || file.day != day || file.name != name) return true;
        file.latest = latest;
        continue;
      }
      byKey.Put(key, static_cast<std::uint32_t>(changed.size()));
      changed.push_back({base, std::string(name), day, hash, latest, HashTable::None, false, false});
      if (!after.IsNull(4)) {
        changed.back().then = static_cast<std::uint32_t>(after.Integer(4));
        changed.back().thenKnown = true;
      }
    }
    if (rc != SQLITE_DONE) return Fail({});
  }
  // Each changed file's last count at or before the run, where the run
  // itself stored none: looked for run by run back from the one before it.
  // A file new since then is looked for in every run: past a bound,
  // reading the counts table whole is the quicker.
  constexpr std::size_t MostLookups = 100000;
  std::size_t lookups = 0;
  if (!changed.empty()) {
    Statement at(db_,
                 "SELECT count FROM counts WHERE run = ?1 AND base = ?2 AND name = ?3 AND uploaded = ?4");
    if (!at.Ok()) return Fail({});
    for (Changed& file : changed) {
      if (file.thenKnown) continue;
      for (auto r = runs_.rbegin(); r != runs_.rend(); ++r) {
        if (r->run >= run) continue;
        if (++lookups > MostLookups) return true;
        at.Reset();
        at.Bind(1, r->run);
        at.Bind(2, file.base);
        at.Bind(3, file.name);
        at.Bind(4, static_cast<std::int64_t>(file.day));
        const int rc = at.Step();
        if (rc == SQLITE_ROW) {
          file.then = static_cast<std::uint32_t>(at.Integer(0));
          break;
        }
        if (rc != SQLITE_DONE) return Fail({});
      }
    }
  }
  std::sort(changed.begin(), changed.end(),
            [](const Changed& a, const Changed& b) { return a.base < b.base; });

  Statement snapshots(
      db_, "SELECT base, files, counts FROM base_files JOIN base_counts USING (base) ORDER BY base");
  if (!snapshots.Ok()) return Fail({});
  std::unordered_set<std::int64_t> numbers;
  for (const auto& named : earlier.bases) numbers.insert(named.second);
  BaseSnapshot snapshot;
  HashTable places;
  std::size_t found = 0;
  auto next = changed.begin();
  int rc = SQLITE_OK;
  while ((rc = snapshots.Step()) == SQLITE_ROW) {
    const std::int64_t base = snapshots.Integer(0);
    // A snapshot that cannot be read, one without its base, or a count
    // stored of a base without one: the counts table serves.
    if (!DecodeSnapshot(snapshots.Blob(1), snapshots.Blob(2), snapshot) || numbers.count(base) == 0 ||
        (next != changed.end() && next->base < base))
      return true;
    ++found;
    std::vector<std::uint32_t> counts = std::move(snapshot.counts);
    if (next != changed.end() && next->base == base) {
      // The base's changed files by hash, few beside its files: a table
      // mostly empty, so that a file not among them is told at its first slot.
      const auto first = next;
      while (next != changed.end() && next->base == base) ++next;
      places.Reset(std::max<std::size_t>(64, 16 * static_cast<std::size_t>(next - first)));
      for (auto file = first; file != next; ++file)
        places.Put(file->hash, static_cast<std::uint32_t>(file - changed.begin()));
      std::size_t met = 0;
      for (std::size_t i = 0; i < snapshot.hashes.size(); ++i) {
        const std::uint32_t k = places.Get(snapshot.hashes[i]);
        if (k == HashTable::None) continue;
        Changed& file = changed[k];
        // The snapshot holds the file's latest count, or it is not the
        // history's own summary of the base.
        if (counts[i] != file.latest) return true;
        if (!file.met) {
          file.met = true;
          ++met;
        }
        counts[i] = file.then;
      }
      if (met != static_cast<std::size_t>(next - first)) return true;
    }
    earlier.counts[base].SetInOrder(std::move(snapshot.hashes), std::move(counts));
  }
  if (rc != SQLITE_DONE) return Fail({});
  if (next != changed.end() || found != earlier.bases.size()) return true;
  served = true;
  return true;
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

bool CountHistory::RunSummaries(std::vector<RunSummary>& summaries) {
  summaries.clear();
  if (db_ == nullptr || !tables_) return true;
  // One statement, so one snapshot. A file's first count is the row of the
  // least run of its key; the counts' key begins with the run, so a run's
  // own rows are looked up, not scanned for.
  Statement runs(db_,
                 "SELECT runs.run, runs.at, coalesce(firsts.files, 0),"
                 " (SELECT count(*) FROM counts WHERE counts.run = runs.run),"
                 " (SELECT count(DISTINCT base) FROM counts WHERE counts.run = runs.run)"
                 " FROM runs LEFT JOIN (SELECT run, count(*) AS files FROM"
                 " (SELECT min(run) AS run FROM counts GROUP BY base, name, uploaded) GROUP BY run) AS firsts"
                 " USING (run) ORDER BY runs.run");
  if (!runs.Ok()) return Fail({});
  int rc = SQLITE_OK;
  while ((rc = runs.Step()) == SQLITE_ROW) {
    RunSummary summary;
    summary.run = runs.Integer(0);
    summary.at = std::string(runs.Text(1));
    summary.newFiles = runs.Integer(2);
    summary.changed = runs.Integer(3) - summary.newFiles;
    summary.bases = runs.Integer(4);
    summaries.push_back(std::move(summary));
  }
  return rc == SQLITE_DONE || Fail({});
}

bool CountHistory::FileCounts(std::string_view name, std::vector<FileOverRuns>& files) {
  files.clear();
  if (db_ == nullptr || !tables_) return true;
  // The runs and the counts of one snapshot: a run stored meanwhile is in
  // both or in neither.
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail({});
  const auto end = [this](bool ok) {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return ok;
  };
  if (!ReadRuns()) return end(false);
  Statement counts(db_,
                   "SELECT bases.name, counts.name, counts.uploaded, counts.run, counts.count"
                   " FROM counts JOIN bases USING (base) WHERE counts.name = ?1 COLLATE NOCASE"
                   " ORDER BY bases.name, counts.name, counts.uploaded, counts.run");
  if (!counts.Ok()) return end(Fail({}));
  counts.Bind(1, name);
  // Each file's stored counts, in run order, then filled in over the runs
  // from its first on.
  struct Stored {
    std::int64_t run;
    DownloadCount count;
  };
  std::vector<std::vector<Stored>> stored;
  int rc = SQLITE_OK;
  while ((rc = counts.Step()) == SQLITE_ROW) {
    const std::string_view base = counts.Text(0);
    const std::string_view file = counts.Text(1);
    const auto day = static_cast<std::int32_t>(counts.Integer(2));
    if (files.empty() || files.back().base != base || files.back().name != file || files.back().day != day) {
      files.push_back({std::string(base), std::string(file), day, {}});
      stored.emplace_back();
    }
    stored.back().push_back({counts.Integer(3), static_cast<DownloadCount>(counts.Integer(4))});
  }
  if (rc != SQLITE_DONE) return end(Fail({}));
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::vector<Stored>& rows = stored[f];
    std::size_t next = 0;
    DownloadCount count = 0;
    for (const StoredRun& run : runs_) {
      if (run.run < rows.front().run) continue;
      bool here = false;
      while (next < rows.size() && rows[next].run <= run.run) {
        here = rows[next].run == run.run;
        count = rows[next++].count;
      }
      files[f].runs.push_back({run.run, run.at, count, here});
    }
  }
  return end(true);
}

namespace {

// The steps of a run's one write transaction, in order: the schema where
// the database has none yet, the run's row, the scanned bases' numbers,
// then each base's changed counts and its snapshot. Each is false when it
// fails, and Why() then says why, in SQLite's words as it failed where
// SQLite gave them.
class RunWriter {
 public:
  explicit RunWriter(sqlite3* db) : db_(db) {}
  const std::string& Why() const { return why_; }

  // The schema as the open found it, or made now in an empty database.
  bool CheckOrMakeSchema();
  bool AddRun(std::string_view at);
  // The scanned bases by their number in the history, new ones numbered
  // now; a base the DIR list names twice is one base.
  bool NumberBases(const std::vector<std::string>& scannedBases);
  // Each base's changed counts and its next snapshot. The statements are
  // done with when it returns: none may hold a read open past the commit.
  bool StoreBases(const ScannedFiles& files);

 private:
  // A base by its number in the history, with the scan's bases that are it.
  struct NumberedBase {
    std::int64_t number = 0;
    std::vector<std::size_t> scanIndexes;
    friend bool operator<(const NumberedBase& a, const NumberedBase& b) {
      return std::tie(a.number, a.scanIndexes) < std::tie(b.number, b.scanIndexes);
    }
  };
  // What stores a base, prepared once for all of them.
  struct BaseStatements {
    explicit BaseStatements(sqlite3* db)
        : filesOf(db, "SELECT files FROM base_files WHERE base = ?1"),
          countsOf(db, "SELECT counts FROM base_counts WHERE base = ?1"),
          addCount(db, "INSERT INTO counts(run, base, name, uploaded, count) VALUES(?1, ?2, ?3, ?4, ?5)"),
          putFiles(db, "INSERT OR REPLACE INTO base_files(base, files) VALUES(?1, ?2)"),
          putCounts(db, "INSERT OR REPLACE INTO base_counts(base, counts) VALUES(?1, ?2)") {}
    bool Ok() const {
      return filesOf.Ok() && countsOf.Ok() && addCount.Ok() && putFiles.Ok() && putCounts.Ok();
    }
    Statement filesOf;
    Statement countsOf;
    Statement addCount;
    Statement putFiles;
    Statement putCounts;
  };

  bool Failed(std::string_view what = {}) {
    why_ = what.empty() ? std::string(sqlite3_errmsg(db_)) : std::string(what);
    return false;
  }
  // The run's files of a base: those of its one scanned base, or of each
  // scanned base that is it, in scan order.
  const std::vector<ScannedFile>& FilesOf(const NumberedBase& base, const ScannedFiles& files);
  // The base's last snapshot into previous_, none for a base new to the
  // history; found: whether it had one.
  bool ReadSnapshot(std::int64_t number, BaseStatements& statements, bool& found);
  // The counts CompareWithSnapshot left in toStore_, in the counts table's
  // key order.
  bool AddCounts(std::int64_t number, const std::vector<ScannedFile>& these, const ScannedFiles& files,
                 Statement& addCount);
  // next_ as the base's snapshot: both BLOBs anew when its files changed,
  // else its changed counts written where they stand.
  bool WriteSnapshot(std::int64_t number, bool filesChanged, BaseStatements& statements);

  sqlite3* db_;
  std::string why_;
  std::int64_t run_ = 0;
  std::vector<NumberedBase> bases_;
  // Reused from base to base.
  BaseSnapshot previous_;
  BaseSnapshot next_;
  std::vector<std::size_t> toStore_;
  std::vector<ScannedFile> baseFiles_;
  SnapshotTables tables_;
};

bool RunWriter::CheckOrMakeSchema() {
  std::string why;
  switch (CheckSchema(db_, why)) {
    case SchemaFound::Refused:
      return Failed(why);
    case SchemaFound::History:
      return true;
    case SchemaFound::None:
      break;
  }
  const std::string create = std::string(Schema) + std::string(HistoryView) + ";" +
                             "PRAGMA application_id=" + std::to_string(CountHistory::ApplicationId) +
                             ";PRAGMA user_version=" + std::to_string(CountHistory::SchemaVersion) + ";";
  return sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || Failed();
}

bool RunWriter::AddRun(std::string_view at) {
  Statement addRun(db_, "INSERT INTO runs(at) VALUES(?1)");
  if (!addRun.Ok()) return Failed();
  addRun.Bind(1, at);
  if (addRun.Step() != SQLITE_DONE) return Failed();
  run_ = sqlite3_last_insert_rowid(db_);
  return true;
}

bool RunWriter::NumberBases(const std::vector<std::string>& scannedBases) {
  std::unordered_map<std::string, std::int64_t> numbers;
  {
    Statement bases(db_, "SELECT base, name FROM bases");
    if (!bases.Ok()) return Failed();
    int rc = SQLITE_OK;
    while ((rc = bases.Step()) == SQLITE_ROW) numbers.emplace(std::string(bases.Text(1)), bases.Integer(0));
    if (rc != SQLITE_DONE) return Failed();
  }
  Statement addBase(db_, "INSERT INTO bases(name) VALUES(?1)");
  if (!addBase.Ok()) return Failed();
  std::string name;
  for (std::size_t i = 0; i < scannedBases.size(); ++i) {
    StoredName(scannedBases[i], name);
    auto found = numbers.find(name);
    if (found == numbers.end()) {
      addBase.Reset();
      addBase.Bind(1, name);
      if (addBase.Step() != SQLITE_DONE) return Failed();
      found = numbers.emplace(name, sqlite3_last_insert_rowid(db_)).first;
    }
    const auto same = std::find_if(bases_.begin(), bases_.end(),
                                   [&](const NumberedBase& base) { return base.number == found->second; });
    if (same == bases_.end()) {
      bases_.push_back({found->second, {i}});
    } else {
      same->scanIndexes.push_back(i);
    }
  }
  // In the counts table's key order, so that the run's rows go on its end.
  std::sort(bases_.begin(), bases_.end());
  return true;
}

bool RunWriter::StoreBases(const ScannedFiles& files) {
  BaseStatements statements(db_);
  if (!statements.Ok()) return Failed();
  for (const NumberedBase& base : bases_) {
    const std::vector<ScannedFile>& these = FilesOf(base, files);
    bool found = false;
    if (!ReadSnapshot(base.number, statements, found)) return false;
    const bool filesChanged = CompareWithSnapshot(previous_, these, toStore_, next_, tables_) || !found;
    if (!AddCounts(base.number, these, files, statements.addCount) ||
        !WriteSnapshot(base.number, filesChanged, statements))
      return false;
  }
  return true;
}

const std::vector<ScannedFile>& RunWriter::FilesOf(const NumberedBase& base, const ScannedFiles& files) {
  static const std::vector<ScannedFile> none;
  const std::vector<std::vector<ScannedFile>>& scanned = files.Bases();
  if (base.scanIndexes.size() == 1) {
    return base.scanIndexes[0] < scanned.size() ? scanned[base.scanIndexes[0]] : none;
  }
  baseFiles_.clear();
  for (const std::size_t i : base.scanIndexes) {
    if (i < scanned.size()) baseFiles_.insert(baseFiles_.end(), scanned[i].begin(), scanned[i].end());
  }
  return baseFiles_;
}

bool RunWriter::ReadSnapshot(std::int64_t number, BaseStatements& statements, bool& found) {
  // Emptied, its memory kept for the next base's.
  previous_.present = 0;
  previous_.repeats = false;
  previous_.hashes.clear();
  previous_.counts.clear();
  statements.filesOf.Reset();
  statements.filesOf.Bind(1, number);
  statements.countsOf.Reset();
  statements.countsOf.Bind(1, number);
  const int filesRc = statements.filesOf.Step();
  const int countsRc = statements.countsOf.Step();
  found = filesRc == SQLITE_ROW;
  if (filesRc == SQLITE_ROW && countsRc == SQLITE_ROW) {
    if (!DecodeSnapshot(statements.filesOf.Blob(0), statements.countsOf.Blob(0), previous_)) {
      return Failed("the snapshot of base " + std::to_string(number) + " is damaged");
    }
  } else if ((filesRc != SQLITE_ROW && filesRc != SQLITE_DONE) ||
             (countsRc != SQLITE_ROW && countsRc != SQLITE_DONE)) {
    return Failed();
  }
  return true;
}

bool RunWriter::AddCounts(std::int64_t number, const std::vector<ScannedFile>& these,
                          const ScannedFiles& files, Statement& addCount) {
  std::sort(toStore_.begin(), toStore_.end(), [&](std::size_t a, std::size_t b) {
    const std::string_view nameA = files.NameOf(these[a]);
    const std::string_view nameB = files.NameOf(these[b]);
    return nameA != nameB ? nameA < nameB : these[a].day < these[b].day;
  });
  for (const std::size_t i : toStore_) {
    const ScannedFile& file = these[i];
    addCount.Reset();
    addCount.Bind(1, run_);
    addCount.Bind(2, number);
    addCount.Bind(3, files.NameOf(file));
    addCount.Bind(4, file.day);
    addCount.Bind(5, static_cast<std::int64_t>(file.count));
    if (addCount.Step() != SQLITE_DONE) return Failed();
  }
  return true;
}

bool RunWriter::WriteSnapshot(std::int64_t number, bool filesChanged, BaseStatements& statements) {
  if (filesChanged) {
    statements.putFiles.Reset();
    statements.putFiles.Bind(1, number);
    statements.putFiles.BindBlob(2, EncodeSnapshotFiles(next_));
    if (statements.putFiles.Step() != SQLITE_DONE) return Failed();
    statements.putCounts.Reset();
    statements.putCounts.Bind(1, number);
    statements.putCounts.BindBlob(2, EncodeSnapshotCounts(next_));
    return statements.putCounts.Step() == SQLITE_DONE || Failed();
  }
  if (next_.counts == previous_.counts) return true;
  // The same files: the changed counts are written where they stand, so
  // the BLOB's pages are rewritten, not replaced.
  sqlite3_blob* blob = nullptr;
  if (sqlite3_blob_open(db_, "main", "base_counts", "counts", number, 1, &blob) != SQLITE_OK) {
    sqlite3_blob_close(blob);
    return Failed();
  }
  for (std::size_t i = 0; i < next_.counts.size(); ++i) {
    if (next_.counts[i] == previous_.counts[i]) continue;
    std::uint8_t bytes[4];
    EncodeSnapshotCount(next_.counts[i], bytes);
    if (sqlite3_blob_write(blob, bytes, 4, static_cast<int>(SnapshotCountOffset(i))) != SQLITE_OK) {
      sqlite3_blob_close(blob);
      return Failed();
    }
  }
  return sqlite3_blob_close(blob) == SQLITE_OK || Failed();
}

}  // namespace

bool CountHistory::Store(std::string_view at, const std::vector<std::string>& scannedBases,
                         const ScannedFiles& files) {
  // A new history, made by drvn itself (mode 0600, no link followed) for
  // SQLite to open (SQLite takes no WAL left beside a deleted one for it).
  if (db_ == nullptr) {
    if (!files_.Prepare() || !files_.Create()) return FailWith(files_.Error());
    if (!OpenDatabase(SQLITE_OPEN_READWRITE) || !UseWal()) return false;
  }
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail({});
  const auto rollBack = [this](std::string_view what) {
    Fail(what);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  {
    RunWriter writer(db_);
    if (!writer.CheckOrMakeSchema() || !writer.AddRun(at) || !writer.NumberBases(scannedBases) ||
        !writer.StoreBases(files))
      return rollBack(writer.Why());
  }  // its statements gone: none may hold a read open past the commit, or the checkpoint below could not
     // empty the WAL
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return rollBack({});
  tables_ = true;
  Checkpoint();
  return true;
}

void CountHistory::Checkpoint() {
  // The run is committed, in the WAL. Its pages go into the file now and the
  // WAL is emptied, so that the file alone (a cp of it) holds every run, and
  // no next run depends on the WAL's frames. Each step's file is put on the
  // disk before the next step may need it: the WAL before any of its pages
  // is written into the file (a crash meanwhile leaves it to mend the file
  // at the next open), the file before the WAL is emptied. A reader of an
  // older snapshot keeps the pages after its snapshot out of the file until
  // it ends: they wait in the WAL, on the disk, for a later run's
  // checkpoint, and SQLite's readers (and .backup) read them from there.
  std::string why;
  int inWal = 0;
  int written = 0;
  if (!SyncThrough(db_, SQLITE_FCNTL_JOURNAL_POINTER)) {
    why = "its WAL could not be put on the disk";
    inWal = -1;
  } else {
    sqlite3_busy_timeout(db_, CheckpointWaitMs);
    int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_FULL, &inWal, &written);
    if (written > 0 && !SyncThrough(db_, SQLITE_FCNTL_FILE_POINTER)) {
      why = "the file could not be put on the disk";
      written = 0;
    } else if (rc == SQLITE_OK) {
      rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    if (why.empty() && rc == SQLITE_OK) {
      // The file alone holds every run, checked when this run began and
      // written since by SQLite alone: its receipt, for the next run.
      if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
        {
          Statement read(db_, "SELECT count(*) FROM runs");
          if (read.Ok() && read.Step() == SQLITE_ROW)
            files_.LeaveReceipt(files_.WalEmpty() ? ReceiptOfFile() : "");
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      }
      return;
    }
    if (why.empty() && written >= inWal) return;  // all in the file (a reader may still hold the WAL)
    if (why.empty()) {
      why = (rc & 0xFF) == SQLITE_BUSY ? "another process reads the history (or another run writes it)"
                                       : std::string("the checkpoint failed: ") + sqlite3_errmsg(db_);
      if (const std::string holders = files_.LockHolders(); !holders.empty()) why += ": " + holders;
    }
  }
  const std::string waiting = inWal < 0 ? std::string("its pages wait in ")
                                        : std::to_string(inWal - written) +
                                              (inWal - written == 1 ? " page waits in " : " pages wait in ");
  notes_.push_back(
      path_ + ": this run is stored, but not yet in the file alone: " + why + "; " + waiting +
      files_.Shown() +
      "-wal for a later run's checkpoint (a copy made meanwhile needs the sqlite3 shell's .backup)");
}

}  // namespace drvn

#else  // a build without SQLite: no --history

namespace drvn {

CountHistory::CountHistory(std::string path) : path_(std::move(path)), files_(path_) {}
CountHistory::~CountHistory() = default;
bool CountHistory::Fail(std::string_view what) {
  error_ = path_ + ": " + std::string(what);
  return false;
}
bool CountHistory::FailWith(const std::string& line) {
  error_ = line;
  return false;
}
void CountHistory::Checkpoint() {}
bool CountHistory::OpenDatabase(int) { return Fail("this drvn was built without SQLite"); }
bool CountHistory::UseWal() { return OpenDatabase(0); }
bool CountHistory::Open(Access) { return OpenDatabase(0); }
bool CountHistory::CheckContents() { return OpenDatabase(0); }
bool CountHistory::RunSummaries(std::vector<RunSummary>& summaries) {
  summaries.clear();
  return OpenDatabase(0);
}
bool CountHistory::FileCounts(std::string_view, std::vector<FileOverRuns>& files) {
  files.clear();
  return OpenDatabase(0);
}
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
