// A small board on a disk in memory, for in-process tests of the scan, the
// list file, the tagger, the configuration and whole runs: RENEGADE.DAT,
// FBASES.DAT, two .DIR files, EXTENDED.DAT, the DIR list file and the
// configuration file, every record laid out byte by byte through
// bbs_fixture.h.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "console/credits.h"
#include "dosfiles/dos_name.h"
#include "support/bbs_fixture.h"
#include "support/memory_disk.h"

namespace drvn::testing {

// The list file's fixed pieces, as the writer lays them out: the default
// header (for a count of files) and the trailer, bytes of code page 437.
// clang-format off
inline std::string DefaultHeader(const char* filesToList) {
  const std::string rule10(10, '\xC4');
  const std::string rule54(54, '\xC4');
  return std::string(25, ' ') + "|12" + filesToList + " |11Most Downloaded Files\r\n"
    "\r\n"
    "|09|17\xDA" + rule10 + "|00\xBF|16 |09|17\xDA\xC4\xC4|00\xBF|16 |09|17\xDA" + rule54 + "|00\xBF|16\r\n"
    "|09|17\xB3 |11FileName |00\xB3|16 |09|17\xB3|12##|00\xB3|16 |09|17\xB3 |10Description..." +
        std::string(39, ' ') + "|00\xB3|16\r\n"
    "|09|17\xC0|00" + rule10 + "\xD9|16 |09|17\xC0|00\xC4\xC4\xD9|16 |09|17\xC0|00" + rule54 + "\xD9|16\r\n"
    "\r\n";
}
inline const std::string Trailer =
    "|08" + std::string(68, '\xC4') + "\r\n"
    " |11List created using |10Dorvane |14(|15DRVN|14) |11version |127.0\xE2|11.\r\n"
    "  by:  |09" + std::string(credits::MakerName) + " |15@ |10" + std::string(credits::CompanyName) +
        "   |13[|09" + std::string(credits::BoardName) + "|13] |13(|03" + std::string(credits::BoardPhone) +
        "|13)\r\n"
    "  |08[|11" + std::string(credits::Address1) + "|08]   [|11" + std::string(credits::Address2) +
        "|08]   |08[|11" + std::string(credits::Address3) + "|08]\r\n"
    "%PA\r\n";
// clang-format on

// What PutBoard wrote. DOS names are on drive C:, which the caller maps to
// the root (MemoryDrive does); host paths are the disk's own.
struct MemoryBoard {
  std::string configName;   // "C:\DRVN.CFG", for /C
  std::string dirListName;  // "C:\DIRS.LST": GAMES, then UTILS
  std::string bbsDir;       // "C:\RG\": where RENEGADE.DAT is
  std::string dataDir;      // "C:\RG\DATA\", as RENEGADE.DAT says
  std::string outputDir;    // "C:\RG\MISC\", as RENEGADE.DAT says
  // Host paths of the files a test changes, takes away or reads back.
  std::string configPath;
  std::string basesPath;
  std::string gamesDirPath;
  std::string utilsDirPath;
  std::string dirListPath;
  std::string listPath;  // the list file a run writes (TOPTEN.ASC)
  // The list file's rows for this board with the default colours and the
  // nine-line format, between the default header (10 files) and the trailer:
  // for both bases, and for GAMES alone.
  std::string rows;
  std::string gamesRows;
};

// Puts the board under root (a host directory of the disk, e.g. "/c"):
//   RG/RENEGADE.DAT          data in C:\RG\DATA\, the list file to C:\RG\MISC\ (TOPTEN.ASC)
//   RG/DATA/FBASES.DAT       GAMES, UTILS: open to every caller, UTILS from security level 20
//   RG/DATA/GAMES.DIR        DOOM.ZIP 40 (extended record 0), TETRIS.ZIP 12
//   RG/DATA/UTILS.DIR        PKZIP.EXE 65 (extended record 1), ARJ.EXE 12
//   RG/DATA/EXTENDED.DAT     two nine-line records
//   RG/MISC/                 empty, or previousList as TOPTEN.ASC: the list of a run before
//   DIRS.LST                 GAMES, UTILS
//   DRVN.CFG                 C:\RG\, TOPTEN, no header or footer, 10 files, C:\DIRS.LST
inline MemoryBoard PutBoard(MemoryDisk& disk, std::string_view root, std::string_view previousList = {}) {
  const std::string at = std::string(root) + "/";
  MemoryBoard board;
  board.configName = "C:\\DRVN.CFG";
  board.dirListName = "C:\\DIRS.LST";
  board.bbsDir = "C:\\RG\\";
  board.dataDir = "C:\\RG\\DATA\\";
  board.outputDir = "C:\\RG\\MISC\\";
  board.configPath = at + "DRVN.CFG";
  board.basesPath = at + "RG/DATA/FBASES.DAT";
  board.gamesDirPath = at + "RG/DATA/GAMES.DIR";
  board.utilsDirPath = at + "RG/DATA/UTILS.DIR";
  board.dirListPath = at + "DIRS.LST";
  board.listPath = at + "RG/MISC/TOPTEN.ASC";

  disk.Put(at + "RG/RENEGADE.DAT", RenegadeDat(board.dataDir, board.outputDir));
  disk.Put(board.basesPath, BaseRecordBytes({"GAMES", "|14Games |09galore", "", ""}) +
                                BaseRecordBytes({"UTILS", "Utilities", "", "s20"}));
  const auto by = [](DirEntry entry, std::string uploader) {
    entry.uploader = std::move(uploader);
    return entry;
  };
  disk.Put(board.gamesDirPath, DirFileBytes({by({"DOOM.ZIP", "Shareware Doom", 40, 0}, "Sysop"),
                                             by({"TETRIS.ZIP", "Falling blocks", 12, -1}, "Alexey P")}));
  disk.Put(board.utilsDirPath, DirFileBytes({by({"PKZIP.EXE", "The zipper", 65, 1}, "Phil K"),
                                             by({"ARJ.EXE", "Another archiver", 12, -1}, "Robert J")}));
  disk.Put(at + "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"Id Software", "Episode one"}) +
                                            ExtendedRecordBytes({"PKWARE", "Version 2.04g"}));
  disk.MakeDirectory(at + "RG/MISC");
  if (!previousList.empty()) disk.Put(board.listPath, previousList);
  disk.Put(board.dirListPath, DosLines({"GAMES", "UTILS"}));
  disk.Put(board.configPath, DosLines({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"}));

  // A row as the default colours write it, and an extended line under it.
  const auto row = [](std::string_view name, std::string_view count, std::string_view description) {
    return "|11" + std::string(name) + "|12" + std::string(count) + "  |10" + std::string(description) +
           "\r\n";
  };
  const auto line = [](std::string_view text) {
    return std::string(19, ' ') + "|02" + std::string(text) + "\r\n";
  };
  const std::string pkzip = row("PKZIP.EXE", "   65", "The zipper") + line("PKWARE") + line("Version 2.04g");
  const std::string doom =
      row("DOOM.ZIP", "   40", "Shareware Doom") + line("Id Software") + line("Episode one");
  const std::string arj = row("ARJ.EXE", "   12", "Another archiver");
  const std::string tetris = row("TETRIS.ZIP", "   12", "Falling blocks");
  // ARJ.EXE is read after TETRIS.ZIP with the same count, so it stands above.
  board.rows = pkzip + doom + arj + tetris;
  board.gamesRows = doom + tetris;
  return board;
}

}  // namespace drvn::testing
