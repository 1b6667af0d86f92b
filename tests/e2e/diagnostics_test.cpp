// The lines on standard error that tell a sysop what failed and where: one
// for every error report and I/O-error stop, with the host path a DOS name
// resolved to; warnings for switches the program does not know; and the
// summary line of a run whose output is not a terminal. Also the mends that
// keep a real board's files safe, run end to end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/process_runner.h"

namespace drvn::testing {
namespace {

// A small board whose DOS names are on drive C:, the temporary directory.
class Board {
 public:
  Board() {
    WriteFile(dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
    WriteFile(dir / "RG/DATA/GAMES.DIR",
              DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"TETRIS.ZIP", "Blocks", 12, -1}}));
    WriteFile(dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"The first episode", "Id Software"}));
    WriteFile(dir / "RG/DATA/FBASES.DAT", BaseRecordBytes(BaseEntry{"GAMES", "Games", {}, {}}));
    WriteFile(dir / "RG/MISC/TOPTEN.ASC", "yesterday's list\r\n");
    WriteFile(dir / "DIRS.LST", DosLines({"GAMES"}));
    Config({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
  }
  void Config(std::initializer_list<std::string_view> lines) const {
    WriteFile(dir / "DRVN.CFG", DosLines(lines));
  }
  ProcessResult Run(std::vector<std::string> parameters, bool mapDrive = true) const {
    std::vector<std::string> args{DRVN_BINARY};
    if (mapDrive) args.insert(args.end(), {"--drive", "C=" + dir.path()});
    args.insert(args.end(), parameters.begin(), parameters.end());
    ProcessOptions options;
    options.workingDirectory = dir.path();
    return RunProcess(args, options);
  }
  std::string List() const { return ReadFile(dir / "RG/MISC/TOPTEN.ASC"); }

  TempDir dir;
};

// The time every line carries in a log, ISO 8601 as the summary gives it.
const char* const TimeStamp = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}";

// A run's standard error, with the board's directory written as "{C}".
std::string WithBoardDirectory(const std::string& err, const Board& board) {
  return std::regex_replace(err, std::regex(board.dir.path()), "{C}");
}

// A run's standard error (a pipe, as in a log) with the time each "drvn: "
// line begins with taken out, and the board's directory written as "{C}".
// A line without the time fails the test.
std::string ErrorLines(const ProcessResult& result, const Board& board) {
  std::string lines;
  std::size_t from = 0;
  while (from < result.err.size()) {
    std::size_t end = result.err.find('\n', from);
    end = end == std::string::npos ? result.err.size() : end + 1;
    std::string line = result.err.substr(from, end - from);
    from = end;
    if (line.rfind("drvn: ", 0) == 0) {
      const std::regex timed(std::string("drvn: ") + TimeStamp + " ");
      std::smatch found;
      EXPECT_TRUE(std::regex_search(line, found, timed) && found.position(0) == 0) << line;
      line = std::regex_replace(line, timed, "drvn: ", std::regex_constants::format_first_only);
    }
    lines += line;
  }
  return WithBoardDirectory(lines, board);
}

struct DiagnosticCase {
  const char* name;
  void (*arrange)(Board&);
  std::vector<std::string> parameters;
  bool mapDrive;
  int exitCode;
  std::string err;  // the whole of standard error, the board's directory as {C}
};

