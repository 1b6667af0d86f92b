// dir_count_scan: the benchmark's limit line. Reads .DIR files in 64 KiB
// blocks and looks only at each record's download count, the least any
// scan for the most-downloaded files must do. It prints the highest count
// and how many records hold it, so that the work cannot be left out.
//
//   dir_count_scan --layout 1996|2000|1.20 FILE...
//
// Standard C++ and POSIX only: it shares no code with drvn, so it measures
// the machine, not the program.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

struct Layout {
  std::string_view name;
  std::size_t recordSize;
  std::size_t countOffset;
  bool wide;  // a signed 32-bit count; otherwise an unsigned word
};

constexpr Layout kLayouts[] = {
    {"1996", 146, 76, false},
    {"2000", 148, 76, false},
    {"1.20", 124, 66, true},
};

constexpr std::size_t kBlockSize = 64 * 1024;

std::uint32_t CountAt(const unsigned char* record, const Layout& layout) {
  const unsigned char* at = record + layout.countOffset;
  if (!layout.wide) return static_cast<std::uint32_t>(at[0] | (at[1] << 8));
  const std::uint32_t stored = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                               (static_cast<std::uint32_t>(at[2]) << 16) |
                               (static_cast<std::uint32_t>(at[3]) << 24);
  return (stored & 0x80000000u) != 0 ? 0 : stored;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--layout") != 0) {
    std::fprintf(stderr, "usage: dir_count_scan --layout 1996|2000|1.20 FILE...\n");
    return 2;
  }
  const Layout* layout = nullptr;
  for (const Layout& candidate : kLayouts) {
    if (candidate.name == argv[2]) layout = &candidate;
  }
  if (layout == nullptr) {
    std::fprintf(stderr, "dir_count_scan: --layout is 1996, 2000 or 1.20, not '%s'\n", argv[2]);
    return 2;
  }

  // Page-aligned, as a scan's read buffer would be; room for a block behind
  // the tail of a record that the block before cut off.
  auto* buffer = static_cast<unsigned char*>(::operator new (kBlockSize + 4096, std::align_val_t{4096}));
  std::uint32_t highest = 0;
  std::uint64_t atHighest = 0;
  std::uint64_t records = 0;
  for (int i = 3; i < argc; ++i) {
    const int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "dir_count_scan: %s: %s\n", argv[i], std::strerror(errno));
      return 1;
    }
    std::size_t held = 0;  // bytes of an unfinished record at the buffer's start
    for (;;) {
      const ssize_t got = ::read(fd, buffer + held, kBlockSize);
      if (got < 0) {
        if (errno == EINTR) continue;
        std::fprintf(stderr, "dir_count_scan: %s: %s\n", argv[i], std::strerror(errno));
        return 1;
      }
      if (got == 0) break;
      const std::size_t length = held + static_cast<std::size_t>(got);
      const std::size_t whole = length / layout->recordSize;
      for (std::size_t r = 0; r < whole; ++r) {
        const std::uint32_t count = CountAt(buffer + r * layout->recordSize, *layout);
        if (count > highest) {
          highest = count;
          atHighest = 0;
        }
        atHighest += count == highest;
      }
      records += whole;
      held = length - whole * layout->recordSize;
      std::memmove(buffer, buffer + whole * layout->recordSize, held);
    }
    ::close(fd);
  }
  std::printf("%llu records, highest count %u held by %llu\n", static_cast<unsigned long long>(records),
              highest, static_cast<unsigned long long>(atHighest));
  ::operator delete (buffer, std::align_val_t{4096});
  return 0;
}
