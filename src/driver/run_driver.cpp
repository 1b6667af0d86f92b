// The run driver: start-up, the help test, the main sequence from the
// switches to the finished list file, and the help screen.
#include "driver/run_driver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "bbsdata/board.h"
#include "bbsdata/scheme.h"
#include "console/credits.h"
#include "console/crunched_image.h"
#include "console/error_report.h"
#include "console/key_codes.h"
#include "console/pipe_text.h"
#include "console/screen_images.h"
#include "console/video.h"
#include "driver/configuration.h"
#include "driver/run_settings.h"
#include "driver/status_screen.h"
#include "driver/switches.h"
#include "history/count_history.h"
#include "history/file_key.h"
#include "history/history_sink.h"
#include "listing/ansi_file.h"
#include "listing/chart.h"
#include "listing/display_choice.h"
#include "listing/display_file.h"
#include "listing/file_pattern.h"
#include "listing/html_page.h"
#include "listing/json_list.h"
#include "listing/list_file.h"
#include "listing/list_model.h"
#include "listing/list_style.h"
#include "listing/new_files.h"
#include "listing/top_table.h"
#include "platform/civil_days.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/host_output.h"
#include "platform/local_time.h"
#include "platform/run_end.h"
#include "platform/text_page.h"
#include "platform/text_reader.h"
#include "tagger/base_tagger.h"
#include "tagger/pick_list.h"

namespace drvn {
namespace {

// The version text with its E2h, light magenta on blue, then black again.
std::string VersionField() {
  std::string field = "|17|13";
  field += credits::Version;
  field += "\xE2|16";
  return field;
}

// Everything one run works with, from the switches to the finished list.
struct Run {
  Run(const CommandLine& line, const platform::DosFiles& dosFiles, platform::Keyboard& keys,
      platform::Diagnostics& lines, const RunOptions& chosen)
      : commandLine(line),
        files(dosFiles),
        keyboard(keys),
        diagnostics(lines),
        options(chosen),
        board(dosFiles) {}

  const CommandLine& commandLine;
  const platform::DosFiles& files;
  platform::Keyboard& keyboard;
  platform::Diagnostics& diagnostics;
  const RunOptions& options;
  // Filled once near the start, then only read.
  RunSettings settings;
  // The base whose .DIR file is being scanned, upper case.
  CountedString<8> currentBase;
  Board board;
  ListFile listFile;
  TopTable table;
  PickList pickList;
  ProgressBar progressBar;
  ListModel model;
  // From RENEGADE.DAT to the last extended line: a failure then may come of
  // reading the board in the wrong layout.
  bool readingBoard = false;
  // The list file's host path from the root, once it is created.
  std::string listPath;
  // Every file the run has put in place, in order: what it is and its host
  // path from the root. The summary names them all.
  struct WrittenFile {
    std::string what;
    std::string path;
  };
  std::vector<WrittenFile> written;

  // What the scan offers its records to: the table, or the sinks of
  // --history and --new in front of it.
  RecordSink* sink = &table;
  std::unique_ptr<class ExclusionWatch> exclusion;
  std::unique_ptr<NewFilesSink> newFiles;
  std::unique_ptr<HistorySink> historySink;
  // The run's time, set at the start when the history or --new needs it.
  std::string runTime;
  // --history: the database, while it can be used; with --since, the run
  // the gains count from and every file's count then.
  std::unique_ptr<CountHistory> history;
  std::optional<StoredRun> sinceRun;
  EarlierCounts earlier;
  // The history could not be opened or stored: the run ends with exit code
  // 3 once the list is written.
  bool historyFailed = false;
};

ListStyle StyleOf(const RunSettings& settings) {
  return {settings.fileNameColour, settings.downloadsColour, settings.descriptionColour,
          settings.extendedColour, settings.stripCodes};
}

// The status screen's progress bar, told after the records of a scan.
class StatusProgress final : public ScanProgress {
 public:
  explicit StatusProgress(ProgressBar& bar) : bar_(bar) {}
  std::uint32_t Show(std::uint16_t done, std::uint16_t total) override {
    DrawProgressBar(bar_, 38, 7, done, total);
    return RecordsWithSameBar(bar_, done);
  }

