// The BBS's reading of a display file: its lines, the colour codes of a
// line, the pause code, tabs, line ends and code page 437 characters.
//
// The BBS looks at a line's first byte, its last byte and every byte that
// may begin a code (see StartsCode) one at a time; the plain bytes between
// them go to the caller as they are. So a tab is five blanks only where the
// BBS looks at it, and a code needs its digits inside the same line.
#include "listing/display_file.h"

#include <string>

namespace drvn {
namespace {

constexpr std::uint8_t EndOfFile = 0x1A;     // the end of a DOS text file
constexpr std::uint8_t SchemeColour = 0x13;  // ^S: the next byte is a scheme colour's number
constexpr std::uint8_t LineEndMark = 0x1D;   // as a line's last byte: not shown
constexpr std::uint8_t Tab = 0x09;
constexpr std::uint8_t HighestSchemeColour = 200;
constexpr int TabBlanks = 5;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The bytes that end a run of plain bytes: codes, the bell, form feed, LF,
// the Avatar codes and Esc.
bool StartsCode(std::uint8_t ch) {
  switch (ch) {
    case SchemeColour:
    case '^':
    case '|':
    case '%':
    case 0x07:
    case 0x0C:
    case 0x16:
    case 0x19:
    case '\n':
    case 0x1B:
      return true;
    default:
      return false;
  }
}

// A pipe colour's number on the attribute: a foreground for 0-15, a
// background for 16-23, nothing else for the rest.
std::uint8_t WithPipeColour(std::uint8_t attribute, int number) {
  if (number <= 15) return static_cast<std::uint8_t>((attribute & 0xF0) | number);
  if (number <= 23) return static_cast<std::uint8_t>(((number - 16) << 4) | (attribute & 0x0F));
  return attribute;
}

}  // namespace

bool DisplayFileReader::NextLine() {
  while (!ended_ && next_ < bytes_.size()) {
    const std::string_view rest = bytes_.substr(next_, DisplayLineBytes);
    std::size_t length = rest.size();
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (static_cast<std::uint8_t>(rest[i]) == EndOfFile) {
        length = i;
        ended_ = true;
        break;
      }
      // Inside an Avatar code the LF is its argument, not the line's end.
      if (rest[i] == '\n' && sent_ <= Sent::InNumber) {
        length = i + 1;
        break;
      }
    }
    line_ = rest.substr(0, length);
    next_ += length;
    at_ = 0;
    if (!line_.empty() && static_cast<std::uint8_t>(line_.back()) == LineEndMark) line_.remove_suffix(1);
    if (!line_.empty()) return true;
  }
  ended_ = true;
  return false;
}

