// Which file the BBS shows when a menu names a display file without its
// extension, and so which files beside the list a caller may get in its
// place. The BBS chooses among the files in the list's directory, in turn:
//
// - by the caller's terminal: NAME.RIP to a caller with RIP graphics, else
//   NAME.AVT to one with Avatar, else NAME.ANS to one with ANSI, else
//   NAME.ASC (1.35 and later releases look for .ANS and .ASC only);
// - for NAME.ANS, where NAME.AN1 is there too, one of NAME.ANS and
//   NAME.AN1 to NAME.AN9 at random, of those that are there; so NAME.AVT
//   with .AV1 to .AV9 and NAME.RIP with .RI1 to .RI9. NAME.ASC has no such
//   pick;
// - then, for the name chosen, its copy for the day of the week where there
//   is one: the name with its second-to-last character the day's digit, 0
//   for Sunday to 6 for Saturday (NAME.A3C on a Wednesday for NAME.ASC,
//   NAME.A3S for NAME.ANS, NAME.A32 for NAME.AN2).
//
// Names are matched without regard to case, as on DOS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drvn {

enum class StandInReason {
  Terminal,    // the caller's terminal takes it before NAME.ASC
  RandomPick,  // one of a random pick
  DayOfWeek,   // the copy for one day of the week
};

// A file the BBS may show in place of another.
struct StandIn {
  std::string name;       // as the directory lists it
  std::string inPlaceOf;  // the name the BBS shows otherwise, upper case: "TOPTEN.ASC"
  StandInReason reason = StandInReason::Terminal;
  // The graphics of the callers who get it ("ANSI", "Avatar", "RIP"); empty
  // where a caller of any terminal may.
  std::string_view terminal;
  int weekday = -1;  // DayOfWeek: 0 for Sunday to 6 for Saturday
};

// Every file of the directory that the BBS may show in place of the list
// NAME.ASC, named listName ("TOPTEN"): first those the caller's terminal
// takes, each followed by its random picks, then the day copies, of
// NAME.ASC first. The list itself is never one; a name that stands in for
// several is given once, for the first.
std::vector<StandIn> StandInsFor(std::string_view listName, const std::vector<std::string>& directory);

// "Sunday" for 0 to "Saturday" for 6.
std::string_view WeekdayName(int weekday);

}  // namespace drvn