 private:
  ProgressBar& bar_;
};

void DrawImage(std::span<const std::uint8_t> image) {
  DrawCrunchedImage(image.data(), 0, static_cast<std::uint16_t>(image.size()));
}

// A colour switch's value as its pipe code; the default stays when the
// switch is not given or has no value. Any other value is the error report.
void TakeColourSwitch(const CommandLine& line, char letter, CountedString<3>& colour) {
  if (!HasSwitch(line, static_cast<std::uint8_t>(letter))) return;
  const Text255 value = SwitchValue(line, static_cast<std::uint8_t>(letter));
  if (value.empty()) return;
  const std::optional<CountedString<3>> text = ColourText(value.view());
  if (!text) {
    ReportError(std::string("Invalid color for /") + letter + ": use two digits from 00 to 31.");
  }
  colour = *text;
}

RunSettings SettingsFromSwitches(const CommandLine& line) {
  RunSettings settings;
  if (HasSwitch(line, '5')) {
    settings.fourLineFormat = true;
  }
  settings.configPath = SwitchValue(line, 'C').view();
  TakeColourSwitch(line, 'F', settings.fileNameColour);
  TakeColourSwitch(line, 'N', settings.downloadsColour);
  TakeColourSwitch(line, 'D', settings.descriptionColour);
  TakeColourSwitch(line, 'E', settings.extendedColour);
  if (HasSwitch(line, 'S')) {
    settings.stripCodes = true;
  }
  return settings;
}

// Shows the base in the status screen's "Processing:" field.
void ShowCurrentBase(const CountedString<8>& currentBase) {
  MoveCursor(14, 7);
  platform::WriteText("        ");
  MoveCursor(14, 7);
  std::string field = "|13";
  field += currentBase.view();
  WritePipeText(field);
}

// The host path a DOS name resolves to, from the root; the name itself when
// its drive letter is not mapped.
std::string FullHostPath(const platform::DosFiles& files, std::string_view dosName) {
  std::string hostPath;
  if (!files.Resolve(dosName, hostPath)) return std::string(dosName);
  return files.disk().FullPath(hostPath);
}

// What a failure under a directory that RENEGADE.DAT names adds when that
// directory is not there: the setting to mend is RENEGADE.DAT's (or the
// drive map), not a file in it. Empty when the directory is there, or when
// its drive letter is not mapped (the line says so already).
std::string MissingPathNote(const Run& run, std::string_view directory, std::string_view which) {
  std::string_view name = directory;
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/') && name[name.size() - 2] != ':') {
    name.remove_suffix(1);
  }
  std::string hostPath;
  if (name.empty() || !run.files.Resolve(name, hostPath)) return {};
  const platform::FileAttributes found = run.files.disk().Attributes(hostPath, /*followLinks=*/true);
  if (found.directory) return {};
  return "; " + std::string(directory) + ", RENEGADE.DAT's " + std::string(which) + " path, " +
         (found.exists ? "is not a directory" : "does not exist");
}

// The table as the scan's sink, noting which --exclude patterns have matched
// a file. While one has matched none, every record is offered (the bar is
// 0, so the scan parses each one's name): a pattern that matches no file of
// the bases is then known for certain. Once all have matched, the scan
// passes records by their count again.
class ExclusionWatch final : public RecordSink {
 public:
  ExclusionWatch(TopTable& table, const std::vector<std::string>& patterns)
      : table_(table), patterns_(patterns), matched_(patterns.size(), false), unmatched_(patterns.size()) {}

  DownloadCount Bar() const override { return unmatched_ > 0 ? 0 : table_.Bar(); }
  bool Offer(const DirRecord& record, const FileRef& ref) override {
    for (std::size_t k = 0; unmatched_ > 0 && k < patterns_.size(); ++k) {
      if (!matched_[k] && MatchesFilePattern(patterns_[k], record.fileName.view())) {
        matched_[k] = true;
        --unmatched_;
      }
    }
    return table_.Offer(record, ref);
  }
  // The patterns that matched no file offered, in the order given.
  std::vector<std::string> Unmatched() const {
    std::vector<std::string> unmatched;
    for (std::size_t k = 0; k < patterns_.size(); ++k) {
      if (!matched_[k]) unmatched.push_back(patterns_[k]);
    }
    return unmatched;
  }

 private:
  TopTable& table_;
  const std::vector<std::string>& patterns_;
  std::vector<bool> matched_;
  std::size_t unmatched_;
};

// The history cannot be used: the line that says which file and why, and
// the run goes on without it.
void HistoryFailed(Run& run, const std::string& why) {
  run.diagnostics.Add(why + "; the history is left as it is and this run's counts are not stored");
  run.history.reset();
  run.historyFailed = true;
}

std::int32_t RunDay(const Run& run) { return platform::DayOfIsoTime(run.runTime).value_or(0); }

// "2026-12-24".
std::string DateOfDay(std::int32_t day) {
  // The civil date of a day count, by trying the years and months: runs
  // are few and this is for a message.
  int year = 1970;
  while (platform::DaysFromCivil(year + 1, 1, 1) <= day) ++year;
  while (year > 1 && platform::DaysFromCivil(year, 1, 1) > day) --year;
  int month = 1;
  while (month < 12 && platform::DaysFromCivil(year, month + 1, 1) <= day) ++month;
  const int dayOfMonth = day - platform::DaysFromCivil(year, month, 1) + 1;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, dayOfMonth);
  return text;
}

