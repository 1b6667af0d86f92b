// The base tagger behind /M: the .DIR name of every file base in FBASES.DAT
// offered in the pick list on the tagger screen, and the names the sysop
// tagged written, in the BBS's base order, as the DIR list file that the run
// then scans.
#include "tagger/base_tagger.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bbsdata/bbs_files.h"
#include "console/crunched_image.h"
#include "console/error_report.h"
#include "console/screen_images.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "tagger/pick_list.h"

namespace drvn {
namespace {

constexpr int MaxBases = MaxPickItems;
constexpr std::uint8_t NameCapacity = 8;
constexpr std::size_t NameSlot = NameCapacity + 1;

// The bases' names as the pick list reads its items: a length byte and
// eight characters each, base i (from 1) in slot i - 1.
std::array<std::uint8_t, MaxBases * NameSlot> BaseNames{};

std::uint8_t* NameSlotOf(int base) {
  return BaseNames.data() + static_cast<std::size_t>(base - 1) * NameSlot;
}

void SetBaseName(int base, std::string_view name) {
  std::uint8_t* slot = NameSlotOf(base);
  const std::size_t length = std::min<std::size_t>(name.size(), NameCapacity);
  slot[0] = static_cast<std::uint8_t>(length);
  std::copy_n(name.begin(), length, slot + 1);
}

std::string_view BaseName(int base) {
  const std::uint8_t* slot = NameSlotOf(base);
  return std::string_view(reinterpret_cast<const char*>(slot + 1), slot[0]);
}

// Reads the names of the n bases of the open FBASES.DAT.
void ReadBaseNames(int n) {
  BaseRecord record;
  for (int base = 1; base <= n; ++base) {
    ReadBaseRecord(record, static_cast<std::int16_t>(base - 1));
    SetBaseName(base, record.dirName.view());
  }
}

void DrawTaggerScreen() {
  platform::ClearScreen();
  const auto image = TaggerImage();
  DrawCrunchedImage(image.data(), 0, static_cast<std::uint16_t>(image.size()));
}

// The tagged names, one line each. The file is written beside the old one and
// put in its place only once complete, so a stop half way through leaves the
// sysop's earlier list as it was. With no file name the names go to the
// standard output.
void WriteDirList(const RunSettings& settings, int n) {
  platform::TextWriter dirList;
  if (settings.dirListFile.empty()) {
    dirList.UseStandardOutput();
  } else {
    dirList.Create(settings.dirListFile.view(), /*replaceWhenDone=*/true);
  }
  for (int base = 1; base <= n; ++base) {
    if (PickResult.Tagged[static_cast<std::size_t>(base)]) dirList.WriteLine(BaseName(base));
  }
  dirList.Close();
}

}  // namespace

void RunBaseTagger(const RunSettings& settings, const BbsConfigRecord& config, platform::Keyboard& keyboard) {
  if (OpenBaseFile(config.dataDir.view()) != 0) {
    ReportError("Error reading FBASES.DAT");
  }
  const std::int32_t count = BaseCount();
  if (count > MaxBases) {
    CloseBaseFile();
    ReportError("Cannot handle over 1000 file bases...YET!");
  }
  const int n = static_cast<int>(count);
  ReadBaseNames(n);

  DrawTaggerScreen();
  // A list needs at least one item: a board without bases gets an empty DIR
  // list file, as when nothing is tagged.
  if (n > 0) {
    RunPickList(BaseNames.data(), NameCapacity, static_cast<std::uint16_t>(n), keyboard);
  }

  WriteDirList(settings, n);
  CloseBaseFile();
}

}  // namespace drvn
