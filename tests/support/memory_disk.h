// A disk held in memory, for the tests whose subject is not the host's file
// system: files and directories put in byte for byte, any operation made to
// fail with a chosen DOS error, and a record of what was written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dosfiles/disk.h"
#include "dosfiles/dos_error.h"
#include "dosfiles/dos_name.h"

namespace drvn::testing {

class MemoryDisk final : public platform::Disk {
 public:
  // Create is an open for writing; CreateTemporary the file beside a target
  // (its path is the target's); Reserve and Truncate the room taken for a
  // rewrite in place and the cut at its end.
  enum class Operation {
    Open,
    Create,
    CreateTemporary,
    Read,
    Write,
    Reserve,
    Truncate,
    Close,
    Rename,
    Remove,
    FollowLink
  };

  static constexpr Handle StandardOutputHandle = 1;

  // Files and directories, by host path ("DATA/GAMES.DIR" from the current
  // directory, "/srv/RG/DATA" from the root). Parents exist implicitly.
  void Put(std::string_view path, std::string_view bytes) { files_[Normal(path)] = std::string(bytes); }
  void MakeDirectory(std::string_view path) { directories_.insert(Normal(path)); }
  void MakeReadOnly(std::string_view path) { readOnly_.insert(Normal(path)); }
  // The time a file's bytes last changed, as Attributes tells it (seconds
  // since 1970 UTC; 0 for a file never given one).
  void SetModified(std::string_view path, std::int64_t seconds) { modified_[Normal(path)] = seconds; }
  // The name is another user's where others may write, for the reason given
  // (FoundName's foreign), as Find tells it while the name is there.
  void MakeForeign(std::string_view path, std::string reason) { foreign_[Normal(path)] = std::move(reason); }
  // The disk holds at most this many bytes of files written through it
  // (and reserves room for no more).
  void LimitWrites(std::size_t bytes) { writeCapacity_ = bytes; }
  // Every read on from the position gives at most this many bytes, as a
  // pipe hands over what its writer has written so far.
  void LimitReads(std::size_t bytes) { readLimit_ = bytes; }
  // Directories list their names from the largest down. Hosts list in no
  // set order, so a choice among names must come out the same either way.
  void ListLargestFirst() { largestFirst_ = true; }

  bool Has(std::string_view path) const { return files_.count(Normal(path)) != 0; }
  std::string Bytes(std::string_view path) const {
    const auto found = files_.find(Normal(path));
    return found == files_.end() ? std::string() : found->second;
  }
  // Every file's path, sorted.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : files_) paths.push_back(path);
    return paths;
  }
  // The paths written to (created, truncated or renamed onto).
  const std::set<std::string>& Written() const { return written_; }
  // The paths opened to be written in place, under the lock (OpenMode::Rewrite).
  const std::set<std::string>& Rewritten() const { return rewritten_; }
  const std::string& StandardOutputBytes() const { return standardOutput_; }

  // From now on the operation fails with the DOS error and the reason on
  // that path (on every path when it is empty).
  void Fail(Operation operation, std::string_view path, int dosError,
            std::string reason = "failure injected by the test") {
    failures_.push_back({operation, Normal(path), {dosError, std::move(reason)}});
  }

  platform::DiskError Open(const std::string& path, OpenMode mode, Handle& handle,
                           std::int64_t* size) override {
    const std::string name = Normal(path);
    if (platform::DiskError error = Injected(IsReading(mode) ? Operation::Open : Operation::Create, name))
      return error;
    if (IsDirectory(name)) return Refuse(platform::DosError::AccessDenied, "it is a directory");
    if (NamesDirectory(path)) {
      // "FILE/" as the host sees it: a file is no directory, and a new name
      // with a separator after it cannot be created.
      if (!IsReading(mode)) return Refuse(platform::DosError::AccessDenied, "it is a directory");
      if (files_.count(name) != 0) return Refuse(platform::DosError::PathNotFound, "not a directory");
      return Missing(name);
    }
    if (IsReading(mode)) {
      if (files_.count(name) == 0) return Missing(name);
    } else {
      if (!IsDirectory(Parent(name))) return Refuse(platform::DosError::PathNotFound, "no such directory");
      if (readOnly_.count(name) != 0) return Refuse(platform::DosError::AccessDenied, "read-only");
      // Rewritten in place, a file keeps its bytes until they are written over.
      if (mode == OpenMode::Rewrite) {
        files_[name];
        rewritten_.insert(name);
      } else {
        files_[name].clear();
      }
      written_.insert(name);
    }
    handle = NewHandle(name);
    if (size != nullptr) *size = static_cast<std::int64_t>(files_[name].size());
    return {};
  }

