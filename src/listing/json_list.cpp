// The JSON form of the table. Names and texts are code page 437 on the
// board; here they are decoded to Unicode, and descriptions lose their
// colour codes as the BBS takes them off for a caller without colour, so a
// consumer never has to know the BBS.
#include "listing/json_list.h"

#if defined(DRVN_JSON)

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "listing/display_file.h"
#include "platform/cp437.h"

namespace drvn {
namespace {

// Keys in the order the README lists them.
using Json = nlohmann::ordered_json;

std::string Decoded(std::string_view text) { return platform::Cp437ToUtf8(text); }

// As a caller without colour sees it.
std::string PlainText(std::string_view text) { return Decoded(StripDisplayCodes(text)); }

Json Names(const std::vector<std::string>& names) {
  Json list = Json::array();
  for (const std::string& name : names) list.push_back(Decoded(name));
  return list;
}

}  // namespace

std::string JsonList(const ListModel& model) {
  Json files = Json::array();
  for (const ListedFile& file : model.files) {
    // The extended lines the list shows: up to the first too short for text.
    Json extended = Json::array();
    const std::size_t shown = std::min<std::size_t>(file.extended.size(), 9);
    for (std::size_t k = 0; k < shown && file.extended[k].size() >= 2; ++k) {
      extended.push_back(PlainText(file.extended[k].view()));
    }
    files.push_back({{"rank", file.rank},
                     {"fileName", Decoded(file.fileName.view())},
                     {"downloads", file.downloads},
                     {"base", Decoded(file.base)},
                     {"description", PlainText(file.description.view())},
                     {"extended", std::move(extended)}});
  }
  Json list = {{"list", Decoded(model.listName)},
               {"written", model.written},
               {"basesRead", Names(model.basesRead)},
               {"basesMissing", model.basesMissing ? Names(*model.basesMissing) : Json(nullptr)},
               {"files", std::move(files)}};
  return list.dump(2) + "\n";
}

}  // namespace drvn

#else  // a build without nlohmann-json: no --json

namespace drvn {

std::string JsonList(const ListModel&) { return {}; }

}  // namespace drvn

#endif
