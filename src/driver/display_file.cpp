// A display file turned into terminal bytes, pipe colours obeyed the way the
// program's own screens obey them, with the BBS's pauses when it is paged.
#include "driver/display_file.h"

#include <cstdint>
#include <string>

#include "console/pipe_text.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/host_output.h"

namespace drvn {
namespace {

constexpr std::uint8_t CallerAttribute = 0x07;  // callers start in light grey on black
constexpr std::uint8_t EndOfFile = 0x1A;        // the end of a DOS text file
constexpr std::string_view PauseCode = "%PA";

class DisplayWriter {
 public:
  DisplayWriter(bool colours, const DisplayPaging* paging, const std::function<void(std::string_view)>& write)
      : colours_(colours), paging_(paging), write_(write) {}

  bool Write(std::string_view bytes);

 private:
  // Text with pipe codes, from the attribute in use; returns how many cells
  // it takes.
  int AppendPipeText(std::string_view text);
  void AppendGlyph(std::uint8_t ch);
  void AppendLineFeed();
  // A full screen has been shown since the last pause: pauses before the
  // next row is begun. False when the reader stopped.
  bool PauseIfFull();
  bool Pause();
  void Flush();

  const bool colours_;
  const DisplayPaging* const paging_;
  const std::function<void(std::string_view)>& write_;
  std::string out_;
  std::uint8_t attribute_ = CallerAttribute;
  int shown_ = -1;  // the attribute the terminal has, -1 when not known
  // Where the output stands, for paging: the cursor's column (0 at a line's
  // start, the terminal's width once a row is full) and the rows begun since
  // the last pause.
  int column_ = 0;
  int rows_ = 0;
  char last_ = '\0';  // the last byte written, '\0' before any
};

bool DisplayWriter::Write(std::string_view bytes) {
  out_.reserve(bytes.size() * 2);
  for (std::size_t p = 0; p < bytes.size();) {
    const auto ch = static_cast<std::uint8_t>(bytes[p]);
    if (ch == EndOfFile) break;
    if (ch == '|') {
      attribute_ = ApplyPipeCode(attribute_, bytes.substr(p + 1, 2));
      p += 3;
      continue;
    }
    if (paging_ != nullptr && bytes.substr(p, PauseCode.size()) == PauseCode) {
      p += PauseCode.size();
      if (!Pause()) return false;
      continue;
    }
    ++p;
    if (ch == '\r') {
      if (colours_) out_ += '\r';
      column_ = 0;
      continue;
    }
    if (ch == '\n') {
      if (!PauseIfFull()) return false;
      AppendLineFeed();
      continue;
    }
    if (paging_ != nullptr && column_ >= paging_->columns) {
      // The row is full: this character begins the next one.
      ++rows_;
      column_ = 0;
    }
    if (!PauseIfFull()) return false;
    AppendGlyph(ch);
  }
  if (colours_) out_ += platform::TerminalReset();
  const char lastOfAll = out_.empty() ? last_ : out_.back();
  if (lastOfAll != '\0' && lastOfAll != '\n') out_ += '\n';
  Flush();
  return true;
}

void DisplayWriter::AppendGlyph(std::uint8_t ch) {
  if (colours_ && attribute_ != shown_) {
    out_ += platform::TerminalAttribute(attribute_);
    shown_ = attribute_;
  }
  platform::AppendCp437Glyph(out_, ch);
  ++column_;
}

void DisplayWriter::AppendLineFeed() {
  out_ += '\n';
  ++rows_;
  column_ = 0;
}

int DisplayWriter::AppendPipeText(std::string_view text) {
  int cells = 0;
  for (std::size_t p = 0; p < text.size();) {
    if (text[p] == '|') {
      attribute_ = ApplyPipeCode(attribute_, text.substr(p + 1, 2));
      p += 3;
      continue;
    }
    AppendGlyph(static_cast<std::uint8_t>(text[p++]));
    ++cells;
  }
  return cells;
}

bool DisplayWriter::PauseIfFull() {
  if (paging_ == nullptr || rows_ < paging_->rows - 1) return true;
  return Pause();
}

// The prompt where the cursor stands; a key, and the prompt is erased again,
// so the display goes on where it was. q or Esc stops.
bool DisplayWriter::Pause() {
  const std::uint8_t fileAttribute = attribute_;
  const int column = column_;
  const int width = AppendPipeText(PausePrompt);
  Flush();
  std::uint8_t key = paging_->keys.ReadKeyChar();
  if (key == 0) paging_->keys.ReadKeyChar();  // an extended key's scan code: goes on too
  if (colours_) {
    out_ += platform::TerminalReset();
    shown_ = -1;
  }
  out_ += "\x1b[" + std::to_string(width) + "D\x1b[K";
  attribute_ = fileAttribute;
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

bool WriteDisplayFile(std::string_view bytes, bool colours, const DisplayPaging* paging,
                      const std::function<void(std::string_view)>& write) {
  DisplayWriter writer(colours, paging, write);
  return writer.Write(bytes);
}

}  // namespace drvn
