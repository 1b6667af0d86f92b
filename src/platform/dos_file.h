// DOS files on the host: names resolved as DOS resolves them, host errors as
// DOS error numbers, record files read through a buffer, DOS text files read
// and written line by line, and the I/O-error stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace drvn::platform {

// The DOS error numbers the program reports.
namespace DosError {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int ReadPastEnd = 100;
constexpr int DiskWriteError = 101;
constexpr int InvalidNumber = 106;
}  // namespace DosError

// --drive X=DIR: a DOS drive letter as a host directory. Letters are folded.
void MapDrive(char letter, std::string hostDirectory);
void ClearDriveMap();

// The host path for a DOS name: "\" and "/" both separate, "X:" goes through
// the drive map, a leading separator starts at the host's root, other names
// start from the current directory, and every component that is not there
// as written is matched without regard to case. Returns false (with the DOS
// error in *error) when a drive letter is not mapped.
bool ResolveDosName(std::string_view dosName, std::string& hostPath, int* error = nullptr);

// True when a file or a directory of that name exists; an empty name is false.
bool FileExists(std::string_view dosName);

// The DOS error number for a host errno value.
int DosErrorFromErrno(int hostErrno);
int DosErrorFromErrnoOnRead(int hostErrno);   // EIO is 100
int DosErrorFromErrnoOnWrite(int hostErrno);  // a full disk or a file too large is 101
// The DOS error number for a failed open or create of a host path: a missing
// name is 2 when its directory exists and 3 when the directory is missing.
int DosErrorForMissing(const std::string& hostPath, int hostErrno);

// The I/O-error stop: ends the run with the error number as exit code and
// "Runtime error N" as the last line of output. The name is the file that
// failed, shown after the number to help the sysop.
[[noreturn]] void IoErrorStop(int dosError, std::string_view dosName = {});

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

// A file of fixed-size records opened for reading only, read through a large
// buffer so that sequential reads cost no system call per record.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // 0 on success, positioned at record 0; otherwise the DOS error number.
  int Open(std::string_view dosName, std::size_t recordSize);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  std::int64_t SizeBytes();                    // I/O-error stop on failure
  std::int64_t RecordCount();                  // whole records; the tail dropped
  void SeekRecord(std::int64_t recordNumber);  // record x size in 64 bits; past the end is allowed
  void SeekByte(std::int64_t offset);          // a negative offset reads past the end at the next read
  bool AtEnd();                                // position at or beyond the length
  // Reads one record at the position and advances; fewer bytes than a record
  // is the I/O-error stop with 100. Returns the record's bytes (valid until
  // the next call).
  const std::uint8_t* ReadRecord();
  // Reads as many whole records as the buffer holds from the position on, at
  // least one and at most maxRecords, as that many ReadRecord calls would;
  // count gets the number. The bytes are valid until the next read.
  const std::uint8_t* ReadRecords(std::size_t maxRecords, std::size_t& count);

  const std::string& Name() const { return name_; }

 private:
  void Fill(std::size_t wanted);

  int fd_ = -1;
  std::size_t recordSize_ = 0;
  std::string name_;
  std::int64_t size_ = -1;     // cached length; files are not written while open
  std::int64_t position_ = 0;  // logical position of the next read
  std::vector<std::uint8_t, PageAlignedAllocator<std::uint8_t>> buffer_;
  std::int64_t bufferStart_ = 0;  // file offset of buffer_[0]
  std::size_t bufferLength_ = 0;
};

// A DOS text file read line by line: CR LF, CR or LF end a line, a byte 1Ah
// or the physical end ends the file. Reading failures are I/O-error stops.
class TextReader {
 public:
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();

  // 0 on success, otherwise the DOS error number (a directory gives 5).
  int Open(std::string_view dosName);
  // Open, with a failure being the I/O-error stop.
  void OpenOrStop(std::string_view dosName);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // True at the physical end or at a byte 1Ah.
  bool AtEof();
  // Reads the rest of the current line: at most maxChars are kept, the rest
  // of the line is skipped, and the line end is consumed.
  std::string ReadLine(std::size_t maxChars = 255);
  // Skips to just past the current line's end.
  void SkipLine();
  // Byte access for number parsing: the next byte, or -1 at the end of the
  // file (physical end or 1Ah).
  int PeekByte();
  void NextByte();

 private:
  bool Fill();

  int fd_ = -1;
  std::string name_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool physicalEnd_ = false;
};

// A DOS text file written with CR LF line ends. With replaceWhenDone, the
// bytes go to a temporary file in the same directory that is renamed over
// the target only at Close; a run that ends before that leaves the old file
// as it was and no temporary file behind. Failures are I/O-error stops (101
// for a write cut short).
class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();  // discards an uncommitted temporary file

  void Create(std::string_view dosName, bool replaceWhenDone);
  // Writes to standard output instead of a file (the tagger's empty name).
  void UseStandardOutput();
  void Write(std::string_view text);
  void WriteLine(std::string_view text);  // text then CR LF
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  void Flush();

  int fd_ = -1;
  bool ownsFd_ = false;
  bool toConsole_ = false;  // standard output on a terminal: written to the page
  std::string name_;
  std::string targetPath_;
  std::string tempPath_;
  int pendingSlot_ = -1;  // where tempPath_ is kept for DiscardPendingFiles
  std::string buffer_;
};

// Removes every temporary file that a TextWriter has not yet committed.
// Async-signal-safe, for the fatal-signal path; normal ends use destructors.
void DiscardPendingFiles();

}  // namespace drvn::platform
