// The list model built from the finished table: each filled position's
// texts, base and extended lines, read once for the files that stay listed.
// Every output is written from it, so what it mends in a record's texts is
// mended in all of them.
#include "listing/list_model.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "console/pipe_text.h"

namespace drvn {
namespace {

// Bytes of a record's texts that would act on the caller's screen or on the
// list rather than show, each written as a blank in every output:
//  - CR and LF would end a line of the list early and forge a row of their
//    own; 1Ah ends a DOS text file for every caller, taking the rest of the
//    list and its trailer with it;
//  - the BBS sends Esc, backspace, bell, form feed and vertical tab on to the
//    caller's terminal as they are (a FILE_ID.DIZ line's Esc sequence can
//    clear the caller's screen or move the cursor over the list), and takes
//    ^V and ^Y as Avatar codes and ^S with the byte after it as a colour of
//    its scheme.
// The BBS's own upload prompts never store them, so a record that holds one
// was written by something else. Every other byte stays as it is.
constexpr bool ActsOnCaller(char c) {
  switch (c) {
    case '\r':
    case '\n':
    case '\x1A':
    case '\x1B':  // Esc
    case '\x08':  // backspace
    case '\x07':  // bell
    case '\x0C':  // form feed
    case '\x0B':  // vertical tab
    case '\x16':  // ^V
    case '\x19':  // ^Y
    case '\x13':  // ^S
      return true;
    default:
      return false;
  }
}

template <std::size_t N>
CountedString<N> Blanked(CountedString<N> text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ActsOnCaller(text.at(i))) text.at(i) = ' ';
  }
  return text;
}

template <std::size_t N>
CountedString<N> Shown(const CountedString<N>& text, bool stripCodes) {
  const CountedString<N> blanked = Blanked(text);
  if (!stripCodes) return blanked;
  CountedString<N> shown;
  shown = StripColourCodes(blanked.view()).view();
  return shown;
}

}  // namespace

std::vector<ListedFile> ListedFiles(const TopTable& table, Board& board, bool stripCodes) {
  std::vector<ListedFile> files;
  const std::vector<std::string>& bases = board.ScannedBases();
  for (int p = 1; p <= table.Positions(); ++p) {
    const RankedFile& entry = table.At(p);
    if (entry.fileName.empty()) continue;  // an empty name takes a position but has no row
    ListedFile file;
    file.rank = p;
    file.fileName = Blanked(entry.fileName);
    file.recordName = entry.fileName;
    file.downloads = entry.downloads;
    file.gained = entry.gained;
    file.uploaded = DateOf(entry.uploaded);
    file.size = entry.size;
    file.uploader = Blanked(entry.uploader);
    if (entry.source.base < bases.size()) file.base = bases[entry.source.base];
    file.description = Shown(entry.description, stripCodes);
    file.extended = board.ReadExtended(entry.source);
    for (auto& line : file.extended) line = Shown(line, stripCodes);
    files.push_back(std::move(file));
  }
  return files;
}

void NameBases(ListModel& model, const std::vector<BaseRecord>& bases, bool everyBase) {
  // By folded name: the DIR list's names are upper case, FBASES.DAT's as
  // the sysop typed them. A name of at most eight characters folds into one
  // number, so a board of 100,000 bases costs a sort, not 100,000 strings.
  const auto key = BaseNameKey;
  // Each name's key with the index of its first base, in key order.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> named(bases.size());
  for (std::size_t i = 0; i < bases.size(); ++i)
    named[i] = {key(bases[i].dirName.view()), static_cast<std::uint32_t>(i)};
  std::sort(named.begin(), named.end());
  const auto find = [&](std::string_view name) -> const BaseRecord* {
    const std::uint64_t wanted = key(name);
    const auto at =
        std::lower_bound(named.begin(), named.end(), std::pair<std::uint64_t, std::uint32_t>{wanted, 0});
    return at != named.end() && at->first == wanted ? &bases[at->second] : nullptr;
  };
  // The bases the listed files come from: a board of 100,000 bases lists at
  // most 50 files, and what a page needs is whether each of those may be
  // shown to every caller.
  std::unordered_set<std::uint64_t> listedBases;
  for (ListedFile& file : model.files) {
    listedBases.insert(key(file.base));
    if (const BaseRecord* base = find(file.base)) file.baseTitle = Blanked(base->title).view();
  }
  std::vector<std::string> missing;
  std::vector<BaseFacts> facts;
  std::unordered_set<std::uint64_t> reported;  // each base once, in the order read
  for (const std::string& base : model.basesRead) {
    const std::uint64_t folded = key(base);
    const bool listed = listedBases.count(folded) != 0;
    if (!everyBase && !listed) continue;
    if (!reported.insert(folded).second) continue;
    const BaseRecord* record = find(base);
    if (record == nullptr) {
      if (everyBase) missing.push_back(base);
      continue;
    }
    if (listed)
      facts.push_back({base, Blanked(record->title).str(), record->access.str(), record->hasPassword});
  }
  if (everyBase) model.basesMissing = std::move(missing);
  model.bases = std::move(facts);
}

}  // namespace drvn
