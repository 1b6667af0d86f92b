// The HTML form of a display file: its events laid out in the rows of an
// 80-column screen, each row as runs of one attribute in spans of colour
// classes.
#include "listing/html_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "listing/caller_screen.h"
#include "listing/display_file.h"
#include "listing/html_text.h"
#include "values/cp437.h"

namespace drvn {
namespace {

// A caller's screen is 80 columns wide; a longer line goes on at the next.
constexpr std::size_t Columns = CallerColumns;

// f0-f15 the foreground, b0-b7 the background, k blinking.
std::string ClassesOf(std::uint8_t attribute) {
  std::string classes =
      "f" + std::to_string(attribute & 0x0F) + " b" + std::to_string((attribute >> 4) & 0x07);
  if ((attribute & 0x80) != 0) classes += " k";
  return classes;
}

// The block's rows as the caller's screen shows them, each written once it
// is complete: runs of one attribute in spans of its classes, then a line
// end. A row is 80 cells; a cell nothing was written to is a blank in the
// caller's first colour.
class Block {
 public:
  explicit Block(std::string& out) : out_(out) { ClearRow(); }

  void Show(const DisplayEvent& event);
  // A row the caller's terminal drew, up to its last cell that is not a
  // blank in the first colour.
  void ShowRow(const CallerTerminal::Row& row);
  // The last row, unless the text's own line end closed it.
  void Finish() {
    if (used_ != 0) EndRow();
  }

 private:
  struct Cell {
    std::uint8_t ch;
    std::uint8_t attribute;
  };

  void EndRow();
  void ClearRow();

  std::string& out_;
  std::string glyph_;
  std::array<Cell, Columns> row_{};
  std::size_t column_ = 0;  // the cursor's; Columns once the row is full
  std::size_t used_ = 0;    // the cells up to the last one written
  bool pauseOnly_ = false;  // the line so far is nothing but a %PA
};

void Block::Show(const DisplayEvent& event) {
  switch (event.kind) {
    case DisplayEvent::Kind::Character:
      pauseOnly_ = false;
      if (column_ == Columns) {
        EndRow();
        column_ = 0;
      }
      row_[column_++] = {event.ch, event.attribute};
      used_ = std::max(used_, column_);
      break;
    case DisplayEvent::Kind::Tab:
      pauseOnly_ = false;
      column_ = static_cast<std::size_t>(TabStopAfter(static_cast<int>(column_), static_cast<int>(Columns)));
      break;
    case DisplayEvent::Kind::CarriageReturn:
      column_ = 0;
      break;
    case DisplayEvent::Kind::Pause:
      pauseOnly_ = used_ == 0;
      break;
    case DisplayEvent::Kind::LineFeed:
      // A line that held only the pause prompt leaves nothing on the screen.
      if (!pauseOnly_) EndRow();
      pauseOnly_ = false;
      column_ = 0;
      break;
    case DisplayEvent::Kind::End:
      break;
  }
}

void Block::ShowRow(const CallerTerminal::Row& row) {
  used_ = 0;
  for (std::size_t i = 0; i < Columns; ++i) {
    row_[i] = {row[i].ch, row[i].attribute};
    if (!(row[i] == CallerTerminal::Cell{})) used_ = i + 1;
  }
  EndRow();
}

void Block::EndRow() {
  int spanAttribute = -1;  // the open span's, -1 when none is open
  for (std::size_t i = 0; i < used_; ++i) {
    const Cell cell = row_[i];
    if (cell.attribute != spanAttribute) {
      if (spanAttribute >= 0) out_ += "</span>";
      out_ += "<span class=\"" + ClassesOf(cell.attribute) + "\">";
      spanAttribute = cell.attribute;
    }
    glyph_.clear();
    platform::AppendCp437Glyph(glyph_, cell.ch);
    AppendHtmlEscaped(out_, glyph_);
  }
  if (spanAttribute >= 0) out_ += "</span>";
  out_ += '\n';
  ClearRow();
}

void Block::ClearRow() {
  row_.fill({' ', CallerAttribute});
  used_ = 0;
}

// The PC's sixteen text colours (the VGA palette), by number.
constexpr std::string_view Palette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                          "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                          "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

std::string StyleSheet() {
  std::string css =
      "body{margin:0;padding:1em;background:#000;color:#aaaaaa;"
      "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,Menlo,monospace}\n"
      "h1{margin:0 0 .75em;font-size:1.1em;font-weight:normal;color:#55ffff}\n"
      ".screen{overflow-x:auto;overflow-y:hidden;background:#000}\n"
      "pre{margin:0;width:80ch;min-width:80ch;font:inherit;font-size:15px;line-height:1.125;"
      "white-space:pre;background:#000}\n";
  for (int colour = 0; colour < 16; ++colour) {
    css += ".f" + std::to_string(colour) + "{color:" + std::string(Palette[colour]) + "}";
  }
  css += '\n';
  // Black is the block's own background: painted again, it would cover the
  // descenders of the line above (the lines stand close so that box-drawing
  // characters join).
  css += ".b0{background:none}";
  for (int colour = 1; colour < 8; ++colour) {
    css += ".b" + std::to_string(colour) + "{background:" + std::string(Palette[colour]) + "}";
  }
  css += '\n';
  // Blinking text vanishes for half of each second; its background stays.
  css +=
      ".k{animation:blink 1s step-end infinite}\n"
      "@keyframes blink{50%{color:transparent}}\n"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n";
  return css;
}

}  // namespace

std::string HtmlPage(std::string_view displayText, const ColourScheme& scheme, std::string_view name,
                     std::string_view date, std::string_view belowScreen, DisplayRules rules) {
  std::string heading;
  AppendHtmlEscaped(heading, platform::Cp437ToUtf8(name));
  std::string when;
  AppendHtmlEscaped(when, date);

  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>" + heading + ", " + when + "</title>\n";
  page += "<style>\n" + StyleSheet() + "</style>\n";
  page += "</head>\n<body>\n";
  page += "<h1>" + heading + ", <time datetime=\"" + when + "\">" + when + "</time></h1>\n";
  // A line end right after <pre> is dropped by the parser; this one is
  // there so that a first empty line stays.
  page += "<div class=\"screen\"><pre>\n";
  Block block(page);
  bool cut = false;
  if (NeedsCallerTerminal(displayText)) {
    // Every row the caller's terminal drew, as ANSI art viewers show it.
    const CallerScreen screen = DrawOnCallerTerminal(displayText, scheme, rules);
    for (const CallerTerminal::Row& row : screen.rows) block.ShowRow(row);
    cut = screen.cut;
  } else {
    DisplayFileReader reader(displayText, scheme, CallerAttribute, rules);
    for (DisplayEvent event = reader.Next(); event.kind != DisplayEvent::Kind::End; event = reader.Next()) {
      block.Show(event);
    }
    block.Finish();
  }
  page += "</pre></div>\n";
  if (cut) page += "<p>" + CutArtNotice() + ".</p>\n";
  page += belowScreen;
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace drvn
