// The pending temporary files in a fixed table under a lock.
#include "host/windows/pending_files.h"

#include <windows.h>

#include <array>

namespace drvn::platform::windows {
namespace {

constexpr std::size_t PendingSlots = 8;

struct PendingList {
  SRWLOCK lock = SRWLOCK_INIT;
  std::array<std::wstring, PendingSlots> paths;
  std::array<bool, PendingSlots> inUse{};
};
PendingList Pending;

class Locked {
 public:
  Locked() { AcquireSRWLockExclusive(&Pending.lock); }
  ~Locked() { ReleaseSRWLockExclusive(&Pending.lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

}  // namespace

int RegisterPendingFile(const std::wstring& path) {
  const Locked locked;
  for (std::size_t slot = 0; slot < PendingSlots; ++slot) {
    if (Pending.inUse[slot]) continue;
    Pending.paths[slot] = path;
    Pending.inUse[slot] = true;
    return static_cast<int>(slot);
  }
  return -1;
}

void ReleasePendingFile(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= PendingSlots) return;
  const Locked locked;
  Pending.inUse[static_cast<std::size_t>(slot)] = false;
}

void DiscardPendingFiles() {
  const Locked locked;
  for (std::size_t slot = 0; slot < PendingSlots; ++slot) {
    if (!Pending.inUse[slot]) continue;
    DeleteFileW(Pending.paths[slot].c_str());
    Pending.inUse[slot] = false;
  }
}

}  // namespace drvn::platform::windows
