// An uploader's percent signs in a row of the list: read back through the
// BBS's own two passes, for a caller with ANSI and for one without, no code
// of either pass forms, and the caller sees the text as typed in its
// colours; DRVN's own reading of display files (--view, the page, the ANSI
// file) sees the same.
#include "listing/mci_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bbsdata/scheme.h"
#include "listing/display_file.h"
#include "support/bbs_display_passes.h"

namespace drvn {
namespace {

using testing::CallerKind;
using testing::ShowToCaller;

// A row as the list writes it: the program's colours and count around an
// uploader's file name and description.
struct Row {
  std::string prefix;  // the program's bytes before the name, to move the "%" in its piece
  std::string name;
  std::string description;

  GuardedRow Guarded() const {
    GuardedRow row;
    row.Own(prefix + "|11");
    row.Uploaded(name);
    row.Own("|12  123  |10");
    row.Uploaded(description);
    return row;
  }
  std::string Typed() const { return prefix + "|11" + name + "|12  123  |10" + description; }
};

// What DRVN's display-file reader shows of a file: each character with its
// attribute. With asTyped, every "%" is read as a character of its own.
std::vector<std::pair<std::uint8_t, std::uint8_t>> ReaderCells(std::string file, bool asTyped = false) {
  constexpr char Stand = '\xFE';  // a character that is no code, for the "%"
  if (asTyped) std::replace(file.begin(), file.end(), '%', Stand);
  const ColourScheme scheme = DefaultColourScheme(BbsLayout::Line1x);
  DisplayFileReader reader(file, scheme);
  std::vector<std::pair<std::uint8_t, std::uint8_t>> cells;
  for (DisplayEvent e = reader.Next(); e.kind != DisplayEvent::Kind::End; e = reader.Next()) {
    if (e.kind != DisplayEvent::Kind::Character) continue;
    cells.emplace_back(asTyped && e.ch == static_cast<std::uint8_t>(Stand) ? '%' : e.ch, e.attribute);
  }
  return cells;
}

void ExpectShownAsTyped(const Row& row) {
  const std::string written = row.Guarded().Bytes() + "\r\n";
  const std::string typed = row.Typed() + "\r\n";
  for (const CallerKind caller : {CallerKind::Ansi, CallerKind::Plain}) {
    SCOPED_TRACE(caller == CallerKind::Ansi ? "ANSI caller" : "plain caller");
    const testing::CallerScreen seen = ShowToCaller(written, caller);
    const testing::CallerScreen asTyped = ShowToCaller(typed, caller, /*mci=*/false);
    EXPECT_EQ(seen.acted, std::vector<std::string>{}) << written;
    EXPECT_EQ(seen.text, asTyped.text) << written;
    EXPECT_EQ(seen.colours, asTyped.colours) << written;
  }
  EXPECT_EQ(ReaderCells(written), ReaderCells(typed, /*asTyped=*/true)) << written;
}

// Texts with every kind of "%" an uploader may write, each tried at every
// place of its piece that the null colours cannot reach from another.
TEST(GuardedRow, NoCodeOfEitherPassFormsAndTheTextIsShownAsTyped) {
  const Row rows[] = {
      // The first pass's codes: the 1.x line's passwords and paths, the
      // screen and paging codes, the 2000 release's caller data.
      {"", "FILE.ZIP", "pw %P4 new %p5 data %PD misc %pm"},
      {"", "FILE.ZIP", "%CL%LF%PO%AO%pn%Ad%UB"},
      {"", "%CL.ZIP", "name code"},
      // The second pass's: pauses, the delay, a shown file, a dropped "%".
      {"", "FILE.ZIP", "%PA %pa %PE %DE %de %DF %DOS %dos"},
      {"", "100%PA.Z", "a pause in the name"},
      {"", "A.%D", "a dropped % at the name's end"},
      // Percent signs that form nothing, and ones before others.
      {"", "FILE.ZIP", "100% sure, 50%-off, %% and %%P4 %%%PA"},
      {"", "FILE.ZIP", "ends in %"},
      {"", "FILE.ZIP", "ends in %D"},
      {"", "FILE.ZIP", "ends in %P"},
      // Codes that a caller without colour has removed between the "%" and
      // the letters.
      {"", "FILE.ZIP", "%|05PA %^3DE %|05|06|07pa %^1|02^3PE %|14DOS"},
      {"", "FILE.ZIP", "%|05^3|06|07|08|09|10|11|12|13|14|15PA"},
      // Many in a row: the list's line runs over several of the BBS's pieces.
      {"", "%PA%PA.%PA", "%PA%DE%PA%DF%PA%DOS%PA%PE%PA%DE%PA%DE%PA%PA%PA%PA%PA%PA%PA%PA"},
      {"", "FILE.ZIP", "%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D%D"},
      {"", "FILE.ZIP", "%|01PA%|02PA%|03PA%|04PA%|05PA%|06PA%|07PA%|08PA%|09PA%|10PA"},
  };
  for (const Row& base : rows) {
    for (std::size_t shift = 0; shift < 3; ++shift) {
      Row row = base;
      row.prefix.assign(shift, ' ');
      SCOPED_TRACE(row.Typed());
      ExpectShownAsTyped(row);
    }
  }
}

// An extended line's row: the indent, the colour, an uploader's line.
TEST(GuardedRow, AnExtendedLineIsGuardedAsADescriptionIs) {
  for (const std::string line :
       {"%P4 %PA %DOS", "%|03P4", "%%DE%", "%PA%PA%PA%PA%PA%PA%PA%PA%PA%PA%PA%PA%PA%PA%PA%PA"}) {
    SCOPED_TRACE(line);
    GuardedRow row;
    row.Own(std::string(19, ' ') + "|02");
    row.Uploaded(line);
    const std::string written = row.Bytes() + "\r\n";
    const std::string typed = std::string(19, ' ') + "|02" + line + "\r\n";
    for (const CallerKind caller : {CallerKind::Ansi, CallerKind::Plain}) {
      const testing::CallerScreen seen = ShowToCaller(written, caller);
      EXPECT_TRUE(seen.acted.empty()) << written;
      EXPECT_EQ(seen.text, ShowToCaller(typed, caller, false).text);
    }
  }
}

// Rows without a "%" that forms anything keep every byte; a "%" before a
// letter or digit gets the null colour after it; the program's own "%" is
// never touched.
TEST(GuardedRow, WhatIsWritten) {
  struct Case {
    const char* own;
    const char* uploaded;
    const char* written;
  };
  const Case cases[] = {
      {"|10", "no percent at all", "|10no percent at all"},
      {"|10", "100% sure, 50%-off, %% and %", "|10100% sure, 50%-off, %% and %"},
      {"|10", "%P4", "|10%|99P4"},
      {"|10", "%%p5", "|10%%|99p5"},
      {"|10", "%7", "|10%|997"},
      {"%PA", "", "%PA"},
  };
  for (const Case& c : cases) {
    GuardedRow row;
    row.Own(c.own);
    row.Uploaded(c.uploaded);
    EXPECT_EQ(row.Bytes(), c.written);
  }
}

// A "%" the plain caller's second pass would take is made the last byte the
// BBS looks at in its piece of 255 bytes, the rest of the text in the next
// piece: null colours move it there, a 1Dh takes up the byte over.
TEST(GuardedRow, APauseEndsItsPiece) {
  for (std::size_t shift = 0; shift < 3; ++shift) {
    SCOPED_TRACE(shift);
    GuardedRow row;
    row.Own(std::string(shift, ' ') + "|10");
    row.Uploaded("a %PA b");
    const std::string written = row.Bytes();
    const std::size_t percent = written.find('%');
    ASSERT_NE(percent, std::string::npos);
    ASSERT_GE(written.size(), 255u);
    const std::string piece = written.substr(0, 255);
    EXPECT_EQ(piece.substr(0, shift + 5), std::string(shift, ' ') + "|10a ");
    const std::string last = piece.back() == '\x1D' ? piece.substr(0, 254) : piece;
    // After the "%" in its piece: nothing, or the "P" alone.
    EXPECT_LE(last.size() - percent - 1, 1u) << written;
    EXPECT_EQ(written.substr(written.find("A b")), "A b");
  }
}

}  // namespace
}  // namespace drvn
