// The BBS's record layouts, as far as the program reads them, parsed from
// the bytes at their offsets: the 1996-99 layout the program was written
// for, and the layouts of the releases that boards were upgraded to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "values/counted_string.h"

namespace drvn {

// The releases whose data files differ in the fields the program reads.
enum class BbsLayout {
  Dos1996,  // the 1996-99 releases, the program's own layout
  Dos2000,  // the 2000 release: the file record's upload date grew by two characters
  Line1x,   // the 1.x line (1.19 to 1.40): all four files changed, 32-bit counts, extended lines as a stream
};

// How a layout stores a file's upload date and size.
enum class UploadDateStorage {
  // A date text (MM/DD/YY or MM-DD-YYYY) and a 16-bit day number: days since
  // 1 January 1985 by the BBS's calendar, 0 for none.
  TextAndDayNumber,
  // A 32-bit packed date: seconds since 1970 to 00:00:01 of the upload day by
  // the BBS's calendar, with no time zone in it.
  Packed,
};
enum class FileSizeStorage {
  Blocks,  // a 16-bit count of 128-byte blocks and the bytes over them
  Bytes,   // a 32-bit byte count
};

// Where a board keeps its extended descriptions.
enum class ExtendedStorage {
  // EXTENDED.DAT: fixed records of nine (or four) string[50], found by a
  // record number in the file record.
  Records,
  // <base>.EXT beside each base's .DIR file: counted strings, only the lines
  // with text, found by a 1-based byte offset and a byte count in the file
  // record. The 1.20 line opens this file for the area it opens the .DIR for;
  // it has no EXTENDED.DAT.
  Stream,
};

// The sizes and offsets the program reads in one layout's files; offsets
// are from the start of a record, texts are a length byte and that many
// characters (string[N] is N + 1 bytes), numbers little-endian.
//
// The 2000 release, summed from its record declarations:
//  - configuration (RENEGADE.DAT): nine paths of string[40] first, so the
//    data path at 0 and the misc path (where the list goes) at 41; the whole
//    record, through the 26 validation levels of 55 bytes and ten macros of
//    string[100], is 9473 bytes.
//  - file base (FBASES.DAT): area name string[40] 0, .DIR name string[12] 41,
//    download and upload paths string[40] 54 and 95, max files word 136,
//    password string[20] 138, archive and comment types 159 and 160, a spare
//    integer 161, flags (a set of eight) 163, three access strings string[20]
//    164, 185, 206, ten spare bytes 227: 237 bytes.
//  - file (.DIR): name string[12] 0, description string[60] 13, file points
//    integer 74, downloads word 76, size remainder byte 78, blocks word 79,
//    uploader number word 81, uploader name string[36] 83, upload date
//    string[10] 120, numeric date word 131, extended record number longint
//    133, status flags (a set of four) 137, ten spare bytes 138: 148 bytes.
//  - EXTENDED.DAT: nine string[50], 459 bytes.
//
// The 1996-99 layout is the 2000 one with the upload date two characters
// shorter: string[8] at 120, the day number at 129, the extended record
// number at 131, the status flags at 135; 146 bytes. The uploader's name
// is the 2000 release's string[36] at 83, whose 37 bytes end where the date
// begins (the record the BBS's earlier releases declare has it there too).
// Its file base record is
// the 2000 one field for field (as a translation of the 04-05 release's
// declarations gives them: password 138, the three access strings from 164,
// flags 163): 237 bytes.
//
// The 1.x line, summed the same way (its 16-bit fields are declared as the
// compiler's fixed 16-bit types and its records packed, so the Win32 build
// lays them out as the DOS build does):
//  - configuration: forgotten-password question string[70] 0, three QWK file
//    names and the origin line string[50] 71 to 274, then fourteen paths of
//    string[40]: data 275, misc 316, the BBS's name the fourteenth at 808.
//    The record's end moved between
//    releases and revisions: 11392 bytes in 1.19 and the 1.20 alpha (and
//    the first 1.25), then 11422 and 11471 in 1.25, 11473 from 1.30 to 1.40;
//    the 1.20a fork wrote 11401, 11404 and 11407.
//  - file area: area name string[40] 0, .DIR name string[8] 41, download and
//    upload paths string[40] 50 and 91, max files 16-bit 132, password
//    string[20] 134, archive and comment types 155 and 156, three access
//    strings string[20] 157, 178, 199, flags (a set of eight) 220: 221 bytes.
//  - file: name string[12] 0, description string[50] 13, file points 16-bit
//    64, downloads 32-bit signed 66, size 32-bit 70, uploader number 16-bit
//    74, uploader name string[36] 76, upload date 32-bit 113, extended offset
//    32-bit 117 (1-based, -1 for none), extended byte count 16-bit 121, status
//    flags (a set of eight) 123: 124 bytes.
//
// A file's status flags begin alike in the 2000 release and the 1.x line:
// not validated (bit 0), offline, to be asked for (bit 1), resume later (bit
// 2), hatched (bit 3); the 1.x line adds the uploader credited (bit 4).
struct LayoutDescription {
  std::size_t configSize;           // RENEGADE.DAT, record 0 (the 1.x line: the smallest its releases write)
  std::size_t dataDirOffset;        // string[40]
  std::size_t outputDirOffset;      // the misc path, string[40]
  std::size_t baseRecordSize;       // FBASES.DAT
  std::size_t dirNameOffset;        // the .DIR file's name
  std::size_t dirNameCapacity;      // as stored; the program keeps 8 characters
  std::size_t downloadPathOffset;   // the base's download path, string[40]
  std::size_t basePasswordOffset;   // the password entering the base asks for, string[20]
  std::size_t baseAccessOffset;     // the access condition a caller must meet, string[20]
  std::size_t baseFlagsOffset;      // the base's flags, a set of eight in one byte
  std::size_t dirRecordSize;        // a base's .DIR file
  std::size_t fileNameOffset;       // string[12]
  std::size_t descriptionOffset;    // first description line
  std::size_t descriptionCapacity;  // as stored: 60, or 50 in the 1.20 line
  std::size_t downloadsOffset;
  std::size_t downloadsSize;  // 2: an unsigned word; 4: a signed 32-bit count
  ExtendedStorage extendedStorage;
  std::size_t extendedOffset;        // Records: the record number; Stream: the byte offset
  std::size_t extendedLengthOffset;  // Stream only: the 16-bit byte count of the lines
  std::size_t maxExtendedLines;      // the most lines a file may have
  UploadDateStorage dateStorage;
  std::size_t dateOffset;       // the date text, or the packed date
  std::size_t dateCapacity;     // the date text's: 8 or 10
  std::size_t dayNumberOffset;  // TextAndDayNumber only
  FileSizeStorage sizeStorage;
  std::size_t sizeOffset;       // Blocks: the bytes over the blocks, the block count right after
  std::size_t fileFlagsOffset;  // the file's status flags, a set in one byte
  std::size_t bbsNameOffset;    // RENEGADE.DAT: the BBS's name, string[40]; 0 for none
  std::size_t uploaderOffset;   // the uploader's name, string[36]
};

constexpr LayoutDescription Describe(BbsLayout layout) {
  switch (layout) {
    case BbsLayout::Dos2000:
      return {.configSize = 9473,
              .dataDirOffset = 0,
              .outputDirOffset = 41,
              .baseRecordSize = 237,
              .dirNameOffset = 41,
              .dirNameCapacity = 12,
              .downloadPathOffset = 54,
              .basePasswordOffset = 138,
              .baseAccessOffset = 164,
              .baseFlagsOffset = 163,
              .dirRecordSize = 148,
              .fileNameOffset = 0,
              .descriptionOffset = 13,
              .descriptionCapacity = 60,
              .downloadsOffset = 76,
              .downloadsSize = 2,
              .extendedStorage = ExtendedStorage::Records,
              .extendedOffset = 133,
              .extendedLengthOffset = 0,
              .maxExtendedLines = 9,
              .dateStorage = UploadDateStorage::TextAndDayNumber,
              .dateOffset = 120,
              .dateCapacity = 10,
              .dayNumberOffset = 131,
              .sizeStorage = FileSizeStorage::Blocks,
              .sizeOffset = 78,
              .fileFlagsOffset = 137,
              .bbsNameOffset = 369,
              .uploaderOffset = 83};
    case BbsLayout::Line1x:
      return {.configSize = 11392,
              .dataDirOffset = 275,
              .outputDirOffset = 316,
              .baseRecordSize = 221,
              .dirNameOffset = 41,
              .dirNameCapacity = 8,
              .downloadPathOffset = 50,
              .basePasswordOffset = 134,
              .baseAccessOffset = 157,
              .baseFlagsOffset = 220,
              .dirRecordSize = 124,
              .fileNameOffset = 0,
              .descriptionOffset = 13,
              .descriptionCapacity = 50,
              .downloadsOffset = 66,
              .downloadsSize = 4,
              .extendedStorage = ExtendedStorage::Stream,
              .extendedOffset = 117,
              .extendedLengthOffset = 121,
              .maxExtendedLines = 99,
              .dateStorage = UploadDateStorage::Packed,
              .dateOffset = 113,
              .dateCapacity = 0,
              .dayNumberOffset = 0,
              .sizeStorage = FileSizeStorage::Bytes,
              .sizeOffset = 70,
              .fileFlagsOffset = 123,
              .bbsNameOffset = 808,
              .uploaderOffset = 76};
    case BbsLayout::Dos1996:
      break;
  }
  // As the 2000 release but with a date text two characters shorter; the
  // BBS's name is taken where the 2000 release keeps it.
  return {.configSize = 9471,
          .dataDirOffset = 0,
          .outputDirOffset = 41,
          .baseRecordSize = 237,
          .dirNameOffset = 41,
          .dirNameCapacity = 12,
          .downloadPathOffset = 54,
          .basePasswordOffset = 138,
          .baseAccessOffset = 164,
          .baseFlagsOffset = 163,
          .dirRecordSize = 146,
          .fileNameOffset = 0,
          .descriptionOffset = 13,
          .descriptionCapacity = 60,
          .downloadsOffset = 76,
          .downloadsSize = 2,
          .extendedStorage = ExtendedStorage::Records,
          .extendedOffset = 131,
          .extendedLengthOffset = 0,
          .maxExtendedLines = 9,
          .dateStorage = UploadDateStorage::TextAndDayNumber,
          .dateOffset = 120,
          .dateCapacity = 8,
          .dayNumberOffset = 129,
          .sizeStorage = FileSizeStorage::Blocks,
          .sizeOffset = 78,
          .fileFlagsOffset = 135,
          .bbsNameOffset = 369,
          .uploaderOffset = 83};
}

// The layout a board's RENEGADE.DAT size tells: each release wrote its own
// record size. None for a size no release is known to write.
constexpr std::optional<BbsLayout> LayoutForConfigSize(std::int64_t renegadeDatSize) {
  switch (renegadeDatSize) {
    case 9471:
      return BbsLayout::Dos1996;
    case 9473:
    case 9499:  // reported from boards of the 2000 release
      return BbsLayout::Dos2000;
    case 11392:  // 1.19, the 1.20 alpha, the first 1.25
    case 11422:
    case 11471:  // later 1.25
    case 11473:  // 1.30 to 1.40
    case 11401:
    case 11404:
    case 11407:  // the 1.20a fork
    case 11408:  // reported from boards of the 1.20a fork
      return BbsLayout::Line1x;
    default:
      return std::nullopt;
  }
}

// A path as the BBS stores one: a length of 1 to 40, printable bytes, and a
// "\" at its end when endsInBackslash.
bool IsWellFormedPath(const std::uint8_t* stored, bool endsInBackslash);

// How RENEGADE.DAT's layout was chosen.
enum class LayoutChoice {
  Given,     // --layout
  BySize,    // a size a release wrote
  ByPaths,   // a size no release wrote, with the 1.x line's paths well formed where it keeps them
  Fallback,  // a size no release wrote, read as the 1996-99 layout as the program always has
};

// The layout of a RENEGADE.DAT of that size whose first bytes are given
// (size bytes, or fewer when the file is shorter: what is not there is not
// well formed).
BbsLayout LayoutForConfig(const std::uint8_t* bytes, std::size_t available, std::int64_t size,
                          LayoutChoice& choice);

// Every layout, in the order of their releases.
inline constexpr BbsLayout KnownLayouts[] = {BbsLayout::Dos1996, BbsLayout::Dos2000, BbsLayout::Line1x};

// Calls f with the layout as a compile-time constant
// (std::integral_constant<BbsLayout, L>), so that code made for each layout
// works with fixed sizes and offsets.
template <class F>
decltype(auto) WithLayout(BbsLayout layout, F&& f) {
  switch (layout) {
    case BbsLayout::Dos2000:
      return f(std::integral_constant<BbsLayout, BbsLayout::Dos2000>{});
    case BbsLayout::Line1x:
      return f(std::integral_constant<BbsLayout, BbsLayout::Line1x>{});
    case BbsLayout::Dos1996:
      break;
  }
  return f(std::integral_constant<BbsLayout, BbsLayout::Dos1996>{});
}

// The value of the host option --layout: "1996", "2000" or "1.20".
std::optional<BbsLayout> ParseLayoutName(std::string_view name);
std::string_view LayoutName(BbsLayout layout);
// The names --layout takes, for messages: "1996, 2000 or 1.20".
std::string KnownLayoutNames();

// A file's download count: 16 bits in the DOS layouts, 32 in the 1.20 line.
using DownloadCount = std::uint32_t;

// RENEGADE.DAT, record 0.
struct BbsConfigRecord {
  static constexpr std::size_t Size = 9471;  // the 1996-99 layout; see Describe()
  CountedString<40> dataDir;
  CountedString<255> outputDir;  // as long as its length byte says
  CountedString<40> bbsName;     // empty where the layout keeps none
  // The layout the board's files are read in: told by the file's size (or
  // its bytes), or given by the sysop.
  BbsLayout layout = BbsLayout::Dos1996;
  LayoutChoice layoutChoice = LayoutChoice::Given;
  std::int64_t fileSize = 0;  // RENEGADE.DAT's
};

// FBASES.DAT, one record per file base. Every layout starts the record with
// the base's title, a string[40].
struct BaseRecord {
  static constexpr std::size_t Size = 237;                 // the 1996-99 layout; see Describe()
  static constexpr std::uint8_t DirInDownloadPath = 0x04;  // the flag: its .DIR is in the download path
  CountedString<40> title;
  CountedString<8> dirName;  // the stored text cut to 8 characters
  // The download path, empty when what is stored is no well-formed path.
  CountedString<40> downloadPath;
  // The access condition (ACS) a caller must meet to enter the base, as
  // stored; empty lets every caller in. A caller who fails it never sees the
  // base's files, and sees its name in the list of bases only when the base
  // is flagged unhidden (bit 1 of the flags).
  CountedString<20> access;
  // Whether entering the base asks for a password (any stored text is one).
  // The password itself is not kept: nothing the program writes may show it.
  bool hasPassword = false;
  std::uint8_t flags = 0;
};

// A day of the BBS's calendar, in which every fourth year is a leap year.
struct UploadDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  friend bool operator==(const UploadDate&, const UploadDate&) = default;
};

