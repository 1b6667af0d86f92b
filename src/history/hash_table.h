// A table from 64-bit hashes to 32-bit values with open addressing: the
// history's lookups over every file of a base or a board, without a node
// per entry. The keys are hashes already, so their low bits pick the slot.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace drvn {

class HashTable {
 public:
  static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

  // Empties the table, with room for `expected` entries without growing.
  void Reset(std::size_t expected) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    if (slots_.size() != size) {
      slots_.assign(size, Slot{});
    } else {
      for (Slot& slot : slots_) slot.value = None;
    }
    used_ = 0;
  }
  // Sets the key's value (None is no value a key can hold).
  void Put(std::uint64_t key, std::uint32_t value) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = SlotOf(key);
    if (slot.value == None) ++used_;
    slot.key = key;
    slot.value = value;
  }
  // The key's value, or None.
  std::uint32_t Get(std::uint64_t key) const {
    if (slots_.empty()) return None;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.value == None || slot.key == key) return slot.value;
    }
  }
  std::size_t Size() const { return used_; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t value = None;
  };
  Slot& SlotOf(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.value == None || slot.key == key) return slot;
    }
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.value != None) Put(slot.key, slot.value);
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace drvn