// --history and --since before the scan: the stored runs, the run the gains
// count from and every file's count then. With --since a history that
// cannot be read, or has no run yet, is an error report: the list it asks
// for cannot be made.
void OpenHistory(Run& run) {
  const RunOptions& options = run.options;
  if (options.historyFile.empty()) return;
  run.history = std::make_unique<CountHistory>(options.historyFile);
  if (!run.history->Open()) {
    if (options.sinceDays) ReportError("The history cannot be read.", run.history->Error());
    HistoryFailed(run, run.history->Error());
    return;
  }
  if (!options.sinceDays) return;
  const std::vector<StoredRun>& runs = run.history->Runs();
  if (runs.empty()) {
    ReportError(
        "--since needs an earlier run with --history.",
        options.historyFile +
            ": no run is stored in it yet; a run with --history FILE and without --since stores the first");
  }
  const std::int32_t today = RunDay(run);
  const int days = *options.sinceDays;
  const auto from =
      std::find_if(runs.rbegin(), runs.rend(), [&](const StoredRun& r) { return today - r.day >= days; });
  if (from == runs.rend()) {
    const StoredRun& oldest = runs.front();
    const std::int32_t covered = today - oldest.day;
    run.diagnostics.Add(options.historyFile + ": the history covers " + std::to_string(covered) +
                        (covered == 1 ? " day" : " days") + " (since " + DateOfDay(oldest.day) + "), not " +
                        std::to_string(days) + "; the gains count from its oldest run");
    run.sinceRun = oldest;
  } else {
    run.sinceRun = *from;
  }
  if (!run.history->LoadCountsAsOf(run.sinceRun->run, run.earlier)) {
    ReportError("The history cannot be read.", run.history->Error());
  }
}

// The history's faults have nothing to do with the board's layout.
void OpenHistoryOfRun(Run& run) {
  const bool readingBoard = run.readingBoard;
  run.readingBoard = false;
  OpenHistory(run);
  run.readingBoard = readingBoard;
}

// The sinks in front of the table: the watch of --exclude's patterns,
// --new's window, then the history's.
void ChooseSinks(Run& run) {
  const RunOptions& options = run.options;
  run.exclusion = std::make_unique<ExclusionWatch>(run.table, options.excluded);
  run.sink = run.exclusion.get();
  if (options.newDays) {
    run.newFiles = std::make_unique<NewFilesSink>(*run.sink, RunDay(run), *options.newDays);
    run.sink = run.newFiles.get();
  }
  if (run.history) {
    run.historySink = std::make_unique<HistorySink>(*run.sink, run.board.ScannedBases(),
                                                    run.sinceRun ? &run.earlier : nullptr);
    run.sink = run.historySink.get();
  }
}

// With --since the table holds the gains: each listed file's gain, and its
// all-time count as the scan read it.
void SetGains(Run& run) {
  if (!run.sinceRun) return;
  std::size_t next = 0;
  for (int p = 1; p <= run.table.Positions() && next < run.model.files.size(); ++p) {
    const RankedFile& entry = run.table.At(p);
    if (entry.fileName.empty()) continue;
    ListedFile& file = run.model.files[next++];
    file.gained = entry.downloads;
    file.downloads = run.historySink->CountRead(entry.source.base, entry.fileName, DateOf(entry.uploaded));
  }
}

// Charts on the page with --history: each listed file's count at the last
// stored runs and at this one.
constexpr std::size_t TrendRuns = 30;

void SetTrends(Run& run) {
  if (!run.history || run.options.htmlFile.empty()) return;
  const std::vector<StoredRun>& runs = run.history->Runs();
  std::vector<std::int64_t> window;
  for (std::size_t i = runs.size() > TrendRuns - 1 ? runs.size() - (TrendRuns - 1) : 0; i < runs.size(); ++i)
    window.push_back(runs[i].run);
  const std::vector<std::string>& bases = run.board.ScannedBases();
  std::string base;
  std::string name;
  std::size_t next = 0;
  for (int p = 1; p <= run.table.Positions() && next < run.model.files.size(); ++p) {
    const RankedFile& entry = run.table.At(p);
    if (entry.fileName.empty()) continue;
    ListedFile& file = run.model.files[next++];
    StoredName(entry.source.base < bases.size() ? bases[entry.source.base] : std::string(), base);
    StoredName(entry.fileName.view(), name);
    if (!run.history->CountsAt(base, name, StoredDay(entry.uploaded), window, file.trend)) {
      HistoryFailed(run, run.history->Error());
      for (ListedFile& each : run.model.files) each.trend.clear();
      return;
    }
    file.trend.push_back(
        run.historySink->CountRead(entry.source.base, entry.fileName, DateOf(entry.uploaded)));
  }
}

