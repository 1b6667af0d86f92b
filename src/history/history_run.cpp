// The history's part in a run: the run counted from, the sink, the list
// model's trends and caption, and the store at the end.
#include "history/history_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "history/file_key.h"
#include "values/civil_days.h"

namespace drvn {
namespace {

// "2026-12-24".
std::string DateOfDay(std::int32_t day) {
  const platform::CivilDate date = platform::CivilFromDays(day);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace

std::optional<HistoryRefusal> HistoryRun::Open(std::string runTime) {
  runTime_ = std::move(runTime);
  if (options_.file.empty()) return std::nullopt;
  // One of several lists that neither counts gains nor draws trends reads
  // nothing of the history: the run's one keeper opens it to store.
  if (!options_.stores && !options_.sinceDays && !options_.trends) return std::nullopt;
  if (opened_) {
    history_ = std::move(opened_);
  } else {
    history_ = std::make_shared<CountHistory>(options_.file);
    if (!history_->Open()) {
      if (options_.sinceDays) return HistoryRefusal{"The history cannot be read.", history_->Error()};
      Fail(history_->Error());
      return std::nullopt;
    }
  }
  TakeHistoryNotes();
  if (!options_.sinceDays) return std::nullopt;
  if (history_->Runs().empty()) {
    // A path mistyped finds no file at all: that is said, not that the
    // history is empty, so the sysop mends the path rather than waits a run.
    if (!history_->Found()) {
      return HistoryRefusal{"--since needs an earlier run with --history.",
                            options_.file +
                                ": file not found, so no run is stored there; check the path (a run with "
                                "--history FILE and without --since makes the file and stores the first)"};
    }
    return HistoryRefusal{
        "--since needs an earlier run with --history.",
        options_.file +
            ": no run is stored in it yet; a run with --history FILE and without --since stores the first"};
  }
  sinceRun_ = RunToCountFrom();
  if (!history_->LoadCountsAsOf(sinceRun_->run, earlier_)) {
    return HistoryRefusal{"The history cannot be read.", history_->Error()};
  }
  return std::nullopt;
}

const StoredRun& HistoryRun::RunToCountFrom() {
  const std::vector<StoredRun>& runs = history_->Runs();
  const std::int32_t today = platform::DayOfIsoTime(runTime_).value_or(0);
  const int days = *options_.sinceDays;
  const auto from =
      std::find_if(runs.rbegin(), runs.rend(), [&](const StoredRun& r) { return today - r.day >= days; });
  if (from != runs.rend()) return *from;
  const StoredRun& oldest = runs.front();
  const std::int32_t covered = today - oldest.day;
  lines_.push_back(options_.file + ": the history covers " + std::to_string(covered) +
                   (covered == 1 ? " day" : " days") + " (since " + DateOfDay(oldest.day) + "), not " +
                   std::to_string(days) + "; the gains count from its oldest run");
  return oldest;
}

RecordSink& HistoryRun::Sink(RankingSink& next, const std::vector<std::string>& scannedBases) {
  // A run that stores nothing and counts no gains needs no record of it.
  if (!history_ || (!options_.stores && !sinceRun_)) return next;
  scannedBases_ = &scannedBases;
  sink_ = std::make_unique<HistorySink>(next, scannedBases, sinceRun_ ? &earlier_ : nullptr, options_.stores);
  return *sink_;
}

void HistoryRun::Annotate(ListModel& model) {
  SetTrends(model.files);
  if (sinceRun_) model.since = sinceRun_->at.substr(0, 10);
  if (NothingGained()) {
    // Every count is as it was then: no file to list.
    lines_.push_back("no file gained a download since the run of " + sinceRun_->at +
                     ": the list names no file");
  }
  model.chartCaption = ChartCaption(model.files);
}

void HistoryRun::SetTrends(std::vector<ListedFile>& files) {
  if (!history_ || !options_.trends) return;
  const std::vector<StoredRun>& runs = history_->Runs();
  std::vector<std::int64_t> window;
  for (std::size_t i = runs.size() > TrendRuns - 1 ? runs.size() - (TrendRuns - 1) : 0; i < runs.size(); ++i)
    window.push_back(runs[i].run);
  std::string base;
  std::string name;
  for (ListedFile& file : files) {
    StoredName(file.base, base);
    StoredName(file.recordName.view(), name);
    if (!history_->CountsAt(base, name, StoredDay(file.uploaded), window, file.trend)) {
      Fail(history_->Error());
      for (ListedFile& each : files) each.trend.clear();
      return;
    }
    file.trend.push_back(file.downloads);  // this run's own count
  }
}

std::string HistoryRun::ChartCaption(const std::vector<ListedFile>& files) const {
  std::string caption = sinceRun_ ? "Downloads gained since " + sinceRun_->at.substr(0, 10) : "Downloads";
  if (const std::optional<int> days = options_.newDays) {
    caption += *days == 1 ? "\nFiles uploaded today"
                          : "\nFiles uploaded in the last " + std::to_string(*days) + " days";
  }
  const std::size_t runs = files.empty() ? 0 : files.front().trend.size();
  if (runs >= 2) caption += "\nLines: each file's count, the last " + std::to_string(runs) + " runs";
  return caption;
}

void HistoryRun::Store() {
  if (!history_ || !sink_ || !options_.stores) return;
  if (!history_->Store(runTime_, *scannedBases_, sink_->Files())) {
    Fail(history_->Error());
    return;
  }
  TakeHistoryNotes();
}

// What the history's files did that the sysop should hear of, though they
// served (a WAL a crash left, taken in; a checkpoint a reader held off).
void HistoryRun::TakeHistoryNotes() {
  if (!history_) return;
  for (std::string& note : history_->TakeNotes()) lines_.push_back(std::move(note));
}

std::vector<std::string> HistoryRun::TakeLines() { return std::exchange(lines_, {}); }

void HistoryRun::Fail(const std::string& why) {
  TakeHistoryNotes();
  lines_.push_back(why + "; the history is left as it is and this run's counts are not stored");
  history_.reset();
  failed_ = true;
}

}  // namespace drvn
