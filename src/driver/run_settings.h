// The run's settings: filled once from the switches and the configuration
// file, then only read: the driver hands each part of the run what it uses
// of them (the list style, the count of files, the DIR list file name).
#pragma once

#include <cstdint>

#include "platform/counted_string.h"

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

}  // namespace drvn
