// The six-line configuration file named with /C: where RENEGADE.DAT is, the
// list file's name, the header and footer files, how many files to list and
// the DIR list file. Read once and checked; a bad file ends the run.
#include "driver/configuration.h"

#include <string>

#include "bbsdata/board.h"
#include "console/error_report.h"
#include "dosfiles/dos_error.h"
#include "values/pascal_number.h"

namespace drvn {
namespace {

constexpr std::size_t LineLimit = 255;
constexpr std::size_t ListNameLimit = 8;
constexpr std::size_t NumberTokenLimit = 32;
constexpr int LastBlankByte = 0x20;
constexpr int FewestFiles = 1;
constexpr int MostFiles = 50;

}  // namespace

std::string ByteOrderMarkNote(std::string_view fileName) {
  return std::string(fileName) +
         " begins with a UTF-8 byte-order mark (an editor's doing, unseen in it); skipped";
}

std::int32_t ReadConfigNumber(platform::TextReader& reader, std::string_view fileName) {
  // Blanks, tabs and line ends before the number are passed over, so the
  // number may stand on a later line.
  int byte = reader.PeekByte();
  while (byte >= 0 && byte <= LastBlankByte) {
    reader.NextByte();
    byte = reader.PeekByte();
  }
  if (byte < 0) {
    return 0;
  }
  std::string token;
  while (byte > LastBlankByte && token.size() < NumberTokenLimit) {
    token += static_cast<char>(byte);
    reader.NextByte();
    byte = reader.PeekByte();
  }
  // A token is never blank-led here, so Val's blank skipping changes nothing.
  const auto value = platform::ParsePascalNumber(token);
  if (!value) {
    platform::IoErrorStop(
        platform::DosError::InvalidNumber, fileName,
        std::string(fileName) + ": the count of files to list, \"" + token + "\", is not a number");
  }
  return *value;
}

void ReadConfiguration(const platform::DosFiles& files, RunSettings& settings,
                       platform::Diagnostics& diagnostics) {
  platform::TextReader reader;
  reader.OpenOrStop(files, settings.configPath.view());
  if (reader.SkipByteOrderMark()) diagnostics.Add(ByteOrderMarkNote(settings.configPath.view()));

  // Lines missing at the end of the file leave their fields empty.
  settings.bbsDir.clear();
  settings.listName.clear();
  settings.headerFile.clear();
  settings.footerFile.clear();
  settings.filesToList = 0;
  settings.dirListFile.clear();

  settings.bbsDir.Assign(reader.ReadLine(LineLimit));
  // The list name is judged on the whole line, so a long name is refused
  // rather than quietly cut to fit.
  const std::string listName = reader.ReadLine(LineLimit);
  settings.headerFile.Assign(reader.ReadLine(LineLimit));
  settings.footerFile.Assign(reader.ReadLine(LineLimit));
  const std::int32_t count = ReadConfigNumber(reader, settings.configPath.view());
  reader.SkipLine();
  settings.dirListFile.Assign(reader.ReadLine(LineLimit));

  const std::string configName(settings.configPath.view());
  if (const Board::ConfigLook board = Board::FindConfig(files, settings.bbsDir.view()); !board.found) {
    ReportError("RENEGADE.DAT not found in specified path.",
                files.Explain(board.fileName, platform::DiskErrorOf(platform::DosError::FileNotFound)) +
                    " (line 1 of " + configName + ")");
  }
  if (listName.size() > ListNameLimit || listName.find('.') != std::string::npos) {
    ReportError("Name of list: 8 characters, no path, no extention. Try it...",
                configName + ": line 2, the list's name \"" + listName +
                    "\", is longer than 8 characters or holds a dot");
  }
  // A name of blanks alone would write a list that no menu entry names
  // (MISC\   .ASC), and the callers' list would stay as it was.
  if (listName.find_first_not_of(" \t") == std::string::npos) {
    ReportError("No list name given.",
                configName + ": line 2, the list's name, is " + (listName.empty() ? "empty" : "blanks only"));
  }
  if (count < FewestFiles) {
    ReportError("The valid range of file to list is 1-50.  0 is not an option.",
                configName + ": line 5 asks for " + std::to_string(count) + " files; 1 to 50 are possible");
  }
  if (count > MostFiles) {
    ReportError("Maximum files to list: 50.  Value exceeded.",
                configName + ": line 5 asks for " + std::to_string(count) + " files; 1 to 50 are possible");
  }

  settings.listName.Assign(listName);
  settings.filesToList = static_cast<std::uint8_t>(count);
  reader.Close();
}

}  // namespace drvn