DisplayEvent DisplayFileReader::Next() {
  for (;;) {
    if (blanks_ > 0) {
      --blanks_;
      return Shown(' ');
    }
    if (at_ >= line_.size() && !NextLine()) return Event(DisplayEvent::Kind::End);

    const std::size_t at = at_;
    const auto ch = static_cast<std::uint8_t>(line_[at]);
    const std::size_t after = line_.size() - at - 1;  // the line's bytes after this one
    ++at_;
    if (at != 0 && after != 0 && !StartsCode(ch)) {
      // A plain byte, sent on as it is.
      if (ch == Tab) return Event(DisplayEvent::Kind::Tab, Tab);
      if (ch == '\r') return Event(DisplayEvent::Kind::CarriageReturn, '\r');
      return Shown(ch);
    }
    switch (ch) {
      case '|':
        if (after >= 2 && IsDecimalDigit(line_[at + 1]) && IsDecimalDigit(line_[at + 2])) {
          attribute_ = WithPipeColour(attribute_, (line_[at + 1] - '0') * 10 + (line_[at + 2] - '0'));
          at_ += 2;
          continue;
        }
        return Shown(ch);
      case '^':
        if (after >= 1 && IsDecimalDigit(line_[at + 1])) {
          attribute_ = scheme_->Code(line_[at + 1] - '0');
          ++at_;
          continue;
        }
        return Shown(ch);
      case SchemeColour:
        // Never shown. Inside a sequence the BBS sent, or as the line's last
        // byte, it sends a NUL instead and the byte after it goes on.
        if (after >= 1 && sent_ == Sent::Text) {
          const auto number = static_cast<std::uint8_t>(line_[at + 1]);
          if (number <= HighestSchemeColour) attribute_ = scheme_->colour[number];
          ++at_;
        } else {
          Send(0);
        }
        continue;
      case '%':
        if (after >= 2 && UpperCase(line_[at + 1]) == 'P' && UpperCase(line_[at + 2]) == 'A') {
          at_ += 2;
          return Event(DisplayEvent::Kind::Pause);
        }
        return Shown(ch);
      case Tab:
        blanks_ = TabBlanks;
        continue;
      case '\n':
        // The BBS takes a coloured background or blink no further than the
        // line's end.
        if (!escaped_ && rules_.lineEndResets && (attribute_ & 0xF0) != 0) attribute_ = scheme_->Code(0);
        return Event(DisplayEvent::Kind::LineFeed, '\n');
      case '\r':
        return Event(DisplayEvent::Kind::CarriageReturn, '\r');
      case 0x1B:
      case 0x16:
      case 0x19:
        escaped_ = true;
        return Shown(ch);
      default:
        return Shown(ch);
    }
  }
}

// The BBS's own reading of ANSI and Avatar codes, a byte at a time: only
// whether it stands inside a code matters here.
DisplayFileReader::Sent DisplayFileReader::AfterByte(Sent state, std::uint8_t ch) {
  const bool digit = ch >= '0' && ch <= '9';
  if (ch == 0x1B && state <= Sent::InNumber) return Sent::Escape;
  if (state == Sent::Text) {
    if (ch == 0x16) return Sent::AvatarCommand;
    if (ch == 0x19) return Sent::AvatarRepeatChar;
    return Sent::Text;
  }
  switch (state) {
    case Sent::Escape:
      return ch == '[' ? Sent::Arguments : Sent::Text;
    case Sent::Arguments:
    case Sent::Parameter:
    case Sent::AfterSemicolon:
      if (digit) return Sent::InNumber;
      return ch == ';' ? Sent::Parameter : Sent::Text;
    case Sent::InNumber:
      if (digit) return Sent::InNumber;
      return ch == ';' ? Sent::AfterSemicolon : Sent::Text;
    case Sent::AvatarCommand:
      if (ch == 0x01) return Sent::AvatarAttribute;
      return ch == 0x08 ? Sent::AvatarRow : Sent::Text;
    case Sent::AvatarRepeatChar:
      return Sent::AvatarRepeatCount;
    case Sent::AvatarRow:
      return Sent::AvatarColumn;
    default:
      return Sent::Text;
  }
}

DisplayRules DisplayRulesForName(std::string_view name, bool sysopWindowOn) {
  std::string upper(name);
  for (char& c : upper) c = UpperCase(c);
  DisplayRules rules;
  if ((sysopWindowOn && upper.find(".AN") != std::string::npos) || upper.find(".AV") != std::string::npos) {
    rules.fullScreenPauses = false;
    rules.lineEndResets = false;
  }
  if (upper.find(".RI") != std::string::npos) rules.fullScreenPauses = false;
  return rules;
}

std::string StripDisplayCodes(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digitNext = i + 1 < text.size() && IsDecimalDigit(text[i + 1]);
    // ^S and the byte after it, or ^ and a digit: two bytes.
    if (static_cast<std::uint8_t>(c) == SchemeColour || (c == '^' && digitNext)) {
      ++i;
    } else if (c == '|' && digitNext && i + 2 < text.size() && IsDecimalDigit(text[i + 2])) {
      i += 2;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace drvn
