// DenseMap and SmallDenseMap: hash maps with open addressing and quadratic
// probing, keys and values stored inline in one power-of-two bucket array.
// Every bucket holds a key: a live one, the empty key or the tombstone key
// (DenseMapInfo.h), so those two values may never be inserted. Insertion and
// erasure invalidate iterators and references; `m[a] = m[b]` may therefore
// read a moved bucket, so look up into a local first.
#ifndef TARN_DENSEMAP_H
#define TARN_DENSEMAP_H

#include "tarn/DenseMapInfo.h"
#include "tarn/ErrorHandling.h"
#include "tarn/MemAlloc.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace tarn {

namespace detail {

// How a map bucket stores its key and value.
template <typename K, typename V> struct DenseMapBucketTraits {
  using Bucket = std::pair<K, V>;
  using Reference = Bucket &;
  using ConstReference = const Bucket &;
  static K &key(Bucket &b) { return b.first; }
  static const K &key(const Bucket &b) { return b.first; }
  template <typename... Args> static void constructValue(Bucket &b, Args &&...args) {
    ::new ((void *)&b.second) V(std::forward<Args>(args)...);
  }
  static void destroyValue(Bucket &b) { b.second.~V(); }
};

// A set bucket is the key alone.
template <typename K> struct DenseSetBucketTraits {
  using Bucket = K;
  using Reference = const K &;
  using ConstReference = const K &;
  static K &key(Bucket &b) { return b; }
  static const K &key(const Bucket &b) { return b; }
  template <typename... Args> static void constructValue(Bucket &, Args &&...) {}
  static void destroyValue(Bucket &) {}
};

template <typename Bucket, unsigned N> struct InlineBuckets {
  Bucket *get() { return reinterpret_cast<Bucket *>(storage); }
  alignas(Bucket) char storage[N * sizeof(Bucket)];
};
template <typename Bucket> struct InlineBuckets<Bucket, 0> {
  Bucket *get() { return nullptr; }
};

// The bucket count for a small table that holds `entries` keys without
// growing.
constexpr unsigned inlineBucketsFor(unsigned entries) {
  if (entries == 0)
    return 0;
  unsigned buckets = 1;
  while (buckets * 3 <= entries * 4)
    buckets *= 2;
  return buckets;
}

// The table shared by the maps and sets. With InlineN > 0 it starts in a
// buffer of InlineN buckets inside the object and moves to the heap when it
// outgrows it; otherwise it allocates on the first insertion.
template <typename K, typename Traits, typename KeyInfo, unsigned InlineN> class DenseTable {
protected:
  using Bucket = typename Traits::Bucket;

  template <bool IsConst> class Iterator {
    using BucketPtr = std::conditional_t<IsConst, const Bucket *, Bucket *>;

  public:
    using iterator_category = std::forward_iterator_tag;
    using difference_type = ptrdiff_t;
    using reference = std::conditional_t<IsConst, typename Traits::ConstReference, typename Traits::Reference>;
    using value_type = std::remove_cvref_t<reference>;
    using pointer = std::remove_reference_t<reference> *;

    Iterator() = default;
    Iterator(BucketPtr initPtr, BucketPtr initEnd) : ptr(initPtr), end(initEnd) { skipUnused(); }
    // A mutable iterator converts to a constant one.
    template <bool WasConst, typename = std::enable_if_t<IsConst && !WasConst>>
    Iterator(const Iterator<WasConst> &other) : ptr(other.ptr), end(other.end) {}

    reference operator*() const { return *ptr; }
    pointer operator->() const { return &*ptr; }
    Iterator &operator++() {
      ++ptr;
      skipUnused();
      return *this;
    }
    Iterator operator++(int) {
      Iterator copy = *this;
      ++*this;
      return copy;
    }
    friend bool operator==(const Iterator &a, const Iterator &b) { return a.ptr == b.ptr; }
    friend bool operator!=(const Iterator &a, const Iterator &b) { return a.ptr != b.ptr; }

  private:
    template <typename, typename, typename, unsigned> friend class DenseTable;
    template <bool> friend class Iterator;
    void skipUnused() {
      const K empty = KeyInfo::getEmptyKey(), tombstone = KeyInfo::getTombstoneKey();
      while (ptr != end && (KeyInfo::isEqual(Traits::key(*ptr), empty) ||
                            KeyInfo::isEqual(Traits::key(*ptr), tombstone)))
        ++ptr;
    }
    BucketPtr ptr = nullptr, end = nullptr;
  };

public:
  using key_type = K;
  using size_type = size_t;
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  DenseTable() { initStorage(InlineN); }
  DenseTable(const DenseTable &other) { copyFrom(other); }
  DenseTable(DenseTable &&other) noexcept { moveFrom(other); }
  DenseTable &operator=(const DenseTable &other) {
    if (this != &other) {
      release();
      copyFrom(other);
    }
    return *this;
  }
  DenseTable &operator=(DenseTable &&other) noexcept {
    if (this != &other) {
      release();
      moveFrom(other);
    }
    return *this;
  }
  ~DenseTable() { release(); }

  size_t size() const { return numEntries; }
  bool empty() const { return numEntries == 0; }
  size_t getNumBuckets() const { return numBuckets; }
  size_t getMemorySize() const { return numBuckets * sizeof(Bucket); }

  iterator begin() { return iterator(buckets, buckets + numBuckets); }
  iterator end() { return iterator(buckets + numBuckets, buckets + numBuckets); }
  const_iterator begin() const { return const_iterator(buckets, buckets + numBuckets); }
  const_iterator end() const { return const_iterator(buckets + numBuckets, buckets + numBuckets); }

  iterator find(const K &key) { return find_as(key); }
  const_iterator find(const K &key) const { return find_as(key); }
  // Finds by a key of another type, which KeyInfo hashes and compares to K
  // (`getHashValue(const L&)`, `isEqual(const L&, const K&)`); it sees only
  // live keys, never the reserved ones.
  template <typename L> iterator find_as(const L &key) {
    Bucket *b = findBucket(key);
    return b ? iterator(b, buckets + numBuckets) : end();
  }
  template <typename L> const_iterator find_as(const L &key) const {
    Bucket *b = const_cast<DenseTable *>(this)->findBucket(key);
    return b ? const_iterator(b, buckets + numBuckets) : end();
  }
  size_t count(const K &key) const { return findBucket(key) ? 1 : 0; }
  bool contains(const K &key) const { return findBucket(key) != nullptr; }

  bool erase(const K &key) {
    Bucket *b = findBucket(key);
    if (!b)
      return false;
    eraseBucket(*b);
    return true;
  }
  void erase(const_iterator it) {
    assert(it.ptr >= buckets && it.ptr < buckets + numBuckets && "erase of an iterator of another table");
    eraseBucket(*const_cast<Bucket *>(it.ptr));
  }

  // Makes room for `entries` keys without further growth.
  void reserve(size_t entries) {
    size_t needed = entries == 0 ? 0 : std::bit_ceil(entries * 4 / 3 + 1);
    if (needed > numBuckets)
      rehash(needed);
  }

  void clear() {
    if (numEntries == 0 && numTombstones == 0)
      return;
    // A table much larger than what it held shrinks, so that clearing it
    // again costs what it held, not its peak size.
    size_t fitting = chooseBucketCount(std::bit_ceil(numEntries * 2 + 1));
    if (numBuckets > 64 && fitting < numBuckets) {
      release();
      initStorage(fitting);
      return;
    }
    const K empty = KeyInfo::getEmptyKey();
    for (Bucket *b = buckets, *e = buckets + numBuckets; b != e; ++b) {
      if (isLive(*b))
        Traits::destroyValue(*b);
      Traits::key(*b) = empty;
    }
    numEntries = 0;
    numTombstones = 0;
  }

  void swap(DenseTable &other) {
    DenseTable moved(std::move(other));
    other = std::move(*this);
    *this = std::move(moved);
  }

protected:
  // Inserts `key` with a value made from `args` unless it is present.
  template <typename... Args> std::pair<iterator, bool> emplaceKey(const K &key, Args &&...args) {
    Bucket *b;
    if (lookupBucketFor(key, b))
      return {iterator(b, buckets + numBuckets), false};
    b = claimBucket(b, key);
    Traits::constructValue(*b, std::forward<Args>(args)...);
    return {iterator(b, buckets + numBuckets), true};
  }

  template <typename L> Bucket *findBucket(const L &key) const {
    Bucket *b;
    return const_cast<DenseTable *>(this)->lookupBucketFor(key, b) ? b : nullptr;
  }

private:
  static constexpr size_t minHeapBuckets = 64;

  bool isInline() const { return InlineN > 0 && buckets == const_cast<DenseTable *>(this)->inlineBuffer.get(); }
  static bool isLive(const Bucket &b) {
    const K &key = Traits::key(b);
    return !KeyInfo::isEqual(key, KeyInfo::getEmptyKey()) && !KeyInfo::isEqual(key, KeyInfo::getTombstoneKey());
  }
  static size_t chooseBucketCount(size_t atLeast) {
    if (InlineN > 0 && atLeast <= InlineN)
      return InlineN;
    return std::max(minHeapBuckets, std::bit_ceil(atLeast));
  }

  // Sets up `count` buckets, all empty: the inline buffer when the count is
  // its size, heap buckets otherwise (none for a count of zero).
  void initStorage(size_t count) {
    numEntries = 0;
    numTombstones = 0;
    numBuckets = count;
    if (count == 0)
      buckets = nullptr;
    else if (count == InlineN)
      buckets = inlineBuffer.get();
    else
      buckets = static_cast<Bucket *>(allocate_buffer(count * sizeof(Bucket), alignof(Bucket)));
    const K empty = KeyInfo::getEmptyKey();
    for (size_t i = 0; i < count; ++i)
      ::new ((void *)&Traits::key(buckets[i])) K(empty);
  }

  // Destroys every key and value and frees heap buckets.
  void release() {
    destroyBuckets(buckets, numBuckets);
    if (buckets && !isInline())
      deallocate_buffer(buckets, alignof(Bucket));
    buckets = nullptr;
    numBuckets = 0;
    numEntries = 0;
    numTombstones = 0;
  }
  static void destroyBuckets(Bucket *first, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (isLive(first[i]))
        Traits::destroyValue(first[i]);
      Traits::key(first[i]).~K();
    }
  }

