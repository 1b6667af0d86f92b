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

#include "terminal/keyboard.h"
#include "values/counted_string.h"

namespace drvn {

constexpr int MaxPickItems = 1000;

using KeySet = std::bitset<256>;
using PickKeyHookFunction = void (*)(std::uint8_t& key, std::uint16_t current);

struct PickListSettings {
  std::uint8_t boxColumn = 0;
  std::uint8_t boxRow = 0;
  bool anchorLeft = true;
  std::uint8_t visibleRows = 0;
  std::uint8_t itemWidth = 0;
  bool allowEscape = true;
  std::uint8_t borderStyle = 1;
  std::uint8_t borderFg = 14;
  std::uint8_t borderBg = 1;
  std::uint8_t hotFg = 15;
  std::uint8_t normalBg = 1;
  std::uint8_t normalFg = 7;
  std::uint8_t barFg = 15;
  std::uint8_t barBg = 4;
  std::uint8_t barLeftMark = 16;
  std::uint8_t barRightMark = 17;
  std::uint8_t tagMark = 251;
  bool allowTagging = true;
  KeySet endKeys;
  KeySet tagKeys;
  PickKeyHookFunction pickKeyHook = nullptr;
};

struct PickListResult {
  std::array<bool, MaxPickItems + 1> tagged{};  // [1] .. [count]; the rest false
  std::uint8_t lastKey = 0;
  std::uint16_t chosenItem = 0;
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
