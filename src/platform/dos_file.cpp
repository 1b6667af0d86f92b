// DOS files on the host: record files read through a buffer, DOS text files
// read and written line by line, and the I/O-error stop that ends the run
// when a file operation fails.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/run_end.h"
#include "platform/terminal_session.h"

namespace drvn::platform {
namespace {

// Reading a closed file; not one of the numbers the program reports itself,
// so it only shows up when a caller misuses a handle.
constexpr int FileNotOpen = 103;

// 64 KiB: large enough that a scan costs a system call per 448 records, small
// enough that the bytes just read are still in the processor cache when the
// scan looks at them (a larger buffer measured markedly slower).
constexpr std::size_t RecordBufferSize = 64 * 1024;
// Reads start on this boundary of the file (a page).
constexpr std::size_t ReadAlignment = 4096;
// A read away from the buffered bytes (EXTENDED.DAT's records, looked up
// by index) takes a small window instead of a whole buffer.
constexpr std::size_t RandomReadSize = 8 * 1024;
constexpr std::size_t TextBufferSize = 64 * 1024;
constexpr std::size_t WriteBufferSize = 64 * 1024;

constexpr std::uint8_t EndOfFileByte = 0x1A;

const char* Meaning(int dosError) {
  switch (dosError) {
    case DosError::FileNotFound:
      return "file not found";
    case DosError::PathNotFound:
      return "path not found";
    case DosError::TooManyOpenFiles:
      return "too many open files";
    case DosError::AccessDenied:
      return "access denied";
    case DosError::ReadPastEnd:
      return "read past the end of a file";
    case DosError::DiskWriteError:
      return "disk write error";
    case DosError::InvalidNumber:
      return "invalid number in a text file";
    default:
      return nullptr;
  }
}

// Opens an existing file for reading. 0 or the DOS error number; a directory
// is refused with 5 as DOS refuses to open one.
int OpenForReading(std::string_view dosName, int& fd, std::int64_t* size) {
  std::string hostPath;
  int error = 0;
  if (!ResolveDosName(dosName, hostPath, &error)) return error;
  int opened;
  do {
    opened = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return DosErrorForMissing(hostPath, errno);
  struct stat info;
  if (::fstat(opened, &info) != 0) {
    const int failure = errno;
    ::close(opened);
    return DosErrorFromErrno(failure);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(opened);
    return DosError::AccessDenied;
  }
  fd = opened;
  if (size != nullptr) *size = static_cast<std::int64_t>(info.st_size);
  return 0;
}

// Closes a file that was only read: nothing can be lost, but a failing
// close is still reported as DOS would.
void CloseAfterReading(int& fd, const std::string& name) {
  if (fd < 0) return;
  const int closing = fd;
  fd = -1;
  if (::close(closing) != 0 && errno != EINTR) IoErrorStop(DosErrorFromErrno(errno), name);
}

// The temporary files of writers that have not yet been committed, kept
// where a fatal-signal handler can reach them without allocating.
constexpr int PendingSlots = 8;
constexpr std::size_t PendingPathMax = 4096;
char PendingPaths[PendingSlots][PendingPathMax];
volatile std::sig_atomic_t PendingInUse[PendingSlots];

int RegisterPending(const std::string& path) {
  if (path.size() >= PendingPathMax) return -1;
  for (int slot = 0; slot < PendingSlots; ++slot) {
    if (PendingInUse[slot] != 0) continue;
    std::memcpy(PendingPaths[slot], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    PendingInUse[slot] = 1;
    return slot;
  }
  return -1;
}

void ReleasePending(int& slot) {
  if (slot < 0) return;
  PendingInUse[slot] = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot = -1;
}

void DiscardTemporary(std::string& tempPath, int& slot) {
  if (tempPath.empty()) return;
  ::unlink(tempPath.c_str());
  ReleasePending(slot);
  tempPath.clear();
}

// A write past the host's file-size limit must arrive as the error EFBIG,
// not as the signal that would end the process without a word.
void IgnoreFileSizeSignal() {
  static bool ignored = false;
  if (ignored) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGXFSZ, &action, nullptr);
  ignored = true;
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      IoErrorStop(DosErrorFromErrnoOnWrite(errno), name);
    }
    if (written == 0) IoErrorStop(DosError::DiskWriteError, name);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

[[noreturn]] void IoErrorStop(int dosError, std::string_view dosName) {
  std::string line = "Runtime error " + std::to_string(dosError);
  if (!dosName.empty()) {
    if (const char* meaning = Meaning(dosError)) {
      line += ": ";
      line += meaning;
    }
    line += " (";
    line += dosName;
    line += ")";
  }
  throw RunEnd{dosError, std::move(line)};
}

// ---- RecordFile ----

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RecordFile::Open(std::string_view dosName, std::size_t recordSize) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  name_.assign(dosName);
  recordSize_ = recordSize;
  size_ = -1;
  position_ = 0;
  bufferStart_ = 0;
  bufferLength_ = 0;
  const int error = OpenForReading(dosName, fd_, &size_);
  if (error != 0) return error;
  // Room for a whole buffer, or for one record behind the lead-in of a read
  // that starts at the page boundary before it.
  const std::size_t wanted = std::max(RecordBufferSize, recordSize + ReadAlignment);
  if (buffer_.size() < wanted) buffer_.resize(wanted);
  return 0;
}

void RecordFile::Close() {
  bufferLength_ = 0;
  CloseAfterReading(fd_, name_);
}

std::int64_t RecordFile::SizeBytes() {
  if (fd_ < 0) IoErrorStop(FileNotOpen, name_);
  return size_;
}

std::int64_t RecordFile::RecordCount() {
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

bool RecordFile::AtEnd() { return position_ >= SizeBytes(); }

const std::uint8_t* RecordFile::ReadRecord() {
  const std::int64_t size = SizeBytes();
  const auto recordSize = static_cast<std::int64_t>(recordSize_);
  if (position_ < 0 || position_ > size - recordSize) IoErrorStop(DosError::ReadPastEnd, name_);
  if (position_ < bufferStart_ ||
      position_ - bufferStart_ + recordSize > static_cast<std::int64_t>(bufferLength_)) {
    Fill(recordSize_);
  }
  const std::uint8_t* record = buffer_.data() + (position_ - bufferStart_);
  position_ += recordSize;
  return record;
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
  // Reading on from the buffered bytes fills the whole buffer; a jump
  // elsewhere reads a small window around the wanted record. Every read
  // starts at the page boundary at or before the position, so that the
  // kernel copies whole pages into the page-aligned buffer: measurably
  // faster than a copy whose source and target are out of step.
  const bool onward =
      position_ >= bufferStart_ && position_ <= bufferStart_ + static_cast<std::int64_t>(bufferLength_);
  const std::int64_t start = position_ - position_ % static_cast<std::int64_t>(ReadAlignment);
  const auto lead = static_cast<std::size_t>(position_ - start);
  std::size_t window =
      onward ? buffer_.size() : std::min(buffer_.size(), std::max(lead + wanted, RandomReadSize));
  window = static_cast<std::size_t>(
      std::max<std::int64_t>(static_cast<std::int64_t>(lead + wanted),
                             std::min<std::int64_t>(static_cast<std::int64_t>(window), size_ - start)));
  bufferStart_ = start;
  bufferLength_ = 0;
  while (bufferLength_ < window) {
    const ssize_t got = ::pread(fd_, buffer_.data() + bufferLength_, window - bufferLength_,
                                static_cast<off_t>(bufferStart_ + static_cast<std::int64_t>(bufferLength_)));
    if (got < 0) {
      if (errno == EINTR) continue;
      const int failure = errno;
      bufferLength_ = 0;
      IoErrorStop(DosErrorFromErrnoOnRead(failure), name_);
    }
    if (got == 0) break;  // the file became shorter since it was opened
    bufferLength_ += static_cast<std::size_t>(got);
  }
  if (bufferLength_ < lead + wanted) {
    bufferLength_ = 0;
    IoErrorStop(DosError::ReadPastEnd, name_);
  }
}

// ---- TextReader ----

TextReader::~TextReader() {
  if (fd_ >= 0) ::close(fd_);
}

int TextReader::Open(std::string_view dosName) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  name_.assign(dosName);
  position_ = 0;
  length_ = 0;
  physicalEnd_ = false;
  const int error = OpenForReading(dosName, fd_, nullptr);
  if (error != 0) return error;
  if (buffer_.size() < TextBufferSize) buffer_.resize(TextBufferSize);
  return 0;
}

void TextReader::OpenOrStop(std::string_view dosName) {
  const int error = Open(dosName);
  if (error != 0) IoErrorStop(error, dosName);
}

void TextReader::Close() {
  position_ = 0;
  length_ = 0;
  physicalEnd_ = false;
  CloseAfterReading(fd_, name_);
}

bool TextReader::Fill() {
  if (fd_ < 0 || physicalEnd_) return false;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      IoErrorStop(DosErrorFromErrnoOnRead(errno), name_);
    }
    position_ = 0;
    length_ = static_cast<std::size_t>(got);
    if (got == 0) physicalEnd_ = true;
    return got > 0;
  }
}

