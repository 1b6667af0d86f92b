// The JSON form of the table. Names and texts are code page 437 on the
// board; here they are decoded to Unicode, and descriptions lose their
// colour codes as the BBS takes them off for a caller without colour, so a
// consumer never has to know the BBS.
#include "listing/json_list.h"

#if defined(DRVN_JSON)

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "listing/display_file.h"
#include "values/cp437.h"

namespace drvn {
namespace {

// Keys in the order the README lists them.
using Json = nlohmann::ordered_json;

std::string Decoded(std::string_view text) { return platform::Cp437ToUtf8(text); }

// As a caller without colour sees it.
std::string PlainText(std::string_view text) { return Decoded(StripDisplayCodes(text)); }

Json Names(const std::vector<std::string>& names) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(names.size());
  for (const std::string& name : names) list.push_back(Decoded(name));
  return list;
}

// Each base read: its access condition as stored (its bars are the
// condition's "or", no colour codes) and whether it asks for a password,
// never the password itself.
Json Bases(const std::vector<BaseFacts>& bases) {
  Json list = Json::array();
  for (const BaseFacts& base : bases) {
    list.push_back({{"base", Decoded(base.base)},
                    {"title", PlainText(base.title)},
                    {"access", Decoded(base.access)},
                    {"password", base.password}});
  }
  return list;
}

// 2026-12-25.
std::string IsoDate(const UploadDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace

std::string JsonList(const ListModel& model) {
  Json files = Json::array();
  for (const ListedFile& file : model.files) {
    // Every line the board keeps, short ones too (the list stops at the
    // first too short for text).
    Json extended = Json::array();
    for (const auto& line : file.extended) extended.push_back(PlainText(line.view()));
    Json entry = {
        {"rank", file.rank}, {"fileName", Decoded(file.fileName.view())}, {"downloads", file.downloads}};
    if (file.gained) entry["gained"] = *file.gained;  // the count the table ranked (--since)
    entry["uploaded"] = file.uploaded ? Json(IsoDate(*file.uploaded)) : Json(nullptr);
    entry["size"] = file.size;
    entry["uploader"] = Decoded(file.uploader.view());
    entry["base"] = Decoded(file.base);
    entry["description"] = PlainText(file.description.view());
    entry["extended"] = std::move(extended);
    files.push_back(std::move(entry));
  }
  Json list = {{"list", Decoded(model.listName)},
               {"written", model.written},
               {"since", model.since ? Json(*model.since) : Json(nullptr)},
               {"newDays", model.newDays ? Json(*model.newDays) : Json(nullptr)},
               {"basesRead", Names(model.basesRead)},
               {"basesMissing", model.basesMissing ? Names(*model.basesMissing) : Json(nullptr)},
               {"bases", model.bases ? Bases(*model.bases) : Json(nullptr)},
               {"files", std::move(files)}};
  return list.dump(2) + "\n";
}

}  // namespace drvn

#else  // a build without nlohmann-json: no --json

namespace drvn {

std::string JsonList(const ListModel&) { return {}; }

}  // namespace drvn

#endif
