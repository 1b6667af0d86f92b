// The caller's terminal: a byte at a time, text drawn at the cursor and
// sequences read as SyncTERM reads them.
#include "listing/caller_terminal.h"

#include <algorithm>

namespace drvn {
namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t MusicEnd = 0x0E;
// The PC colour of each ANSI colour number.
constexpr int PcHue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr long LargestNumber = 100000;  // larger numbers move no further

bool InMusic(std::uint8_t byte) {
  static constexpr std::string_view allowed = "aAbBcCdDeEfFgGlLmMnNoOpPsStT0123456789.-+#<> ";
  return allowed.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

void CallerTerminal::Put(std::uint8_t byte) {
  if (cut_) return;
  switch (state_) {
    case State::Text:
      Text(byte);
      return;
    case State::Escape:
      if (byte == 0) return;
      if (byte == '[') {
        state_ = State::Csi;
        parameters_.clear();
        intermediate_ = false;
      } else if (byte >= 0x20 && byte <= 0x2F) {
        state_ = State::EscapeIntermediate;
      } else if (byte == 'P' || byte == ']' || byte == '^' || byte == '_' || byte == 'X') {
        state_ = State::String;
        commandString_ = byte != 'X';
      } else if (byte >= 0x30 && byte <= 0x7E) {
        state_ = State::Text;
        if (byte == '7') {
          saved_ = true;
          savedRow_ = row_;
          savedColumn_ = column_;
        } else if (byte == '8') {
          if (saved_) {
            row_ = savedRow_;
            column_ = savedColumn_;
          }
        } else if (byte == 'E') {
          column_ = 0;
          LineFeed();
        } else if (byte == 'M') {
          row_ = std::max(0, row_ - 1);
        } else if (byte == 'c') {
          ClearScreen();
          attribute_ = 0x07;
          negative_ = false;
          saved_ = false;
        }
      } else {
        Broken(byte);
      }
      return;
    case State::EscapeIntermediate:
      if (byte == 0 || (byte >= 0x20 && byte <= 0x2F)) return;
      if (byte >= 0x30 && byte <= 0x7E) {
        state_ = State::Text;  // no such sequence is drawn
      } else {
        Broken(byte);
      }
      return;
    case State::Csi:
      if (byte == 0) return;
      if (byte >= 0x30 && byte <= 0x3F && !intermediate_) {
        // A private mark ('<' to '?') only leads the parameters.
        if (byte >= 0x3C && !parameters_.empty()) {
          Broken(byte);
          return;
        }
        if (parameters_.size() < 256) parameters_ += static_cast<char>(byte);
      } else if (byte >= 0x20 && byte <= 0x2F) {
        intermediate_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Text;
        Sequence(byte);
      } else {
        Broken(byte);
      }
      return;
    case State::String:
      if (byte == Esc) {
        state_ = State::StringEscape;
      } else if (commandString_ && byte != 0 &&
                 (byte < 0x08 || (byte > 0x0D && byte < 0x20) || byte > 0x7E)) {
        // A byte no command string holds ends it and is shown as it is.
        state_ = State::Text;
        Text(byte);
      }
      return;
    case State::StringEscape:
      if (byte == '\\') {
        state_ = State::Text;
      } else if (byte != Esc) {
        state_ = State::String;
      }
      return;
    case State::Music:
      if (byte == MusicEnd) {
        state_ = State::Text;
      } else if (!InMusic(byte)) {
        state_ = State::Text;
        Text(byte);
      }
      return;
  }
}

void CallerTerminal::Text(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
    case 0x07:
      return;
    case 0x08:
      if (column_ > 0) --column_;
      return;
    case '\t':
      Tab();
      return;
    case '\n':
      LineFeed();
      return;
    case 0x0C:
      ClearScreen();
      return;
    case '\r':
      column_ = 0;
      return;
    case Esc:
      state_ = State::Escape;
      return;
    default:
      Draw(byte);
  }
}

// The broken sequence's Esc is shown, then the byte as it is shown alone;
// an Esc begins the next sequence instead.
void CallerTerminal::Broken(std::uint8_t byte) {
  state_ = State::Text;
  if (byte == Esc) {
    state_ = State::Escape;
    return;
  }
  Draw(Esc);
  Text(byte);
}

void CallerTerminal::Draw(std::uint8_t ch) {
  screen_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = {ch, attribute_};
  if (++column_ == Columns) {
    column_ = 0;
    LineFeed();
  }
}

void CallerTerminal::LineFeed() {
  if (row_ < ScreenRows - 1) {
    ++row_;
    return;
  }
  if (history_.size() + ScreenRows >= MostRows) {
    cut_ = true;
    return;
  }
  history_.push_back(screen_[0]);
  std::move(screen_.begin() + 1, screen_.end(), screen_.begin());
  screen_.back().fill({' ', attribute_});
}

// To the next multiple of eight; from the last tab stop to the next row.
void CallerTerminal::Tab() {
  const int next = (column_ / 8 + 1) * 8;
  if (next < Columns) {
    column_ = next;
  } else {
    column_ = 0;
    LineFeed();
  }
}

// The screen's rows go to the ones kept (up to the last that holds
// anything), the screen is blank in the colour in force, the cursor home.
void CallerTerminal::ClearScreen() {
  const Row blank = [] {
    Row row;
    row.fill({});
    return row;
  }();
  int last = ScreenRows - 1;
  while (last >= 0 && screen_[static_cast<std::size_t>(last)] == blank) --last;
  if (history_.size() + static_cast<std::size_t>(last + 1 + ScreenRows) > MostRows) {
    cut_ = true;
    return;
  }
  for (int r = 0; r <= last; ++r) history_.push_back(screen_[static_cast<std::size_t>(r)]);
  for (Row& row : screen_) row.fill({' ', attribute_});
  row_ = 0;
  column_ = 0;
}

void CallerTerminal::EraseCells(int row, int from, int to) {
  for (int c = from; c <= to; ++c) {
    screen_[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = {' ', attribute_};
  }
}

std::vector<long> CallerTerminal::Numbers() const {
  std::vector<long> numbers;
  long value = -1;  // -1: none given
  for (const char c : parameters_) {
    if (c >= '0' && c <= '9') {
      value = std::min(LargestNumber, (value < 0 ? 0 : value * 10) + (c - '0'));
    } else if (c == ';') {
      numbers.push_back(value);
      value = -1;
    }
  }
  if (value >= 0 || !numbers.empty()) numbers.push_back(value);
  return numbers;
}

void CallerTerminal::Sequence(std::uint8_t final) {
  const bool marked = !parameters_.empty() && parameters_[0] >= '<' && parameters_[0] <= '?';
  if (marked || intermediate_) return;  // modes and private sequences: nothing drawn
  const std::vector<long> numbers = Numbers();
  const auto number = [&numbers](std::size_t i, long fallback) {
    return i < numbers.size() && numbers[i] >= 0 ? numbers[i] : fallback;
  };
  const long count = number(0, 1);
  switch (final) {
    case 'A':
      if (count >= 1) row_ = static_cast<int>(std::max(0L, row_ - count));
      break;
    case 'B':
      if (count >= 1) row_ = static_cast<int>(std::min<long>(ScreenRows - 1, row_ + count));
      break;
    case 'C':
      if (count >= 1) column_ = static_cast<int>(std::min<long>(Columns - 1, column_ + count));
      break;
    case 'D':
      if (count >= 1) column_ = static_cast<int>(std::max(0L, column_ - count));
      break;
    case 'E':
      if (count >= 1) {
        row_ = static_cast<int>(std::min<long>(ScreenRows - 1, row_ + count));
        column_ = 0;
      }
      break;
    case 'F':
      if (count >= 1) {
        row_ = static_cast<int>(std::max(0L, row_ - count));
        column_ = 0;
      }
      break;
    case 'G':
      if (count >= 1 && count <= Columns) column_ = static_cast<int>(count - 1);
      break;
    case 'H':
    case 'f':
      row_ = static_cast<int>(std::clamp<long>(number(0, 1), 1, ScreenRows) - 1);
      column_ = static_cast<int>(std::clamp<long>(number(1, 1), 1, Columns) - 1);
      break;
    case 'J':
      switch (number(0, 0)) {
        case 0:
          EraseCells(row_, column_, Columns - 1);
          for (int r = row_ + 1; r < ScreenRows; ++r) EraseCells(r, 0, Columns - 1);
          break;
        case 1:
          EraseCells(row_, 0, column_);
          for (int r = 0; r < row_; ++r) EraseCells(r, 0, Columns - 1);
          break;
        case 2:
          ClearScreen();
          break;
        default:
          break;
      }
      break;
    case 'K':
      switch (number(0, 0)) {
        case 0:
          EraseCells(row_, column_, Columns - 1);
          break;
        case 1:
          EraseCells(row_, 0, column_);
          break;
        case 2:
          EraseCells(row_, 0, Columns - 1);
          break;
        default:
          break;
      }
      break;
    case 'm':
      Sgr(numbers);
      break;
    case 's':
      saved_ = true;
      savedRow_ = row_;
      savedColumn_ = column_;
      break;
    case 'u':
      if (saved_) {
        row_ = savedRow_;
        column_ = savedColumn_;
      }
      break;
    case '|':
    case 'N':
      state_ = State::Music;
      break;
    default:
      break;  // nothing else is drawn
  }
}

void CallerTerminal::SetNegative(bool on) {
  if (on == negative_) return;
  // The colours change places; bold and blink stay where they are.
  const int foreground = attribute_ & 0x07;
  const int background = (attribute_ >> 4) & 0x07;
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x88) | background | (foreground << 4));
  negative_ = on;
}

