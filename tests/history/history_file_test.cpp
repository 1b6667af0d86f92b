// The history's files as a run meets them where others may write (POSIX):
// only plain files of the running user's that group and others may not
// write are used, a link at the history's name is followed only by the link
// rule, a name swapped once its directory is held is not followed, a new
// history is the user's alone and its file alone holds every run, and the
// locks another process holds are named. Files of another user are made by
// the superuser only: those cases are skipped for anyone else.
#include "history/history_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/count_history.h"
#include "history/file_key.h"
#include "history/scanned_files.h"
#include "support/bbs_fixture.h"
#include "support/lock_holder.h"
#include "support/sqlite_query.h"

namespace drvn {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::Query;
using testing::QueryKeepingWal;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr uid_t Other = 65534;
constexpr std::int32_t Day = 20811;  // 2026-12-24
const std::vector<std::string> Bases = {"GAMES"};

ScannedFiles OneFile(DownloadCount count) {
  ScannedFiles scanned;
  scanned.Add(0, "DOOM.ZIP", Day, count, FileHash("DOOM.ZIP", Day));
  return scanned;
}

// A run stored in the history at path: "" or why not.
std::string StoreRun(const std::string& path, const std::string& at, DownloadCount count = 40) {
  CountHistory history(path);
  if (!history.Open() || !history.Store(at, Bases, OneFile(count))) return history.Error();
  return {};
}

// A user by name and number, as the messages give it.
std::string UserName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  const std::string number = "uid " + std::to_string(uid);
  return entry != nullptr ? std::string(entry->pw_name) + " (" + number + ")" : number;
}