// What the chart's caption says the bars and the lines are, a line each.
std::string ChartCaption(const Run& run) {
  std::string caption =
      run.sinceRun ? "Downloads gained since " + run.sinceRun->at.substr(0, 10) : "Downloads";
  if (const std::optional<int> days = run.options.newDays) {
    caption += *days == 1 ? "\nFiles uploaded today"
                          : "\nFiles uploaded in the last " + std::to_string(*days) + " days";
  }
  const std::size_t runs = run.model.files.empty() ? 0 : run.model.files.front().trend.size();
  if (runs >= 2) caption += "\nLines: each file's count, the last " + std::to_string(runs) + " runs";
  return caption;
}

// After the list and its other forms are in place: the run's counts into
// the history.
void StoreHistory(Run& run) {
  if (!run.history) return;
  if (!run.history->Store(run.runTime, run.board.ScannedBases(), run.historySink->Files())) {
    HistoryFailed(run, run.history->Error());
  }
}

void ScanBases(Run& run) {
  StatusProgress progress(run.progressBar);
  const std::string dirListName(run.settings.dirListFile.view());
  platform::TextReader dirList;
  dirList.OpenOrStop(run.files, dirListName, platform::Disk::OpenMode::ReadPlainFile);
  if (dirList.SkipByteOrderMark()) run.diagnostics.Add(ByteOrderMarkNote(dirListName));
  const std::string dataDirectory = WithBackslash(run.board.Config().dataDir.view());
  int lineNumber = 0;
  while (!dirList.AtEof()) {
    ++lineNumber;
    run.currentBase = UpperCaseText(dirList.ReadLine(8)).view();
    ShowCurrentBase(run.currentBase);
    if (const platform::DiskError error = run.board.ScanBase(run.currentBase.view(), *run.sink, &progress)) {
      // Every place the .DIR was looked for, in order, and where its name
      // came from.
      std::string where;
      bool inDataPath = false;
      for (const Board::DirPlace& place : run.board.DirPlacesTried()) {
        if (!where.empty()) where += "; nor in the base's download path: ";
        where += run.files.Explain(place.dirFileName, place.failure);
        inDataPath = inDataPath || place.dirFileName.rfind(dataDirectory, 0) == 0;
      }
      if (inDataPath) where += MissingPathNote(run, run.board.Config().dataDir.view(), "data");
      where += "; " + std::string(run.currentBase.empty() ? "" : "the base named on ") + "line " +
               std::to_string(lineNumber) + " of " + dirListName +
               (run.currentBase.empty() ? " is empty" : "");
      ReportError("Problem reading " + std::string(run.currentBase.view()) + ".DIR.", where);
    }
  }
  for (const std::string& pattern : run.exclusion->Unmatched()) {
    run.diagnostics.Add("--exclude " + pattern + " matched no file of the bases read");
  }
}

// Whether the DOS name is the list file itself: the file being written or,
// under --output, the list the configuration names, which a run without it
// would be writing.
bool IsListFile(const Run& run, std::string_view dosName) {
  if (run.listFile.out.IsTarget(run.files, dosName)) return true;
  if (run.options.outputFile.empty()) return false;
  std::string path;
  std::string configured;
  return run.files.Resolve(dosName, path) &&
         run.files.Resolve(ListFileName(run.board.Config().outputDir.view(), run.settings.listName.view()),
                           configured) &&
         run.files.disk().SameFile(path, configured);
}

// A header or footer file as the configuration names it: copied in, not
// there (the list goes on without it), or the list file itself (taken as
// empty, as copying the previous list in would grow it on every run). The
// last two are warned of.
enum class TextFileUse { Copied, Missing, TheListItself };

