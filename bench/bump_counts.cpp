// bump_counts: the history benchmark's change to a board between two runs.
// Raises by one the download count of a share of the records of each
// 1996-99 .DIR file (146-byte records, the count a word at offset 76),
// records picked evenly by a fixed stride so that the same share changes on
// every run of the benchmark, and prints how many it changed.
//
//   bump_counts PERCENT FILE...
//
// Standard C++ only: it shares no code with drvn.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bump_counts PERCENT FILE...\n");
    return 2;
  }
  const double percent = std::atof(argv[1]);
  if (percent <= 0 || percent > 100) {
    std::fprintf(stderr, "bump_counts: PERCENT must be above 0 and at most 100\n");
    return 2;
  }
  constexpr std::size_t RecordSize = 146;
  constexpr std::size_t CountOffset = 76;
  const double stride = 100.0 / percent;
  long changed = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t records = bytes.size() / RecordSize;
    for (double at = stride / 2; at < static_cast<double>(records); at += stride) {
      unsigned char* count = &bytes[static_cast<std::size_t>(at) * RecordSize + CountOffset];
      const unsigned value = count[0] | (count[1] << 8);
      const unsigned raised = value == 0xFFFF ? value - 1 : value + 1;  // a change either way
      count[0] = static_cast<unsigned char>(raised & 0xFF);
      count[1] = static_cast<unsigned char>(raised >> 8);
      ++changed;
    }
    std::ofstream out(argv[i], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "bump_counts: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  std::printf("%ld\n", changed);
  return 0;
}
