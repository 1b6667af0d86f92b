// A small board on a disk in memory, for in-process tests of the scan, the
// list file and whole runs: RENEGADE.DAT, FBASES.DAT, two .DIR files,
// EXTENDED.DAT, the DIR list file and the configuration file, every record
// laid out byte by byte through bbs_fixture.h.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_name.h"
#include "support/bbs_fixture.h"
#include "support/memory_disk.h"

namespace drvn::testing {

// A disk in memory with drive C: on one of its directories, and the run's
// DOS files over the two.
// What PutBoard wrote. DOS names are on drive C:, which the caller maps to
// the root (MemoryDrive does); host paths are the disk's own.
struct MemoryBoard {
  std::string configName;   // "C:\DRVN.CFG", for /C
  std::string dirListName;  // "C:\DIRS.LST": GAMES, then UTILS
  std::string bbsDir;       // "C:\RG\": where RENEGADE.DAT is
  std::string dataDir;      // "C:\RG\DATA\", as RENEGADE.DAT says
  std::string outputDir;    // "C:\RG\MISC\", as RENEGADE.DAT says (an empty directory)
  std::string listPath;     // host path of the list file a run writes (TOPTEN.ASC)
  // The list file's rows for this board with the default colours and the
  // nine-line format, between the default header (10 files) and the trailer.
  std::string rows;
};

// Puts the board under root (a host directory of the disk, e.g. "/c"):
//   RG/RENEGADE.DAT          data in C:\RG\DATA\, the list file to C:\RG\MISC\ (TOPTEN.ASC)
//   RG/DATA/FBASES.DAT       GAMES, UTILS
//   RG/DATA/GAMES.DIR        DOOM.ZIP 40 (extended record 0), TETRIS.ZIP 12
//   RG/DATA/UTILS.DIR        PKZIP.EXE 65 (extended record 1), ARJ.EXE 12
//   RG/DATA/EXTENDED.DAT     two nine-line records
//   RG/MISC/                 empty
//   DIRS.LST                 GAMES, UTILS
//   DRVN.CFG                 C:\RG\, TOPTEN, no header or footer, 10 files, C:\DIRS.LST
inline MemoryBoard PutBoard(MemoryDisk& disk, std::string_view root) {
  const std::string at = std::string(root) + "/";
  disk.Put(at + "RG/RENEGADE.DAT", RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"));
  disk.Put(at + "RG/DATA/FBASES.DAT", BaseRecordBytes("GAMES") + BaseRecordBytes("UTILS"));
  disk.Put(at + "RG/DATA/GAMES.DIR",
           DirFileBytes({{"DOOM.ZIP", "Shareware Doom", 40, 0}, {"TETRIS.ZIP", "Falling blocks", 12, -1}}));
  disk.Put(at + "RG/DATA/UTILS.DIR",
           DirFileBytes({{"PKZIP.EXE", "The zipper", 65, 1}, {"ARJ.EXE", "Another archiver", 12, -1}}));
  disk.Put(at + "RG/DATA/EXTENDED.DAT", ExtendedRecordBytes({"Id Software", "Episode one"}) +
                                            ExtendedRecordBytes({"PKWARE", "Version 2.04g"}));
  disk.MakeDirectory(at + "RG/MISC");
  disk.Put(at + "DIRS.LST", DosLines({"GAMES", "UTILS"}));
  disk.Put(at + "DRVN.CFG", DosLines({"C:\\RG\\", "TOPTEN", "", "", "10", "C:\\DIRS.LST"}));

  // A row as the default colours write it, and an extended line under it.
  const auto row = [](std::string_view name, std::string_view count, std::string_view description) {
    return "|11" + std::string(name) + "|12" + std::string(count) + "  |10" + std::string(description) +
           "\r\n";
  };
  const auto line = [](std::string_view text) {
    return std::string(19, ' ') + "|02" + std::string(text) + "\r\n";
  };
  MemoryBoard board;
  board.configName = "C:\\DRVN.CFG";
  board.dirListName = "C:\\DIRS.LST";
  board.bbsDir = "C:\\RG\\";
  board.dataDir = "C:\\RG\\DATA\\";
  board.outputDir = "C:\\RG\\MISC\\";
  board.listPath = at + "RG/MISC/TOPTEN.ASC";
  // ARJ.EXE is read after TETRIS.ZIP with the same count, so it stands above.
  board.rows = row("PKZIP.EXE", "   65", "The zipper") + line("PKWARE") + line("Version 2.04g") +
               row("DOOM.ZIP", "   40", "Shareware Doom") + line("Id Software") + line("Episode one") +
               row("ARJ.EXE", "   12", "Another archiver") + row("TETRIS.ZIP", "   12", "Falling blocks");
  return board;
}

}  // namespace drvn::testing
