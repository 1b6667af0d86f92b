// The pick list driven by scripted keys: its window on the text page, the
// bar's moves, paging, scrolling and wrapping, letter jumps, tags, the keys
// that end it, and the three string helpers.
#include "tagger/pick_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_codes.h"
#include "console/video.h"
#include "support/console_kit_page.h"
#include "support/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

// The keys the cases type, read as a terminal would send them.
testing::ScriptedKeyboard Script;

using platform::Cell;

// Terminal bytes for the keys the list acts on.
constexpr std::string_view Down = "\x1b[B";
constexpr std::string_view Up = "\x1b[A";
constexpr std::string_view PgDn = "\x1b[6~";
constexpr std::string_view PgUp = "\x1b[5~";
constexpr std::string_view Home = "\x1b[H";
constexpr std::string_view End = "\x1b[F";
constexpr std::string_view Enter = "\r";
constexpr std::string_view Space = " ";

// The mouse and a few codes no terminal byte gives come from the hook, which
// replaces these digits (and records every code it is handed).
constexpr std::string_view MouseDownKey = "1";
constexpr std::string_view MouseUpKey = "2";
constexpr std::string_view LeftButtonKey = "3";
constexpr std::string_view RightButtonKey = "4";
constexpr std::string_view EscCodeKey = "5";
constexpr std::string_view ZeroCodeKey = "0";

struct HookCall {
  int code;
  int current;
  friend bool operator==(const HookCall&, const HookCall&) = default;
};
std::vector<HookCall> HookCalls;

void ScriptHook(std::uint8_t& key, std::uint16_t current) {
  HookCalls.push_back({key, current});
  switch (key) {
    case '0':
      key = 0;
      break;
    case '1':
      key = MouseDown;
      break;
    case '2':
      key = MouseUp;
      break;
    case '3':
      key = MouseLeftButton;
      break;
    case '4':
      key = MouseRightButton;
      break;
    case '5':
      key = 27;
      break;
    default:
      break;
  }
}

using testing::Keys;
using testing::Repeat;

// Item names Item0001, Item0002, ...: eight characters, hot letter I.
std::vector<std::string> Numbered(int count) { return testing::NumberedNames("Item", count); }

// The caller's item array: a length byte and capacity bytes per item, the
// bytes after each text filled with junk the list must not show.
std::vector<std::uint8_t> ItemArray(const std::vector<std::string>& names, std::size_t capacity) {
  std::vector<std::uint8_t> bytes((capacity + 1) * names.size(), 0xB2);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::uint8_t* slot = bytes.data() + (capacity + 1) * i;
    slot[0] = static_cast<std::uint8_t>(names[i].size());
    for (std::size_t k = 0; k < names[i].size(); ++k) slot[1 + k] = static_cast<std::uint8_t>(names[i][k]);
  }
  return bytes;
}

// A cell no list writes, so the window's extent shows.
constexpr Cell Untouched{0xB0, 0x5A};

// Attributes of the default colour set.
constexpr std::uint8_t FrameAttr = 0x1E;
constexpr std::uint8_t LineAttr = 0x17;
constexpr std::uint8_t BarAttr = 0x4F;
constexpr std::uint8_t HotAttr = 0x1F;

class PickListTest : public testing_console::ConsolePageTest {
 protected:
  void TearDown() override {
    Script.Reset();
    InitVideo();
  }

  // A fresh console and keyboard, as at program start, and a list of the
  // case's own with the program's defaults and the script hook.
  static PickList StartCase() {
    platform::ResetConsole();
    Script.Reset();
    InitVideo();
    InitInput(Script.Keys());
    InitScreenInfo();
    HookCalls.clear();
    FillPage(Untouched);
    PickList list;
    InitPickList(list);
    list.settings.pickKeyHook = ScriptHook;
    return list;
  }

  // Runs the list over the names with the keys scripted. Without an ending
  // key the end of the script reads as Esc.
  const PickListResult& RunWith(PickList& list, const std::vector<std::string>& names, std::string_view keys,
                                std::uint8_t capacity = 8) {
    items_ = ItemArray(names, capacity);
    Script.Feed(keys);
    return RunPickList(list, Script.Keys(), items_.data(), capacity,
                       static_cast<std::uint16_t>(names.size()));
  }

