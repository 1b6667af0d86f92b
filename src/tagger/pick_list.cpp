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

PickListSettings PickList;
PickListResult PickResult;
std::uint16_t TopItem = 1;
std::uint16_t CurrentItem = 1;

namespace {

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

constexpr int DefaultRows = 10;
constexpr int DefaultTopRow = 7;
constexpr int ScreenColumns = 80;

void HookDoesNothing(std::uint8_t&, std::uint16_t) {}

// What one run works on and with. Items are read from the caller's array
// whenever one is drawn; the list keeps no copy of them.
struct RunState {
  const std::uint8_t* items = nullptr;
  int capacity = 0;
  int count = 0;
  int width = 0;  // the item field, w
  int rows = 0;   // visible item rows
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  bool scrolls = false;
  bool done = false;
  std::array<bool, MaxPickItems + 1> tags{};  // [1] .. [count]
};

RunState Run;

// Item i (from 1): its stored text, no longer than its capacity and 80.
std::string_view ItemText(int i) {
  const std::uint8_t* stored = Run.items + static_cast<std::ptrdiff_t>(Run.capacity + 1) * (i - 1);
  const std::size_t length =
      std::min<std::size_t>({stored[0], static_cast<std::size_t>(Run.capacity), MaxItemChars});
  return std::string_view(reinterpret_cast<const char*>(stored + 1), length);
}

int LastVisible() { return TopItem + Run.rows - 1; }

void LayoutPickList() {
  if (PickList.ItemWidth != 0) {
    Run.width = PickList.ItemWidth;
  } else {
    std::size_t longest = 0;
    for (int i = 1; i <= Run.count; ++i) longest = std::max(longest, ItemText(i).size());
    Run.width = static_cast<int>(longest) + 1;
  }
  const int boxWidth = Run.width + 6;

  Run.rows = PickList.VisibleRows != 0 ? PickList.VisibleRows : DefaultRows;
  Run.rows = std::min(Run.rows, Run.count);

  if (PickList.BoxColumn == 0) {
    Run.x1 = (ScreenColumns - boxWidth) / 2;
    Run.x2 = Run.x1 + boxWidth - 1;
  } else if (PickList.AnchorLeft) {
    Run.x1 = PickList.BoxColumn;
    Run.x2 = Run.x1 + boxWidth - 1;
  } else {
    Run.x2 = PickList.BoxColumn;
    Run.x1 = Run.x2 - boxWidth + 1;
  }

  Run.y1 = PickList.BoxRow != 0 ? PickList.BoxRow : DefaultTopRow;
  if (Run.y1 + Run.rows + 1 > ScreenRows) {
    Run.y2 = ScreenRows;
    Run.rows = Run.y2 - Run.y1 - 1;
  } else {
    Run.y2 = Run.y1 + Run.rows + 1;
  }
  Run.scrolls = Run.rows < Run.count;
}

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

void DrawPickItem(int i, bool highlighted) {
  const std::string_view item = ItemText(i);
  const int row = Run.y1 + 1 + (i - TopItem);
  const char mark = static_cast<char>(Run.tags[static_cast<std::size_t>(i)] ? PickList.TagMark : Blank);

  Text255 line;
  line.Append(static_cast<char>(highlighted ? PickList.BarLeftMark : Blank));
  line.Append(mark);
  line.Append(static_cast<char>(Blank));
  line.Append(PadTo(item, Byte(Run.width), Blank).view());
  line.Append(static_cast<char>(highlighted ? PickList.BarRightMark : Blank));

  if (highlighted) {
    WriteAt(Byte(Run.x1 + 1), Byte(row), MakeAttribute(PickList.BarFg, PickList.BarBg), line.view());
    return;
  }
  WriteAt(Byte(Run.x1 + 1), Byte(row), MakeAttribute(PickList.NormalFg, PickList.NormalBg), line.view());

  // The hot letter stands out on a normal line. When a fixed item width cuts
  // the item before its first capital, the letter is not shown at all: drawn
  // where it belongs it would land on the bar's right edge or the frame.
  const int p = FirstCapitalPos(item);
  if (p > 0 && p <= Run.width) {
    WriteAt(Byte(Run.x1 + 3 + p), Byte(row), MakeAttribute(PickList.HotFg, PickList.NormalBg),
            item.substr(static_cast<std::size_t>(p - 1), 1));
  }
}

void DrawScrollCell(int row, bool arrowShown, std::uint8_t arrow) {
  if (arrowShown) {
    const char ch = static_cast<char>(arrow);
    WriteAt(Byte(Run.x2), Byte(row), MakeAttribute(PickList.BorderFg, PickList.BorderBg),
            std::string_view(&ch, 1));
  } else {
    DrawVLine(Byte(Run.x2), Byte(row), Byte(row), PickList.BorderFg, PickList.BorderBg, PickList.BorderStyle);
  }
}

void DrawScrollMarks() {
  if (!Run.scrolls) return;
  DrawScrollCell(Run.y1 + 1, TopItem > 1, UpArrow);
  DrawScrollCell(Run.y2 - 1, LastVisible() < Run.count, DownArrow);
}

void RedrawPickList() {
  for (int i = TopItem; i <= LastVisible(); ++i) DrawPickItem(i, false);
  DrawPickItem(CurrentItem, true);
  DrawScrollMarks();
}

void SetTop(int top) { TopItem = static_cast<std::uint16_t>(top); }
void SetCurrent(int current) { CurrentItem = static_cast<std::uint16_t>(current); }

// Moves the bar to another item inside the window: two lines are redrawn.
void MoveBarTo(int item) {
  DrawPickItem(CurrentItem, false);
  SetCurrent(item);
  DrawPickItem(CurrentItem, true);
}

void MoveDown(std::uint8_t k) {
  DrawPickItem(CurrentItem, false);
  if (CurrentItem < Run.count) {
    SetCurrent(CurrentItem + 1);
  } else if (!Run.scrolls && k == KeyDown) {
    SetCurrent(1);
  }
  if (CurrentItem > LastVisible()) {
    SetTop(TopItem + 1);
    RedrawPickList();
  } else {
    DrawPickItem(CurrentItem, true);
  }
}

void MoveUp(std::uint8_t k) {
  DrawPickItem(CurrentItem, false);
  if (CurrentItem > 1) {
    SetCurrent(CurrentItem - 1);
  } else if (!Run.scrolls && k == KeyUp) {
    SetCurrent(Run.count);
  }
  if (CurrentItem < TopItem) {
    SetTop(TopItem - 1);
    RedrawPickList();
  } else {
    DrawPickItem(CurrentItem, true);
  }
}

void PageUp() {
  if (Run.scrolls) {
    if (CurrentItem > Run.rows) {
      SetCurrent(CurrentItem - Run.rows);
      SetTop(TopItem > Run.rows ? TopItem - Run.rows : 1);
    } else {
      SetCurrent(1);
      SetTop(1);
    }
    RedrawPickList();
  } else if (CurrentItem > 1) {
    MoveBarTo(1);
  }
}

void PageDown() {
  if (Run.scrolls) {
    if (CurrentItem + Run.rows <= Run.count) {
      SetCurrent(CurrentItem + Run.rows);
      SetTop(TopItem + 2 * Run.rows - 1 <= Run.count ? TopItem + Run.rows : Run.count - Run.rows + 1);
    } else {
      SetCurrent(Run.count);
      SetTop(Run.count - Run.rows + 1);
    }
    RedrawPickList();
  } else if (CurrentItem < Run.count) {
    MoveBarTo(Run.count);
  }
}

// The next item after the current one, round the end, whose first capital
// is the letter. The current item itself is never chosen.
void JumpToLetter(std::uint8_t u) {
  for (int j = CurrentItem % Run.count + 1; j != CurrentItem; j = j % Run.count + 1) {
    if (FirstCapital(ItemText(j)) != u) continue;
    if (j >= TopItem && j <= LastVisible()) {
      MoveBarTo(j);
    } else {
      SetCurrent(j);
      SetTop(j + Run.rows - 1 > Run.count ? Run.count - Run.rows + 1 : j);
      RedrawPickList();
    }
    return;
  }
}

std::uint8_t UpperCased(std::uint8_t k) {
  return k >= 'a' && k <= 'z' ? static_cast<std::uint8_t>(k - 32) : k;
}

void HandleKey(std::uint8_t k) {
  if (PickList.EndKeys.test(k)) {
    Run.done = true;
    return;
  }
  if (k == 0) return;
  if (PickList.TagKeys.test(k) && PickList.AllowTagging) {
    auto& tag = Run.tags[CurrentItem];
    tag = !tag;
    DrawPickItem(CurrentItem, true);
    return;
  }

  const std::uint8_t u = UpperCased(k);
  switch (u) {
    case KeyEsc:
    case MouseRightButton:
      if (PickList.AllowEscape) Run.done = true;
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
      if (CurrentItem != 1) {
        SetCurrent(1);
        SetTop(1);
        RedrawPickList();
      }
      break;
    case KeyEnd:
      if (CurrentItem != Run.count) {
        SetCurrent(Run.count);
        SetTop(Run.count - Run.rows + 1);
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

}  // namespace

void InitPickList() {
  PickList = PickListSettings{};
  if (IsColour) {
    PickList.BorderFg = 14;
    PickList.BorderBg = 1;
    PickList.HotFg = 15;
    PickList.NormalBg = 1;
    PickList.NormalFg = 7;
    PickList.BarFg = 15;
    PickList.BarBg = 4;
  } else {
    PickList.BorderFg = 15;
    PickList.BorderBg = 0;
    PickList.HotFg = 15;
    PickList.NormalBg = 0;
    PickList.NormalFg = 7;
    PickList.BarFg = 15;
    PickList.BarBg = 0;
  }
  PickList.EndKeys.reset();
  PickList.EndKeys.set(KeyEnter);
  PickList.EndKeys.set(MouseLeftButton);
  PickList.TagKeys.reset();
  PickList.TagKeys.set(KeySpace);
  PickList.PickKeyHook = HookDoesNothing;
  TopItem = 1;
  CurrentItem = 1;
}

void RunPickList(const std::uint8_t* items, std::uint8_t capacity, std::uint16_t count,
                 platform::Keyboard& keyboard) {
  TopItem = 1;
  CurrentItem = 1;
  Run = RunState{};
  // A list needs at least one item; the tags hold at most MaxPickItems.
  Run.count = std::min<int>(count, MaxPickItems);
  if (Run.count == 0) {
    PickResult = PickListResult{};
    PickResult.ChosenItem = CurrentItem;
    return;
  }
  Run.items = items;
  Run.capacity = capacity;

  LayoutPickList();
  DrawBox(static_cast<std::int16_t>(Run.x1), static_cast<std::int16_t>(Run.y1),
          static_cast<std::int16_t>(Run.x2), static_cast<std::int16_t>(Run.y2), PickList.BorderFg,
          PickList.BorderBg, PickList.BorderStyle);
  ClearBlock(static_cast<std::int16_t>(Run.x1 + 1), static_cast<std::int16_t>(Run.y1 + 1),
             static_cast<std::int16_t>(Run.x2 - 1), static_cast<std::int16_t>(Run.y2 - 1), PickList.NormalFg,
             PickList.NormalBg);
  RedrawPickList();

  std::uint8_t k = 0;
  while (!Run.done) {
    k = ReadKeyCode(keyboard);
    if (PickList.PickKeyHook != nullptr) PickList.PickKeyHook(k, CurrentItem);
    HandleKey(k);
  }

  PickResult.LastKey = k;
  PickResult.Tagged = Run.tags;
  PickResult.ChosenItem = CurrentItem;
}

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

CountedString<255> PadTo(std::string_view s, std::uint8_t n, std::uint8_t fill) {
  CountedString<255> padded(s.substr(0, n));
  while (padded.size() < n) padded.Append(static_cast<char>(fill));
  return padded;
}

}  // namespace drvn