  platform::DiskError CreateTemporary(const std::string& besidePath, Handle& handle,
                                      std::string& tempPath) override {
    const std::string beside = Normal(besidePath);
    if (platform::DiskError error = Injected(Operation::Create, beside)) return error;
    if (platform::DiskError error = Injected(Operation::CreateTemporary, beside)) return error;
    if (!IsDirectory(Parent(beside))) return Refuse(platform::DosError::PathNotFound, "no such directory");
    std::string name;
    do {
      name = beside + ".~tmp" + std::to_string(++temporaries_);
    } while (files_.count(name) != 0);
    files_[name].clear();
    written_.insert(name);
    handle = NewHandle(name);
    tempPath = name;
    return {};
  }

  platform::DiskError ReadAt(Handle handle, std::uint8_t* into, std::size_t count, std::int64_t offset,
                             std::size_t& got) override {
    got = 0;
    const auto open = handles_.find(handle);
    if (open == handles_.end()) return Refuse(platform::DosError::FileNotOpen, "not open");
    if (platform::DiskError error = Injected(Operation::Read, open->second.path)) return error;
    const std::string& bytes = files_[open->second.path];
    if (offset < 0 || static_cast<std::size_t>(offset) >= bytes.size()) return {};
    got = std::min(count, bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(into, bytes.data() + offset, got);
    reads_.push_back({open->second.path, offset, count});
    return {};
  }

  platform::DiskError Read(Handle handle, std::uint8_t* into, std::size_t count, std::size_t& got) override {
    const auto open = handles_.find(handle);
    if (open == handles_.end()) return Refuse(platform::DosError::FileNotOpen, "not open");
    platform::DiskError error = ReadAt(handle, into, std::min(count, readLimit_), open->second.position, got);
    open->second.position += static_cast<std::int64_t>(got);
    return error;
  }

  platform::DiskError Write(Handle handle, const std::uint8_t* from, std::size_t count) override {
    if (handle == StandardOutputHandle) {
      standardOutput_.append(reinterpret_cast<const char*>(from), count);
      return {};
    }
    const auto open = handles_.find(handle);
    if (open == handles_.end()) return Refuse(platform::DosError::FileNotOpen, "not open");
    if (platform::DiskError error = Injected(Operation::Write, open->second.path)) return error;
    if (writtenBytes_ + count > writeCapacity_)
      return Refuse(platform::DosError::DiskWriteError, "disk full");
    writtenBytes_ += count;
    // At the position: over the old bytes of a file rewritten in place, and on past its end.
    std::string& bytes = files_[open->second.path];
    const auto at = static_cast<std::size_t>(open->second.position);
    bytes.replace(at, std::min(count, bytes.size() - at), reinterpret_cast<const char*>(from), count);
    open->second.position += static_cast<std::int64_t>(count);
    return {};
  }

  platform::DiskError Reserve(Handle handle, std::int64_t length) override {
    const auto open = handles_.find(handle);
    if (open == handles_.end()) return Refuse(platform::DosError::FileNotOpen, "not open");
    if (platform::DiskError error = Injected(Operation::Reserve, open->second.path)) return error;
    if (writtenBytes_ + static_cast<std::size_t>(length) > writeCapacity_)
      return Refuse(platform::DosError::DiskWriteError, "disk full");
    return {};
  }

  platform::DiskError Truncate(Handle handle, std::int64_t length) override {
    const auto open = handles_.find(handle);
    if (open == handles_.end()) return Refuse(platform::DosError::FileNotOpen, "not open");
    if (platform::DiskError error = Injected(Operation::Truncate, open->second.path)) return error;
    files_[open->second.path].resize(static_cast<std::size_t>(length));
    return {};
  }

  platform::DiskError Close(Handle handle) override {
    if (handle == StandardOutputHandle) return {};
    const auto open = handles_.find(handle);
    if (open == handles_.end()) return Refuse(platform::DosError::FileNotOpen, "not open");
    const std::string path = open->second.path;
    handles_.erase(open);
    return Injected(Operation::Close, path);
  }

  platform::DiskError Rename(const std::string& from, const std::string& to) override {
    const std::string source = Normal(from);
    const std::string target = Normal(to);
    if (platform::DiskError error = Injected(Operation::Rename, target)) return error;
    if (files_.count(source) == 0) return Missing(source);
    if (IsDirectory(target)) return Refuse(platform::DosError::AccessDenied, "it is a directory");
    files_[target] = std::move(files_[source]);
    files_.erase(source);
    written_.insert(target);
    return {};
  }

  platform::DiskError Remove(const std::string& path) override {
    const std::string name = Normal(path);
    if (platform::DiskError error = Injected(Operation::Remove, name)) return error;
    if (files_.erase(name) == 0) return Missing(name);
    return {};
  }

  platform::FileAttributes Attributes(const std::string& path, bool /*followLinks*/) override {
    const std::string name = Normal(path);
    platform::FileAttributes attributes;
    if (IsDirectory(name)) {
      attributes.exists = attributes.directory = attributes.writable = true;
    } else if (NamesDirectory(path)) {
      return attributes;  // a file named with a separator after it is not there
    } else if (const auto found = files_.find(name); found != files_.end()) {
      attributes.exists = attributes.regular = true;
      attributes.writable = readOnly_.count(name) == 0;
      if (!attributes.writable) attributes.reason = "read-only";
      attributes.size = static_cast<std::int64_t>(found->second.size());
      if (const auto time = modified_.find(name); time != modified_.end()) attributes.modified = time->second;
    }
    return attributes;
  }

  platform::FoundName Find(const std::string& path, bool followLinks) override {
    platform::FoundName found = Disk::Find(path, followLinks);
    if (const auto reason = foreign_.find(Normal(path)); found.exists && reason != foreign_.end())
      found.foreign = reason->second;
    return found;
  }

  bool ListDirectory(const std::string& path, std::vector<std::string>& names) override {
    names.clear();
    const std::string directory = Normal(path);
    if (!IsDirectory(directory)) return false;
    ++listings_;
    std::set<std::string> found;
    const auto take = [&](const std::string& entry) {
      const std::string parent = Parent(entry);
      if (parent == directory && entry != directory) found.insert(entry.substr(Prefix(directory).size()));
    };
    for (const auto& [file, bytes] : files_) {
      for (std::string p = file; !p.empty() && p != "/"; p = Parent(p)) take(p);
    }
    for (const std::string& dir : directories_) {
      for (std::string p = dir; !p.empty() && p != "/"; p = Parent(p)) take(p);
    }
    names.assign(found.begin(), found.end());
    if (largestFirst_) std::reverse(names.begin(), names.end());
    return true;
  }
  // How many times a directory was listed.
  int Listings() const { return listings_; }
  // Every read that reached a file's bytes: where and how many were asked for.
  struct ReadRequest {
    std::string path;
    std::int64_t offset;
    std::size_t count;
  };
  const std::vector<ReadRequest>& Reads() const { return reads_; }
  void ForgetReads() { reads_.clear(); }
  // How many files are open (standard output not counted).
  std::size_t OpenFiles() const { return handles_.size(); }

  // A MemoryDisk has no links: every name is its own target, unless a
  // failure of FollowLink is injected for it (a link the disk will not follow).
  platform::DiskError LinkTarget(const std::string& path, std::string& target) override {
    target = path;
    return Injected(Operation::FollowLink, Normal(path));
  }
  void KeepPermissions(Handle, const std::string&) override {}
  bool SameFile(const std::string& a, const std::string& b) override {
    return Normal(a) == Normal(b) && files_.count(Normal(a)) != 0;
  }
  // The current directory of a MemoryDisk is "/".
  std::string FullPath(const std::string& path) override {
    return !path.empty() && path.front() == '/' ? path : "/" + path;
  }
  Handle StandardOutput() override { return StandardOutputHandle; }

 private:
  struct OpenFile {
    std::string path;
    std::int64_t position = 0;
  };
  struct Failure {
    Operation operation;
    std::string path;
    platform::DiskError error;
  };

  // "./a//b/" and "a/b" are one name; "" is the current directory.
  static std::string Normal(std::string_view path) {
    std::string name;
    for (char c : path) {
      if (c == '/' && !name.empty() && name.back() == '/') continue;
      name += c;
    }
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    if (name == ".") name.clear();
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
  }
  // A path written with a separator at its end names a directory.
  static bool NamesDirectory(std::string_view path) { return path.size() > 1 && path.back() == '/'; }
  static std::string Parent(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : name.substr(0, slash);
  }
  static std::string Prefix(const std::string& directory) {
    if (directory.empty()) return {};
    return directory == "/" ? "/" : directory + "/";
  }

  bool IsDirectory(const std::string& name) const {
    if (name.empty() || name == "/" || directories_.count(name) != 0) return true;
    const std::string prefix = Prefix(name);
    const auto under = [&](const std::string& path) { return path.rfind(prefix, 0) == 0; };
    return std::any_of(files_.begin(), files_.end(), [&](const auto& file) { return under(file.first); }) ||
           std::any_of(directories_.begin(), directories_.end(), under);
  }

  platform::DiskError Injected(Operation operation, const std::string& path) const {
    for (const Failure& failure : failures_) {
      if (failure.operation == operation && (failure.path.empty() || failure.path == path))
        return failure.error;
    }
    return {};
  }
  static platform::DiskError Refuse(int dosError, std::string reason) {
    return {dosError, std::move(reason)};
  }
  platform::DiskError Missing(const std::string& name) {
    return IsDirectory(Parent(name)) ? Refuse(platform::DosError::FileNotFound, "no such file")
                                     : Refuse(platform::DosError::PathNotFound, "no such directory");
  }
  Handle NewHandle(const std::string& name) {
    const Handle handle = nextHandle_++;
    handles_[handle] = OpenFile{name, 0};
    return handle;
  }

  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::set<std::string> readOnly_;
  std::map<std::string, std::int64_t> modified_;
  std::map<std::string, std::string> foreign_;
  std::set<std::string> written_;
  std::set<std::string> rewritten_;
  std::map<Handle, OpenFile> handles_;
  std::vector<Failure> failures_;
  std::vector<ReadRequest> reads_;
  std::string standardOutput_;
  std::size_t writeCapacity_ = static_cast<std::size_t>(-1);
  std::size_t readLimit_ = static_cast<std::size_t>(-1);
  std::size_t writtenBytes_ = 0;
  Handle nextHandle_ = 10;
  int temporaries_ = 0;
  int listings_ = 0;
  bool largestFirst_ = false;
};

// DOS names onto a MemoryDisk, drive C: being its directory /bbs.
// A disk in memory with drive C: mapped onto a root directory of it.
class MemoryDrive {
 public:
  explicit MemoryDrive(std::string root = "/bbs") : root_(std::move(root)) {
    disk.MakeDirectory(root_);
    drives.Map('C', root_);
  }
  MemoryDrive(const MemoryDrive&) = delete;
  MemoryDrive& operator=(const MemoryDrive&) = delete;

  // The host path of a path under drive C: ("DATA/GAMES.DIR").
  std::string Host(std::string_view relative) const { return root_ + "/" + std::string(relative); }

  MemoryDisk disk;
  platform::DriveMap drives;
  platform::DosFiles files{disk, drives};

 private:
  std::string root_;
};

}  // namespace drvn::testing
