// The error report: the program's banner, "Error:" blinking and the message
// indented below it, then the run ends with exit code 1. The colours are
// left as the report set them.
#include "console/error_report.h"

#include <utility>

#include "console/credits.h"
#include "console/pipe_text.h"
#include "console/video.h"
#include "terminal/run_end.h"
#include "terminal/text_console.h"
#include "values/counted_string.h"

namespace drvn {
namespace {

constexpr std::uint8_t BlinkingLightRed = 140;
constexpr std::uint8_t LightRed = 12;

void WriteBanner() {
  Text255 title("|09Dorvane Files Lister ");
  title.Append(credits::Version);
  title.Append("\xE2\r\n");
  WritePipeText(title.view());

  Text255 credit("  |09");
  credit.Append(credits::BannerCredit);
  credit.Append(" \r\n\r\n");
  WritePipeText(credit.view());

  WritePipeText("  |11Type DRVN /? for help. \r\n\r\n");
}

}  // namespace

void ReportError(std::string_view message, std::string diagnostic) {
  const Text255 kept(message);  // a message is at most 255 characters
  platform::ClearScreen();
  WriteBanner();

  // Straight to the console, not through the pipe-code writer: a bar in the
  // message shows as a bar.
  SetTextColour(BlinkingLightRed);
  platform::WriteText("Error:\r\n");
  SetTextColour(LightRed);
  platform::WriteText("       ");
  platform::WriteText(kept.view());
  platform::WriteText("\r\n");

  SetCursorVisible(true);
  throw platform::RunEnd{
      platform::ExitCode::ErrorReport, {}, std::move(diagnostic), std::string(kept.view())};
}

}  // namespace drvn