  static std::pair<int, int> Position(const PickList& list) { return {list.currentItem, list.topItem}; }

  std::vector<std::uint8_t> items_;
};

TEST_F(PickListTest, WindowForTenOrMoreEightCharacterNames) {
  PickList list = StartCase();
  RunWith(list, Numbered(12), Enter);

  // Frame: columns 32-46, rows 7-18, in the frame colours.
  EXPECT_EQ(CharsOf(7, 32, 46), "\xDA" + std::string(13, '\xC4') + "\xBF");
  EXPECT_EQ(CharsOf(18, 32, 46), "\xC0" + std::string(13, '\xC4') + "\xD9");
  EXPECT_TRUE(AllAttr(7, 32, 46, FrameAttr));
  EXPECT_TRUE(AllAttr(18, 32, 46, FrameAttr));
  for (int row = 8; row <= 16; ++row) {
    EXPECT_EQ(CellAt(32, row), (Cell{0xB3, FrameAttr})) << "row " << row;
    EXPECT_EQ(CellAt(46, row), (Cell{0xB3, FrameAttr})) << "row " << row;
  }
  EXPECT_EQ(CellAt(46, 17), (Cell{25, FrameAttr})) << "more items below";

  // Nothing outside the frame.
  EXPECT_EQ(CharsOf(6, 30, 48), std::string(19, '\xB0'));
  EXPECT_EQ(CharsOf(19, 30, 48), std::string(19, '\xB0'));
  EXPECT_EQ(CellAt(31, 12), Untouched);
  EXPECT_EQ(CellAt(47, 12), Untouched);

  // Item 1 highlighted: left mark, tag mark, blank, the name padded to 9, right mark.
  EXPECT_EQ(CharsOf(8, 33, 45), "\x10  Item0001 \x11");
  EXPECT_TRUE(AllAttr(8, 33, 45, BarAttr));
  // Items 2 to 10 on rows 9 to 17 as normal lines, the hot letter I in white.
  for (int item = 2; item <= 10; ++item) {
    const int row = 7 + item;
    EXPECT_EQ(CharsOf(row, 33, 45), "   " + Numbered(item).back() + "  ") << "row " << row;
    EXPECT_EQ(CellAt(36, row), (Cell{'I', HotAttr})) << "row " << row;
    EXPECT_TRUE(AllAttr(row, 33, 35, LineAttr)) << "row " << row;
    EXPECT_TRUE(AllAttr(row, 37, 45, LineAttr)) << "row " << row;
  }
}

TEST_F(PickListTest, MonochromeDefaults) {
  PickList list = StartCase();
  IsColour = false;
  InitPickList(list);
  list.settings.pickKeyHook = ScriptHook;
  RunWith(list, Numbered(3), Enter);

  EXPECT_TRUE(AllAttr(7, 32, 46, 0x0F)) << "frame";
  EXPECT_TRUE(AllAttr(8, 33, 45, 0x0F)) << "bar";
  EXPECT_EQ(CellAt(36, 9), (Cell{'I', 0x0F})) << "hot letter";
  EXPECT_TRUE(AllAttr(9, 37, 45, 0x07)) << "item line";
}

TEST_F(PickListTest, ThreeItemsWrapForArrowKeysOnly) {
  const struct {
    const char* name;
    std::string keys;
    int current;
  } cases[] = {
      {"Down on 3 wraps to 1", Keys({Down, Down, Down}), 1},
      {"Up on 1 wraps to 3", Keys({Up}), 3},
      {"Up twice", Keys({Up, Up}), 2},
      {"MouseDown on 3 stays", Keys({Down, Down, MouseDownKey}), 3},
      {"MouseUp on 1 stays", Keys({MouseUpKey}), 1},
      {"MouseDown moves inside", Keys({MouseDownKey, MouseDownKey}), 3},
  };
  for (const auto& c : cases) {
    PickList list = StartCase();
    RunWith(list, Numbered(3), c.keys + std::string(Enter));
    EXPECT_EQ(Position(list), std::make_pair(c.current, 1)) << c.name;
    EXPECT_EQ(CharsOf(7 + c.current, 33, 45).substr(3, 8), Numbered(c.current).back()) << c.name;
    EXPECT_TRUE(AllAttr(7 + c.current, 33, 45, BarAttr)) << c.name;
  }

  // Three rows, no scroll marks: the frame's right edge stays plain.
  EXPECT_EQ(CharsOf(11, 32, 46), "\xC0" + std::string(13, '\xC4') + "\xD9");
  EXPECT_EQ(CellAt(46, 8), (Cell{0xB3, FrameAttr}));
  EXPECT_EQ(CellAt(46, 10), (Cell{0xB3, FrameAttr}));
}

