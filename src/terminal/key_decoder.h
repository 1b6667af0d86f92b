// Terminal input bytes to what the PC keyboard and mouse driver would have
// reported: keys as (character, scan code) pairs, SGR mouse reports, and the
// Ctrl-C byte as a break. A character typed in UTF-8 is one key, its code
// page 437 byte. One table of terminal sequences (xterm CSI and SS3
// with their modifier parameter, the Linux console's forms, Alt as an Esc
// prefix) drives the decoding.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace drvn::platform {

// A key as the PC keyboard delivers it: an ordinary key as its character
// (scanCode is then not used), an extended key as character 0 and its scan code.
struct PcKey {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// One mouse report as the terminal sent it. buttonCode is the terminal's
// button byte (0 left, 1 middle, 2 right, +32 motion, +64 wheel, +4/8/16 for
// Shift/Alt/Ctrl); column and row count from 1 at the top-left cell.
struct MouseReport {
  int buttonCode = 0;
  int column = 1;
  int row = 1;
  bool released = false;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

struct DecodedInput {
  enum class Kind { Key, Mouse, Break };
  Kind kind = Kind::Key;
  PcKey key;
  MouseReport mouse;
  friend bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

// The PC's scan codes, for a console that reports keys by the key pressed
// (the Win32 console) rather than by terminal sequences. An extended key's
// code with the modifiers held, given its plain code (F1 3Bh, Up 48h, the Tab
// key 0Fh for Shift-Tab): Alt wins over Ctrl and Ctrl over Shift, as on the
// PC; 0 for a code that is no extended key or a combination the PC lacks.
std::uint8_t ModifiedScanCode(std::uint8_t plainScanCode, bool shift, bool ctrl, bool alt);
// Alt with a letter, a digit, minus or equals: the code the PC gives it
// (Alt-X 2Dh, Alt-1 78h); 0 for any other character.
std::uint8_t AltKeyScanCode(std::uint8_t character);

class KeyDecoder {
 public:
  // Takes the next input byte; appends whatever it completes to out.
  void Feed(std::uint8_t byte, std::vector<DecodedInput>& out);
  // True while the bytes so far could be a lone Esc (or Alt-O, or Esc and "[")
  // as well as the start of a longer sequence: only a pause in the input
  // tells them apart.
  bool AwaitsMore() const;
  // The input paused (no byte came within the short wait) or ended: settles
  // what AwaitsMore held back. A longer unfinished sequence is kept, since its
  // rest may still come.
  void NoMoreBytes(std::vector<DecodedInput>& out);
  void Reset();

  // Convenience for tests and callers with a whole chunk at hand.
  std::vector<DecodedInput> Decode(std::string_view bytes);

 private:
  enum class State {
    Ground,
    Escape,     // ESC
    Csi,        // ESC [ ...
    LinuxFKey,  // ESC [ [  (the Linux console's F1-F5)
    Ss3,        // ESC O ...
    X10Mouse,   // ESC [ M and its three raw bytes
    Utf8,       // a UTF-8 lead byte and some of its continuation bytes
  };

  void FeedGround(std::uint8_t byte, std::vector<DecodedInput>& out);
  void FeedEscape(std::uint8_t byte, std::vector<DecodedInput>& out);
  void FeedCsi(std::uint8_t byte, std::vector<DecodedInput>& out);
  void FeedSs3(std::uint8_t byte, std::vector<DecodedInput>& out);
  void FeedX10Mouse(std::uint8_t byte, std::vector<DecodedInput>& out);
  void StartUtf8(std::uint8_t lead);
  void FeedUtf8(std::uint8_t byte, std::vector<DecodedInput>& out);
  // A byte that cannot continue the sequence under way: the sequence is
  // dropped and the byte read afresh.
  void Abandon(std::uint8_t byte, std::vector<DecodedInput>& out);
  void StartSequence(State state);
  void AddParameterByte(std::uint8_t byte);
  void FinishCsi(std::uint8_t finalByte, std::vector<DecodedInput>& out);

  static constexpr int MaxParameters = 4;
  static constexpr int MaxSequenceBytes = 32;

  State state_ = State::Ground;
  std::uint8_t privateMarker_ = 0;  // '<', '?', '>' or '=' right after ESC [
  bool intermediate_ = false;       // an intermediate byte (20h-2Fh) was seen
  bool malformed_ = false;          // too long, too many parameters, ':' and the like
  bool parameterBytes_ = false;     // any parameter byte after ESC [ or ESC O
  int parameterCount_ = 0;
  int parameters_[MaxParameters] = {};
  int sequenceBytes_ = 0;
  std::uint8_t x10Bytes_[3] = {};
  int x10Count_ = 0;
  // The UTF-8 character under way: its bits so far, the continuation bytes
  // still due, and the range the next one must lie in (narrower after some
  // lead bytes, so that overlong forms and surrogates are refused).
  char32_t utf8Code_ = 0;
  int utf8Left_ = 0;
  std::uint8_t utf8Low_ = 0x80;
  std::uint8_t utf8High_ = 0xBF;
};

}  // namespace drvn::platform
