// A small terminal emulator for the end-to-end tests: reads back the screen
// that a run drew on a pseudo-terminal (UTF-8 text, cursor moves, erases,
// SGR colours as PC attributes, bold as the bright foreground, cursor
// visibility).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drvn::testing {

// Turns the bytes of a terminal session into a grid of characters with PC colour attributes that a
// test can inspect. Feed passes each byte through a small state machine: text goes to the grid at
// the cursor, while escape sequences are collected until their final byte and then move the
// cursor, erase cells or change the current attribute. Decoder state lives in the object, so a
// sequence or a UTF-8 character may be split between two Feed calls. The read methods show the
// screen as of the last byte fed, so feeding a prefix of the output gives an earlier screen.
class ScreenReader {
 public:
  struct Cell {
    char32_t ch = U' ';
    std::uint8_t attr = 0x07;
  };

  explicit ScreenReader(int columns = 80, int rows = 25)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  void Feed(std::string_view bytes) {
    for (char c : bytes) Byte(static_cast<unsigned char>(c));
  }

  // There is no range check: column must lie in 1 to columns_ and row in 1 to rows_.
  const Cell& At(int column, int row) const {  // 1-based
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
  }
  // The row as UTF-8 with trailing blanks kept.
  std::string Row(int row) const {
    std::string text;
    for (int c = 1; c <= columns_; ++c) AppendUtf8(text, At(c, row).ch);
    return text;
  }
  std::string RowTrimmed(int row) const {
    std::string text = Row(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // Reads columns_ + 1 (81 on an 80-column screen) after a character lands in the last column with
  // autowrap on.
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool CursorVisible() const { return cursorVisible_; }

  static void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

 private:
  enum class State { Text, Escape, Csi, Ss3 };

  void Byte(unsigned char b) {
    switch (state_) {
      case State::Escape:
        if (b == '[') {
          state_ = State::Csi;
          params_.clear();
        } else if (b == 'O') {
          state_ = State::Ss3;
        } else {
          // Any other byte after ESC is dropped along with it, so two-byte sequences leave no mark
          // on the screen.
          state_ = State::Text;
        }
        return;
      case State::Ss3:
        state_ = State::Text;
        return;
      case State::Csi:
        // Bytes 0x40 to 0x7E end the sequence; digits, semicolons and the leading question mark
        // fall below that range and are kept as parameters.
        if (b >= 0x40 && b <= 0x7E) {
          Csi(static_cast<char>(b));
          state_ = State::Text;
        } else {
          params_ += static_cast<char>(b);
        }
        return;
      case State::Text:
        break;
    }
    if (pending_ > 0) {
      if ((b & 0xC0) == 0x80) {
        // Each continuation byte adds six bits: C3 A9 starts with 0x03, then (0x03 << 6) | 0x29
        // gives U+00E9.
        code_ = (code_ << 6) | (b & 0x3F);
        if (--pending_ == 0) Put(code_);
        return;
      }
      // A character cut short is dropped, and the byte that interrupted it is then handled as a
      // fresh one, so an ESC here still starts a sequence.
      pending_ = 0;
    }
    if (b == 0x1B) {
      state_ = State::Escape;
    } else if (b == '\r') {
      column_ = 1;
    } else if (b == '\n') {
      LineFeed();
    } else if (b == '\b') {
      if (column_ > 1) --column_;
    } else if (b < 0x20) {
      // other controls do nothing here
    } else if (b < 0x80) {
      Put(b);
    } else if ((b & 0xE0) == 0xC0) {
      code_ = b & 0x1F;
      pending_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      code_ = b & 0x0F;
      pending_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
      code_ = b & 0x07;
      pending_ = 3;
    }
  }

  void LineFeed() {
    // On the last row the grid scrolls: the top row goes and a blank one in the current attribute
    // is added, keeping the cell count constant. The column is unchanged; only a carriage return
    // resets it.
    if (row_ == rows_) {
      cells_.erase(cells_.begin(), cells_.begin() + columns_);
      cells_.resize(static_cast<std::size_t>(columns_ * rows_), Cell{U' ', attr_});
    } else {
      ++row_;
    }
  }

  void Put(char32_t cp) {
    // The wrap waits for the next character, so filling the bottom-right cell does not scroll by
    // itself. If autowrap was switched off meanwhile, the last cell is overwritten instead.
    if (column_ > columns_) {
      if (!autowrap_) {
        column_ = columns_;
      } else {
        column_ = 1;
        LineFeed();
      }
    }
    cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))] = Cell{cp, attr_};
    ++column_;
    if (column_ > columns_ && !autowrap_) column_ = columns_;
  }

  // An omitted parameter becomes -1, so the result has at least one entry: "5;" gives 5 and -1,
  // and an empty string gives -1.
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    int value = -1;
    for (char c : params_) {
      if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
      } else if (c == ';') {
        numbers.push_back(value);
        value = -1;
      }
    }
    numbers.push_back(value);
    return numbers;
  }

  void Csi(char final) {
    const bool privateMode = !params_.empty() && params_[0] == '?';
    if (privateMode) {
      params_.erase(0, 1);
      const auto n = Numbers();
      for (int mode : n) {
        // h switches the mode on and any other final byte switches it off.
        if (mode == 25) cursorVisible_ = final == 'h';
        if (mode == 7) autowrap_ = final == 'h';
      }
      return;
    }
    const auto n = Numbers();
    // Zero counts as omitted, so a cursor move with 0 still goes one step.
    auto arg = [&](std::size_t i, int fallback) { return i < n.size() && n[i] > 0 ? n[i] : fallback; };
    switch (final) {
      case 'H':
      case 'f':
        row_ = std::min(arg(0, 1), rows_);
        column_ = std::min(arg(1, 1), columns_);
        break;
      case 'A':
        row_ = std::max(1, row_ - arg(0, 1));
        break;
      case 'B':
        row_ = std::min(rows_, row_ + arg(0, 1));
        break;
      case 'C':
        column_ = std::min(columns_, column_ + arg(0, 1));
        break;
      case 'D':
        column_ = std::max(1, column_ - arg(0, 1));
        break;
      case 'G':
        column_ = std::min(arg(0, 1), columns_);
        break;
      case 'J':
        if (arg(0, 0) == 2 || arg(0, 0) == 3) {
          for (auto& cell : cells_) cell = Cell{U' ', attr_};
        }
        break;
      case 'K':
        for (int c = column_; c <= columns_; ++c)
          cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (c - 1))] = Cell{U' ', attr_};
        break;
      case 'm':
        // Codes apply from left to right, and an omitted one resets: from 0x07, "1;31;44" gives
        // 0x0F, 0x0C, then 0x1C.
        for (int v : n) Sgr(v < 0 ? 0 : v);
        break;
      default:
        break;
    }
  }

  void Sgr(int v) {
    // ANSI and PC order swap the red and blue bits: ANSI red is 1, PC red is 4.
    static constexpr int ansiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (v == 0) {
      attr_ = 0x07;
    } else if (v == 1) {
      attr_ |= 0x08;  // bold: the bright foreground
    } else if (v == 22) {
      attr_ &= 0xF7;
    } else if (v == 5) {
      attr_ |= 0x80;
    } else if (v == 25) {
      attr_ &= 0x7F;
    } else if (v >= 30 && v <= 37) {
      // The colour, bold or not as it was.
      attr_ = static_cast<std::uint8_t>((attr_ & 0xF8) | ansiToPc[v - 30]);
    } else if (v >= 90 && v <= 97) {
      attr_ = static_cast<std::uint8_t>((attr_ & 0xF0) | (ansiToPc[v - 90] + 8));
    } else if (v >= 40 && v <= 47) {
      // The mask 0x8F clears only the background bits 4 to 6, so blink (bit 7) and the foreground
      // survive.
      attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | (ansiToPc[v - 40] << 4));
    } else if (v == 39) {
      attr_ = static_cast<std::uint8_t>((attr_ & 0xF0) | 7);
    } else if (v == 49) {
      attr_ &= 0x8F;
    }
  }

  int columns_;
  int rows_;
  // Row by row from the top left, always columns_ * rows_ cells.
  std::vector<Cell> cells_;
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attr_ = 0x07;
  bool cursorVisible_ = true;
  bool autowrap_ = true;
  State state_ = State::Text;
  std::string params_;
  char32_t code_ = 0;
  // Continuation bytes still expected for the character being built in code_.
  int pending_ = 0;
};

}  // namespace drvn::testing
