// The run driver: start-up, the help test, the main sequence from the
// switches to the finished list file, and the help screen.
#include "driver/run_driver.h"

#include <span>
#include <string>

#include "bbsdata/bbs_files.h"
#include "bbsdata/records.h"
#include "bbsdata/run_settings.h"
#include "console/crunched_image.h"
#include "console/error_report.h"
#include "console/key_codes.h"
#include "console/pipe_text.h"
#include "console/screen_images.h"
#include "console/video.h"
#include "driver/configuration.h"
#include "driver/status_screen.h"
#include "driver/switches.h"
#include "listing/list_file.h"
#include "listing/top_table.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/run_end.h"
#include "tagger/base_tagger.h"
#include "tagger/pick_list.h"

namespace drvn {
namespace {

// Filled once near the start, then only read.
RunSettings Settings;
BbsConfigRecord BbsConfig;
// The base whose .DIR file is being scanned, upper case.
CountedString<8> currentBase;

// The version text with its E2h, light magenta on blue, then black again.
constexpr std::string_view VersionField = "|17|137.0\xE2|16";

void DrawImage(std::span<const std::uint8_t> image) {
  DrawCrunchedImage(image.data(), 0, static_cast<std::uint16_t>(image.size()));
}

std::uint32_t ShowProgress(std::uint16_t done, std::uint16_t total) {
  DrawProgressBar(38, 7, done, total);
  return RecordsWithSameBar(done);
}

void ApplySwitches() {
  Settings = RunSettings{};
  if (HasSwitch('5')) {
    Settings.fourLineFormat = true;
  }
  Settings.configPath = SwitchValue('C').view();
  if (HasSwitch('F')) {
    Settings.fileNameColour = ColourText(SwitchValue('F').view());
  }
  if (HasSwitch('N')) {
    Settings.downloadsColour = ColourText(SwitchValue('N').view());
  }
  if (HasSwitch('D')) {
    Settings.descriptionColour = ColourText(SwitchValue('D').view());
  }
  if (HasSwitch('E')) {
    Settings.extendedColour = ColourText(SwitchValue('E').view());
  }
  if (HasSwitch('S')) {
    Settings.stripCodes = true;
  }
}

// Shows the base in the status screen's "Processing:" field.
void ShowCurrentBase() {
  MoveCursor(14, 7);
  platform::WriteText("        ");
  MoveCursor(14, 7);
  std::string field = "|13";
  field += currentBase.view();
  WritePipeText(field);
}

void ScanBases() {
  platform::TextReader dirList;
  dirList.OpenOrStop(Settings.dirListFile.view());
  while (!dirList.AtEof()) {
    currentBase = UpperCaseText(dirList.ReadLine(8)).view();
    ShowCurrentBase();
    std::string dirFile(currentBase.view());
    dirFile += ".DIR";
    if (OpenDirFile(dirFile, BbsConfig.dataDir.view()) != 0) {
      ReportError("Problem reading " + dirFile + ".");
    }
    ScanDirFile(Settings, ShowProgress);
    CloseDirFile();
  }
}

}  // namespace

[[noreturn]] void ShowHelp() {
  platform::ClearScreen();
  DrawImage(HelpImage());
  MoveCursor(7, 2);
  WritePipeText(VersionField);
  MoveCursor(1, 24);
  SetCursorVisible(true);
  platform::EndRun(2);
}

void RunDriver(platform::Keyboard& keyboard) {
  InitVideo();
  InitInput(keyboard);
  InitScreenInfo();
  InitPickList();

  if (ParamCount() == 0 || HasSwitch('?')) {
    ShowHelp();
  }
  ApplySwitches();
  if (!FileExists(Settings.configPath.view())) {
    ReportError("Config file not found.");
  }
  ReadConfiguration(Settings);

  if (OpenBbsConfig(Settings.bbsDir.view()) != 0) {
    ReportError("An error occurred reading RENEGADE.DAT.");
  }
  ReadBbsConfig(BbsConfig);
  SetCursorVisible(false);

  if (HasSwitch('M')) {
    RunBaseTagger(Settings, BbsConfig, keyboard);
  }
  if (!FileExists(Settings.dirListFile.view())) {
    ReportError("File listing .DIRs to process does not exist.");
  }
  const ExtendedFormat format = Settings.fourLineFormat ? ExtendedFormat::FourLine : ExtendedFormat::NineLine;
  if (OpenExtendedFile(BbsConfig.dataDir.view(), format) != 0) {
    ReportError("An error occurred reading EXTENDED.DAT.");
  }

  CreateListFile(BbsConfig.outputDir.view(), Settings);
  WriteHeader(Settings);

  platform::ClearScreen();
  DrawImage(StatusImage());
  ShowStatusFields(Settings);
  ClearTable(Settings);

  ScanBases();

  WriteRows(Settings, Table());
  WriteFooter(Settings);
  WriteTrailer();
  CloseBbsConfig();
  CloseExtendedFile(format);
  CloseListFile();

  MoveCursor(1, 12);
  SetTextColour(7);
  SetBackgroundColour(0);
  SetCursorVisible(true);
}

}  // namespace drvn
