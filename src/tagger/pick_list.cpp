// The pick list: a framed window of one-line items on the text page, a
// highlight bar moved by the keys and the mouse, scrolling when there are more
// items than rows, tags toggled by the tag keys, hot letters to jump by, and a
// set of keys that end it. The results and the last position stay for the
// caller.
#include "tagger/pick_list.h"

#include <algorithm>

#include "console/key_codes.h"
#include "console/video.h"

namespace drvn {

namespace {

// The codes from 199 up lie above the ASCII letters, so UpperCased leaves them alone and none can
// pass for a hot letter.
constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyEsc = 27;
constexpr std::uint8_t KeySpace = 32;
constexpr std::uint8_t KeyHome = 199;
constexpr std::uint8_t KeyUp = 200;
constexpr std::uint8_t KeyPgUp = 201;
constexpr std::uint8_t KeyEnd = 207;
constexpr std::uint8_t KeyDown = 208;
constexpr std::uint8_t KeyPgDn = 209;

constexpr std::uint8_t UpArrow = 24;
constexpr std::uint8_t DownArrow = 25;
constexpr std::uint8_t Blank = ' ';

// The longest text the list takes from an item.
constexpr std::size_t MaxItemChars = 80;

// The row count and top row used when visibleRows or boxRow is 0; a short list or the screen's
// bottom edge can still reduce the rows.
constexpr int DefaultRows = 10;
constexpr int DefaultTopRow = 7;
constexpr int ScreenColumns = 80;

void HookDoesNothing(std::uint8_t&, std::uint16_t) {}

// What one run works on and with. Items are read from the caller's array
// whenever one is drawn; the list keeps no copy of them.
struct RunState {
  // Borrowed from the caller, so the array must outlive the run.
  const std::uint8_t* items = nullptr;
  int capacity = 0;
  int count = 0;
  int width = 0;  // the item field, w
  int rows = 0;   // visible item rows
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  // Set when some items don't fit. It also switches off the wrap from one end to the other in
  // MoveDown and MoveUp.
  bool scrolls = false;
  bool done = false;
  std::array<bool, MaxPickItems + 1> tags{};  // [1] .. [count]
};

// One run of the list: its layout and tags, the settings and the position
// it works on, and the keys it reads.
class PickListRun {
 public:
  PickListRun(PickList& list, platform::Keyboard& keyboard) : list_(list), keyboard_(keyboard) {}

  const PickListResult& Run(const std::uint8_t* items, std::uint8_t capacity, std::uint16_t count);

 private:
  // Item i (from 1): its stored text, no longer than its capacity and 80.
  std::string_view ItemText(int i) {
    // Each slot is a length byte plus the full capacity, however short its text: with capacity 8,
    // item 3 starts at offset 18.
    const std::uint8_t* stored = run_.items + static_cast<std::ptrdiff_t>(run_.capacity + 1) * (i - 1);
    // The stored length byte may exceed the capacity; without the limit the view would run on into
    // the next slot.
    const std::size_t length =
        std::min<std::size_t>({stored[0], static_cast<std::size_t>(run_.capacity), MaxItemChars});
    return std::string_view(reinterpret_cast<const char*>(stored + 1), length);
  }

  int LastVisible() { return list_.topItem + run_.rows - 1; }

  // Works out the box from the settings, where 0 means automatic. The width must come before the
  // columns, and the row count before the bottom edge.
  void LayoutPickList() {
    if (list_.settings.itemWidth != 0) {
      run_.width = list_.settings.itemWidth;
    } else {
      std::size_t longest = 0;
      for (int i = 1; i <= run_.count; ++i) longest = std::max(longest, ItemText(i).size());
      // One more than the longest text, so a blank stays between it and the right bar mark.
      run_.width = static_cast<int>(longest) + 1;
    }
    // Six extra columns: two for the frame, then the left mark, the tag mark, a blank and the
    // right mark. Names of 8 characters give a width of 9 and a box of 15, centred on columns 32
    // to 46.
    const int boxWidth = run_.width + 6;

    run_.rows = list_.settings.visibleRows != 0 ? list_.settings.visibleRows : DefaultRows;
    run_.rows = std::min(run_.rows, run_.count);

    if (list_.settings.boxColumn == 0) {
      run_.x1 = (ScreenColumns - boxWidth) / 2;
      run_.x2 = run_.x1 + boxWidth - 1;
    } else if (list_.settings.anchorLeft) {
      run_.x1 = list_.settings.boxColumn;
      run_.x2 = run_.x1 + boxWidth - 1;
    } else {
      // Without anchorLeft the column given is the box's right edge, and the box grows to the left
      // from it.
      run_.x2 = list_.settings.boxColumn;
      run_.x1 = run_.x2 - boxWidth + 1;
    }

    run_.y1 = list_.settings.boxRow != 0 ? list_.settings.boxRow : DefaultTopRow;
    // The frame takes a row above and a row below the items. A box that would pass the bottom of
    // the screen ends on the last row and gives up item rows instead.
    if (run_.y1 + run_.rows + 1 > ScreenRows) {
      run_.y2 = ScreenRows;
      run_.rows = run_.y2 - run_.y1 - 1;
    } else {
      run_.y2 = run_.y1 + run_.rows + 1;
    }
    // Must follow the cut above, since a list that fitted by count alone may need scrolling once
    // it has lost rows.
    run_.scrolls = run_.rows < run_.count;
  }

