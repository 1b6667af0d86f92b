// One list's run, from the switches to the finished list, and the steps it
// is made in: a run of its own takes them in a row; a run of a lists file
// (lists_run.h) takes each list's steps around one scan of the board.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/board.h"
#include "driver/run_driver.h"
#include "driver/run_settings.h"
#include "driver/status_screen.h"
#include "driver/switches.h"
#include "history/history_run.h"
#include "listing/list_file.h"
#include "listing/list_model.h"
#include "listing/new_files.h"
#include "listing/top_table.h"
#include "tagger/pick_list.h"
#include "terminal/keyboard.h"
#include "terminal/run_end.h"
#include "values/counted_string.h"
#include "values/diagnostics.h"

namespace drvn {

// Everything one run works with, from the switches to the finished list.
// The board may be the run's own or one that several lists share.
struct Run {
  Run(const CommandLine& line, const platform::DosFiles& dosFiles, platform::Keyboard& keys,
      platform::Diagnostics& lines, const RunOptions& chosen, Board& scanned, bool storesHistory = true)
      : commandLine(line),
        files(dosFiles),
        keyboard(keys),
        diagnostics(lines),
        options(chosen),
        board(scanned),
        history({chosen.historyFile, chosen.sinceDays, chosen.newDays, !chosen.htmlFile.empty(),
                 storesHistory}) {}

  const CommandLine& commandLine;
  const platform::DosFiles& files;
  platform::Keyboard& keyboard;
  platform::Diagnostics& diagnostics;
  const RunOptions& options;
  // Filled once near the start, then only read.
  RunSettings settings;
  // The base whose .DIR file is being scanned, upper case.
  CountedString<8> currentBase;
  Board& board;
  // Several lists read the board: it is opened and closed once for all.
  bool sharedBoard = false;
  // The bases the list's DIR list names, in its order, each as often as it
  // is named: the board's scanned bases, unless the board is shared.
  std::vector<std::string> basesRead;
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
  std::unique_ptr<NewFilesSink> newFiles;
  // The run's time, set at the start when the history or --new needs it.
  std::string runTime;
  // --history and --since: what the run reads of the history, stores in it
  // and adds to the list model.
  HistoryRun history;
};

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

// The steps, in the order a run takes them.
// The switches and the configuration file into run.settings; the
// configuration not found is the error report.
void ReadSettings(Run& run);
// The DIR list not there is the error report.
void CheckDirList(Run& run);
// Shows the base in the status screen's "Processing:" field.
void ShowCurrentBase(const CountedString<8>& currentBase);
// The status screen with the run's fields.
void ShowStatusScreen(const RunSettings& settings);
// The table cleared for the run's files, its exclusions, and the sinks in
// front of it.
void PrepareTable(Run& run);
// A base the scan could not open: the error report naming every place
// looked in and the DIR list's line.
[[noreturn]] void ReportUnreadBase(Run& run, int lineNumber, const std::string& dirListName);
// The list file created and its header written.
void StartList(Run& run);
// Once the scan is done: the list's rows, footer and other forms written,
// and what the run has to say of them.
void WriteList(Run& run);
// The line the log keeps of the run's list.
std::string SummaryLine(const Run& run);
// What an end met while the board was read adds of its layout.
void AddLayoutHints(bool readingBoard, const Board& board, platform::RunEnd& end,
                    platform::Diagnostics& diagnostics);

}  // namespace drvn
