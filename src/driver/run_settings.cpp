// The run's settings as the switches give them, and the list style they make.
#include "driver/run_settings.h"

#include <optional>
#include <string>

#include "console/error_report.h"

namespace drvn {
namespace {

// A colour switch's value as its pipe code; the default stays when the
// switch is not given or has no value. Any other value is the error report.
void TakeColourSwitch(const CommandLine& line, char letter, CountedString<3>& colour) {
  if (!HasSwitch(line, static_cast<std::uint8_t>(letter))) return;
  const Text255 value = SwitchValue(line, static_cast<std::uint8_t>(letter));
  if (value.empty()) return;
  const std::optional<CountedString<3>> text = ColourText(value.view());
  if (!text) {
    ReportError(std::string("Invalid color for /") + letter + ": use two digits from 00 to 31.");
  }
  colour = *text;
}

}  // namespace

RunSettings SettingsFromSwitches(const CommandLine& line) {
  RunSettings settings;
  if (HasSwitch(line, '5')) {
    settings.fourLineFormat = true;
  }
  settings.configPath = SwitchValue(line, 'C').view();
  TakeColourSwitch(line, 'F', settings.fileNameColour);
  TakeColourSwitch(line, 'N', settings.downloadsColour);
  TakeColourSwitch(line, 'D', settings.descriptionColour);
  TakeColourSwitch(line, 'E', settings.extendedColour);
  if (HasSwitch(line, 'S')) {
    settings.stripCodes = true;
  }
  return settings;
}

ListStyle StyleOf(const RunSettings& settings) {
  return {settings.fileNameColour, settings.downloadsColour, settings.descriptionColour,
          settings.extendedColour, settings.stripCodes};
}

}  // namespace drvn
