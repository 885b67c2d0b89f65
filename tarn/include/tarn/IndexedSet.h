// IndexedSet<T>: distinct keys numbered 0, 1, 2, ... in the order they were
// inserted, and the number of a key found again. For numbering what a
// writer meets (values, entries) where a map from key to number would also
// store the number: here the keys sit in one vector in their numbering
// order, and the hash table holds only 32-bit positions into it, so a table
// of N keys takes about 8N bytes of keys and 4 to 8N bytes of slots.
// Keys are hashed and compared through DenseMapInfo<T>; no key is ever
// removed.
#ifndef TARN_INDEXEDSET_H
#define TARN_INDEXEDSET_H

#include "tarn/ArrayRef.h"
#include "tarn/DenseMapInfo.h"
#include "tarn/ErrorHandling.h"
#include "tarn/LinearProbing.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarn {

template <typename T, typename Info = DenseMapInfo<T>> class IndexedSet {
public:
  /// Room for `count` keys without growing.
  void reserve(size_t count) {
    keys.reserve(count);
    size_t needed = slotsFor(count);
    if (needed > slots.size())
      rehash(needed);
  }

  /// The number of `key`, and whether it was inserted now (given the next
  /// number) rather than found.
  std::pair<uint32_t, bool> insert(const T &key) {
    if (slotsFor(keys.size() + 1) > slots.size())
      rehash(slotsFor(keys.size() + 1));
    size_t position = findSlot(key);
    if (slots[position] != kEmpty)
      return {slots[position] - 1, false};
    if (keys.size() >= UINT32_MAX)
      report_fatal_error("IndexedSet: more than 2^32 - 1 keys");
    keys.push_back(key);
    slots[position] = uint32_t(keys.size());
    return {uint32_t(keys.size() - 1), true};
  }

  /// The number of `key`, if it was inserted.
  std::optional<uint32_t> find(const T &key) const {
    if (slots.empty())
      return std::nullopt;
    uint32_t slot = slots[findSlot(key)];
    if (slot == kEmpty)
      return std::nullopt;
    return slot - 1;
  }

  size_t size() const { return keys.size(); }
  bool empty() const { return keys.empty(); }
  /// The keys in the order of their numbers.
  ArrayRef<T> getKeys() const { return keys; }

private:
  // A slot holds the number of its key plus one; 0 is a free slot.
  static constexpr uint32_t kEmpty = 0;

  // At most three quarters of the slots are used.
  static size_t slotsFor(size_t count) { return count == 0 ? 0 : std::bit_ceil(count * 4 / 3 + 1); }

  size_t home(const T &key) const { return size_t(Info::getHashValue(key)) & (slots.size() - 1); }

  // The slot of `key`, or the free slot where it would go.
  size_t findSlot(const T &key) const {
    size_t mask = slots.size() - 1;
    for (size_t position = home(key);; position = (position + 1) & mask) {
      uint32_t slot = slots[position];
      if (slot == kEmpty || Info::isEqual(keys[slot - 1], key))
        return position;
    }
  }

  void rehash(size_t size) {
    rehashSlots(
        slots, size, [](uint32_t slot) { return slot != kEmpty; },
        [&](uint32_t slot) { return home(keys[slot - 1]); });
  }

  std::vector<T> keys;
  std::vector<uint32_t> slots;
};

} // namespace tarn

#endif // TARN_INDEXEDSET_H
