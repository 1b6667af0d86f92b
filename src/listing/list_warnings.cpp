// The warnings of the finished list: bases with a password whose files it
// names, and older files beside it that the BBS shows in its place.
#include "listing/list_warnings.h"

#include <algorithm>

#include "dosfiles/dos_error.h"
#include "host/local_time.h"
#include "listing/display_choice.h"
#include "listing/display_file.h"
#include "values/cp437.h"

namespace drvn {

std::vector<std::string> PrivateBaseWarnings(const ListModel& model, std::string_view dirListFile,
                                             const platform::DosFiles& files, std::string_view basesFile,
                                             bool withJson) {
  std::vector<std::string> lines;
  if (!model.bases) {
    // Another user's FBASES.DAT where others may write is not read: which
    // bases callers need a password for is then not known, and said so.
    if (const std::string foreign = files.Foreign(basesFile); !foreign.empty()) {
      lines.push_back(files.Explain(basesFile, {platform::DosError::AccessDenied, foreign + ": not read"}) +
                      ": which bases have a password or an access rule is not known");
    } else if (!files.Exists(basesFile)) {
      // A board without FBASES.DAT is listed all the same, as the DOS
      // program listed it, but what the file tells of the bases is not known.
      lines.push_back(files.Explain(basesFile, platform::DiskErrorOf(platform::DosError::FileNotFound)) +
                      ": the bases' titles and which have a password are not known" +
                      (withJson ? "; the JSON's bases and basesMissing are null" : ""));
    }
    return lines;
  }
  for (const BaseFacts& base : *model.bases) {
    if (!base.password) continue;
    const auto listed = std::count_if(model.files.begin(), model.files.end(),
                                      [&](const ListedFile& file) { return file.base == base.base; });
    if (listed == 0) continue;
    const std::string title = platform::Cp437ToUtf8(StripDisplayCodes(base.title));
    std::string line = "base " + base.base;
    if (!title.empty()) {
      line += " (";
      line += title;
      line += ")";
    }
    line += " has a password: callers who do not know it never see its files, yet the list names ";
    line += listed == 1 ? std::string("one") : std::to_string(listed);
    line += " of them; leave ";
    line += base.base;
    line += " out of ";
    line += dirListFile;
    line += " if they are not for every caller";
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> StandInWarnings(const platform::DosFiles& files, std::string_view listFile,
                                         const std::vector<std::string>& written) {
  std::vector<std::string> lines;
  std::string listPath;
  if (!files.Resolve(listFile, listPath)) return lines;
  const std::size_t slash = listPath.find_last_of("/\\");
  const std::string directory = slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1);
  const std::string listName = listPath.substr(directory.size());
  constexpr std::size_t ExtensionSize = 4;  // ".ASC"
  if (listName.size() <= ExtensionSize) return lines;
  platform::Disk& disk = files.disk();
  std::vector<std::string> names;
  if (!disk.ListDirectory(directory, names)) return lines;
  for (const StandIn& standIn : StandInsFor(listName.substr(0, listName.size() - ExtensionSize), names)) {
    const std::string path = directory + standIn.name;
    if (std::any_of(written.begin(), written.end(),
                    [&](const std::string& writtenPath) { return disk.SameFile(path, writtenPath); }))
      continue;
    const platform::FileAttributes found = disk.Attributes(path, /*followLinks=*/true);
    if (!found.exists || found.directory) continue;
    std::string line = disk.FullPath(path);
    if (const std::string date = platform::LocalDateOf(found.modified); !date.empty()) {
      line += " (last written ";
      line += date;
      line += ")";
    }
    line += " is what callers";
    if (!standIn.terminal.empty()) {
      line += " with ";
      line += standIn.terminal;
    }
    line += " see";
    if (standIn.reason == StandInReason::RandomPick) line += " now and then";
    if (standIn.reason == StandInReason::DayOfWeek) {
      line += " on ";
      line += WeekdayName(standIn.weekday);
      line += "s";
    }
    line += " in place of ";
    line += standIn.inPlaceOf;
    line += ", not this run's list; remove it";
    if (standIn.reason == StandInReason::Terminal && standIn.terminal == "ANSI")
      line += ", or write it with --ans";
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace drvn
