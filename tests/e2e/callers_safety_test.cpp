// What uploaders wrote never acts on the callers who read the list, and what
// the BBS hides stays hidden: one board in each data layout whose records
// hold MCI codes of both releases, control bytes, files not validated at the
// top counts and a base with a password, with stale copies of the list
// beside it. The built program's list is read back through the BBS's own two
// passes, for a caller with ANSI and for one without.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/layout_records.h"
#include "support/bbs_display_passes.h"
#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

// One file of the board, in every layout.
struct BoardFile {
  std::string base;
  std::string name;
  std::string description;  // at most 50 characters, as the 1.x line keeps
  std::uint16_t downloads;
  std::uint8_t flags;  // bit 0 not validated, bit 1 offline
  std::vector<std::string> extended;
};

const std::vector<BoardFile> Files = {
    {"GAMES", "UNVAL.ZIP", "not validated yet", 900, 1, {}},
    {"GAMES",
     "CODES.ZIP",
     "pw %P4 %p5 %PD %pm %CL%lf%PO%AO",
     800,
     0,
     {"%PN %ad %UB %PA %pe", "%DE %DF %DOS %dos 100% sure", "%%P4 %|05PA ends in %", "ends in %D"}},
    {"GAMES", "OFFLINE.ZIP", "offline, listed", 700, 2, {}},
    {"GAMES", "CTRL.ZIP", "\x1B[2J\x1B[Hcleared \x07\x08\x0C\x0B\x16\x19\x13x", 600, 0, {"\x1B[5;1H moved"}},
    {"GAMES", "100%PA.ZIP", "%DOS %%DE %^3PA", 500, 1 << 2, {}},
    {"PRIVATE", "SECRET.ZIP", "the sysop's own", 400, 0, {}},
    {"GAMES", "UNVAL2.ZIP", "also not validated", 300, 1, {}},
};

// What a caller sees of each listed file's texts: as typed, the bytes that
// act on a terminal as blanks.
std::string Shown(std::string text) {
  for (char& c : text) {
    if (std::string_view("\x1B\x07\x08\x0C\x0B\x16\x19\x13").find(c) != std::string_view::npos) c = ' ';
  }
  return text;
}

struct Layout {
  const char* name;
  void (*make)(const TempDir&);
};

std::string DirFileOf(const std::string& base, const char* layout, std::string& extended, ExtFile120* ext) {
  std::string dir;
  for (const BoardFile& file : Files) {
    if (file.base != base) continue;
    const std::string_view which(layout);
    if (which == "1.x") {
      File120 record{file.name, file.description, file.downloads, -1, 0, file.flags};
      if (!file.extended.empty()) {
        const ExtFile120::Place place = ext->Add(file.extended);
        record.extendedOffset = place.offset;
        record.extendedLength = place.length;
      }
      dir += DirRecord120(record);
      continue;
    }
    std::int32_t index = -1;
    if (!file.extended.empty()) {
      index = static_cast<std::int32_t>(extended.size() / 459);
      extended += ExtendedRecordBytes(file.extended);
    }
    if (which == "2000") {
      dir += DirRecord2000(file.name, file.description, file.downloads, index, file.flags);
    } else {
      DirEntry entry{file.name, file.description, file.downloads, index};
      entry.flags = file.flags;
      dir += DirRecordBytes(entry);
    }
  }
  return dir;
}

const std::string BaseTitle = "Games %P4 \x1B[2J";

void MakeBoard(const TempDir& dir, const char* layout) {
  const std::string_view which(layout);
  std::string extended;
  if (which == "1.x") {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat120("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    std::string games = BaseRecord120("GAMES");
    PutCounted(games, 0, BaseTitle);
    std::string sysop = BaseRecord120("PRIVATE", "SECRET", "s50");
    PutCounted(sysop, 0, "Sysop");
    WriteFile(dir / "RG/DATA/FBASES.DAT", games + sysop);
    for (const char* base : {"GAMES", "PRIVATE"}) {
      ExtFile120 ext;
      WriteFile(dir / ("RG/DATA/" + std::string(base) + ".DIR"), DirFileOf(base, layout, extended, &ext));
      WriteFile(dir / ("RG/DATA/" + std::string(base) + ".EXT"), ext.bytes());
    }
  } else {
    WriteFile(dir / "RG/RENEGADE.DAT", which == "2000" ? RenegadeDat2000("C:\\RG\\DATA\\", "C:\\RG\\MISC\\")
                                                       : RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/FBASES.DAT",
              BaseRecordBytes(BaseEntry{"GAMES", BaseTitle, "", ""}) +
                  BaseRecordBytes(BaseEntry{"PRIVATE", "Sysop", "SECRET", "s50"}));
    for (const char* base : {"GAMES", "PRIVATE"})
      WriteFile(dir / ("RG/DATA/" + std::string(base) + ".DIR"), DirFileOf(base, layout, extended, nullptr));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", extended);
  }
  WriteFile(dir / "RG/MISC/TOPTEN.ANS", "an old ANSI copy\r\n");
  WriteFile(dir / "RG/MISC/topten.a3c", "an old Wednesday copy\r\n");
  WriteFile(dir / "DIRS.LST", DosLines({"GAMES", "PRIVATE"}));
  WriteFile(dir / "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"}));
}