TEST_F(PickListTest, TenItemsFitAndWrap) {
  PickList list = StartCase();
  RunWith(list, Numbered(10), Repeat(Down, 10) + std::string(Enter));
  EXPECT_EQ(Position(list), std::make_pair(1, 1));
  EXPECT_EQ(CellAt(46, 8), (Cell{0xB3, FrameAttr}));
  EXPECT_EQ(CellAt(46, 17), (Cell{0xB3, FrameAttr}));
  EXPECT_EQ(CharsOf(18, 32, 32), "\xC0");
}

TEST_F(PickListTest, ElevenItemsScrollWithMarks) {
  PickList list = StartCase();
  RunWith(list, Numbered(11), Enter);
  EXPECT_EQ(CellAt(46, 8), (Cell{0xB3, FrameAttr})) << "nothing above at the start";
  EXPECT_EQ(CellAt(46, 17), (Cell{25, FrameAttr})) << "down mark at the start";

  list = StartCase();
  RunWith(list, Numbered(11), Repeat(Down, 10) + std::string(Enter));
  EXPECT_EQ(Position(list), std::make_pair(11, 2)) << "Down on 10 scrolls by one row";
  EXPECT_EQ(CellAt(46, 8), (Cell{24, FrameAttr})) << "up mark";
  EXPECT_EQ(CellAt(46, 17), (Cell{0xB3, FrameAttr})) << "down mark gone";
  EXPECT_EQ(CharsOf(8, 33, 45), "   Item0002  ");
  EXPECT_EQ(CharsOf(17, 33, 45), "\x10  Item0011 \x11");
  EXPECT_TRUE(AllAttr(16, 37, 45, LineAttr)) << "item 10 back to a normal line";

  list = StartCase();
  RunWith(list, Numbered(11), Repeat(Down, 12) + std::string(Enter));
  EXPECT_EQ(Position(list), std::make_pair(11, 2)) << "Down on 11 stays: a scrolling list does not wrap";

  list = StartCase();
  RunWith(list, Numbered(11), Keys({Up, Enter}));
  EXPECT_EQ(Position(list), std::make_pair(1, 1)) << "Up on 1 stays";

  list = StartCase();
  RunWith(list, Numbered(11), Repeat(Down, 10) + Repeat(Up, 10) + std::string(Enter));
  EXPECT_EQ(Position(list), std::make_pair(1, 1)) << "Up above the window scrolls back";
  EXPECT_EQ(CellAt(46, 8), (Cell{0xB3, FrameAttr}));
  EXPECT_EQ(CellAt(46, 17), (Cell{25, FrameAttr}));
}

