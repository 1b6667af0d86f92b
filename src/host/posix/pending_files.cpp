// The pending temporary files, in fixed arrays that a signal handler may read.
#include "host/posix/pending_files.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace drvn::platform::posix {
namespace {

constexpr int PendingSlots = 8;
constexpr std::size_t PendingPathMax = 4096;

// Read by the fatal-signal handler.
struct PendingList {
  char paths[PendingSlots][PendingPathMax];
  volatile std::sig_atomic_t inUse[PendingSlots];
};
PendingList Pending;

}  // namespace

int RegisterPendingFile(const std::string& path) {
  if (path.size() >= PendingPathMax) return -1;
  for (int slot = 0; slot < PendingSlots; ++slot) {
    if (Pending.inUse[slot] != 0) continue;
    std::memcpy(Pending.paths[slot], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    Pending.inUse[slot] = 1;
    return slot;
  }
  return -1;
}

void ReleasePendingFile(int slot) {
  if (slot < 0 || slot >= PendingSlots) return;
  Pending.inUse[slot] = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void DiscardPendingFiles() {
  for (int slot = 0; slot < PendingSlots; ++slot) {
    if (Pending.inUse[slot] == 0) continue;
    ::unlink(Pending.paths[slot]);
    Pending.inUse[slot] = 0;
  }
}

}  // namespace drvn::platform::posix
