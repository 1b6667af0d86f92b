// The content hash of a history's receipt.
#include "history/content_hash.h"

#include <algorithm>
#include <cstring>

namespace drvn {
namespace {

constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
  lane += word * Prime2;
  lane = (lane << 31) | (lane >> 33);
  return lane * Prime1;
}

}  // namespace

ContentHash::ContentHash() {
  for (std::size_t lane = 0; lane < Lanes; ++lane) lanes_[lane] = Prime1 * (lane + 1);
}

void ContentHash::Take(const unsigned char* bytes) {
  for (std::size_t lane = 0; lane < Lanes; ++lane) {
    std::uint64_t word;
    std::memcpy(&word, bytes + lane * 8, 8);
    lanes_[lane] = Round(lanes_[lane], word);
  }
}

void ContentHash::Add(std::span<const unsigned char> bytes) {
  length_ += bytes.size();
  std::size_t at = 0;
  if (heldCount_ > 0) {
    const std::size_t taken = std::min(Stride - heldCount_, bytes.size());
    std::memcpy(held_ + heldCount_, bytes.data(), taken);
    heldCount_ += taken;
    at = taken;
    if (heldCount_ < Stride) return;
    Take(held_);
    heldCount_ = 0;
  }
  for (; at + Stride <= bytes.size(); at += Stride) Take(bytes.data() + at);
  heldCount_ = bytes.size() - at;
  if (heldCount_ > 0) std::memcpy(held_, bytes.data() + at, heldCount_);
}

std::uint64_t ContentHash::Finish() const {
  std::uint64_t lanes[Lanes];
  std::memcpy(lanes, lanes_, sizeof lanes);
  if (heldCount_ > 0) {
    // The last bytes, fewer than a stride, padded with zeros; the length
    // tells apart files that differ only in trailing zeros.
    unsigned char tail[Stride] = {};
    std::memcpy(tail, held_, heldCount_);
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
      std::uint64_t word;
      std::memcpy(&word, tail + lane * 8, 8);
      lanes[lane] = Round(lanes[lane], word);
    }
  }
  std::uint64_t hash = length_ * Prime1;
  for (const std::uint64_t lane : lanes) hash = Round(hash ^ Round(0, lane), 0) + Prime2;
  hash ^= hash >> 29;
  hash *= Prime1;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace drvn
