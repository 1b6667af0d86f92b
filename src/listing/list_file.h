// The list file: the .ASC display file the BBS shows its callers. Header,
// one row per ranked file, footer and trailer, in pipe colour codes.
#pragma once

#include <string>
#include <string_view>

#include "bbsdata/run_settings.h"
#include "listing/top_table.h"

namespace drvn {

// The list file's DOS name: outputDir + listName + ".ASC", joined as they are.
std::string ListFileName(std::string_view outputDir, const RunSettings& settings);

void CreateListFile(std::string_view outputDir, const RunSettings& settings);
void WriteHeader(const RunSettings& settings);
void WriteDefaultHeader(const RunSettings& settings);
void CopyTextFile(std::string_view dosName);
void WriteRows(const RunSettings& settings, const TopTable& table);
void WriteFooter(const RunSettings& settings);
void WriteTrailer();
void CloseListFile();

}  // namespace drvn
