// This port's own command-line options: every parameter beginning with "--"
// is taken off before the DOS switches are looked at.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/records.h"

namespace drvn {

// The options as taken; a run reads them as its RunOptions
// (driver/run_driver.h), so each one reaches the run under its name here.
struct HostOptions {
  bool help = false;                                 // --help
  bool version = false;                              // --version
  bool plain = false;                                // --plain
  bool noMouse = false;                              // --no-mouse
  bool quiet = false;                                // --quiet: no screen, only the lines for a log
  std::vector<std::pair<char, std::string>> drives;  // --drive X=DIR, --drive=X=DIR
  std::string viewFile;                              // --view FILE, --view=FILE
  bool view = false;
  std::optional<BbsLayout> layout;    // --layout NAME: the BBS data layout
  std::string htmlFile;               // --html FILE: the list (or --view's file) as a web page
  std::string jsonFile;               // --json FILE: the table as data
  std::string outputFile;             // --output FILE: the list file here instead of the configured one
  std::string ansFile;                // --ans FILE: the list (or --view's file) as an ANSI file
  std::vector<std::string> excluded;  // --exclude PATTERN: file names kept out of the table
  std::string historyFile;            // --history FILE: the SQLite history of counts
  std::optional<int> sinceDays;       // --since DAYS: rank by the downloads gained since
  std::optional<int> newDays;         // --new DAYS: only the files uploaded in the last DAYS days
  bool keepUnvalidated = false;       // --unvalidated: files not yet validated listed too
  bool runs = false;                  // --runs: print the history's stored runs
  std::string countsOf;               // --file NAME: print a file's counts over the stored runs
  std::string listsFile;              // --lists FILE: every list of the run, from one TOML file
  bool switchesGiven = false;         // a parameter other than ours (a DOS switch, the configuration)
  std::string error;                  // a malformed or unknown host option
};

// Takes the host options off argv[1..]; returns the remaining parameters,
// each as the shell passed it (a parameter with blanks stays whole).
std::vector<std::string> TakeHostOptions(int argc, const char* const* argv, HostOptions& options);

// This port's usage text for --help.
std::string HostUsage();

}  // namespace drvn
