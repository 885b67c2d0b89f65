// The storage uniquer: one arena, one open-addressing table of parametric
// storage keyed by (TypeID, hash) (probed inline by `get`, grown here), and
// the singletons, all under one recursive mutex (dialect loading takes it
// too and may re-enter).
#include "vexo/IR/StorageUniquer.h"

#include "tarn/ErrorHandling.h"
#include "tarn/LinearProbing.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

using namespace vexo;

namespace vexo::detail {
struct StorageUniquerImpl {
  struct TypeIDHash {
    size_t operator()(TypeID id) const { return std::hash<const void *>()(id.getAsOpaquePointer()); }
  };

  std::recursive_mutex mutex;

  // Arena.
  std::vector<void *> chunks;
  char *current = nullptr;
  char *end = nullptr;
  // Chunks double from 4 KiB to 128 KiB (256 KiB in all, more than a real
  // shader's types and attributes take), then are of 2 MiB,
  // each one huge page: a large input spends one page fault per 2 MiB
  // instead of one per 4 KiB of its 1.75 MiB of chunks in between.
  static constexpr size_t kLargeChunkSize = 2 << 20;
  static constexpr size_t kLastSmallChunkSize = 128 << 10;
  size_t nextChunkSize = 4096;
  size_t arenaSize = 0;
  size_t numMutations = 0;
  std::vector<std::pair<void *, void (*)(void *)>> destructors;

  std::unordered_map<TypeID, StorageUniquer::BaseStorage *, TypeIDHash> singletons;

  StorageUniquer::StorageAllocator allocator{*this};

  ~StorageUniquerImpl() {
    for (auto it = destructors.rbegin(); it != destructors.rend(); ++it)
      it->second(it->first);
    for (void *chunk : chunks)
      std::free(chunk);
  }

  void *allocate(size_t size, size_t alignment) {
    auto aligned = [&](char *p) {
      return reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(p) + alignment - 1) & ~(uintptr_t(alignment) - 1));
    };
    char *start = current ? aligned(current) : nullptr;
    if (!start || start + size > end) {
      size_t chunkSize = std::max(nextChunkSize, size + alignment);
      nextChunkSize = nextChunkSize < kLastSmallChunkSize ? nextChunkSize * 2 : kLargeChunkSize;
      // Chunks of the largest size are aligned for the kernel to back them
      // with huge pages (a hint; without them nothing changes).
      bool large = chunkSize == kLargeChunkSize;
      char *chunk = static_cast<char *>(large ? std::aligned_alloc(kLargeChunkSize, kLargeChunkSize)
                                              : std::malloc(chunkSize));
      if (!chunk)
        tarn::report_fatal_error("out of memory in the storage arena");
#ifdef MADV_HUGEPAGE
      if (large)
        (void)::madvise(chunk, kLargeChunkSize, MADV_HUGEPAGE);
#endif
      chunks.push_back(chunk);
      arenaSize += chunkSize;
      current = chunk;
      end = chunk + chunkSize;
      start = aligned(current);
    }
    current = start + size;
    return start;
  }
};
} // namespace vexo::detail

void *StorageUniquer::StorageAllocator::allocate(size_t size, size_t alignment) {
  return impl.allocate(size, alignment);
}

tarn::StringRef StorageUniquer::StorageAllocator::copyInto(tarn::StringRef text) {
  char *result = static_cast<char *>(allocate(text.size() + 1, 1));
  if (!text.empty())
    std::memcpy(result, text.data(), text.size());
  result[text.size()] = '\0';
  return tarn::StringRef(result, text.size());
}

void StorageUniquer::StorageAllocator::registerDestructor(void *object, void (*destroy)(void *)) {
  impl.destructors.emplace_back(object, destroy);
}

StorageUniquer::StorageUniquer() : impl(std::make_unique<detail::StorageUniquerImpl>()) {}
StorageUniquer::~StorageUniquer() = default;

void StorageUniquer::lock() { impl->mutex.lock(); }
void StorageUniquer::unlock() { impl->mutex.unlock(); }

// A slot of the parametric table holds a storage or nothing.
constexpr auto isUsed = [](const auto &entry) { return entry.storage != nullptr; };

void StorageUniquer::insertParametric(BaseStorage *storage, TypeID id, unsigned hash) {
  if ((tableCount + 1) * 10 > table.size() * 7)
    growTableTo(table.size() * 2);
  table[tarn::firstFreeSlot(table, hash, isUsed)] = {storage, id, hash};
  ++tableCount;
}

// Rehashes into `size` slots (a power of two above the count) from the
// hashes the slots keep.
void StorageUniquer::growTableTo(size_t size) {
  tarn::rehashSlots(table, size, isUsed, [](const Entry &entry) { return size_t(entry.hash); });
}

void StorageUniquer::registerSingletonImpl(TypeID id, tarn::function_ref<BaseStorage *(StorageAllocator &)> ctor) {
  ScopedLock lock(*this);
  if (impl->singletons.count(id))
    return;
  impl->singletons[id] = ctor(impl->allocator);
}

StorageUniquer::BaseStorage *StorageUniquer::getSingletonImpl(TypeID id) {
  ScopedLock lock(*this);
  auto it = impl->singletons.find(id);
  if (it == impl->singletons.end())
    tarn::report_fatal_error("a singleton type or attribute was used before its dialect registered it");
  return it->second;
}

void StorageUniquer::mutateImpl(tarn::function_ref<void(StorageAllocator &)> fn) {
  ScopedLock lock(*this);
  ++impl->numMutations;
  fn(impl->allocator);
}

size_t StorageUniquer::getNumMutations() {
  ScopedLock lock(*this);
  return impl->numMutations;
}

size_t StorageUniquer::getArenaSize() {
  ScopedLock lock(*this);
  return impl->arenaSize;
}

void StorageUniquer::runLocked(tarn::function_ref<void()> fn) {
  ScopedLock lock(*this);
  fn();
}

void StorageUniquer::reserve(size_t additional) {
  ScopedLock lock(*this);
  size_t size = table.size();
  while ((tableCount + additional) * 10 > size * 7)
    size *= 2;
  if (size != table.size())
    growTableTo(size);
}

void StorageUniquer::disableMultithreading(bool disable) { locking = !disable; }

StorageUniquer::StorageAllocator &StorageUniquer::getAllocator() { return impl->allocator; }
