// The history's file and the files SQLite keeps beside it (FILE-wal,
// FILE-shm, FILE-journal), as the run meets them before SQLite opens any:
//
// - POSIX: the directory the file stands in is opened and held, and SQLite
//   is given the name /proc/self/fd/N/NAME. The unix VFS's own calls that
//   take a name (open, stat, lstat, access, unlink, readlink) are wrapped
//   once, so that a name under a held prefix is looked up in the held
//   directory (openat and its kin, never following a link) rather than
//   through a path someone could swap meanwhile, and SQLite's own path
//   resolution sees no link to turn it back into the real path. A file the
//   wrapped open opens there must be a plain file of the running user's.
// - Before SQLite opens them: the database and each of its companions that
//   is there must be a plain file owned by the running user that neither
//   group nor others may write (group and others may read: a web server's
//   group, say). A missing database is made by drvn itself (mode 0600, never
//   through a link), so that SQLite's -wal and -shm, which take its mode,
//   are the user's alone too.
// - A -wal found holding pages when no other process has the history open
//   was left by a run that did not end with its checkpoint: its frames are
//   read as SQLite would read them, and a WAL whose committed runs SQLite
//   would drop (a damaged frame before them, or a damaged header) is refused
//   rather than silently cut short.
// - Windows: SQLite's win32 VFS opens the files by name and cannot be given
//   a held directory. What can be checked there is: each of the files that
//   is there must be a plain file and no reparse point (a symbolic link or a
//   junction is refused, not followed), looked at just before SQLite opens
//   it; the owner and the ACL are not checked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drvn {

// What a WAL's bytes hold, read as SQLite reads them at its recovery.
struct WalReport {
  enum class State {
    Empty,      // no frame SQLite would take in
    Committed,  // whole transactions SQLite takes in (committed frames)
    Damaged,    // something SQLite would drop holds or precedes committed runs
  };
  State state = State::Empty;
  std::int64_t frames = 0;     // whole frames in the file
  std::int64_t committed = 0;  // the frames SQLite takes in: up to its last valid commit
  std::string damage;          // with Damaged: where, in words
};
WalReport InspectWal(std::string_view bytes);

class HistoryFiles {
 public:
  explicit HistoryFiles(std::string path);
  ~HistoryFiles();
  HistoryFiles(const HistoryFiles&) = delete;
  HistoryFiles& operator=(const HistoryFiles&) = delete;

  // Holds the directory (POSIX) and checks the files that are there. False
  // with Error(), a line that names the file and says why.
  bool Prepare();
  // Whether the database file is there (after Prepare).
  bool DatabaseExists() const;
  // The database and its -wal, -shm and -journal, wherever they are there:
  // plain files of the running user's that group and others may not write.
  bool Check();
  // Makes the missing database, empty, mode 0600, never through a link;
  // one made meanwhile by another run is checked instead.
  bool Create();
  // A -wal that holds pages, read before SQLite reads it when no other
  // process has the history open: false (Error()) when SQLite would drop
  // committed runs from it; a note when it holds runs a checkpoint had not
  // yet written into the file (by this run's checkpoint where it stores).
  bool InspectWalBeforeOpen(bool stores, std::vector<std::string>& notes);
  // The locks of the history's files that other processes hold, in words
  // ("process 4242 (python3), reading the history, holds the WAL write lock
  // of FILE-shm"); empty where none is found or the host cannot tell.
  std::string LockHolders() const;

  // The receipts that spare a history its page check: a run's store,
  // whose checkpoint emptied the WAL, leaves one for the file as it then
  // is (its length and a hash of its bytes, CountHistory's to make), and a
  // later run that finds the file alike to the byte, its WAL empty, needs
  // no check of its pages: they were checked when that store's run began
  // and written by SQLite alone since. They stand in the user's own
  // directory (drvn's lock directory), never beside the history, named by
  // the file's device and inode, so that a file put in its place has none.
  // Windows keeps none: every run there checks the file whole.
  //
  // Whether the WAL is empty or not there.
  bool WalEmpty() const;
  // The receipt left for the file at the history's name; empty where there
  // is none, or none can be read.
  std::string Receipt() const;
  // Leaves the receipt for the file at the history's name, over the old
  // one; an empty text takes the old one away.
  void LeaveReceipt(const std::string& text) const;

  // The name SQLite is given for the database.
  const std::string& SqliteName() const { return sqliteName_; }
  // The database's path for messages (where the path's link leads).
  const std::string& Shown() const { return shown_; }
  const std::string& Error() const { return error_; }

 private:
  bool Refuse(const std::string& file, const std::string& why);

  std::string path_;
  std::string shown_;
  std::string sqliteName_;
  std::string error_;
  int directory_ = -1;  // POSIX: the held directory
  std::string name_;    // POSIX: the database's name in it
};

}  // namespace drvn
