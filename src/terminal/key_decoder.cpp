// Decoding terminal input into PC keys and mouse reports. The sequences a
// terminal sends for the PC's extended keys are looked up in the tables below;
// each key then takes its scan code from the PC's own table for the modifier
// held, so Shift-F1, Ctrl-Left or Alt-F12 arrive just as a PC keyboard
// delivered them.
#include "terminal/key_decoder.h"

#include <array>
#include <optional>

#include "values/cp437.h"

namespace drvn::platform {
namespace {

constexpr std::uint8_t Esc = 0x1B;

// The PC keys that terminals send as sequences.
enum class NamedKey : std::uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  Centre,   // the numeric pad's 5 without Num Lock
  BackTab,  // Shift-Tab
};

// A key's scan code alone and with Shift, Ctrl or Alt, as the PC BIOS
// reports it; 0 where the PC has no such key.
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 24> PcScanCodes = {{
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x4C, 0x4C, 0x8F, 0x00},  // Centre
    {0x0F, 0x0F, 0x94, 0xA5},  // BackTab
}};

struct FinalByteForm {
  std::uint8_t finalByte;
  NamedKey key;
};

// ESC [ <final> and ESC [ 1 ; <modifier> <final> (xterm; G is the Linux
// console's keypad centre).
constexpr FinalByteForm CsiFinalForms[] = {
    {'A', NamedKey::Up},      {'B', NamedKey::Down}, {'C', NamedKey::Right},  {'D', NamedKey::Left},
    {'H', NamedKey::Home},    {'F', NamedKey::End},  {'E', NamedKey::Centre}, {'G', NamedKey::Centre},
    {'P', NamedKey::F1},      {'Q', NamedKey::F2},   {'R', NamedKey::F3},     {'S', NamedKey::F4},
    {'Z', NamedKey::BackTab},
};

// ESC O <final>, also with a modifier digit before the final.
constexpr FinalByteForm Ss3FinalForms[] = {
    {'A', NamedKey::Up},   {'B', NamedKey::Down}, {'C', NamedKey::Right},  {'D', NamedKey::Left},
    {'H', NamedKey::Home}, {'F', NamedKey::End},  {'E', NamedKey::Centre}, {'P', NamedKey::F1},
    {'Q', NamedKey::F2},   {'R', NamedKey::F3},   {'S', NamedKey::F4},
};

// ESC [ [ <final>: the Linux console's F1-F5.
constexpr FinalByteForm LinuxFKeyForms[] = {
    {'A', NamedKey::F1}, {'B', NamedKey::F2}, {'C', NamedKey::F3}, {'D', NamedKey::F4}, {'E', NamedKey::F5},
};

struct NumberForm {
  int number;
  NamedKey key;
};

// ESC [ <number> ~ and ESC [ <number> ; <modifier> ~ (xterm, VT220, the
// Linux console; 7 and 8 are rxvt's Home and End).
constexpr NumberForm TildeForms[] = {
    {1, NamedKey::Home}, {2, NamedKey::Ins},  {3, NamedKey::Del},  {4, NamedKey::End},  {5, NamedKey::PgUp},
    {6, NamedKey::PgDn}, {7, NamedKey::Home}, {8, NamedKey::End},  {11, NamedKey::F1},  {12, NamedKey::F2},
    {13, NamedKey::F3},  {14, NamedKey::F4},  {15, NamedKey::F5},  {17, NamedKey::F6},  {18, NamedKey::F7},
    {19, NamedKey::F8},  {20, NamedKey::F9},  {21, NamedKey::F10}, {23, NamedKey::F11}, {24, NamedKey::F12},
};

// Alt with a letter, digit, minus or equals: the PC's scan code of that key.
// Terminals send these as ESC and the character.
constexpr std::uint8_t AltScanCode(std::uint8_t ch) {
  constexpr std::uint8_t LetterScanCodes[26] = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
  };
  if (ch >= 'a' && ch <= 'z') return LetterScanCodes[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return LetterScanCodes[ch - 'A'];
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(0x78 + (ch - '1'));
  switch (ch) {
    case '0':
      return 0x81;
    case '-':
      return 0x82;
    case '=':
      return 0x83;
    default:
      return 0;
  }
}

