// The pick list: a framed, scrolling list of one-line items with a highlight
// bar, tags, hot letters and the mouse, ended by one of a set of keys.
//
// Counts and item numbers are 16-bit so that a board's bases up to the
// tagger's limit fit one list; every rule holds unchanged for short lists.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "platform/counted_string.h"
#include "platform/keyboard.h"

namespace drvn {

constexpr int MaxPickItems = 1000;

using KeySet = std::bitset<256>;
using PickKeyHookFunction = void (*)(std::uint8_t& key, std::uint16_t current);

struct PickListSettings {
  std::uint8_t BoxColumn = 0;
  std::uint8_t BoxRow = 0;
  bool AnchorLeft = true;
  std::uint8_t VisibleRows = 0;
  std::uint8_t ItemWidth = 0;
  bool AllowEscape = true;
  std::uint8_t BorderStyle = 1;
  std::uint8_t BorderFg = 14;
  std::uint8_t BorderBg = 1;
  std::uint8_t HotFg = 15;
  std::uint8_t NormalBg = 1;
  std::uint8_t NormalFg = 7;
  std::uint8_t BarFg = 15;
  std::uint8_t BarBg = 4;
  std::uint8_t BarLeftMark = 16;
  std::uint8_t BarRightMark = 17;
  std::uint8_t TagMark = 251;
  bool AllowTagging = true;
  KeySet EndKeys;
  KeySet TagKeys;
  PickKeyHookFunction PickKeyHook = nullptr;
};

struct PickListResult {
  std::array<bool, MaxPickItems + 1> Tagged{};  // [1] .. [count]; the rest false
  std::uint8_t LastKey = 0;
  std::uint16_t ChosenItem = 0;
};

// A pick list: its settings, the result of its last run, and the position it
// stands at (the top item shown and the current item).
struct PickList {
  PickListSettings settings;
  PickListResult result;
  std::uint16_t topItem = 1;
  std::uint16_t currentItem = 1;
};

void InitPickList(PickList& list);
// items: count counted strings of capacity c, one after another. The result
// stays in the list as well.
const PickListResult& RunPickList(PickList& list, platform::Keyboard& keyboard, const std::uint8_t* items,
                                  std::uint8_t capacity, std::uint16_t count);

std::uint8_t FirstCapitalPos(std::string_view s);
std::uint8_t FirstCapital(std::string_view s);
CountedString<255> PadTo(std::string_view s, std::uint8_t n, std::uint8_t fill);

}  // namespace drvn
