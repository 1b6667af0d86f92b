// Taking this port's "--" options off the command line, and its usage text. The DOS switch reader never sees
// them: it would take "--help" for the switch "-".
#include "driver/host_options.h"

#include <string_view>

namespace drvn {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void SetError(HostOptions& options, std::string message) {
  if (options.error.empty()) {  // the first fault is the one reported
    options.error = std::move(message);
  }
}

void TakeDrive(std::string_view value, HostOptions& options) {
  if (value.size() < 3 || !IsDriveLetter(value[0]) || value[1] != '=') {
    SetError(options, "invalid --drive value \"" + std::string(value) +
                          "\": expected X=DIR, X a drive letter A-Z and DIR a directory");
    return;
  }
  options.drives.emplace_back(value[0], std::string(value.substr(2)));
}

void TakeView(std::string_view value, HostOptions& options) {
  if (value.empty()) {
    SetError(options, "missing file name for --view");
    return;
  }
  options.view = true;
  options.viewFile = std::string(value);
}

// --html FILE, --json FILE, --ans FILE, --output FILE, --exclude PATTERN: a
// value that may not be empty.
void TakeNamed(std::string_view name, std::string_view value, HostOptions& options) {
  if (value.empty()) {
    SetError(options, std::string(name == "--exclude" ? "missing pattern for " : "missing file name for ") +
                          std::string(name));
    return;
  }
  if (name == "--html") {
    options.htmlFile = std::string(value);
  } else if (name == "--json") {
    options.jsonFile = std::string(value);
  } else if (name == "--output") {
    options.outputFile = std::string(value);
  } else if (name == "--ans") {
    options.ansFile = std::string(value);
  } else {
    options.excluded.emplace_back(value);
  }
}

// --since DAYS (0 up) and --new DAYS (1 up): a count of days.
void TakeDays(std::string_view name, std::string_view value, HostOptions& options) {
  const int least = name == "--new" ? 1 : 0;
  int days = 0;
  bool valid = !value.empty() && value.size() <= 5;
  for (const char c : value) {
    valid = valid && c >= '0' && c <= '9';
    if (valid) days = days * 10 + (c - '0');
  }
  if (!valid || days < least) {
    SetError(options, "invalid " + std::string(name) + " value \"" + std::string(value) +
                          "\": expected a number of days, " + std::to_string(least) + " to 99999");
    return;
  }
  (name == "--new" ? options.newDays : options.sinceDays) = days;
}

}  // namespace

std::vector<std::string> TakeHostOptions(int argc, const char* const* argv, HostOptions& options) {
  std::vector<std::string> parameters;
  std::string layoutName;  // the last --layout given, checked once all are taken
  bool layoutGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view parameter = argv[i];
    if (parameter.substr(0, 2) != "--") {
      // DOS parameters never hold a blank; one that the shell passed whole
      // is kept whole, so a path with blanks needs no DOS quoting.
      if (!parameter.empty()) {
        parameters.emplace_back(parameter);
        options.switchesGiven = true;
      }
      continue;
    }

    const std::size_t equals = parameter.find('=');
    const std::string_view name = parameter.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view inlineValue = hasValue ? parameter.substr(equals + 1) : std::string_view{};

    const bool named =
        name == "--html" || name == "--json" || name == "--ans" || name == "--output" || name == "--exclude";
    const bool history =
        name == "--history" || name == "--since" || name == "--new" || name == "--file" || name == "--lists";
    if (name == "--drive" || name == "--view" || name == "--layout" || named || history) {
      std::string_view value = inlineValue;
      if (!hasValue) {
        if (i + 1 >= argc) {
          SetError(options, "missing value for " + std::string(name));
          continue;
        }
        value = argv[++i];
      }
      if (name == "--drive") {
        TakeDrive(value, options);
      } else if (name == "--view") {
        TakeView(value, options);
      } else if (named) {
        TakeNamed(name, value, options);
      } else if (name == "--history") {
        if (value.empty()) {
          SetError(options, "missing file name for --history");
        } else {
          options.historyFile = std::string(value);
        }
      } else if (name == "--lists") {
        if (value.empty()) {
          SetError(options, "missing file name for --lists");
        } else {
          options.listsFile = std::string(value);
        }
      } else if (name == "--file") {
        if (value.empty()) {
          SetError(options, "missing file name for --file");
        } else {
          options.countsOf = std::string(value);
        }
      } else if (name == "--since" || name == "--new") {
        TakeDays(name, value, options);
      } else {
        layoutName = std::string(value);
        layoutGiven = true;
      }
      continue;
    }

    bool* flag = nullptr;
    if (name == "--help") {
      flag = &options.help;
    } else if (name == "--version") {
      flag = &options.version;
    } else if (name == "--plain") {
      flag = &options.plain;
    } else if (name == "--no-mouse") {
      flag = &options.noMouse;
    } else if (name == "--quiet") {
      flag = &options.quiet;
    } else if (name == "--unvalidated") {
      flag = &options.keepUnvalidated;
    } else if (name == "--runs") {
      flag = &options.runs;
    }
    if (flag == nullptr) {
      SetError(options, "unknown option " + std::string(parameter));
    } else if (hasValue) {
      SetError(options, "option " + std::string(name) + " takes no value");
    } else {
      *flag = true;
    }
  }
  if (options.sinceDays && options.historyFile.empty()) {
    SetError(options, "--since needs --history FILE: the gains are counted from the runs stored there");
  }
  if (layoutGiven) {
    options.layout = ParseLayoutName(layoutName);
    if (!options.layout)
      SetError(options, "unknown --layout " + layoutName + ": expected " + KnownLayoutNames());
  }
  return parameters;
}

