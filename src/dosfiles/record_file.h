// A file of fixed-size records opened for reading only, read through a large
// page-aligned buffer so that sequential reads cost no disk call per record,
// while a record looked up far from the last costs a read of its own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dosfiles/dos_name.h"

namespace drvn::platform {

// Page-aligned blocks for read buffers: the kernel copies into them fastest.
template <class T>
struct PageAlignedAllocator {
  using value_type = T;
  static constexpr std::align_val_t Alignment{4096};
  PageAlignedAllocator() = default;
  template <class U>
  PageAlignedAllocator(const PageAlignedAllocator<U>&) {}  // NOLINT: rebinding converts freely
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), Alignment)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, Alignment); }
  friend bool operator==(const PageAlignedAllocator&, const PageAlignedAllocator&) { return true; }
};

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Positioned at record 0 on success; otherwise the DOS error and its reason.
  DiskError Open(const DosFiles& files, std::string_view dosName, std::size_t recordSize);
  void Close();  // a failing close is the I/O-error stop
  bool IsOpen() const { return disk_ != nullptr; }

  std::int64_t SizeBytes() const;              // I/O-error stop when not open
  std::int64_t RecordCount() const;            // whole records; the tail dropped
  void SeekRecord(std::int64_t recordNumber);  // record x size in 64 bits; past the end is allowed
  void SeekByte(std::int64_t offset);          // a negative offset reads past the end at the next read
  bool AtEnd() const;                          // position at or beyond the length
  // Reads one record at the position and advances; fewer bytes than a record
  // is the I/O-error stop with 100. Returns the record's bytes (valid until
  // the next call).
  const std::uint8_t* ReadRecord();
  // Reads as many whole records as the buffer holds from the position on, at
  // least one and at most maxRecords, as that many ReadRecord calls would;
  // count gets the number. The bytes are valid until the next read.
  const std::uint8_t* ReadRecords(std::size_t maxRecords, std::size_t& count);
  // Reads count bytes (at most 64 KiB) at the position and advances, with
  // the checks of ReadRecord: bytes past the end are the stop with 100.
  const std::uint8_t* ReadBytes(std::size_t count);
  // The checks of ReadBytes without the read: the stop with 100 when the
  // bytes at the position lie past the end.
  void CheckBytes(std::size_t count) const;

  const std::string& Name() const { return name_; }
  // The I/O-error stop for this file, with the line for standard error that
  // names its host path and why: the failure's reason, or the words given.
  [[noreturn]] void Stop(const DiskError& failure) const;
  [[noreturn]] void Stop(int dosError, std::string_view why = {}) const;

 private:
  void ReadStream();
  DiskError ReadAt(std::uint8_t* into, std::size_t count, std::int64_t offset, std::size_t& got);
  void Fill(std::size_t wanted);
  void Load(std::size_t at, std::int64_t start, std::size_t kept, std::size_t length, std::size_t needed);

  Disk* disk_ = nullptr;           // set while open
  std::optional<DosFiles> files_;  // what it was opened through, for diagnostics
  Disk::Handle handle_ = -1;
  std::size_t recordSize_ = 0;
  std::string name_;
  std::int64_t size_ = -1;  // cached length; files are not written while open
  // A FIFO's bytes, read whole at the open: a stream has no offsets to read at.
  std::optional<std::string> streamed_;
  std::int64_t position_ = 0;  // logical position of the next read
  std::vector<std::uint8_t, PageAlignedAllocator<std::uint8_t>> buffer_;
  std::size_t bufferOffset_ = 0;  // where in buffer_ the buffered bytes start
  std::int64_t bufferStart_ = 0;  // their file offset
  std::size_t bufferLength_ = 0;
  // The window of the next read that carries on from the buffered bytes:
  // a whole buffer, or after a jump a smaller one that doubles per read.
  std::size_t onwardWindow_ = 0;
};

}  // namespace drvn::platform
