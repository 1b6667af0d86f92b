// The list model built from the finished table: each filled position's
// texts, base and extended lines, read once for the files that stay listed.
// Every output is written from it, so what it mends in a record's texts is
// mended in all of them.
#include "listing/list_model.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "console/pipe_text.h"

namespace drvn {
namespace {

// CR and LF would end a line of the list early and forge a row of their
// own; 1Ah ends a DOS text file for every caller, taking the rest of the
// list and its trailer with it. The BBS's own upload prompts never store
// them, so a record that holds one was written by something else: each is
// shown as a blank. Every other byte stays as it is.
constexpr bool BreaksTheList(char c) { return c == '\r' || c == '\n' || c == '\x1A'; }

template <std::size_t N>
CountedString<N> Blanked(CountedString<N> text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (BreaksTheList(text.at(i))) text.at(i) = ' ';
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
    file.downloads = entry.downloads;
    file.uploaded = DateOf(entry.uploaded);
    file.size = entry.size;
    if (entry.source.base < bases.size()) file.base = bases[entry.source.base];
    file.description = Shown(entry.description, stripCodes);
    file.extended = board.ReadExtended(entry.source);
    for (auto& line : file.extended) line = Shown(line, stripCodes);
    files.push_back(std::move(file));
  }
  return files;
}

void NameBases(ListModel& model, const std::vector<BaseRecord>& bases) {
  // By folded name: the DIR list's names are upper case, FBASES.DAT's as
  // the sysop typed them.
  std::unordered_map<std::string, std::string_view> titles;
  for (const BaseRecord& base : bases) {
    titles.emplace(UpperCaseText(base.dirName.view()).str(), base.title.view());
  }
  for (ListedFile& file : model.files) {
    if (const auto found = titles.find(file.base); found != titles.end()) file.baseTitle = found->second;
  }
  std::vector<std::string> missing;
  std::unordered_set<std::string> named;
  for (const std::string& base : model.basesRead) {
    if (titles.count(base) == 0 && named.insert(base).second) missing.push_back(base);
  }
  model.basesMissing = std::move(missing);
}

}  // namespace drvn