struct FileState {
  std::string bytes;
  uid_t owner = 0;
  mode_t mode = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return {S_ISREG(info.st_mode) ? ReadFile(path) : std::string(), info.st_uid, info.st_mode};
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// What another user puts beside a history, or in its place, before a run:
// a file of theirs, one others may write, or no plain file.
TEST(HistoryFiles, OnlyPlainFilesOfTheUserThatNoOneElseMayWriteAreUsed) {
  const bool root = ::geteuid() == 0;
  const std::string self = UserName(::geteuid());
  enum class Plant { File, Fifo, Directory, OwnLink };
  struct Case {
    const char* what;
    const char* suffix;  // the file planted: the history itself, or one beside it
    Plant plant;
    uid_t owner;  // 0: the running user
    mode_t mode;
    std::string error;  // after "FILE<suffix>: "; empty: the history is used
  };
  const Case cases[] = {
      {"an empty file of another user's at the history's name", "", Plant::File, Other, 0644,
       "owned by " + UserName(Other) + ", not by " + self + ", the user running drvn"},
      {"a WAL of another user's, with a run of theirs", "-wal", Plant::File, Other, 0644,
       "owned by " + UserName(Other) + ", not by " + self + ", the user running drvn"},
      {"a -shm of another user's", "-shm", Plant::File, Other, 0600,
       "owned by " + UserName(Other) + ", not by " + self + ", the user running drvn"},
      {"a -journal of another user's", "-journal", Plant::File, Other, 0600,
       "owned by " + UserName(Other) + ", not by " + self + ", the user running drvn"},
      {"the history open to all", "", Plant::File, 0, 0666, "mode 0666: group or others may write it"},
      {"a WAL its group may write", "-wal", Plant::File, 0, 0620, "mode 0620: group or others may write it"},
      {"a -shm others may write", "-shm", Plant::File, 0, 0602, "mode 0602: group or others may write it"},
      {"a FIFO as the WAL", "-wal", Plant::Fifo, 0, 0600, "a FIFO (named pipe), not a plain file"},
      {"a directory as the -journal", "-journal", Plant::Directory, 0, 0700, "a directory, not a plain file"},
      {"the user's own link as the -shm", "-shm", Plant::OwnLink, 0, 0777,
       "a symbolic link, not a file of SQLite's: not followed"},
      {"the history its group may read", "", Plant::File, 0, 0640, ""},
      {"a WAL of the user's own, with a run of theirs", "-wal", Plant::File, 0, 0640, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != 0 && !root) continue;  // only the superuser makes another user's files
    TempDir dir;
    const std::string path = dir / "history.db";
    ASSERT_EQ(StoreRun(path, "2026-12-23T04:15:00+01:00"), "");
    // A WAL with a second run in it, made on a copy of the history: what
    // SQLite would replay over the history if it took it.
    fs::copy_file(path, dir / "copy.db");
    ASSERT_EQ(QueryKeepingWal(dir / "copy.db", {"INSERT INTO runs(at) VALUES('2026-12-24T04:15:00+01:00')"}),
              "");
    const std::string forged = ReadFile(dir / "copy.db-wal");
    ASSERT_GT(forged.size(), 32u);
    const std::string planted = path + c.suffix;
    const bool itself = std::string(c.suffix).empty();
    if (itself && c.owner != 0) {
      // Planted ahead, where no history is yet.
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    } else if (!itself) {
      fs::remove(planted);
    }
    switch (c.plant) {
      case Plant::File:
        // The history of the user's own keeps its runs, given another mode.
        if (!itself || c.owner != 0) WriteFile(planted, std::string(c.suffix) == "-wal" ? forged : "");
        break;
      case Plant::Fifo:
        ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
        break;
      case Plant::Directory:
        fs::create_directory(planted);
        break;
      case Plant::OwnLink:
        fs::create_symlink(dir / "copy.db-shm", planted);
        break;
    }
    if (c.plant != Plant::OwnLink) {
      ASSERT_EQ(::chmod(planted.c_str(), c.mode), 0);
    }
    if (c.owner != 0) {
      ASSERT_EQ(::lchown(planted.c_str(), c.owner, c.owner), 0);
    }
    const FileState plantedBefore = StateOf(planted);
    const FileState historyBefore = StateOf(path);
    const std::vector<std::string> namesBefore = Listing(dir.path());

    CountHistory history(path);
    const bool opened = history.Open();
    if (c.error.empty()) {
      ASSERT_TRUE(opened) << history.Error();
      EXPECT_EQ(history.Runs().size(), std::string(c.suffix) == "-wal" ? 2u : 1u) << "its own WAL is read";
      continue;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(history.Error(), planted + ": " + c.error);
    EXPECT_TRUE(StateOf(planted) == plantedBefore) << "left as it was";
    EXPECT_TRUE(StateOf(path) == historyBefore) << "nothing replayed into the history";
    EXPECT_EQ(Listing(dir.path()), namesBefore) << "nothing made beside it";
  }
}

TEST(HistoryFiles, ANewHistoryIsTheUsersAloneAndItsFileAloneHoldsEveryRun) {
  TempDir dir;
  const std::string path = dir / "history.db";
  ::umask(022);
  ASSERT_EQ(StoreRun(path, "2026-12-22T04:15:00+01:00", 10), "");
  ASSERT_EQ(StoreRun(path, "2026-12-23T04:15:00+01:00", 12), "");
  ASSERT_EQ(StoreRun(path, "2026-12-24T04:15:00+01:00", 15), "");
  EXPECT_EQ(Listing(dir.path()),
            (std::vector<std::string>{"history.db", "history.db-shm", "history.db-wal"}));
  for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(ModeOf(path + suffix), 0600u) << suffix;
  EXPECT_EQ(fs::file_size(path + "-wal"), 0u) << "every page written into the file";
  // A copy of the file alone, as cp makes it.
  fs::create_directory(dir / "copy");
  fs::copy_file(path, dir / "copy/history.db");
  EXPECT_EQ(
      Query(dir / "copy/history.db", "SELECT count(*) FROM runs; SELECT count FROM history ORDER BY run"),
      "3\n10\n12\n15\n");
}

// A link as the history is followed only when it is the running user's or
// its directory owner's, into a directory only the superuser may enter.
TEST(HistoryFiles, ALinkAtTheHistorysNameIsFollowedOnlyByTheLinkRule) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make a link of another user's";
  const bool devNullJournal = fs::exists("/dev/null-journal");
  struct Case {
    const char* what;
    uid_t linkOwner;
    bool toDevNull;
    std::string error;  // empty: followed
  };
  const Case cases[] = {
      {"another user's link into the private directory", Other, false,
       "it is a symbolic link owned by " + UserName(Other) +
           ", who is neither the user running drvn nor the owner of its directory: it is not followed"},
      {"another user's link to /dev/null", Other, true,
       "it is a symbolic link owned by " + UserName(Other) +
           ", who is neither the user running drvn nor the owner of its directory: it is not followed"},
      {"the sysop's own link to /dev/null", 0, true, "/dev/null: a character device, not a plain file"},
      {"the sysop's own link into the private directory", 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir / "private");
    ASSERT_EQ(::chmod((dir / "private").c_str(), 0700), 0);
    fs::create_directory(dir / "shared");
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    const std::string link = dir / "shared/counts.db";
    const std::string target = c.toDevNull ? "/dev/null" : dir / "private/new.db";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

    CountHistory history(link);
    const bool opened = history.Open();
    if (!c.error.empty()) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(history.Error(), c.error.front() == '/' ? c.error : link + ": " + c.error);
      EXPECT_TRUE(Listing(dir / "private").empty()) << "nothing made where the link leads";
      EXPECT_EQ(Listing(dir / "shared"), std::vector<std::string>{"counts.db"}) << "nor beside it";
      for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (std::string(suffix) != "-journal" || !devNullJournal) {
          EXPECT_FALSE(fs::exists(std::string("/dev/null") + suffix)) << suffix;
        }
      }
      continue;
    }
    ASSERT_TRUE(opened) << history.Error();
    ASSERT_TRUE(history.Store("2026-12-24T04:15:00+01:00", Bases, OneFile(40))) << history.Error();
    EXPECT_EQ(Listing(dir / "private"), (std::vector<std::string>{"new.db", "new.db-shm", "new.db-wal"}));
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(ModeOf(target + suffix), 0600u) << suffix;
    EXPECT_EQ(Listing(dir / "shared"), std::vector<std::string>{"counts.db"});
    EXPECT_EQ(Query(target, "SELECT count(*) FROM runs"), "1\n");
  }
}