TEST_F(PickListTest, PagingHomeAndEndInTwentyFiveItems) {
  const struct {
    const char* name;
    std::string keys;
    int current;
    int top;
  } cases[] = {
      {"PgDn", Keys({PgDn}), 11, 11},
      {"PgDn PgDn", Keys({PgDn, PgDn}), 21, 16},
      {"PgDn x3", Keys({PgDn, PgDn, PgDn}), 25, 16},
      {"PgDn x3 PgUp", Keys({PgDn, PgDn, PgDn, PgUp}), 15, 6},
      {"PgUp at the top", Keys({PgUp}), 1, 1},
      {"PgDn PgUp", Keys({PgDn, PgUp}), 1, 1},
      {"Down x3 PgUp", Keys({Down, Down, Down, PgUp}), 1, 1},
      {"Down x3 PgDn", Keys({Down, Down, Down, PgDn}), 14, 11},
      {"End", Keys({End}), 25, 16},
      {"End Home", Keys({End, Home}), 1, 1},
      {"End Up x10 scrolls up", Keys({End}) + Repeat(Up, 10), 15, 15},
      {"End Down stays", Keys({End, Down}), 25, 16},
      // The top item as many as the rows: PgUp goes to the first page, never
      // above item 1.
      {"Down x18", Repeat(Down, 18), 19, 10},
      {"Down x18 PgUp", Repeat(Down, 18) + std::string(PgUp), 9, 1},
      {"Down x19 PgUp", Repeat(Down, 19) + std::string(PgUp), 10, 1},
      {"Down x20 PgUp", Repeat(Down, 20) + std::string(PgUp), 11, 2},
  };
  const std::vector<std::string> names = Numbered(25);
  for (const auto& c : cases) {
    PickList list = StartCase();
    RunWith(list, names, c.keys + std::string(Enter));
    EXPECT_EQ(Position(list), std::make_pair(c.current, c.top)) << c.name;
    // The window shows ten items from the top one, the bar on the current item.
    for (int row = 8; row <= 17; ++row) {
      const int item = c.top + row - 8;
      const bool bar = item == c.current;
      EXPECT_EQ(CharsOf(row, 33, 45), std::string(bar ? "\x10" : " ") + "  " +
                                          names[static_cast<std::size_t>(item - 1)] + (bar ? " \x11" : "  "))
          << c.name << " row " << row;
      EXPECT_EQ(CellAt(33, row).attr, bar ? BarAttr : LineAttr) << c.name << " row " << row;
    }
    EXPECT_EQ(CellAt(46, 8).ch, c.top > 1 ? 24 : 0xB3) << c.name;
    EXPECT_EQ(CellAt(46, 17).ch, c.top < 16 ? 25 : 0xB3) << c.name;
  }
}

TEST_F(PickListTest, PagingWithoutScrollingGoesToTheEnds) {
  const struct {
    std::string keys;
    int current;
  } cases[] = {
      {Keys({PgDn}), 5},       {Keys({PgDn, PgDn}), 5}, {Keys({PgDn, PgUp}), 1},
      {Keys({Down, PgUp}), 1}, {Keys({End}), 5},        {Keys({End, Home}), 1},
  };
  for (const auto& c : cases) {
    PickList list = StartCase();
    RunWith(list, Numbered(5), c.keys + std::string(Enter));
    EXPECT_EQ(Position(list), std::make_pair(c.current, 1)) << c.keys;
    EXPECT_TRUE(AllAttr(7 + c.current, 33, 45, BarAttr)) << c.keys;
    for (int row = 8; row <= 12; ++row) {
      if (row != 7 + c.current) {
        EXPECT_EQ(CellAt(33, row).attr, LineAttr) << c.keys << " row " << row;
      }
    }
  }
}

TEST_F(PickListTest, LettersJumpToTheNextItemWithThatFirstCapital) {
  const std::vector<std::string> names = {"Alpha", "beta", "Bravo"};
  const struct {
    std::string keys;
    int current;
  } cases[] = {
      {"a", 1},                        // only the current item starts with A
      {"A", 1}, {"b", 3},              // beta has no capital letter
      {"B", 3}, {"ba", 1}, {"bb", 3},  // round the list back to Bravo itself: no move
      {"x", 1}, {"bB", 3},
  };
  for (const auto& c : cases) {
    PickList list = StartCase();
    RunWith(list, names, c.keys + std::string(Enter));
    EXPECT_EQ(Position(list), std::make_pair(c.current, 1)) << c.keys;
  }
}

TEST_F(PickListTest, LetterJumpOutsideTheWindowScrollsToIt) {
  std::vector<std::string> names;
  for (int i = 1; i <= 25; ++i) names.push_back("item" + std::to_string(i));
  names[5 - 1] = "Kilo";
  names[12 - 1] = "Quebec";
  names[20 - 1] = "Zulu";
  const struct {
    std::string keys;
    int current;
    int top;
  } cases[] = {
      {"k", 5, 1},    // inside the window: the bar moves
      {"q", 12, 12},  // below it: the item comes to the top
      {"z", 20, 16},  // near the end: the last page
      {"zk", 5, 5},
  };
  for (const auto& c : cases) {
    PickList list = StartCase();
    RunWith(list, names, c.keys + std::string(Enter));
    EXPECT_EQ(Position(list), std::make_pair(c.current, c.top)) << c.keys;
  }
}

