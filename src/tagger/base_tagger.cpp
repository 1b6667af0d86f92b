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

#include "console/crunched_image.h"
#include "console/error_report.h"
#include "console/screen_images.h"
#include "console/video.h"
#include "dosfiles/text_writer.h"
#include "tagger/pick_list.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

constexpr int MaxBases = MaxPickItems;
constexpr std::uint8_t NameCapacity = 8;
constexpr std::size_t NameSlot = NameCapacity + 1;
// The first row below the tagger's screen image.
constexpr int BelowTaggerScreen = 21;

// The bases' names as the pick list reads its items: a length byte and
// eight characters each, base i (from 1) in slot i - 1.
struct BaseNames {
  std::array<std::uint8_t, MaxBases * NameSlot> slots{};

  std::uint8_t* SlotOf(int base) { return slots.data() + static_cast<std::size_t>(base - 1) * NameSlot; }
  const std::uint8_t* SlotOf(int base) const {
    return slots.data() + static_cast<std::size_t>(base - 1) * NameSlot;
  }
  void Set(int base, std::string_view name) {
    std::uint8_t* slot = SlotOf(base);
    const std::size_t length = std::min<std::size_t>(name.size(), NameCapacity);
    slot[0] = static_cast<std::uint8_t>(length);
    std::copy_n(name.begin(), length, slot + 1);
  }
  std::string_view Name(int base) const {
    const std::uint8_t* slot = SlotOf(base);
    return std::string_view(reinterpret_cast<const char*>(slot + 1), slot[0]);
  }
};

void DrawTaggerScreen() {
  platform::ClearScreen();
  const auto image = TaggerImage();
  DrawCrunchedImage(image.data(), 0, static_cast<std::uint16_t>(image.size()));
}

// The tagged names, one line each. The file is written beside the old one and
// put in its place only once complete, so a stop half way through leaves the
// sysop's earlier list as it was. With no file name the names go to the
// standard output.
void WriteDirList(const platform::DosFiles& files, std::string_view dirListFile, const BaseNames& names,
                  const PickListResult& result, int n, platform::Diagnostics& diagnostics) {
  platform::TextWriter dirList;
  if (dirListFile.empty()) {
    // On a drawn screen the page is the screen: the names go onto it.
    dirList.UseStandardOutput(files, platform::PresenterShowsFrames());
  } else {
    dirList.Create(files, dirListFile, /*replaceWhenDone=*/true);
    if (dirList.WritesInPlace()) diagnostics.Add(dirList.InPlaceNote());
  }
  for (int base = 1; base <= n; ++base) {
    if (result.tagged[static_cast<std::size_t>(base)]) dirList.WriteLine(names.Name(base));
  }
  dirList.Close();
}

}  // namespace

PickListResult RunBaseTagger(const platform::DosFiles& files, platform::Keyboard& keyboard,
                             PickList& pickList, std::string_view dirListFile, const Board& board,
                             platform::Diagnostics& diagnostics) {
  BaseList bases;
  if (const platform::DiskError error = board.ReadBases(bases, MaxBases)) {
    ReportError("Error reading FBASES.DAT", files.Explain(bases.fileName, error));
  }
  if (bases.count > MaxBases) {
    ReportError(
        "Cannot handle over 1000 file bases...YET!",
        bases.fileName + " holds " + std::to_string(bases.count) + " file bases; the tagger takes 1000");
  }
  const int n = static_cast<int>(bases.count);
  BaseNames names;
  for (int base = 1; base <= n; ++base) {
    names.Set(base, bases.bases[static_cast<std::size_t>(base - 1)].dirName.view());
  }

  DrawTaggerScreen();
  // A list needs at least one item: a board without bases has nothing to tag.
  PickListResult result;
  if (n > 0) {
    // While the keys are read the (hidden) cursor stands below the tagger's
    // screen, so that a Ctrl-C leaves its "^C" there and the shell's prompt
    // below it, as every other end of the run does, not in the box.
    MoveCursor(1, BelowTaggerScreen);
    result = RunPickList(pickList, keyboard, names.slots.data(), NameCapacity, static_cast<std::uint16_t>(n));
    // Back where the screen's drawing left it: the names that go to a drawn
    // standard output are written from there.
    MoveCursor(1, 1);
  }
  // Nothing tagged (an Esc, a stray click, an empty script from a scheduler)
  // must not replace the sysop's DIR list with an empty one and publish an
  // empty list: the files stay as they are.
  if (std::none_of(result.tagged.begin() + 1, result.tagged.begin() + 1 + n,
                   [](bool tagged) { return tagged; })) {
    ReportError("No file bases were tagged.", n == 0 ? bases.fileName + " holds no file bases"
                                                     : "no base was tagged; " + std::string(dirListFile) +
                                                           " and the list file are left as they were");
  }

  WriteDirList(files, dirListFile, names, result, n, diagnostics);
  return result;
}

}  // namespace drvn