// Once the directory is held, SQLite's every file is looked up in it: a
// directory renamed and another put at its path, or a name swapped for a
// link or another user's file, is not what SQLite opens.
TEST(HistoryFiles, ANameSwappedOnceItsDirectoryIsHeldIsNotWhatSQLiteOpens) {
  enum class Swap { Directory, OwnLink, OthersFile };
  struct Case {
    const char* what;
    Swap swap;
    const char* runs;  // the held history's runs as SQLite reads them; null: not opened
  };
  const Case cases[] = {
      {"the directory renamed and another put at its path", Swap::Directory, "1\n"},
      {"the history replaced by the user's own link to another", Swap::OwnLink, nullptr},
      {"the history replaced by another user's file", Swap::OthersFile, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.swap == Swap::OthersFile && ::geteuid() != 0) continue;
    TempDir dir;
    fs::create_directory(dir / "a");
    const std::string path = dir / "a/history.db";
    const std::string other = dir / "other.db";
    ASSERT_EQ(StoreRun(path, "2026-12-23T04:15:00+01:00"), "");
    ASSERT_EQ(StoreRun(other, "2026-12-23T04:15:00+01:00"), "");
    ASSERT_EQ(StoreRun(other, "2026-12-24T04:15:00+01:00", 41), "");
    const FileState otherBefore = StateOf(other);

    HistoryFiles files(path);
    ASSERT_TRUE(files.Prepare()) << files.Error();
    switch (c.swap) {
      case Swap::Directory:
        fs::rename(dir / "a", dir / "held");
        fs::create_directory(dir / "a");
        fs::copy_file(other, path);
        break;
      case Swap::OwnLink:
        fs::remove(path);
        fs::create_symlink(other, path);
        break;
      case Swap::OthersFile:
        fs::remove(path);
        fs::copy_file(other, path);
        ASSERT_EQ(::chown(path.c_str(), Other, Other), 0);
        break;
    }
    const std::vector<std::string> swappedNames = Listing(dir / "a");
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(files.SqliteName().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string runs;
    if (rc == SQLITE_OK) {
      sqlite3_exec(
          db, "SELECT count(*) FROM runs",
          [](void* into, int, char** values, char**) {
            *static_cast<std::string*>(into) += std::string(values[0]) + "\n";
            return 0;
          },
          &runs, nullptr);
    }
    sqlite3_close(db);
    if (c.runs != nullptr) {
      EXPECT_EQ(runs, c.runs) << "the held directory's history";
      // SQLite's close took its -wal and -shm away there, not at the path.
      EXPECT_EQ(Listing(dir / "held"), std::vector<std::string>{"history.db"});
    } else {
      EXPECT_EQ(runs, "") << "nothing read";
    }
    EXPECT_EQ(Listing(dir / "a"), swappedNames) << "nothing made at the path's new directory";
    EXPECT_TRUE(StateOf(other) == otherBefore) << "the other history untouched";
  }
}

TEST(HistoryFiles, TheLocksAnotherProcessHoldsAreNamedWithTheProcess) {
  if (!fs::exists("/proc/locks")) GTEST_SKIP() << "this host lists no locks";
  TempDir dir;
  const std::string path = dir / "history.db";
  ASSERT_EQ(StoreRun(path, "2026-12-23T04:15:00+01:00"), "");
  HistoryFiles files(path);
  ASSERT_TRUE(files.Prepare()) << files.Error();
  EXPECT_EQ(files.LockHolders(), "") << "no other process holds any";
  constexpr off_t SharedFirst = 0x40000002;
  testing::LockHolder onDatabase(path, {{SharedFirst, 510}});
  testing::LockHolder onShm(path + "-shm", {{120, 1}, {123, 1}});
  ASSERT_TRUE(onDatabase.Holding());
  ASSERT_TRUE(onShm.Holding());
  const std::string name = ReadFile("/proc/self/comm").substr(0, ReadFile("/proc/self/comm").find('\n'));
  EXPECT_EQ(files.LockHolders(), "process " + std::to_string(onDatabase.Pid()) + " (" + name +
                                     "), reading the history, holds the shared lock of " + path +
                                     ", and process " + std::to_string(onShm.Pid()) + " (" + name +
                                     "), reading the history, holds the WAL write lock and a read mark of " +
                                     path + "-shm");
}

}  // namespace
}  // namespace drvn
