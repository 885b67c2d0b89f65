// Open addressing with linear probing over a power-of-two array of slots
// that keep (part of) their key's hash, as the IR's hand-sized tables do
// (the uniquer's, the readers' name tables, the printer's name set): a slot
// knows its home position without reading its key, so growing reads no keys.
// The lookups stay with each table (each compares its own keys); these are
// the parts every such table does alike.
#ifndef TARN_LINEARPROBING_H
#define TARN_LINEARPROBING_H

#include <cstddef>
#include <vector>

namespace tarn {

/// The first free slot of `slots` from `home` on. `isUsed(slot)` tells a
/// used slot; the table must have a free one.
template <typename Slot, typename IsUsed>
size_t firstFreeSlot(const std::vector<Slot> &slots, size_t home, IsUsed isUsed) {
  size_t mask = slots.size() - 1;
  size_t position = home & mask;
  while (isUsed(slots[position]))
    position = (position + 1) & mask;
  return position;
}

/// Moves the used slots of `slots` into `size` fresh ones (a power of two
/// above their count), each to the first free slot from `home(slot)`. The
/// keys are distinct, so none is compared.
template <typename Slot, typename IsUsed, typename Home>
void rehashSlots(std::vector<Slot> &slots, size_t size, IsUsed isUsed, Home home) {
  std::vector<Slot> old(size);
  old.swap(slots);
  for (const Slot &slot : old)
    if (isUsed(slot))
      slots[firstFreeSlot(slots, home(slot), isUsed)] = slot;
}

} // namespace tarn

#endif // TARN_LINEARPROBING_H