DecodedInput Key(std::uint8_t character) {
  return DecodedInput{DecodedInput::Kind::Key, PcKey{character, 0}, {}};
}

DecodedInput ExtendedKey(std::uint8_t scanCode) {
  return DecodedInput{DecodedInput::Kind::Key, PcKey{0, scanCode}, {}};
}

// The xterm modifier parameter is 1 + a bit set (1 Shift, 2 Alt, 4 Ctrl,
// 8 Meta). Like the PC BIOS, Alt wins over Ctrl and Ctrl over Shift.
// Returns 0 for a parameter that is no modifier, or a key the PC lacks.
std::uint8_t ScanCodeFor(NamedKey key, int modifier) {
  if (modifier < 1 || modifier > 16) return 0;
  const int bits = modifier - 1;
  const ScanCodes& codes = PcScanCodes[static_cast<std::size_t>(key)];
  if ((bits & (2 | 8)) != 0) return codes.alt;
  if ((bits & 4) != 0) return codes.ctrl;
  if ((bits & 1) != 0) return codes.shift;
  return codes.plain;
}

void EmitNamedKey(NamedKey key, int modifier, std::vector<DecodedInput>& out) {
  const std::uint8_t scan = ScanCodeFor(key, modifier);
  if (scan != 0) out.push_back(ExtendedKey(scan));
}

template <std::size_t N>
const FinalByteForm* FindFinal(const FinalByteForm (&forms)[N], std::uint8_t finalByte) {
  for (const FinalByteForm& form : forms) {
    if (form.finalByte == finalByte) return &form;
  }
  return nullptr;
}

}  // namespace

std::uint8_t ModifiedScanCode(std::uint8_t plainScanCode, bool shift, bool ctrl, bool alt) {
  for (const ScanCodes& codes : PcScanCodes) {
    if (codes.plain != plainScanCode) continue;
    if (alt) return codes.alt;
    if (ctrl) return codes.ctrl;
    return shift ? codes.shift : codes.plain;
  }
  return 0;
}

std::uint8_t AltKeyScanCode(std::uint8_t character) { return AltScanCode(character); }

void KeyDecoder::Reset() { *this = KeyDecoder{}; }

std::vector<DecodedInput> KeyDecoder::Decode(std::string_view bytes) {
  std::vector<DecodedInput> out;
  for (char ch : bytes) Feed(static_cast<std::uint8_t>(ch), out);
  return out;
}

void KeyDecoder::Feed(std::uint8_t byte, std::vector<DecodedInput>& out) {
  switch (state_) {
    case State::Ground:
      FeedGround(byte, out);
      break;
    case State::Escape:
      FeedEscape(byte, out);
      break;
    case State::Csi:
      FeedCsi(byte, out);
      break;
    case State::LinuxFKey:
      if (byte < 0x20 || byte >= 0x7F) {
        Abandon(byte, out);
      } else {
        state_ = State::Ground;
        if (const FinalByteForm* form = FindFinal(LinuxFKeyForms, byte)) EmitNamedKey(form->key, 1, out);
      }
      break;
    case State::Ss3:
      FeedSs3(byte, out);
      break;
    case State::X10Mouse:
      FeedX10Mouse(byte, out);
      break;
    case State::Utf8:
      FeedUtf8(byte, out);
      break;
  }
}

bool KeyDecoder::AwaitsMore() const {
  return state_ == State::Escape || ((state_ == State::Csi || state_ == State::Ss3) && sequenceBytes_ == 0);
}

void KeyDecoder::NoMoreBytes(std::vector<DecodedInput>& out) {
  if (!AwaitsMore()) return;
  const State was = state_;
  state_ = State::Ground;
  switch (was) {
    case State::Escape:
      out.push_back(Key(Esc));
      break;
    case State::Csi:  // Esc, then "[" typed on its own
      out.push_back(Key(Esc));
      out.push_back(Key('['));
      break;
    case State::Ss3:
      out.push_back(ExtendedKey(AltScanCode('O')));
      break;
    default:
      break;
  }
}

