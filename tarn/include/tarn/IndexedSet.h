// IndexedSet<T>: distinct keys numbered 0, 1, 2, ... in the order they were
// inserted, and the number of a key found again. For numbering what a
// writer meets (values, entries) where a map from key to number would also
// store the number: here the keys sit in one vector in their numbering
// order, and the hash table holds only 32-bit positions into it. The table
// is sized to its keys, not to a power of two (a key's hash is mixed and
// scaled to the table's size), so a table of N keys takes 8N bytes of keys
// and at most about 5.3N bytes of slots once reserved for N.
// Keys numbered unindexed (see pushUnindexed) take no room in the table
// until `indexAll`. Keys are hashed and compared through DenseMapInfo<T>;
// no key is ever removed.
#ifndef TARN_INDEXEDSET_H
#define TARN_INDEXEDSET_H

#include "tarn/ArrayRef.h"
#include "tarn/DenseMapInfo.h"
#include "tarn/ErrorHandling.h"

#include <algorithm>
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

  /// Room for `count` keys, of which the table is to hold only those not
  /// pushed unindexed: it is left to grow with them.
  void reserveUnindexed(size_t count) { keys.reserve(count); }

  /// Starts over with `distinct` as the keys, numbered in their order. The
  /// keys must be distinct; their vector is taken over, not copied.
  void assign(std::vector<T> &&distinct) {
    keys = std::move(distinct);
    laterIndexed.clear();
    indexedPrefix = keys.size();
    rehash(slotsFor(keys.size()));
  }

  /// The number of `key`, and whether it was inserted now (given the next
  /// number) rather than found.
  std::pair<uint32_t, bool> insert(const T &key) {
    makeRoomForOneMore();
    size_t position = findSlot(key);
    if (slots[position] != kEmpty)
      return {slots[position] - 1, false};
    return {add(key, position), true};
  }

  /// Inserts `key`, which the caller knows is not in the set, and gives its
  /// number: the keys met on the way to a free slot are not compared with it
  /// (for a caller that can tell a new key without looking).
  uint32_t insertNew(const T &key) {
    makeRoomForOneMore();
    return add(key, findFreeSlot(key));
  }

  /// Numbers `key`, which the caller knows is not in the set, without
  /// entering it in the table: `find` and `insert` do not see it until
  /// `indexAll` has run (the table grows without it). For a caller that can
  /// tell new keys apart and may never look them up again.
  uint32_t pushUnindexed(const T &key) {
    if (keys.size() >= UINT32_MAX)
      report_fatal_error("IndexedSet: more than 2^32 - 1 keys");
    keys.push_back(key);
    return uint32_t(keys.size() - 1);
  }

  /// Enters every key in the table, those pushed unindexed included.
  void indexAll() {
    laterIndexed.clear();
    indexedPrefix = keys.size();
    rehash(std::max(slots.size(), slotsFor(keys.size())));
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
  /// The slots of the table (what it takes, 4 bytes each).
  size_t getNumSlots() const { return slots.size(); }
  bool empty() const { return keys.empty(); }
  /// The keys in the order of their numbers.
  ArrayRef<T> getKeys() const { return keys; }

private:
  // A slot holds the number of its key plus one; 0 is a free slot.
  static constexpr uint32_t kEmpty = 0;

  // At most three quarters of the slots are used, and one is always free.
  static size_t slotsFor(size_t count) { return count == 0 ? 0 : count + count / 3 + 1; }

  // The hash spread over 64 bits, then scaled to a slot: the high bits of
  // the product pick it, so every slot is a home whatever the table's size.
  size_t home(const T &key) const {
    uint64_t mixed = uint64_t(Info::getHashValue(key)) * 0x9E3779B97F4A7C15ull;
    return size_t((static_cast<unsigned __int128>(mixed) * slots.size()) >> 64);
  }

  // Growing doubles the room, so that inserting stays linear.
  void makeRoomForOneMore() {
    size_t indexed = indexedPrefix + laterIndexed.size();
    if (slotsFor(indexed + 1) > slots.size())
      rehash(slotsFor(2 * indexed + 1));
  }

  // Numbers `key` in the free slot at `position`.
  uint32_t add(const T &key, size_t position) {
    if (keys.size() >= UINT32_MAX)
      report_fatal_error("IndexedSet: more than 2^32 - 1 keys");
    uint32_t index = uint32_t(keys.size());
    keys.push_back(key);
    if (indexedPrefix == index)
      ++indexedPrefix;
    else
      laterIndexed.push_back(index);
    slots[position] = index + 1;
    return index;
  }

  // The first free slot from the home of `key` on.
  size_t findFreeSlot(const T &key) const {
    size_t size = slots.size();
    for (size_t position = home(key);;) {
      if (slots[position] == kEmpty)
        return position;
      if (++position == size)
        position = 0;
    }
  }

  // The slot of `key`, or the free slot where it would go.
  size_t findSlot(const T &key) const {
    size_t size = slots.size();
    for (size_t position = home(key);;) {
      uint32_t slot = slots[position];
      if (slot == kEmpty || Info::isEqual(keys[slot - 1], key))
        return position;
      if (++position == size)
        position = 0;
    }
  }

  // Places every key of the table anew in `size` slots. The old slots are
  // freed first: the keys themselves say where each number goes.
  void rehash(size_t size) {
    std::vector<uint32_t>().swap(slots);
    slots.resize(size, kEmpty);
    for (size_t index = 0; index < indexedPrefix; ++index)
      slots[findSlot(keys[index])] = uint32_t(index + 1);
    for (uint32_t index : laterIndexed)
      slots[findSlot(keys[index])] = index + 1;
  }

  std::vector<T> keys;
  std::vector<uint32_t> slots;
  // The keys in the table: the first `indexedPrefix`, and those after the
  // first key pushed unindexed that were inserted (few, where unindexed
  // keys are what most of the keys are).
  size_t indexedPrefix = 0;
  std::vector<uint32_t> laterIndexed;
};

} // namespace tarn

#endif // TARN_INDEXEDSET_H