// A file's upload date as its record stores it, told as a date only where
// one is wanted (the files listed, a window of new files): the scan passes
// most records by.
struct StoredDate {
  UploadDateStorage storage = UploadDateStorage::TextAndDayNumber;
  std::int32_t number = 0;  // the day number, or the packed date
  CountedString<10> text;   // the date text, kept where the day number is 0
};
std::optional<UploadDate> DateOf(const StoredDate& stored);
// A date stored as the 1.x line packs it (none: as no date), for what makes
// records of its own (tests, tools).
StoredDate StoredDateOf(const std::optional<UploadDate>& date);

// Day numbers: days since 1 January 1985; packed dates: seconds since 1970.
UploadDate DateOfDayNumber(std::uint16_t dayNumber);
std::optional<UploadDate> DateOfPackedDate(std::int32_t packed);
// MM/DD/YY (a year before 85 is in the 2000s) or MM-DD-YYYY; none when the
// text is not a date.
std::optional<UploadDate> DateOfText(std::string_view text);
// Days since 1970-01-01 of an upload date (negative before it): the BBS's
// calendar agrees with the civil one from 1901 to 2099.
std::int32_t DaysSince1970(const UploadDate& date);
// The same of a date as its record stores it, none for no date: the day of
// a day number or a packed date up to 2099 counted straight from the number
// (every record of a scan may pass here, so this is inline), any other
// through its calendar date (DaysSince1970ByCalendar).
std::optional<std::int32_t> DaysSince1970ByCalendar(const StoredDate& stored);
inline std::optional<std::int32_t> DaysSince1970(const StoredDate& stored) {
  // Up to 2099-12-31 the BBS's calendar (every fourth year a leap year) is
  // the civil one, so a day number (days since 1985-01-01, day 5479) and a
  // packed date (seconds since 1970) are a count of days as they are.
  constexpr std::int32_t LastDirectDay = 47481;  // 2099-12-31
  constexpr std::int32_t DayNumberStart = 5479;  // 1985-01-01
  const std::int32_t number = stored.number;
  if (stored.storage == UploadDateStorage::Packed) {
    if (number < 0) return std::nullopt;
    if (number / 86400 <= LastDirectDay) return number / 86400;
  } else if (number > 0 && number <= LastDirectDay - DayNumberStart) {
    return DayNumberStart + number;
  }
  return DaysSince1970ByCalendar(stored);
}

