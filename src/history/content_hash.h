// A hash of a file's bytes, taken in as they are read, in pieces of any
// size: eight lanes of 64-bit multiply-rotate rounds, quick enough that
// reading the file costs more (a history of a million files, 38 MB, in a
// few milliseconds). It tells a file changed by accident or by another
// program from the one a receipt names; it is no guard against a forger,
// who could write the receipt as well as the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace drvn {

class ContentHash {
 public:
  ContentHash();
  void Add(std::span<const unsigned char> bytes);
  // The hash of every byte added, their number in it.
  std::uint64_t Finish() const;

 private:
  static constexpr std::size_t Lanes = 8;
  static constexpr std::size_t Stride = Lanes * 8;
  void Take(const unsigned char* bytes);

  std::uint64_t lanes_[Lanes];
  unsigned char held_[Stride];  // the bytes of a stride not yet taken in
  std::size_t heldCount_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace drvn
