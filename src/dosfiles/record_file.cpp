// Record files: whole buffers for reading on, each read carrying on from the
// last in step with the pages; the wanted bytes alone for a jump, and
// windows that grow back to a whole buffer as reads after a jump carry on.
#include "dosfiles/record_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "dosfiles/dos_error.h"
#include "terminal/text_console.h"

namespace drvn::platform {
namespace {

// 64 KiB: large enough that a scan costs a disk call per 448 records, small
// enough that the bytes just read are still in the processor cache when the
// scan looks at them (a larger buffer measured markedly slower).
constexpr std::size_t RecordBufferSize = 64 * 1024;
// Reads start on this boundary of the file (a page).
constexpr std::size_t ReadAlignment = 4096;

}  // namespace

RecordFile::~RecordFile() {
  if (disk_ != nullptr) disk_->Close(handle_);
}

DiskError RecordFile::Open(const DosFiles& files, std::string_view dosName, std::size_t recordSize) {
  if (disk_ != nullptr) {
    disk_->Close(handle_);
    disk_ = nullptr;
  }
  name_.assign(dosName);
  recordSize_ = recordSize;
  size_ = -1;
  position_ = 0;
  bufferStart_ = 0;
  bufferLength_ = 0;
  bufferOffset_ = 0;
  onwardWindow_ = RecordBufferSize;
  std::string hostPath;
  files_.emplace(files);
  if (DiskError failure = files.Open(dosName, Disk::OpenMode::ReadPlainFile, handle_, &size_, &hostPath))
    return failure;
  disk_ = &files.disk();
  streamed_.reset();
  // A FIFO tells no size: its bytes are what its writer sends until it
  // closes, not an empty file (a base left out without a word).
  if (size_ == 0 && disk_->Attributes(hostPath, /*followLinks=*/true).fifo) ReadStream();
  // Room for a whole buffer behind a page that holds the part of a record
  // kept from the buffer before, or for one record behind the lead-in of a
  // read that starts at the page boundary before it.
  const std::size_t wanted = ReadAlignment + std::max(RecordBufferSize, recordSize);
  if (buffer_.size() < wanted) buffer_.resize(wanted);
  return {};
}

void RecordFile::ReadStream() {
  std::string bytes;
  std::uint8_t chunk[RecordBufferSize];
  for (;;) {
    CheckBreak();  // a writer that never stops sending
    std::size_t got = 0;
    // The read waits for the writer in slices, a break ending the wait.
    if (const DiskError failure = disk_->Read(handle_, chunk, sizeof chunk, got)) Stop(failure);
    if (got == 0) break;
    bytes.append(reinterpret_cast<const char*>(chunk), got);
  }
  size_ = static_cast<std::int64_t>(bytes.size());
  streamed_ = std::move(bytes);
}

DiskError RecordFile::ReadAt(std::uint8_t* into, std::size_t count, std::int64_t offset, std::size_t& got) {
  if (!streamed_) return disk_->ReadAt(handle_, into, count, offset, got);
  const auto length = static_cast<std::int64_t>(streamed_->size());
  got = offset >= length ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(count, length - offset));
  if (got > 0) std::memcpy(into, streamed_->data() + offset, got);
  return {};
}

void RecordFile::Close() {
  bufferLength_ = 0;
  streamed_.reset();
  if (disk_ == nullptr) return;
  Disk* disk = disk_;
  disk_ = nullptr;
  if (const DiskError failure = disk->Close(handle_)) Stop(failure);
}

std::int64_t RecordFile::SizeBytes() const {
  if (disk_ == nullptr) Stop(DosError::FileNotOpen, "the file is not open");
  return size_;
}

std::int64_t RecordFile::RecordCount() const {
  const std::int64_t size = SizeBytes();
  return recordSize_ == 0 ? 0 : size / static_cast<std::int64_t>(recordSize_);
}

void RecordFile::SeekRecord(std::int64_t recordNumber) {
  std::int64_t offset;
  if (__builtin_mul_overflow(recordNumber, static_cast<std::int64_t>(recordSize_), &offset)) {
    offset = recordNumber < 0 ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
  }
  position_ = offset;
}

void RecordFile::SeekByte(std::int64_t offset) { position_ = offset; }

bool RecordFile::AtEnd() const { return position_ >= SizeBytes(); }

const std::uint8_t* RecordFile::ReadRecord() { return ReadBytes(recordSize_); }

void RecordFile::CheckBytes(std::size_t count) const {
  const std::int64_t size = SizeBytes();
  if (position_ < 0 || position_ > size - static_cast<std::int64_t>(count) || count > RecordBufferSize) {
    Stop(DosError::ReadPastEnd, "read past the end: " + std::to_string(count) + " bytes at byte " +
                                    std::to_string(position_) + " of a file of " + std::to_string(size));
  }
}

const std::uint8_t* RecordFile::ReadBytes(std::size_t count) {
  CheckBytes(count);
  const auto wanted = static_cast<std::int64_t>(count);
  if (position_ < bufferStart_ ||
      position_ - bufferStart_ + wanted > static_cast<std::int64_t>(bufferLength_)) {
    Fill(count);
  }
  const std::uint8_t* bytes = buffer_.data() + bufferOffset_ + (position_ - bufferStart_);
  position_ += wanted;
  return bytes;
}