  std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

  // Draws one whole line inside the frame, so it also wipes the bar or the item that stood there.
  // The row is reckoned from topItem, so the item must be in the visible window.
  void DrawPickItem(int i, bool highlighted) {
    const std::string_view item = ItemText(i);
    const int row = run_.y1 + 1 + (i - list_.topItem);
    const char mark =
        static_cast<char>(run_.tags[static_cast<std::size_t>(i)] ? list_.settings.tagMark : Blank);

    Text255 line;
    line.Append(static_cast<char>(highlighted ? list_.settings.barLeftMark : Blank));
    line.Append(mark);
    line.Append(static_cast<char>(Blank));
    line.Append(PadTo(item, Byte(run_.width), Blank).view());
    line.Append(static_cast<char>(highlighted ? list_.settings.barRightMark : Blank));

    if (highlighted) {
      WriteAt(Byte(run_.x1 + 1), Byte(row), MakeAttribute(list_.settings.barFg, list_.settings.barBg),
              line.view());
      return;
    }
    WriteAt(Byte(run_.x1 + 1), Byte(row), MakeAttribute(list_.settings.normalFg, list_.settings.normalBg),
            line.view());

    // The hot letter stands out on a normal line. When a fixed item width cuts
    // the item before its first capital, the letter is not shown at all: drawn
    // where it belongs it would land on the bar's right edge or the frame.
    const int p = FirstCapitalPos(item);
    if (p > 0 && p <= run_.width) {
      // The text starts at x1 + 4, after the frame, the left mark, the tag mark and a blank; a
      // capital at position 1 therefore lands on x1 + 4.
      WriteAt(Byte(run_.x1 + 3 + p), Byte(row), MakeAttribute(list_.settings.hotFg, list_.settings.normalBg),
              item.substr(static_cast<std::size_t>(p - 1), 1));
    }
  }

  void DrawScrollCell(int row, bool arrowShown, std::uint8_t arrow) {
    if (arrowShown) {
      const char ch = static_cast<char>(arrow);
      WriteAt(Byte(run_.x2), Byte(row), MakeAttribute(list_.settings.borderFg, list_.settings.borderBg),
              std::string_view(&ch, 1));
    } else {
      // Puts back one cell of the frame's right side, which removes an arrow left from an earlier
      // position.
      DrawVLine(Byte(run_.x2), Byte(row), Byte(row), list_.settings.borderFg, list_.settings.borderBg,
                list_.settings.borderStyle);
    }
  }

  void DrawScrollMarks() {
    if (!run_.scrolls) return;
    DrawScrollCell(run_.y1 + 1, list_.topItem > 1, UpArrow);
    DrawScrollCell(run_.y2 - 1, LastVisible() < run_.count, DownArrow);
  }

  // Both topItem and currentItem must be set before this, with the current item inside the window.
  // The bar is drawn last, over the normal line just written for the same item.
  void RedrawPickList() {
    for (int i = list_.topItem; i <= LastVisible(); ++i) DrawPickItem(i, false);
    DrawPickItem(list_.currentItem, true);
    DrawScrollMarks();
  }

  void SetTop(int top) { list_.topItem = static_cast<std::uint16_t>(top); }
  void SetCurrent(int current) { list_.currentItem = static_cast<std::uint16_t>(current); }

  // Moves the bar to another item inside the window: two lines are redrawn.
  void MoveBarTo(int item) {
    DrawPickItem(list_.currentItem, false);
    SetCurrent(item);
    DrawPickItem(list_.currentItem, true);
  }

  void MoveDown(std::uint8_t k) {
    DrawPickItem(list_.currentItem, false);
    if (list_.currentItem < run_.count) {
      SetCurrent(list_.currentItem + 1);
    } else if (!run_.scrolls && k == KeyDown) {
      // Only a list that fits whole wraps, so item 1 is already on screen and topItem need not
      // change. The mouse stops at the last item.
      SetCurrent(1);
    }
    // The bar moves one item at a time, so scrolling by one is enough: with 10 rows from item 1,
    // going from item 10 to 11 makes item 2 the top.
    if (list_.currentItem > LastVisible()) {
      SetTop(list_.topItem + 1);
      RedrawPickList();
    } else {
      DrawPickItem(list_.currentItem, true);
    }
  }

