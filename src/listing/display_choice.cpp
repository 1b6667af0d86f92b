// The files the BBS may show in place of the list, found in one listing of
// its directory by the BBS's own order of choice.
#include "listing/display_choice.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace drvn {
namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

// The extensions the caller's terminal chooses, in the BBS's order, each
// with the first two letters of its random picks.
struct TerminalFile {
  std::string_view extension;
  std::string_view pickPrefix;
  std::string_view terminal;
};
constexpr std::array<TerminalFile, 3> TerminalFiles = {{
    {"RIP", "RI", "RIP"},
    {"AVT", "AV", "Avatar"},
    {"ANS", "AN", "ANSI"},
}};

// A name the BBS may choose, and the graphics of the callers who get it.
struct Chosen {
  std::string name;
  std::string_view terminal;
};

}  // namespace

std::vector<StandIn> StandInsFor(std::string_view listName, const std::vector<std::string>& directory) {
  // The names by their folded spelling; all of those that fold alike, as a
  // host's file system may hold several, in an order of their own (hosts
  // list in none).
  std::map<std::string, std::vector<std::string>> present;
  for (const std::string& name : directory) present[Folded(name)].push_back(name);
  for (auto& [folded, spellings] : present) std::sort(spellings.begin(), spellings.end());
  const std::string stem = Folded(listName) + ".";
  const std::string list = stem + "ASC";

  std::vector<StandIn> found;
  std::set<std::string> reported = {list};
  const auto take = [&](const std::string& name, const StandIn& as) {
    const auto there = present.find(name);
    if (there == present.end() || !reported.insert(name).second) return;
    for (const std::string& spelled : there->second) {
      StandIn standIn = as;
      standIn.name = spelled;
      found.push_back(std::move(standIn));
    }
  };
  const auto isThere = [&](const std::string& name) { return present.count(name) != 0; };

  // What the caller's terminal takes, and the random picks among it.
  std::vector<Chosen> chosen = {{list, {}}};
  for (const TerminalFile& file : TerminalFiles) {
    const std::string name = stem + std::string(file.extension);
    if (!isThere(name)) continue;
    take(name, {.name = {}, .inPlaceOf = list, .reason = StandInReason::Terminal, .terminal = file.terminal});
    chosen.push_back({name, file.terminal});
    if (!isThere(stem + std::string(file.pickPrefix) + "1")) continue;
    for (char digit = '1'; digit <= '9'; ++digit) {
      const std::string pick = stem + std::string(file.pickPrefix) + digit;
      if (!isThere(pick)) continue;
      take(pick,
           {.name = {}, .inPlaceOf = name, .reason = StandInReason::RandomPick, .terminal = file.terminal});
      chosen.push_back({pick, file.terminal});
    }
  }
  // The day copies of each name chosen, the list's first.
  for (const Chosen& c : chosen) {
    for (int weekday = 0; weekday <= 6; ++weekday) {
      std::string copy = c.name;
      copy[copy.size() - 2] = static_cast<char>('0' + weekday);
      take(copy, {.name = {},
                  .inPlaceOf = c.name,
                  .reason = StandInReason::DayOfWeek,
                  .terminal = c.terminal,
                  .weekday = weekday});
    }
  }
  return found;
}

std::string_view WeekdayName(int weekday) {
  static constexpr std::array<std::string_view, 7> Names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                            "Thursday", "Friday", "Saturday"};
  return weekday >= 0 && weekday < 7 ? Names[static_cast<std::size_t>(weekday)] : std::string_view();
}

}  // namespace drvn
