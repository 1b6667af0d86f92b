// A run of a lists file (--lists): every list it names made from one scan
// of the board, each list's files as a run of its own would write them, the
// history stored once.
#pragma once

#include "dosfiles/dos_name.h"
#include "driver/lists_file.h"
#include "driver/run_driver.h"
#include "terminal/keyboard.h"
#include "values/diagnostics.h"

namespace drvn {

// Runs every list of the file. A fault of the run as a whole (a
// configuration or DIR list not found, two boards, a base that cannot be
// read) is the error report, and no list is written. A list that fails on
// its own (the history its --since needs, its output directory) keeps its
// old files and stops none of the others: the run then ends with the first
// failing list's exit code, in the file's order, once the others are written
// and the history stored; with HistoryNotUsable when every list was written
// but the history could not be used. Returns when every list was written.
void RunLists(const ListsFile& lists, const platform::DosFiles& files, platform::Keyboard& keyboard,
              platform::Diagnostics& diagnostics, const RunOptions& options);

}  // namespace drvn
