// A disk that passes everything on to a MemoryDisk and presses Ctrl-Break
// when one file is opened: a break in the middle of a run, for the tests of
// whole runs in-process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dosfiles/disk.h"
#include "support/memory_disk.h"
#include "terminal/text_console.h"

namespace drvn::testing {

class BreakingDisk final : public platform::Disk {
 public:
  BreakingDisk(MemoryDisk& disk, std::string_view breakOn) : disk_(disk), breakOn_(breakOn) {}

  platform::DiskError Open(const std::string& path, OpenMode mode, Handle& handle,
                           std::int64_t* size) override {
    if (path == breakOn_) platform::RequestBreak();
    return disk_.Open(path, mode, handle, size);
  }
  platform::DiskError CreateTemporary(const std::string& besidePath, Handle& handle,
                                      std::string& tempPath) override {
    return disk_.CreateTemporary(besidePath, handle, tempPath);
  }
  platform::DiskError ReadAt(Handle handle, std::uint8_t* into, std::size_t count, std::int64_t offset,
                             std::size_t& got) override {
    return disk_.ReadAt(handle, into, count, offset, got);
  }
  platform::DiskError Read(Handle handle, std::uint8_t* into, std::size_t count, std::size_t& got) override {
    return disk_.Read(handle, into, count, got);
  }
  platform::DiskError Write(Handle handle, const std::uint8_t* from, std::size_t count) override {
    return disk_.Write(handle, from, count);
  }
  platform::DiskError Reserve(Handle handle, std::int64_t length) override {
    return disk_.Reserve(handle, length);
  }
  platform::DiskError Truncate(Handle handle, std::int64_t length) override {
    return disk_.Truncate(handle, length);
  }
  platform::DiskError Close(Handle handle) override { return disk_.Close(handle); }
  platform::DiskError Rename(const std::string& from, const std::string& to) override {
    return disk_.Rename(from, to);
  }
  platform::DiskError Remove(const std::string& path) override { return disk_.Remove(path); }
  platform::FileAttributes Attributes(const std::string& path, bool followLinks) override {
    return disk_.Attributes(path, followLinks);
  }
  bool ListDirectory(const std::string& path, std::vector<std::string>& names) override {
    return disk_.ListDirectory(path, names);
  }
  platform::DiskError LinkTarget(const std::string& path, std::string& target) override {
    return disk_.LinkTarget(path, target);
  }
  void KeepPermissions(Handle handle, const std::string& fromPath) override {
    disk_.KeepPermissions(handle, fromPath);
  }
  std::string FullPath(const std::string& path) override { return disk_.FullPath(path); }
  bool SameFile(const std::string& a, const std::string& b) override { return disk_.SameFile(a, b); }
  Handle StandardOutput() override { return disk_.StandardOutput(); }

 private:
  MemoryDisk& disk_;
  std::string breakOn_;
};

}  // namespace drvn::testing