void CallerTerminal::SetHue(int hue, bool background) {
  if (background != negative_) {
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | (hue << 4));
  } else {
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF8) | hue);
  }
}

void CallerTerminal::Sgr(const std::vector<long>& numbers) {
  if (numbers.empty()) {
    Sgr({0});
    return;
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const long n = numbers[i] < 0 ? 0 : numbers[i];
    if (n == 0) {
      negative_ = false;
      attribute_ = 0x07;
    } else if (n == 1) {
      attribute_ |= 0x08;
    } else if (n == 2 || n == 22) {
      attribute_ &= 0xF7;
    } else if (n == 5 || n == 6) {
      attribute_ |= 0x80;
    } else if (n == 25) {
      attribute_ &= 0x7F;
    } else if (n == 7) {
      SetNegative(true);
    } else if (n == 27) {
      SetNegative(false);
    } else if (n == 8) {
      // Concealed: the foreground takes the background's colour, without
      // bold or blink.
      const int background = attribute_ & 0x70;
      attribute_ = static_cast<std::uint8_t>(background | (background >> 4));
    } else if (n >= 30 && n <= 37) {
      SetHue(PcHue[n - 30], false);
    } else if (n == 39) {
      SetHue(7, false);
    } else if (n >= 40 && n <= 47) {
      SetHue(PcHue[n - 40], true);
    } else if (n == 49) {
      SetHue(0, true);
    } else if (n == 38 || n == 48) {
      // An extended colour's numbers belong to it.
      const long form = i + 1 < numbers.size() ? numbers[i + 1] : -1;
      i += form == 5 ? 2 : form == 2 ? 4 : 0;
    }
  }
}

void CallerTerminal::SetAttribute(std::uint8_t attribute) {
  negative_ = false;
  attribute_ = attribute;
}

std::vector<CallerTerminal::Row> CallerTerminal::Rows() const {
  std::vector<Row> rows = history_;
  rows.insert(rows.end(), screen_.begin(), screen_.end());
  const auto blank = [](const Row& row) {
    return std::all_of(row.begin(), row.end(), [](const Cell& cell) { return cell == Cell{}; });
  };
  while (!rows.empty() && blank(rows.back())) rows.pop_back();
  return rows;
}

}  // namespace drvn