// A base's .DIR file, one record per file.
struct DirRecord {
  static constexpr std::size_t Size = 146;  // the 1996-99 layout; see Describe()
  // The status flags the program tells apart. The BBS shows a file that is
  // not validated only to its uploader and to callers who may see such
  // files; an offline or resume-later file it lists to every caller.
  static constexpr std::uint8_t NotValidated = 0x01;
  static constexpr std::uint8_t Offline = 0x02;
  static constexpr std::uint8_t ResumeLater = 0x04;
  CountedString<12> fileName;
  CountedString<60> description;  // at most 50 characters in the 1.20 line
  // A stored 1.20 count below zero can only be damage: it reads as 0.
  DownloadCount downloads = 0;
  // EXTENDED.DAT's record number, -1 for none; always -1 in the 1.20 line.
  std::int32_t extendedIndex = -1;
  // The 1.20 line only: the 1-based byte offset of the lines in <base>.EXT
  // (-1 for none) and their stored byte count; -1 and 0 in the other layouts.
  std::int32_t extendedOffset = -1;
  std::int16_t extendedLength = 0;
  StoredDate uploaded;
  std::uint64_t size = 0;  // in bytes
  std::uint8_t flags = 0;  // the status flags, as stored
  // The record's bytes in its layout, while it is offered: the texts that
  // only the files a list keeps need (UploaderOf) are parsed from them then,
  // not for every record of a scan. Null for a record not parsed from bytes,
  // and not to be read once the offer is over.
  const std::uint8_t* stored = nullptr;
  BbsLayout layout = BbsLayout::Dos1996;
  bool IsValidated() const { return (flags & NotValidated) == 0; }
};

