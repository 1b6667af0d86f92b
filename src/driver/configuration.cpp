// The six-line configuration file named with /C: where RENEGADE.DAT is, the
// list file's name, the header and footer files, how many files to list and
// the DIR list file. Read once and checked; a bad file ends the run.
#include "driver/configuration.h"

#include <string>

#include "bbsdata/bbs_files.h"
#include "console/error_report.h"

namespace drvn {
namespace {

constexpr std::size_t LineLimit = 255;
constexpr std::size_t ListNameLimit = 8;
constexpr std::size_t NumberTokenLimit = 32;
constexpr int LastBlankByte = 0x20;
constexpr int FewestFiles = 1;
constexpr int MostFiles = 50;

int DigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The value of a count token: an optional sign, then decimal digits or "$"
// and hexadecimal digits, nothing else, within the signed 32-bit range.
bool ParseCount(std::string_view token, std::int32_t& value) {
  std::size_t p = 0;
  bool negative = false;
  if (p < token.size() && (token[p] == '+' || token[p] == '-')) {
    negative = token[p] == '-';
    ++p;
  }
  int base = 10;
  if (p < token.size() && token[p] == '$') {
    base = 16;
    ++p;
  }
  if (p == token.size()) {
    return false;
  }
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; p < token.size(); ++p) {
    const int digit = DigitValue(token[p]);
    if (digit < 0 || digit >= base) {
      return false;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > limit) {
      return false;
    }
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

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
  std::int32_t value = 0;
  if (!ParseCount(token, value)) {
    platform::IoErrorStop(platform::DosError::InvalidNumber, fileName);
  }
  return value;
}

void ReadConfiguration(RunSettings& settings) {
  platform::TextReader reader;
  reader.OpenOrStop(settings.configPath.view());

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

  if (!FileExists(WithBackslash(settings.bbsDir.view()) + "RENEGADE.DAT")) {
    ReportError("RENEGADE.DAT not found in specified path.");
  }
  if (listName.size() > ListNameLimit || listName.find('.') != std::string::npos) {
    ReportError("Name of list: 8 characters, no path, no extention. Try it...");
  }
  if (count < FewestFiles) {
    ReportError("The valid range of file to list is 1-50.  0 is not an option.");
  }
  if (count > MostFiles) {
    ReportError("Maximum files to list: 50.  Value exceeded.");
  }

  settings.listName.Assign(listName);
  settings.filesToList = static_cast<std::uint8_t>(count);
  reader.Close();
}

}  // namespace drvn