  void copyFrom(const DenseTable &other) {
    initStorage(other.numBuckets);
    for (size_t i = 0; i < numBuckets; ++i) {
      Traits::key(buckets[i]) = Traits::key(other.buckets[i]);
      if (isLive(other.buckets[i]))
        Traits::constructValue(buckets[i], valueOf(other.buckets[i]));
    }
    numEntries = other.numEntries;
    numTombstones = other.numTombstones;
  }
  void moveFrom(DenseTable &other) {
    if (other.numBuckets > 0 && !other.isInline()) {
      buckets = other.buckets;
      numBuckets = other.numBuckets;
      numEntries = other.numEntries;
      numTombstones = other.numTombstones;
      other.initStorage(InlineN);
      return;
    }
    // Inline buckets move one by one, into this object's inline buffer.
    buckets = inlineBuffer.get();
    numBuckets = other.numBuckets;
    numEntries = other.numEntries;
    numTombstones = other.numTombstones;
    for (size_t i = 0; i < numBuckets; ++i)
      relocateBucket(other.buckets[i], buckets[i]);
    other.initStorage(InlineN);
  }
  static decltype(auto) valueOf(Bucket &b) {
    if constexpr (std::is_same_v<Bucket, K>)
      return (b);
    else
      return (b.second);
  }
  static decltype(auto) valueOf(const Bucket &b) {
    if constexpr (std::is_same_v<Bucket, K>)
      return (b);
    else
      return (b.second);
  }