  void MoveUp(std::uint8_t k) {
    DrawPickItem(list_.currentItem, false);
    if (list_.currentItem > 1) {
      SetCurrent(list_.currentItem - 1);
    } else if (!run_.scrolls && k == KeyUp) {
      // As in MoveDown, the wrap is for the arrow key alone and needs no scrolling.
      SetCurrent(run_.count);
    }
    if (list_.currentItem < list_.topItem) {
      SetTop(list_.topItem - 1);
      RedrawPickList();
    } else {
      DrawPickItem(list_.currentItem, true);
    }
  }

  void PageUp() {
    if (run_.scrolls) {
      if (list_.currentItem > run_.rows) {
        SetCurrent(list_.currentItem - run_.rows);
        // Bar and window move by the same page, so the bar keeps its row until the top is held at
        // 1: with 10 rows, item 12 under top 5 becomes item 2 under top 1.
        SetTop(list_.topItem > run_.rows ? list_.topItem - run_.rows : 1);
      } else {
        SetCurrent(1);
        SetTop(1);
      }
      RedrawPickList();
    } else if (list_.currentItem > 1) {
      MoveBarTo(1);
    }
  }

  void PageDown() {
    if (run_.scrolls) {
      if (list_.currentItem + run_.rows <= run_.count) {
        SetCurrent(list_.currentItem + run_.rows);
        // The window moves a full page only if that page can be filled; otherwise it stops with
        // the last item on the bottom row. With 35 items and 10 rows, top 11 goes to 21, then to
        // 26 rather than 31.
        SetTop(list_.topItem + 2 * run_.rows - 1 <= run_.count ? list_.topItem + run_.rows
                                                               : run_.count - run_.rows + 1);
      } else {
        SetCurrent(run_.count);
        SetTop(run_.count - run_.rows + 1);
      }
      RedrawPickList();
    } else if (list_.currentItem < run_.count) {
      MoveBarTo(run_.count);
    }
  }

  // The next item after the current one, round the end, whose first capital
  // is the letter. The current item itself is never chosen.
  void JumpToLetter(std::uint8_t u) {
    // The remainder before adding 1 keeps the numbers from 1 to count: from item 4 of 5 the search
    // takes 5, 1, 2, 3 and stops. With a single item the loop doesn't run.
    for (int j = list_.currentItem % run_.count + 1; j != list_.currentItem; j = j % run_.count + 1) {
      if (FirstCapital(ItemText(j)) != u) continue;
      if (j >= list_.topItem && j <= LastVisible()) {
        MoveBarTo(j);
      } else {
        SetCurrent(j);
        // The item found becomes the top line, unless too few items follow to fill the window:
        // item 30 of 35 with 10 rows gives top 26.
        SetTop(j + run_.rows - 1 > run_.count ? run_.count - run_.rows + 1 : j);
        RedrawPickList();
      }
      return;
    }
  }

  std::uint8_t UpperCased(std::uint8_t k) {
    return k >= 'a' && k <= 'z' ? static_cast<std::uint8_t>(k - 32) : k;
  }

  // The order of the tests decides what a key does: an end key wins over a tag key, and a tag key
  // over moving and hot letters. Both sets are tested with the key as read, so upper and lower
  // case are separate entries there.
  void HandleKey(std::uint8_t k) {
    if (list_.settings.endKeys.test(k)) {
      run_.done = true;
      return;
    }
    if (k == 0) return;
    // With tagging off, a tag key falls through and can still act as a movement key or hot letter.
    if (list_.settings.tagKeys.test(k) && list_.settings.allowTagging) {
      auto& tag = run_.tags[list_.currentItem];
      tag = !tag;
      DrawPickItem(list_.currentItem, true);
      return;
    }

    const std::uint8_t u = UpperCased(k);
    switch (u) {
      case KeyEsc:
      case MouseRightButton:
        // Tags made so far stay in the result on this way out too; the caller can tell it from the
        // others by lastKey.
        if (list_.settings.allowEscape) run_.done = true;
        break;
      case KeyDown:
      case MouseDown:
        MoveDown(k);
        break;
      case KeyUp:
      case MouseUp:
        MoveUp(k);
        break;
      case KeyHome:
        // The bar is always inside the window, so when it is on item 1 the top is 1 as well and
        // nothing needs drawing.
        if (list_.currentItem != 1) {
          SetCurrent(1);
          SetTop(1);
          RedrawPickList();
        }
        break;
      case KeyEnd:
        if (list_.currentItem != run_.count) {
          SetCurrent(run_.count);
          SetTop(run_.count - run_.rows + 1);
          RedrawPickList();
        }
        break;
      case KeyPgUp:
        PageUp();
        break;
      case KeyPgDn:
        PageDown();
        break;
      default:
        if (u >= 'A' && u <= 'Z') JumpToLetter(u);
        break;
    }
  }

