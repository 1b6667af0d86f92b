// What the terminal and plain presenters send for a page: the escape bytes of
// a frame, only the changes after the first, the colour mapping, the cut at a
// small terminal's edges, the end of the run, and the plain text for logs;
// and the pacing of frames that every presenter does itself.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/screen_reader.h"
#include "terminal/plain_presenter.h"
#include "terminal/terminal_presenter.h"
#include "values/cp437.h"

namespace drvn::platform {
namespace {

// Collects what a presenter writes, one entry per write.
struct Writes {
  std::vector<std::string> chunks;
  TerminalPresenter::Sink Sink() {
    return [this](std::string_view bytes) { chunks.emplace_back(bytes); };
  }
  std::string Last() const { return chunks.empty() ? std::string() : chunks.back(); }
};

void Put(TextPage& page, int column, int row, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    page.At(column++, row) = Cell{static_cast<std::uint8_t>(c), attr};
  }
}

// A page whose neighbouring cells all differ, so a cell drawn in the wrong
// place always shows.
TextPage DistinctPage() {
  TextPage page;
  for (int row = 1; row <= TextPage::Rows; ++row) {
    for (int column = 1; column <= TextPage::Columns; ++column) {
      page.At(column, row) = Cell{static_cast<std::uint8_t>('!' + (row * 7 + column) % 90),
                                  static_cast<std::uint8_t>((row + column) % 2 == 0 ? 0x1E : 0x07)};
    }
  }
  return page;
}

void ExpectTerminalShows(const testing::ScreenReader& screen, const TextPage& page, int columns, int rows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = page.At(column, row);
      ASSERT_EQ(screen.At(column, row).ch, Cp437ToUnicode(cell.ch)) << column << "," << row;
      ASSERT_EQ(screen.At(column, row).attr, cell.attr) << column << "," << row;
    }
  }
}

TEST(TerminalPresenter, FirstFrameClearsAndDrawsEveryCellOfASmallTerminal) {
  TextPage page;
  Put(page, 1, 1, "Hi", 0x1F);  // white on blue
  page.At(4, 2) = Cell{0xB3, 0x07};
  page.cursorColumn = 3;
  page.cursorVisible = false;
  Writes writes;
  TerminalPresenter presenter(writes.Sink(), 4, 2);

  presenter.Show(page);

  ASSERT_EQ(writes.chunks.size(), 1u);  // a frame goes out in one write
  EXPECT_EQ(writes.Last(),
            "\x1b[0m\x1b[?7l\x1b[H\x1b[2J"
            "\x1b[1;1H\x1b[0;97;44mHi\x1b[0;37;40m  "
            "\x1b[2;1H   │"
            "\x1b[1;3H\x1b[?25l");
}

TEST(TerminalPresenter, LaterFramesSendOnlyWhatChanged) {
  TextPage page;
  Put(page, 1, 1, "Hello", 0x0E);
  Writes writes;
  TerminalPresenter presenter(writes.Sink(), 80, 25);
  presenter.Show(page);

  // Nothing changed: only the cursor is placed again.
  presenter.Show(page);
  EXPECT_EQ(writes.Last(), "\x1b[1;1H\x1b[?25h");

  // One cell in the attribute last sent (the bottom right cell's): one
  // cursor move and the glyph, no colour change.
  page.At(7, 5) = Cell{0xDB, 0x07};
  presenter.Show(page);
  EXPECT_EQ(writes.Last(), "\x1b[5;7H█\x1b[1;1H\x1b[?25h");

  // Two runs in one row, in two colours, and the cursor moved.
  page.At(2, 1) = Cell{'a', 0x0E};
  page.At(3, 1) = Cell{'b', 0x0E};
  page.At(10, 1) = Cell{0x18, 0x4F};
  page.MoveCursor(12, 3);
  presenter.Show(page);
  EXPECT_EQ(writes.Last(), "\x1b[1;2H\x1b[0;93;40mab\x1b[1;10H\x1b[0;97;41m↑\x1b[3;12H\x1b[?25h");
}

TEST(TerminalPresenter, AttributeSgrMapsPcColoursToAnsi) {
  const struct {
    std::uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x01, "\x1b[0;34;40m"},    // blue
      {0x04, "\x1b[0;31;40m"},    // red
      {0x06, "\x1b[0;33;40m"},    // brown
      {0x08, "\x1b[0;90;40m"},    // dark grey
      {0x09, "\x1b[0;94;40m"},    // light blue
      {0x0C, "\x1b[0;91;40m"},    // light red
      {0x0E, "\x1b[0;93;40m"},    // yellow
      {0x0F, "\x1b[0;97;40m"},    // white
      {0x40, "\x1b[0;30;41m"},    // background red
      {0x13, "\x1b[0;36;44m"},    // cyan on blue
      {0x60, "\x1b[0;30;43m"},    // background brown
      {0x8C, "\x1b[0;91;40;5m"},  // blinking light red
      {0xF0, "\x1b[0;30;47;5m"},  // blinking black on light grey
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalPresenter::AttributeSgr(c.attribute), c.sgr) << int{c.attribute};
  }
}