// The name of the file's uploader as the record stores it; empty for a
// record without its bytes.
CountedString<36> UploaderOf(const DirRecord& record);

// EXTENDED.DAT in the nine-line or the four-line format.
enum class ExtendedFormat { NineLine, FourLine };

struct ExtendedRecord {
  static constexpr std::size_t NineLineSize = 459;
  static constexpr std::size_t FourLineSize = 204;
  static constexpr std::size_t Size(ExtendedFormat format) {
    return format == ExtendedFormat::NineLine ? NineLineSize : FourLineSize;
  }
  std::array<CountedString<50>, 9> lines;  // line k at 51 x (k - 1); unused lines empty
};

// The 1996-99 layout.
BbsConfigRecord ParseBbsConfig(const std::uint8_t* bytes);
BaseRecord ParseBaseRecord(const std::uint8_t* bytes);
DirRecord ParseDirRecord(const std::uint8_t* bytes);
// The same into a record that is reused, for the scan's many records.
void ParseDirRecord(const std::uint8_t* bytes, DirRecord& record);

// Any layout; bytes hold one whole record of the layout's size.
BbsConfigRecord ParseBbsConfig(const std::uint8_t* bytes, BbsLayout layout);
BaseRecord ParseBaseRecord(const std::uint8_t* bytes, BbsLayout layout);
DirRecord ParseDirRecord(const std::uint8_t* bytes, BbsLayout layout);
void ParseDirRecord(const std::uint8_t* bytes, DirRecord& record, BbsLayout layout);
// Only what knows a file and its count: fileName, uploaded and downloads,
// each as the whole parse sets it; the record's other fields are left as
// they are. For a scan that keeps every record's count but ranks few.
void ParseDirKey(const std::uint8_t* bytes, DirRecord& record, BbsLayout layout);

