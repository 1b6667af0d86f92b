// Every list of a lists file from one scan: each list's settings and its
// part in the history, one board opened and scanned once, then each list
// written as a run of its own would write it, the history stored once.
#include "driver/lists_run.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/dir_list_namings.h"
#include "console/error_report.h"
#include "console/key_codes.h"
#include "console/pipe_text.h"
#include "console/video.h"
#include "dosfiles/text_reader.h"
#include "driver/configuration.h"
#include "driver/list_run.h"
#include "host/host_output.h"
#include "host/local_time.h"
#include "listing/shared_scan.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

// One list of the file and the run made of it.
struct ListJob {
  std::string label;  // "list 2 (nightly.toml:9)": what its lines begin with
  RunOptions options;
  CommandLine commandLine;
  platform::Diagnostics lines;
  std::unique_ptr<drvn::Run> run;
  // The lines of its DIR list: each base as named, upper case, in order.
  std::vector<int> lineOfNaming;
  std::optional<platform::RunEnd> failure;
};

// The ranking behind the history's keeper of counts: it keeps nothing.
class NoRanking final : public RankingSink {
 public:
  DownloadCount Bar() const override { return std::numeric_limits<DownloadCount>::max(); }
  bool OfferRanked(const DirRecord&, const FileRef&, std::optional<DownloadCount>) override { return false; }
};

// What the command line would give a run of the list alone.
void ChooseOptions(ListJob& job, const ListsFile& lists, const ListEntry& entry, const RunOptions& shared,
                   const std::string& now) {
  RunOptions& o = job.options;
  o = shared;
  o.listsFile.clear();
  o.historyFile = lists.historyFile;
  o.layout = lists.layout;
  o.quiet = shared.quiet || lists.quiet;
  o.htmlFile = entry.htmlFile;
  o.jsonFile = entry.jsonFile;
  o.ansFile = entry.ansFile;
  o.outputFile = entry.outputFile;
  o.excluded = entry.excluded;
  o.sinceDays = entry.sinceDays;
  o.newDays = entry.newDays;
  o.keepUnvalidated = entry.keepUnvalidated;
  // Every list is written at the one time of the run.
  o.writtenAt = now;
  job.commandLine.parameters = {"/C" + entry.config};
  for (const std::string& parameter : entry.switches) job.commandLine.parameters.push_back(parameter);
}

// The host path a DOS name resolves to, from the root; the name itself when
// it does not resolve.
std::string HostPathOf(const platform::DosFiles& files, std::string_view dosName) {
  std::string hostPath;
  if (!files.Resolve(dosName, hostPath)) return std::string(dosName);
  return std::filesystem::path(files.disk().FullPath(hostPath)).lexically_normal().string();
}

class ListsRun {
 public:
  ListsRun(const ListsFile& lists, const platform::DosFiles& files, platform::Keyboard& keyboard,
           platform::Diagnostics& diagnostics, const RunOptions& options)
      : lists_(lists), files_(files), diagnostics_(diagnostics), board_(std::make_unique<Board>(files)) {
    const std::string now = options.writtenAt.empty() ? platform::LocalTimeIso8601() : options.writtenAt;
    for (std::size_t k = 0; k < lists.lists.size(); ++k) {
      const ListEntry& entry = lists.lists[k];
      auto job = std::make_unique<ListJob>();
      job->label =
          "list " + std::to_string(k + 1) + " (" + lists.name + ":" + std::to_string(entry.line) + ")";
      ChooseOptions(*job, lists, entry, options, now);
      job->run =
          std::make_unique<drvn::Run>(job->commandLine, files, keyboard, job->lines, job->options, *board_,
                                      /*storesHistory=*/false);
      job->run->sharedBoard = true;
      if (!job->options.historyFile.empty() || job->options.newDays) job->run->runTime = now;
      jobs_.push_back(std::move(job));
    }
    keeper_ = std::make_unique<HistoryRun>(HistoryRun::Options{lists.historyFile, {}, {}, false, true});
    runTime_ = now;
    quiet_ = options.quiet || lists.quiet;
  }