// Frames of random changes, read back through a terminal emulator: the
// terminal must always show the page, however the changed runs fall.
TEST(TerminalPresenter, TerminalKeepsShowingThePageThroughManyFrames) {
  TextPage page = DistinctPage();
  Writes writes;
  TerminalPresenter presenter(writes.Sink(), 80, 25);
  testing::ScreenReader screen(80, 25);
  std::mt19937 random(7);
  for (int frame = 0; frame < 40; ++frame) {
    const int changes = static_cast<int>(random() % 30);
    for (int i = 0; i < changes; ++i) {
      page.cells[random() % TextPage::CellCount] =
          Cell{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
    }
    page.MoveCursor(static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1);
    page.cursorVisible = random() % 2 == 0;
    presenter.Show(page);
    screen.Feed(writes.Last());
    ExpectTerminalShows(screen, page, 80, 25);
    EXPECT_EQ(screen.CursorColumn(), page.cursorColumn);
    EXPECT_EQ(screen.CursorRow(), page.cursorRow);
    EXPECT_EQ(screen.CursorVisible(), page.cursorVisible);
  }
}

TEST(TerminalPresenter, SmallTerminalGetsNoCellBeyondItsEdges) {
  TextPage page = DistinctPage();
  Writes writes;
  TerminalPresenter presenter(writes.Sink(), 40, 10);
  testing::ScreenReader screen(40, 10);

  presenter.Show(page);
  page.At(41, 3) = Cell{'X', 0x07};  // off the terminal: nothing to send
  page.At(5, 11) = Cell{'Y', 0x07};
  page.At(40, 10) = Cell{'Z', 0x4E};  // the terminal's last cell
  presenter.Show(page);

  screen.Feed(writes.chunks[0]);
  screen.Feed(writes.chunks[1]);
  ExpectTerminalShows(screen, page, 40, 10);
  EXPECT_EQ(writes.chunks[1], "\x1b[10;40H\x1b[0;93;41mZ\x1b[1;1H\x1b[?25h");
  // A cursor beyond the edges stands at the nearest edge.
  page.MoveCursor(70, 20);
  presenter.Show(page);
  EXPECT_EQ(writes.Last(), "\x1b[10;40H\x1b[?25h");
}

TEST(TerminalPresenter, ResizeAndInvalidateRedrawEverything) {
  TextPage page = DistinctPage();
  Writes writes;
  TerminalPresenter presenter(writes.Sink(), 30, 8);
  presenter.Show(page);

  presenter.Resize(60, 20);
  presenter.Show(page);
  testing::ScreenReader grown(60, 20);
  grown.Feed(writes.Last());
  EXPECT_EQ(writes.Last().rfind("\x1b[0m\x1b[?7l\x1b[H\x1b[2J", 0), 0u);
  ExpectTerminalShows(grown, page, 60, 20);

  presenter.Invalidate();
  presenter.Show(page);
  testing::ScreenReader again(60, 20);
  again.Feed(writes.Last());
  ExpectTerminalShows(again, page, 60, 20);
}

TEST(TerminalPresenter, FinishLeavesCursorAndGivesTheTerminalBack) {
  const struct {
    int cursorColumn;
    const char* line;
    const char* ending;  // what follows the final frame's cursor placement
  } cases[] = {
      {1, "", "\x1b[0m\x1b[?7h\x1b[?25h"},
      {1, "Runtime error 2", "\x1b[0m\x1b[?7hRuntime error 2\r\n\x1b[?25h"},
      {9, "Runtime error 2", "\x1b[0m\x1b[?7h\r\nRuntime error 2\r\n\x1b[?25h"},
      // A name in the line is shown as glyphs: its control bytes control nothing.
      {1, "Runtime error 5 A\x1b[2J\xE2", "\x1b[0m\x1b[?7hRuntime error 5 A←[2JΓ\r\n\x1b[?25h"},
  };
  for (const auto& c : cases) {
    TextPage page;
    page.MoveCursor(c.cursorColumn, 12);
    page.cursorVisible = false;  // hidden at the end: given back shown all the same
    Writes writes;
    TerminalPresenter presenter(writes.Sink(), 80, 25);
    presenter.Show(page);
    presenter.Finish(page, c.line);
    ASSERT_EQ(writes.chunks.size(), 2u);
    EXPECT_EQ(writes.Last(), "\x1b[12;" + std::to_string(c.cursorColumn) + "H\x1b[?25l" + c.ending) << c.line;
  }
}

TEST(PlainPresenter, FinalScreenAsTrimmedText) {
  TextPage page;
  Put(page, 1, 1, "Processing: GAMES   ", 0x1F);
  page.At(80, 1) = Cell{0xFF, 0x07};  // shows as a blank: trimmed too
  Put(page, 3, 3, "\xC9\xCD\xBB \x1B", 0x4E);
  page.At(5, 5) = Cell{0x00, 0x70};  // a coloured empty cell is still empty
  page.At(1, 7) = Cell{0x10, 0x07};

  EXPECT_EQ(PlainPresenter::PlainText(page, ""), "Processing: GAMES\n\n  ╔═╗ ←\n\n\n\n►\n");
  EXPECT_EQ(PlainPresenter::PlainText(page, "Runtime error 101"),
            "Processing: GAMES\n\n  ╔═╗ ←\n\n\n\n►\nRuntime error 101\n");
  EXPECT_EQ(PlainPresenter::PlainText(TextPage{}, ""), "");
  EXPECT_EQ(PlainPresenter::PlainText(TextPage{}, "Runtime error 2"), "Runtime error 2\n");
}

// The page's last cell is on the printed screen: nothing is cut at column
// 80 or row 25, and the I/O-error stop's line comes after it.
TEST(PlainPresenter, LastCellOfThePageIsPrinted) {
  TextPage page;
  Put(page, 1, 1, "Top", 0x07);
  Put(page, 77, 25, "end\xDB", 0x1F);
  std::string written;
  PlainPresenter presenter([&](std::string_view bytes) { written += bytes; });
  presenter.Finish(page, "Runtime error 101");
  EXPECT_EQ(written, "Top\n" + std::string(23, '\n') + std::string(76, ' ') + "end█\nRuntime error 101\n");
}

TEST(PlainPresenter, NeverWritesAnEscapeByte) {
  TextPage page;
  for (int i = 0; i < TextPage::CellCount; ++i) {
    page.cells[static_cast<std::size_t>(i)] =
        Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
  }
  std::string written;
  PlainPresenter presenter([&](std::string_view bytes) { written += bytes; });
  EXPECT_FALSE(presenter.ShowsFrames());
  presenter.Show(page);
  EXPECT_EQ(written, "");  // nothing until the end
  presenter.Finish(page, "Runtime error 2 \x1b[31m");
  EXPECT_EQ(written.find('\x1b'), std::string::npos);
  EXPECT_EQ(written, PlainPresenter::PlainText(page, "Runtime error 2 \x1b[31m"));
  EXPECT_NE(written.find("☺☻♥"), std::string::npos);
}

// A presenter that counts its frames.
class CountingPresenter final : public Presenter {
 public:
  explicit CountingPresenter(bool showsFrames) : showsFrames_(showsFrames) {}
  void Show(const TextPage&) override { ++frames; }
  void Finish(const TextPage&, std::string_view) override {}
  bool ShowsFrames() const override { return showsFrames_; }
  bool WantsFrame() const override { return wantsFrame; }

  int frames = 0;
  bool wantsFrame = false;

 private:
  bool showsFrames_;
};

// Frames for a changed page only, or when the display asks for one; while
// the run writes, not before enough changes for a look at the clock (the
// first look finds the last frame long past). A presenter that shows no
// frames is never given one. The steps run in order on one page.
TEST(PresenterPacing, FramesOnlyForChangesAndWhenAsked) {
  enum class Step { Due, Now, WantFrameThenNow, ForgetThenNow };
  const struct {
    const char* name;
    int changesBefore;
    Step step;
    int framesAfter;
  } steps[] = {
      {"too few changes for the clock", 31, Step::Due, 0},
      {"32nd change, first frame due", 1, Step::Due, 1},
      {"unchanged, not due", 0, Step::Due, 1},
      {"unchanged, not shown at once", 0, Step::Now, 1},
      {"the display asks", 0, Step::WantFrameThenNow, 2},
      {"frame forgotten", 0, Step::ForgetThenNow, 3},
      {"changed, shown at once", 1, Step::Now, 4},
  };
  for (const bool showsFrames : {true, false}) {
    TextPage page;
    CountingPresenter presenter(showsFrames);
    for (const auto& s : steps) {
      for (int i = 0; i < s.changesBefore; ++i) page.Write('x');
      presenter.wantsFrame = s.step == Step::WantFrameThenNow;
      if (s.step == Step::ForgetThenNow) presenter.ForgetShownFrame();
      if (s.step == Step::Due) {
        presenter.ShowIfDue(page);
      } else {
        presenter.ShowIfChanged(page);
      }
      EXPECT_EQ(presenter.frames, showsFrames ? s.framesAfter : 0)
          << s.name << (showsFrames ? "" : ", no frames");
    }
  }
}

}  // namespace
}  // namespace drvn::platform
