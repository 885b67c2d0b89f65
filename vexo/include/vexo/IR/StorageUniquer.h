// StorageUniquer: makes and finds the immutable storage behind types and
// attributes, so that equal parameters give the identical object. Storage is
// allocated in an arena that lives as long as the uniquer (the context's).
//
// A parametric storage class provides:
//   using KeyTy = ...;                         the key (often a std::tuple)
//   bool operator==(const KeyTy &) const;      compares a candidate
//   static Storage *construct(StorageAllocator &, const KeyTy &);
// and optionally `static KeyTy getKey(Args...)` (to build the key from the
// `get` arguments), `static tarn::hash_code hashKey(const KeyTy &)`
// (otherwise the key, or each tuple element in order, is hashed through
// `hash_value`) and `bool needsDestruction() const` (false when the
// destructor of this object has nothing to free, so that it is not run). A mutable storage adds
//   LogicalResult mutate(StorageAllocator &, Args...);
// which runs under the uniquer's lock. One recursive mutex guards all of it;
// with threading disabled no lock is taken.
//
// A lookup hashes the key once and probes the table inline: `get` is a
// template, so the key comparison and the constructor are the caller's own
// code, with no callback in between. Each slot keeps its storage's hash, so
// growing the table never hashes a stored key again.
#ifndef VEXO_IR_STORAGEUNIQUER_H
#define VEXO_IR_STORAGEUNIQUER_H

#include "vexo/IR/TypeID.h"

#include "tarn/ArrayRef.h"
#include "tarn/Hashing.h"
#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/StringRef.h"

#include <cstring>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace vexo {

namespace detail {
struct StorageUniquerImpl;

// Hashes one key part: arrays element by element, anything else through
// its `hash_value`.
template <typename T> tarn::hash_code hashKeyPart(const T &value) {
  using tarn::hash_value;
  return hash_value(value);
}
template <typename T> tarn::hash_code hashKeyPart(const tarn::ArrayRef<T> &values) {
  return tarn::hash_combine_range(values.begin(), values.end());
}
// Hashes a tuple element by element, in order; any other key as one part.
template <typename T> tarn::hash_code hashStorageKey(const T &key) { return hashKeyPart(key); }
template <typename... Ts> tarn::hash_code hashStorageKey(const std::tuple<Ts...> &key) {
  return std::apply([](const auto &...parts) { return tarn::hash_combine(hashKeyPart(parts)...); }, key);
}
} // namespace detail

class StorageUniquer {
public:
  // The arena. Everything allocated here lives until the uniquer dies.
  class StorageAllocator {
  public:
    void *allocate(size_t size, size_t alignment);
    template <typename T> T *allocate() { return static_cast<T *>(allocate(sizeof(T), alignof(T))); }

    // Copies the elements into the arena (aligned to at least 8 bytes for
    // 8-byte elements, to the element's own alignment otherwise).
    template <typename T> tarn::ArrayRef<T> copyInto(tarn::ArrayRef<T> elements) {
      static_assert(std::is_trivially_copyable_v<T> || std::is_trivially_destructible_v<T>,
                    "arena arrays are never destroyed");
      if (elements.empty())
        return tarn::ArrayRef<T>();
      T *result = static_cast<T *>(allocate(elements.size() * sizeof(T), alignof(T)));
      std::uninitialized_copy(elements.begin(), elements.end(), result);
      return tarn::ArrayRef<T>(result, elements.size());
    }
    // Copies the bytes with a trailing NUL outside the returned length.
    tarn::StringRef copyInto(tarn::StringRef text);

    // Runs `destroy(object)` when the arena dies (for storage that owns heap
    // memory of its own).
    void registerDestructor(void *object, void (*destroy)(void *));

  private:
    friend class StorageUniquer;
    friend struct detail::StorageUniquerImpl;
    explicit StorageAllocator(detail::StorageUniquerImpl &initImpl) : impl(initImpl) {}
    detail::StorageUniquerImpl &impl;
  };

  // The base of every uniqued storage.
  class BaseStorage {};

  StorageUniquer();
  ~StorageUniquer();
  StorageUniquer(const StorageUniquer &) = delete;
  StorageUniquer &operator=(const StorageUniquer &) = delete;

  // Registration is optional for parametric storage (the first `get` does it).
  template <typename Storage> void registerParametricStorageType(TypeID) {}
  // A singleton is made at once and initialised by `initFn`.
  template <typename Storage>
  void registerSingletonStorageType(TypeID id, tarn::function_ref<void(Storage *)> initFn = {}) {
    auto ctor = [&](StorageAllocator &allocator) -> BaseStorage * {
      Storage *storage = new (allocator.allocate<Storage>()) Storage();
      registerDestructorIfNeeded(allocator, storage);
      if (initFn)
        initFn(storage);
      return storage;
    };
    registerSingletonImpl(id, ctor);
  }

