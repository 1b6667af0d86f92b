// A display file's events turned into terminal bytes, with the BBS's pauses
// when it is paged.
#include "listing/display_terminal.h"

#include <cstdint>
#include <string>

#include "host/host_output.h"
#include "listing/caller_screen.h"
#include "listing/display_file.h"
#include "terminal/text_console.h"
#include "values/cp437.h"

namespace drvn {
namespace {

class DisplayWriter {
 public:
  DisplayWriter(const ColourScheme& scheme, bool colours, const DisplayPaging* paging, DisplayRules rules,
                const std::function<void(std::string_view)>& write)
      : scheme_(scheme), colours_(colours), paging_(paging), rules_(rules), write_(write) {}

  bool Write(std::string_view bytes);
  // The rows the caller's terminal drew, paged as the BBS pages them.
  bool WriteRows(const CallerScreen& screen);

 private:
  // One event of the file; false when the reader stopped at a pause.
  bool Show(const DisplayEvent& event);
  void AppendGlyph(std::uint8_t ch, std::uint8_t attribute);
  void AppendTab();
  void AppendLineFeed(std::uint8_t attribute);
  // A full screen has been shown since the last pause: pauses before the
  // next row is begun. False when the reader stopped.
  bool PauseIfFull(std::uint8_t attribute);
  bool Pause(std::uint8_t attribute);
  void Flush();
  // The terminal's width: the rows the output wraps in.
  int Columns() const { return paging_ != nullptr ? paging_->columns : CallerColumns; }

