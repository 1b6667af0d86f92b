// The board: the BBS's data files behind one seam. Opened from RENEGADE.DAT,
// it offers its file bases (FBASES.DAT), a scan of one base that offers each
// file's record to a sink, and a file's extended lines on request. Which
// layout the board's files have, their names, where its .DIR, EXTENDED.DAT
// and .EXT files lie, their record sizes and offsets, and what a sysop
// should know of them: known here alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "bbsdata/records.h"
#include "dosfiles/disk.h"
#include "dosfiles/dos_name.h"
#include "dosfiles/record_file.h"
#include "values/counted_string.h"

namespace drvn {

// Where an offered file came from: the base (counted from 0 in the order the
// bases were scanned) and where its extended lines lie. Only the board that
// made it reads it.
struct FileRef {
  std::uint32_t base = 0;
  std::int32_t extendedAt = -1;  // EXTENDED.DAT's record number or the .EXT offset; -1 for none
  std::int16_t extendedLength = 0;
  // The record's place in the walk of the DIR list that offers it: the line
  // naming the base (counted from 1) in the high half, the record's number
  // in its .DIR in the low half. A table ranks files of one count by it,
  // later above earlier; 0 is no record at all.
  std::uint64_t place = 0;
  bool HasExtended() const { return extendedAt != -1; }
  static constexpr std::uint64_t PlaceOf(std::uint32_t naming, std::uint32_t record) {
    return (static_cast<std::uint64_t>(naming) + 1) << 32 | record;
  }
};

// What a scan offers its records to: the most-downloaded table.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // The count a record must reach to be offered at all: the scan passes a
  // record below it by its count alone, without parsing its texts.
  virtual DownloadCount Bar() const = 0;
  // One file's record; true when the sink keeps it, and the board then makes
  // sure at once that the file's extended lines can be read.
  virtual bool Offer(const DirRecord& record, const FileRef& ref) = 0;
  // Whether the sink is told of the records below the bar too (Pass): a
  // sink that keeps every file's count but ranks only some of them.
  virtual bool HearsEveryRecord() const { return false; }
  // A record below the bar, for a sink that hears every record: only its
  // fileName, uploaded and downloads are set (ParseDirKey), the rest is
  // left from records before. It cannot rank, so it changes no bar.
  virtual void Pass(const DirRecord& /*record*/, const FileRef& /*ref*/) {}
  // Whether the sink judges a record at its bar by its name, date and count
  // first (Admits), so that one it would turn away is never parsed whole.
  virtual bool AdmitsByKey() const { return false; }
  // For such a sink: whether it may keep the record whose fileName,
  // uploaded and downloads alone are set; one it does not admit is passed
  // (Pass) as a record below the bar is. It may note what it worked out of
  // the record for the Pass or Offer that follows.
  virtual bool Admits(const DirRecord& /*key*/, const FileRef& /*ref*/) { return true; }
  // For such a sink: what tells most of the records it turns away without
  // asking it. A record whose count is below bar and that is not dated on or
  // after firstDay (DaysSince1970), or not dated at all, it does not admit.
  // It changes only as the sink is offered records.
  struct KeyGate {
    DownloadCount bar = 0;
    std::int32_t firstDay = std::numeric_limits<std::int32_t>::min();
    // Whether the gate turns the record away, told by its stored date.
    bool TurnsAway(const DirRecord& key) const {
      if (key.downloads >= bar) return false;
      const std::optional<std::int32_t> day = DaysSince1970(key.uploaded);
      return !day || *day < firstDay;
    }
  };
  virtual KeyGate Gate() const { return {}; }
};

// What the scan tells after each record: the records read so far and the
// file's record count cut to 16 bits (the status screen's progress bar). It
// answers how many records, counting this one, leave its picture as it is:
// 1 asks to be told after every record, a larger number lets the scan pass
// the next ones without a call (a pending Ctrl-Break still calls at once).
class ScanProgress {
 public:
  virtual ~ScanProgress() = default;
  virtual std::uint32_t Show(std::uint16_t done, std::uint16_t total) = 0;
};

