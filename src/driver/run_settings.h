// The run's settings: filled once from the switches and the configuration
// file, then only read: the driver hands each part of the run what it uses
// of them (the list style, the count of files, the DIR list file name).
#pragma once

#include <cstdint>

#include "driver/switches.h"
#include "listing/list_style.h"
#include "values/counted_string.h"

namespace drvn {

struct RunSettings {
  CountedString<255> configPath;
  bool fourLineFormat = false;
  CountedString<3> fileNameColour = "|11";
  CountedString<3> downloadsColour = "|12";
  CountedString<3> descriptionColour = "|10";
  CountedString<3> extendedColour = "|02";
  bool stripCodes = false;
  CountedString<255> bbsDir;
  CountedString<8> listName;
  CountedString<255> headerFile;
  CountedString<255> footerFile;
  std::uint8_t filesToList = 0;
  CountedString<255> dirListFile;
};

// The settings the switches give: /5, /C's configuration file, the colours
// of /F, /N, /D and /E (each one's default where it is not given or has no
// value) and /S; the rest keep their defaults for the configuration file to
// fill. A colour that ColourText does not take is the error report naming
// its switch, the first of /F, /N, /D, /E that has one.
RunSettings SettingsFromSwitches(const CommandLine& line);

// How the list writes its rows under these settings.
ListStyle StyleOf(const RunSettings& settings);

}  // namespace drvn
