// The BBS's reading of a display file: pipe codes, the pause code, line ends
// and code page 437 characters.
#include "listing/display_file.h"

#include "console/pipe_text.h"

namespace drvn {
namespace {

constexpr char Bar = '|';
constexpr std::uint8_t EndOfFile = 0x1A;  // the end of a DOS text file
constexpr std::string_view PauseCode = "%PA";

}  // namespace

DisplayEvent DisplayFileReader::Next() {
  while (at_ < bytes_.size()) {
    const char ch = bytes_[at_];
    if (static_cast<std::uint8_t>(ch) == EndOfFile) {
      at_ = bytes_.size();
      break;
    }
    if (ch == Bar) {
      attribute_ = ApplyPipeCode(attribute_, bytes_.substr(at_ + 1, 2));
      at_ = at_ + 3 < bytes_.size() ? at_ + 3 : bytes_.size();
      continue;
    }
    if (bytes_.substr(at_, PauseCode.size()) == PauseCode) {
      at_ += PauseCode.size();
      return {DisplayEvent::Kind::Pause, 0, attribute_};
    }
    ++at_;
    if (ch == '\r') return {DisplayEvent::Kind::CarriageReturn, 0, attribute_};
    if (ch == '\n') return {DisplayEvent::Kind::LineFeed, 0, attribute_};
    return {DisplayEvent::Kind::Character, static_cast<std::uint8_t>(ch), attribute_};
  }
  return {DisplayEvent::Kind::End, 0, attribute_};
}

}  // namespace drvn
