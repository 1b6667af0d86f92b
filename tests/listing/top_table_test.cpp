// The most-downloaded table as a pure ranking: plain records offered to it
// in scan order, and what it keeps of each. The scan that offers them is
// the board's (tests/bbsdata/board_test.cpp).
#include "listing/top_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace drvn {
namespace {

using Ranking = std::vector<std::pair<std::string, int>>;

// A record as the board offers it; bases count in scan order.
struct Offered {
  std::string fileName;
  DownloadCount downloads = 0;
  std::uint32_t base = 0;
  std::string description = {};
  std::int32_t extendedAt = -1;
  std::uint8_t flags = 0;  // the status flags as stored
};

DirRecord RecordOf(const Offered& offered) {
  DirRecord record;
  record.fileName = std::string_view(offered.fileName);
  record.description = std::string_view(offered.description);
  record.downloads = offered.downloads;
  record.flags = offered.flags;
  return record;
}

FileRef RefOf(const Offered& offered) {
  FileRef ref;
  ref.base = offered.base;
  ref.extendedAt = offered.extendedAt;
  return ref;
}

// Offers the records in order to a table cleared for the positions; the
// position each entered at (0: it did not).
std::vector<int> OfferAll(TopTable& table, int positions, const std::vector<Offered>& records) {
  ClearTable(table, positions);
  std::vector<int> entered;
  for (const Offered& offered : records)
    entered.push_back(InsertRecord(table, RecordOf(offered), RefOf(offered)));
  return entered;
}

Ranking RankingOf(const TopTable& table) {
  Ranking ranking;
  for (int p = 1; p <= table.Positions(); ++p)
    ranking.emplace_back(table.At(p).fileName.str(), table.At(p).downloads);
  return ranking;
}

TEST(TopTableOrder, OpenPositionMovesTheLastSlotUpAndShiftsTheRestDown) {
  struct Case {
    int p;
    int last;
    std::vector<int> slotsAtPositions1To7;
  };
  const Case cases[] = {
      {1, 5, {4, 0, 1, 2, 3, 5, 6}}, {3, 5, {0, 1, 4, 2, 3, 5, 6}}, {2, 6, {0, 5, 1, 2, 3, 4, 6}},
      {5, 5, {0, 1, 2, 3, 4, 5, 6}},  // the last position itself: nothing moves
      {1, 1, {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    TopTable table;
    for (int p = 1; p <= TopTable::MaxPositions; ++p)
      table.At(p).downloads = static_cast<std::uint16_t>(p - 1);
    table.OpenPosition(c.p, c.last);
    std::vector<int> slots;
    for (int p = 1; p <= 7; ++p) slots.push_back(table.At(p).downloads);
    EXPECT_EQ(slots, c.slotsAtPositions1To7) << "OpenPosition(" << c.p << ", " << c.last << ")";
  }

  TopTable full;
  for (int p = 1; p <= TopTable::MaxPositions; ++p) full.At(p).downloads = static_cast<std::uint16_t>(p - 1);
  full.OpenPosition(1, 50);
  EXPECT_EQ(full.At(1).downloads, 49);
  EXPECT_EQ(full.At(2).downloads, 0);
  EXPECT_EQ(full.At(50).downloads, 48);
  full.ResetOrder();
  EXPECT_EQ(full.At(1).downloads, 0);
  EXPECT_EQ(full.At(50).downloads, 49);
}

TEST(TopTableRanking, RanksByCountWithLaterFilesAboveEarlierOnesOfTheSameCount) {
  struct Case {
    const char* what;
    int positions;
    std::vector<Offered> records;
    Ranking expected;
    std::vector<int> entered;
  };
  const Case cases[] = {
      {"ties", 3, {{"A", 5}, {"B", 5}, {"C", 5}}, {{"C", 5}, {"B", 5}, {"A", 5}}, {1, 1, 1}},
      {"ties across bases", 3, {{"A", 5}, {"B", 9}, {"C", 5, 1}}, {{"B", 9}, {"C", 5}, {"A", 5}}, {1, 1, 2}},
      {"one position keeps the last read of the highest",
       1,
       {{"A", 9}, {"B", 3}, {"C", 9}, {"D", 9, 1}, {"E", 1, 1}},
       {{"D", 9}},
       {1, 0, 1, 1, 0}},
      {"a full table drops the lowest",
       2,
       {{"A", 5}, {"B", 7}, {"C", 4}, {"D", 6}},
       {{"B", 7}, {"D", 6}},
       {1, 1, 0, 2}},
      {"fewer files than positions leave empty ones",
       4,
       {{"A", 2}, {"B", 0}},
       {{"A", 2}, {"B", 0}, {"", 0}, {"", 0}},
       {1, 2}},
      {"a new zero goes above older zeros and below every other count",
       4,
       {{"Z1", 0}, {"H", 3}, {"Z2", 0, 1}},
       {{"H", 3}, {"Z2", 0}, {"Z1", 0}, {"", 0}},
       {1, 1, 2}},
      {"counts from 32768 up rank above smaller ones",
       4,
       {{"L", 32767}, {"M", 32768}, {"X", 65535}, {"S", 1}},
       {{"X", 65535}, {"M", 32768}, {"L", 32767}, {"S", 1}},
       {1, 1, 1, 4}},
      {"32-bit counts rank as numbers",
       2,
       {{"W", 65535}, {"BIG", 70000}, {"HUGE", 0x7FFFFFFF}},
       {{"HUGE", 0x7FFFFFFF}, {"BIG", 70000}},
       {1, 1, 1}},
      {"an empty file name still takes its position",
       3,
       {{"A", 5}, {"", 6}, {"B", 4}, {"C", 1}},
       {{"", 6}, {"A", 5}, {"B", 4}},
       {1, 1, 3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TopTable table;
    const std::vector<int> entered = OfferAll(table, c.positions, c.records);
    EXPECT_EQ(RankingOf(table), c.expected);
    EXPECT_EQ(entered, c.entered);
  }
}

TEST(TopTableRanking, TheBarIsTheLastPositionsCountAndNothingPassesAnEmptyTable) {
  TopTable table;
  EXPECT_EQ(table.Bar(), std::numeric_limits<DownloadCount>::max()) << "not cleared: no positions";
  EXPECT_FALSE(table.Offer(RecordOf({"A", 0x7FFFFFFF}), {}));
  OfferAll(table, 2, {{"A", 5}});
  EXPECT_EQ(table.Bar(), 0u) << "an empty position takes any count";
  OfferAll(table, 2, {{"A", 5}, {"B", 7}, {"C", 6}});
  EXPECT_EQ(table.Bar(), 6u);
  EXPECT_TRUE(table.Offer(RecordOf({"D", 6}), {})) << "a tie with the last enters";
  EXPECT_FALSE(table.Offer(RecordOf({"E", 5}), {}));
  ClearTable(table, 60);
  EXPECT_EQ(table.Positions(), TopTable::MaxPositions) << "a count beyond the table keeps to its fifty";
}

TEST(TopTableRanking, EachEntryKeepsItsRecordAndWhereItCameFromAcrossMoves) {
  TopTable table;
  // B.ZIP and C.ZIP move down as later files enter above them; the slot
  // D.ZIP takes over was A.ZIP's, with another base and no extended lines.
  OfferAll(
      table, 3,
      {{"A.ZIP", 1, 0, "a", 7}, {"B.ZIP", 5, 0, "b|14", 3}, {"C.ZIP", 4, 1, "c"}, {"D.ZIP", 9, 2, "^1d"}});
  struct Want {
    const char* fileName;
    const char* description;
    std::uint32_t base;
    std::int32_t extendedAt;
  };
  const Want expected[] = {{"D.ZIP", "^1d", 2, -1}, {"B.ZIP", "b|14", 0, 3}, {"C.ZIP", "c", 1, -1}};
  for (int p = 1; p <= 3; ++p) {
    const RankedFile& entry = table.At(p);
    const Want& want = expected[p - 1];
    SCOPED_TRACE(want.fileName);
    EXPECT_EQ(entry.fileName.str(), want.fileName);
    EXPECT_EQ(entry.description.str(), want.description) << "kept as stored, codes and all";
    EXPECT_EQ(entry.source.base, want.base);
    EXPECT_EQ(entry.source.extendedAt, want.extendedAt);
  }
  ClearTable(table, 3);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_TRUE(table.At(p).fileName.empty());
    EXPECT_TRUE(table.At(p).description.empty());
    EXPECT_EQ(table.At(p).downloads, 0u);
    EXPECT_FALSE(table.At(p).source.HasExtended());
  }
}

// With --since each record is offered with its gain: the gain ranks it and
// sets the bar, and the entry keeps its own all-time count beside it, until
// the table is cleared.
TEST(TopTableRanking, AGainRanksInPlaceOfTheRecordsOwnCount) {
  TopTable table;
  ClearTable(table, 2);
  EXPECT_TRUE(table.OfferRanked(RecordOf({"OLD.ZIP", 900}), {}, 1));
  EXPECT_TRUE(table.OfferRanked(RecordOf({"NEW.ZIP", 6}), {}, 6));
  EXPECT_EQ(table.Bar(), 1u) << "the last position's gain";
  EXPECT_TRUE(table.OfferRanked(RecordOf({"HOT.ZIP", 50}), {}, 3)) << "3 gained passes OLD.ZIP's 1";
  EXPECT_FALSE(table.OfferRanked(RecordOf({"BIG.ZIP", 5000}), {}, 2)) << "its count does not count";
  const std::tuple<const char*, DownloadCount, DownloadCount> expected[] = {{"NEW.ZIP", 6, 6},
                                                                            {"HOT.ZIP", 50, 3}};
  for (int p = 1; p <= 2; ++p) {
    const auto& [name, downloads, gained] = expected[p - 1];
    SCOPED_TRACE(name);
    EXPECT_EQ(table.At(p).fileName.str(), name);
    EXPECT_EQ(table.At(p).downloads, downloads);
    EXPECT_EQ(table.At(p).gained, std::optional<DownloadCount>(gained));
    EXPECT_EQ(table.At(p).Ranked(), gained);
  }
  ClearTable(table, 2);
  EXPECT_FALSE(table.At(1).gained.has_value()) << "cleared: no gain left behind";
  EXPECT_TRUE(table.Offer(RecordOf({"ALL.ZIP", 7}), {}));
  EXPECT_EQ(table.At(1).Ranked(), 7u) << "offered without a gain: its own count";
}

TEST(TopTableExclusion, ExcludedNamesAreNeverEnteredSoTheyTakeNoPosition) {
  struct Case {
    const char* what;
    std::vector<std::string> patterns;
    Ranking expected;
  };
  const std::vector<Offered> records = {{"ALLFILES.ZIP", 90}, {"DOOM.ZIP", 40},   {"allfiles.txt", 80},
                                        {"NEWFILES", 70},     {"TETRIS.ZIP", 12}, {"ARJ.EXE", 30}};
  const Case cases[] = {
      {"nothing excluded", {}, {{"ALLFILES.ZIP", 90}, {"allfiles.txt", 80}, {"NEWFILES", 70}}},
      {"one pattern, any case", {"ALLFILES.*"}, {{"NEWFILES", 70}, {"DOOM.ZIP", 40}, {"ARJ.EXE", 30}}},
      {"patterns add up", {"allfiles.*", "NEW*.*", "*.EXE"}, {{"DOOM.ZIP", 40}, {"TETRIS.ZIP", 12}, {"", 0}}},
      {"a pattern that matches nothing",
       {"*.ARC"},
       {{"ALLFILES.ZIP", 90}, {"allfiles.txt", 80}, {"NEWFILES", 70}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopTable table;
    table.SetExcluded(c.patterns);
    OfferAll(table, 3, records);
    EXPECT_EQ(RankingOf(table), c.expected);
  }
}

// What the warning of a pattern that matched nothing needs: per pattern,
// whether any file offered matched it, whatever became of the file.
TEST(TopTableExclusion, NotesWhichPatternsMatchedAFileOffered) {
  constexpr std::uint8_t NotValidated = DirRecord::NotValidated;
  struct Case {
    const char* what;
    int positions;
    std::vector<std::string> patterns;
    std::vector<Offered> records;
    std::vector<bool> matched;
    std::vector<std::string> unmatched;
    Ranking expected;
  };
  const Case cases[] = {
      {"no patterns", 2, {}, {{"A.ZIP", 5}}, {}, {}, {{"A.ZIP", 5}, {"", 0}}},
      {"in the order given, any letter case",
       2,
       {"*.ARC", "doom.*", "README"},
       {{"DOOM.ZIP", 4}, {"TETRIS.ZIP", 3}},
       {false, true, false},
       {"*.ARC", "README"},
       {{"TETRIS.ZIP", 3}, {"", 0}}},
      {"a name two patterns match is noted for both",
       2,
       {"*.ZIP", "DOOM.*"},
       {{"DOOM.ZIP", 5}, {"ARJ.EXE", 1}},
       {true, true},
       {},
       {{"ARJ.EXE", 1}, {"", 0}}},
      {"a file far below a full table's last count",
       1,
       {"*.TXT"},
       {{"BIG.ZIP", 90}, {"SMALL.TXT", 1}},
       {true},
       {},
       {{"BIG.ZIP", 90}}},
      {"a file not validated, kept out for that",
       2,
       {"NEW.*"},
       {{"A.ZIP", 5}, {"NEW.ZIP", 9, 0, "", -1, NotValidated}},
       {true},
       {},
       {{"A.ZIP", 5}, {"", 0}}},
      {"a table without positions", 0, {"A.*", "B.*"}, {{"A.ZIP", 5}}, {true, false}, {"B.*"}, {}},
      {"once every pattern has matched, later names are still kept out",
       2,
       {"*.ZIP"},
       {{"A.ZIP", 5}, {"C.EXE", 2}, {"B.ZIP", 9}, {"D.EXE", 1}},
       {true},
       {},
       {{"C.EXE", 2}, {"D.EXE", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopTable table;
    table.SetExcluded(c.patterns);
    OfferAll(table, c.positions, c.records);
    EXPECT_EQ(table.PatternsMatched(), c.matched);
    EXPECT_EQ(table.UnmatchedPatterns(), c.unmatched);
    EXPECT_EQ(table.HasUnmatchedPatterns(), !c.unmatched.empty());
    EXPECT_EQ(RankingOf(table), c.expected);
  }
}

// While a pattern has matched no file, the table asks for every record, so
// that the scan passes none by its count alone; then its bar is its last
// position's count again.
TEST(TopTableExclusion, TheBarIsZeroWhileAPatternHasMatchedNoFile) {
  TopTable table;
  table.SetExcluded({"*.TXT"});
  OfferAll(table, 1, {{"BIG.ZIP", 90}});
  EXPECT_EQ(table.Bar(), 0u) << "a full table, a pattern not matched yet";
  EXPECT_FALSE(table.Offer(RecordOf({"SMALL.TXT", 1}), {}));
  EXPECT_EQ(table.Bar(), 90u);

  TopTable none;
  none.SetExcluded({"*.TXT"});
  EXPECT_EQ(none.Bar(), 0u) << "not cleared, a pattern not matched yet";
  EXPECT_FALSE(none.Offer(RecordOf({"A.TXT", 5}), {}));
  EXPECT_EQ(none.Bar(), std::numeric_limits<DownloadCount>::max());

  table.SetExcluded({"*.TXT", "*.ZIP"});
  EXPECT_EQ(table.PatternsMatched(), (std::vector<bool>{false, false}))
      << "new patterns, matched by nothing yet";
  EXPECT_EQ(table.Bar(), 0u);
}

// A file not yet validated is shown by the BBS only to its uploader and to
// callers who may see such files: it takes no position, so the files below
// move up, unless the table keeps such files (--unvalidated). Offline and
// resume-later files the BBS lists to everyone, and so does the table.
TEST(TopTableValidation, FilesNotValidatedTakeNoPositionUnlessKept) {
  constexpr std::uint8_t NotValidated = DirRecord::NotValidated;
  constexpr std::uint8_t Offline = DirRecord::Offline;
  constexpr std::uint8_t ResumeLater = DirRecord::ResumeLater;
  struct Case {
    const char* what;
    bool keeps;
    std::vector<Offered> records;
    Ranking expected;
    std::vector<int> entered;
    std::uint64_t leftOut;  // files not validated kept out that would have had a place
  };
  const Case cases[] = {
      {"not validated: left out, the next file takes its place; one below the bar is not counted",
       false,
       {{"A", 5},
        {"NEW", 9, 0, "", -1, NotValidated},
        {"B", 4},
        {"C", 3},
        {"LOW", 1, 0, "", -1, NotValidated}},
       {{"A", 5}, {"B", 4}, {"C", 3}},
       {1, 0, 2, 3, 0},
       1},
      {"not validated and resume later: still left out",
       false,
       {{"A", 5}, {"HALF", 7, 0, "", -1, NotValidated | ResumeLater}},
       {{"A", 5}, {"", 0}, {"", 0}},
       {1, 0},
       1},
      {"offline, resume later, hatched and the rest: listed",
       false,
       {{"ASK", 5, 0, "", -1, Offline}, {"LATER", 6, 1, "", -1, ResumeLater}, {"ALL", 4, 1, "", -1, 0xFE}},
       {{"LATER", 6}, {"ASK", 5}, {"ALL", 4}},
       {1, 1, 3},
       0},
      {"kept: ranked like any other",
       true,
       {{"A", 5}, {"NEW", 9, 0, "", -1, NotValidated}, {"B", 4}, {"C", 3}},
       {{"NEW", 9}, {"A", 5}, {"B", 4}},
       {1, 1, 3, 0},
       0},
      {"not validated with 0 downloads: no empty place taken either",
       false,
       {{"ZERO", 0, 0, "", -1, NotValidated}},
       {{"", 0}, {"", 0}, {"", 0}},
       {0},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopTable table;
    table.SetKeepsUnvalidated(c.keeps);
    const std::vector<int> entered = OfferAll(table, 3, c.records);
    EXPECT_EQ(RankingOf(table), c.expected);
    EXPECT_EQ(entered, c.entered);
    EXPECT_EQ(table.UnvalidatedLeftOut(), c.leftOut);
  }
  EXPECT_FALSE(TopTable().KeepsUnvalidated()) << "left out unless asked";
}

// One scan offering the records of several lists offers them out of each
// list's own order: of one count, the table ranks by the place each record
// is offered at (later above earlier), so the ranking is the one an offer in
// place order gives.
TEST(TopTable, RecordsOfOneCountRankByTheirPlacesWhateverTheOrderOffered) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint64_t, int>> offers;  // (place, downloads), in the order offered
    Ranking expected;                                   // names are the places
  };
  const std::vector<Case> cases = {
      {"in place order", {{1, 5}, {2, 5}, {3, 5}}, {{"3", 5}, {"2", 5}}},
      {"out of place order", {{3, 5}, {1, 5}, {2, 5}}, {{"3", 5}, {"2", 5}}},
      {"an earlier place of a count kept out when the table is full",
       {{2, 5}, {3, 5}, {1, 5}},
       {{"3", 5}, {"2", 5}}},
      {"a higher count whatever its place", {{3, 5}, {2, 5}, {1, 6}}, {{"1", 6}, {"3", 5}}},
      {"an earlier place below a later one of its count", {{9, 4}, {3, 5}, {5, 4}}, {{"3", 5}, {"9", 4}}},
  };
  for (const Case& c : cases) {
    TopTable table;
    ClearTable(table, 2);
    for (const auto& [place, downloads] : c.offers) {
      const Offered offered{std::to_string(place), static_cast<DownloadCount>(downloads)};
      FileRef ref = RefOf(offered);
      ref.place = place;
      InsertRecord(table, RecordOf(offered), ref);
    }
    EXPECT_EQ(RankingOf(table), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace drvn
