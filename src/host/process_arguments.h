// The command line as the program reads it: argv as the shell passed it on
// POSIX; on Windows the console's wide command line in UTF-8, since the ANSI
// code page cannot hold every name a sysop may type.
#pragma once

#include <string>
#include <vector>

namespace drvn::platform {

class ProcessArguments {
 public:
  ProcessArguments(int argc, char** argv);

  int Count() const { return static_cast<int>(pointers_.size()); }
  // argv's form of the arguments, program name first.
  const char* const* Values() const { return pointers_.data(); }

 private:
  void Keep(std::vector<std::string> values);

  std::vector<std::string> values_;
  std::vector<const char*> pointers_;
};

inline void ProcessArguments::Keep(std::vector<std::string> values) {
  values_ = std::move(values);
  pointers_.clear();
  for (const std::string& value : values_) pointers_.push_back(value.c_str());
}

}  // namespace drvn::platform