int TextReader::PeekByte() {
  if (position_ >= length_ && !Fill()) return -1;
  const std::uint8_t byte = buffer_[position_];
  return byte == EndOfFileByte ? -1 : byte;
}

void TextReader::NextByte() {
  if (PeekByte() >= 0) ++position_;
}

bool TextReader::AtEof() { return PeekByte() < 0; }

std::string TextReader::ReadLine(std::size_t maxChars) {
  std::string line;
  for (;;) {
    if (position_ >= length_ && !Fill()) return line;
    const std::uint8_t* begin = buffer_.data() + position_;
    const std::uint8_t* end = buffer_.data() + length_;
    const std::uint8_t* stop = begin;
    while (stop < end && *stop != '\r' && *stop != '\n' && *stop != EndOfFileByte) ++stop;
    const auto count = static_cast<std::size_t>(stop - begin);
    if (line.size() < maxChars) {
      line.append(reinterpret_cast<const char*>(begin), std::min(count, maxChars - line.size()));
    }
    position_ += count;
    if (stop == end) continue;
    const std::uint8_t ending = *stop;
    if (ending == EndOfFileByte) return line;  // stays put: the file ends here
    ++position_;
    if (ending == '\r' && PeekByte() == '\n') ++position_;
    return line;
  }
}

