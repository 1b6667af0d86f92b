// The JSON form of the table. Names and texts are code page 437 on the
// board; here they are decoded to Unicode, and descriptions lose their
// colour codes, so a consumer never has to know the BBS.
#include "listing/json_list.h"

#if defined(DRVN_JSON)

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "console/pipe_text.h"
#include "platform/cp437.h"

namespace drvn {
namespace {

// Keys in the order the README lists them.
using Json = nlohmann::ordered_json;

std::string Decoded(std::string_view text) { return platform::Cp437ToUtf8(text); }

std::string PlainText(std::string_view text) { return Decoded(StripColourCodes(text).view()); }

Json Names(const std::vector<std::string>& names) {
  Json list = Json::array();
  for (const std::string& name : names) list.push_back(Decoded(name));
  return list;
}

}  // namespace

std::string JsonList(const TopTable& table, const RunSettings& settings, const ListFacts& facts) {
  Json files = Json::array();
  const int positions = std::min<int>(settings.filesToList, TopTable::MaxPositions);
  for (int p = 1; p <= positions; ++p) {
    const RankedFile& entry = table.At(p);
    if (entry.fileName.empty()) continue;
    // The extended lines the list shows: up to the first too short for text.
    Json extended = Json::array();
    for (const auto& line : entry.extended) {
      if (line.size() < 2) break;
      extended.push_back(PlainText(line.view()));
    }
    files.push_back({{"rank", p},
                     {"fileName", Decoded(entry.fileName.view())},
                     {"downloads", entry.downloads},
                     {"base", Decoded(entry.baseName.view())},
                     {"description", PlainText(entry.description.view())},
                     {"extended", std::move(extended)}});
  }
  Json list = {{"list", Decoded(settings.listName.view())},
               {"written", facts.written},
               {"basesRead", Names(facts.basesRead)},
               {"basesMissing", facts.basesMissing ? Names(*facts.basesMissing) : Json(nullptr)},
               {"files", std::move(files)}};
  return list.dump(2) + "\n";
}

}  // namespace drvn

#else  // a build without nlohmann-json: no --json

namespace drvn {

std::string JsonList(const TopTable&, const RunSettings&, const ListFacts&) { return {}; }

}  // namespace drvn

#endif
