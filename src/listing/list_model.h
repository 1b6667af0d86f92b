// The list once the ranking is done: every listed file with all that an
// output writes of it, and the run's facts. The list file's rows, the JSON
// and every later data output are written from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/records.h"
#include "listing/top_table.h"
#include "values/counted_string.h"

namespace drvn {

struct ListedFile {
  int rank = 0;  // the table's position, 1 at the top
  CountedString<12> fileName;
  // The name as its record holds it, before what would act on a caller's
  // screen is blanked: what the history knows the file by.
  CountedString<12> recordName;
  DownloadCount downloads = 0;  // the record's own all-time count, as the board keeps it
  // With --since: the downloads gained since the earlier run, which the
  // table ranked and the list shows.
  std::optional<DownloadCount> gained;
  std::optional<UploadDate> uploaded;  // none when the record's date is not one
  std::uint64_t size = 0;              // bytes
  std::string base;                    // the .DIR name of the base it came from
  std::string baseTitle;               // the base's title in FBASES.DAT, where the bases were read
  CountedString<36> uploader;          // the uploader's name as the record holds it
  // The texts as the list shows them: without colour codes under /S.
  CountedString<60> description;
  ExtendedLines extended;  // every line the board keeps for it, in order
  // With --history: its count at each of the last stored runs and this
  // one, oldest first (for the page's chart).
  std::vector<DownloadCount> trend;
  // The count the list shows: the gain where the table ranked gains.
  DownloadCount Shown() const { return gained.value_or(downloads); }
};

// A base read, as FBASES.DAT describes it: what a web page needs to leave
// out the files that not every caller may see.
struct BaseFacts {
  std::string base;    // the .DIR name, as the bases read give it
  std::string title;   // as stored, colour codes and all
  std::string access;  // the access condition as stored; empty lets every caller in
  bool password = false;
};

struct ListModel {
  std::string listName;
  std::string written;                 // when, ISO 8601 with the offset from UTC
  std::vector<std::string> basesRead;  // in the order scanned
  // With --since: the day (YYYY-MM-DD) of the earlier run the gains count
  // from. With --new N: N, the days of uploads listed.
  std::optional<std::string> since;
  std::optional<int> newDays;
  // The bases read that FBASES.DAT does not name; unknown when it was not
  // read or could not be.
  std::optional<std::vector<std::string>> basesMissing;
  // Each base that a listed file comes from, once, in the order read, as
  // FBASES.DAT names it; unknown when it was not read or could not be.
  std::optional<std::vector<BaseFacts>> bases;
  std::vector<ListedFile> files;  // the filled positions, top first
  // What the page's chart shows, a line each (see ListChart): the counts or
  // the gains, the window of --new, the trend lines.
  std::string chartCaption;
};

// The table's filled positions, with their extended lines read from the
// board in position order, their texts stripped of colour codes when
// stripCodes is on.
std::vector<ListedFile> ListedFiles(const TopTable& table, Board& board, bool stripCodes);

// The bases' titles into the listed files, and into the model the facts of
// each base read and the bases read that the list of FBASES.DAT does not
// name.
// With everyBase false, bases holds those of the listed files alone, and the
// bases FBASES.DAT does not name stay unknown.
void NameBases(ListModel& model, const std::vector<BaseRecord>& bases, bool everyBase = true);

}  // namespace drvn
