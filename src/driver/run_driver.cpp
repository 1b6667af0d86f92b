// The run driver: start-up, the help test, the main sequence from the
// switches to the finished list file, and the help screen.
#include "driver/run_driver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "bbsdata/board.h"
#include "bbsdata/dir_list_namings.h"
#include "bbsdata/scheme.h"
#include "console/credits.h"
#include "console/crunched_image.h"
#include "console/error_report.h"
#include "console/key_codes.h"
#include "console/pipe_text.h"
#include "console/screen_images.h"
#include "console/video.h"
#include "dosfiles/dos_error.h"
#include "dosfiles/text_reader.h"
#include "driver/configuration.h"
#include "driver/list_run.h"
#include "driver/run_settings.h"
#include "driver/status_screen.h"
#include "driver/switches.h"
#include "history/history_run.h"
#include "host/host_output.h"
#include "host/local_time.h"
#include "listing/ansi_file.h"
#include "listing/chart.h"
#include "listing/html_page.h"
#include "listing/json_list.h"
#include "listing/list_file.h"
#include "listing/list_model.h"
#include "listing/list_style.h"
#include "listing/list_warnings.h"
#include "listing/new_files.h"
#include "listing/top_table.h"
#include "tagger/base_tagger.h"
#include "tagger/pick_list.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"
#include "terminal/text_page.h"
#include "values/civil_days.h"

