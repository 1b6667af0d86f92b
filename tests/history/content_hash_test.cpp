// The hash a history's receipt holds: the same for the same bytes however
// they are read (a read may return any part of what was asked), and a
// different one for a byte changed anywhere, for trailing zeros, and for
// bytes moved.
#include "history/content_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace drvn {
namespace {

// Checks that ContentHash depends on the bytes and their order, not on how they are cut. Each
// HashInPieces call starts a fresh hash, adds the pieces in order, the last one cut to what is
// left, and finishes it. One test varies the piece size over fixed bytes, the other the bytes. A
// piece of 0 would loop forever on non-empty input.
std::uint64_t HashInPieces(const std::vector<unsigned char>& bytes, std::size_t piece) {
  ContentHash hash;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    hash.Add(std::span<const unsigned char>(bytes.data() + at, std::min(piece, bytes.size() - at)));
  return hash.Finish();
}

// A xorshift generator with a fixed seed: every call gives the same sequence, so a shorter result
// is a prefix of a longer one. The seed must not be 0, which the shifts would keep at 0.
std::vector<unsigned char> Bytes(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  std::uint32_t x = 2463534242u;
  for (unsigned char& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  return bytes;
}

TEST(ContentHash, TheSameBytesHashAlikeInPiecesOfAnySize) {
  for (const std::size_t size : {0u, 1u, 63u, 64u, 65u, 4096u, 100000u}) {
    SCOPED_TRACE(size);
    const std::vector<unsigned char> bytes = Bytes(size);
    const std::uint64_t whole = HashInPieces(bytes, bytes.empty() ? 1 : bytes.size());
    // Sizes that don't divide evenly end in a short piece: 100000 bytes by 4097 is 24 full pieces
    // and one of 1672.
    for (const std::size_t piece : {1u, 7u, 63u, 64u, 65u, 4097u})
      EXPECT_EQ(HashInPieces(bytes, piece), whole);
  }
}

TEST(ContentHash, AnyChangeGivesAnotherHash) {
  const std::vector<unsigned char> bytes = Bytes(10000);
  const std::uint64_t original = HashInPieces(bytes, 4096);
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  for (const std::size_t at : {0u, 63u, 64u, 5000u, 9999u}) {
    std::vector<unsigned char> changed = bytes;
    changed[at] ^= 0x01;
    cases.push_back({"a bit flipped", changed});
  }
  std::vector<unsigned char> longer = bytes;
  longer.push_back(0);
  cases.push_back({"a zero byte more at the end", longer});
  std::vector<unsigned char> shorter(bytes.begin(), bytes.end() - 1);
  cases.push_back({"its last byte gone", shorter});
  std::vector<unsigned char> swapped = bytes;
  std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 8);
  cases.push_back({"two words swapped within a lane's stride", swapped});
  std::vector<unsigned char> pages = bytes;
  // These ranges are the first two pieces added below, so the hash gets the same pieces in another
  // order.
  std::swap_ranges(pages.begin(), pages.begin() + 4096, pages.begin() + 4096);
  cases.push_back({"two pages swapped", pages});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(HashInPieces(c.bytes, 4096), original);
  }
  EXPECT_NE(HashInPieces(std::vector<unsigned char>(64, 0), 64),
            HashInPieces(std::vector<unsigned char>(128, 0), 64))
      << "files of zeros differ by their length";
}

}  // namespace
}  // namespace drvn
