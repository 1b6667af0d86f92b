// Keys as the bytes a terminal sends, joined into one script, and numbered
// names for lists, for the tests that drive the pick list and the tagger.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace drvn::testing {

inline std::string Keys(std::initializer_list<std::string_view> keys) {
  std::string bytes;
  for (std::string_view key : keys) bytes += key;
  return bytes;
}

inline std::string Repeat(std::string_view key, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += key;
  return bytes;
}

// prefix followed by 1, 2, ... in four digits: Item0001, B0002, ...
inline std::vector<std::string> NumberedNames(std::string_view prefix, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    names.push_back(std::string(prefix) + number);
  }
  return names;
}

}  // namespace drvn::testing
