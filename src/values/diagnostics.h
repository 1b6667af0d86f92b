// Lines for standard error: what a sysop needs to find a fault, and the
// summary of a scheduled run. They are collected while the screen is in use
// and written, each after "drvn: ", once the terminal has been given back,
// so they never mix with the screen and never reach a file.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace drvn::platform {

class Diagnostics {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace drvn::platform
