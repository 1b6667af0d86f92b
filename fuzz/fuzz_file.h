// A scratch file for fuzz targets that read through the DOS file layer.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace drvn::fuzzing {

inline const std::string& ScratchPath() {
  static const std::string path = "/tmp/drvn-fuzz-" + std::to_string(getpid()) + ".txt";
  return path;
}

inline void WriteScratch(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace drvn::fuzzing
