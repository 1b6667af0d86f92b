// DOS names resolved onto a disk through the drive map, case-blind where the
// name is not there as written.
#include "dosfiles/dos_name.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "dosfiles/dos_error.h"

namespace drvn::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int DriveIndex(char letter) {
  const char upper = FoldCase(letter);
  return (upper >= 'A' && upper <= 'Z') ? upper - 'A' : -1;
}

std::string Join(const std::string& directory, std::string_view component) {
  if (directory.empty()) return std::string(component);
  if (directory.back() == '/') return directory + std::string(component);
  return directory + "/" + std::string(component);
}

}  // namespace

// The names of each directory listed so far, by their folded spelling; the
// names that fold alike in byte order, so the choice does not depend on the
// order the directory lists them in.
//
// Keeping them for the run is safe because a listing is only ever asked
// what a name that is not there as written stands for. A file the run
// creates or renames gets a name that Resolve gave it (one found, or one
// taken as written), and every later lookup of that name finds it as
// written on the disk without asking the listing; a name a kept listing
// lacks lists the directory again before it is taken as missing. What
// could still be stale is a name the run removed, whose open then fails
// as the missing file it is.
//
// The directories found on the way are kept too, by the name as written
// below the directory found before: a board's hundreds of files in one
// data directory look its path up once.
class DosFiles::Listings {
 public:
  using Folded = std::unordered_map<std::string, std::vector<std::string>>;

  // The kept names of a directory, listed now when they are not kept or when
  // fresh is asked; null when the directory cannot be listed.
  const Folded* Names(Disk& disk, const std::string& directory, bool fresh, bool& listedNow) {
    auto kept = byDirectory_.find(directory);
    listedNow = kept == byDirectory_.end() || fresh;
    if (!listedNow) return &kept->second;
    std::vector<std::string> names;
    if (!disk.ListDirectory(directory, names)) return nullptr;
    Folded folded;
    folded.reserve(names.size());
    for (std::string& name : names) folded[FoldedName(name)].push_back(std::move(name));
    for (auto& [key, alike] : folded) std::sort(alike.begin(), alike.end());
    if (kept == byDirectory_.end())
      kept = byDirectory_.emplace(directory, std::move(folded)).first;
    else
      kept->second = std::move(folded);
    return &kept->second;
  }

  static std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = FoldCase(c);
    return folded;
  }

  const std::string* Directory(const std::string& asWritten) const {
    const auto kept = directories_.find(asWritten);
    return kept == directories_.end() ? nullptr : &kept->second;
  }
  void KeepDirectory(std::string asWritten, std::string found) {
    directories_.emplace(std::move(asWritten), std::move(found));
  }

 private:
  std::unordered_map<std::string, Folded> byDirectory_;
  std::unordered_map<std::string, std::string> directories_;
};

DosFiles::DosFiles(Disk& disk, const DriveMap& drives)
    : disk_(disk), drives_(drives), listings_(std::make_shared<Listings>()) {}

// The entry of the directory whose name equals the component without regard
// to case, from the kept listing, or a fresh one when the kept one lacks it.
// Of several, the first in byte order that is no other user's where others
// may write (Disk::Find): such a name never wins over one of the user's or
// the directory owner's. exactIsForeign: the component as written is there,
// and is such a name; false then when no other name is better.
bool DosFiles::FindFolded(const std::string& directory, std::string_view component, bool exactIsForeign,
                          std::string& found) const {
  const std::string key = Listings::FoldedName(component);
  bool listedNow = false;
  for (const bool fresh : {false, true}) {
    const auto* names = listings_->Names(disk_, directory, fresh, listedNow);
    if (names == nullptr) return false;
    if (const auto match = names->find(key); match != names->end()) {
      std::vector<const std::string*> others;
      for (const std::string& name : match->second) {
        if (!(exactIsForeign && name == component)) others.push_back(&name);
      }
      if (others.size() == 1 && !exactIsForeign) {
        found = *others.front();
        return true;
      }
      for (const std::string* name : others) {
        if (disk_.Find(Join(directory, *name), /*followLinks=*/false).foreign.empty()) {
          found = *name;
          return true;
        }
      }
      if (exactIsForeign) return false;  // no better name: the one as written stands
      if (!others.empty()) {
        found = *others.front();
        return true;
      }
    }
    if (listedNow) return false;  // a fresh listing lacks it too
  }
  return false;
}

void DriveMap::Map(char letter, std::string hostDirectory) {
  const int index = DriveIndex(letter);
  if (index < 0) return;
  if (hostDirectory.empty()) hostDirectory.assign(1, '.');
  while (hostDirectory.size() > 1 && hostDirectory.back() == '/') hostDirectory.pop_back();
  directories_[static_cast<std::size_t>(index)] = std::move(hostDirectory);
}

const std::string* DriveMap::Find(char letter) const {
  const int index = DriveIndex(letter);
  if (index < 0) return nullptr;
  const std::string& directory = directories_[static_cast<std::size_t>(index)];
  return directory.empty() ? nullptr : &directory;
}

