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
#include "listing/chart.h"
#include "listing/html_page.h"
#include "listing/json_list.h"
#include "listing/list_file.h"
#include "listing/list_model.h"
#include "listing/list_style.h"
#include "listing/new_files.h"
#include "listing/top_table.h"
#include "platform/civil_days.h"
#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/host_output.h"
#include "platform/local_time.h"
#include "platform/run_end.h"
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

  // What the scan offers its records to: the table, or the sinks of
  // --history and --new in front of it.
  RecordSink* sink = &table;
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

RunSettings SettingsFromSwitches(const CommandLine& line) {
  RunSettings settings;
  if (HasSwitch(line, '5')) {
    settings.fourLineFormat = true;
  }
  settings.configPath = SwitchValue(line, 'C').view();
  if (HasSwitch(line, 'F')) {
    settings.fileNameColour = ColourText(SwitchValue(line, 'F').view());
  }
  if (HasSwitch(line, 'N')) {
    settings.downloadsColour = ColourText(SwitchValue(line, 'N').view());
  }
  if (HasSwitch(line, 'D')) {
    settings.descriptionColour = ColourText(SwitchValue(line, 'D').view());
  }
  if (HasSwitch(line, 'E')) {
    settings.extendedColour = ColourText(SwitchValue(line, 'E').view());
  }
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

// The sinks in front of the table: --new's window, then the history's.
void ChooseSinks(Run& run) {
  const RunOptions& options = run.options;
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
    file.downloads = run.historySink->CountRead(entry.source.base, entry.fileName, entry.uploaded);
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
    file.trend.push_back(run.historySink->CountRead(entry.source.base, entry.fileName, entry.uploaded));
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
  platform::TextReader dirList;
  dirList.OpenOrStop(run.files, run.settings.dirListFile.view());
  while (!dirList.AtEof()) {
    run.currentBase = UpperCaseText(dirList.ReadLine(8)).view();
    ShowCurrentBase(run.currentBase);
    if (const platform::DiskError error = run.board.ScanBase(run.currentBase.view(), *run.sink, &progress)) {
      // Every place the .DIR was looked for, in order.
      std::string where;
      for (const Board::DirPlace& place : run.board.DirPlacesTried()) {
        if (!where.empty()) where += "; nor in the base's download path: ";
        where += run.files.Explain(place.dirFileName, place.failure);
      }
      ReportError("Problem reading " + std::string(run.currentBase.view()) + ".DIR.", where);
    }
  }
}

// --html and --json, once the list file is in place: a failure to write
// either is an I/O-error stop that leaves the list as written.
void WriteOtherForms(Run& run) {
  const RunOptions& options = run.options;
  if (options.htmlFile.empty() && options.jsonFile.empty()) return;
  if (!run.runTime.empty()) {
    run.model.written = run.runTime;
  } else {
    run.model.written = options.writtenAt.empty() ? platform::LocalTimeIso8601() : options.writtenAt;
  }
  if (!options.htmlFile.empty()) {
    platform::WriteHostFile(
        run.files.disk(), options.htmlFile,
        HtmlPage(run.listFile.out.Copy(), run.settings.listName.view(), run.model.written.substr(0, 10),
                 ListChart(run.model.files, ChartCaption(run))));
  }
  if (!options.jsonFile.empty()) {
    // The bases read that FBASES.DAT does not name (a base taken off the
    // board whose .DIR file is still there); nothing is known when it
    // cannot be read.
    BaseList bases;
    if (!run.board.ReadBases(bases, static_cast<std::size_t>(INT16_MAX) + 1))
      NameBases(run.model, bases.bases);
    platform::WriteHostFile(run.files.disk(), options.jsonFile, JsonList(run.model));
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
  run.settings = SettingsFromSwitches(run.commandLine);
  RunSettings& settings = run.settings;
  if (!FileExists(run.files, settings.configPath.view())) {
    ReportError("Config file not found.",
                settings.configPath.empty()
                    ? std::string("no configuration file was named: give one with /C, e.g. /Cdrvn.cfg")
                    : run.files.Explain(settings.configPath.view(),
                                        platform::DiskErrorOf(platform::DosError::FileNotFound)));
  }
  ReadConfiguration(run.files, settings);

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
    RunBaseTagger(run.files, run.keyboard, run.pickList, settings.dirListFile.view(), board, run.diagnostics);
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
                run.files.Explain(board.ExtendedFileName(), error));
  }

  if (!run.options.historyFile.empty() || run.options.newDays) {
    run.runTime = run.options.writtenAt.empty() ? platform::LocalTimeIso8601() : run.options.writtenAt;
  }
  OpenHistoryOfRun(run);

  if (!run.options.htmlFile.empty()) run.listFile.out.KeepCopy();  // the page shows the same lines
  CreateListFile(run.listFile, run.files, board.Config().outputDir.view(), settings.listName.view());
  if (run.listFile.out.WritesInPlace()) run.diagnostics.Add(run.listFile.out.InPlaceNote());
  WriteHeader(run.listFile, run.files, settings.headerFile.view(), settings.filesToList);

  platform::ClearScreen();
  DrawImage(StatusImage());
  ShowStatusFields(settings);
  ClearTable(run.table, settings.filesToList);
  run.table.SetExcluded(run.options.excluded);
  ChooseSinks(run);

  ScanBases(run);
  const ListStyle style = StyleOf(settings);
  run.model.listName = settings.listName.view();
  run.model.basesRead = board.ScannedBases();
  run.model.files = ListedFiles(run.table, board, style.stripCodes);
  run.readingBoard = false;
  SetGains(run);
  SetTrends(run);

  WriteRows(run.listFile, run.model.files, style);
  WriteFooter(run.listFile, run.files, settings.footerFile.view());
  WriteTrailer(run.listFile);
  board.Close();
  CloseListFile(run.listFile);
  WriteOtherForms(run);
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
  platform::EndRun(2);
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
    // The line a scheduled run's log keeps: when, what, how much.
    std::string listPath;
    files.Resolve(ListFileName(run->board.Config().outputDir.view(), run->settings.listName.view()),
                  listPath);
    listPath = files.disk().FullPath(listPath);
    const std::size_t listed = run->model.files.size();
    const std::size_t basesRead = run->board.ScannedBases().size();
    diagnostics.Add(platform::LocalTimeIso8601() + " wrote " + listPath + ": " + std::to_string(listed) +
                    (listed == 1 ? " file" : " files") + " listed from " + std::to_string(basesRead) +
                    (basesRead == 1 ? " base" : " bases"));
  }
  // The list is in place, but the history could not be used.
  if (run->historyFailed) platform::EndRun(3);
}

}  // namespace drvn
