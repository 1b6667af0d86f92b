// The board's files read in each layout: RENEGADE.DAT once, FBASES.DAT when
// asked, the .DIR files one at a time, and the extended lines from
// EXTENDED.DAT or the bases' .EXT streams.
#include "bbsdata/board.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "dosfiles/dos_error.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

// Records taken from the read buffer at a time.
constexpr std::size_t RecordsPerRun = 4096;
// The most records passed between two looks for a pending Ctrl-Break: a
// break then reaches the progress picture within microseconds, and the
// records in between cost no call each.
constexpr std::uint32_t RecordsBetweenBreakLooks = 64;

// The lines a record of the format holds, up to its last with text.
ExtendedLines LinesOf(const ExtendedRecord& record, std::size_t count) {
  while (count > 0 && record.lines[count - 1].empty()) --count;
  return ExtendedLines(record.lines.begin(), record.lines.begin() + static_cast<std::ptrdiff_t>(count));
}

// 11480 as "11,480".
std::string WithThousands(std::int64_t number) {
  std::string digits = std::to_string(number);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3;
       at > 0 && digits[static_cast<std::size_t>(at - 1)] != '-'; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

bool NotThere(const platform::DiskError& failure) {
  return failure.code == platform::DosError::FileNotFound || failure.code == platform::DosError::PathNotFound;
}

}  // namespace

Board::Board(const platform::DosFiles& files) : files_(files) {}

Board::Board(const platform::DosFiles& files, const BbsConfigRecord& config)
    : files_(files), config_(config) {}

Board::ConfigLook Board::FindConfig(const platform::DosFiles& files, std::string_view bbsDirectory) {
  ConfigLook look;
  look.fileName = FileIn(bbsDirectory, board_files::Config);
  look.found = FileExists(files, look.fileName);
  return look;
}

platform::DiskError Board::Open(std::string_view bbsDirectory, std::optional<BbsLayout> layout) {
  if (platform::DiskError error = OpenBbsConfig(configFile_, files_, bbsDirectory)) return error;
  // Kept before the record is read: a layout named that the file is too
  // short for stops the read.
  givenLayout_ = layout;
  configSize_ = configFile_.records.SizeBytes();
  ReadBbsConfig(configFile_, config_, layout);
  if (std::string note = LayoutNote(); !note.empty()) warnings_.push_back(std::move(note));
  return {};
}

std::vector<std::string> Board::TakeWarnings() { return std::exchange(warnings_, {}); }

std::string Board::LayoutNote() const {
  if (config_.layoutChoice != LayoutChoice::ByPaths) return {};
  const LayoutDescription d = Describe(config_.layout);
  return std::string(board_files::Config) + " is " + WithThousands(config_.fileSize) +
         " bytes, a size no release is known to write; read as the " + std::string(LayoutName()) +
         " layout (its paths at " + std::to_string(d.dataDirOffset) + " and " +
         std::to_string(d.outputDirOffset) + " look right); --layout overrides";
}

std::string Board::GivenLayoutHint() const {
  if (!givenLayout_ || configSize_ < 0) return {};
  const std::optional<BbsLayout> fits = LayoutForConfigSize(configSize_);
  if (fits == givenLayout_) return {};
  const std::string given(drvn::LayoutName(*givenLayout_));
  std::string hint = ConfigFileName() + " was read as the " + given + " layout (--layout " + given +
                     "); its size, " + WithThousands(configSize_) + " bytes, ";
  if (fits) {
    hint += "fits the " + std::string(drvn::LayoutName(*fits)) + " layout: try without --layout";
  } else {
    hint += "fits no release's layout (the file may be cut short or padded)";
  }
  return hint;
}

bool Board::HasFourLineFormat() const { return config_.layout == BbsLayout::Dos1996; }

platform::DiskError Board::OpenExtended(ExtendedFormat format) {
  if (Describe(config_.layout).extendedStorage != ExtendedStorage::Records) return {};
  if (platform::DiskError error = OpenExtendedFile(extendedFile_, files_, config_.dataDir.view(), format))
    return error;
  NoteExtendedFormat();
  return {};
}