bool DosFiles::Resolve(std::string_view dosName, std::string& hostPath, int* error) const {
  return ResolveAs(dosName, hostPath, error, /*lookUpLast=*/true);
}

DiskError DosFiles::Open(std::string_view dosName, Disk::OpenMode mode, Disk::Handle& handle,
                         std::int64_t* size, std::string* hostPath) const {
  std::string asWritten;
  int error = 0;
  if (!ResolveAs(dosName, asWritten, &error, /*lookUpLast=*/false)) return {error, {}};
  DiskError failure = disk_.Open(asWritten, mode, handle, size);
  if (failure) {
    std::string resolved;
    if (ResolveAs(dosName, resolved, &error, /*lookUpLast=*/true) && resolved != asWritten) {
      failure = disk_.Open(resolved, mode, handle, size);
      asWritten = std::move(resolved);
    }
  }
  if (hostPath != nullptr) *hostPath = std::move(asWritten);
  return failure;
}

bool DosFiles::ResolveAs(std::string_view dosName, std::string& hostPath, int* error, bool lookUpLast) const {
  std::string path;
  std::string_view rest = dosName;
  if (rest.size() >= 2 && rest[1] == ':' && DriveIndex(rest[0]) >= 0) {
    const std::string* mapped = drives_.Find(rest[0]);
    if (mapped == nullptr) {
      if (error != nullptr) *error = DosError::PathNotFound;
      return false;
    }
    path = *mapped;
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest.front())) {
    path = "/";
  }

  // Once a component is missing nothing below it can exist, so the rest is
  // taken as written without listing directories that are not there.
  bool searching = true;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::string next = Join(path, component);
    const bool directory = end < rest.size();  // a separator follows: more to come below it
    if (searching && (directory || lookUpLast)) {
      if (const std::string* kept = directory ? listings_->Directory(next) : nullptr) {
        path = *kept;
        continue;
      }
      const FoundName asWritten = disk_.Find(next, /*followLinks=*/false);
      std::string chosen = next;
      if (!asWritten.exists || !asWritten.foreign.empty()) {
        std::string folded;
        if (FindFolded(path, component, asWritten.exists, folded)) {
          chosen = Join(path, folded);
        } else if (!asWritten.exists) {
          searching = false;
        }
      }
      if (directory && searching) listings_->KeepDirectory(next, chosen);
      next = std::move(chosen);
    }
    path = std::move(next);
  }
  // A name that ends in a separator names a directory; the host then refuses
  // it as a file just as DOS does.
  if (!rest.empty() && IsSeparator(rest.back()) && !path.empty() && path.back() != '/') path += '/';
  hostPath = std::move(path);
  return true;
}

std::string DosFiles::Explain(std::string_view dosName, const DiskError& failure) const {
  const int dosError = failure.code;
  std::string text(dosName);
  if (dosName.size() >= 2 && dosName[1] == ':' && DriveIndex(dosName[0]) >= 0 &&
      drives_.Find(dosName[0]) == nullptr) {
    const char letter = FoldCase(dosName[0]);
    text += ": drive ";
    text += letter;
    text += ": is not mapped; add --drive ";
    text += letter;
    text += "=DIR";
    return text;
  }
  std::string hostPath;
  Resolve(dosName, hostPath);
  text += " (" + disk_.FullPath(hostPath) + "): ";
  if (dosError == DosError::FileNotFound || dosError == DosError::PathNotFound) {
    // The deepest directory on the way that is there: where the name was
    // looked for, without regard to case, and not found.
    std::string searched = hostPath;
    for (;;) {
      while (searched.size() > 1 && searched.back() == '/') searched.pop_back();
      const std::size_t slash = searched.rfind('/');
      if (slash == std::string::npos) {
        searched.clear();  // a relative name: the current directory
        break;
      }
      searched.resize(slash == 0 ? 1 : slash);
      if (searched == "/" || disk_.Attributes(searched, /*followLinks=*/true).directory) break;
    }
    text += DosErrorMeaning(dosError);
    text += "; no name matched, without regard to case, in ";
    text += disk_.FullPath(searched);
    return text;
  }
  if (!failure.reason.empty()) {
    text += failure.reason;
  } else if (const char* meaning = DosErrorMeaning(dosError)) {
    text += meaning;
  } else {
    text += "DOS error " + std::to_string(dosError);
  }
  return text;
}

bool DosFiles::Exists(std::string_view dosName) const {
  if (dosName.empty()) return false;
  std::string hostPath;
  if (!Resolve(dosName, hostPath)) return false;
  return disk_.Exists(hostPath);
}

std::string DosFiles::Foreign(std::string_view dosName) const {
  std::string hostPath;
  if (dosName.empty() || !Resolve(dosName, hostPath)) return {};
  return disk_.Find(hostPath, /*followLinks=*/true).foreign;
}

}  // namespace drvn::platform