TEST_F(PickListTest, HotLetterIsTheFirstCapital) {
  PickList list = StartCase();
  // Longest 6 characters: w = 7, a box of 13 columns from column 33.
  RunWith(list, {"first", "myFile", "none"}, Enter);
  EXPECT_EQ(CharsOf(9, 34, 44), "   myFile  ");
  EXPECT_EQ(CellAt(39, 9), (Cell{'F', HotAttr})) << "x1 + 6";
  EXPECT_TRUE(AllAttr(9, 34, 38, LineAttr));
  EXPECT_TRUE(AllAttr(9, 40, 44, LineAttr));
  EXPECT_TRUE(AllAttr(10, 34, 44, LineAttr)) << "no capital, no hot letter";
}

TEST_F(PickListTest, HotLetterCutOffByAFixedWidthIsNotShown) {
  PickList list = StartCase();
  list.settings.itemWidth = 3;
  RunWith(list, {"first", "abcdeF", "abC"}, Enter);
  // w = 3, a box of 9 columns from column 35; lines at 36-42.
  EXPECT_EQ(CharsOf(9, 36, 42), "   abc ");
  EXPECT_TRUE(AllAttr(9, 36, 42, LineAttr));
  EXPECT_EQ(CellAt(43, 9), (Cell{0xB3, FrameAttr}));
  EXPECT_EQ(CellAt(44, 9), Untouched);
  EXPECT_EQ(CellAt(41, 10), (Cell{'C', HotAttr})) << "the last character of the field still counts";
}

TEST_F(PickListTest, TagKeysToggleTheCurrentItem) {
  const struct {
    const char* name;
    bool allowTagging;
    std::string keys;
    std::vector<int> tagged;
  } cases[] = {
      {"one Space", true, Keys({Space}), {1}},
      {"Space twice", true, Keys({Space, Space}), {}},
      {"two items", true, Keys({Space, Down, Space}), {1, 2}},
      {"tag, move, back, untag", true, Keys({Space, Down, Up, Space}), {}},
      {"tagging off", false, Keys({Space, Down, Space}), {}},
  };
  for (const auto& c : cases) {
    PickList list = StartCase();
    list.settings.allowTagging = c.allowTagging;
    RunWith(list, Numbered(3), c.keys + std::string(Enter));
    std::vector<int> tagged;
    for (int i = 0; i <= MaxPickItems; ++i) {
      if (list.result.tagged[static_cast<std::size_t>(i)]) tagged.push_back(i);
    }
    EXPECT_EQ(tagged, c.tagged) << c.name;
  }

  // The mark shows on the bar and stays when the bar moves on.
  PickList list = StartCase();
  RunWith(list, Numbered(3), Keys({Space, Down, Enter}));
  EXPECT_EQ(CharsOf(8, 33, 45), " \xFB Item0001  ");
  EXPECT_EQ(CharsOf(9, 33, 45), "\x10  Item0002 \x11");

  list = StartCase();
  RunWith(list, Numbered(3), Keys({Space, Enter}));
  EXPECT_EQ(CharsOf(8, 33, 45), "\x10\xFB Item0001 \x11");
  EXPECT_TRUE(AllAttr(8, 33, 45, BarAttr));
}

TEST_F(PickListTest, EveryEndingKeyKeepsTheTags) {
  const struct {
    const char* name;
    std::string_view key;
    int lastKey;
  } cases[] = {
      {"Enter", Enter, 13},
      {"left button", LeftButtonKey, MouseLeftButton},
      {"right button", RightButtonKey, MouseRightButton},
      {"Esc key", "\x1b", 27},
      {"end of input", "", 27},
      {"Esc code from the hook", EscCodeKey, 27},
  };
  for (const auto& c : cases) {
    PickList list = StartCase();
    const PickListResult& returned = RunWith(list, Numbered(3), Keys({Space, Down, c.key}));
    EXPECT_EQ(&returned, &list.result) << c.name << ": the result is kept in the list";
    EXPECT_EQ(list.result.lastKey, c.lastKey) << c.name;
    EXPECT_TRUE(list.result.tagged[1]) << c.name;
    EXPECT_FALSE(list.result.tagged[2]) << c.name;
    EXPECT_EQ(list.result.chosenItem, 2) << c.name;
  }
}

