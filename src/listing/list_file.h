// The list file: the .ASC display file the BBS shows its callers. Header,
// one row per ranked file, footer and trailer, in pipe colour codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dosfiles/dos_name.h"
#include "dosfiles/text_writer.h"
#include "listing/list_model.h"
#include "listing/list_style.h"

namespace drvn {

// The list file's DOS name: outputDir + listName + ".ASC", joined as they are.
std::string ListFileName(std::string_view outputDir, std::string_view listName);

// The list file being written. It is written beside its target and takes
// the target's place only when it is closed, so a run that ends early
// leaves the previous list as it was.
struct ListFile {
  platform::TextWriter out;
};

void CreateListFile(ListFile& list, const platform::DosFiles& files, std::string_view outputDir,
                    std::string_view listName);
// The header file's lines when it exists, else the built-in header for the
// count of files.
void WriteHeader(ListFile& list, const platform::DosFiles& files, std::string_view headerFile,
                 int filesToList);
void WriteDefaultHeader(ListFile& list, int filesToList);
void CopyTextFile(ListFile& list, const platform::DosFiles& files, std::string_view dosName);
// One row for each listed file, with its extended lines.
void WriteRows(ListFile& list, const std::vector<ListedFile>& files, const ListStyle& style);
void WriteFooter(ListFile& list, const platform::DosFiles& files, std::string_view footerFile);
void WriteTrailer(ListFile& list);
void CloseListFile(ListFile& list);

}  // namespace drvn
