// One scan for several lists: the gate that turns records away by their
// count and stored date before any list is asked must never turn away one
// a list would admit, over lists of every kind (all time, --new windows,
// gains) and dates in every stored form; and it follows the lists' bars as
// records are offered.
#include "listing/shared_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "history/earlier_counts.h"
#include "history/file_key.h"
#include "history/history_sink.h"
#include "listing/new_files.h"
#include "listing/ranking_sink.h"

namespace drvn {
namespace {

constexpr std::int32_t Today = 20812;  // 2026-12-25, days since 1970

// A ranking of a fixed bar that keeps nothing.
class FixedBar final : public RankingSink {
 public:
  explicit FixedBar(DownloadCount bar) : bar_(bar) {}
  DownloadCount Bar() const override { return bar_; }
  bool OfferRanked(const DirRecord&, const FileRef&, std::optional<DownloadCount>) override { return false; }
  void Raise(DownloadCount bar) { bar_ = bar; }

 private:
  DownloadCount bar_;
};

// A ranking that keeps each record offered and then stands at its count.
class RisingBar final : public RankingSink {
 public:
  DownloadCount Bar() const override { return bar_; }
  bool OfferRanked(const DirRecord& record, const FileRef&, std::optional<DownloadCount> gained) override {
    bar_ = gained.value_or(record.downloads);
    return true;
  }

 private:
  DownloadCount bar_ = 0;
};

// Dates as the layouts store them, around the window's first days.
std::vector<StoredDate> Dates() {
  std::vector<StoredDate> dates;
  for (const std::int32_t day :
       {Today - 20, Today - 14, Today - 13, Today - 7, Today - 6, Today, Today + 3}) {
    StoredDate number;
    number.number = day - 5479;  // a day number: days since 1985-01-01
    dates.push_back(number);
    StoredDate packed;
    packed.storage = UploadDateStorage::Packed;
    packed.number = day * 86400 + 1;
    dates.push_back(packed);
  }
  const auto text = [](const char* date) {
    StoredDate stored;
    stored.text = std::string_view(date);
    return stored;
  };
  dates.push_back(text("12/11/26"));    // 14 days before today
  dates.push_back(text("12/12/26"));    // 13
  dates.push_back(text("12-19-2026"));  // 6
  dates.push_back(text("12/25/26"));
  dates.push_back(text("no date"));
  dates.push_back(StoredDate{});  // neither number nor text
  StoredDate before1970;
  before1970.text = std::string_view("12-25-1969");
  dates.push_back(before1970);
  StoredDate packedNone;
  packedNone.storage = UploadDateStorage::Packed;
  packedNone.number = -1;
  dates.push_back(packedNone);
  return dates;
}

TEST(SharedScan, TheGateTurnsAwayNoRecordAnyListWouldAdmit) {
  const std::vector<std::string> bases = {"GAMES"};
  EarlierCounts earlier;
  earlier.bases = {{"GAMES", 1}};
  earlier.counts[1].Put(FileHash("A.ZIP", Today - 6), 4);

  FixedBar allTime(10);
  FixedBar lowAllTime(0);
  FixedBar windowTable(0);
  NewFilesSink week(windowTable, Today, 7);
  FixedBar fortnightTable(5);
  NewFilesSink fortnight(fortnightTable, Today, 14);
  FixedBar wideTable(0);
  NewFilesSink wide(wideTable, Today, 30000);  // back before 1970
  FixedBar gainsTable(3);
  HistorySink gains(gainsTable, bases, &earlier, /*keeps=*/false);
  FixedBar gainsInWeekTable(2);
  NewFilesSink gainsWeek(gainsInWeekTable, Today, 7);
  HistorySink gainsInWeek(gainsWeek, bases, &earlier, /*keeps=*/false);

  struct Case {
    const char* what;
    std::vector<RecordSink*> lists;
    bool turnsSomeAway;  // a record of few downloads before every window is turned away by the gate
  };
  const Case cases[] = {
      {"all time and a week's window", {&allTime, &week}, true},
      {"a window whose table has a bar", {&allTime, &fortnight}, true},
      {"a window alone", {&week}, true},
      {"all time with no bar yet", {&lowAllTime, &week}, false},
      {"two windows", {&week, &fortnight, &allTime}, true},
      {"a window wider than 1970: only the undated", {&wide, &allTime}, true},
      {"gains", {&allTime, &gains, &week}, true},
      {"gains in a window", {&allTime, &gainsInWeek}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SharedScanSink::Taker> offers;
    for (std::uint32_t k = 0; k < c.lists.size(); ++k) offers.push_back({c.lists[k], k});
    SharedScanSink shared;
    shared.SetBase(offers, nullptr);
    ASSERT_TRUE(shared.AdmitsByKey());
    const RecordSink::KeyGate gate = shared.Gate();
    bool turnedAway = false;
    for (const StoredDate& date : Dates()) {
      for (const DownloadCount downloads : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 10u, 11u, 500u}) {
        DirRecord key;
        key.fileName = "A.ZIP";
        key.uploaded = date;
        key.downloads = downloads;
        FileRef ref;
        ref.place = FileRef::PlaceOf(0, 0);
        // What the lists say each on its own: one admits it at or above its bar.
        bool admitted = false;
        for (RecordSink* list : c.lists) {
          admitted = admitted || (downloads >= list->Bar() && list->Admits(key, ref));
        }
        SCOPED_TRACE(std::to_string(downloads) + " downloads, stored " + std::to_string(date.number) + " " +
                     date.text.str());
        if (gate.TurnsAway(key)) {
          EXPECT_FALSE(admitted) << "the gate turned away a record a list admits";
          turnedAway = true;
        }
        EXPECT_EQ(shared.Admits(key, ref), admitted);
      }
    }
    EXPECT_EQ(turnedAway, c.turnsSomeAway);
  }
}

// The gate is the lists' as they stand: a bar that rises with a record
// offered lets it turn away more; one asked before the offer turns away less.
TEST(SharedScan, TheGateFollowsTheBarsAsRecordsAreOffered) {
  RisingBar allTime;
  FixedBar windowTable(0);
  NewFilesSink week(windowTable, Today, 7);
  SharedScanSink shared;
  shared.SetBase({{&allTime, 0}, {&week, 1}}, nullptr);

  DirRecord old;
  old.fileName = "OLD.ZIP";
  old.uploaded.number = Today - 30 - 5479;
  old.downloads = 40;
  EXPECT_FALSE(shared.Gate().TurnsAway(old)) << "the all-time list has no bar yet";
  EXPECT_TRUE(shared.Admits(old, FileRef{}));

  DirRecord big = old;
  big.downloads = 60;
  EXPECT_TRUE(shared.Offer(big, FileRef{}));
  EXPECT_EQ(allTime.Bar(), 60u);
  EXPECT_TRUE(shared.Gate().TurnsAway(old)) << "below the all-time bar and before the window";
  EXPECT_FALSE(shared.Admits(old, FileRef{}));

  DirRecord recent = old;
  recent.uploaded.number = Today - 5479;
  EXPECT_FALSE(shared.Gate().TurnsAway(recent)) << "in the window";
  EXPECT_TRUE(shared.Admits(recent, FileRef{}));
}

}  // namespace
}  // namespace drvn