TEST_F(PickListTest, WithoutEscapeEscAndRightButtonDoNothing) {
  PickList list = StartCase();
  list.settings.allowEscape = false;
  RunWith(list, Numbered(3), Keys({EscCodeKey, RightButtonKey, Down, Enter}));
  EXPECT_EQ(list.result.lastKey, 13);
  EXPECT_EQ(list.result.chosenItem, 2);
}

TEST_F(PickListTest, HookSeesEveryCodeFirst) {
  PickList list = StartCase();
  RunWith(list, Numbered(3), Keys({Down, Down, "x", ZeroCodeKey, Enter}));
  const std::vector<HookCall> expected = {{208, 1}, {208, 2}, {'x', 3}, {'0', 3}, {13, 3}};
  EXPECT_EQ(HookCalls, expected);

  // A code the hook turns into 0 does nothing, even when 0 is a tag key.
  list = StartCase();
  list.settings.tagKeys.set(0);
  RunWith(list, Numbered(3), Keys({ZeroCodeKey, Enter}));
  EXPECT_FALSE(list.result.tagged[1]);
}

TEST_F(PickListTest, EachRunStartsAtTheTopWithNoTags) {
  PickList list = StartCase();
  RunWith(list, Numbered(25), Keys({PgDn, Space, Enter}));
  EXPECT_EQ(Position(list), std::make_pair(11, 11)) << "kept after the run";
  EXPECT_TRUE(list.result.tagged[11]);

  Script.Feed(Enter);
  RunPickList(list, Script.Keys(), items_.data(), 8, 25);
  EXPECT_EQ(Position(list), std::make_pair(1, 1));
  EXPECT_FALSE(list.result.tagged[11]);
  EXPECT_EQ(list.result.chosenItem, 1);
}

TEST_F(PickListTest, ListsKeepTheirOwnPositionAndResult) {
  PickList first = StartCase();
  RunWith(first, Numbered(25), Keys({PgDn, Space, Enter}));
  PickList second = StartCase();
  second.settings.tagMark = '*';
  RunWith(second, Numbered(3), Keys({Down, Space, "\x1b"}));

  EXPECT_EQ(Position(first), std::make_pair(11, 11));
  EXPECT_TRUE(first.result.tagged[11]);
  EXPECT_FALSE(first.result.tagged[2]);
  EXPECT_EQ(first.result.lastKey, 13);
  EXPECT_EQ(first.settings.tagMark, 251);
  EXPECT_EQ(Position(second), std::make_pair(2, 1));
  EXPECT_TRUE(second.result.tagged[2]);
  EXPECT_FALSE(second.result.tagged[11]);
  EXPECT_EQ(second.result.lastKey, 27);
  EXPECT_EQ(CharsOf(9, 33, 45), "\x10* Item0002 \x11");
}

TEST_F(PickListTest, LongListsReachAndTagEveryItem) {
  PickList list = StartCase();
  RunWith(list, Numbered(300), Keys({End, Space, Up, Space, Enter}));
  EXPECT_EQ(Position(list), std::make_pair(299, 291));
  EXPECT_TRUE(list.result.tagged[300]);
  EXPECT_TRUE(list.result.tagged[299]);
  EXPECT_EQ(CharsOf(17, 33, 45), " \xFB Item0300  ");
  EXPECT_EQ(CharsOf(16, 33, 45), "\x10\xFB Item0299 \x11");

  list = StartCase();
  RunWith(list, Numbered(300), Repeat(PgDn, 30) + std::string(Enter));
  EXPECT_EQ(Position(list), std::make_pair(300, 291));

  list = StartCase();
  std::vector<std::string> names = Numbered(300);
  names[280 - 1] = "zZ280";
  RunWith(list, names, Keys({"z", Space, Enter}));
  EXPECT_EQ(Position(list), std::make_pair(280, 280));
  EXPECT_TRUE(list.result.tagged[280]);
}

