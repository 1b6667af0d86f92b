// What a sysop should know of the finished list that the list itself does
// not tell: where callers of the board see less than it names, or another
// file than it. Each function gives the lines for standard error, in order;
// none stops the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dosfiles/dos_name.h"
#include "listing/list_model.h"

namespace drvn {

// A base that asks for a password keeps its files from every caller who
// does not know it, yet the list shows them to all: a line for each such
// base of a listed file, once, in the order of model.bases, telling to
// leave it out of dirListFile. Where the bases are not known, the line that
// says so when basesFile (FBASES.DAT) was not read because it is another
// user's where others may write, or the line that says it is not there
// (withJson: and that the JSON's bases are null); none when it is there
// and could not be read for another fault.
std::vector<std::string> PrivateBaseWarnings(const ListModel& model, std::string_view dirListFile,
                                             const platform::DosFiles& files, std::string_view basesFile,
                                             bool withJson);

// Files beside the list listFile (its DOS name, as the configuration puts
// it) that the BBS shows some callers in its place (see StandInsFor), each
// with its date: every one that is not among the host paths written (the
// files this run wrote keep no caller from the new list), in one listing of
// the list's directory. None when the list's directory cannot be listed.
std::vector<std::string> StandInWarnings(const platform::DosFiles& files, std::string_view listFile,
                                         const std::vector<std::string>& written);

}  // namespace drvn
