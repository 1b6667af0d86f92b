// The run driver: start-up, the help test, the main sequence from the
// switches to the finished list file, and the help screen.
#include "driver/run_driver.h"

#include <algorithm>
#include <cstdint>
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
#include "listing/html_page.h"
#include "listing/json_list.h"
#include "listing/list_file.h"
#include "listing/list_model.h"
#include "listing/list_style.h"
#include "listing/top_table.h"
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

void ScanBases(Run& run) {
  StatusProgress progress(run.progressBar);
  platform::TextReader dirList;
  dirList.OpenOrStop(run.files, run.settings.dirListFile.view());
  while (!dirList.AtEof()) {
    run.currentBase = UpperCaseText(dirList.ReadLine(8)).view();
    ShowCurrentBase(run.currentBase);
    if (const platform::DiskError error = run.board.ScanBase(run.currentBase.view(), run.table, &progress)) {
      ReportError("Problem reading " + std::string(run.currentBase.view()) + ".DIR.",
                  run.files.Explain(run.board.DirFileName(), error));
    }
  }
}

// --html and --json, once the list file is in place: a failure to write
// either is an I/O-error stop that leaves the list as written.
void WriteOtherForms(Run& run) {
  const RunOptions& options = run.options;
  if (options.htmlFile.empty() && options.jsonFile.empty()) return;
  run.model.written = options.writtenAt.empty() ? platform::LocalTimeIso8601() : options.writtenAt;
  if (!options.htmlFile.empty()) {
    platform::WriteHostFile(
        run.files.disk(), options.htmlFile,
        HtmlPage(run.listFile.out.Copy(), run.settings.listName.view(), run.model.written.substr(0, 10)));
  }
  if (!options.jsonFile.empty()) {
    // The bases read that FBASES.DAT does not name (a base taken off the
    // board whose .DIR file is still there); nothing is known when it
    // cannot be read.
    BaseList bases;
    if (!run.board.ReadBases(bases, SIZE_MAX)) NameBases(run.model, bases.bases);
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

  if (!run.options.htmlFile.empty()) run.listFile.out.KeepCopy();  // the page shows the same lines
  CreateListFile(run.listFile, run.files, board.Config().outputDir.view(), settings.listName.view());
  if (run.listFile.out.WritesInPlace()) run.diagnostics.Add(run.listFile.out.InPlaceNote());
  WriteHeader(run.listFile, run.files, settings.headerFile.view(), settings.filesToList);

  platform::ClearScreen();
  DrawImage(StatusImage());
  ShowStatusFields(settings);
  ClearTable(run.table, settings.filesToList);
  run.table.SetExcluded(run.options.excluded);

  ScanBases(run);
  const ListStyle style = StyleOf(settings);
  run.model.listName = settings.listName.view();
  run.model.basesRead = board.ScannedBases();
  run.model.files = ListedFiles(run.table, board, style.stripCodes);
  run.readingBoard = false;

  WriteRows(run.listFile, run.model.files, style);
  WriteFooter(run.listFile, run.files, settings.footerFile.view());
  WriteTrailer(run.listFile);
  board.Close();
  CloseListFile(run.listFile);
  WriteOtherForms(run);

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
}

}  // namespace drvn
