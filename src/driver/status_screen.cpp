// The status screen's live fields: the run's settings written into the
// brackets of the status image once, and the progress bar redrawn after
// every record of a .DIR file.
#include "driver/status_screen.h"

#include <algorithm>
#include <string>

#include "console/credits.h"
#include "console/pipe_text.h"
#include "console/video.h"
#include "terminal/text_console.h"

namespace drvn {
namespace {

constexpr std::size_t DirectoryLimit = 67;
constexpr std::size_t NameLimit = 8;
constexpr std::size_t ExtensionLimit = 4;
constexpr std::size_t ShownPathLimit = 79;

constexpr int BarCells = 40;
constexpr char FullBlock = '\xDB';
constexpr char SmallSquare = '\xFE';
constexpr char CheckMark = '\xFB';
constexpr std::string_view FieldColour = "|13";
constexpr std::string_view BarColour = "|09";

// The name and extension of a path, as shown in a 12-cell file field; the
// stand-in text when the path names no file.
std::string ShownFileName(std::string_view path, std::string_view noName = {}) {
  const SplitPathResult parts = SplitPath(path.substr(0, ShownPathLimit));
  if (parts.name.empty() && !noName.empty()) {
    return std::string(noName);
  }
  return parts.name + parts.extension;
}

void WriteField(std::uint8_t column, std::uint8_t row, std::string_view text) {
  MoveCursor(column, row);
  std::string coloured(FieldColour);
  coloured += text;
  WritePipeText(coloured);
}

// The block count rises with done; the last done (up to 65535) that still
// gives the count that done gives, found by halving.
std::uint16_t LastDoneWithSameBlocks(std::uint16_t done, std::uint16_t total, int blocks) {
  if (done >= total) {
    return 0xFFFF;  // at or past the end the bar is full whatever follows
  }
  std::uint32_t low = done;    // gives blocks
  std::uint32_t high = total;  // the first value known to give more, or total itself
  if (ProgressBlocks(total, total) == blocks) {
    return 0xFFFF;
  }
  while (high - low > 1) {
    const std::uint32_t middle = (low + high) / 2;
    if (ProgressBlocks(static_cast<std::uint16_t>(middle), total) == blocks) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return static_cast<std::uint16_t>(low);
}

int BlocksFor(const ProgressBar& last, std::uint16_t done, std::uint16_t total) {
  if (total == last.total && done >= last.sameFrom && done <= last.sameUntil) {
    return last.blocks;
  }
  return ProgressBlocks(done, total);
}

bool BarStillShown(const ProgressBar& last, std::uint8_t column, std::uint8_t row, int blocks) {
  // The page's change count moves with every store, write, cursor move and
  // colour change, and keeps rising across a fresh page: when it still
  // stands where the last drawing left it, the bar, the cursor and the
  // colour are exactly what drawing it again would leave.
  return last.valid && last.column == column && last.row == row && last.blocks == blocks &&
         last.pageVersion == platform::Page().version;
}

}  // namespace

SplitPathResult SplitPath(std::string_view path) {
  SplitPathResult parts;
  const std::size_t lastSeparator = path.find_last_of("\\:");
  std::string_view filePart = path;
  if (lastSeparator != std::string_view::npos) {
    parts.directory = std::string(path.substr(0, std::min(lastSeparator + 1, DirectoryLimit)));
    filePart = path.substr(lastSeparator + 1);
  }
  const std::size_t dot = filePart.find('.');
  parts.name = std::string(filePart.substr(0, std::min(dot, NameLimit)));
  if (dot != std::string_view::npos) {
    parts.extension = std::string(filePart.substr(dot, ExtensionLimit));
  }
  return parts;
}

void ShowStatusFields(const RunSettings& settings) {
  WriteField(2, 4, NumberToText(settings.filesToList).view());

  MoveCursor(7, 2);
  std::string version("|17|13");
  version += credits::Version;
  version += '\xE2';
  version += "|16";
  WritePipeText(version);

  if (!settings.fourLineFormat) {
    WriteField(26, 4, std::string_view(&CheckMark, 1));
  }
  WriteField(70, 4, SplitPath(settings.listName.view()).name);

  WriteField(10, 5, ShownFileName(settings.headerFile.view(), "<Default>"));
  WriteField(36, 5, ShownFileName(settings.footerFile.view(), "<None>"));
  WriteField(66, 5, ShownFileName(settings.configPath.view()));
}

int ProgressBlocks(std::uint16_t done, std::uint16_t total) {
  // A count cut to 16 bits can give a total of 0 or a done above the total;
  // both mean the file is at or past its end, so the bar is full.
  if (done >= total) {
    return BarCells;
  }
  // done / total x 41, rounded half up, in integers: in doubles an exact half
  // such as 47 of 82 comes out a hair below and would round down.
  const std::uint32_t twice = 2U * done * (BarCells + 1U);
  const int n = static_cast<int>((twice + total) / (2U * total));
  return n == 0 ? 0 : n - 1;
}

void DrawProgressBar(ProgressBar& last, std::uint8_t column, std::uint8_t row, std::uint16_t done,
                     std::uint16_t total) {
  const int blocks = BlocksFor(last, done, total);
  // A pending Ctrl-Break must be noticed where a redraw would notice it, so
  // the shortcut is not taken then.
  if (!platform::BreakPending() && BarStillShown(last, column, row, blocks)) {
    platform::PresentIfDue();
    return;
  }

  std::string cells(BarColour);
  cells.append(static_cast<std::size_t>(blocks), FullBlock);
  cells.append(static_cast<std::size_t>(BarCells - blocks), SmallSquare);
  MoveCursor(column, row);
  WritePipeText(cells);

  const platform::TextPage& page = platform::Page();
  // Only a bar that ends inside its row can be checked cell by cell later.
  last.valid = column >= 1 && column + BarCells <= platform::TextPage::Columns && row >= 1 &&
               row <= platform::TextPage::Rows;
  last.column = column;
  last.row = row;
  last.blocks = blocks;
  last.pageVersion = page.version;
  last.total = total;
  last.sameFrom = done;
  last.sameUntil = LastDoneWithSameBlocks(done, total, blocks);
}

std::uint32_t RecordsWithSameBar(const ProgressBar& last, std::uint16_t done) {
  if (!last.valid || last.pageVersion != platform::Page().version || done < last.sameFrom ||
      done > last.sameUntil) {
    return 1;
  }
  return static_cast<std::uint32_t>(last.sameUntil - done) + 1;
}

}  // namespace drvn
