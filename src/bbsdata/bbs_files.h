// The BBS's record files: found, opened for reading, read and closed. Each
// kind of file has one handle of its own. Opens return 0 or the DOS error
// number for the caller to report; every other failure is the I/O-error stop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/records.h"

namespace drvn {

// A directory with "\" appended unless it already ends in one; "" gives "\".
std::string WithBackslash(std::string_view directory);
// A file or directory of that DOS name exists; an empty name is false.
bool FileExists(std::string_view dosName);

int OpenBbsConfig(std::string_view directory);
void ReadBbsConfig(BbsConfigRecord& record);
void CloseBbsConfig();

int OpenBaseFile(std::string_view dataDirectory);
std::int32_t BaseCount();
void ReadBaseRecord(BaseRecord& record, std::int16_t index);
void CloseBaseFile();

int OpenDirFile(std::string_view fileName, std::string_view dataDirectory);
bool DirAtEnd();
void ReadNextDirRecord(DirRecord& record);
// The next record's bytes, unparsed (valid until the next read).
const std::uint8_t* ReadNextDirRecordBytes();
// The next records' bytes, one after another: as many as are at hand (at
// least one, at most maxRecords), as that many single reads would give.
const std::uint8_t* ReadNextDirRecordRun(std::size_t maxRecords, std::size_t& count);
std::int32_t DirRecordCount();
void CloseDirFile();

int OpenExtendedFile(std::string_view dataDirectory, ExtendedFormat format);
void ReadExtendedRecord(ExtendedRecord& record, std::int32_t index, ExtendedFormat format);
void CloseExtendedFile(ExtendedFormat format);

}  // namespace drvn
