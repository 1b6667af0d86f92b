// Micro benchmarks of the scan's hot loops: the progress bar asked after
// every record, a .DIR file's records entered into the table, and the
// worst case where every record enters with an extended description.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bbsdata/bbs_files.h"
#include "bbsdata/run_settings.h"
#include "driver/status_screen.h"
#include "listing/top_table.h"
#include "platform/console.h"

namespace {

using namespace drvn;

// A scratch board: one .DIR file of n records and an EXTENDED.DAT with one
// record per file, written here at the format's offsets.
struct ScratchBoard {
  explicit ScratchBoard(int records, bool rising) {
    char pattern[] = "/tmp/drvn-perf-XXXXXX";
    dir = mkdtemp(pattern);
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
    Write(dir + "/BASE.DIR", dirBytes);
    Write(dir + "/EXTENDED.DAT", extended);
  }
  ~ScratchBoard() {
    std::remove((dir + "/BASE.DIR").c_str());
    std::remove((dir + "/EXTENDED.DAT").c_str());
    rmdir(dir.c_str());
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string dir;
};

std::uint32_t DrawBar(std::uint16_t done, std::uint16_t total) {
  DrawProgressBar(38, 7, done, total);
  return RecordsWithSameBar(done);
}

void Scan(benchmark::State& state, bool rising) {
  const int records = static_cast<int>(state.range(0));
  ScratchBoard board(records, rising);
  RunSettings settings;
  settings.filesToList = 50;
  OpenExtendedFile(board.dir, ExtendedFormat::NineLine);
  for (auto _ : state) {
    platform::ResetConsole();
    ClearTable(settings);
    OpenDirFile("BASE.DIR", board.dir);
    ScanDirFile(settings, DrawBar);
    CloseDirFile();
  }
  CloseExtendedFile(ExtendedFormat::NineLine);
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
  for (auto _ : state) {
    for (std::uint32_t done = 1; done <= 65535; ++done) {
      DrawProgressBar(38, 7, static_cast<std::uint16_t>(done), 65535);
    }
  }
  state.SetItemsProcessed(state.iterations() * 65535);
}
BENCHMARK(BM_ProgressBarEveryRecord);

}  // namespace