  void Make() {
    InitVideo();
    InitScreenInfo();
    try {
      Prepare();
      Scan();
    } catch (platform::RunEnd& end) {
      AddLayoutHints(readingBoard_, *board_, end, diagnostics_);
      TakeLines();
      throw;
    }
    readingBoard_ = false;
    for (auto& job : jobs_) {
      if (!job->failure) WriteOne(*job);
    }
    board_->Close();
    keeper_->Store();
    TakeLines();
    for (const auto& job : jobs_) {
      // A quiet run says it on a terminal too, as nothing else shows the run ended.
      if (job->failure || (!quiet_ && platform::StandardOutputIsTerminal())) continue;
      diagnostics_.Add(SummaryLine(*job->run));
    }
    MoveCursor(1, 12);
    SetTextColour(7);
    SetBackgroundColour(0);
    SetCursorVisible(true);
    for (const auto& job : jobs_) {
      if (job->failure) throw platform::RunEnd{job->failure->exitCode, {}, {}, {}};
    }
    bool historyFailed = keeper_->Failed();
    for (const auto& job : jobs_) historyFailed = historyFailed || job->run->history.Failed();
    if (historyFailed) platform::EndRun(platform::ExitCode::HistoryNotUsable);
  }

 private:
  // A step of one list that may end the whole run: its end names the list.
  template <typename Step>
  void ForList(ListJob& job, Step step) {
    try {
      step(*job.run);
    } catch (platform::RunEnd& end) {
      if (!end.diagnostic.empty()) end.diagnostic = job.label + ": " + end.diagnostic;
      throw;
    }
  }

  void Prepare() {
    for (auto& job : jobs_) ForList(*job, [](drvn::Run& run) { ReadSettings(run); });
    Board& board = *board_;
    drvn::Run& first = *jobs_.front()->run;
    if (const platform::DiskError error = board.Open(first.settings.bbsDir.view(), lists_.layout)) {
      ReportError("An error occurred reading RENEGADE.DAT.",
                  jobs_.front()->label + ": " + files_.Explain(board.ConfigFileName(), error));
    }
    for (std::string& line : board.TakeWarnings()) diagnostics_.Add(std::move(line));
    CheckListFiles();
    // One scan reads one board: every list's RENEGADE.DAT must be the file
    // the first list's is.
    std::string firstConfig;
    files_.Resolve(board.ConfigFileName(), firstConfig);
    for (std::size_t k = 1; k < jobs_.size(); ++k) {
      const std::string other = Board::FindConfig(files_, jobs_[k]->run->settings.bbsDir.view()).fileName;
      std::string otherPath;
      if (files_.Resolve(other, otherPath) && files_.disk().SameFile(firstConfig, otherPath)) continue;
      ReportError("The lists read more than one board.",
                  jobs_.front()->label + " reads " + HostPathOf(files_, board.ConfigFileName()) + ", " +
                      jobs_[k]->label + " reads " + HostPathOf(files_, other) +
                      ": one run of a lists file reads one board");
    }
    readingBoard_ = true;
    for (auto& job : jobs_) {
      RunSettings& settings = job->run->settings;
      if (settings.fourLineFormat && !board.HasFourLineFormat()) {
        settings.fourLineFormat = false;
        job->lines.Add("/5 is for the 1996-99 data layout only; ignored for the " +
                       std::string(board.LayoutName()) + " layout");
      }
      if (settings.fourLineFormat != first.settings.fourLineFormat) {
        ReportError("The lists differ in /5.", job->label + " reads the extended descriptions as " +
                                                   (settings.fourLineFormat ? "four" : "nine") + " lines, " +
                                                   jobs_.front()->label + " as " +
                                                   (settings.fourLineFormat ? "nine" : "four") +
                                                   ": the board keeps them in one format");
      }
    }
    SetCursorVisible(false);
    for (auto& job : jobs_) ForList(*job, [](drvn::Run& run) { CheckDirList(run); });
    const ExtendedFormat format =
        first.settings.fourLineFormat ? ExtendedFormat::FourLine : ExtendedFormat::NineLine;
    if (const platform::DiskError error = board.OpenExtended(format)) {
      ReportError("An error occurred reading EXTENDED.DAT.",
                  files_.Explain(board.ExtendedFileName(), error) +
                      board.MissingPathNote(Board::ConfiguredPath::Data));
    }
    for (std::string& line : board.TakeWarnings()) diagnostics_.Add(std::move(line));

    // Each list's part in the history reads it as it stood before the run;
    // a list whose --since it cannot serve fails alone. The keeper, which
    // stores the run once, opens last. The history is opened and checked
    // once: the first list that opened it whole lends it to the others.
    std::shared_ptr<CountHistory> opened;
    for (auto& job : jobs_) {
      drvn::Run& run = *job->run;
      run.history.OpenThrough(opened);
      const std::optional<HistoryRefusal> refusal = run.history.Open(run.runTime);
      for (std::string& line : run.history.TakeLines()) job->lines.Add(std::move(line));
      if (refusal) {
        // A history with no run yet: the run's keeper stores this night's
        // counts all the same, so the list of gains is made from the next
        // run on.
        job->failure = platform::RunEnd{platform::ExitCode::ErrorReport,
                                        {},
                                        refusal->message + " " + refusal->diagnostic +
                                            (refusal->message.rfind("--since needs", 0) != 0
                                                 ? std::string()
                                                 : "; this run stores its counts all the same, so this "
                                                   "list is made from the next run on"),
                                        {}};
      } else if (!opened && !run.history.Failed()) {
        opened = run.history.Opened();
      }
    }
    keeper_->OpenThrough(std::move(opened));
    keeper_->Open(runTime_);

    if (!quiet_) ShowStatusScreen(first.settings);
    for (auto& job : jobs_) {
      if (!job->failure) PrepareTable(*job->run);
    }
  }