void KeyDecoder::FeedGround(std::uint8_t byte, std::vector<DecodedInput>& out) {
  switch (byte) {
    case Esc:
      state_ = State::Escape;
      break;
    case 0x03:
      out.push_back(DecodedInput{DecodedInput::Kind::Break, {}, {}});
      break;
    // Enter sends CR (the run's modes keep it from becoming LF); LF itself
    // is Ctrl-J.
    case 0x0D:
      out.push_back(Key(13));
      break;
    case 0x7F:
      out.push_back(Key(8));
      break;
    // A zero character would read as the start of an extended key; the PC
    // gives Ctrl-@ as the extended key with scan code 03h.
    case 0x00:
      out.push_back(ExtendedKey(0x03));
      break;
    default:
      if (byte >= 0x80) {
        StartUtf8(byte);
      } else {
        out.push_back(Key(byte));
      }
      break;
  }
}

// A byte that cannot begin a UTF-8 character (a stray continuation byte, C0h,
// C1h, F5h-FFh) is dropped on its own.
void KeyDecoder::StartUtf8(std::uint8_t lead) {
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    utf8Left_ = 1;
    utf8Code_ = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    utf8Left_ = 2;
    utf8Code_ = lead & 0x0Fu;
    if (lead == 0xE0) utf8Low_ = 0xA0;   // overlong below U+0800
    if (lead == 0xED) utf8High_ = 0x9F;  // the surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    utf8Left_ = 3;
    utf8Code_ = lead & 0x07u;
    if (lead == 0xF0) utf8Low_ = 0x90;   // overlong below U+10000
    if (lead == 0xF4) utf8High_ = 0x8F;  // beyond U+10FFFF
  } else {
    return;
  }
  state_ = State::Utf8;
}

void KeyDecoder::FeedUtf8(std::uint8_t byte, std::vector<DecodedInput>& out) {
  if (byte < utf8Low_ || byte > utf8High_) {
    // A cut or broken character: what came of it is dropped, and the byte is
    // read afresh, so a key typed after it is never lost.
    Abandon(byte, out);
    return;
  }
  utf8Code_ = (utf8Code_ << 6) | (byte & 0x3Fu);
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (--utf8Left_ > 0) return;
  state_ = State::Ground;
  // A character code page 437 lacks is dropped; so is one of the symbols it
  // shows for the control bytes (U+266A is 0Dh), which typed must not act as
  // Enter or another control key.
  const std::optional<std::uint8_t> byteOf = Cp437FromUnicode(utf8Code_);
  if (byteOf.has_value() && *byteOf >= 0x80) out.push_back(Key(*byteOf));
}

void KeyDecoder::FeedEscape(std::uint8_t byte, std::vector<DecodedInput>& out) {
  if (byte == '[') {
    StartSequence(State::Csi);
  } else if (byte == 'O') {
    StartSequence(State::Ss3);
  } else if (byte == Esc) {
    out.push_back(Key(Esc));  // the second Esc may start a sequence of its own
  } else if (const std::uint8_t scan = AltScanCode(byte); scan != 0) {
    state_ = State::Ground;
    out.push_back(ExtendedKey(scan));
  } else {
    state_ = State::Ground;
    out.push_back(Key(Esc));
    FeedGround(byte, out);
  }
}

void KeyDecoder::StartSequence(State state) {
  state_ = state;
  privateMarker_ = 0;
  intermediate_ = false;
  malformed_ = false;
  parameterBytes_ = false;
  parameterCount_ = 0;
  for (int& parameter : parameters_) parameter = 0;
  sequenceBytes_ = 0;
  x10Count_ = 0;
}

void KeyDecoder::Abandon(std::uint8_t byte, std::vector<DecodedInput>& out) {
  state_ = State::Ground;
  FeedGround(byte, out);
}

void KeyDecoder::AddParameterByte(std::uint8_t byte) {
  if (!parameterBytes_) parameterCount_ = 1;
  parameterBytes_ = true;
  if (byte >= '0' && byte <= '9') {
    int& parameter = parameters_[parameterCount_ - 1];
    if (parameter < 10000) parameter = parameter * 10 + (byte - '0');
  } else if (byte == ';') {
    if (parameterCount_ == MaxParameters) {
      malformed_ = true;
    } else {
      ++parameterCount_;
    }
  } else {
    malformed_ = true;  // ':' sub-parameters and the like: no key of ours
  }
}

