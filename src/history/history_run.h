// A run's part in the history of counts (--history, --since): before the
// scan it opens the history and picks the run the gains count from; it puts
// the history's sink in front of the ranking; once the ranking is done it
// annotates the list model (each listed file's counts over the last runs,
// the chart's caption, a line when no file gained); and after the list and
// its other forms are written it stores the run's counts. Without --history
// it keeps nothing and stores nothing, and still writes the caption.
//
// A history that cannot be used is no reason to stop: the run goes on
// without it, says so in a line, and ends with HistoryNotUsable once the
// list is written. Only a list that cannot be made without it (--since)
// stops the run, with the error report Open returns.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/board.h"
#include "history/count_history.h"
#include "history/history_sink.h"
#include "listing/list_model.h"
#include "listing/ranking_sink.h"

namespace drvn {

// What stops a run before its scan: the error report's message and its line
// for standard error.
struct HistoryRefusal {
  std::string message;
  std::string diagnostic;
};

class HistoryRun {
 public:
  struct Options {
    std::string file;              // --history: the database's host path; empty for none
    std::optional<int> sinceDays;  // --since: rank by the gains since a run this many days old
    std::optional<int> newDays;    // --new, which the chart's caption names
    bool trends = false;           // the page is written: its chart's lines need each file's counts
    // The run's counts are stored by this run; false where one run of
    // several lists stores them once for all (and this one only reads).
    bool stores = true;
  };
  // The chart's lines: each listed file's count at the last stored runs and
  // at this one.
  static constexpr std::size_t TrendRuns = 30;

  explicit HistoryRun(Options options) : options_(std::move(options)) {}

  // Before the scan. runTime (ISO 8601) is the run's: --since counts back
  // from its local day, and the run is stored at it. With --since: the run
  // the gains count from and every file's count then. None, or what stops
  // the run: with --since, a history that cannot be read or holds no run.
  std::optional<HistoryRefusal> Open(std::string runTime);
  // Before Open: the history of the same file another part of the run
  // opened already, read and stored through rather than opened (and
  // checked) again.
  void OpenThrough(std::shared_ptr<CountHistory> opened) { opened_ = std::move(opened); }
  // After Open: the history it opened, none where it opened none.
  std::shared_ptr<CountHistory> Opened() const { return history_; }
  // What the scan offers its records to: the history's sink in front of
  // next, or next itself without a history. scannedBases are the board's,
  // which the records' FileRef::base counts in; they are read again when
  // the run is stored.
  RecordSink& Sink(RankingSink& next, const std::vector<std::string>& scannedBases);
  // After both Sinks, in one scan for several lists that offers each
  // record to keeper's sink first: this one takes each record's key from it.
  void KeysFrom(const HistoryRun& keeper) {
    if (sink_ && keeper.sink_) sink_->KeysFrom(*keeper.sink_);
  }
  // Once the model's files are listed: each file's trend where the page
  // wants them, the chart's caption, and with --since the day of the run
  // the gains count from and a line when no file gained a download.
  void Annotate(ListModel& model);
  // With --since: no file read gained a download (the list is empty for
  // that reason, which Annotate's line says).
  bool NothingGained() const { return sinceRun_ && sink_ && sink_->FilesGaining() == 0; }
  // After the list and its other forms are in place: the run's counts into
  // the history.
  void Store();
  bool StoresHistory() const { return options_.stores; }

  // The lines for standard error since the last call, in the order found.
  std::vector<std::string> TakeLines();
  // The history could not be opened or stored: the run ends with
  // HistoryNotUsable once the list is written.
  bool Failed() const { return failed_; }

 private:
  // The history cannot be used: the line that says which file and why, and
  // the run goes on without it.
  void TakeHistoryNotes();
  void Fail(const std::string& why);
  // With --since: the newest stored run at least sinceDays old, or the
  // oldest with a line when the history is younger.
  const StoredRun& RunToCountFrom();
  void SetTrends(std::vector<ListedFile>& files);
  std::string ChartCaption(const std::vector<ListedFile>& files) const;

  Options options_;
  std::string runTime_;
  std::shared_ptr<CountHistory> history_;  // while it can be used
  std::shared_ptr<CountHistory> opened_;   // opened by another part of the run, for Open
  std::optional<StoredRun> sinceRun_;      // with --since: the run the gains count from
  EarlierCounts earlier_;                  // and every file's count then
  std::unique_ptr<HistorySink> sink_;
  const std::vector<std::string>* scannedBases_ = nullptr;
  std::vector<std::string> lines_;
  bool failed_ = false;
};

}  // namespace drvn