  // The list files the configurations name, where no output is given, are
  // files the lists write too: two lists on one file is the lists file's
  // fault, said as its other faults are.
  void CheckListFiles() {
    ListsFile named = lists_;
    for (std::size_t k = 0; k < jobs_.size(); ++k) {
      ListEntry& entry = named.lists[k];
      if (!entry.outputFile.empty()) continue;
      const RunSettings& settings = jobs_[k]->run->settings;
      const std::string path =
          HostPathOf(files_, ListFileName(board_->Config().outputDir.view(), settings.listName.view()));
      AddTarget(entry, "config's list file", entry.configLine, path);
    }
    if (std::string shared = SharedTarget(named); !shared.empty()) {
      throw platform::RunEnd{platform::ExitCode::Usage, {}, std::move(shared), {}};
    }
  }

  // Each list's DIR list read into the bases it names, in order.
  std::vector<std::string> ReadDirList(ListJob& job) {
    drvn::Run& run = *job.run;
    const std::string dirListName(run.settings.dirListFile.view());
    platform::TextReader dirList;
    dirList.OpenOrStop(run.files, dirListName, platform::Disk::OpenMode::ReadPlainFile);
    if (dirList.SkipByteOrderMark()) job.lines.Add(ByteOrderMarkNote(dirListName));
    std::vector<std::string> bases;
    DirListNamings namings;
    int lineNumber = 0;
    while (!dirList.AtEof()) {
      ++lineNumber;
      const CountedString<8> base = UpperCaseText(dirList.ReadLine(8)).view();
      if (!base.empty()) namings.Add(base.view(), lineNumber);
      bases.emplace_back(base.view());
      job.lineOfNaming.push_back(lineNumber);
    }
    for (const std::string& line : namings.RepeatNotes(dirListName)) job.lines.Add(line);
    return bases;
  }

