// The history's sink between the scan and the table: every record kept for
// the history (names as their characters, days, hashes), every record
// passed on, and with --since the gains since the earlier counts ranked by
// the table's own rules.
#include "history/history_sink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/file_key.h"
#include "listing/top_table.h"

namespace drvn {
namespace {

DirRecord Record(const char* name, DownloadCount downloads,
                 std::optional<UploadDate> uploaded = UploadDate{2026, 12, 24}) {
  DirRecord record;
  record.fileName = name;
  record.description = "about it";
  record.downloads = downloads;
  record.uploaded = StoredDateOf(uploaded);
  return record;
}

DirRecord NotValidated(const char* name, DownloadCount downloads) {
  DirRecord record = Record(name, downloads);
  record.flags = DirRecord::NotValidated;
  return record;
}

FileRef InBase(std::uint32_t base) {
  FileRef ref;
  ref.base = base;
  return ref;
}

// The table's files as "NAME count", each with the count it ranks by.
std::vector<std::string> Ranked(const TopTable& table) {
  std::vector<std::string> ranked;
  for (int p = 1; p <= table.Positions(); ++p) {
    if (!table.At(p).fileName.empty())
      ranked.push_back(table.At(p).fileName.str() + " " + std::to_string(table.At(p).Ranked()));
  }
  return ranked;
}

constexpr std::int32_t Day = 20811;  // 2026-12-24

TEST(HistorySink, KeepsEveryRecordAndPassesEachOn) {
  const std::vector<std::string> bases = {"GAMES", "UTILS"};
  TopTable table;
  ClearTable(table, 2);
  HistorySink sink(table, bases, nullptr);
  EXPECT_EQ(sink.Bar(), table.Bar()) << "the table's bar: the records below it are kept all the same";
  sink.Offer(Record("DOOM.ZIP", 40), InBase(0));
  sink.Offer(Record("\x81"
                    "BER.ZIP",
                    3, std::nullopt),
             InBase(0));
  sink.Offer(Record("PKZIP.EXE", 65), InBase(1));
  sink.Offer(Record("ARJ.EXE", 1), InBase(1));
  EXPECT_EQ(Ranked(table), (std::vector<std::string>{"PKZIP.EXE 65", "DOOM.ZIP 40"}));

  const ScannedFiles& files = sink.Files();
  ASSERT_EQ(files.Bases().size(), 2u);
  ASSERT_EQ(files.Bases()[0].size(), 2u);
  ASSERT_EQ(files.Bases()[1].size(), 2u);
  const ScannedFile& uber = files.Bases()[0][1];
  EXPECT_EQ(files.NameOf(uber),
            "\u00FC"
            "BER.ZIP");
  EXPECT_EQ(uber.day, NoDay);
  EXPECT_EQ(uber.count, 3u);
  EXPECT_EQ(uber.hash, FileHash("\u00FC"
                                "BER.ZIP",
                                NoDay));
  EXPECT_EQ(files.Bases()[1][0].day, Day);
  const ScannedFile& arj = files.Bases()[1][1];
  EXPECT_EQ(files.NameOf(arj), "ARJ.EXE");
  EXPECT_EQ(arj.count, 1u) << "kept though the table did not take it";
  EXPECT_EQ(arj.hash, FileHash("ARJ.EXE", Day));
  EXPECT_NE(arj.hash, FileHash("ARJ.EXE", Day + 1)) << "another upload date is another file";
  EXPECT_FALSE(table.At(1).gained.has_value()) << "all time: no gain beside the count";
  EXPECT_EQ(table.At(1).downloads, 65u);
}

TEST(HistorySink, RanksTheGainsSinceTheEarlierCounts) {
  const std::vector<std::string> bases = {"GAMES", "UTILS"};
  EarlierCounts earlier;
  earlier.bases = {{"GAMES", 1}, {"UTILS", 2}};
  earlier.counts[1].Put(FileHash("DOOM.ZIP", Day), 30);
  earlier.counts[1].Put(FileHash("TETRIS.ZIP", Day), 2);
  earlier.counts[2].Put(FileHash("PKZIP.EXE", Day), 64);
  earlier.counts[2].Put(FileHash("FALLEN.ZIP", Day), 9);
  TopTable table;
  ClearTable(table, 4);
  table.SetExcluded({"SKIP.*"});
  HistorySink sink(table, bases, &earlier);
  sink.Offer(Record("DOOM.ZIP", 40), InBase(0));    // gained 10
  sink.Offer(Record("TETRIS.ZIP", 12), InBase(0));  // gained 10, later: above DOOM.ZIP
  sink.Offer(Record("NEW.ZIP", 7), InBase(0));      // not in that run: all 7
  sink.Offer(Record("PKZIP.EXE", 65), InBase(1));   // gained 1
  sink.Offer(Record("FALLEN.ZIP", 5), InBase(1));   // fell: 0
  sink.Offer(Record("SKIP.ZIP", 99), InBase(1));    // excluded
  sink.Offer(Record("DOOM.ZIP", 41, UploadDate{2026, 12, 25}), InBase(0));  // uploaded again: from 0
  EXPECT_EQ(Ranked(table),
            (std::vector<std::string>{"DOOM.ZIP 41", "TETRIS.ZIP 10", "DOOM.ZIP 10", "NEW.ZIP 7"}));
  EXPECT_EQ(table.At(3).description.str(), "about it") << "the table holds the whole record";
  // Each entry's own all-time count beside the gain it ranks by.
  const std::pair<DownloadCount, DownloadCount> counts[] = {{41, 41}, {12, 10}, {40, 10}, {7, 7}};
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(table.At(p).downloads, counts[p - 1].first) << "the all-time count the scan read";
    EXPECT_EQ(table.At(p).gained, std::optional<DownloadCount>(counts[p - 1].second));
  }
  EXPECT_EQ(sink.Files().Bases()[1][1].count, 5u) << "the history keeps the counts, not the gains";
}

// A base may hold two records of one name and upload date: the history
// knows them as one file, whose earlier count each record's gain counts
// from, yet each entry keeps its own record's count.
TEST(HistorySink, TwoRecordsOfOneNameAndDateEachKeepTheirOwnCount) {
  const std::vector<std::string> bases = {"GAMES"};
  EarlierCounts earlier;
  earlier.bases = {{"GAMES", 1}};
  earlier.counts[1].Put(FileHash("TWICE.ZIP", Day), 20);
  TopTable table;
  ClearTable(table, 3);
  HistorySink sink(table, bases, &earlier);
  sink.Offer(Record("TWICE.ZIP", 30), InBase(0));  // gained 10
  sink.Offer(Record("TWICE.ZIP", 25), InBase(0));  // gained 5
  EXPECT_EQ(Ranked(table), (std::vector<std::string>{"TWICE.ZIP 10", "TWICE.ZIP 5"}));
  EXPECT_EQ(table.At(1).downloads, 30u);
  EXPECT_EQ(table.At(2).downloads, 25u);
}

// A file not yet validated is kept for the history like every other, all
// time and with --since, but reaches no list unless the table keeps such
// files; its gain is counted as a gain all the same.
TEST(HistorySink, KeepsTheCountsOfFilesNotValidatedThatNoListRanks) {
  const std::vector<std::string> bases = {"GAMES"};
  EarlierCounts earlier;
  earlier.bases = {{"GAMES", 1}};
  earlier.counts[1].Put(FileHash("NEW.ZIP", Day), 10);
  earlier.counts[1].Put(FileHash("DOOM.ZIP", Day), 30);
  struct Case {
    const char* what;
    const EarlierCounts* earlier;
    bool keeps;
    std::vector<std::string> ranked;
  };
  const Case cases[] = {
      {"all time", nullptr, false, {"DOOM.ZIP 40"}},
      {"all time, kept", nullptr, true, {"NEW.ZIP 90", "DOOM.ZIP 40"}},
      {"the gains", &earlier, false, {"DOOM.ZIP 10"}},
      {"the gains, kept", &earlier, true, {"NEW.ZIP 80", "DOOM.ZIP 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopTable table;
    ClearTable(table, 3);
    table.SetKeepsUnvalidated(c.keeps);
    HistorySink sink(table, bases, c.earlier);
    EXPECT_EQ(sink.Offer(NotValidated("NEW.ZIP", 90), InBase(0)), c.keeps);
    sink.Offer(Record("DOOM.ZIP", 40), InBase(0));
    EXPECT_EQ(Ranked(table), c.ranked);
    ASSERT_EQ(sink.Files().Bases().size(), 1u);
    ASSERT_EQ(sink.Files().Bases()[0].size(), 2u) << "both files kept for the history";
    EXPECT_EQ(sink.Files().NameOf(sink.Files().Bases()[0][0]), "NEW.ZIP");
    EXPECT_EQ(sink.Files().Bases()[0][0].count, 90u) << "its count, not its gain";
    if (c.earlier != nullptr) {
      EXPECT_EQ(sink.FilesGaining(), 2u);
    }
  }
}

// With --since a file that gained nothing, or whose count fell, is no file
// of the list of gains: it takes no empty place, as the BBS's own top list
// takes no file never downloaded. The all-time list keeps its zeros.
TEST(HistorySink, FilesThatGainedNothingAreNoFilesOfTheGains) {
  const std::vector<std::string> bases = {"GAMES"};
  EarlierCounts earlier;
  earlier.bases = {{"GAMES", 1}};
  earlier.counts[1].Put(FileHash("SAME.ZIP", Day), 40);
  earlier.counts[1].Put(FileHash("FELL.ZIP", Day), 9);
  earlier.counts[1].Put(FileHash("ONE.ZIP", Day), 3);
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, DownloadCount>> offered;
    std::vector<std::string> ranked;
    std::uint64_t gaining;
  };
  const Case cases[] = {
      {"unchanged, fallen and new with none: left out",
       {{"SAME.ZIP", 40}, {"FELL.ZIP", 5}, {"ONE.ZIP", 4}, {"NONE.ZIP", 0}},
       {"ONE.ZIP 1"},
       1},
      {"nothing gained: an empty table", {{"SAME.ZIP", 40}, {"FELL.ZIP", 9}, {"ONE.ZIP", 3}}, {}, 0},
      {"a new file gains its whole count", {{"NEW.ZIP", 2}, {"SAME.ZIP", 40}}, {"NEW.ZIP 2"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopTable table;
    ClearTable(table, 4);
    HistorySink sink(table, bases, &earlier);
    for (const auto& [name, count] : c.offered) sink.Offer(Record(name, count), InBase(0));
    EXPECT_EQ(Ranked(table), c.ranked);
    EXPECT_EQ(table.At(static_cast<int>(c.ranked.size()) + 1).fileName.str(), "")
        << "the places after stay empty";
    EXPECT_EQ(sink.FilesGaining(), c.gaining);
    EXPECT_EQ(sink.Files().Bases()[0].size(), c.offered.size()) << "every count kept for the history";
  }

  // All time, a file of no downloads still fills an empty place.
  TopTable table;
  ClearTable(table, 2);
  HistorySink sink(table, bases, nullptr);
  sink.Offer(Record("NONE.ZIP", 0), InBase(0));
  EXPECT_EQ(Ranked(table), std::vector<std::string>{"NONE.ZIP 0"});
}

// In one scan for several lists, a list of gains takes each record's hash
// and day from the keeper offered it just before, and works out its own for
// a record the keeper did not keep last: the gains are those of a sink on
// its own, names of characters beyond ASCII and records out of step among them.
TEST(HistorySink, AListOfGainsRanksAlikeWithTheKeepersKeys) {
  const std::vector<std::string> bases = {"GAMES", "UTILS"};
  EarlierCounts earlier;
  earlier.bases = {{"GAMES", 1}, {"UTILS", 2}};
  earlier.counts[1].Put(FileHash("DOOM.ZIP", Day), 30);
  earlier.counts[1].Put(FileHash("\xC3\xA9T\xC3\xA9.ZIP", Day), 3);
  earlier.counts[2].Put(FileHash("PKZIP.EXE", Day), 60);
  earlier.counts[2].Put(FileHash("ARJ.EXE", Day - 1), 1);
  struct Offered {
    DirRecord record;
    std::uint32_t base;
    std::uint32_t number;
    bool keeperFirst;  // the keeper is offered it just before
  };
  const std::vector<Offered> offers = {
      {Record("DOOM.ZIP", 40), 0, 0, true},
      {Record("\x82T\x82.ZIP", 9), 0, 1, true},
      {Record("NEW.ZIP", 7), 0, 2, true},
      {Record("PKZIP.EXE", 65), 1, 0, true},
      // Offered to the list alone, of the number the keeper's last had, in
      // another base; then of another number in the keeper's base.
      {Record("ARJ.EXE", 5, UploadDate{2026, 12, 23}), 0, 0, false},
      {Record("ARJ.EXE", 5, UploadDate{2026, 12, 23}), 1, 1, false},
  };
  TopTable alone;
  ClearTable(alone, 6);
  HistorySink own(alone, bases, &earlier, /*keeps=*/false);
  TopTable kept;
  ClearTable(kept, 6);
  HistorySink keeper(kept, bases, nullptr);
  TopTable shared;
  ClearTable(shared, 6);
  HistorySink withKeys(shared, bases, &earlier, /*keeps=*/false);
  withKeys.KeysFrom(keeper);
  // One record object for every record read, as the scan reuses its own.
  DirRecord current;
  for (const Offered& o : offers) {
    current = o.record;
    FileRef ref = InBase(o.base);
    ref.place = FileRef::PlaceOf(o.base, o.number);
    own.Offer(current, ref);
    if (o.keeperFirst) keeper.Offer(current, ref);
    withKeys.Offer(current, ref);
  }
  EXPECT_EQ(Ranked(shared), Ranked(alone));
  EXPECT_EQ(Ranked(shared), (std::vector<std::string>{"DOOM.ZIP 10", "NEW.ZIP 7", "\x82T\x82.ZIP 6",
                                                      "PKZIP.EXE 5", "ARJ.EXE 5", "ARJ.EXE 4"}));
  EXPECT_EQ(withKeys.FilesGaining(), own.FilesGaining());
}

// A ranking of a fixed bar that notes each record offered to it.
class NotingBar final : public RankingSink {
 public:
  explicit NotingBar(DownloadCount bar) : bar_(bar) {}
  DownloadCount Bar() const override { return bar_; }
  bool OfferRanked(const DirRecord&, const FileRef&, std::optional<DownloadCount>) override {
    ++offered;
    return true;
  }
  int offered = 0;

 private:
  DownloadCount bar_;
};

// With --since a record is judged by its key before it is parsed whole: the
// sink admits exactly the records its offer would pass on to the ranking,
// and one it turns away and then hears of as passed is kept and counted as
// an offer keeps and counts it.
TEST(HistorySink, AListOfGainsAdmitsByItsKeyWhatItsOfferWouldRank) {
  const std::vector<std::string> bases = {"GAMES"};
  EarlierCounts earlier;
  earlier.bases = {{"GAMES", 1}};
  earlier.counts[1].Put(FileHash("SAME.ZIP", Day), 40);
  earlier.counts[1].Put(FileHash("FELL.ZIP", Day), 9);
  earlier.counts[1].Put(FileHash("TIE.ZIP", Day), 10);
  earlier.counts[1].Put(FileHash("UNDER.ZIP", Day), 10);
  earlier.counts[1].Put(FileHash("OVER.ZIP", Day), 10);
  earlier.counts[1].Put(FileHash("\xC3\xA9T\xC3\xA9.ZIP", Day), 1);
  struct Case {
    const char* name;
    DownloadCount downloads;
    bool ranks;  // with the ranking's bar at 5
  };
  const Case cases[] = {
      {"SAME.ZIP", 40, false},  {"FELL.ZIP", 5, false}, {"TIE.ZIP", 15, true},
      {"UNDER.ZIP", 14, false}, {"OVER.ZIP", 30, true}, {"NEW.ZIP", 5, true},
      {"NEW.ZIP", 4, false},    {"NONE.ZIP", 0, false}, {"\x82T\x82.ZIP", 6, true},
  };
  for (const bool keeps : {true, false}) {
    SCOPED_TRACE(keeps ? "kept" : "not kept");
    NotingBar judgedRanking(5);
    HistorySink judged(judgedRanking, bases, &earlier, keeps);
    NotingBar offeredRanking(5);
    HistorySink offered(offeredRanking, bases, &earlier, keeps);
    ASSERT_TRUE(judged.AdmitsByKey());
    // One record object for every record, as the scan reuses its own.
    DirRecord current;
    for (std::uint32_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.downloads));
      current = Record(c.name, c.downloads);
      FileRef ref = InBase(0);
      ref.place = FileRef::PlaceOf(0, k);
      const int before = offeredRanking.offered;
      offered.Offer(current, ref);
      EXPECT_EQ(offeredRanking.offered - before == 1, c.ranks) << "the offer";
      const bool admitted = judged.Admits(current, ref);
      EXPECT_EQ(admitted, c.ranks);
      if (admitted) {
        judged.Offer(current, ref);
      } else {
        judged.Pass(current, ref);
      }
    }
    EXPECT_EQ(judgedRanking.offered, offeredRanking.offered);
    EXPECT_EQ(judged.FilesGaining() > 0, offered.FilesGaining() > 0);
    if (keeps) {
      EXPECT_EQ(judged.FilesGaining(), offered.FilesGaining());
      ASSERT_EQ(judged.Files().Bases().size(), 1u);
      ASSERT_EQ(judged.Files().Bases()[0].size(), std::size(cases)) << "every record kept";
      for (std::size_t k = 0; k < std::size(cases); ++k) {
        const ScannedFile& a = judged.Files().Bases()[0][k];
        const ScannedFile& b = offered.Files().Bases()[0][k];
        EXPECT_EQ(judged.Files().NameOf(a), offered.Files().NameOf(b));
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(a.day, b.day);
      }
    }
  }
}

}  // namespace
}  // namespace drvn