// EXTENDED.DAT's size tells its format where it is a whole number of
// records of one format only: a /5 given or left out against it reads
// every extended line wrong.
void Board::NoteExtendedFormat() {
  if (!HasFourLineFormat()) return;
  const std::string& name = ExtendedFileName();
  std::string hostPath;
  if (!files_.Resolve(name, hostPath)) return;
  const platform::FileAttributes found = files_.disk().Attributes(hostPath, /*followLinks=*/true);
  if (!found.regular) return;
  static_assert(ExtendedRecord::NineLineSize == 459 && ExtendedRecord::FourLineSize == 204,
                "the lines below name the record sizes");
  const bool nineLine = found.size % static_cast<std::int64_t>(ExtendedRecord::NineLineSize) == 0;
  const bool fourLine = found.size % static_cast<std::int64_t>(ExtendedRecord::FourLineSize) == 0;
  const std::string bytes = std::to_string(found.size) + " bytes";
  if (extendedFile_.format == ExtendedFormat::FourLine && nineLine && !fourLine) {
    warnings_.push_back("/5 does not fit " + name + ": its " + bytes +
                        " are whole 459-byte records of nine lines, not 204-byte records of four");
  } else if (extendedFile_.format == ExtendedFormat::NineLine && fourLine && !nineLine) {
    warnings_.push_back(name + " wants /5: its " + bytes +
                        " are whole 204-byte records of four lines, not 459-byte records of nine");
  }
}

std::string Board::SchemeFileName() const { return FileIn(config_.dataDir.view(), board_files::Scheme); }

std::string Board::BaseFileName() const { return FileIn(config_.dataDir.view(), board_files::Bases); }

std::string Board::MissingPathNote(ConfiguredPath path) const {
  const std::string_view directory =
      path == ConfiguredPath::Data ? config_.dataDir.view() : config_.outputDir.view();
  std::string_view name = directory;
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/') && name[name.size() - 2] != ':') {
    name.remove_suffix(1);
  }
  std::string hostPath;
  if (name.empty() || !files_.Resolve(name, hostPath)) return {};
  const platform::FileAttributes found = files_.disk().Attributes(hostPath, /*followLinks=*/true);
  if (found.directory) return {};
  return "; " + std::string(directory) + ", " + std::string(board_files::Config) + "'s " +
         (path == ConfiguredPath::Data ? "data" : "misc") + " path, " +
         (found.exists ? "is not a directory" : "does not exist");
}

platform::DiskError Board::ReadBases(BaseList& list, std::size_t upTo) const {
  BaseFile baseFile;
  baseFile.layout = config_.layout;
  platform::DiskError error = OpenBaseFile(baseFile, files_, config_.dataDir.view());
  list.fileName = baseFile.records.Name();
  list.bases.clear();
  list.count = 0;
  if (error) return error;
  list.count = BaseCount(baseFile);
  const auto wanted = std::min<std::size_t>(static_cast<std::size_t>(list.count), upTo);
  list.bases.reserve(wanted);
  for (std::size_t index = 0; index < wanted; ++index) {
    list.bases.push_back(ParseBaseRecord(baseFile.records.ReadRecord(), config_.layout));
  }
  CloseBaseFile(baseFile);
  return {};
}

const std::optional<BaseList>& Board::Bases() {
  if (!basesRead_) {
    basesRead_ = true;
    BaseList list;
    if (!ReadBases(list, static_cast<std::size_t>(-1))) bases_ = std::move(list);
  }
  return bases_;
}

std::optional<std::vector<BaseRecord>> Board::BasesNamed(const std::vector<std::string>& names) {
  std::vector<std::uint64_t> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(BaseNameKey(name));
  std::sort(keys.begin(), keys.end());
  const auto named = [&](std::string_view dirName) {
    return std::binary_search(keys.begin(), keys.end(), BaseNameKey(dirName));
  };
  std::vector<BaseRecord> found;
  if (basesRead_) {
    if (!bases_) return std::nullopt;
    for (const BaseRecord& base : bases_->bases) {
      if (named(base.dirName.view())) found.push_back(base);
    }
    return found;
  }
  BaseFile baseFile;
  baseFile.layout = config_.layout;
  if (OpenBaseFile(baseFile, files_, config_.dataDir.view())) return std::nullopt;
  const LayoutDescription layout = Describe(config_.layout);
  const std::int64_t count = BaseCount(baseFile);
  for (std::int64_t index = 0; index < count; ++index) {
    const std::uint8_t* record = baseFile.records.ReadRecord();
    // The .DIR name as the parse keeps it: no more than its length byte
    // says and the field holds.
    const std::size_t length = std::min<std::size_t>(record[layout.dirNameOffset], layout.dirNameCapacity);
    const std::string_view dirName(reinterpret_cast<const char*>(record) + layout.dirNameOffset + 1, length);
    if (named(dirName)) found.push_back(ParseBaseRecord(record, config_.layout));
  }
  CloseBaseFile(baseFile);
  return found;
}