// A .DIR record's download count straight from its bytes, so a scan can
// pass over a record that cannot rank without parsing its texts.
inline std::uint16_t StoredDownloads(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[76] | (bytes[77] << 8));
}
inline DownloadCount StoredDownloads(const std::uint8_t* bytes, BbsLayout layout) {
  const LayoutDescription d = Describe(layout);
  const std::uint8_t* at = bytes + d.downloadsOffset;
  if (d.downloadsSize == 2) return static_cast<DownloadCount>(at[0] | (at[1] << 8));
  const std::uint32_t stored = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                               (static_cast<std::uint32_t>(at[2]) << 16) |
                               (static_cast<std::uint32_t>(at[3]) << 24);
  return (stored & 0x80000000u) != 0 ? 0 : stored;  // a negative count is damage
}

ExtendedRecord ParseExtendedRecord(const std::uint8_t* bytes, ExtendedFormat format);
// Fills a reused record in place (the scan's buffer), lines past the
// format's last left as they are.
void ParseExtendedRecord(const std::uint8_t* bytes, ExtendedFormat format, ExtendedRecord& record);

// What reading one file's extended lines from a stream found.
enum class ExtendedStreamResult {
  WellFormed,  // every counted string lies inside the stated byte count
  PastLength,  // a counted string runs past it: bad data, as a bad record number is
};

// Reads the counted strings of one file's extended description: the
// `length` bytes of <base>.EXT from its 1-based offset. Every line of the
// record is set: the first nine strings in order (each cut to 50
// characters, as a stored length byte beyond a field's capacity always is),
// the lines after the last string empty; strings past the ninth are passed
// over. A zero-length string is an empty line in its place; an empty stream
// is well formed and leaves all nine lines empty. On PastLength the lines
// before the bad string are set and the rest empty.
ExtendedStreamResult ParseExtendedStream(const std::uint8_t* bytes, std::size_t length,
                                         ExtendedRecord& record);

// A file's extended lines, in their order.
using ExtendedLines = std::vector<CountedString<50>>;
// The same into every line the stream holds, up to maxLines (the strings
// after those passed over): on PastLength the lines before the bad string.
ExtendedStreamResult ParseExtendedStream(const std::uint8_t* bytes, std::size_t length, std::size_t maxLines,
                                         ExtendedLines& lines);

}  // namespace drvn
