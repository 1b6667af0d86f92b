// The bases a DIR list names, and on which of its lines: a base named more
// than once is scanned each time and its files listed as many times, as the
// DOS program listed them, so the sysop is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drvn {

class DirListNamings {
 public:
  // The base named on the line (counted from 1), as its .DIR name; names
  // are matched without regard to case on their first eight characters, as
  // the board finds their .DIR files.
  void Add(std::string_view base, int line);
  // A line for standard error for each base named more than once, in the
  // order first named: "C:\DIRS.LST names GAMES 3 times (lines 1, 4 and 9):
  // its files are listed 3 times; name each base once".
  std::vector<std::string> RepeatNotes(std::string_view dirListName) const;

 private:
  // The lines a note names; the rest are counted.
  static constexpr std::size_t LinesShown = 4;
  struct Naming {
    std::string base;        // as first named
    std::vector<int> lines;  // the first LinesShown
    std::size_t times = 0;
  };
  std::vector<Naming> namings_;
  std::unordered_map<std::uint64_t, std::size_t> indexOf_;  // by BaseNameKey
};

}  // namespace drvn
