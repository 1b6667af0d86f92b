// The BBS's record files, one handle for each kind: RENEGADE.DAT, FBASES.DAT,
// the .DIR file being scanned and EXTENDED.DAT in either format. They are
// only ever read; a failed open is returned, any later failure stops the run.
#include "bbsdata/bbs_files.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/dos_file.h"

namespace drvn {
namespace {

platform::RecordFile BbsConfigFile;
platform::RecordFile BaseFile;
platform::RecordFile DirFile;
platform::RecordFile NineLineExtendedFile;
platform::RecordFile FourLineExtendedFile;

platform::RecordFile& ExtendedFile(ExtendedFormat format) {
  return format == ExtendedFormat::NineLine ? NineLineExtendedFile : FourLineExtendedFile;
}

int OpenIn(platform::RecordFile& file, std::string_view directory, std::string_view fileName,
           std::size_t recordSize) {
  std::string name = WithBackslash(directory);
  name += fileName;
  return file.Open(name, recordSize);
}

std::int32_t WholeRecords(platform::RecordFile& file) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(file.RecordCount(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::string WithBackslash(std::string_view directory) {
  std::string result(directory);
  if (result.empty() || result.back() != '\\') result += '\\';
  return result;
}

bool FileExists(std::string_view dosName) { return platform::FileExists(dosName); }

int OpenBbsConfig(std::string_view directory) {
  return OpenIn(BbsConfigFile, directory, "RENEGADE.DAT", BbsConfigRecord::Size);
}

void ReadBbsConfig(BbsConfigRecord& record) {
  BbsConfigFile.SeekRecord(0);
  record = ParseBbsConfig(BbsConfigFile.ReadRecord());
}

void CloseBbsConfig() { BbsConfigFile.Close(); }

int OpenBaseFile(std::string_view dataDirectory) {
  return OpenIn(BaseFile, dataDirectory, "FBASES.DAT", BaseRecord::Size);
}

std::int32_t BaseCount() { return WholeRecords(BaseFile); }

void ReadBaseRecord(BaseRecord& record, std::int16_t index) {
  BaseFile.SeekRecord(index);
  record = ParseBaseRecord(BaseFile.ReadRecord());
}

void CloseBaseFile() { BaseFile.Close(); }

int OpenDirFile(std::string_view fileName, std::string_view dataDirectory) {
  return OpenIn(DirFile, dataDirectory, fileName, DirRecord::Size);
}

bool DirAtEnd() { return DirFile.AtEnd(); }

void ReadNextDirRecord(DirRecord& record) { ParseDirRecord(DirFile.ReadRecord(), record); }

const std::uint8_t* ReadNextDirRecordBytes() { return DirFile.ReadRecord(); }

const std::uint8_t* ReadNextDirRecordRun(std::size_t maxRecords, std::size_t& count) {
  return DirFile.ReadRecords(maxRecords, count);
}

std::int32_t DirRecordCount() { return WholeRecords(DirFile); }

void CloseDirFile() { DirFile.Close(); }

int OpenExtendedFile(std::string_view dataDirectory, ExtendedFormat format) {
  return OpenIn(ExtendedFile(format), dataDirectory, "EXTENDED.DAT", ExtendedRecord::Size(format));
}

void ReadExtendedRecord(ExtendedRecord& record, std::int32_t index, ExtendedFormat format) {
  platform::RecordFile& file = ExtendedFile(format);
  // The offset is reckoned in 64 bits, so an index beyond the file (or a
  // negative one) reads past its end rather than wrapping onto another record.
  file.SeekRecord(index);
  ParseExtendedRecord(file.ReadRecord(), format, record);
}

void CloseExtendedFile(ExtendedFormat format) { ExtendedFile(format).Close(); }

}  // namespace drvn
