// The terminal of an ANSI-BBS caller (SyncTERM, as its own manual describes
// it) at 80 columns by 25 rows: what the bytes the BBS sends draw on it, kept
// whole, the rows that scrolled off or were cleared away included, as ANSI
// art viewers show a file taller than a screen.
//
// It obeys the sequences ANSI art uses: SGR 0, 1, 2, 5, 6, 7, 8, 22, 25, 27,
// 30-37, 39, 40-47 and 49 (bold is the bright foreground, as on a PC, also
// under reverse; 38 and 48 are taken with their colour numbers and ignored,
// as is every other number), the cursor moves CUU, CUD, CUF, CUB, CNL, CPL,
// CHA, CUP and HVP (clamped to the screen; a count below 1 moves nothing, a
// CHA outside the row neither), save and restore (ESC[s, ESC[u, ESC 7,
// ESC 8: one position, no colours), ED 0/1/2 (2 homes the cursor too), EL
// 0/1/2, NEL, RI and RIS. The cursor goes to the next row as soon as the
// last column is written. BS stops at the first column; CR, LF and TAB move;
// BEL draws nothing; FF clears the screen and homes the cursor; NUL is
// dropped; every other byte is a code page 437 character (9Bh too).
//
// Every other well-formed sequence (modes, ESC[? and ESC[= private ones,
// device reports, strings such as OSC) is dropped whole, music (ESC[| or
// ESC[N up to its 0Eh) with it. A sequence broken by a byte it may not hold
// shows its Esc as a character and that byte as it would be shown alone; an
// Esc breaking one starts a new one. A sequence cut by the end drops.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace drvn {

class CallerTerminal {
 public:
  static constexpr int Columns = 80;
  static constexpr int ScreenRows = 25;
  // The rows kept at most, the screen's included: a file that draws more
  // (a long run of line feeds after one Esc) is cut there, and the bytes
  // after draw nothing.
  static constexpr int MostRows = 10000;

  struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
  };
  using Row = std::array<Cell, Columns>;

  // One byte as the BBS sends it.
  void Put(std::uint8_t byte);
  // The colour the BBS sets with its own sequence (a reset and the colours).
  void SetAttribute(std::uint8_t attribute);
  // The rows drawn, from the first to the last that holds anything but
  // blanks in light grey on black.
  std::vector<Row> Rows() const;
  // The row the cursor stands in, counted over all the rows drawn.
  int CursorRow() const { return static_cast<int>(history_.size()) + row_; }
  int CursorColumn() const { return column_; }
  // The file drew more rows than are kept: the rest is cut.
  bool Cut() const { return cut_; }

 private:
  enum class State : std::uint8_t { Text, Escape, EscapeIntermediate, Csi, String, StringEscape, Music };

  void Text(std::uint8_t byte);
  void Draw(std::uint8_t ch);
  void LineFeed();
  void Tab();
  void ClearScreen();
  void EraseCells(int row, int from, int to);
  void Broken(std::uint8_t byte);
  void Sequence(std::uint8_t final);
  void Sgr(const std::vector<long>& numbers);
  void SetNegative(bool on);
  void SetHue(int hue, bool background);
  std::vector<long> Numbers() const;

  std::vector<Row> history_;  // the rows scrolled or cleared off the screen
  std::array<Row, ScreenRows> screen_{};
  int row_ = 0;
  int column_ = 0;
  std::uint8_t attribute_ = 0x07;
  bool negative_ = false;
  bool saved_ = false;
  int savedRow_ = 0;
  int savedColumn_ = 0;
  State state_ = State::Text;
  std::string parameters_;  // of the CSI sequence being read
  bool intermediate_ = false;
  bool commandString_ = false;  // a DCS, OSC, PM or APC string (not SOS)
  bool cut_ = false;
};

}  // namespace drvn