void TextReader::SkipLine() { ReadLine(0); }

// ---- TextWriter ----

TextWriter::~TextWriter() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
  DiscardTemporary(tempPath_, pendingSlot_);
}

void TextWriter::Create(std::string_view dosName, bool replaceWhenDone) {
  if (fd_ >= 0) Close();
  IgnoreFileSizeSignal();
  toConsole_ = false;
  name_.assign(dosName);
  buffer_.clear();
  buffer_.reserve(WriteBufferSize);
  std::string hostPath;
  int error = 0;
  if (!ResolveDosName(dosName, hostPath, &error)) IoErrorStop(error, name_);

  const auto createInPlace = [&] {
    int opened;
    do {
      opened = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) IoErrorStop(DosErrorForMissing(hostPath, errno), name_);
    fd_ = opened;
    ownsFd_ = true;
  };
  if (!replaceWhenDone) return createInPlace();

  // The new content goes to a temporary file beside the target, renamed over
  // it at Close. A symbolic link is written through, so the link stays.
  std::string target = hostPath;
  struct stat existing;
  bool exists = false;
  if (::lstat(target.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (::stat(target.c_str(), &existing) == 0) {
    exists = true;
    // Refused as DOS refuses to create over a directory or a read-only file.
    if (S_ISDIR(existing.st_mode)) IoErrorStop(DosError::AccessDenied, name_);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      IoErrorStop(DosErrorFromErrno(errno), name_);
    // A device or a pipe cannot be replaced by renaming; it is written as it is.
    if (!S_ISREG(existing.st_mode)) return createInPlace();
  }
  const std::string stem = target + ".~tmp" + std::to_string(::getpid());
  std::string temp;
  int opened = -1;
  int failure = 0;
  for (int attempt = 0; attempt < 100 && opened < 0; ++attempt) {
    temp = attempt == 0 ? stem : stem + "." + std::to_string(attempt);
    do {
      opened = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    } while (opened < 0 && errno == EINTR);
    failure = errno;
    if (opened < 0 && failure != EEXIST) break;
  }
  if (opened < 0) IoErrorStop(DosErrorForMissing(temp, failure), name_);
  if (exists) {
    // Keep what truncating the file in place would have kept: its owner
    // where we may give it away, and its permissions. Neither is worth
    // stopping the run for.
    [[maybe_unused]] const int ownerKept = ::fchown(opened, existing.st_uid, existing.st_gid);
    [[maybe_unused]] const int modeKept = ::fchmod(opened, existing.st_mode & 07777);
  }
  fd_ = opened;
  ownsFd_ = true;
  targetPath_ = std::move(target);
  tempPath_ = std::move(temp);
  pendingSlot_ = RegisterPending(tempPath_);
}

void TextWriter::UseStandardOutput() {
  if (fd_ >= 0) Close();
  name_.clear();
  buffer_.clear();
  buffer_.reserve(WriteBufferSize);
  fd_ = STDOUT_FILENO;
  ownsFd_ = false;
  // On a terminal the page is the screen: text for standard output goes in
  // at the cursor, as DOS wrote it to the console, rather than past the
  // presenter onto cells it believes it knows.
  toConsole_ = TerminalOutput();
}

void TextWriter::Write(std::string_view text) {
  if (fd_ < 0) IoErrorStop(FileNotOpen, name_);
  if (buffer_.size() + text.size() > WriteBufferSize) {
    Flush();
    if (text.size() >= WriteBufferSize) {
      WriteAll(fd_, text.data(), text.size(), name_);
      return;
    }
  }
  buffer_.append(text);
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextWriter::Flush() {
  if (buffer_.empty()) return;
  const std::string_view pending(buffer_);
  if (toConsole_ && fd_ == STDOUT_FILENO && !ownsFd_) {
    WriteText(pending);
  } else {
    WriteAll(fd_, pending.data(), pending.size(), name_);
  }
  buffer_.clear();
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  const int closing = fd_;
  fd_ = -1;
  if (!ownsFd_) return;
  ownsFd_ = false;
  if (::close(closing) != 0 && errno != EINTR) {
    const int failure = errno;
    DiscardTemporary(tempPath_, pendingSlot_);
    IoErrorStop(DosErrorFromErrnoOnWrite(failure), name_);
  }
  if (tempPath_.empty()) return;
  if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
    const int failure = errno;
    DiscardTemporary(tempPath_, pendingSlot_);
    IoErrorStop(DosErrorFromErrno(failure), name_);
  }
  ReleasePending(pendingSlot_);
  tempPath_.clear();
}

void DiscardPendingFiles() {
  for (int slot = 0; slot < PendingSlots; ++slot) {
    if (PendingInUse[slot] == 0) continue;
    ::unlink(PendingPaths[slot]);
    PendingInUse[slot] = 0;
  }
}

}  // namespace drvn::platform
