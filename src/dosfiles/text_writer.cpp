// The DOS text writer, with the replace-on-close form that keeps the old
// file whole until the new one is complete.
#include "dosfiles/text_writer.h"

#include <string>
#include <utility>

#include "dosfiles/dos_error.h"
#include "terminal/text_console.h"

namespace drvn::platform {
namespace {

constexpr std::size_t WriteBufferSize = 64 * 1024;

}  // namespace

TextWriter::~TextWriter() { Discard(); }

void TextWriter::Discard() {
  if (open_ && ownsHandle_) disk_->Close(handle_);
  open_ = false;
  ownsHandle_ = false;
  if (tempPath_.empty()) return;
  disk_->Remove(tempPath_);
  tempPath_.clear();
}

void TextWriter::Create(const DosFiles& files, std::string_view dosName, bool replaceWhenDone) {
  Discard();  // an unfinished file is dropped, never put in place
  hostNamed_ = false;
  name_.assign(dosName);
  files_.emplace(files);
  std::string hostPath;
  int error = 0;
  if (!files.Resolve(dosName, hostPath, &error)) Stop({error, {}});
  Open(files.disk(), hostPath, replaceWhenDone);
}

void TextWriter::CreateHostFile(Disk& disk, std::string_view hostPath, bool replaceWhenDone) {
  Discard();
  hostNamed_ = true;
  name_.assign(hostPath);
  files_.reset();
  disk_ = &disk;  // for a stop before the open
  Open(disk, name_, replaceWhenDone);
}

void TextWriter::Open(Disk& disk, const std::string& hostPath, bool replaceWhenDone) {
  toConsole_ = false;
  writesInPlace_ = false;
  inPlace_ = false;
  buffer_.clear();
  buffer_.reserve(WriteBufferSize);
  copy_.clear();
  disk_ = &disk;
  hostPath_ = hostPath;

  // A symbolic link is written through, so the link stays; one that someone
  // else planted (in a shared directory) is refused before anything is written.
  std::string target;
  if (DiskError refused = disk.LinkTarget(hostPath, target)) Stop(refused);
  const FileAttributes existing = disk.Attributes(target, /*followLinks=*/true);
  const auto open = [&](const std::string& path, Disk::OpenMode mode) {
    if (DiskError failure = disk.Open(path, mode, handle_, nullptr)) Stop(failure);
    open_ = true;
    ownsHandle_ = true;
    inPlace_ = mode == Disk::OpenMode::Rewrite;
  };
  if (existing.exists && !existing.directory && !existing.regular) {
    // A pipe or a device where a file of the board's is to be written is
    // no list: written there, the callers would never see it (and whoever
    // reads the pipe would). A name the sysop gave on the command line may
    // be one on purpose (--json /dev/stdout): written straight to, by the
    // name as given.
    if (!hostNamed_) Stop({DosError::AccessDenied, "it is " + existing.kind + ", not a plain file"});
    return open(hostPath, Disk::OpenMode::CreateOrTruncate);
  }
  if (!replaceWhenDone) return open(target, Disk::OpenMode::Rewrite);

  // The new content goes to a temporary file beside the target, renamed over
  // it at Close.
  if (existing.exists) {
    // Refused as DOS refuses to create over a directory or a read-only file.
    if (existing.directory || !existing.writable) Stop({DosError::AccessDenied, existing.reason});
  }
  std::string temp;
  if (DiskError failure = disk.CreateTemporary(target, handle_, temp)) {
    // A file the sysop may write in a directory the sysop may not: it is
    // written in place, as DOS would, under a lock against a second run
    // doing the same, and the caller says the replacement was not atomic.
    // Only that refusal (5) leads there: written in place on a full disk or
    // with no descriptor to spare, the list would be lost, not replaced.
    if (failure.code == DosError::AccessDenied && existing.exists) {
      writesInPlace_ = true;
      return open(target, Disk::OpenMode::Rewrite);
    }
    // Any other failure (a full disk or quota: 101; too many open files: 4;
    // names taken by someone else, a stop of the usual kind) ends the run
    // with its own error, the old file as it was.
    if (failure.code == DosError::FileExists) failure.code = DosError::AccessDenied;
    // The line says that it was the temporary file that could not be made
    // (a disk with room left but no inode to spare reads "No space left"),
    // except where the directory is not there, which is said as it is.
    const bool missing = failure.code == DosError::FileNotFound || failure.code == DosError::PathNotFound;
    if (!missing && !failure.reason.empty())
      failure.reason = "no temporary file can be made beside it: " + failure.reason;
    Stop(failure);
  }
  if (existing.exists) disk.KeepPermissions(handle_, target);
  open_ = true;
  ownsHandle_ = true;
  targetPath_ = std::move(target);
  tempPath_ = std::move(temp);
}

void TextWriter::UseStandardOutput(const DosFiles& files, bool toConsole) {
  Discard();
  hostNamed_ = false;
  inPlace_ = false;
  name_.clear();
  buffer_.clear();
  buffer_.reserve(WriteBufferSize);
  files_.emplace(files);
  disk_ = &files.disk();
  handle_ = disk_->StandardOutput();
  open_ = true;
  ownsHandle_ = false;
  toConsole_ = toConsole;
}

std::string TextWriter::InPlaceNote() const {
  return name_ + " (" + disk_->FullPath(hostPath_) +
         "): its directory may not be written, so the file is rewritten in place, not replaced atomically";
}

bool TextWriter::IsTarget(const DosFiles& files, std::string_view dosName) const {
  if (hostPath_.empty() || disk_ == nullptr) return false;
  std::string path;
  return files.Resolve(dosName, path) && disk_->SameFile(path, hostPath_);
}

void TextWriter::Write(std::string_view text) {
  if (!open_) Stop({DosError::FileNotOpen, {}});
  if (keepCopy_) copy_.append(text);
  // Rewritten in place, the whole text waits here until Close: none of the
  // old file is written over before all of the new is in hand.
  if (!inPlace_ && buffer_.size() + text.size() > WriteBufferSize) {
    Flush();
    if (text.size() >= WriteBufferSize && !toConsole_) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
      if (DiskError error = disk_->Write(handle_, bytes, text.size())) Stop(error);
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
  if (toConsole_) {
    WriteText(buffer_);
  } else {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data());
    if (DiskError error = disk_->Write(handle_, bytes, buffer_.size())) Stop(error);
  }
  buffer_.clear();
}

// The new text over the old file, which stays whole where the disk has no
// room for it: the room is taken first, and nothing is written when there is
// none (101, the run's stop with the old list in place). Then the bytes from
// the start, and the file cut to their length where the old was longer.
void TextWriter::RewriteInPlace() {
  const auto length = static_cast<std::int64_t>(buffer_.size());
  if (DiskError error = disk_->Reserve(handle_, length)) {
    if (error.code == DosError::DiskWriteError && !error.reason.empty())
      error.reason = "no room on the disk for its new text, so it is left as it was: " + error.reason;
    Stop(error);
  }
  Flush();
  if (DiskError error = disk_->Truncate(handle_, length)) Stop(error);
}

void TextWriter::Close() {
  if (!open_) return;
  if (inPlace_) {
    RewriteInPlace();
  } else {
    Flush();
  }
  open_ = false;
  if (!ownsHandle_) return;
  ownsHandle_ = false;
  if (DiskError error = disk_->Close(handle_)) {
    Discard();  // the handle is gone; only the temporary file is left to drop
    Stop(error);
  }
  if (tempPath_.empty()) return;
  if (DiskError error = disk_->Rename(tempPath_, targetPath_)) {
    Discard();
    Stop(error);
  }
  tempPath_.clear();
}

void TextWriter::Stop(const DiskError& failure) const {
  const int dosError = failure.code;
  if (hostNamed_) {
    // The host path is where the file is: what is left to say is why.
    std::string diagnostic = name_ + " (" + disk_->FullPath(name_) + "): ";
    const std::string& reason = failure.reason;
    const char* meaning = DosErrorMeaning(dosError);
    diagnostic += !reason.empty()      ? reason
                  : meaning != nullptr ? meaning
                                       : "DOS error " + std::to_string(dosError);
    IoErrorStop(dosError, name_, std::move(diagnostic));
  }
  IoErrorStop(dosError, name_, files_ ? files_->Explain(name_, failure) : std::string());
}

void WriteHostFile(Disk& disk, std::string_view hostPath, std::string_view text) {
  TextWriter writer;
  writer.CreateHostFile(disk, hostPath, /*replaceWhenDone=*/true);
  writer.Write(text);
  writer.Close();
}

}  // namespace drvn::platform
