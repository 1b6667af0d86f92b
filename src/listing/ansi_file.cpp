// The ANSI form of a display file: its events as the bytes an ANSI terminal
// turns into the same screen, and the SAUCE record after them.
#include "listing/ansi_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include "listing/caller_screen.h"
#include "listing/display_file.h"

namespace drvn {
namespace {

// The ANSI colour number of each PC colour (the low three bits).
constexpr int AnsiHue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t Bright = 0x08;
constexpr std::uint8_t Blink = 0x80;
constexpr char EndOfFile = '\x1A';

// The SGR sequence that takes the terminal from one attribute (-1: not
// known) to another. Bold and blink only go off with a reset; otherwise only
// what differs is sent.
std::string ColourChange(int from, std::uint8_t to) {
  std::string parameters;
  const auto add = [&parameters](int value) {
    if (!parameters.empty()) parameters += ';';
    parameters += std::to_string(value);
  };
  int base = from;
  if (from < 0 || ((from & Bright) != 0 && (to & Bright) == 0) ||
      ((from & Blink) != 0 && (to & Blink) == 0)) {
    add(0);
    base = CallerAttribute;
  }
  if ((to & Bright) != 0 && (base & Bright) == 0) add(1);
  if ((to & Blink) != 0 && (base & Blink) == 0) add(5);
  if ((to & 7) != (base & 7)) add(30 + AnsiHue[to & 7]);
  if (((to >> 4) & 7) != ((base >> 4) & 7)) add(40 + AnsiHue[(to >> 4) & 7]);
  return "\x1b[" + parameters + "m";
}

// The file's events as ANSI bytes, with the rows they fill on an 80-column
// screen counted.
class AnsiWriter {
 public:
  explicit AnsiWriter(std::string& out) : out_(out) {}

  void Show(const DisplayEvent& event);
  void Finish();
  int Rows() const { return rows_; }

 private:
  void SetColour(std::uint8_t attribute);
  // Something is shown on the row: a CR held back goes first.
  void BeginCell();

