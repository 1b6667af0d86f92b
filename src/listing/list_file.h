// The list file: the .ASC display file the BBS shows its callers. Header,
// one row per ranked file, footer and trailer, in pipe colour codes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dosfiles/dos_name.h"
#include "dosfiles/text_writer.h"
#include "listing/list_codes.h"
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
  // A header that says what is known only once the files are ranked (the
  // built-in header of a list of gains or of new uploads, a header file that
  // holds DRVN's codes) waits here until WriteHeldHeader; every other header
  // is written at once.
  struct HeldHeader {
    std::string fileName;            // the header file's DOS name; empty for the built-in header
    std::vector<std::string> lines;  // the header file's lines as read
  };
  std::optional<HeldHeader> heldHeader;
};

void CreateListFile(ListFile& list, const platform::DosFiles& files, std::string_view outputDir,
                    std::string_view listName);
// The header file's lines when it exists, else the built-in header for the
// count of files, or for the kind of list where it is one of gains or of new
// uploads. The header file is read here either way; what needs the ranked
// list is held (see ListFile::heldHeader).
void WriteHeader(ListFile& list, const platform::DosFiles& files, std::string_view headerFile,
                 int filesToList, const ListKind& kind = {});
void WriteDefaultHeader(ListFile& list, int filesToList);
// The built-in header of a list of gains, of new uploads or of both: the
// first line says what is listed and how many files, centred over the boxes
// as the plain list's line is.
void WriteDefaultHeader(ListFile& list, std::size_t listed, const ListKind& kind);
std::string KindHeaderLine(std::size_t listed, const ListKind& kind);
// The held header, if there is one, with its codes written out; the lines for
// standard error of the names that are no codes.
std::vector<std::string> WriteHeldHeader(ListFile& list, const ListFacts& facts);
void CopyTextFile(ListFile& list, const platform::DosFiles& files, std::string_view dosName);
// One row for each listed file, with its extended lines.
void WriteRows(ListFile& list, const std::vector<ListedFile>& files, const ListStyle& style);
// The footer file's lines, with its codes written out; the lines for
// standard error of the names that are no codes.
std::vector<std::string> WriteFooter(ListFile& list, const platform::DosFiles& files,
                                     std::string_view footerFile, const ListFacts& facts = {});
void WriteTrailer(ListFile& list);
void CloseListFile(ListFile& list);

}  // namespace drvn