namespace drvn {
namespace {

// The version text with its E2h, light magenta on blue, then black again.
std::string VersionField() {
  std::string field = "|17|13";
  field += credits::Version;
  field += "\xE2|16";
  return field;
}

void DrawImage(std::span<const std::uint8_t> image) {
  DrawCrunchedImage(image.data(), 0, static_cast<std::uint16_t>(image.size()));
}

// The host path a DOS name resolves to, from the root; the name itself when
// its drive letter is not mapped.
std::string FullHostPath(const platform::DosFiles& files, std::string_view dosName) {
  std::string hostPath;
  if (!files.Resolve(dosName, hostPath)) return std::string(dosName);
  return files.disk().FullPath(hostPath);
}

std::int32_t RunDay(const Run& run) { return platform::DayOfIsoTime(run.runTime).value_or(0); }

// What the history has to say, in the order found.
void AddHistoryLines(Run& run) {
  for (std::string& line : run.history.TakeLines()) run.diagnostics.Add(std::move(line));
}

// --history and --since before the scan. A list that cannot be made
// without the history is the error report; the history's faults have
// nothing to do with the board's layout.
void OpenHistory(Run& run) {
  const std::optional<HistoryRefusal> refusal = run.history.Open(run.runTime);
  AddHistoryLines(run);
  if (refusal) {
    run.readingBoard = false;
    ReportError(refusal->message, refusal->diagnostic);
  }
}

// The sinks in front of the table: --new's window, then the history's.
void ChooseSinks(Run& run) {
  RankingSink* ranking = &run.table;
  if (const std::optional<int> days = run.options.newDays) {
    run.newFiles = std::make_unique<NewFilesSink>(*ranking, RunDay(run), *days);
    ranking = run.newFiles.get();
  }
  run.sink = &run.history.Sink(*ranking, run.board.ScannedBases());
}

void ScanBases(Run& run) {
  StatusProgress progress(run.progressBar);
  const std::string dirListName(run.settings.dirListFile.view());
  platform::TextReader dirList;
  dirList.OpenOrStop(run.files, dirListName, platform::Disk::OpenMode::ReadPlainFile);
  if (dirList.SkipByteOrderMark()) run.diagnostics.Add(ByteOrderMarkNote(dirListName));
  int lineNumber = 0;
  // The lines each base is named on: a base named again is scanned again
  // and its files listed once more, as the DOS program did; said once for
  // each such base when the scan is done.
  DirListNamings namings;
  while (!dirList.AtEof()) {
    ++lineNumber;
    run.currentBase = UpperCaseText(dirList.ReadLine(8)).view();
    if (!run.currentBase.empty()) namings.Add(run.currentBase.view(), lineNumber);
    ShowCurrentBase(run.currentBase);
    if (run.board.ScanBase(run.currentBase.view(), *run.sink, &progress)) {
      ReportUnreadBase(run, lineNumber, dirListName);
    }
  }
  for (const std::string& line : namings.RepeatNotes(dirListName)) run.diagnostics.Add(line);
  for (const std::string& pattern : run.table.UnmatchedPatterns()) {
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
// there (the list goes on without it), the list file itself (taken as
// empty, as copying the previous list in would grow it on every run), or
// another user's where others may write (not read: whoever put it there
// could put words in front of every caller; the list goes on as without
// it). All but the first are warned of.
enum class TextFileUse { Copied, Missing, TheListItself, NotTrusted };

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
  if (const std::string foreign = run.files.Foreign(dosName); !foreign.empty()) {
    run.diagnostics.Add(
        run.files.Explain(dosName, {platform::DosError::AccessDenied, foreign + ": not read"}) + where +
        ": " + std::string(missingMeans));
    return TextFileUse::NotTrusted;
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
    if (!end.diagnostic.empty()) end.diagnostic += run.board.MissingPathNote(Board::ConfiguredPath::Misc);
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
  platform::Disk& disk = run.files.disk();
  const BbsConfigRecord& config = run.board.Config();
  ColourScheme scheme;
  if (!options.htmlFile.empty() || !options.ansFile.empty()) {
    // Another user's SCHEME.DAT where others may write colours nothing.
    std::string foreign;
    scheme = ReadColourScheme(run.files, config.dataDir.view(), run.board.Layout(), &foreign);
    if (!foreign.empty()) {
      const std::string schemeName = run.board.SchemeFileName();
      run.diagnostics.Add(
          run.files.Explain(schemeName, {platform::DosError::AccessDenied, foreign + ": not read"}) +
          ": the default colours are used");
    }
  }
  try {
    if (!options.htmlFile.empty()) {
      platform::WriteHostFile(
          disk, options.htmlFile,
          HtmlPage(run.listFile.out.Copy(), scheme, run.settings.listName.view(),
                   run.model.written.substr(0, 10), ListChart(run.model.files, run.model.chartCaption)));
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

// What the list's layer has to say of the finished list.
void AddLines(Run& run, std::vector<std::string> lines) {
  for (std::string& line : lines) run.diagnostics.Add(std::move(line));
}

// Older files beside the list that the BBS shows some callers in its place.
// Only the list the configuration names is the one the BBS shows: --output's
// is a preview, and has none.
void WarnOfStandIns(Run& run) {
  if (!run.options.outputFile.empty()) return;
  std::vector<std::string> written;
  for (const Run::WrittenFile& file : run.written) written.push_back(file.path);
  AddLines(run,
           StandInWarnings(run.files,
                           ListFileName(run.board.Config().outputDir.view(), run.settings.listName.view()),
                           written));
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

// What the board has to say of its files as it is opened.
void AddBoardWarnings(Run& run) {
  for (std::string& line : run.board.TakeWarnings()) run.diagnostics.Add(std::move(line));
}

void RunMainSequence(Run& run) {
  InitVideo();
  InitInput(run.keyboard);
  InitScreenInfo();
  InitPickList(run.pickList);

  if (ParamCount(run.commandLine) == 0 || HasSwitch(run.commandLine, '?')) {
    ShowHelp();
  }
  ReadSettings(run);
  RunSettings& settings = run.settings;

  Board& board = run.board;
  if (const platform::DiskError error = board.Open(settings.bbsDir.view(), run.options.layout)) {
    ReportError("An error occurred reading RENEGADE.DAT.", run.files.Explain(board.ConfigFileName(), error));
  }
  run.readingBoard = true;
  AddBoardWarnings(run);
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
      if (!end.diagnostic.empty()) end.diagnostic += board.MissingPathNote(Board::ConfiguredPath::Data);
      throw;
    }
  }
  CheckDirList(run);
  const ExtendedFormat format = settings.fourLineFormat ? ExtendedFormat::FourLine : ExtendedFormat::NineLine;
  if (const platform::DiskError error = board.OpenExtended(format)) {
    ReportError("An error occurred reading EXTENDED.DAT.",
                run.files.Explain(board.ExtendedFileName(), error) +
                    board.MissingPathNote(Board::ConfiguredPath::Data));
  }
  AddBoardWarnings(run);

  if (!run.options.historyFile.empty() || run.options.newDays) {
    run.runTime = run.options.writtenAt.empty() ? platform::LocalTimeIso8601() : run.options.writtenAt;
  }
  OpenHistory(run);

  StartList(run);
  ShowStatusScreen(settings);
  PrepareTable(run);

  ScanBases(run);
  run.basesRead = board.ScannedBases();
  WriteList(run);
  run.history.Store();
  AddHistoryLines(run);

  MoveCursor(1, 12);
  SetTextColour(7);
  SetBackgroundColour(0);
  SetCursorVisible(true);
}

}  // namespace

// Shows the base in the status screen's "Processing:" field.
void ShowCurrentBase(const CountedString<8>& currentBase) {
  MoveCursor(14, 7);
  platform::WriteText("        ");
  MoveCursor(14, 7);
  std::string field = "|13";
  field += currentBase.view();
  WritePipeText(field);
}

void ReadSettings(Run& run) {
  for (const std::string& unknown : UnknownSwitches(run.commandLine)) {
    run.diagnostics.Add(unknown + " is not a switch of this program; ignored");
  }
  for (const std::string& stray : StrayParameters(run.commandLine)) {
    run.diagnostics.Add(stray +
                        " is neither a switch nor a host option; ignored (a name with blanks goes in quotes, "
                        "e.g. \"/CMY BOARD\\DRVN.CFG\")");
  }
  if (run.options.quiet && HasSwitch(run.commandLine, 'M')) {
    throw platform::RunEnd{platform::ExitCode::Usage,
                           {},
                           "--quiet draws no screen, and /M's tagger needs one: run /M without --quiet",
                           {}};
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
}

void CheckDirList(Run& run) {
  const RunSettings& settings = run.settings;
  if (!FileExists(run.files, settings.dirListFile.view())) {
    ReportError("File listing .DIRs to process does not exist.",
                settings.dirListFile.empty()
                    ? "line 6 of " + std::string(settings.configPath.view()) + " names no DIR list file"
                    : run.files.Explain(settings.dirListFile.view(),
                                        platform::DiskErrorOf(platform::DosError::FileNotFound)));
  }
}

void ShowStatusScreen(const RunSettings& settings) {
  platform::ClearScreen();
  DrawImage(StatusImage());
  ShowStatusFields(settings);
}

void PrepareTable(Run& run) {
  ClearTable(run.table, run.settings.filesToList);
  run.table.SetExcluded(run.options.excluded);
  run.table.SetKeepsUnvalidated(run.options.keepUnvalidated);
  ChooseSinks(run);
}

void ReportUnreadBase(Run& run, int lineNumber, const std::string& dirListName) {
  // Every place the .DIR was looked for, in order, and where its name
  // came from.
  std::string where;
  bool inDataPath = false;
  for (const Board::DirPlace& place : run.board.DirPlacesTried()) {
    if (!where.empty()) where += "; nor in the base's download path: ";
    where += run.files.Explain(place.dirFileName, place.failure);
    inDataPath = inDataPath || place.underDataPath;
  }
  if (inDataPath) where += run.board.MissingPathNote(Board::ConfiguredPath::Data);
  where += "; " + std::string(run.currentBase.empty() ? "" : "the base named on ") + "line " +
           std::to_string(lineNumber) + " of " + dirListName + (run.currentBase.empty() ? " is empty" : "");
  ReportError("Problem reading " + std::string(run.currentBase.view()) + ".DIR.", where);
}

void StartList(Run& run) {
  const RunSettings& settings = run.settings;
  // The page and the ANSI file show the same lines.
  if (!run.options.htmlFile.empty() || !run.options.ansFile.empty()) run.listFile.out.KeepCopy();
  CreateList(run);
  if (run.listFile.out.WritesInPlace()) run.diagnostics.Add(run.listFile.out.InPlaceNote());
  // A list of gains or of new uploads has a built-in header of its own.
  const ListKind kind{run.options.sinceDays, run.options.newDays};
  switch (CheckTextFile(run, settings.headerFile.view(), 3, "header", "the built-in header is used")) {
    case TextFileUse::TheListItself:
      break;
    case TextFileUse::NotTrusted:
      WriteHeader(run.listFile, run.files, {}, settings.filesToList, kind);  // the built-in one
      break;
    default:
      WriteHeader(run.listFile, run.files, settings.headerFile.view(), settings.filesToList, kind);
  }
}

void WriteList(Run& run) {
  const RunSettings& settings = run.settings;
  Board& board = run.board;
  const ListStyle style = StyleOf(settings);
  run.model.listName = settings.listName.view();
  run.model.basesRead = run.basesRead;
  run.model.newDays = run.options.newDays;
  run.model.files = ListedFiles(run.table, board, style.stripCodes);
  run.readingBoard = false;
  run.history.Annotate(run.model);
  AddHistoryLines(run);
  if (run.model.files.empty() && !run.history.NothingGained()) {
    const std::size_t bases = run.basesRead.size();
    run.diagnostics.Add("the list names no file: the " + std::to_string(bases) +
                        (bases == 1 ? " base" : " bases") + " read from " +
                        std::string(settings.dirListFile.view()) + (bases == 1 ? " holds" : " hold") +
                        " none to list");
  }

  // The list's time: the run's where the history or --new took one.
  run.model.written = !run.runTime.empty()            ? run.runTime
                      : run.options.writtenAt.empty() ? platform::LocalTimeIso8601()
                                                      : run.options.writtenAt;
  // What the header's and the footer's codes stand for.
  const ListFacts facts{ListKind{run.options.sinceDays, run.options.newDays}, run.model.since,
                        run.model.written.substr(0, 10), run.model.files.size()};
  AddLines(run, WriteHeldHeader(run.listFile, facts));
  WriteRows(run.listFile, run.model.files, style);
  if (CheckTextFile(run, settings.footerFile.view(), 4, "footer", "no footer is written") ==
      TextFileUse::Copied) {
    AddLines(run, WriteFooter(run.listFile, run.files, settings.footerFile.view(), facts));
  }
  WriteTrailer(run.listFile);
  // A shared board is closed once every list is written.
  if (!run.sharedBoard) board.Close();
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
  AddLines(run, PrivateBaseWarnings(run.model, settings.dirListFile.view(), run.files, board.BaseFileName(),
                                    !run.options.jsonFile.empty()));
  WarnOfStandIns(run);
}

std::string SummaryLine(const Run& run) {
  // The line a scheduled run's log keeps: when, what, how much. Where
  // every line is written after the time, it is not said twice.
  const std::size_t listed = run.model.files.size();
  const std::size_t basesRead = run.basesRead.size();
  std::string summary = (run.options.timedDiagnostics ? std::string() : platform::LocalTimeIso8601() + " ") +
                        "wrote " + WrittenPaths(run.written) + ": " + std::to_string(listed) +
                        (listed == 1 ? " file" : " files") + " listed from " + std::to_string(basesRead) +
                        (basesRead == 1 ? " base" : " bases");
  // The files not yet validated are told only where there were any, so a
  // board without them keeps the line it had.
  if (const std::uint64_t unvalidated = run.table.UnvalidatedLeftOut(); unvalidated > 0) {
    summary += "; " + std::to_string(unvalidated) + (unvalidated == 1 ? " file" : " files") +
               " not validated left out (--unvalidated lists them)";
  }
  return summary;
}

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
  auto board = std::make_unique<Board>(files);
  auto run = std::make_unique<Run>(commandLine, files, keyboard, diagnostics, options, *board);
  try {
    RunMainSequence(*run);
  } catch (platform::RunEnd& end) {
    AddLayoutHints(run->readingBoard, *board, end, diagnostics);
    throw;
  }
  // A quiet run says it on a terminal too, as nothing else shows the run ended.
  if (options.quiet || !platform::StandardOutputIsTerminal()) diagnostics.Add(SummaryLine(*run));
  // The list is in place, but the history could not be used.
  if (run->history.Failed()) platform::EndRun(platform::ExitCode::HistoryNotUsable);
}

void AddLayoutHints(bool readingBoard, const Board& board, platform::RunEnd& end,
                    platform::Diagnostics& diagnostics) {
  // A board read in the wrong layout fails in ways that only make sense
  // once the layout is known.
  if (readingBoard && !end.diagnostic.empty()) {
    end.diagnostic += " (" + std::string(board.LayoutName()) + " data layout)";
  }
  // A read past the end of a board read in a layout the sysop named:
  // the hint follows the failure's own line.
  if (end.exitCode == platform::DosError::ReadPastEnd) {
    if (std::string hint = board.GivenLayoutHint(); !hint.empty()) {
      if (!end.diagnostic.empty()) diagnostics.Add(std::exchange(end.diagnostic, {}));
      diagnostics.Add(std::move(hint));
    }
  }
}

}  // namespace drvn