TextFileUse CheckTextFile(Run& run, std::string_view dosName, int line, std::string_view role,
                          std::string_view missingMeans) {
  const std::string where = " (line " + std::to_string(line) + " of " +
                            std::string(run.settings.configPath.view()) + ", the " + std::string(role) + ")";
  if (!FileExists(run.files, dosName)) {
    if (!dosName.empty()) {
      run.diagnostics.Add(
          run.files.Explain(dosName, platform::DiskErrorOf(platform::DosError::FileNotFound)) + where + ": " +
          std::string(missingMeans));
    }
    return TextFileUse::Missing;
  }
  if (IsListFile(run, dosName)) {
    run.diagnostics.Add(std::string(dosName) + where + " is the list file itself: taken as empty");
    return TextFileUse::TheListItself;
  }
  return TextFileUse::Copied;
}

// The list file: at the --output path, or else under the configured name in
// RENEGADE.DAT's misc path.
void CreateList(Run& run) {
  const RunOptions& options = run.options;
  if (!options.outputFile.empty()) {
    run.listFile.out.CreateHostFile(run.files.disk(), options.outputFile, /*replaceWhenDone=*/true);
    run.listPath = run.files.disk().FullPath(options.outputFile);
    return;
  }
  const std::string_view outputDir = run.board.Config().outputDir.view();
  try {
    CreateListFile(run.listFile, run.files, outputDir, run.settings.listName.view());
  } catch (platform::RunEnd& end) {
    if (!end.diagnostic.empty()) end.diagnostic += MissingPathNote(run, outputDir, "misc");
    throw;
  }
  run.listPath = FullHostPath(run.files, ListFileName(outputDir, run.settings.listName.view()));
}

// "/a, /b": the host paths of the files written, in order.
std::string WrittenPaths(const std::vector<Run::WrittenFile>& written) {
  std::string paths;
  for (const Run::WrittenFile& file : written) {
    if (!paths.empty()) paths += ", ";
    paths += file.path;
  }
  return paths;
}

// --html, --json and --ans, once the list file is in place: a failure to
// write any of them is an I/O-error stop that leaves the list as written,
// and its line says what was written before it. The page and the ANSI file
// show the list in the board's colour scheme.
void WriteOtherForms(Run& run) {
  const RunOptions& options = run.options;
  if (options.htmlFile.empty() && options.jsonFile.empty() && options.ansFile.empty()) return;
  run.model.written = options.writtenAt.empty() ? platform::LocalTimeIso8601() : options.writtenAt;
  platform::Disk& disk = run.files.disk();
  if (!run.runTime.empty()) run.model.written = run.runTime;
  const BbsConfigRecord& config = run.board.Config();
  ColourScheme scheme;
  if (!options.htmlFile.empty() || !options.ansFile.empty()) {
    scheme = ReadColourScheme(run.files, config.dataDir.view(), run.board.Layout());
  }
  try {
    if (!options.htmlFile.empty()) {
      platform::WriteHostFile(
          disk, options.htmlFile,
          HtmlPage(run.listFile.out.Copy(), scheme, run.settings.listName.view(),
                   run.model.written.substr(0, 10), ListChart(run.model.files, ChartCaption(run))));
      run.written.push_back({"the page", disk.FullPath(options.htmlFile)});
    }
    if (!options.jsonFile.empty()) {
      platform::WriteHostFile(disk, options.jsonFile, JsonList(run.model));
      run.written.push_back({"the JSON", disk.FullPath(options.jsonFile)});
    }
    if (!options.ansFile.empty()) {
      platform::WriteHostFile(
          disk, options.ansFile,
          AnsiFile(run.listFile.out.Copy(), scheme,
                   {run.settings.listName.view(), config.bbsName.view(), run.model.written}));
      run.written.push_back({"the ANSI file", disk.FullPath(options.ansFile)});
    }
  } catch (platform::RunEnd& end) {
    if (!end.diagnostic.empty()) {
      std::string what;
      for (std::size_t k = 0; k < run.written.size(); ++k) {
        if (k > 0) what += k + 1 == run.written.size() ? " and " : ", ";
        what += run.written[k].what;
      }
      end.diagnostic += "; " + what + (run.written.size() == 1 ? " was" : " were") +
                        " written all the same: " + WrittenPaths(run.written);
    }
    throw;
  }
}

// A base that asks for a password keeps its files from every caller who
// does not know it, yet the list shows them to all: each such base of a
// listed file is warned of, once, in the order the bases were read.
void WarnOfPrivateBases(Run& run) {
  if (!run.model.bases) return;
  for (const BaseFacts& base : *run.model.bases) {
    if (!base.password) continue;
    const auto listed = std::count_if(run.model.files.begin(), run.model.files.end(),
                                      [&](const ListedFile& file) { return file.base == base.base; });
    if (listed == 0) continue;
    const std::string title = platform::Cp437ToUtf8(StripDisplayCodes(base.title));
    std::string line = "base " + base.base;
    if (!title.empty()) {
      line += " (";
      line += title;
      line += ")";
    }
    line += " has a password: callers who do not know it never see its files, yet the list names ";
    line += listed == 1 ? std::string("one") : std::to_string(listed);
    line += " of them; leave ";
    line += base.base;
    line += " out of ";
    line += run.settings.dirListFile.view();
    line += " if they are not for every caller";
    run.diagnostics.Add(std::move(line));
  }
}