  // The unique storage for the key built from `args`; `initFn(storage)`
  // runs once on a storage just made, before any other thread can find it
  // (an empty `function_ref` is not called).
  template <typename Storage, typename InitFn, typename... Args>
  Storage *get(InitFn &&initFn, TypeID id, Args &&...args) {
    auto key = getKey<Storage>(std::forward<Args>(args)...);
    unsigned hash = unsigned(size_t(hashKey<Storage>(key)));
    ScopedLock lock(*this);
    size_t mask = table.size() - 1;
    for (size_t slot = hash & mask; table[slot].storage; slot = (slot + 1) & mask) {
      const Entry &entry = table[slot];
      if (entry.hash == hash && entry.id == id && static_cast<const Storage &>(*entry.storage) == key)
        return static_cast<Storage *>(entry.storage);
    }
    StorageAllocator &allocator = getAllocator();
    Storage *storage = Storage::construct(allocator, key);
    registerDestructorIfNeeded(allocator, storage);
    if constexpr (requires { initFn.operator bool(); }) {
      if (initFn)
        initFn(storage);
    } else {
      initFn(storage);
    }
    insertParametric(storage, id, hash);
    return storage;
  }

  // The singleton storage of `id`.
  template <typename Storage> Storage *get(TypeID id) { return static_cast<Storage *>(getSingletonImpl(id)); }

  // Changes a mutable storage under the lock.
  template <typename Storage, typename... Args>
  tarn::LogicalResult mutate(TypeID, Storage *storage, Args &&...args) {
    tarn::LogicalResult result = tarn::success();
    auto mutateFn = [&](StorageAllocator &allocator) {
      result = storage->mutate(allocator, std::forward<Args>(args)...);
    };
    mutateImpl(mutateFn);
    return result;
  }

  // Runs `fn` under the uniquer's lock (dialect loading shares it).
  void runLocked(tarn::function_ref<void()> fn);

  // How many times a mutable storage has been changed (an identified type
  // given its body, say): a storage that never was is what its key says.
  size_t getNumMutations();
  // The bytes that the arena has taken from the heap.
  size_t getArenaSize();
  // Turns locking off for single-threaded use. Not to be called while
  // another thread uses the uniquer.
  void disableMultithreading(bool disable = true);
  bool isLocking() const { return locking; }

  // Holds the uniquer's lock for a scope, or nothing when threading is
  // disabled: the check is inline, so a single-threaded lookup pays a test
  // and a branch. It unlocks what it locked even if threading is switched
  // off meanwhile. Recursive, as `runLocked` is.
  class ScopedLock {
  public:
    explicit ScopedLock(StorageUniquer &uniquer) : held(uniquer.locking ? &uniquer : nullptr) {
      if (held)
        held->lock();
    }
    ~ScopedLock() {
      if (held)
        held->unlock();
    }
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;

  private:
    StorageUniquer *held;
  };
  // Makes room in the table for `additional` more storages at once, for a
  // caller that knows how many it is about to make.
  void reserve(size_t additional);

  StorageAllocator &getAllocator();

private:
  template <typename Storage, typename... Args> static auto getKey(Args &&...args) {
    if constexpr (requires { Storage::getKey(std::forward<Args>(args)...); })
      return Storage::getKey(std::forward<Args>(args)...);
    else
      return typename Storage::KeyTy(std::forward<Args>(args)...);
  }
  template <typename Storage, typename KeyT> static tarn::hash_code hashKey(const KeyT &key) {
    if constexpr (requires { Storage::hashKey(key); })
      return Storage::hashKey(key);
    else
      return detail::hashStorageKey(key);
  }
  // A storage whose destructor frees nothing in some states says so with
  // `bool needsDestruction() const` (an integer of one word, say): only the
  // others get a destructor entry in the arena.
  template <typename Storage> static void registerDestructorIfNeeded(StorageAllocator &allocator, Storage *s) {
    if constexpr (!std::is_trivially_destructible_v<Storage>) {
      if constexpr (requires { s->needsDestruction(); })
        if (!s->needsDestruction())
          return;
      allocator.registerDestructor(s, [](void *p) { static_cast<Storage *>(p)->~Storage(); });
    }
  }

  // The parametric table: open-addressed, a power of two of slots, grown at
  // seven tenths full.
  struct Entry {
    BaseStorage *storage = nullptr;
    TypeID id;
    unsigned hash = 0;
  };
  // Files a storage just made (the constructor may have re-entered the
  // uniquer and grown the table, so a free slot is found anew).
  void insertParametric(BaseStorage *storage, TypeID id, unsigned hash);
  void growTableTo(size_t size);
  void lock();
  void unlock();

  void registerSingletonImpl(TypeID id, tarn::function_ref<BaseStorage *(StorageAllocator &)> ctor);
  BaseStorage *getSingletonImpl(TypeID id);
  void mutateImpl(tarn::function_ref<void(StorageAllocator &)> fn);

  std::unique_ptr<detail::StorageUniquerImpl> impl;
  std::vector<Entry> table = std::vector<Entry>(1024);
  size_t tableCount = 0;
  bool locking = true;
};

} // namespace vexo

#endif
