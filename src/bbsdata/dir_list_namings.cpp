// The bases a DIR list names more than once.
#include "bbsdata/dir_list_namings.h"

#include <utility>

#include "bbsdata/board.h"

namespace drvn {

void DirListNamings::Add(std::string_view base, int line) {
  const auto [at, isNew] = indexOf_.try_emplace(BaseNameKey(base), namings_.size());
  if (isNew) namings_.push_back({std::string(base), {}, 0});
  Naming& naming = namings_[at->second];
  if (naming.lines.size() < LinesShown) naming.lines.push_back(line);
  ++naming.times;
}

std::vector<std::string> DirListNamings::RepeatNotes(std::string_view dirListName) const {
  std::vector<std::string> notes;
  for (const Naming& naming : namings_) {
    if (naming.times < 2) continue;
    const std::string times = naming.times == 2 ? "twice" : std::to_string(naming.times) + " times";
    const bool allShown = naming.times == naming.lines.size();
    std::string lines;
    for (std::size_t k = 0; k < naming.lines.size(); ++k) {
      if (k > 0) lines += allShown && k + 1 == naming.lines.size() ? " and " : ", ";
      lines += std::to_string(naming.lines[k]);
    }
    if (!allShown) lines += " and " + std::to_string(naming.times - naming.lines.size()) + " more";
    std::string note(dirListName);
    note += " names ";
    note += naming.base;
    note += " ";
    note += times;
    note += " (lines ";
    note += lines;
    note += "): its files are listed ";
    note += times;
    note += "; name each base once";
    notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace drvn
