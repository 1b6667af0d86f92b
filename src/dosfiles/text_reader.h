// A DOS text file read line by line: CR LF, CR or LF end a line, a byte 1Ah
// or the physical end ends the file, an over-long line is cut and its rest
// skipped. Reading failures are I/O-error stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dosfiles/dos_name.h"

namespace drvn::platform {

class TextReader {
 public:
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();

  // The DOS error and its reason when it fails (a directory gives 5). A
  // file of the board is read with Disk::OpenMode::ReadPlainFile; a file the
  // sysop names (the configuration) may be a pipe.
  DiskError Open(const DosFiles& files, std::string_view dosName, Disk::OpenMode mode = Disk::OpenMode::Read);
  // Open, with a failure being the I/O-error stop.
  void OpenOrStop(const DosFiles& files, std::string_view dosName,
                  Disk::OpenMode mode = Disk::OpenMode::Read);
  void Close();
  bool IsOpen() const { return disk_ != nullptr; }

  // Right after the open: passes over a UTF-8 byte-order mark (EF BB BF)
  // that an editor put at the start of the file, and says whether there was
  // one. No DOS text file ever began with it on purpose; it would only make
  // the first line's text wrong, so the readers of a sysop's own files
  // (the configuration, the DIR list) skip it.
  bool SkipByteOrderMark();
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
  [[noreturn]] void Stop(const DiskError& failure) const;  // with the line for standard error

  Disk* disk_ = nullptr;           // set while open
  std::optional<DosFiles> files_;  // what it was opened through, for diagnostics
  Disk::Handle handle_ = -1;
  std::string name_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool physicalEnd_ = false;
};

}  // namespace drvn::platform
