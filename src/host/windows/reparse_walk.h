// The link rule on Windows: before the host disk opens, makes, renames or
// removes a file, every component of its path, from the drive or the share
// on, that is a link of the system's (a reparse point of a name-surrogate
// kind: a symbolic link, a junction) is judged by the rule POSIX applies to
// symbolic links: it is followed only when it belongs to the user running
// drvn or to the owner of the directory it stands in; any other stops the
// operation with 5 and a reason that names the link and its owner ("it leads
// through C:\BBS\PUB\FILES, a junction owned by HOST\mallory (S-1-5-21-...),
// who is neither the user running drvn nor the owner of its directory: it is
// not followed"). A link the rule lets through is judged on along the path
// it names, so that a link of another user's inside a trusted link's target
// is found too.
//
// Who counts as the user running drvn: the token's user, and the owner the
// token gives new files (for an elevated administrator that is the
// Administrators group, so that links made at an elevated prompt are the
// sysop's own). A link owned by Administrators, SYSTEM or TrustedInstaller
// is followed too, elevated or not: no one but an administrator or the
// system can give a file those owners (mklink makes symbolic links at an
// elevated prompt, owned by Administrators, for a scheduled run that is not
// elevated; Windows' own junctions, C:\Documents and Settings, belong to
// SYSTEM), and whoever can could change whatever a link leads to anyway.
//
// What Windows does not allow here:
// - Win32 opens a file by its name only: there is no openat, and the native
//   NtCreateFile's RootDirectory (an open relative to a directory handle) is
//   not used. So the check and the open are two calls, and a link that
//   another user swaps in between them is followed by the open. Directories
//   already checked are kept for the run by their path, so such a swap later
//   in the run is not seen either.
// - Making a symbolic link needs SeCreateSymbolicLinkPrivilege (an
//   administrator's, or any user's in Developer Mode), but a junction needs
//   none: any user who may write a directory may make one there, which is
//   why junctions are judged as symbolic links are.
// - Whether a directory is one that others may write is not judged: that is
//   a question about an access list, every entry of it against every user,
//   and the one call that claims to answer it for a user
//   (GetEffectiveRightsFromAcl) is known to give wrong answers. So the
//   POSIX disk's "another user's name where others may write" is never said
//   on Windows: Find's foreign stays empty there.
// - On a volume brought from another machine (a USB disk, a share whose
//   server maps its own users) an owner is whatever that machine wrote, so
//   the rule there holds only as far as those owners are true.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "dosfiles/disk.h"

namespace drvn::platform::windows {

// A security identifier's bytes (a SID); empty when it is not known.
using Sid = std::vector<std::uint8_t>;
// The bytes of the SID at sid (a PSID), or none for null or an invalid one.
Sid SidBytes(const void* sid);

// The reparse tags of the links the system follows by name.
constexpr unsigned long SymbolicLinkTag = 0xA000000CUL;  // IO_REPARSE_TAG_SYMLINK
constexpr unsigned long JunctionTag = 0xA0000003UL;      // IO_REPARSE_TAG_MOUNT_POINT
// Whether a reparse tag is of a name surrogate: a name for another file or
// directory, which opening the name leads to.
constexpr bool IsNameSurrogate(unsigned long tag) { return (tag & 0x20000000UL) != 0; }

// Whether a link owned by owner may be followed, for a process whose token's
// user is user and whose new files get defaultOwner, in a directory owned by
// directoryOwner (empty when that could not be read). An empty or invalid
// owner never may.
bool ReparseMayBeFollowed(const Sid& owner, const Sid& user, const Sid& defaultOwner,
                          const Sid& directoryOwner);

// An account for a message: "DOMAIN\name (S-1-...)", or the SID alone where
// the system knows no name for it.
std::string AccountName(const Sid& sid);

// Why a link is not followed, in the words of the POSIX disk: last is true
// when it is the path's own last component. kind is "a symbolic link", "a
// junction" or "a link".
DiskError RefusedReparse(const std::string& link, const std::string& kind, bool last,
                         const std::string& owner);

// A full path's root ("C:\", "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\",
// "\\?\Volume{...}\") and the names after it. False for a path with no
// components to judge on a disk: a device ("\\.\NUL", "\\.\pipe\name") or
// a path of no form known here.
bool SplitFullPath(const std::wstring& full, std::wstring& root, std::vector<std::wstring>& names);

// A path from the system (GetFinalPathNameByHandleW's \\?\ form, a
// junction's \??\ form) in the plain form that opens the same file:
// "\\?\C:\x" and "\??\C:\x" are "C:\x", "\\?\UNC\server\share" is
// "\\server\share"; any other (\\?\Volume{...}\) stays in the \\?\ form.
std::wstring PlainPath(const std::wstring& path);

// The path a symbolic link's or a junction's reparse data (the buffer
// FSCTL_GET_REPARSE_POINT gives) leads to; a relative symbolic link's from
// directory, the directory it stands in. False for any other tag and for
// data that does not hold together.
bool ReparseTargetPath(const std::vector<std::uint8_t>& data, const std::wstring& directory,
                       std::wstring& target);

// What the walk learns of a reparse point, opened itself (not followed).
struct ReparsePoint {
  bool gone = false;               // no longer there: the operation that follows reports it
  bool known = false;              // it was opened and its tag read (else failure says why not)
  unsigned long tag = 0;           // 0 for a name that is no reparse point after all
  Sid owner;                       // empty when it could not be read
  std::string failure;             // why the owner could not be read
  std::vector<std::uint8_t> data;  // its reparse data; empty when not read
};

// What the walk learns of the directory a reparse point stands in, opened
// through any links on the way.
struct DirectoryFacts {
  Sid owner;               // empty when it could not be read
  std::wstring finalPath;  // where it is, its links followed; empty when not known
};

// The system calls a walk makes: a seam, so that a test can show links and
// owners that Wine cannot make.
class ReparseCalls {
 public:
  virtual ~ReparseCalls() = default;
  // GetFileAttributesW: INVALID_FILE_ATTRIBUTES when the name is not there.
  virtual unsigned long Attributes(const std::wstring& path);
  virtual ReparsePoint ReadReparsePoint(const std::wstring& path);
  virtual DirectoryFacts ReadDirectory(const std::wstring& path);
};

// The real calls.
ReparseCalls& HostReparseCalls();

// The process's token: its user, and the owner it gives new files (the
// user, or for an elevated administrator the Administrators group); empty
// where the token cannot be read.
Sid ProcessUser();
Sid ProcessDefaultOwner();

class ReparseWalk {
 public:
  ReparseWalk(ReparseCalls& calls, Sid user, Sid defaultOwner);

  // Judges the links on the way to path: its directories, and with
  // includeLast its last component too (where the operation follows a link
  // at the name). 5 with the reason for a link the rule refuses; every
  // other failure (a name not there, a directory that may not be looked
  // into) is left to the operation that follows, which reports it.
  // Directories found good are kept for the run: a board's hundreds of
  // files in one data directory cost that directory one look.
  DiskError Check(const std::string& path, bool includeLast);

  // Forgets the directories kept.
  void Forget() { checked_.clear(); }

 private:
  DiskError CheckFull(const std::wstring& full, bool includeLast, bool judgedLast, int& hops);
  DiskError Judge(const std::wstring& parent, const std::wstring& here, bool last, int& hops);

  ReparseCalls& calls_;
  Sid user_;
  Sid defaultOwner_;
  std::unordered_set<std::wstring> checked_;
};

}  // namespace drvn::platform::windows