TEST(Diagnostics, EveryFailureSaysWhatWhereAndWhy) {
  const DiagnosticCase cases[] = {
      {"the drive letter is not mapped",
       [](Board&) {},
       {"/CDRVN.CFG"},
       false,
       1,
       "drvn: C:\\RG\\RENEGADE.DAT: drive C: is not mapped; add --drive C=DIR (line 1 of DRVN.CFG)\n"},
      {"no configuration named",
       [](Board&) {},
       {"/S"},
       true,
       1,
       "drvn: no configuration file was named: give one with /C, e.g. /Cdrvn.cfg\n"},
      {"the configuration is not there",
       [](Board&) {},
       {"/CC:\\NOPE\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\NOPE\\DRVN.CFG ({C}/NOPE/DRVN.CFG): file not found; no name matched, without regard to "
       "case, in {C}\n"},
      {"RENEGADE.DAT not in the directory of line 1",
       [](Board& b) {
         b.Config({"C:\\BBS\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\BBS\\RENEGADE.DAT ({C}/BBS/RENEGADE.DAT): file not found; no name matched, without regard "
       "to case, in {C} (line 1 of C:\\DRVN.CFG)\n"},
      {"a .DIR file is missing",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES", "UTILS"}));
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\RG\\DATA\\UTILS.DIR ({C}/RG/DATA/UTILS.DIR): file not found; no name matched, without "
       "regard to case, in {C}/RG/DATA; the base named on line 2 of C:\\DIRS.LST (1996 data layout)\n"},
      // Control bytes in a name are shown as \xNN, never written raw.
      {"a base named with control bytes is missing",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES", "U\x01T\x1BS\x7F"}));
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\RG\\DATA\\U\\x01T\\x1BS\\x7F.DIR ({C}/RG/DATA/U\\x01T\\x1BS\\x7F.DIR): file not found; no "
       "name "
       "matched, without regard to case, in {C}/RG/DATA; the base named on line 2 of C:\\DIRS.LST (1996 data "
       "layout)\n"},
      // C1 controls too (9Bh is CSI on an 8-bit terminal), raw or in UTF-8.
      {"a base named with C1 controls is missing",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES",
                                                 "\x9B"
                                                 "J\xC2\x9B"
                                                 "K\x85"}));
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\RG\\DATA\\\\x9BJ\\xC2\\x9BK\\x85.DIR ({C}/RG/DATA/\\x9BJ\\xC2\\x9BK\\x85.DIR): file not "
       "found; no name matched, without regard to case, in {C}/RG/DATA; the base named on line 2 of "
       "C:\\DIRS.LST (1996 data layout)\n"},
      // Path not found: the deepest directory on the way that is there.
      {"the data path's directories are not there",
       [](Board& b) {
         WriteFile(b.dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\OLD\\DATA\\", "C:\\RG\\MISC\\"));
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\RG\\OLD\\DATA\\EXTENDED.DAT ({C}/RG/OLD/DATA/EXTENDED.DAT): path not found; no name "
       "matched, without regard to case, in {C}/RG; C:\\RG\\OLD\\DATA\\, RENEGADE.DAT's data path, does not "
       "exist (1996 data layout)\n"},
      {"a .DIR file cut mid-record",
       [](Board& b) {
         WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"A.ZIP", "a", 1, -1}}) + "cut");
       },
       {"/CC:\\DRVN.CFG"},
       true,
       100,
       "drvn: C:\\RG\\DATA\\GAMES.DIR ({C}/RG/DATA/GAMES.DIR): read past the end: 146 bytes at byte 146 of a "
       "file of 149 (1996 data layout)\n"},
      // A read past the end in a layout --layout named: a line after the
      // failure's says which layout RENEGADE.DAT's size fits.
      {"a 1996 board read as the 1.x layout",
       [](Board&) {},
       {"--layout", "1.x", "/CC:\\DRVN.CFG"},
       true,
       100,
       "drvn: C:\\RG\\RENEGADE.DAT ({C}/RG/RENEGADE.DAT): read past the end: 11392 bytes at byte 0 of a file "
       "of 9471\n"
       "drvn: C:\\RG\\RENEGADE.DAT was read as the 1.x layout (--layout 1.x); its size, 9,471 bytes, fits "
       "the "
       "1996 layout: try without --layout\n"},
      {"a 1996 board read as the 2000 layout",
       [](Board&) {},
       {"--layout", "2000", "/CC:\\DRVN.CFG"},
       true,
       100,
       "drvn: C:\\RG\\RENEGADE.DAT ({C}/RG/RENEGADE.DAT): read past the end: 9473 bytes at byte 0 of a file "
       "of 9471\n"
       "drvn: C:\\RG\\RENEGADE.DAT was read as the 2000 layout (--layout 2000); its size, 9,471 bytes, fits "
       "the 1996 layout: try without --layout\n"},
      {"a padded RENEGADE.DAT read as the 2000 layout, its .DIR too short",
       [](Board& b) {
         WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"A.ZIP", "a", 1, -1}}));
         WriteFile(b.dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\") + Junk(9, 7));
       },
       {"--layout", "2000", "/CC:\\DRVN.CFG"},
       true,
       100,
       "drvn: C:\\RG\\DATA\\GAMES.DIR ({C}/RG/DATA/GAMES.DIR): read past the end: 148 bytes at byte 0 of a "
       "file of 146 (2000 data layout)\n"
       "drvn: C:\\RG\\RENEGADE.DAT was read as the 2000 layout (--layout 2000); its size, 9,480 bytes, fits "
       "no release's layout (the file may be cut short or padded)\n"},
      {"a .DIR cut mid-record in the layout named, which the size fits",
       [](Board& b) {
         WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"A.ZIP", "a", 1, -1}}) + "cut");
       },
       {"--layout", "1996", "/CC:\\DRVN.CFG"},
       true,
       100,
       "drvn: C:\\RG\\DATA\\GAMES.DIR ({C}/RG/DATA/GAMES.DIR): read past the end: 146 bytes at byte 146 of a "
       "file of 149 (1996 data layout)\n"},
      {"another failure in a layout named",
       [](Board& b) { std::filesystem::remove(b.dir / "RG/DATA/EXTENDED.DAT"); },
       {"--layout", "1996", "/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\RG\\DATA\\EXTENDED.DAT ({C}/RG/DATA/EXTENDED.DAT): file not found; no name matched, "
       "without regard to case, in {C}/RG/DATA (1996 data layout)\n"},
      {"the count of files is no number",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTEN", "", "", "1a", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       true,
       106,
       "drvn: C:\\DRVN.CFG: the count of files to list, \"1a\", is not a number\n"},
      {"a list name too long",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTENFILES", "", "", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       true,
       1,
       "drvn: C:\\DRVN.CFG: line 2, the list's name \"TOPTENFILES\", is longer than 8 characters or holds a "
       "dot\n"},
      {"unknown switches are warned of, and the run goes on",
       [](Board&) {},
       {"/CC:\\DRVN.CFG", "/X", "-q9", "/S"},
       true,
       0,
       "drvn: /X is not a switch of this program; ignored\n"
       "drvn: -q is not a switch of this program; ignored\n"},
      {"a quoted value over several parameters is no switch",
       [](Board& b) { WriteFile(b.dir / "MY /QDIR/DRVN.CFG", ReadFile(b.dir / "DRVN.CFG")); },
       {"/C[C:\\MY", "/QDIR\\DRVN.CFG]"},
       true,
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.arrange(board);
    const auto result = board.Run(c.parameters, c.mapDrive);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    std::string err = ErrorLines(result, board);
    // The summary line of a successful run is checked on its own below.
    if (c.exitCode == 0) err = std::regex_replace(err, std::regex("drvn: wrote [^\n]*\n"), "");
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(result.out.find("drvn: "), std::string::npos) << "nothing of it on standard output";
    if (c.exitCode != 0) {
      EXPECT_EQ(board.List(), "yesterday's list\r\n");
    }
  }
}