void KeyDecoder::FeedCsi(std::uint8_t byte, std::vector<DecodedInput>& out) {
  if (byte < 0x20 || byte >= 0x7F) {
    Abandon(byte, out);
    return;
  }
  const bool first = sequenceBytes_ == 0;
  if (sequenceBytes_ < MaxSequenceBytes) {
    ++sequenceBytes_;
  } else {
    malformed_ = true;
  }
  if (first && byte == '[') {
    state_ = State::LinuxFKey;
  } else if (first && byte == 'M') {
    state_ = State::X10Mouse;  // a mouse report without the SGR form: three raw bytes follow
  } else if (byte >= 0x40) {
    state_ = State::Ground;
    if (!malformed_) FinishCsi(byte, out);
  } else if (byte >= 0x30) {
    if (intermediate_) {
      malformed_ = true;
    } else if (byte >= 0x3C) {
      if (first) {
        privateMarker_ = byte;
      } else {
        malformed_ = true;
      }
    } else {
      AddParameterByte(byte);
    }
  } else {
    intermediate_ = true;
  }
}

void KeyDecoder::FinishCsi(std::uint8_t finalByte, std::vector<DecodedInput>& out) {
  if (intermediate_) return;
  if (privateMarker_ == '<') {
    // SGR mouse: ESC [ < button ; column ; row M (press, motion) or m (release).
    if ((finalByte == 'M' || finalByte == 'm') && parameterCount_ == 3 && parameters_[1] >= 1 &&
        parameters_[2] >= 1) {
      DecodedInput input{DecodedInput::Kind::Mouse, {}, {}};
      input.mouse = MouseReport{parameters_[0], parameters_[1], parameters_[2], finalByte == 'm'};
      out.push_back(input);
    }
    return;
  }
  if (privateMarker_ != 0) return;
  if (finalByte == '~') {
    if (parameterCount_ < 1 || parameterCount_ > 2) return;
    for (const NumberForm& form : TildeForms) {
      if (form.number == parameters_[0]) {
        EmitNamedKey(form.key, parameterCount_ == 2 ? parameters_[1] : 1, out);
        return;
      }
    }
    return;
  }
  const FinalByteForm* form = FindFinal(CsiFinalForms, finalByte);
  if (form == nullptr || parameterCount_ > 2) return;
  if (parameterCount_ >= 1 && parameters_[0] > 1) return;
  EmitNamedKey(form->key, parameterCount_ == 2 ? parameters_[1] : 1, out);
}

void KeyDecoder::FeedSs3(std::uint8_t byte, std::vector<DecodedInput>& out) {
  if (byte < 0x20 || byte >= 0x7F) {
    Abandon(byte, out);
    return;
  }
  if (sequenceBytes_ < MaxSequenceBytes) {
    ++sequenceBytes_;
  } else {
    malformed_ = true;
  }
  if (byte >= 0x40) {
    state_ = State::Ground;
    const FinalByteForm* form = FindFinal(Ss3FinalForms, byte);
    if (malformed_ || form == nullptr || parameterCount_ > 2) return;
    // A lone parameter is the modifier (ESC O 5 A); two read as 1 ; modifier.
    int modifier = 1;
    if (parameterCount_ == 1) modifier = parameters_[0];
    if (parameterCount_ == 2) modifier = parameters_[1];
    EmitNamedKey(form->key, modifier, out);
  } else if (byte >= 0x30 && byte <= 0x3B) {
    AddParameterByte(byte);
  } else {
    malformed_ = true;
  }
}

void KeyDecoder::FeedX10Mouse(std::uint8_t byte, std::vector<DecodedInput>& out) {
  x10Bytes_[x10Count_++] = byte;
  if (x10Count_ < 3) return;
  state_ = State::Ground;
  const int button = x10Bytes_[0] - 32;
  const int column = x10Bytes_[1] - 32;
  const int row = x10Bytes_[2] - 32;
  if (button < 0 || column < 1 || row < 1) return;
  // This form reports every release as button 3, not saying which.
  const bool released = (button & (32 | 64)) == 0 && (button & 3) == 3;
  DecodedInput input{DecodedInput::Kind::Mouse, {}, {}};
  input.mouse = MouseReport{button, column, row, released};
  out.push_back(input);
}

}  // namespace drvn::platform
