// A whole file read through the disk.
#include "platform/file_bytes.h"

#include <cstdint>

namespace drvn::platform {

// Resolves the name, then appends blocks until a read yields zero bytes; a failed resolve or open
// leaves bytes untouched, a failed read leaves the blocks already appended.
int ReadWholeFile(const DosFiles& files, std::string_view dosName, std::string& bytes) {
  std::string path;
  int error = 0;
  if (!files.Resolve(dosName, path, &error)) return error;
  Disk& disk = files.disk();
  Disk::Handle handle = -1;
  if ((error = disk.Open(path, Disk::OpenMode::Read, handle, nullptr)) != 0) return error;
  bytes.clear();
  std::uint8_t buffer[65536];
  for (;;) {
    std::size_t got = 0;
    if ((error = disk.Read(handle, buffer, sizeof buffer, got)) != 0) break;
    if (got == 0) break;
    bytes.append(reinterpret_cast<const char*>(buffer), got);
  }
  // Reached after a read error too, since the loop breaks rather than returns.
  const int closing = disk.Close(handle);
  // The read error wins over one from closing.
  return error != 0 ? error : closing;
}

}  // namespace drvn::platform
