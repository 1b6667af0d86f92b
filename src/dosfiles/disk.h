// The one door to the file system. Every file operation of the DOS file layer
// goes through a Disk: HostDisk is the machine's own, tests put a MemoryDisk
// in its place. Paths here are host paths (DOS names are resolved above, in
// DosFiles); each call that can fail returns its own DiskError: the DOS error
// number, so that the layers above never see the host's own codes, and the
// reason in words for the diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace drvn::platform {

// The result of one disk call: code is 0 on success or the DOS error number,
// reason the words for it (the operating system's message where it gave
// one; empty on success).
struct DiskError {
  int code = 0;
  std::string reason;
  explicit operator bool() const { return code != 0; }
};

// What the file system reports for a name.
struct FileAttributes {
  bool exists = false;
  bool directory = false;
  bool regular = false;   // a plain file (not a device, a pipe or a directory)
  bool link = false;      // the name itself is a symbolic link (when not followed)
  bool writable = false;  // this process may write to it
  bool fifo = false;      // a FIFO (named pipe): its bytes come as a writer sends them
  // What a name that is neither a plain file nor a directory is, in words
  // for a message ("a FIFO (named pipe)", "a character device"); empty for a
  // plain file, a directory and a name that is not there.
  std::string kind;
  std::int64_t size = 0;
  // When its bytes last changed: seconds since 1970-01-01 00:00 UTC.
  std::int64_t modified = 0;
  // Why the name is not there or may not be written, where the disk knows
  // it (the host's message for a failed look-up or access check).
  std::string reason;
};

// A name as a look-up finds it.
struct FoundName {
  bool exists = false;  // the name itself is there (a link is, wherever it leads)
  // Why the name is another user's where others may write, in words: it
  // stands in a directory whose group or others may write and belongs to
  // neither the user running the program nor that directory's owner, or it
  // is reached through such a directory. Empty when it is not.
  std::string foreign;
};

class Disk {
 public:
  using Handle = int;

  enum class OpenMode {
    Read,  // an existing file; a directory is refused with 5
    // A file of the board, for reading: refused with 5 unless it is a plain
    // file. A FIFO there would hang the run until another user feeds it, a
    // device could feed it bytes for ever or someone else's words. So is a
    // file that is another user's where others may write (FoundName's
    // foreign): whoever put it there could put words in front of every
    // caller.
    ReadPlainFile,
    CreateOrTruncate,  // for writing, emptied when it exists
    // For writing a file in place: made when it is missing, locked for this
    // writer alone, so that two runs never write one file at once, and left
    // as it is: the new bytes go over the old from the start once room for
    // them is reserved (Reserve), and the file is then cut to their length
    // (Truncate), so that it is never emptied before they are all in hand.
    // A lock that another holds is waited for a while (30 s on the host),
    // then refused with 5. A link at the name is not followed.
    Rewrite,
  };

  static constexpr bool IsReading(OpenMode mode) {
    return mode == OpenMode::Read || mode == OpenMode::ReadPlainFile;
  }

  virtual ~Disk() = default;

  // A missing name is 2 when its directory exists and 3 when it does not.
  // size (when given) gets the file's length.
  virtual DiskError Open(const std::string& path, OpenMode mode, Handle& handle, std::int64_t* size) = 0;
  // A new file beside path, for writing, under a name no other file has
  // and no other user can foresee, made only if that name is free; it is
  // removed if the process dies before it is renamed or removed. 5 only
  // when the directory refuses a new file (it may not be written, or its
  // file system is read-only), the one failure after which the target may
  // be rewritten in place; any other has its own number and never 5: a full
  // disk or quota 101, too many open files 4, a missing directory 3. A name
  // taken every time it is tried is DosError::FileExists, never taken for a
  // refusal. Its bytes are on the disk before it is renamed over its target.
  virtual DiskError CreateTemporary(const std::string& besidePath, Handle& handle, std::string& tempPath) = 0;
  // Reads up to count bytes at the offset; got is 0 at the end.
  virtual DiskError ReadAt(Handle handle, std::uint8_t* into, std::size_t count, std::int64_t offset,
                           std::size_t& got) = 0;
  // Reads on from the current position (text files may be pipes).
  virtual DiskError Read(Handle handle, std::uint8_t* into, std::size_t count, std::size_t& got) = 0;
  // Writes all the bytes, or fails (101 when the disk takes no more).
  virtual DiskError Write(Handle handle, const std::uint8_t* from, std::size_t count) = 0;
  // Room on the disk for a file opened for Rewrite to hold length bytes,
  // taken before a byte of it is overwritten: 101 when the disk (or the
  // user's quota) has not that much, the file then as it was. On a file
  // system that cannot reserve room this does nothing, and the writes find
  // out for themselves.
  virtual DiskError Reserve(Handle handle, std::int64_t length) = 0;
  // Cuts a file open for writing to length bytes: the end of a rewrite in
  // place whose new text is shorter than the old.
  virtual DiskError Truncate(Handle handle, std::int64_t length) = 0;
  virtual DiskError Close(Handle handle) = 0;
  // A temporary file renamed over its target: once this returns, the
  // rename itself is on the disk too (the directory is synced).
  virtual DiskError Rename(const std::string& from, const std::string& to) = 0;
  virtual DiskError Remove(const std::string& path) = 0;

  virtual FileAttributes Attributes(const std::string& path, bool followLinks) = 0;
  // Whether the name itself is there (a link is, wherever it leads): what
  // Attributes tells as exists without following links, at no more cost.
  virtual bool Exists(const std::string& path) { return Attributes(path, /*followLinks=*/false).exists; }
  // Whether the name is there, and whether it is another user's where
  // others may write: the case-blind match prefers any other name to such a
  // one, and a file of the board that is such a one is not read.
  // With followLinks, what a link at the name leads to is judged (a link
  // that may not be followed is there, and foreign for its reason).
  virtual FoundName Find(const std::string& path, bool followLinks) {
    return {followLinks ? Attributes(path, true).exists : Exists(path), {}};
  }
  // The names in a directory ("" is the current directory); false when it
  // cannot be listed.
  virtual bool ListDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  // The file a symbolic link leads to, so that a replaced file keeps its
  // link; the path itself when it is no link. A link to be written through
  // is followed only when it belongs to the user running the program or to
  // the owner of the directory it stands in (the rule of Linux's
  // protected_symlinks, applied whatever the system's setting): a link that
  // someone else planted in a shared directory is refused with 5, the reason
  // naming the link and its owner.
  virtual DiskError LinkTarget(const std::string& path, std::string& target) = 0;
  // Gives a new file the owner and permissions of the file it replaces,
  // where the disk allows it, but only when that file belongs to the user
  // running the program or to the owner of the directory it stands in (the
  // rule links are judged by): a file that someone else planted at the name
  // in a shared directory lends only its permissions, less write for group
  // and others, and the new file stays the running user's.
  virtual void KeepPermissions(Handle handle, const std::string& fromPath) = 0;
  // Whether two paths name one existing file.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
  // The path from the root: a relative path put after the current
  // directory, for messages that must say exactly where.
  virtual std::string FullPath(const std::string& path) = 0;
  // The process's standard output, for writing.
  virtual Handle StandardOutput() = 0;
};

}  // namespace drvn::platform