const std::uint8_t* RecordFile::ReadRecords(std::size_t maxRecords, std::size_t& count) {
  const std::uint8_t* first = ReadRecord();  // the first one, with every check
  const auto recordSize = static_cast<std::int64_t>(recordSize_);
  const std::int64_t buffered = bufferStart_ + static_cast<std::int64_t>(bufferLength_) - position_;
  const std::int64_t more =
      std::min<std::int64_t>(buffered / recordSize, static_cast<std::int64_t>(maxRecords) - 1);
  count = 1 + static_cast<std::size_t>(std::max<std::int64_t>(more, 0));
  position_ += static_cast<std::int64_t>(count - 1) * recordSize;
  return first;
}

void RecordFile::Fill(std::size_t wanted) {
  // A jump away from the buffered bytes (EXTENDED.DAT's records, looked up
  // by index) reads the wanted bytes and nothing more: a tie-heavy board
  // enters thousands of records whose extended records lie far apart, and
  // a larger window there is bytes copied for nothing. (A mapping of the
  // file measured slower still, its page faults dearer than the reads, and
  // a file cut short under it would end the process instead of stopping
  // with 100.)
  const std::int64_t bufferEnd = bufferStart_ + static_cast<std::int64_t>(bufferLength_);
  if (position_ < bufferStart_ || position_ > bufferEnd) {
    onwardWindow_ = std::min(RecordBufferSize, 2 * std::max<std::size_t>(wanted, 1));
    Load(0, position_, 0, wanted, wanted);
    return;
  }
  // Reading on carries on from the buffer's end, so that no byte is read
  // twice: the part of a record already here moves in front of the read.
  // The read lands at the same place within a page as it has in the file
  // and ends on a page boundary, so that the kernel copies whole pages in
  // step (measurably faster than a copy whose source and target are out of
  // step). After a jump the window starts small and doubles per read.
  const auto kept = static_cast<std::size_t>(bufferEnd - position_);
  const auto phase = static_cast<std::size_t>(bufferEnd % static_cast<std::int64_t>(ReadAlignment));
  std::size_t window = RecordBufferSize - phase;
  if (onwardWindow_ < RecordBufferSize) {
    window = std::min(window, std::max(onwardWindow_, wanted - kept));
    onwardWindow_ = std::min(RecordBufferSize, 2 * onwardWindow_);
  }
  if (kept <= ReadAlignment && kept + window >= wanted) {
    const std::size_t at = ReadAlignment + phase - kept;
    std::memmove(buffer_.data() + at, buffer_.data() + bufferOffset_ + (position_ - bufferStart_), kept);
    Load(at, position_, kept, kept + window, wanted);
    return;
  }
  // A record larger than a page: a whole buffer from the page boundary at
  // or before the position.
  const std::int64_t start = position_ - position_ % static_cast<std::int64_t>(ReadAlignment);
  const auto lead = static_cast<std::size_t>(position_ - start);
  Load(0, start, 0, std::max(RecordBufferSize, lead + wanted), lead + wanted);
}

void RecordFile::Load(std::size_t at, std::int64_t start, std::size_t kept, std::size_t length,
                      std::size_t needed) {
  // Up to length bytes from start (as many as the file holds, but never
  // fewer than needed), the first kept of them already in place at at.
  length = static_cast<std::size_t>(
      std::max<std::int64_t>(static_cast<std::int64_t>(needed),
                             std::min<std::int64_t>(static_cast<std::int64_t>(length), size_ - start)));
  bufferOffset_ = at;
  bufferStart_ = start;
  bufferLength_ = kept;
  while (bufferLength_ < length) {
    std::size_t got = 0;
    const DiskError failure = ReadAt(buffer_.data() + at + bufferLength_, length - bufferLength_,
                                     bufferStart_ + static_cast<std::int64_t>(bufferLength_), got);
    if (failure) {
      bufferLength_ = 0;
      Stop(failure);
    }
    if (got == 0) break;  // the file became shorter since it was opened
    bufferLength_ += got;
  }
  if (bufferLength_ < needed) {
    bufferLength_ = 0;
    Stop(DosError::ReadPastEnd, "the file became shorter while it was read");
  }
}

void RecordFile::Stop(const DiskError& failure) const {
  IoErrorStop(failure.code, name_, files_ ? files_->Explain(name_, failure) : std::string());
}

void RecordFile::Stop(int dosError, std::string_view why) const {
  std::string diagnostic;
  if (files_ && why.empty()) {
    diagnostic = files_->Explain(name_, {dosError, {}});
  } else if (files_) {
    std::string hostPath;
    files_->Resolve(name_, hostPath);
    diagnostic = name_ + " (" + files_->disk().FullPath(hostPath) + "): " + std::string(why);
  }
  IoErrorStop(dosError, name_, std::move(diagnostic));
}

}  // namespace drvn::platform
