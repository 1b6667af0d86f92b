// The list file: the .ASC display file the BBS shows its callers. Header,
// one row per ranked file, footer and trailer, in pipe colour codes.
#pragma once

#include <string>
#include <string_view>

#include "bbsdata/run_settings.h"
#include "listing/top_table.h"
#include "platform/dos_name.h"
#include "platform/text_writer.h"

namespace drvn {

// The list file's DOS name: outputDir + listName + ".ASC", joined as they are.
std::string ListFileName(std::string_view outputDir, const RunSettings& settings);

// The list file being written. It is written beside its target and takes
// the target's place only when it is closed, so a run that ends early
// leaves the previous list as it was.
struct ListFile {
  platform::TextWriter out;
};

void CreateListFile(ListFile& list, const platform::DosFiles& files, std::string_view outputDir,
                    const RunSettings& settings);
void WriteHeader(ListFile& list, const platform::DosFiles& files, const RunSettings& settings);
void WriteDefaultHeader(ListFile& list, const RunSettings& settings);
void CopyTextFile(ListFile& list, const platform::DosFiles& files, std::string_view dosName);
void WriteRows(ListFile& list, const TopTable& table, const RunSettings& settings);
void WriteFooter(ListFile& list, const platform::DosFiles& files, const RunSettings& settings);
void WriteTrailer(ListFile& list);
void CloseListFile(ListFile& list);

}  // namespace drvn