  PickList& list_;
  platform::Keyboard& keyboard_;
  RunState run_;
};

}  // namespace

// Needed before the first run: a default PickListSettings has no end keys and no tag keys, so only
// Esc or the right mouse button would end the list. The last result is not touched.
void InitPickList(PickList& list) {
  PickListSettings& settings = list.settings;
  settings = PickListSettings{};
  if (IsColour) {
    settings.borderFg = 14;
    settings.borderBg = 1;
    settings.hotFg = 15;
    settings.normalBg = 1;
    settings.normalFg = 7;
    settings.barFg = 15;
    settings.barBg = 4;
  } else {
    // Here the bar shares the background of the normal lines and stands out by its brighter text
    // and its two marks.
    settings.borderFg = 15;
    settings.borderBg = 0;
    settings.hotFg = 15;
    settings.normalBg = 0;
    settings.normalFg = 7;
    settings.barFg = 15;
    settings.barBg = 0;
  }
  settings.endKeys.reset();
  settings.endKeys.set(KeyEnter);
  settings.endKeys.set(MouseLeftButton);
  settings.tagKeys.reset();
  settings.tagKeys.set(KeySpace);
  settings.pickKeyHook = HookDoesNothing;
  list.topItem = 1;
  list.currentItem = 1;
}

const PickListResult& PickListRun::Run(const std::uint8_t* items, std::uint8_t capacity,
                                       std::uint16_t count) {
  // Each run starts at the first item, whatever position the caller or an earlier run left in the
  // list.
  list_.topItem = 1;
  list_.currentItem = 1;
  run_ = RunState{};
  // A list needs at least one item; the tags hold at most MaxPickItems.
  run_.count = std::min<int>(count, MaxPickItems);
  // Returns before anything is drawn or read, with no tags, lastKey 0 and chosenItem 1. The code
  // below relies on this: JumpToLetter divides by the count.
  if (run_.count == 0) {
    list_.result = PickListResult{};
    list_.result.chosenItem = list_.currentItem;
    return list_.result;
  }
  run_.items = items;
  run_.capacity = capacity;

  LayoutPickList();
  DrawBox(static_cast<std::int16_t>(run_.x1), static_cast<std::int16_t>(run_.y1),
          static_cast<std::int16_t>(run_.x2), static_cast<std::int16_t>(run_.y2), list_.settings.borderFg,
          list_.settings.borderBg, list_.settings.borderStyle);
  ClearBlock(static_cast<std::int16_t>(run_.x1 + 1), static_cast<std::int16_t>(run_.y1 + 1),
             static_cast<std::int16_t>(run_.x2 - 1), static_cast<std::int16_t>(run_.y2 - 1),
             list_.settings.normalFg, list_.settings.normalBg);
  RedrawPickList();

  std::uint8_t k = 0;
  while (!run_.done) {
    k = ReadKeyCode(keyboard_);
    // The hook gets the key by reference before it is handled, so a key it puts in place is the
    // one acted on and stored as lastKey. It sees the item that was current before the key.
    if (list_.settings.pickKeyHook != nullptr) list_.settings.pickKeyHook(k, list_.currentItem);
    HandleKey(k);
  }

  list_.result.lastKey = k;
  list_.result.tagged = run_.tags;
  list_.result.chosenItem = list_.currentItem;
  return list_.result;
}

// The run object is gone on return, but the reference is to the result inside the list: it holds
// as long as the list does, and the next run overwrites it.
const PickListResult& RunPickList(PickList& list, platform::Keyboard& keyboard, const std::uint8_t* items,
                                  std::uint8_t capacity, std::uint16_t count) {
  return PickListRun(list, keyboard).Run(items, capacity, count);
}

// Positions count from 1, and 0 means no capital: "raMbo" gives 3. The search stops at 255
// characters so that the position fits its byte.
std::uint8_t FirstCapitalPos(std::string_view s) {
  const std::size_t n = std::min<std::size_t>(s.size(), 255);
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] >= 'A' && s[i] <= 'Z') return static_cast<std::uint8_t>(i + 1);
  }
  return 0;
}

std::uint8_t FirstCapital(std::string_view s) {
  const std::uint8_t p = FirstCapitalPos(s);
  return p == 0 ? 0 : static_cast<std::uint8_t>(s[p - 1]);
}

// Gives exactly n characters, cutting a longer text: "GAMES" with n 9 gets four fill characters.
// DrawPickItem relies on this to keep the right mark in its column.
CountedString<255> PadTo(std::string_view s, std::uint8_t n, std::uint8_t fill) {
  CountedString<255> padded(s.substr(0, n));
  while (padded.size() < n) padded.Append(static_cast<char>(fill));
  return padded;
}

}  // namespace drvn
