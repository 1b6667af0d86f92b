// The lists file (--lists FILE): one TOML file naming every list of a
// night's run over one board. At its top the options that hold for the whole
// run (history, layout, quiet, the [drive] table); then one [[list]] table a
// list: its configuration file and switches, and what the command line's
// host options would give one run of its own. Every name in it is taken
// from the file's own directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bbsdata/records.h"

namespace drvn {

// One [[list]] table.
struct ListEntry {
  int line = 0;                       // the table's [[list]] line
  std::string config;                 // the configuration file, a host path
  int configLine = 0;                 // where config is given
  std::vector<std::string> switches;  // the DOS switches, each a parameter
  std::string htmlFile;
  std::string jsonFile;
  std::string ansFile;
  std::string outputFile;
  std::vector<std::string> excluded;
  std::optional<int> sinceDays;
  std::optional<int> newDays;
  bool keepUnvalidated = false;
  // Each file the list writes, as its key names it: the key, its line and
  // the host path from the root it resolves to.
  struct Target {
    std::string key;
    int line = 0;
    std::string path;
  };
  std::vector<Target> targets;
};

struct ListsFile {
  std::string name;  // as --lists gave it
  std::string historyFile;
  std::optional<BbsLayout> layout;
  bool quiet = false;
  std::vector<std::pair<char, std::string>> drives;
  std::vector<ListEntry> lists;
};

// Whether this drvn was built with toml++, and so reads a lists file.
bool ListsFileAvailable();

// Parses the text of the lists file that name names (as given; its
// directory is what every name in it is taken from). False with error
// "NAME:LINE: KEY: why" for a file that is not TOML, a key drvn does not
// know, a value of the wrong type or out of range, a list without config,
// /M or /C among its switches, or two lists writing one file.
bool ParseListsFile(std::string_view text, const std::string& name, ListsFile& lists, std::string& error);

// Adds a file the list writes, under the key that names it, with the host
// path compared (from the root, links followed as far as they lead).
void AddTarget(ListEntry& entry, std::string_view key, int line, const std::string& path);

// The first file two lists write, as "NAME:LINE: KEY (list N): why", or
// empty: each list's targets compared by their host paths.
std::string SharedTarget(const ListsFile& lists);

// The host path of a name in the lists file: as written when it is
// absolute, else below the file's own directory.
std::string FromListsDirectory(const std::string& listsFile, std::string_view name);

}  // namespace drvn
