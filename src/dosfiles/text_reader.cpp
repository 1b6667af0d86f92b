// The DOS text reader over a buffer of the file's bytes.
#include "dosfiles/text_reader.h"

#include <algorithm>
#include <iterator>

#include "dosfiles/dos_error.h"
#include "terminal/text_console.h"

namespace drvn::platform {
namespace {

constexpr std::size_t TextBufferSize = 64 * 1024;
constexpr std::uint8_t EndOfFileByte = 0x1A;
constexpr std::uint8_t ByteOrderMark[] = {0xEF, 0xBB, 0xBF};

}  // namespace

TextReader::~TextReader() {
  if (disk_ != nullptr) disk_->Close(handle_);
}

DiskError TextReader::Open(const DosFiles& files, std::string_view dosName, Disk::OpenMode mode) {
  if (disk_ != nullptr) {
    disk_->Close(handle_);
    disk_ = nullptr;
  }
  name_.assign(dosName);
  position_ = 0;
  length_ = 0;
  physicalEnd_ = false;
  files_.emplace(files);
  if (DiskError failure = files.Open(dosName, mode, handle_, nullptr)) return failure;
  disk_ = &files.disk();
  if (buffer_.size() < TextBufferSize) buffer_.resize(TextBufferSize);
  return {};
}

void TextReader::OpenOrStop(const DosFiles& files, std::string_view dosName, Disk::OpenMode mode) {
  if (const DiskError failure = Open(files, dosName, mode)) Stop(failure);
}

void TextReader::Close() {
  position_ = 0;
  length_ = 0;
  physicalEnd_ = false;
  if (disk_ == nullptr) return;
  Disk* disk = disk_;
  disk_ = nullptr;
  if (const DiskError failure = disk->Close(handle_)) Stop(failure);
}

bool TextReader::Fill() {
  if (disk_ == nullptr || physicalEnd_) return false;
  // A device that never ends (/dev/zero named as a header) refills here for
  // ever, with no line end and no screen write in between: the place where
  // Ctrl-Break is noticed.
  CheckBreak();
  std::size_t got = 0;
  if (const DiskError failure = disk_->Read(handle_, buffer_.data(), buffer_.size(), got)) Stop(failure);
  position_ = 0;
  length_ = got;
  if (got == 0) physicalEnd_ = true;
  return got > 0;
}

bool TextReader::SkipByteOrderMark() {
  constexpr std::size_t MarkSize = std::size(ByteOrderMark);
  if (disk_ == nullptr || PeekByte() != ByteOrderMark[0]) return false;
  // A pipe may hand over the first bytes in more than one read: the buffer
  // is topped up until it holds the mark's length or the file ends.
  while (length_ - position_ < MarkSize && !physicalEnd_) {
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(position_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(length_), buffer_.begin());
    length_ -= position_;
    position_ = 0;
    std::size_t got = 0;
    if (const DiskError failure =
            disk_->Read(handle_, buffer_.data() + length_, buffer_.size() - length_, got))
      Stop(failure);
    if (got == 0) physicalEnd_ = true;
    length_ += got;
  }
  if (length_ - position_ < MarkSize || !std::equal(std::begin(ByteOrderMark), std::end(ByteOrderMark),
                                                    buffer_.begin() + static_cast<std::ptrdiff_t>(position_)))
    return false;
  position_ += MarkSize;
  return true;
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

void TextReader::Stop(const DiskError& failure) const {
  IoErrorStop(failure.code, name_, files_ ? files_->Explain(name_, failure) : std::string());
}

}  // namespace drvn::platform
