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

// The three boxes of the built-in header together are this wide; its first
// line is centred over them.
constexpr std::size_t BoxesWidth = 74;

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// "in 7 Days"; 0 days count from the last run stored.
std::string GainedWindow(int days) {
  return days == 0 ? "Since the Last Run" : "in " + Counted(static_cast<std::size_t>(days), "Day", "Days");
}

// "of 14 Days"; 1 day is today's uploads.
std::string UploadWindow(int days) {
  return days == 1 ? "of Today" : "of " + Counted(static_cast<std::size_t>(days), "Day", "Days");
}

// The header file's lines, each as the copy reads it (at most 255
// characters kept).
std::vector<std::string> ReadTextLines(const platform::DosFiles& files, std::string_view dosName) {
  std::vector<std::string> lines;
  platform::TextReader in;
  in.OpenOrStop(files, dosName, platform::Disk::OpenMode::ReadPlainFile);
  while (!in.AtEof()) lines.push_back(in.ReadLine(255));
  in.Close();
  return lines;
}

// The lines with their codes written out; each name that is no code is
// told once, at the first line that holds it.
std::vector<std::string> WriteTextLines(platform::TextWriter& out, const std::vector<std::string>& lines,
                                        std::string_view fileName, const ListFacts& facts) {
  std::vector<std::string> warnings;
  std::vector<std::string> told;
  std::vector<std::string> unknown;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    unknown.clear();
    out.WriteLine(ExpandListCodes(lines[k], facts, unknown));
    for (const std::string& name : unknown) {
      if (std::find(told.begin(), told.end(), name) != told.end()) continue;
      told.push_back(name);
      warnings.push_back(std::string(fileName) + " line " + std::to_string(k + 1) + ": @" + name +
                         "@ is no code of this program; left as it is (the codes: @COUNT@, @DAYS@, @NEW@, "
                         "@SINCE@, @WRITTEN@)");
    }
  }
  return warnings;
}

bool IsKindOfList(const ListKind& kind) { return kind.sinceDays || kind.newDays; }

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
                 int filesToList, const ListKind& kind) {
  list.heldHeader.reset();
  if (FileExists(files, headerFile)) {
    // The list file itself as its header (or footer) is taken as empty, as
    // it is once emptied: copying the previous list in would grow the file
    // on every run.
    if (list.out.IsTarget(files, headerFile)) return;
    std::vector<std::string> lines = ReadTextLines(files, headerFile);
    if (std::any_of(lines.begin(), lines.end(),
                    [](const std::string& line) { return HoldsListCode(line); })) {
      list.heldHeader = ListFile::HeldHeader{std::string(headerFile), std::move(lines)};
      return;
    }
    for (const std::string& line : lines) list.out.WriteLine(line);
  } else if (IsKindOfList(kind)) {
    list.heldHeader = ListFile::HeldHeader{};  // it counts the files listed
  } else {
    WriteDefaultHeader(list, filesToList);
  }
}

std::vector<std::string> WriteHeldHeader(ListFile& list, const ListFacts& facts) {
  if (!list.heldHeader) return {};
  const ListFile::HeldHeader held = std::move(*list.heldHeader);
  list.heldHeader.reset();
  if (held.fileName.empty()) {
    WriteDefaultHeader(list, facts.count, facts.kind);
    return {};
  }
  return WriteTextLines(list.out, held.lines, held.fileName, facts);
}

std::string KindHeaderLine(std::size_t listed, const ListKind& kind) {
  std::string words;
  if (kind.sinceDays && kind.newDays) {
    words = Counted(listed, "Upload", "Uploads") + " " + UploadWindow(*kind.newDays) +
            " That Gained the Most Downloads " + GainedWindow(*kind.sinceDays);
  } else if (kind.sinceDays) {
    words = Counted(listed, "File", "Files") + " Gained the Most Downloads " + GainedWindow(*kind.sinceDays);
  } else if (kind.newDays) {
    words = Counted(listed, "Newest Upload", "Newest Uploads") + " " + UploadWindow(*kind.newDays);
  } else {
    words = Counted(listed, "Most Downloaded File", "Most Downloaded Files");
  }
  // The count in light red, the rest in light cyan, as the plain list's.
  const std::size_t digits = std::to_string(listed).size();
  const std::size_t indent = words.size() < BoxesWidth ? (BoxesWidth - words.size()) / 2 : 0;
  return std::string(indent, ' ') + "|12" + words.substr(0, digits) + " |11" + words.substr(digits + 1);
}

namespace {

// The built-in header: its first line, then the boxes over the file name,
// the count and the description.
void WriteBuiltInHeader(ListFile& list, std::string_view firstLine) {
  platform::TextWriter& out = list.out;
  out.WriteLine(firstLine);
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

}  // namespace

void WriteDefaultHeader(ListFile& list, std::size_t listed, const ListKind& kind) {
  WriteBuiltInHeader(list, KindHeaderLine(listed, kind));
}

void WriteDefaultHeader(ListFile& list, int filesToList) {
  WriteBuiltInHeader(
      list, std::string(24, ' ') + " |12" + std::to_string(filesToList) + " |11Most Downloaded Files");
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

std::vector<std::string> WriteFooter(ListFile& list, const platform::DosFiles& files,
                                     std::string_view footerFile, const ListFacts& facts) {
  if (!FileExists(files, footerFile) || list.out.IsTarget(files, footerFile)) return {};
  return WriteTextLines(list.out, ReadTextLines(files, footerFile), footerFile, facts);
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
