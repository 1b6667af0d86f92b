// Micro benchmarks of the scan's hot loops: the progress bar asked after
// every record, a .DIR file's records entered into the table, and the
// worst case where every record enters with an extended description. The
// files lie on a disk in memory, so the figures are the scan's own and not
// the host's read path (run_bench.sh times whole runs on the host's disk).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bbsdata/board.h"
#include "dosfiles/dos_name.h"
#include "driver/status_screen.h"
#include "listing/list_model.h"
#include "listing/top_table.h"
#include "support/memory_disk.h"
#include "terminal/text_console.h"

namespace {

using namespace drvn;

// A scratch board in memory: one .DIR file of n records and an EXTENDED.DAT
// with one record per file, written here at the format's offsets. C: is /bbs.
struct ScratchBoard {
  explicit ScratchBoard(int records, bool rising) {
    drives.Map('C', "/bbs");
    std::string dirBytes(static_cast<std::size_t>(records) * 146, '\0');
    std::string extended(static_cast<std::size_t>(records) * 459, '\0');
    std::uint32_t seed = 12345;
    for (int i = 0; i < records; ++i) {
      char* r = dirBytes.data() + static_cast<std::size_t>(i) * 146;
      r[0] = 8;
      std::snprintf(r + 1, 12, "F%07d", i);
      r[13] = 40;
      seed = seed * 1103515245u + 12345u;
      const auto downloads = static_cast<std::uint16_t>(rising ? i * 65535 / records : (seed >> 16));
      r[76] = static_cast<char>(downloads & 0xFF);
      r[77] = static_cast<char>(downloads >> 8);
      for (int b = 0; b < 4; ++b) r[131 + b] = static_cast<char>((i >> (8 * b)) & 0xFF);
      char* e = extended.data() + static_cast<std::size_t>(i) * 459;
      for (int k = 0; k < 9; ++k) e[51 * k] = 30;
    }
    disk.Put("/bbs/DATA/BASE.DIR", dirBytes);
    disk.Put("/bbs/DATA/EXTENDED.DAT", extended);
  }
  ScratchBoard(const ScratchBoard&) = delete;
  ScratchBoard& operator=(const ScratchBoard&) = delete;

  static constexpr const char* DataDir = "C:\\DATA";
  drvn::testing::MemoryDisk disk;
  platform::DriveMap drives;
  platform::DosFiles files{disk, drives};
};

// The status screen's bar, as the run driver tells it.
class BarProgress final : public ScanProgress {
 public:
  std::uint32_t Show(std::uint16_t done, std::uint16_t total) override {
    DrawProgressBar(bar, 38, 7, done, total);
    return RecordsWithSameBar(bar, done);
  }
  ProgressBar bar;
};

void Scan(benchmark::State& state, bool rising) {
  const int records = static_cast<int>(state.range(0));
  ScratchBoard board(records, rising);
  BbsConfigRecord config;
  config.dataDir = ScratchBoard::DataDir;
  TopTable table;
  for (auto _ : state) {
    platform::ResetConsole();
    BarProgress progress;  // a fresh screen: the bar is drawn anew
    Board bbs(board.files, config);
    if (bbs.OpenExtended(ExtendedFormat::NineLine).code != 0) {
      state.SkipWithError("EXTENDED.DAT does not open");
      break;
    }
    ClearTable(table, 50);
    if (bbs.ScanBase("BASE", table, &progress).code != 0) {
      state.SkipWithError("BASE.DIR does not open");
      break;
    }
    benchmark::DoNotOptimize(ListedFiles(table, bbs, false));
    bbs.Close();
  }
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_ScanRandomCounts(benchmark::State& state) { Scan(state, false); }
void BM_ScanRisingCounts(benchmark::State& state) { Scan(state, true); }
BENCHMARK(BM_ScanRandomCounts)->Arg(5000)->Arg(65535);
BENCHMARK(BM_ScanRisingCounts)->Arg(5000)->Arg(65535);

// The bar asked after every record of a 65,535-record file, as a scan that
// did not skip would ask it.
void BM_ProgressBarEveryRecord(benchmark::State& state) {
  platform::ResetConsole();
  ProgressBar bar;
  for (auto _ : state) {
    for (std::uint32_t done = 1; done <= 65535; ++done) {
      DrawProgressBar(bar, 38, 7, static_cast<std::uint16_t>(done), 65535);
    }
  }
  state.SetItemsProcessed(state.iterations() * 65535);
}
BENCHMARK(BM_ProgressBarEveryRecord);

}  // namespace