TEST_F(PickListTest, LayoutFollowsTheSettings) {
  const struct {
    const char* name;
    std::uint8_t boxColumn;
    bool anchorLeft;
    std::uint8_t boxRow;
    std::uint8_t visibleRows;
    int count;
    int x1, y1, x2, y2;
    bool scrolls;
  } cases[] = {
      {"defaults, 3 items", 0, true, 0, 0, 3, 32, 7, 46, 11, false},
      {"left edge at 5", 5, true, 0, 0, 3, 5, 7, 19, 11, false},
      {"right edge at 60", 60, false, 0, 0, 3, 46, 7, 60, 11, false},
      {"top at row 3", 0, true, 3, 0, 3, 32, 3, 46, 7, false},
      {"two visible rows", 0, true, 0, 2, 3, 32, 7, 46, 10, true},
      {"cut at the last row", 0, true, 20, 0, 10, 32, 20, 46, 25, true},
  };
  for (const auto& c : cases) {
    PickList list = StartCase();
    list.settings.boxColumn = c.boxColumn;
    list.settings.anchorLeft = c.anchorLeft;
    list.settings.boxRow = c.boxRow;
    list.settings.visibleRows = c.visibleRows;
    RunWith(list, Numbered(c.count), Enter);
    EXPECT_EQ(CellAt(c.x1, c.y1).ch, 0xDA) << c.name;
    EXPECT_EQ(CellAt(c.x2, c.y1).ch, 0xBF) << c.name;
    EXPECT_EQ(CellAt(c.x1, c.y2).ch, 0xC0) << c.name;
    EXPECT_EQ(CellAt(c.x2, c.y2).ch, 0xD9) << c.name;
    EXPECT_EQ(CharsOf(c.y1 + 1, c.x1 + 1, c.x2 - 1), "\x10  Item0001 \x11") << c.name;
    EXPECT_EQ(CellAt(c.x2, c.y2 - 1).ch, c.scrolls ? 25 : 0xB3) << c.name;
    if (c.y2 < 25) {
      EXPECT_EQ(CellAt(c.x1, c.y2 + 1), Untouched) << c.name;
    }
  }
}

TEST_F(PickListTest, FixedWidthCutsItems) {
  PickList list = StartCase();
  list.settings.itemWidth = 4;
  RunWith(list, Numbered(3), Keys({Down, Enter}));
  // w = 4: a box of 10 columns from column 35.
  EXPECT_EQ(CharsOf(7, 35, 44), "\xDA" + std::string(8, '\xC4') + "\xBF");
  EXPECT_EQ(CharsOf(8, 36, 43), "   Item ");
  EXPECT_EQ(CharsOf(9, 36, 43), "\x10  Item\x11");
}

TEST(PickListStrings, FirstCapital) {
  const struct {
    std::string_view text;
    int pos;
    int letter;
  } cases[] = {
      {"", 0, 0},
      {"abc", 0, 0},
      {"myFile", 3, 'F'},
      {"Alpha", 1, 'A'},
      {"z9Z", 3, 'Z'},
      {"\x80\x8E\x9A", 0, 0},  // capitals above 127 do not count
      {"\x8E"
       "aQ",
       3, 'Q'},
      {"@[`{", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstCapitalPos(c.text), c.pos) << c.text;
    EXPECT_EQ(FirstCapital(c.text), c.letter) << c.text;
  }
}

TEST(PickListStrings, PadTo) {
  const struct {
    std::string_view text;
    std::uint8_t n;
    char fill;
    std::string_view padded;
  } cases[] = {
      {"abc", 5, '.', "abc.."}, {"abcdef", 3, ' ', "abc"}, {"ab", 2, 'x', "ab"},
      {"", 0, ' ', ""},         {"", 3, '-', "---"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadTo(c.text, c.n, static_cast<std::uint8_t>(c.fill)).view(), c.padded) << c.text;
  }
  EXPECT_EQ(PadTo("a", 255, ' ').size(), 255u);
}

}  // namespace
}  // namespace drvn