std::string HostUsage() {
  return "Usage: drvn /C<configfile> [options...]\n"
         "Lists the most downloaded files of a Renegade BBS's file bases in a pipe-coded\n"
         ".ASC display file.\n"
         "\n"
         "Switches (/ or -, any letter case):\n"
         "  /?            This help screen.\n"
         "  /C<file>      Specify config file.  IE: /Cdrvn.cfg\n"
         "  /M            Make a .DIR listing: tag the file bases on the screen first.\n"
         "  /S            Strip RG's color codes from descriptions.\n"
         "  /P            Add a %PA code to the end of list (it always ends with one).\n"
         "  /5            *USE THIS SWITCH IF YOU ARE USING RG 10-05 or OLDER!*\n"
         "  /Fxx          Color of FILENAME.EXE of file.\n"
         "  /Nxx          Color of number of downloads.\n"
         "  /Dxx          Color of first line of description.\n"
         "  /Exx          Color of extended description.\n"
         "  xx is a 2 digit pipe color number, 00 to 31: 01 gives blue, 15 white;\n"
         "  one digit gets a leading 0 (/F5 is /F05).\n"
         "  A value with blanks goes in quotes or brackets: /C[C:\\MY DIR\\DRVN.CFG]\n"
         "  Example: drvn /Cc:\\temp\\drvn.cfg /F09 /N13 /D11 /E03\n"
         "\n"
         "Host options:\n"
         "  --drive X=DIR  DOS drive X: is the host directory DIR (may be repeated).\n"
         "  --view FILE    Show a pipe-coded display file (the list file, a header or a\n"
         "                 footer) as the BBS shows it to its callers: on a terminal a\n"
         "                 screen at a time (any key goes on, q or Esc stops).\n"
         "  --layout L     Read the BBS's files in the data layout L: 1996 (the 1996-99\n"
         "                 releases), 2000 (the 2000 release) or 1.x (1.19 to 1.40; 1.20\n"
         "                 is taken for it), whatever RENEGADE.DAT tells.\n"
         "  --html FILE    Write the list as a web page too (FILE a host path); with\n"
         "                 --view, write the viewed file as a web page instead of showing it.\n"
         "  --json FILE    Write the table as JSON data too (FILE a host path).\n"
         "  --ans FILE     Write the list as an ANSI file with a SAUCE record too (FILE a\n"
         "                 host path); with --view, write the viewed file as one instead.\n"
         "  --output FILE  Write the list file to FILE (a host path) instead of the one\n"
         "                 the configuration names; the DIR list and the other forms\n"
         "                 of the list are as without it.\n"
         "  --exclude PAT  Keep files whose names match the DOS wildcard PAT (* and ?,\n"
         "                 any letter case) out of the table, e.g. 'ALLFILES.*'. Repeatable.\n"
         "  --history FILE Keep a history of the counts in the SQLite database FILE (made\n"
         "                 on first use): after the list is written, every file's count\n"
         "                 that changed since the last run stored is added to it.\n"
         "  --since DAYS   With --history: rank the files by the downloads gained since\n"
         "                 the newest stored run at least DAYS days old (0: the last run).\n"
         "  --new DAYS     Only the files uploaded in the last DAYS days (1: today's).\n"
         "  --unvalidated  List the files not yet validated too (a sysop's own list);\n"
         "                 without it they are left out, as most callers never see them.\n"
         "  --runs         With --history only: print the stored runs, what each stored.\n"
         "  --file NAME    With --history only: print the file NAME's counts over the\n"
         "                 stored runs, in every base where it is known (any letter case).\n"
         "                 With --json - either prints JSON instead.\n"
         "  --lists FILE   Make every list the TOML file FILE names in one scan of the\n"
         "                 board (see the manual page for its keys); with --quiet only.\n"
         "  --plain        Never draw on the terminal; print the final screen as text.\n"
         "  --quiet        Draw no screen at all: write only the warnings, the errors and\n"
         "                 the summary line (to standard error), as a nightly log wants.\n"
         "  --no-mouse     Leave the terminal's mouse alone.\n"
         "  --help         This text.\n"
         "  --version      The program's version.\n";
}

}  // namespace drvn
