// The BBS's record files: found, opened for reading, read and closed. Each
// kind of file has a handle of its own, owned by the run. Opens return the
// failure (its DOS error and reason) for the caller to report; every other
// failure is the I/O-error stop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/records.h"
#include "dosfiles/dos_name.h"
#include "dosfiles/record_file.h"

namespace drvn {

// The names the BBS gives its files: the configuration in the BBS
// directory, the rest in the data path; a base's .DIR, and the 1.x line's
// .EXT beside it, take the base's name. Spelled here alone: the layers
// above ask the board for the names of its files.
namespace board_files {
inline constexpr std::string_view Config = "RENEGADE.DAT";
inline constexpr std::string_view Bases = "FBASES.DAT";
inline constexpr std::string_view Extended = "EXTENDED.DAT";
inline constexpr std::string_view Scheme = "SCHEME.DAT";
inline constexpr std::string_view DirExtension = ".DIR";
inline constexpr std::string_view StreamExtension = ".EXT";
}  // namespace board_files

struct BbsConfigFile {
  platform::RecordFile records;
};
// FBASES.DAT and the .DIR files are read in the layout set before they are
// opened (the board's, from its configuration).
struct BaseFile {
  platform::RecordFile records;
  BbsLayout layout = BbsLayout::Dos1996;
};
struct DirFile {
  platform::RecordFile records;
  BbsLayout layout = BbsLayout::Dos1996;
};
// EXTENDED.DAT: fixed records in the nine-line or the four-line format.
struct ExtendedFile {
  platform::RecordFile records;
  ExtendedFormat format = ExtendedFormat::NineLine;
};

// A directory with "\" appended unless it already ends in one; "" gives "\".
std::string WithBackslash(std::string_view directory);
// A file or directory of that DOS name exists; an empty name is false.
bool FileExists(const platform::DosFiles& files, std::string_view dosName);
// The DOS name of a file of that name in the directory.
std::string FileIn(std::string_view directory, std::string_view fileName);

platform::DiskError OpenBbsConfig(BbsConfigFile& file, const platform::DosFiles& files,
                                  std::string_view directory);
// The record, read in the layout the file's size tells, or in the one given.
void ReadBbsConfig(BbsConfigFile& file, BbsConfigRecord& record, std::optional<BbsLayout> layout = {});
void CloseBbsConfig(BbsConfigFile& file);

platform::DiskError OpenBaseFile(BaseFile& file, const platform::DosFiles& files,
                                 std::string_view dataDirectory);
std::int32_t BaseCount(const BaseFile& file);
void ReadBaseRecord(BaseFile& file, BaseRecord& record, std::int16_t index);
void CloseBaseFile(BaseFile& file);

platform::DiskError OpenDirFile(DirFile& file, const platform::DosFiles& files, std::string_view fileName,
                                std::string_view dataDirectory);
bool DirAtEnd(const DirFile& file);
void ReadNextDirRecord(DirFile& file, DirRecord& record);
// The next record's bytes, unparsed (valid until the next read).
const std::uint8_t* ReadNextDirRecordBytes(DirFile& file);
// The next records' bytes, one after another: as many as are at hand (at
// least one, at most maxRecords), as that many single reads would give.
const std::uint8_t* ReadNextDirRecordRun(DirFile& file, std::size_t maxRecords, std::size_t& count);
std::int32_t DirRecordCount(const DirFile& file);
void CloseDirFile(DirFile& file);

platform::DiskError OpenExtendedFile(ExtendedFile& file, const platform::DosFiles& files,
                                     std::string_view dataDirectory, ExtendedFormat format);
void ReadExtendedRecord(ExtendedFile& file, ExtendedRecord& record, std::int32_t index);
// Stops as ReadExtendedRecord would when the record is not in the file,
// without reading it.
void CheckExtendedRecord(ExtendedFile& file, std::int32_t index);
// A file's extended lines in a base's .EXT stream: length bytes from the
// 1-based offset. An offset or a length outside the file, or a counted
// string running past the length, is bad data: the stop with 100, as a bad
// record number is in EXTENDED.DAT.
void ReadExtendedLines(platform::RecordFile& file, ExtendedLines& lines, std::int32_t offset,
                       std::int16_t length, std::size_t maxLines);
void CloseExtendedFile(ExtendedFile& file);

}  // namespace drvn