  // Probes for `key`. On a hit `found` is its bucket; on a miss it is where
  // the key would go (the first tombstone passed, else the empty bucket that
  // ended the probe), or null when there are no buckets.
  template <typename L> bool lookupBucketFor(const L &key, Bucket *&found) {
    found = nullptr;
    if (numBuckets == 0)
      return false;
    const K empty = KeyInfo::getEmptyKey(), tombstone = KeyInfo::getTombstoneKey();
    const size_t mask = numBuckets - 1;
    size_t index = size_t(KeyInfo::getHashValue(key)) & mask;
    Bucket *firstTombstone = nullptr;
    for (size_t probe = 1;; ++probe) {
      Bucket *b = buckets + index;
      const K &bucketKey = Traits::key(*b);
      if (KeyInfo::isEqual(bucketKey, empty)) {
        found = firstTombstone ? firstTombstone : b;
        return false;
      }
      if (KeyInfo::isEqual(bucketKey, tombstone)) {
        if (!firstTombstone)
          firstTombstone = b;
      } else if (KeyInfo::isEqual(key, bucketKey)) {
        found = b;
        return true;
      }
      index = (index + probe) & mask;
    }
  }

  // Puts `key` into `b` (from a failed lookup), growing first when the
  // table would be more than three quarters full or have too few empty
  // buckets left.
  Bucket *claimBucket(Bucket *b, const K &key) {
    assert(!KeyInfo::isEqual(key, KeyInfo::getEmptyKey()) && !KeyInfo::isEqual(key, KeyInfo::getTombstoneKey()) &&
           "the empty and tombstone keys cannot be inserted");
    size_t newEntries = numEntries + 1;
    if (newEntries * 4 >= numBuckets * 3 || numBuckets - (newEntries + numTombstones) <= numBuckets / 8) {
      K saved(key); // `key` may live in a bucket that is about to move
      rehash(newEntries * 4 >= numBuckets * 3 ? std::max<size_t>(numBuckets * 2, 1) : numBuckets);
      lookupBucketFor(saved, b);
      return fillBucket(b, std::move(saved));
    }
    return fillBucket(b, key);
  }
  template <typename KeyArg> Bucket *fillBucket(Bucket *b, KeyArg &&key) {
    if (!KeyInfo::isEqual(Traits::key(*b), KeyInfo::getEmptyKey()))
      --numTombstones;
    ++numEntries;
    Traits::key(*b) = std::forward<KeyArg>(key);
    return b;
  }