TEST(CallersSafety, NoRecordTextActsOnACallerAndWhatTheBbsHidesStaysHidden) {
  for (const char* layout : {"1996", "2000", "1.x"}) {
    SCOPED_TRACE(layout);
    TempDir dir;
    MakeBoard(dir, layout);
    ProcessOptions options;
    options.workingDirectory = dir.path();
    options.env.emplace_back("TZ", "UTC");
    const ProcessResult result = RunProcess(
        {DRVN_BINARY, "--drive", "C=" + dir.path(), "--json", "top.json", "/CC:\\DRVN.CFG"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::string list = ReadFile(dir / "RG/MISC/TOPTEN.ASC");

    for (const CallerKind caller : {CallerKind::Ansi, CallerKind::Plain}) {
      SCOPED_TRACE(caller == CallerKind::Ansi ? "ANSI caller" : "plain caller");
      const CallerScreen screen = ShowToCaller(list, caller);
      EXPECT_EQ(screen.acted, std::vector<std::string>{"%PA"}) << "only the trailer's pause acts";
      for (const BoardFile& file : Files) {
        const bool listed = (file.flags & 1) == 0;
        // Colour codes show no character, to either caller.
        const auto shown = [](const std::string& text) { return passes::StripColor(Shown(text)); };
        EXPECT_EQ(screen.text.find(file.name) != std::string::npos, listed) << file.name;
        if (!listed) continue;
        EXPECT_NE(screen.text.find(shown(file.description)), std::string::npos) << file.description;
        for (const std::string& line : file.extended) {
          EXPECT_NE(screen.text.find(shown(line)), std::string::npos) << line;
        }
      }
      for (const char control : std::string_view("\x1B\x07\x08\x0C\x0B\x16\x19\x13"))
        EXPECT_EQ(screen.text.find(control), std::string::npos) << static_cast<int>(control);
    }

    // The warnings: the base with a password, each stale copy, the files
    // left out.
    EXPECT_NE(result.err.find(
                  "base PRIVATE (Sysop) has a password: callers who do not know it never see its files, "
                  "yet the list names one of them; leave PRIVATE out of C:\\DIRS.LST"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("RG/MISC/TOPTEN.ANS (last written "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("RG/MISC/topten.a3c (last written "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("2 files not validated left out (--unvalidated lists them)"), std::string::npos)
        << result.err;

    // The JSON says which base is private, never its password, and its
    // title without the bytes that would act on a terminal.
    const auto json = nlohmann::json::parse(ReadFile(dir / "top.json"));
    EXPECT_EQ(ReadFile(dir / "top.json").find("SECRET\""), std::string::npos);
    ASSERT_TRUE(json.contains("bases"));
    bool sawPrivate = false;
    for (const auto& base : json["bases"]) {
      if (base["base"] == "PRIVATE") {
        sawPrivate = true;
        EXPECT_EQ(base["password"], true);
        EXPECT_EQ(base["access"], "s50");
      } else {
        EXPECT_EQ(base["password"], false);
        EXPECT_EQ(base["title"].get<std::string>().find('\x1B'), std::string::npos);
      }
    }
    EXPECT_TRUE(sawPrivate);

    // With --unvalidated, the sysop's own list names them.
    const ProcessResult kept = RunProcess(
        {DRVN_BINARY, "--drive", "C=" + dir.path(), "--unvalidated", "--output", "own.asc", "/CC:\\DRVN.CFG"},
        options);
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    const std::string own = ReadFile(dir / "own.asc");
    EXPECT_NE(own.find("UNVAL.ZIP"), std::string::npos);
    EXPECT_NE(own.find("UNVAL2.ZIP"), std::string::npos);
  }
}

}  // namespace
}  // namespace drvn::testing
