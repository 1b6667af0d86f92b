// Reading a history database in the tests as a sysop would with the sqlite3
// shell: a query's rows as text, columns joined by "|", each row ending in a
// line end; a failure as "error: " and SQLite's message. A file that is not
// there is made.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace drvn::testing {

inline std::string Query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    rows = std::string("error: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  char* message = nullptr;
  const auto collect = [](void* into, int columns, char** values, char**) {
    std::string& text = *static_cast<std::string*>(into);
    for (int c = 0; c < columns; ++c) {
      if (c > 0) text += '|';
      text += values[c] == nullptr ? "NULL" : values[c];
    }
    text += '\n';
    return 0;
  };
  if (sqlite3_exec(db, sql.c_str(), collect, &rows, &message) != SQLITE_OK) {
    rows = std::string("error: ") + (message != nullptr ? message : "?");
    sqlite3_free(message);
  }
  sqlite3_close(db);
  return rows;
}

// Runs statements on a history in WAL mode as a run would that ended before
// its checkpoint: each statement its own commit, every page of it left in
// FILE-wal (nothing checkpointed, at the close neither). What is made here
// is SQLite's own WAL, for the tests to read or to spoil by hand.
inline std::string QueryKeepingWal(const std::string& path, const std::vector<std::string>& statements) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string error = std::string("error: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return error;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  sqlite3_wal_autocheckpoint(db, 0);
  std::string result;
  for (const std::string& sql : statements) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      result = std::string("error: ") + (message != nullptr ? message : "?");
      sqlite3_free(message);
      break;
    }
  }
  sqlite3_close(db);
  return result;
}

}  // namespace drvn::testing
