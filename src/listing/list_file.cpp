// The list file writer: the .ASC display file that the BBS shows its callers,
// a header, one row per ranked file with its extended lines, the sysop's
// footer and the trailer, coloured with pipe codes, in code page 437 bytes.
#include "listing/list_file.h"

#include <algorithm>
#include <string>

#include "bbsdata/bbs_files.h"
#include "console/credits.h"
#include "dosfiles/text_reader.h"
#include "listing/mci_guard.h"

namespace drvn {
namespace {

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Code page 437 box-drawing bytes.
constexpr std::string_view TopLeft = "\xDA";
constexpr std::string_view TopRight = "\xBF";
constexpr std::string_view BottomLeft = "\xC0";
constexpr std::string_view BottomRight = "\xD9";
constexpr std::string_view Horizontal = "\xC4";
constexpr std::string_view Vertical = "\xB3";
constexpr std::string_view VersionMark = "\xE2";

// A count in decimal, right-aligned in five columns (a longer count takes
// the columns it needs).
std::string CountField(DownloadCount count) {
  std::string digits = std::to_string(count);
  return std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits;
}

}  // namespace

std::string ListFileName(std::string_view outputDir, std::string_view listName) {
  std::string name(outputDir);
  name += listName;
  name += ".ASC";
  return name;
}

void CreateListFile(ListFile& list, const platform::DosFiles& files, std::string_view outputDir,
                    std::string_view listName) {
  list.out.Create(files, ListFileName(outputDir, listName), /*replaceWhenDone=*/true);
}

void WriteHeader(ListFile& list, const platform::DosFiles& files, std::string_view headerFile,
                 int filesToList) {
  if (FileExists(files, headerFile)) {
    // The list file itself as its header (or footer) is taken as empty, as
    // it is once emptied: copying the previous list in would grow the file
    // on every run.
    if (!list.out.IsTarget(files, headerFile)) CopyTextFile(list, files, headerFile);
  } else {
    WriteDefaultHeader(list, filesToList);
  }
}

void WriteDefaultHeader(ListFile& list, int filesToList) {
  platform::TextWriter& out = list.out;
  out.WriteLine(std::string(24, ' ') + " |12" + std::to_string(filesToList) + " |11Most Downloaded Files");
  out.WriteLine("");

  std::string top = "|09|17";
  top += TopLeft;
  top += Repeated(Horizontal, 10);
  top += "|00";
  top += TopRight;
  top += "|16 |09|17";
  top += TopLeft;
  top += Repeated(Horizontal, 2);
  top += "|00";
  top += TopRight;
  top += "|16 |09|17";
  top += TopLeft;
  top += Repeated(Horizontal, 54);
  top += "|00";
  top += TopRight;
  top += "|16";
  out.WriteLine(top);

  std::string captions = "|09|17";
  captions += Vertical;
  captions += " |11FileName |00";
  captions += Vertical;
  captions += "|16 |09|17";
  captions += Vertical;
  captions += "|12##|00";
  captions += Vertical;
  captions += "|16 |09|17";
  captions += Vertical;
  captions += " |10Description...";
  captions += std::string(39, ' ');
  captions += "|00";
  captions += Vertical;
  captions += "|16";
  out.WriteLine(captions);

  std::string bottom = "|09|17";
  bottom += BottomLeft;
  bottom += "|00";
  bottom += Repeated(Horizontal, 10);
  bottom += BottomRight;
  bottom += "|16 |09|17";
  bottom += BottomLeft;
  bottom += "|00";
  bottom += Repeated(Horizontal, 2);
  bottom += BottomRight;
  bottom += "|16 |09|17";
  bottom += BottomLeft;
  bottom += "|00";
  bottom += Repeated(Horizontal, 54);
  bottom += BottomRight;
  bottom += "|16";
  out.WriteLine(bottom);

  out.WriteLine("");
}

void CopyTextFile(ListFile& list, const platform::DosFiles& files, std::string_view dosName) {
  platform::TextWriter& out = list.out;
  platform::TextReader in;
  in.OpenOrStop(files, dosName, platform::Disk::OpenMode::ReadPlainFile);
  while (!in.AtEof()) {
    out.WriteLine(in.ReadLine(255));
  }
  in.Close();
}

void WriteRows(ListFile& list, const std::vector<ListedFile>& files, const ListStyle& style) {
  platform::TextWriter& out = list.out;
  for (const ListedFile& file : files) {
    GuardedRow row;
    row.Own(style.fileNameColour.view());
    row.Uploaded(file.fileName.view());
    row.Own(style.downloadsColour.view());
    row.Own(CountField(file.Shown()));
    row.Own("  ");
    row.Own(style.descriptionColour.view());
    row.Uploaded(file.description.view());
    out.WriteLine(row.Bytes());
    // At most nine, and the first line too short to hold text ends the
    // file's extended lines.
    const std::size_t shown = std::min<std::size_t>(file.extended.size(), 9);
    for (std::size_t k = 0; k < shown && file.extended[k].size() >= 2; ++k) {
      GuardedRow extended;
      extended.Own(std::string(19, ' '));
      extended.Own(style.extendedColour.view());
      extended.Uploaded(file.extended[k].view());
      out.WriteLine(extended.Bytes());
    }
  }
}

void WriteFooter(ListFile& list, const platform::DosFiles& files, std::string_view footerFile) {
  if (FileExists(files, footerFile) && !list.out.IsTarget(files, footerFile)) {
    CopyTextFile(list, files, footerFile);
  }
}

void WriteTrailer(ListFile& list) {
  platform::TextWriter& out = list.out;
  out.WriteLine("|08" + Repeated(Horizontal, 68));

  std::string version = " |11List created using |10Dorvane |14(|15DRVN|14) |11version |12";
  version += credits::Version;
  version += VersionMark;
  version += "|11.";
  out.WriteLine(version);

  std::string credit = "  by:  |09";
  credit += credits::MakerName;
  credit += " |15@ |10";
  credit += credits::CompanyName;
  credit += " ";
  credit += "  |13[|09";
  credit += credits::BoardName;
  credit += "|13] |13(|03";
  credit += credits::BoardPhone;
  credit += "|13)";
  out.WriteLine(credit);

  std::string addresses = "  |08[|11";
  addresses += credits::Address1;
  addresses += "|08]   [|11";
  addresses += credits::Address2;
  addresses += "|08]   |08[|11";
  addresses += credits::Address3;
  addresses += "|08]";
  out.WriteLine(addresses);

  out.WriteLine("%PA");
}

void CloseListFile(ListFile& list) { list.out.Close(); }

}  // namespace drvn
