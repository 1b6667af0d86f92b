// The BBS's record files, one handle for each kind: RENEGADE.DAT, FBASES.DAT,
// the .DIR file being scanned and EXTENDED.DAT in either format. They are
// only ever read; a failed open is returned, any later failure stops the run.
#include "bbsdata/bbs_files.h"

#include <algorithm>
#include <limits>
#include <string>

#include "dosfiles/dos_error.h"

namespace drvn {
namespace {

platform::DiskError OpenIn(platform::RecordFile& file, const platform::DosFiles& files,
                           std::string_view directory, std::string_view fileName, std::size_t recordSize) {
  return file.Open(files, FileIn(directory, fileName), recordSize);
}

std::int32_t WholeRecords(const platform::RecordFile& file) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(file.RecordCount(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::string WithBackslash(std::string_view directory) {
  std::string result(directory);
  if (result.empty() || result.back() != '\\') result += '\\';
  return result;
}

bool FileExists(const platform::DosFiles& files, std::string_view dosName) { return files.Exists(dosName); }

std::string FileIn(std::string_view directory, std::string_view fileName) {
  std::string name = WithBackslash(directory);
  name += fileName;
  return name;
}

platform::DiskError OpenBbsConfig(BbsConfigFile& file, const platform::DosFiles& files,
                                  std::string_view directory) {
  return OpenIn(file.records, files, directory, board_files::Config, BbsConfigRecord::Size);
}

void ReadBbsConfig(BbsConfigFile& file, BbsConfigRecord& record, std::optional<BbsLayout> layout) {
  const std::int64_t size = file.records.SizeBytes();
  LayoutChoice choice = LayoutChoice::Given;
  BbsLayout chosen = layout.value_or(BbsLayout::Dos1996);
  if (!layout) {
    // The size tells, or else the bytes where the 1.x line keeps its paths.
    constexpr std::size_t Looked = 400;
    const auto available = static_cast<std::size_t>(std::min<std::int64_t>(size, Looked));
    file.records.SeekByte(0);
    const std::uint8_t* head = available == 0 ? nullptr : file.records.ReadBytes(available);
    chosen = LayoutForConfig(head, available, size, choice);
  }
  // The whole record of the chosen layout is read: a file too short for it
  // (one named with --layout) reads past its end, as a short 1996-99 one does.
  file.records.SeekByte(0);
  record = ParseBbsConfig(file.records.ReadBytes(Describe(chosen).configSize), chosen);
  record.layout = chosen;
  record.layoutChoice = choice;
  record.fileSize = size;
}

void CloseBbsConfig(BbsConfigFile& file) { file.records.Close(); }

platform::DiskError OpenBaseFile(BaseFile& file, const platform::DosFiles& files,
                                 std::string_view dataDirectory) {
  return OpenIn(file.records, files, dataDirectory, board_files::Bases, Describe(file.layout).baseRecordSize);
}

std::int32_t BaseCount(const BaseFile& file) { return WholeRecords(file.records); }

void ReadBaseRecord(BaseFile& file, BaseRecord& record, std::int16_t index) {
  file.records.SeekRecord(index);
  record = ParseBaseRecord(file.records.ReadRecord(), file.layout);
}

void CloseBaseFile(BaseFile& file) { file.records.Close(); }

platform::DiskError OpenDirFile(DirFile& file, const platform::DosFiles& files, std::string_view fileName,
                                std::string_view dataDirectory) {
  return OpenIn(file.records, files, dataDirectory, fileName, Describe(file.layout).dirRecordSize);
}

bool DirAtEnd(const DirFile& file) { return file.records.AtEnd(); }

void ReadNextDirRecord(DirFile& file, DirRecord& record) {
  ParseDirRecord(file.records.ReadRecord(), record, file.layout);
}

const std::uint8_t* ReadNextDirRecordBytes(DirFile& file) { return file.records.ReadRecord(); }

const std::uint8_t* ReadNextDirRecordRun(DirFile& file, std::size_t maxRecords, std::size_t& count) {
  return file.records.ReadRecords(maxRecords, count);
}

std::int32_t DirRecordCount(const DirFile& file) { return WholeRecords(file.records); }

void CloseDirFile(DirFile& file) { file.records.Close(); }

platform::DiskError OpenExtendedFile(ExtendedFile& file, const platform::DosFiles& files,
                                     std::string_view dataDirectory, ExtendedFormat format) {
  file.format = format;
  return OpenIn(file.records, files, dataDirectory, board_files::Extended, ExtendedRecord::Size(format));
}

void ReadExtendedLines(platform::RecordFile& records, ExtendedLines& lines, std::int32_t offset,
                       std::int16_t length, std::size_t maxLines) {
  if (offset < 1 || length < 0) {
    records.Stop(platform::DosError::ReadPastEnd, "a file record gives its extended lines at byte offset " +
                                                      std::to_string(offset) + ", length " +
                                                      std::to_string(length));
  }
  records.SeekByte(static_cast<std::int64_t>(offset) - 1);
  const auto count = static_cast<std::size_t>(length);
  const std::uint8_t* bytes = records.ReadBytes(count);
  if (ParseExtendedStream(bytes, count, maxLines, lines) != ExtendedStreamResult::WellFormed) {
    records.Stop(platform::DosError::ReadPastEnd,
                 "the extended lines at byte offset " + std::to_string(offset) +
                     " run past their stated length of " + std::to_string(length));
  }
}

void CheckExtendedRecord(ExtendedFile& file, std::int32_t index) {
  file.records.SeekRecord(index);
  file.records.CheckBytes(ExtendedRecord::Size(file.format));
}

void ReadExtendedRecord(ExtendedFile& file, ExtendedRecord& record, std::int32_t index) {
  // The offset is reckoned in 64 bits, so an index beyond the file (or a
  // negative one) reads past its end rather than wrapping onto another record.
  file.records.SeekRecord(index);
  ParseExtendedRecord(file.records.ReadRecord(), file.format, record);
}

void CloseExtendedFile(ExtendedFile& file) { file.records.Close(); }

}  // namespace drvn
