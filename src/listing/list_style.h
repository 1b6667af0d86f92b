// How the list writes its rows: the pipe colour texts before a file name, a
// count, a description and an extended line (/F, /N, /D, /E), and whether
// the colour codes in the record texts are removed (/S).
#pragma once

#include "values/counted_string.h"

namespace drvn {

struct ListStyle {
  CountedString<3> fileNameColour = "|11";
  CountedString<3> downloadsColour = "|12";
  CountedString<3> descriptionColour = "|10";
  CountedString<3> extendedColour = "|02";
  bool stripCodes = false;
};

}  // namespace drvn