// Files beside the list that the BBS shows some callers in its place: the
// copy for their terminal, a random pick among its numbered copies, the
// copy for the day of the week. Each that this run did not write keeps
// those callers from the new list. They are found in one listing of the
// list's directory; only the list the configuration names is the one the
// BBS shows (--output's is a preview).
void WarnOfStandIns(Run& run) {
  if (!run.options.outputFile.empty()) return;
  std::string listPath;
  if (!run.files.Resolve(ListFileName(run.board.Config().outputDir.view(), run.settings.listName.view()),
                         listPath))
    return;
  const std::size_t slash = listPath.find_last_of("/\\");
  const std::string directory = slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1);
  const std::string listName = listPath.substr(directory.size());
  constexpr std::size_t ExtensionSize = 4;  // ".ASC"
  if (listName.size() <= ExtensionSize) return;
  platform::Disk& disk = run.files.disk();
  std::vector<std::string> names;
  if (!disk.ListDirectory(directory, names)) return;
  for (const StandIn& standIn : StandInsFor(listName.substr(0, listName.size() - ExtensionSize), names)) {
    const std::string path = directory + standIn.name;
    if (std::any_of(run.written.begin(), run.written.end(),
                    [&](const Run::WrittenFile& file) { return disk.SameFile(path, file.path); }))
      continue;
    const platform::FileAttributes found = disk.Attributes(path, /*followLinks=*/true);
    if (!found.exists || found.directory) continue;
    std::string line = disk.FullPath(path);
    if (const std::string date = platform::LocalDateOf(found.modified); !date.empty()) {
      line += " (last written ";
      line += date;
      line += ")";
    }
    line += " is what callers";
    if (!standIn.terminal.empty()) {
      line += " with ";
      line += standIn.terminal;
    }
    line += " see";
    if (standIn.reason == StandInReason::RandomPick) line += " now and then";
    if (standIn.reason == StandInReason::DayOfWeek) {
      line += " on ";
      line += WeekdayName(standIn.weekday);
      line += "s";
    }
    line += " in place of ";
    line += standIn.inPlaceOf;
    line += ", not this run's list; remove it";
    if (standIn.reason == StandInReason::Terminal && standIn.terminal == "ANSI")
      line += ", or write it with --ans";
    run.diagnostics.Add(std::move(line));
  }
}

// The tagger's screen takes 80 x 25 cells: on a smaller terminal its box
// and its key help are cut off at the edges.
void WarnOfSmallTerminal(Run& run) {
  const int columns = run.options.terminalColumns;
  const int rows = run.options.terminalRows;
  if (columns <= 0 || rows <= 0 ||
      (columns >= platform::TextPage::Columns && rows >= platform::TextPage::Rows))
    return;
  run.diagnostics.Add(
      "the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
      ", smaller than the 80x25 of the tagger's screen: its box and its key help are cut off");
}

// EXTENDED.DAT's size tells its format where it is a whole number of
// records of one format only: a /5 given or left out against it reads
// every extended line wrong.
void WarnOfExtendedFormat(Run& run, ExtendedFormat format) {
  const std::string& name = run.board.ExtendedFileName();
  if (!run.board.HasFourLineFormat() || name.empty()) return;
  std::string hostPath;
  if (!run.files.Resolve(name, hostPath)) return;
  const platform::FileAttributes found = run.files.disk().Attributes(hostPath, /*followLinks=*/true);
  if (!found.regular) return;
  const bool nineLine = found.size % static_cast<std::int64_t>(ExtendedRecord::NineLineSize) == 0;
  const bool fourLine = found.size % static_cast<std::int64_t>(ExtendedRecord::FourLineSize) == 0;
  const std::string bytes = std::to_string(found.size) + " bytes";
  if (format == ExtendedFormat::FourLine && nineLine && !fourLine) {
    run.diagnostics.Add("/5 does not fit " + name + ": its " + bytes +
                        " are whole 459-byte records of nine lines, not 204-byte records of four");
  } else if (format == ExtendedFormat::NineLine && fourLine && !nineLine) {
    run.diagnostics.Add(name + " wants /5: its " + bytes +
                        " are whole 204-byte records of four lines, not 459-byte records of nine");
  }
}

