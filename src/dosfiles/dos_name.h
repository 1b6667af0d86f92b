// DOS names on a disk: "\" and "/" both separate, "X:" goes through the drive
// map, a leading separator starts at the host's root, other names start from
// the current directory, and every component that is not there as written
// is matched without regard to case, so the BBS's upper-case names find the
// files wherever they lie.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "dosfiles/disk.h"

namespace drvn::platform {

// --drive X=DIR: DOS drive letters as host directories. Letters are folded.
class DriveMap {
 public:
  void Map(char letter, std::string hostDirectory);
  // The host directory of the letter, or null when it is not mapped.
  const std::string* Find(char letter) const;

 private:
  std::array<std::string, 26> directories_;
};

// The files of a run as DOS names: a disk and the drive map that leads onto it.
// Copies share what the case-blind matching has listed (see Resolve).
class DosFiles {
 public:
  DosFiles(Disk& disk, const DriveMap& drives);

  Disk& disk() const { return disk_; }
  const DriveMap& drives() const { return drives_; }

  // The host path for a DOS name. False (with the DOS error in *error) when
  // a drive letter is not mapped. A component that is not there as written
  // is matched in its directory's listing, which is kept for the rest of
  // the run: a run looks up hundreds of names in one data directory. A name
  // that the kept listing lacks lists the directory again, so a file that
  // appeared since is still found. Where several names match, and where the
  // name as written is another user's in a directory others may write, a
  // name of the user's or the directory owner's is taken before it.
  bool Resolve(std::string_view dosName, std::string& hostPath, int* error = nullptr) const;
  // Opens the file of a DOS name for reading: its directories resolved as
  // Resolve does, its last component tried as written first, so that a
  // board whose names are there as written opens each file with no look-up
  // of its own; when that fails, the name is resolved whole (case-blind, and
  // preferring a name of the user's) and opened again where that leads
  // elsewhere. hostPath (when given) gets the path opened.
  DiskError Open(std::string_view dosName, Disk::OpenMode mode, Disk::Handle& handle, std::int64_t* size,
                 std::string* hostPath = nullptr) const;
  // True when a file or a directory of that name exists; an empty name is
  // false. A link that leads nowhere exists: the open that follows reports it.
  bool Exists(std::string_view dosName) const;
  // Why the file of that name is another user's where others may write, in
  // words (see FoundName); empty when it is not, or not there.
  std::string Foreign(std::string_view dosName) const;
  // What a sysop needs to find the fault when using the name failed: the
  // host path it resolved to (or the drive letter that is not mapped), the
  // failure's reason in words (its number's meaning where it has none) and,
  // for a missing name, the directory that was searched.
  std::string Explain(std::string_view dosName, const DiskError& failure) const;

 private:
  class Listings;  // directory -> its names by folded case

  bool ResolveAs(std::string_view dosName, std::string& hostPath, int* error, bool lookUpLast) const;
  bool FindFolded(const std::string& directory, std::string_view component, bool exactIsForeign,
                  std::string& found) const;

  Disk& disk_;
  const DriveMap& drives_;
  std::shared_ptr<Listings> listings_;
};

}  // namespace drvn::platform