  void Scan() {
    // Every base any list names, once, in the order first named; and for
    // each, the lists and lines that name it.
    struct Naming {
      std::size_t job;
      std::uint32_t naming;
    };
    std::vector<std::string> order;
    std::vector<std::vector<Naming>> namedBy;
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t k = 0; k < jobs_.size(); ++k) {
      ListJob& job = *jobs_[k];
      std::vector<std::string> bases;
      ForList(job, [&](drvn::Run&) { bases = ReadDirList(job); });
      for (std::uint32_t n = 0; n < bases.size(); ++n) {
        const auto [at, added] = index.try_emplace(bases[n], order.size());
        if (added) {
          order.push_back(bases[n]);
          namedBy.emplace_back();
        }
        namedBy[at->second].push_back({k, n});
      }
      job.run->basesRead = std::move(bases);
    }

    NoRanking nothing;
    RecordSink& kept = keeper_->Sink(nothing, board_->ScannedBases());
    RecordSink* keeper = &kept == &nothing ? nullptr : &kept;
    for (auto& job : jobs_) job->run->history.KeysFrom(*keeper_);
    drvn::Run& first = *jobs_.front()->run;
    StatusProgress progress(first.progressBar);
    SharedScanSink shared;
    for (std::size_t b = 0; b < order.size(); ++b) {
      std::vector<SharedScanSink::Taker> offers;
      for (const Naming& naming : namedBy[b]) {
        ListJob& job = *jobs_[naming.job];
        if (!job.failure) offers.push_back({job.run->sink, naming.naming});
      }
      shared.SetBase(std::move(offers), keeper);
      const CountedString<8> base = std::string_view(order[b]);
      if (!quiet_) ShowCurrentBase(base);
      if (board_->ScanBase(order[b], shared, quiet_ ? nullptr : &progress)) {
        // Said as a run of the first list naming it would say it.
        ListJob& job = *jobs_[namedBy[b].front().job];
        job.run->currentBase = base;
        const int line = job.lineOfNaming[namedBy[b].front().naming];
        ForList(job, [&](drvn::Run& run) {
          ReportUnreadBase(run, line, std::string(run.settings.dirListFile.view()));
        });
      }
    }
    for (auto& job : jobs_) {
      if (job->failure) continue;
      for (const std::string& pattern : job->run->table.UnmatchedPatterns()) {
        job->lines.Add("exclude " + pattern + " matched no file of the bases read");
      }
    }
  }

  // One list written; a failure keeps its old files (the list's temporary
  // file goes with the writer at the run's end) and ends no other list.
  void WriteOne(ListJob& job) {
    drvn::Run& run = *job.run;
    try {
      StartList(run);
      WriteList(run);
    } catch (platform::RunEnd& end) {
      AddLayoutHints(run.readingBoard, *board_, end, job.lines);
      job.failure = std::move(end);
    }
  }

  // The lines of the run and of each list, each list's after its label; a
  // failed list's own line and its run-time error last of its lines.
  void TakeLines() {
    for (std::string& line : keeper_->TakeLines()) diagnostics_.Add(std::move(line));
    for (auto& job : jobs_) {
      for (const std::string& line : job->lines.Lines()) diagnostics_.Add(job->label + ": " + line);
      job->lines = platform::Diagnostics();
      if (job->failure && !job->failure->diagnostic.empty()) {
        diagnostics_.Add(job->label + ": " + std::exchange(job->failure->diagnostic, {}));
      }
      if (job->failure && !job->failure->runtimeErrorLine.empty()) {
        diagnostics_.Add(job->label + ": " + std::exchange(job->failure->runtimeErrorLine, {}));
      }
    }
  }

  const ListsFile& lists_;
  const platform::DosFiles& files_;
  platform::Diagnostics& diagnostics_;
  std::unique_ptr<Board> board_;
  std::vector<std::unique_ptr<ListJob>> jobs_;
  std::unique_ptr<HistoryRun> keeper_;  // stores the run's counts once for every list
  std::string runTime_;
  bool quiet_ = false;
  bool readingBoard_ = false;
};

}  // namespace

void RunLists(const ListsFile& lists, const platform::DosFiles& files, platform::Keyboard& keyboard,
              platform::Diagnostics& diagnostics, const RunOptions& options) {
  InitInput(keyboard);
  ListsRun run(lists, files, keyboard, diagnostics, options);
  run.Make();
}

}  // namespace drvn