void RunMainSequence(Run& run) {
  InitVideo();
  InitInput(run.keyboard);
  InitScreenInfo();
  InitPickList(run.pickList);

  if (ParamCount(run.commandLine) == 0 || HasSwitch(run.commandLine, '?')) {
    ShowHelp();
  }
  for (const std::string& unknown : UnknownSwitches(run.commandLine)) {
    run.diagnostics.Add(unknown + " is not a switch of this program; ignored");
  }
  for (const std::string& stray : StrayParameters(run.commandLine)) {
    run.diagnostics.Add(stray +
                        " is neither a switch nor a host option; ignored (a name with blanks goes in quotes, "
                        "e.g. \"/CMY BOARD\\DRVN.CFG\")");
  }
  run.settings = SettingsFromSwitches(run.commandLine);
  RunSettings& settings = run.settings;
  if (!FileExists(run.files, settings.configPath.view())) {
    ReportError("Config file not found.",
                settings.configPath.empty()
                    ? std::string("no configuration file was named: give one with /C, e.g. /Cdrvn.cfg")
                    : run.files.Explain(settings.configPath.view(),
                                        platform::DiskErrorOf(platform::DosError::FileNotFound)));
  }
  ReadConfiguration(run.files, settings, run.diagnostics);

  Board& board = run.board;
  if (const platform::DiskError error = board.Open(settings.bbsDir.view(), run.options.layout)) {
    ReportError("An error occurred reading RENEGADE.DAT.", run.files.Explain(board.ConfigFileName(), error));
  }
  run.readingBoard = true;
  if (const std::string note = board.LayoutNote(); !note.empty()) run.diagnostics.Add(note);
  if (settings.fourLineFormat && !board.HasFourLineFormat()) {
    settings.fourLineFormat = false;
    run.diagnostics.Add("/5 is for the 1996-99 data layout only; ignored for the " +
                        std::string(board.LayoutName()) + " layout");
  }
  SetCursorVisible(false);

  if (HasSwitch(run.commandLine, 'M')) {
    WarnOfSmallTerminal(run);
    try {
      RunBaseTagger(run.files, run.keyboard, run.pickList, settings.dirListFile.view(), board,
                    run.diagnostics);
    } catch (platform::RunEnd& end) {
      // FBASES.DAT is the tagger's first read, in the data path: with that
      // directory missing, it is what failed.
      if (!end.diagnostic.empty())
        end.diagnostic += MissingPathNote(run, board.Config().dataDir.view(), "data");
      throw;
    }
  }
  if (!FileExists(run.files, settings.dirListFile.view())) {
    ReportError("File listing .DIRs to process does not exist.",
                settings.dirListFile.empty()
                    ? "line 6 of " + std::string(settings.configPath.view()) + " names no DIR list file"
                    : run.files.Explain(settings.dirListFile.view(),
                                        platform::DiskErrorOf(platform::DosError::FileNotFound)));
  }
  const ExtendedFormat format = settings.fourLineFormat ? ExtendedFormat::FourLine : ExtendedFormat::NineLine;
  if (const platform::DiskError error = board.OpenExtended(format)) {
    ReportError("An error occurred reading EXTENDED.DAT.",
                run.files.Explain(board.ExtendedFileName(), error) +
                    MissingPathNote(run, board.Config().dataDir.view(), "data"));
  }
  WarnOfExtendedFormat(run, format);

  if (!run.options.historyFile.empty() || run.options.newDays) {
    run.runTime = run.options.writtenAt.empty() ? platform::LocalTimeIso8601() : run.options.writtenAt;
  }
  OpenHistoryOfRun(run);

  // The page and the ANSI file show the same lines.
  if (!run.options.htmlFile.empty() || !run.options.ansFile.empty()) run.listFile.out.KeepCopy();
  CreateList(run);
  if (run.listFile.out.WritesInPlace()) run.diagnostics.Add(run.listFile.out.InPlaceNote());
  if (CheckTextFile(run, settings.headerFile.view(), 3, "header", "the built-in header is used") !=
      TextFileUse::TheListItself) {
    WriteHeader(run.listFile, run.files, settings.headerFile.view(), settings.filesToList);
  }

  platform::ClearScreen();
  DrawImage(StatusImage());
  ShowStatusFields(settings);
  ClearTable(run.table, settings.filesToList);
  run.table.SetExcluded(run.options.excluded);
  run.table.SetKeepsUnvalidated(run.options.keepUnvalidated);
  ChooseSinks(run);

  ScanBases(run);
  const ListStyle style = StyleOf(settings);
  run.model.listName = settings.listName.view();
  run.model.basesRead = board.ScannedBases();
  run.model.files = ListedFiles(run.table, board, style.stripCodes);
  run.readingBoard = false;
  SetGains(run);
  SetTrends(run);
  if (run.sinceRun && run.historySink->FilesGaining() == 0) {
    // Every count is as it was then: no file to list.
    run.diagnostics.Add("no file gained a download since the run of " + run.sinceRun->at +
                        ": the list names no file");
  } else if (run.model.files.empty()) {
    const std::size_t bases = board.ScannedBases().size();
    run.diagnostics.Add("the list names no file: the " + std::to_string(bases) +
                        (bases == 1 ? " base" : " bases") + " read from " +
                        std::string(settings.dirListFile.view()) + (bases == 1 ? " holds" : " hold") +
                        " none to list");
  }

  WriteRows(run.listFile, run.model.files, style);
  if (CheckTextFile(run, settings.footerFile.view(), 4, "footer", "no footer is written") ==
      TextFileUse::Copied) {
    WriteFooter(run.listFile, run.files, settings.footerFile.view());
  }
  WriteTrailer(run.listFile);
  board.Close();
  CloseListFile(run.listFile);
  run.written.push_back({"the list file", run.listPath});
  // What FBASES.DAT says of the bases read: the ones it no longer names (a
  // base taken off the board whose .DIR file is still there), their access
  // and passwords; nothing is known when it cannot be read.
  if (!run.options.jsonFile.empty()) {
    if (const std::optional<BaseList>& bases = board.Bases()) NameBases(run.model, bases->bases);
  } else {
    // The JSON alone says which bases FBASES.DAT no longer names; the rest
    // needs the bases of the listed files only.
    std::vector<std::string> listed;
    for (const ListedFile& file : run.model.files) listed.push_back(file.base);
    if (const auto bases = board.BasesNamed(listed)) NameBases(run.model, *bases, /*everyBase=*/false);
  }
  WriteOtherForms(run);
  WarnOfPrivateBases(run);
  WarnOfStandIns(run);
  StoreHistory(run);

  MoveCursor(1, 12);
  SetTextColour(7);
  SetBackgroundColour(0);
  SetCursorVisible(true);
}

}  // namespace