const BaseRecord* Board::BaseNamed(std::string_view baseName) {
  const std::optional<BaseList>& bases = Bases();
  if (!bases) return nullptr;
  const auto folded = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (const BaseRecord& base : bases->bases) {
    const std::string_view name = base.dirName.view();
    if (name.size() == baseName.size() &&
        std::equal(name.begin(), name.end(), baseName.begin(),
                   [&](char a, char b) { return folded(a) == folded(b); })) {
      return &base;
    }
  }
  return nullptr;
}

platform::DiskError Board::OpenDirIn(std::string_view directory, std::string_view dirFileName) {
  platform::DiskError failure = OpenDirFile(dirFile_, files_, dirFileName, directory);
  const std::string& name = dirFile_.records.Name();
  dirPlacesTried_.push_back({name, failure, name.rfind(WithBackslash(config_.dataDir.view()), 0) == 0});
  return failure;
}

platform::DiskError Board::ScanBase(std::string_view baseName, RecordSink& sink, ScanProgress* progress) {
  dirFile_.layout = config_.layout;
  dirPlacesTried_.clear();
  std::string dirFileName(baseName);
  dirFileName += board_files::DirExtension;
  // Where the base's download path holds its .DIR, as FBASES.DAT says.
  const auto downloadPath = [&]() -> std::string {
    const BaseRecord* base = BaseNamed(baseName);
    if (base == nullptr || (base->flags & BaseRecord::DirInDownloadPath) == 0) return {};
    return std::string(base->downloadPath.view());
  };
  std::string directory(config_.dataDir.view());
  if (config_.layout == BbsLayout::Dos1996) {
    // The data path, as this program always looked; a base whose .DIR is
    // not there may keep it in its download path.
    platform::DiskError failure = OpenDirIn(directory, dirFileName);
    if (NotThere(failure)) {
      if (const std::string elsewhere = downloadPath(); !elsewhere.empty()) {
        directory = elsewhere;
        failure = OpenDirIn(directory, dirFileName);
      }
    }
    if (failure) return failure;
  } else {
    if (const std::string elsewhere = downloadPath(); !elsewhere.empty()) directory = elsewhere;
    if (platform::DiskError failure = OpenDirIn(directory, dirFileName)) return failure;
  }
  scannedBases_.emplace_back(baseName);
  scannedDirectories_.push_back(directory);
  // One scan a layout, so that its record size and offsets are constants.
  WithLayout(config_.layout, [&](auto layout) { ScanRecords<decltype(layout)::value>(sink, progress); });
  CloseDirFile(dirFile_);
  return {};
}