  // Moves bucket `from`, live or not, into the raw bucket `to` and ends
  // the lifetime of `from`.
  static void relocateBucket(Bucket &from, Bucket &to) {
    bool live = isLive(from);
    ::new ((void *)&Traits::key(to)) K(std::move(Traits::key(from)));
    if (live) {
      Traits::constructValue(to, std::move(valueOf(from)));
      Traits::destroyValue(from);
    }
    Traits::key(from).~K();
  }

  void eraseBucket(Bucket &b) {
    Traits::destroyValue(b);
    Traits::key(b) = KeyInfo::getTombstoneKey();
    --numEntries;
    ++numTombstones;
  }

  // Moves every live entry into a fresh table of at least `atLeast` buckets.
  void rehash(size_t atLeast) {
    Bucket *old = buckets;
    size_t oldCount = numBuckets;
    bool oldIsHeap = old && !isInline();
    if (!oldIsHeap && oldCount > 0) {
      // The inline buffer may be reused: move its entries aside first.
      old = static_cast<Bucket *>(allocate_buffer(oldCount * sizeof(Bucket), alignof(Bucket)));
      for (size_t i = 0; i < oldCount; ++i)
        relocateBucket(buckets[i], old[i]);
    }
    initStorage(chooseBucketCount(atLeast));
    for (size_t i = 0; i < oldCount; ++i) {
      Bucket &from = old[i];
      if (isLive(from)) {
        Bucket *slot;
        bool present = lookupBucketFor(Traits::key(from), slot);
        assert(!present && "a key appears twice");
        (void)present;
        Traits::key(*slot) = std::move(Traits::key(from));
        Traits::constructValue(*slot, std::move(valueOf(from)));
        Traits::destroyValue(from);
        ++numEntries;
      }
      Traits::key(from).~K();
    }
    if (oldCount > 0)
      deallocate_buffer(old, alignof(Bucket));
  }

  Bucket *buckets = nullptr;
  size_t numBuckets = 0;
  size_t numEntries = 0;
  size_t numTombstones = 0;
  [[no_unique_address]] InlineBuckets<Bucket, InlineN> inlineBuffer;
};