  std::string& out_;
  int shown_ = -1;           // the attribute sent last, -1 before any
  int column_ = 0;           // the cursor's; CallerColumns once the row is full
  int rows_ = 0;             // the rows ended so far
  bool rowBegun_ = false;    // something was shown on the row
  bool heldReturn_ = false;  // a CR not written yet: it may end a line that is left out
  bool pauseOnly_ = false;   // the line so far is nothing but a %PA
};

void AnsiWriter::Show(const DisplayEvent& event) {
  switch (event.kind) {
    case DisplayEvent::Kind::Character:
      BeginCell();
      if (column_ == CallerColumns) {
        // The terminal goes on at the next row by itself.
        ++rows_;
        column_ = 0;
      }
      SetColour(event.attribute);
      out_ += static_cast<char>(event.ch);
      ++column_;
      break;
    case DisplayEvent::Kind::Tab: {
      BeginCell();
      const int to = TabStopAfter(column_);
      if (to > column_) out_ += "\x1b[" + std::to_string(to - column_) + "C";
      column_ = to;
      break;
    }
    case DisplayEvent::Kind::CarriageReturn:
      heldReturn_ = true;
      column_ = 0;
      break;
    case DisplayEvent::Kind::Pause:
      pauseOnly_ = !rowBegun_;
      break;
    case DisplayEvent::Kind::LineFeed:
      heldReturn_ = false;
      column_ = 0;
      if (pauseOnly_) {
        // A line that held only the pause prompt leaves nothing.
        pauseOnly_ = false;
        break;
      }
      // The colour the line's end gives goes first where the line had a
      // background, so that no row scrolls in with it.
      if (shown_ >= 0 && (shown_ & 0xF0) != 0 && shown_ != event.attribute) SetColour(event.attribute);
      out_ += "\r\n";
      ++rows_;
      rowBegun_ = false;
      break;
    case DisplayEvent::Kind::End:
      break;
  }
}

void AnsiWriter::BeginCell() {
  if (heldReturn_) out_ += '\r';
  heldReturn_ = false;
  pauseOnly_ = false;
  rowBegun_ = true;
}

void AnsiWriter::SetColour(std::uint8_t attribute) {
  if (attribute == shown_) return;
  out_ += ColourChange(shown_, attribute);
  shown_ = attribute;
}

void AnsiWriter::Finish() {
  if (heldReturn_) out_ += '\r';
  if (rowBegun_) ++rows_;
  out_ += "\x1b[0m";
}

// A SAUCE text field: plain code page 437 characters, without colour codes
// or control bytes, cut to its width and padded with blanks.
void PutText(std::string& record, std::size_t offset, std::size_t width, std::string_view text) {
  std::string plain = StripDisplayCodes(text);
  if (plain.size() > width) plain.resize(width);
  for (char& c : plain) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  }
  record.replace(offset, plain.size(), plain);
}

void PutNumber(std::string& record, std::size_t offset, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// "CCYYMMDD" of an ISO 8601 date; blanks when it is none.
std::string SauceDate(std::string_view iso) {
  std::string date;
  for (const char c : iso.substr(0, 10)) {
    if (c != '-') date += c;
  }
  for (const char c : date) {
    if (c < '0' || c > '9') return std::string(8, ' ');
  }
  return date.size() == 8 ? date : std::string(8, ' ');
}

// The SAUCE record (version 00, 128 bytes) of ANSi character data.
std::string SauceRecord(const AnsiFileFacts& facts, std::size_t fileSize, int rows, int commentLines) {
  // Text fields are blanks when unused, numbers 0, the closing font name
  // field (TInfoS, from offset 106) zeros.
  std::string record(106, ' ');
  record.append(22, '\0');
  record.replace(0, 7, "SAUCE00");
  PutText(record, 7, 35, facts.title);
  PutText(record, 42, 20, facts.author);
  // The group (62, 20 characters) stays blank.
  record.replace(82, 8, SauceDate(facts.date));
  PutNumber(record, 90, static_cast<std::uint32_t>(fileSize), 4);
  record[94] = 1;  // DataType: character data
  record[95] = 1;  // FileType: ANSi
  PutNumber(record, 96, CallerColumns, 2);
  PutNumber(record, 98, static_cast<std::uint32_t>(rows > 0xFFFF ? 0xFFFF : rows), 2);
  PutNumber(record, 100, 0, 2);
  PutNumber(record, 102, 0, 2);
  record[104] = static_cast<char>(commentLines);
  record[105] = 0;  // no ANSi flags: blink blinks
  return record;
}

// The rows the caller's terminal drew, top to bottom: each up to its last
// cell that is not a blank in the first colour, then CR LF. Returns the
// rows written.
int WriteRows(std::string& out, const std::vector<CallerTerminal::Row>& rows) {
  int shown = -1;
  bool afterFull = false;  // the row before filled all 80 columns
  for (const CallerTerminal::Row& row : rows) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!(row[i] == CallerTerminal::Cell{})) used = i + 1;
    }
    // After a full row a terminal that wraps at once stands in the next
    // row, one that waits still in the full one: an empty row gets one
    // blank so that its CR LF takes both to the same row.
    if (afterFull && used == 0) used = 1;
    afterFull = used == row.size();
    for (std::size_t i = 0; i < used; ++i) {
      if (row[i].attribute != shown) {
        out += ColourChange(shown, row[i].attribute);
        shown = row[i].attribute;
      }
      // An Esc a broken sequence shows has no other byte in code page 437:
      // the byte itself would begin a sequence again, so a blank stands in.
      out += row[i].ch == 0x1B ? ' ' : static_cast<char>(row[i].ch);
    }
    // A full row moves the cursor on by itself; the CR LF would add one.
    if (used < row.size()) {
      if (shown >= 0 && (shown & 0xF0) != 0) {
        out += ColourChange(shown, CallerAttribute);
        shown = CallerAttribute;
      }
      out += "\r\n";
    }
  }
  out += "\x1b[0m";
  return static_cast<int>(rows.size());
}

// SAUCE's comment block: "COMNT" and lines of 64 characters.
std::string CommentBlock(std::string_view text, int& lines) {
  constexpr std::size_t Width = 64;
  lines = static_cast<int>((text.size() + Width - 1) / Width);
  std::string block = "COMNT";
  block += text;
  block.append(static_cast<std::size_t>(lines) * Width - text.size(), ' ');
  return block;
}

}  // namespace

std::string AnsiFile(std::string_view displayText, const ColourScheme& scheme, const AnsiFileFacts& facts,
                     DisplayRules rules) {
  std::string out;
  out.reserve(displayText.size() + displayText.size() / 4 + 256);
  int rows = 0;
  std::string comment;
  int commentLines = 0;
  if (NeedsCallerTerminal(displayText)) {
    const CallerScreen screen = DrawOnCallerTerminal(displayText, scheme, rules);
    rows = WriteRows(out, screen.rows);
    if (screen.cut) comment = CommentBlock(CutArtNotice(), commentLines);
  } else {
    AnsiWriter writer(out);
    DisplayFileReader reader(displayText, scheme, CallerAttribute, rules);
    for (DisplayEvent event = reader.Next(); event.kind != DisplayEvent::Kind::End; event = reader.Next()) {
      writer.Show(event);
    }
    writer.Finish();
    rows = writer.Rows();
  }
  const std::size_t size = out.size();
  out += EndOfFile;
  out += comment;
  out += SauceRecord(facts, size, rows, commentLines);
  return out;
}

}  // namespace drvn