template <BbsLayout Layout>
void Board::ScanRecords(RecordSink& sink, ScanProgress* progress) {
  constexpr LayoutDescription d = Describe(Layout);
  constexpr std::size_t RecordSize = d.dirRecordSize;
  std::uint16_t recordsRead = 0;
  std::uint16_t total = 0;
  bool totalKnown = false;
  DirRecord record;  // reused: only records that reach the bar are parsed into it
  FileRef ref;
  ref.base = static_cast<std::uint32_t>(scannedBases_.size() - 1);
  std::uint32_t unchanged = 0;  // records the progress picture stays as it is
  // Most records rank below the whole table; the count alone tells, so
  // their texts are never parsed. After a record is offered, the bar is
  // asked again.
  DownloadCount bar = sink.Bar();
  // A base is named once for each scan of it: the scan's number is its
  // place in the walk of the DIR list.
  std::uint32_t recordNumber = 0;
  // A sink that keeps every record's count is told of those below the bar
  // with only their name, date and count parsed.
  const bool hearsEvery = sink.HearsEveryRecord();
  const bool admitsByKey = sink.AdmitsByKey();
  RecordSink::KeyGate gate = admitsByKey ? sink.Gate() : RecordSink::KeyGate{};
  DirRecord key;
  key.uploaded.storage = d.dateStorage;
  const auto offer = [&](const std::uint8_t* bytes) {
    const std::uint32_t number = recordNumber++;
    ref.place = FileRef::PlaceOf(ref.base, number);
    if (StoredDownloads(bytes, Layout) < bar) {
      if (hearsEvery) {
        ParseDirKey(bytes, key, Layout);
        sink.Pass(key, ref);
      }
      return;
    }
    // A record the sink would turn away by its key: by its date (--new's
    // window), or by its gain (--since).
    if (admitsByKey) {
      ParseDirKey(bytes, key, Layout);
      if (gate.TurnsAway(key) || !sink.Admits(key, ref)) {
        if (hearsEvery) sink.Pass(key, ref);
        return;
      }
    }
    ParseDirRecord(bytes, record, Layout);
    if constexpr (d.extendedStorage == ExtendedStorage::Records) {
      ref.extendedAt = record.extendedIndex;
      ref.extendedLength = 0;
    } else {
      ref.extendedAt = record.extendedOffset;
      ref.extendedLength = record.extendedLength;
    }
    if (sink.Offer(record, ref) && ref.HasExtended()) CheckExtended(ref);
    bar = sink.Bar();
    if (admitsByKey) gate = sink.Gate();
  };
  while (!DirAtEnd(dirFile_)) {
    // The records at hand in the read buffer, taken one after another.
    std::size_t count = 0;
    const std::uint8_t* bytes = ReadNextDirRecordRun(dirFile_, RecordsPerRun, count);
    if (!totalKnown) {
      // The file's length does not change while it is scanned.
      total = static_cast<std::uint16_t>(DirRecordCount(dirFile_));
      totalKnown = true;
    }
    const std::uint8_t* const end = bytes + count * RecordSize;
    while (bytes != end) {
      const auto left = static_cast<std::uint32_t>(static_cast<std::size_t>(end - bytes) / RecordSize);
      // The records the picture answered for pass without a call, in short
      // stretches with a look for a pending Ctrl-Break before each: once a
      // break is pending, every record calls, so that the picture's drawing
      // notices it. Without a picture nothing calls and nothing is looked for.
      std::uint32_t stretch = 0;
      if (progress == nullptr) {
        stretch = left;
      } else if (unchanged > 1 && !platform::BreakPending()) {
        stretch = std::min({unchanged - 1, left, RecordsBetweenBreakLooks});
        unchanged -= stretch;
      }
      if (stretch == 0) {
        ++recordsRead;
        unchanged = progress->Show(recordsRead, total);
        offer(bytes);
        bytes += RecordSize;
        continue;
      }
      recordsRead = static_cast<std::uint16_t>(recordsRead + stretch);
      for (const std::uint8_t* stop = bytes + stretch * RecordSize; bytes != stop; bytes += RecordSize) {
        offer(bytes);
      }
    }
  }
}

void Board::CheckExtended(const FileRef& ref) {
  if (Describe(config_.layout).extendedStorage == ExtendedStorage::Records) {
    // Checked now, so that a record number past the end stops the run where
    // reading it would; read only if the file is still listed at the end.
    CheckExtendedRecord(extendedFile_, ref.extendedAt);
    return;
  }
  ReadExtendedLines(StreamOf(ref.base), scratchLines_, ref.extendedAt, ref.extendedLength,
                    Describe(config_.layout).maxExtendedLines);
}

platform::RecordFile& Board::StreamOf(std::uint32_t base) {
  if (streamBase_ == base) return streamFile_;
  streamFile_.Close();
  streamBase_ = base;
  // Opened when a file of the base first asks for its lines: most bases of
  // a scan have no file that enters the table with lines to read, and a
  // base none of whose files has extended lines may have no such file.
  std::string name = WithBackslash(scannedDirectories_[base]);
  name += scannedBases_[base];
  name += board_files::StreamExtension;
  const platform::DiskError error = streamFile_.Open(files_, name, 1);
  if (error.code == platform::DosError::FileNotFound) {
    streamFile_.Stop(error.code, "a file record has extended lines, but the base has no .EXT file");
  }
  if (error) streamFile_.Stop(error);
  return streamFile_;
}

ExtendedLines Board::ReadExtended(const FileRef& ref) {
  if (!ref.HasExtended()) return {};
  if (Describe(config_.layout).extendedStorage == ExtendedStorage::Records) {
    ReadExtendedRecord(extendedFile_, scratch_, ref.extendedAt);
    return LinesOf(scratch_, extendedFile_.format == ExtendedFormat::FourLine ? 4 : 9);
  }
  ExtendedLines lines;
  ReadExtendedLines(StreamOf(ref.base), lines, ref.extendedAt, ref.extendedLength,
                    Describe(config_.layout).maxExtendedLines);
  return lines;
}

void Board::Close() {
  CloseBbsConfig(configFile_);
  CloseExtendedFile(extendedFile_);
  streamFile_.Close();
  streamBase_.reset();
}

}  // namespace drvn