// What leaves callers a wrong or stale list, told on standard error: the
// errors that keep the previous list, and the warnings of a run that goes
// on. "{C}" in a parameter stands for the board's directory.
struct WarningCase {
  const char* name;
  void (*arrange)(Board&);
  std::vector<std::string> parameters;
  int exitCode;
  std::string err;             // the whole of standard error but the summary, times taken out
  std::string screen = {};     // what the final screen holds, when it matters
  std::string listHolds = {};  // of a run that went on: what the new list holds
};

TEST(Diagnostics, NoSilentWrongList) {
  const WarningCase cases[] = {
      {"an empty list name",
       [](Board& b) {
         b.Config({"C:\\RG\\", "", "", "", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       1,
       "drvn: C:\\DRVN.CFG: line 2, the list's name, is empty\n",
       "       No list name given."},
      {"a list name of blanks",
       [](Board& b) {
         b.Config({"C:\\RG\\", "   ", "", "", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       1,
       "drvn: C:\\DRVN.CFG: line 2, the list's name, is blanks only\n",
       "       No list name given."},
      {"a header that is not there",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTEN", "C:\\RG\\HEAD.ASC", "", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\RG\\HEAD.ASC ({C}/RG/HEAD.ASC): file not found; no name matched, without regard to case, "
       "in "
       "{C}/RG (line 3 of C:\\DRVN.CFG, the header): the built-in header is used\n",
       {},
       " |1210 |11Most Downloaded Files"},
      {"a footer that is not there",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTEN", "", "C:\\NO\\FOOT.ASC", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\NO\\FOOT.ASC ({C}/NO/FOOT.ASC): file not found; no name matched, without regard to case, "
       "in "
       "{C} (line 4 of C:\\DRVN.CFG, the footer): no footer is written\n",
       {},
       "Blocks\r\n|08\xC4"},
      {"the list file as its own header",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTEN", "C:\\RG\\MISC\\topten.asc", "", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\RG\\MISC\\topten.asc (line 3 of C:\\DRVN.CFG, the header) is the list file itself: taken "
       "as "
       "empty\n",
       {},
       "|11DOOM.ZIP"},
      {"the list file as its own footer",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTEN", "", "c:\\rg\\misc\\TopTen.Asc", "10", "C:\\DIRS.LST"});
       },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: c:\\rg\\misc\\TopTen.Asc (line 4 of C:\\DRVN.CFG, the footer) is the list file itself: taken "
       "as "
       "empty\n",
       {},
       "Blocks\r\n|08\xC4"},
      {"an empty line in the DIR list",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES", "", "GAMES"}));
       },
       {"/CC:\\DRVN.CFG"},
       1,
       "drvn: C:\\RG\\DATA\\.DIR ({C}/RG/DATA/.DIR): file not found; no name matched, without regard to "
       "case, "
       "in {C}/RG/DATA; line 2 of C:\\DIRS.LST is empty (1996 data layout)\n",
       "       Problem reading .DIR."},
      {"a byte-order mark before the configuration",
       [](Board& b) { WriteFile(b.dir / "DRVN.CFG", "\xEF\xBB\xBF" + ReadFile(b.dir / "DRVN.CFG")); },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\DRVN.CFG begins with a UTF-8 byte-order mark (an editor's doing, unseen in it); skipped\n",
       {},
       "|11DOOM.ZIP"},
      {"a byte-order mark before the DIR list",
       [](Board& b) { WriteFile(b.dir / "DIRS.LST", "\xEF\xBB\xBF" + DosLines({"GAMES"})); },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\DIRS.LST begins with a UTF-8 byte-order mark (an editor's doing, unseen in it); skipped\n",
       {},
       "|11DOOM.ZIP"},
      // Only at the very start: later it is the name's own bytes.
      {"a byte-order mark on the DIR list's second line",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES", "\xEF\xBB\xBFGAMES"}));
       },
       {"/CC:\\DRVN.CFG"},
       1,
       "drvn: C:\\RG\\DATA\\\xEF\xBB\xBFGAMES.DIR ({C}/RG/DATA/\xEF\xBB\xBFGAMES.DIR): file not found; no "
       "name "
       "matched, without regard to case, in {C}/RG/DATA; the base named on line 2 of C:\\DIRS.LST (1996 data "
       "layout)\n"},
      {"a parameter that is no switch",
       [](Board&) {},
       {"/CC:\\DRVN.CFG", "board\\drvn.cfg"},
       0,
       "drvn: board\\drvn.cfg is neither a switch nor a host option; ignored (a name with blanks goes in "
       "quotes, "
       "e.g. \"/CMY BOARD\\DRVN.CFG\")\n",
       {},
       "|11DOOM.ZIP"},
      {"the rest of a quoted value is no stray parameter",
       [](Board& b) { WriteFile(b.dir / "MY BOARD/DRVN.CFG", ReadFile(b.dir / "DRVN.CFG")); },
       {"/C[C:\\MY", "BOARD\\DRVN.CFG]"},
       0,
       "",
       {},
       "|11DOOM.ZIP"},
      {"an --exclude pattern that matches no file",
       [](Board&) {},
       {"--exclude", "ALLFILES.*", "--exclude", "doom.*", "/CC:\\DRVN.CFG"},
       0,
       "drvn: --exclude ALLFILES.* matched no file of the bases read\n",
       {},
       "|11TETRIS.ZIP"},
      // Far below the bar of a full table, it is looked at all the same.
      {"an --exclude pattern that matches only an unlisted file",
       [](Board& b) {
         b.Config({"C:\\RG\\", "TOPTEN", "", "", "1", "C:\\DIRS.LST"});
       },
       {"--exclude", "TETRIS.ZIP", "/CC:\\DRVN.CFG"},
       0,
       "",
       {},
       "|11DOOM.ZIP"},
      {"a run that lists no file",
       [](Board& b) { WriteFile(b.dir / "RG/DATA/GAMES.DIR", ""); },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: the list names no file: the 1 base read from C:\\DIRS.LST holds none to list\n",
       {},
       "%PA"},
      {"a base with a password whose files the list names",
       [](Board& b) {
         WriteFile(b.dir / "RG/DATA/FBASES.DAT", BaseRecordBytes({"games", "|14Games", "SECRET", "s30"}));
       },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: base GAMES (Games) has a password: callers who do not know it never see its files, yet the "
       "list "
       "names 2 of them; leave GAMES out of C:\\DIRS.LST if they are not for every caller\n",
       {},
       "|11DOOM.ZIP"},
      // The files' times as the host keeps them: noon UTC, the same date in
      // every zone from 11 hours west to 11 east.
      {"older files beside the list that the BBS shows in its place",
       [](Board& b) {
         for (const char* name : {"TOPTEN.ANS", "topten.a3c", "TOPTEN.AN1"}) {
           WriteFile(b.dir / (std::string("RG/MISC/") + name), "an older list\r\n");
           const timespec noon4November2026[2] = {{1793793600, 0}, {1793793600, 0}};
           ::utimensat(AT_FDCWD, (b.dir / (std::string("RG/MISC/") + name)).c_str(), noon4November2026, 0);
         }
       },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: {C}/RG/MISC/TOPTEN.ANS (last written 2026-11-04) is what callers with ANSI see in place of "
       "TOPTEN.ASC, not this run's list; remove it, or write it with --ans\n"
       "drvn: {C}/RG/MISC/TOPTEN.AN1 (last written 2026-11-04) is what callers with ANSI see now and then in "
       "place of TOPTEN.ANS, not this run's list; remove it\n"
       "drvn: {C}/RG/MISC/topten.a3c (last written 2026-11-04) is what callers see on Wednesdays in place of "
       "TOPTEN.ASC, not this run's list; remove it\n",
       {},
       "|11DOOM.ZIP"},
      {"every file kept out",
       [](Board& b) {
         WriteFile(b.dir / "RG/DATA/UTILS.DIR", ReadFile(b.dir / "RG/DATA/GAMES.DIR"));
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES", "UTILS"}));
       },
       {"--exclude", "*.ZIP", "/CC:\\DRVN.CFG"},
       0,
       "drvn: the list names no file: the 2 bases read from C:\\DIRS.LST hold none to list\n",
       {},
       "%PA"},
      {"/5 on nine-line records",
       [](Board&) {},
       {"/CC:\\DRVN.CFG", "/5"},
       0,
       "drvn: /5 does not fit C:\\RG\\DATA\\EXTENDED.DAT: its 459 bytes are whole 459-byte records of nine "
       "lines, not 204-byte records of four\n",
       {},
       "|11DOOM.ZIP"},
      {"four-line records without /5",
       [](Board& b) {
         WriteFile(b.dir / "RG/DATA/GAMES.DIR", DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, -1}}));
         WriteFile(b.dir / "RG/DATA/EXTENDED.DAT",
                   ExtendedRecordBytes({"a"}, true) + ExtendedRecordBytes({"b"}, true));
       },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\RG\\DATA\\EXTENDED.DAT wants /5: its 408 bytes are whole 204-byte records of four lines, "
       "not "
       "459-byte records of nine\n",
       {},
       "|11DOOM.ZIP"},
      // A size both ways, or neither, tells nothing.
      {"records of both sizes",
       [](Board& b) {
         WriteFile(b.dir / "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"a"}) + std::string(1836 - 459, 'x'));
       },
       {"/CC:\\DRVN.CFG", "/5"},
       0,
       "",
       {},
       "|11DOOM.ZIP"},
      // The list is the DOS program's; what FBASES.DAT tells is said to be
      // unknown, the JSON's part only where one is written.
      {"no FBASES.DAT",
       [](Board& b) { std::filesystem::remove(b.dir / "RG/DATA/FBASES.DAT"); },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\RG\\DATA\\FBASES.DAT ({C}/RG/DATA/FBASES.DAT): file not found; no name matched, without "
       "regard to case, in {C}/RG/DATA: the bases' titles and which have a password are not known\n",
       {},
       "DOOM.ZIP"},
      {"no FBASES.DAT, with --json",
       [](Board& b) { std::filesystem::remove(b.dir / "RG/DATA/FBASES.DAT"); },
       {"--json", "{C}/top.json", "/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\RG\\DATA\\FBASES.DAT ({C}/RG/DATA/FBASES.DAT): file not found; no name matched, without "
       "regard to case, in {C}/RG/DATA: the bases' titles and which have a password are not known; the "
       "JSON's bases and basesMissing are null\n",
       {},
       "DOOM.ZIP"},
      {"FBASES.DAT there in another case",
       [](Board& b) { std::filesystem::rename(b.dir / "RG/DATA/FBASES.DAT", b.dir / "RG/DATA/fbases.dat"); },
       {"/CC:\\DRVN.CFG"},
       0,
       "",
       {},
       "DOOM.ZIP"},
      // Named twice, a base's files are listed twice, as the DOS program
      // listed them; the line says why.
      {"a base named twice in the DIR list",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES", "games"}));
       },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\DIRS.LST names GAMES twice (lines 1 and 2): its files are listed twice; name each base "
       "once\n",
       {},
       "DOOM.ZIP"},
      {"a base named three times",
       [](Board& b) {
         WriteFile(b.dir / "DIRS.LST", DosLines({"GAMES", "GAMES", "GAMES"}));
       },
       {"/CC:\\DRVN.CFG"},
       0,
       "drvn: C:\\DIRS.LST names GAMES 3 times (lines 1, 2 and 3): its files are listed 3 times; name each "
       "base once\n",
       {},
       "DOOM.ZIP"},
      {"the misc path is not there",
       [](Board& b) { WriteFile(b.dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\OUT\\")); },
       {"/CC:\\DRVN.CFG"},
       3,
       "drvn: C:\\RG\\OUT\\TOPTEN.ASC ({C}/RG/OUT/TOPTEN.ASC): path not found; no name matched, without "
       "regard to case, in {C}/RG; C:\\RG\\OUT\\, RENEGADE.DAT's misc path, does not exist (1996 data "
       "layout)\n"},
      {"the data path is not there for the tagger",
       [](Board& b) { WriteFile(b.dir / "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DAT\\", "C:\\RG\\MISC\\")); },
       {"/CC:\\DRVN.CFG", "/M"},
       1,
       "drvn: C:\\RG\\DAT\\FBASES.DAT ({C}/RG/DAT/FBASES.DAT): path not found; no name matched, without "
       "regard "
       "to case, in {C}/RG; C:\\RG\\DAT\\, RENEGADE.DAT's data path, does not exist (1996 data layout)\n",
       "       Error reading FBASES.DAT"},
      {"a drive that is not there",
       [](Board&) {},
       {"--drive", "D={C}/NOPE", "/CC:\\DRVN.CFG"},
       2,
       "drvn: --drive D={C}/NOPE: {C}/NOPE: No such file or directory\nTry 'drvn --help' for the options.\n"},
      {"a drive that is a file",
       [](Board&) {},
       {"--drive=D={C}/DIRS.LST", "/CC:\\DRVN.CFG"},
       2,
       "drvn: --drive D={C}/DIRS.LST: {C}/DIRS.LST is not a directory\nTry 'drvn --help' for the options.\n"},
      {"--view of a file that is not there",
       [](Board&) {},
       {"--view", "C:\\RG\\MISC\\NONE.ASC"},
       1,
       "drvn: cannot read C:\\RG\\MISC\\NONE.ASC ({C}/RG/MISC/NONE.ASC): No such file or directory\n"},
      {"--view of a directory",
       [](Board&) {},
       {"--view", "C:\\RG"},
       1,
       "drvn: cannot read C:\\RG ({C}/RG): it is a directory\n"},
      {"--view on a drive that is not mapped",
       [](Board&) {},
       {"--view", "Q:\\TOPTEN.ASC"},
       1,
       "drvn: cannot read Q:\\TOPTEN.ASC: drive Q: is not mapped; add --drive Q=DIR\n"},
      {"--output with --view",
       [](Board&) {},
       {"--view", "C:\\RG\\MISC\\TOPTEN.ASC", "--output", "x.asc"},
       2,
       "drvn: --output is for a run, not for --view\nTry 'drvn --help' for the options.\n"},
      {"--unvalidated with --view",
       [](Board&) {},
       {"--unvalidated", "--view", "C:\\RG\\MISC\\TOPTEN.ASC"},
       2,
       "drvn: --unvalidated is for a run, not for --view\nTry 'drvn --help' for the options.\n"},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.arrange(board);
    std::vector<std::string> parameters = c.parameters;
    for (std::string& parameter : parameters) {
      parameter = std::regex_replace(parameter, std::regex("\\{C\\}"), board.dir.path());
    }
    const auto result = board.Run(parameters);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    std::string err = ErrorLines(result, board);
    if (c.exitCode == 0) err = std::regex_replace(err, std::regex("drvn: wrote [^\n]*\n"), "");
    EXPECT_EQ(err, c.err);
    if (!c.screen.empty()) {
      EXPECT_NE(result.out.find(c.screen), std::string::npos) << result.out;
    }
    if (c.exitCode != 0) {
      EXPECT_EQ(board.List(), "yesterday's list\r\n");
    } else if (!c.listHolds.empty()) {
      EXPECT_NE(board.List().find(c.listHolds), std::string::npos) << board.List();
    }
  }
}

// --view's own lines name the file too: the same escaping, whether the file
// cannot be read or the page cannot be written.
TEST(Diagnostics, ViewLinesShowControlBytesEscaped) {
  Board board;
  WriteFile(board.dir / "SHOW.ANS", "|11shown\r\n");
  const std::string name =
      "C:\\\x1b[2J\x9b"
      "31m\xc2\x9b"
      "0m.ANS";
  const std::string shown = "\\x1B[2J\\x9B31m\\xC2\\x9B0m.ANS";
  struct Case {
    const char* what;
    std::vector<std::string> parameters;
  };
  const Case cases[] = {
      {"a file that cannot be read", {"--view", name}},
      {"a page that cannot be written",
       {"--view", "C:\\SHOW.ANS", "--html", board.dir / ("NODIR/" + name.substr(3))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = board.Run(c.parameters);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find(shown), std::string::npos) << result.err;
    for (const char raw : {'\x1b', '\x9b'}) {
      EXPECT_EQ(result.err.find(raw), std::string::npos) << "a raw control byte: " << result.err;
    }
  }
}

// Files not validated are left out of the list and counted at the line's
// end; a board without them keeps the line it had.
TEST(Diagnostics, AScheduledRunEndsWithItsSummaryLine) {
  struct Case {
    std::string dirList;  // DIRS.LST
    const char* count;    // line 5 of the configuration: how many files to list
    std::string counted;
    std::string games = {};                 // GAMES.DIR, or the board's own
    std::vector<std::string> options = {};  // before /C
  };
  const std::string oneNotValidated = DirFileBytes(
      {{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"NEW.ZIP", "Just in", 99, -1, "12/24/26", 0, 0, 0x01}});
  const std::string otherFlags = DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0, "12/24/26", 0, 0, 0x02},
                                               {"TETRIS.ZIP", "Blocks", 12, -1, "12/24/26", 0, 0, 0xFE}});
  const std::string twoNotValidated = DirFileBytes({{"A.ZIP", "a", 4, -1, "12/24/26", 0, 0, 0x01},
                                                    {"B.ZIP", "b", 0, -1, "12/24/26", 0, 0, 0x05},
                                                    {"TETRIS.ZIP", "Blocks", 12, -1}});
  const Case cases[] = {
      {DosLines({"GAMES", "UTILS"}), "10", "4 files listed from 2 bases"},
      {DosLines({"GAMES"}), "1", "1 file listed from 1 base"},
      {DosLines({"GAMES"}), "10", "2 files listed from 1 base"},
      {DosLines({"GAMES", "UTILS"}), "1", "1 file listed from 2 bases"},
      {DosLines({"GAMES"}), "10",
       "1 file listed from 1 base; 1 file not validated left out (--unvalidated lists them)",
       oneNotValidated},
      {DosLines({"GAMES", "UTILS"}), "10",
       "2 files listed from 2 bases; 4 files not validated left out (--unvalidated lists them)",
       twoNotValidated},
      {DosLines({"GAMES"}), "10", "2 files listed from 1 base", oneNotValidated, {"--unvalidated"}},
      {DosLines({"GAMES"}), "10", "2 files listed from 1 base", otherFlags},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counted);
    Board board;
    WriteFile(board.dir / "DIRS.LST", c.dirList);
    if (!c.games.empty()) WriteFile(board.dir / "RG/DATA/GAMES.DIR", c.games);
    // UTILS, where the list names it, holds GAMES's files once more.
    WriteFile(board.dir / "RG/DATA/UTILS.DIR", ReadFile(board.dir / "RG/DATA/GAMES.DIR"));
    board.Config({"C:\\RG\\", "TOPTEN", "", "", c.count, "C:\\DIRS.LST"});
    std::vector<std::string> parameters = c.options;
    parameters.push_back("/CC:\\DRVN.CFG");
    const auto result = board.Run(parameters);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    const std::string counted = std::regex_replace(c.counted, std::regex("[()]"), "\\$&");
    const std::regex summary(std::string("drvn: ") + TimeStamp +
                             " wrote \\{C\\}/RG/MISC/TOPTEN.ASC: " + counted + "\n");
    EXPECT_TRUE(std::regex_match(WithBoardDirectory(result.err, board), summary)) << result.err;
  }
}

// The summary names every file the run put in place, in the order written.
TEST(Diagnostics, TheSummaryNamesEveryFileWritten) {
  struct Case {
    std::vector<std::string> options;  // before /C; "{C}" for the board's directory
    std::string written;               // as the summary names them, the directory as {C}
  };
  const Case cases[] = {
      {{}, "{C}/RG/MISC/TOPTEN.ASC"},
      {{"--html", "{C}/top.html"}, "{C}/RG/MISC/TOPTEN.ASC, {C}/top.html"},
      {{"--json", "top.json", "--html", "top.html"}, "{C}/RG/MISC/TOPTEN.ASC, {C}/top.html, {C}/top.json"},
      {{"--output", "preview.asc", "--json", "top.json"}, "{C}/preview.asc, {C}/top.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Board board;
    std::vector<std::string> parameters;
    for (const std::string& option : c.options) {
      parameters.push_back(std::regex_replace(option, std::regex("\\{C\\}"), board.dir.path()));
    }
    parameters.push_back("/CC:\\DRVN.CFG");
    const auto result = board.Run(parameters);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(ErrorLines(result, board), "drvn: wrote " + c.written + ": 2 files listed from 1 base\n");
  }
}

// --output: the list goes to the host path given, and nothing else changes:
// the configured list stays as it was, the DIR list is read as ever, the
// page shows the same list; a header that is the configured list is taken as
// empty, as the run without --output would take it.
TEST(Diagnostics, OutputWritesTheListElsewhereAndLeavesTheConfiguredOne) {
  Board board;
  const auto plain = board.Run({"/CC:\\DRVN.CFG"});
  ASSERT_EQ(plain.exitCode, 0);
  const std::string expected = board.List();
  WriteFile(board.dir / "RG/MISC/TOPTEN.ASC", "yesterday's list\r\n");

  const auto preview = board.Run({"--output", "new/preview.asc", "--html", "page.html", "/CC:\\DRVN.CFG"});
  EXPECT_EQ(preview.exitCode, 3) << "its directory must be there";
  EXPECT_EQ(ErrorLines(preview, board),
            "drvn: new/preview.asc ({C}/new/preview.asc): No such file or directory (1996 data layout)\n");
  std::filesystem::create_directories(board.dir / "new");
  const auto written = board.Run({"--output", "new/preview.asc", "--html", "page.html", "/CC:\\DRVN.CFG"});
  ASSERT_EQ(written.exitCode, 0) << written.out << written.err;
  EXPECT_EQ(ReadFile(board.dir / "new/preview.asc"), expected);
  EXPECT_EQ(board.List(), "yesterday's list\r\n");
  EXPECT_EQ(ReadFile(board.dir / "DIRS.LST"), DosLines({"GAMES"}));
  EXPECT_NE(ReadFile(board.dir / "page.html").find("DOOM.ZIP"), std::string::npos);

  board.Config({"C:\\RG\\", "TOPTEN", "C:\\RG\\MISC\\TOPTEN.ASC", "", "10", "C:\\DIRS.LST"});
  const auto selfHeader = board.Run({"--output", "new/preview.asc", "/CC:\\DRVN.CFG"});
  ASSERT_EQ(selfHeader.exitCode, 0);
  EXPECT_EQ(ReadFile(board.dir / "new/preview.asc").rfind("|11DOOM.ZIP", 0), 0u);
  EXPECT_NE(ErrorLines(selfHeader, board).find("is the list file itself: taken as empty"), std::string::npos);
}

// A page or a table that cannot be written after the list is in place: the
// I/O-error stop, its line saying what was written all the same.
TEST(Diagnostics, AFailedPageOrTableSaysWhatWasWrittenBefore) {
  struct Case {
    std::vector<std::string> options;
    std::string err;
  };
  const Case cases[] = {
      {{"--html", "nowhere/top.html"},
       "drvn: nowhere/top.html ({C}/nowhere/top.html): No such file or directory; the list file was written "
       "all the "
       "same: {C}/RG/MISC/TOPTEN.ASC\n"},
      {{"--html", "top.html", "--json", "nowhere/top.json"},
       "drvn: nowhere/top.json ({C}/nowhere/top.json): No such file or directory; the list file and the page "
       "were "
       "written all the same: {C}/RG/MISC/TOPTEN.ASC, {C}/top.html\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    Board board;
    std::vector<std::string> parameters = c.options;
    parameters.push_back("/CC:\\DRVN.CFG");
    const auto result = board.Run(parameters);
    EXPECT_EQ(result.exitCode, 3) << result.out;
    EXPECT_EQ(ErrorLines(result, board), c.err);
    EXPECT_NE(board.List().find("DOOM.ZIP"), std::string::npos) << "the list is in place";
  }
}

TEST(Diagnostics, AParameterPassedWholeIsTakenWhole) {
  Board board;
  WriteFile(board.dir / "my board/drvn.cfg", ReadFile(board.dir / "DRVN.CFG"));
  const auto result = board.Run({"/C" + board.dir.path() + "/my board/drvn.cfg"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(board.List().find("DOOM.ZIP"), std::string::npos);
}

// A header or footer that names the list file itself would copy in the
// previous list on every run and grow it: it is taken as empty.
TEST(Diagnostics, TheListFileAsItsOwnHeaderOrFooterIsTakenAsEmpty) {
  for (const bool asHeader : {true, false}) {
    SCOPED_TRACE(asHeader ? "header" : "footer");
    Board board;
    const std::string self = "C:\\RG\\MISC\\topten.asc";  // another spelling of the same file
    board.Config({"C:\\RG\\", "TOPTEN", asHeader ? self : "", asHeader ? "" : self, "10", "C:\\DIRS.LST"});
    ASSERT_EQ(board.Run({"/CC:\\DRVN.CFG"}).exitCode, 0);
    const std::string first = board.List();
    ASSERT_EQ(board.Run({"/CC:\\DRVN.CFG"}).exitCode, 0);
    EXPECT_EQ(board.List(), first) << "the list does not grow";
    EXPECT_EQ(first.find("yesterday's list"), std::string::npos);
    EXPECT_EQ(first.rfind(asHeader ? "|11DOOM.ZIP" : "                         |1210", 0), 0u) << first;
  }
}

}  // namespace
}  // namespace drvn::testing