// FBASES.DAT as read: its name (for messages), how many whole records it
// holds and the first of them, in the BBS's base order.
struct BaseList {
  std::string fileName;
  std::int32_t count = 0;
  std::vector<BaseRecord> bases;
};

// A base's .DIR name as one number: its first eight characters (all the
// BBS keeps) in upper case, so names are matched without regard to case by
// comparing numbers.
constexpr std::uint64_t BaseNameKey(std::string_view name) {
  std::uint64_t folded = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    auto c = static_cast<unsigned char>(i < name.size() ? name[i] : 0);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    folded = folded << 8 | c;
  }
  return folded;
}

class Board {
 public:
  explicit Board(const platform::DosFiles& files);
  // A board whose configuration is already known, without RENEGADE.DAT.
  Board(const platform::DosFiles& files, const BbsConfigRecord& config);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Where Open looks for the board's configuration (RENEGADE.DAT) in the
  // BBS directory, as a DOS name, and whether a file of that name is there:
  // the sysop's configuration is checked for a board before one is opened.
  struct ConfigLook {
    std::string fileName;
    bool found = false;
  };
  static ConfigLook FindConfig(const platform::DosFiles& files, std::string_view bbsDirectory);

  // Opens RENEGADE.DAT in the directory and reads its record, in the layout
  // given or else the one the file's size tells. The open's failure, if any
  // (ConfigFileName() names the file); a failed read is the I/O-error stop.
  platform::DiskError Open(std::string_view bbsDirectory, std::optional<BbsLayout> layout);
  const std::string& ConfigFileName() const { return configFile_.records.Name(); }
  const BbsConfigRecord& Config() const { return config_; }
  // What a sysop should know of the board as it is opened, none of which
  // stops the run, each line taken once in the order found: from Open, how
  // the layout was chosen (a size no release is known to write); from
  // OpenExtended, EXTENDED.DAT's size against the format asked for.
  std::vector<std::string> TakeWarnings();
  // Where --layout named the layout and a read ran past a file's end
  // (Runtime error 100): what RENEGADE.DAT's size says of that layout, for
  // standard error: "C:\RG\RENEGADE.DAT was read as the 1.x layout
  // (--layout 1.x); its size, 9,471 bytes, fits the 1996 layout: try without
  // --layout". Empty when the layout was told by the file, or its size fits
  // the layout named.
  std::string GivenLayoutHint() const;
  BbsLayout Layout() const { return config_.layout; }
  std::string_view LayoutName() const { return drvn::LayoutName(config_.layout); }
  // Whether the board's extended descriptions may be in the four-line
  // format (/5): only the 1996-99 releases wrote it.
  bool HasFourLineFormat() const;

  // Opens what holds the extended lines for the whole run: EXTENDED.DAT in
  // the format given where the layout keeps one. The open's failure, if any
  // (ExtendedFileName() names the file). A layout that keeps each base's
  // lines beside its .DIR opens nothing here.
  platform::DiskError OpenExtended(ExtendedFormat format);
  const std::string& ExtendedFileName() const { return extendedFile_.records.Name(); }

  // The DOS names of the board's colour schemes (SCHEME.DAT) and of its
  // bases (FBASES.DAT), in its data path.
  std::string SchemeFileName() const;
  std::string BaseFileName() const;

  // The directories RENEGADE.DAT names that the board's files lie in or go to.
  enum class ConfiguredPath { Data, Misc };
  // What a failure under that directory adds when the directory is not
  // there: the setting to mend is RENEGADE.DAT's (or the drive map), not a
  // file in it. Empty when the directory is there, or when its drive letter
  // is not mapped (the failure's line says so already).
  std::string MissingPathNote(ConfiguredPath path) const;

