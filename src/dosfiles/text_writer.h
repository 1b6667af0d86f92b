// A DOS text file written with CR LF line ends. With replaceWhenDone, the
// bytes go to a temporary file in the same directory that is renamed over
// the target only at Close; a run that ends before that leaves the old file
// as it was and no temporary file behind. Written in place (without
// replaceWhenDone, or where the directory may not be written), the file is
// locked against another run writing it at the same time and left as it is
// until Close, which writes the whole new text over it once the disk has
// room for it, so that a run that ends early or a full disk leaves the old
// file whole there too. A symbolic link
// at the name is written through only when its owner is to be trusted (see
// Disk::LinkTarget). A pipe or a device is refused where the name comes from
// the board's files, and written straight to where the sysop named it on
// the host's terms. Failures are I/O-error stops (101 for a write cut short).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dosfiles/dos_name.h"

namespace drvn::platform {

class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();  // discards an uncommitted temporary file

  // A writer still open from before is dropped: its temporary file is
  // removed, never put in place.
  void Create(const DosFiles& files, std::string_view dosName, bool replaceWhenDone);
  // The same for a host path, taken as it is: no drive letters, no
  // case-blind matching, a "\" is no separator. For the files a sysop names on
  // the host's own terms (--html, --json), which may be a pipe or a device.
  void CreateHostFile(Disk& disk, std::string_view hostPath, bool replaceWhenDone);
  // Writes to standard output instead of a file. With toConsole (standard
  // output is the drawn screen) the text goes onto the page at the cursor,
  // as DOS wrote it to the console, rather than past the presenter.
  void UseStandardOutput(const DosFiles& files, bool toConsole);
  void Write(std::string_view text);
  void WriteLine(std::string_view text);  // text then CR LF
  void Close();
  bool IsOpen() const { return open_; }
  // True when the replacing writer could not make its temporary file (the
  // directory may not be written) and writes the file in place instead.
  bool WritesInPlace() const { return writesInPlace_; }
  // The line for standard error that says so: the file and where it is.
  std::string InPlaceNote() const;
  // Whether the DOS name is the very file this writer writes (under any
  // name: a link, another spelling).
  bool IsTarget(const DosFiles& files, std::string_view dosName) const;
  // Keeps a copy of every byte written from the next Create on, for
  // writing the same text in another form.
  void KeepCopy() { keepCopy_ = true; }
  const std::string& Copy() const { return copy_; }

 private:
  void Open(Disk& disk, const std::string& hostPath, bool replaceWhenDone);
  void Flush();
  void RewriteInPlace();
  void Discard();
  [[noreturn]] void Stop(const DiskError& failure) const;  // with the line for standard error

  Disk* disk_ = nullptr;
  std::optional<DosFiles> files_;  // what it was created through, for diagnostics
  Disk::Handle handle_ = -1;
  bool open_ = false;
  bool ownsHandle_ = false;
  bool toConsole_ = false;
  bool writesInPlace_ = false;
  bool inPlace_ = false;    // opened to be rewritten in place: the text waits in buffer_ until Close
  bool hostNamed_ = false;  // name_ is a host path, not a DOS name
  bool keepCopy_ = false;
  std::string hostPath_;  // the target as the name resolved
  std::string name_;
  std::string targetPath_;
  std::string tempPath_;
  std::string buffer_;
  std::string copy_;
};

// A whole text written to a host path, replacing the file there only once
// it is complete. Failures are I/O-error stops naming the path.
void WriteHostFile(Disk& disk, std::string_view hostPath, std::string_view text);

}  // namespace drvn::platform