template <typename Table> bool tablesHoldSameEntries(const Table &a, const Table &b) {
  if (a.size() != b.size())
    return false;
  for (const auto &entry : a) {
    auto it = b.find(Table::keyOf(entry));
    if (it == b.end() || !Table::sameValue(entry, *it))
      return false;
  }
  return true;
}

template <typename K, typename V, typename KeyInfo, unsigned InlineN>
class DenseMapImpl : public DenseTable<K, DenseMapBucketTraits<K, V>, KeyInfo, InlineN> {
  using Base = DenseTable<K, DenseMapBucketTraits<K, V>, KeyInfo, InlineN>;

public:
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using typename Base::const_iterator;
  using typename Base::iterator;

  DenseMapImpl() = default;
  DenseMapImpl(std::initializer_list<value_type> entries) { insert(entries.begin(), entries.end()); }

  template <typename... Args> std::pair<iterator, bool> try_emplace(const K &key, Args &&...args) {
    return this->emplaceKey(key, std::forward<Args>(args)...);
  }
  std::pair<iterator, bool> insert(const value_type &entry) { return try_emplace(entry.first, entry.second); }
  std::pair<iterator, bool> insert(value_type &&entry) { return try_emplace(entry.first, std::move(entry.second)); }
  template <typename It> void insert(It first, It last) {
    for (; first != last; ++first)
      insert(*first);
  }
  template <typename U> std::pair<iterator, bool> insert_or_assign(const K &key, U &&value) {
    auto result = try_emplace(key, std::forward<U>(value));
    if (!result.second)
      result.first->second = std::forward<U>(value);
    return result;
  }

  V &operator[](const K &key) { return try_emplace(key).first->second; }
  // The value of `key`, or a default-constructed one when it is absent.
  V lookup(const K &key) const {
    auto *b = this->findBucket(key);
    return b ? b->second : V();
  }
  V &at(const K &key) {
    auto *b = this->findBucket(key);
    if (!b)
      report_fatal_error("DenseMap::at: key not present");
    return b->second;
  }
  const V &at(const K &key) const { return const_cast<DenseMapImpl *>(this)->at(key); }

  bool operator==(const DenseMapImpl &other) const { return tablesHoldSameEntries(*this, other); }
  bool operator!=(const DenseMapImpl &other) const { return !(*this == other); }

  static const K &keyOf(const value_type &entry) { return entry.first; }
  static bool sameValue(const value_type &a, const value_type &b) { return a.second == b.second; }
};

template <typename K, typename KeyInfo, unsigned InlineN>
class DenseSetImpl : public DenseTable<K, DenseSetBucketTraits<K>, KeyInfo, InlineN> {
  using Base = DenseTable<K, DenseSetBucketTraits<K>, KeyInfo, InlineN>;

public:
  using value_type = K;
  using typename Base::const_iterator;
  using typename Base::iterator;

  DenseSetImpl() = default;
  DenseSetImpl(std::initializer_list<K> keys) { insert(keys.begin(), keys.end()); }
  template <typename It> DenseSetImpl(It first, It last) { insert(first, last); }

  std::pair<iterator, bool> insert(const K &key) { return this->emplaceKey(key); }
  template <typename It> void insert(It first, It last) {
    for (; first != last; ++first)
      insert(*first);
  }

  bool operator==(const DenseSetImpl &other) const { return tablesHoldSameEntries(*this, other); }
  bool operator!=(const DenseSetImpl &other) const { return !(*this == other); }

  static const K &keyOf(const K &key) { return key; }
  static bool sameValue(const K &, const K &) { return true; }
};

} // namespace detail

template <typename K, typename V, typename KeyInfo = DenseMapInfo<K>>
class DenseMap : public detail::DenseMapImpl<K, V, KeyInfo, 0> {
  using detail::DenseMapImpl<K, V, KeyInfo, 0>::DenseMapImpl;
};

// A DenseMap that holds up to N entries without allocating.
template <typename K, typename V, unsigned N = 4, typename KeyInfo = DenseMapInfo<K>>
class SmallDenseMap : public detail::DenseMapImpl<K, V, KeyInfo, detail::inlineBucketsFor(N)> {
  using detail::DenseMapImpl<K, V, KeyInfo, detail::inlineBucketsFor(N)>::DenseMapImpl;
};

} // namespace tarn

#endif