  // Reads FBASES.DAT, at most upTo records. The open's failure, if any
  // (list.fileName names the file either way).
  platform::DiskError ReadBases(BaseList& list, std::size_t upTo) const;
  // Every base of FBASES.DAT, read once for the run; none when it cannot be
  // opened.
  const std::optional<BaseList>& Bases();
  // The bases of FBASES.DAT whose .DIR names are among names (as
  // BaseNameKey folds them), in its order; none when it cannot be opened. Only those
  // records are parsed, so a board of 100,000 bases costs a pass over the
  // file, not 100,000 records kept (all of them once Bases() has read them).
  std::optional<std::vector<BaseRecord>> BasesNamed(const std::vector<std::string>& names);

  // Scans the base's .DIR file from its start to its end, offering each
  // record to the sink, with Ctrl-Break looked for as it goes. The .DIR is
  // where the BBS keeps it: in the data path, or in the base's download path
  // when FBASES.DAT flags it so (the 1996-99 layout looks there only when it
  // is not in the data path). The open's failure, if any (DirPlacesTried()
  // names every place looked in); any later failure is the I/O-error stop.
  platform::DiskError ScanBase(std::string_view baseName, RecordSink& sink, ScanProgress* progress);
  const std::string& DirFileName() const { return dirFile_.records.Name(); }
  struct DirPlace {
    std::string dirFileName;  // DOS name
    platform::DiskError failure;
    bool underDataPath = false;  // the name lies in the data path or below it
  };
  const std::vector<DirPlace>& DirPlacesTried() const { return dirPlacesTried_; }
  // The bases scanned, in order: FileRef::base counts in this list.
  const std::vector<std::string>& ScannedBases() const { return scannedBases_; }

  // A file's extended lines, every one the board keeps for it (EXTENDED.DAT:
  // the record's lines up to its last with text); none when it has none.
  // Damage the scan did not meet is the I/O-error stop.
  ExtendedLines ReadExtended(const FileRef& ref);

  // Closes RENEGADE.DAT and the extended lines' file; a failing close is the
  // I/O-error stop.
  void Close();

 private:
  // How the layout was chosen, where a sysop should know it; empty otherwise.
  std::string LayoutNote() const;
  // EXTENDED.DAT's size against the format it was opened in, where the
  // layout may have either.
  void NoteExtendedFormat();
  // What a file the sink keeps needs at once: its EXTENDED.DAT record must
  // lie inside the file, its stream must read well.
  void CheckExtended(const FileRef& ref);
  // The base's .EXT stream, open for reading (opened when first needed).
  platform::RecordFile& StreamOf(std::uint32_t base);
  template <BbsLayout Layout>
  void ScanRecords(RecordSink& sink, ScanProgress* progress);
  // The FBASES.DAT record of the base whose .DIR has that name, if any.
  const BaseRecord* BaseNamed(std::string_view baseName);
  // Opens the base's .DIR in the directory, noting the place.
  platform::DiskError OpenDirIn(std::string_view directory, std::string_view dirFileName);

  const platform::DosFiles& files_;
  BbsConfigRecord config_;
  BbsConfigFile configFile_;
  ExtendedFile extendedFile_;
  DirFile dirFile_;
  std::vector<std::string> scannedBases_;
  std::vector<std::string> scannedDirectories_;  // where each base's .DIR (and .EXT) was found
  std::vector<DirPlace> dirPlacesTried_;
  std::optional<BaseList> bases_;
  bool basesRead_ = false;
  std::vector<std::string> warnings_;  // not yet taken
  // --layout's, and RENEGADE.DAT's size as Open found it (-1 before).
  std::optional<BbsLayout> givenLayout_;
  std::int64_t configSize_ = -1;
  // The .EXT stream of one base at a time, and which base it is.
  platform::RecordFile streamFile_;
  std::optional<std::uint32_t> streamBase_;
  ExtendedRecord scratch_;      // the record a check or a read parses into
  ExtendedLines scratchLines_;  // the lines of a stream a check parses into
};

}  // namespace drvn
