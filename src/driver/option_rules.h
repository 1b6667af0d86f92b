// The host options that cannot go together, or that this build cannot
// serve: a table of rules, each with the line that says what is wrong.
// They are checked once --help, --version and the drives are settled, before
// anything of the board is read.
#pragma once

#include <span>

#include "driver/host_options.h"

namespace drvn {

// What this drvn was built with: a run that asks for what it lacks cannot
// be made.
struct BuiltWith {
  bool json = false;     // nlohmann-json: --json
  bool history = false;  // SQLite: --history
  bool lists = false;    // toml++: --lists
};
BuiltWith ThisBuild();

// How a broken rule's line goes to standard error.
enum class RuleLine {
  Usage,    // as every line of ours, then the hint to --help
  Alone,    // as every line of ours, without the hint
  Untimed,  // "drvn: " and the line, never after the time as a log's lines are
};

struct OptionRule {
  bool (*broken)(const HostOptions& options, const BuiltWith& built);
  RuleLine form;
  int exitCode;
  const char* line;  // without the "drvn: " every line of ours begins with
};

// Every rule, in the order they are checked.
std::span<const OptionRule> OptionRules();

// The first rule the options break, the one reported; nullptr when the run
// (or --view) can go on.
const OptionRule* BrokenOptionRule(const HostOptions& options, const BuiltWith& built = ThisBuild());

}  // namespace drvn