[[noreturn]] void ShowHelp() {
  platform::ClearScreen();
  DrawImage(HelpImage());
  MoveCursor(7, 2);
  WritePipeText(VersionField());
  MoveCursor(1, 24);
  SetCursorVisible(true);
  platform::EndRun(platform::ExitCode::Usage);
}

void RunDriver(const CommandLine& commandLine, const platform::DosFiles& files, platform::Keyboard& keyboard,
               platform::Diagnostics& diagnostics, const RunOptions& options) {
  // The run's objects are large (the table alone holds 50 entries with nine
  // extended lines each), so they live on the heap rather than the stack.
  auto run = std::make_unique<Run>(commandLine, files, keyboard, diagnostics, options);
  try {
    RunMainSequence(*run);
  } catch (platform::RunEnd& end) {
    // A board read in the wrong layout fails in ways that only make sense
    // once the layout is known.
    if (run->readingBoard && !end.diagnostic.empty()) {
      end.diagnostic += " (" + std::string(run->board.LayoutName()) + " data layout)";
    }
    throw;
  }
  if (!platform::StandardOutputIsTerminal()) {
    // The line a scheduled run's log keeps: when, what, how much. Where
    // every line is written after the time, it is not said twice.
    const std::size_t listed = run->model.files.size();
    const std::size_t basesRead = run->board.ScannedBases().size();
    std::string summary = (options.timedDiagnostics ? std::string() : platform::LocalTimeIso8601() + " ") +
                          "wrote " + WrittenPaths(run->written) + ": " + std::to_string(listed) +
                          (listed == 1 ? " file" : " files") + " listed from " + std::to_string(basesRead) +
                          (basesRead == 1 ? " base" : " bases");
    // The files not yet validated are told only where there were any, so a
    // board without them keeps the line it had.
    if (const std::uint64_t unvalidated = run->table.UnvalidatedLeftOut(); unvalidated > 0) {
      summary += "; " + std::to_string(unvalidated) + (unvalidated == 1 ? " file" : " files") +
                 " not validated left out (--unvalidated lists them)";
    }
    diagnostics.Add(summary);
  }
  // The list is in place, but the history could not be used.
  if (run->historyFailed) platform::EndRun(platform::ExitCode::HistoryNotUsable);
}

}  // namespace drvn