  const ColourScheme& scheme_;
  const bool colours_;
  const DisplayPaging* const paging_;
  const DisplayRules rules_;
  const std::function<void(std::string_view)>& write_;
  std::string out_;
  int shown_ = -1;  // the attribute the terminal has, -1 when not known
  // Where the output stands: the cursor's column (0 at a line's start, the
  // terminal's width once a row is full) and, for paging, the rows begun
  // since the last pause.
  int column_ = 0;
  int rows_ = 0;
  char last_ = '\0';  // the last byte written, '\0' before any
};

bool DisplayWriter::Write(std::string_view bytes) {
  out_.reserve(bytes.size() * 2);
  DisplayFileReader reader(bytes, scheme_, CallerAttribute, rules_);
  for (DisplayEvent event = reader.Next(); event.kind != DisplayEvent::Kind::End; event = reader.Next()) {
    if (!Show(event)) return false;
  }
  if (colours_) out_ += platform::TerminalReset();
  const char lastOfAll = out_.empty() ? last_ : out_.back();
  if (lastOfAll != '\0' && lastOfAll != '\n') out_ += '\n';
  Flush();
  return true;
}

bool DisplayWriter::WriteRows(const CallerScreen& screen) {
  std::size_t nextPause = 0;
  std::size_t nextClear = 0;
  int sincePause = 0;
  for (std::size_t r = 0; r < screen.rows.size(); ++r) {
    const int row = static_cast<int>(r);
    bool wait = false;
    while (nextPause < screen.pauses.size() && screen.pauses[nextPause] <= row) {
      wait = true;
      ++nextPause;
    }
    // A form feed starts the BBS's count of a screen again.
    while (nextClear < screen.clears.size() && screen.clears[nextClear] <= row) {
      sincePause = 0;
      ++nextClear;
    }
    if (paging_ != nullptr && row < screen.fullScreenPausesUntil && sincePause >= paging_->rows - 1)
      wait = true;
    if (wait && paging_ != nullptr) {
      if (!Pause(CallerAttribute)) return false;
      sincePause = 0;
    }
    const CallerTerminal::Row& cells = screen.rows[r];
    std::size_t used = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (!(cells[i] == CallerTerminal::Cell{})) used = i + 1;
    }
    column_ = 0;
    for (std::size_t i = 0; i < used; ++i) {
      if (colours_ && cells[i].attribute != shown_) {
        out_ += platform::TerminalAttribute(cells[i].attribute);
        shown_ = cells[i].attribute;
      }
      platform::AppendCp437Glyph(out_, cells[i].ch);
    }
    // No row scrolls in with a background.
    if (colours_ && shown_ >= 0 && (shown_ & 0xF0) != 0) {
      out_ += platform::TerminalAttribute(CallerAttribute);
      shown_ = CallerAttribute;
    }
    out_ += '\n';
    ++sincePause;
    Flush();
  }
  if (colours_) out_ += platform::TerminalReset();
  Flush();
  return true;
}

bool DisplayWriter::Show(const DisplayEvent& event) {
  switch (event.kind) {
    case DisplayEvent::Kind::Pause:
      // Unpaged, nothing waits.
      return paging_ == nullptr || Pause(event.attribute);
    case DisplayEvent::Kind::CarriageReturn:
      if (colours_) out_ += '\r';
      column_ = 0;
      return true;
    case DisplayEvent::Kind::LineFeed:
      if (!PauseIfFull(event.attribute)) return false;
      AppendLineFeed(event.attribute);
      return true;
    case DisplayEvent::Kind::Tab:
      AppendTab();
      return true;
    case DisplayEvent::Kind::Character:
      if (column_ >= Columns()) {
        // The row is full: this character begins the next one.
        ++rows_;
        column_ = 0;
      }
      if (!PauseIfFull(event.attribute)) return false;
      AppendGlyph(event.ch, event.attribute);
      return true;
    case DisplayEvent::Kind::End:
      break;
  }
  return true;
}

void DisplayWriter::AppendGlyph(std::uint8_t ch, std::uint8_t attribute) {
  if (colours_ && attribute != shown_) {
    out_ += platform::TerminalAttribute(attribute);
    shown_ = attribute;
  }
  platform::AppendCp437Glyph(out_, ch);
  ++column_;
}

// To the tab stop: a cursor move over the cells, which keep what they show.
void DisplayWriter::AppendTab() {
  const int to = TabStopAfter(column_, Columns());
  if (to <= column_) return;
  if (colours_) {
    out_ += "\x1b[" + std::to_string(to - column_) + "C";
  } else {
    out_.append(static_cast<std::size_t>(to - column_), ' ');
  }
  column_ = to;
}

// The BBS sets the colour a line's end gives before the LF, so a coloured
// background never reaches the next line (a terminal fills a row that
// scrolls in with the background in force).
void DisplayWriter::AppendLineFeed(std::uint8_t attribute) {
  if (colours_ && shown_ >= 0 && (shown_ & 0xF0) != 0 && shown_ != attribute) {
    out_ += platform::TerminalAttribute(attribute);
    shown_ = attribute;
  }
  out_ += '\n';
  ++rows_;
  column_ = 0;
}

bool DisplayWriter::PauseIfFull(std::uint8_t attribute) {
  if (paging_ == nullptr || !rules_.fullScreenPauses || rows_ < paging_->rows - 1) return true;
  return Pause(attribute);
}

// The prompt where the cursor stands, going on from the file's colour; a
// key, and the prompt is erased again, so the display goes on where it was.
// q or Esc stops.
bool DisplayWriter::Pause(std::uint8_t attribute) {
  const int column = column_;
  int width = 0;
  DisplayFileReader prompt(PausePrompt, scheme_, attribute);
  for (DisplayEvent event = prompt.Next(); event.kind != DisplayEvent::Kind::End; event = prompt.Next()) {
    if (event.kind != DisplayEvent::Kind::Character) continue;
    AppendGlyph(event.ch, event.attribute);
    ++width;
  }
  Flush();
  std::uint8_t key = paging_->keys.ReadKeyChar();
  if (key == 0) paging_->keys.ReadKeyChar();  // an extended key's scan code: goes on too
  if (colours_) {
    out_ += platform::TerminalReset();
    shown_ = -1;
  }
  out_ += "\x1b[" + std::to_string(width) + "D\x1b[K";
  column_ = column;
  rows_ = 0;
  if (key == 'q' || key == 'Q' || key == 27) {
    if (column_ != 0) out_ += "\r\n";
    Flush();
    return false;
  }
  return true;
}

void DisplayWriter::Flush() {
  if (out_.empty()) return;
  // A Ctrl-C while the text went out ends the run before more of it does.
  platform::CheckBreak();
  last_ = out_.back();
  write_(out_);
  out_.clear();
}

}  // namespace

bool WriteDisplayForTerminal(std::string_view bytes, const ColourScheme& scheme, bool colours,
                             const DisplayPaging* paging, const std::function<void(std::string_view)>& write,
                             DisplayRules rules, bool* cut) {
  DisplayWriter writer(scheme, colours, paging, rules, write);
  if (cut != nullptr) *cut = false;
  if (NeedsCallerTerminal(bytes)) {
    const CallerScreen screen = DrawOnCallerTerminal(bytes, scheme, rules);
    if (cut != nullptr) *cut = screen.cut;
    return writer.WriteRows(screen);
  }
  return writer.Write(bytes);
}

}  // namespace drvn
