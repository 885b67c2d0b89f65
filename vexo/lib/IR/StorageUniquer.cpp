// The storage uniquer: one arena, one open-addressing table of parametric
// storage keyed by (TypeID, hash), and the singletons, all under one
// recursive mutex (dialect loading takes it too and may re-enter).
#include "vexo/IR/StorageUniquer.h"

#include "tarn/ErrorHandling.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

using namespace vexo;

namespace vexo::detail {
struct StorageUniquerImpl {
  struct Entry {
    StorageUniquer::BaseStorage *storage = nullptr;
    TypeID id;
    unsigned hash = 0;
  };
  struct TypeIDHash {
    size_t operator()(TypeID id) const { return std::hash<const void *>()(id.getAsOpaquePointer()); }
  };

  std::recursive_mutex mutex;
  bool threadingDisabled = false;

  // Arena.
  std::vector<void *> chunks;
  char *current = nullptr;
  char *end = nullptr;
  static constexpr size_t kLargeChunkSize = 2 << 20;
  size_t nextChunkSize = 4096;
  std::vector<std::pair<void *, void (*)(void *)>> destructors;

  // Parametric storage.
  std::vector<Entry> table = std::vector<Entry>(1024);
  size_t count = 0;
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
      nextChunkSize = std::min<size_t>(nextChunkSize * 2, kLargeChunkSize);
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
      current = chunk;
      end = chunk + chunkSize;
      start = aligned(current);
    }
    current = start + size;
    return start;
  }

  size_t mask() const { return table.size() - 1; }

  void grow() { growTo(table.size() * 2); }
  // Rehashes into `size` slots (a power of two above the count).
  void growTo(size_t size) {
    std::vector<Entry> old(size);
    old.swap(table);
    for (const Entry &entry : old) {
      if (!entry.storage)
        continue;
      size_t slot = entry.hash & mask();
      while (table[slot].storage)
        slot = (slot + 1) & mask();
      table[slot] = entry;
    }
  }
};
} // namespace vexo::detail

namespace {
// Locks unless threading is disabled.
class MaybeLock {
public:
  explicit MaybeLock(detail::StorageUniquerImpl &impl) : impl(impl) {
    if (!impl.threadingDisabled)
      impl.mutex.lock();
  }
  ~MaybeLock() {
    if (!impl.threadingDisabled)
      impl.mutex.unlock();
  }

private:
  detail::StorageUniquerImpl &impl;
};
} // namespace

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

StorageUniquer::BaseStorage *
StorageUniquer::getParametricImpl(TypeID id, unsigned hash, tarn::function_ref<bool(const BaseStorage *)> isEqual,
                                  tarn::function_ref<BaseStorage *(StorageAllocator &)> ctor) {
  MaybeLock lock(*impl);
  size_t slot = hash & impl->mask();
  while (BaseStorage *storage = impl->table[slot].storage) {
    const detail::StorageUniquerImpl::Entry &entry = impl->table[slot];
    if (entry.hash == hash && entry.id == id && isEqual(storage))
      return storage;
    slot = (slot + 1) & impl->mask();
  }
  BaseStorage *storage = ctor(impl->allocator);
  // The constructor may have re-entered the uniquer: find a free slot anew.
  if ((impl->count + 1) * 10 > impl->table.size() * 7)
    impl->grow();
  slot = hash & impl->mask();
  while (impl->table[slot].storage)
    slot = (slot + 1) & impl->mask();
  impl->table[slot] = {storage, id, hash};
  ++impl->count;
  return storage;
}

void StorageUniquer::registerSingletonImpl(TypeID id, tarn::function_ref<BaseStorage *(StorageAllocator &)> ctor) {
  MaybeLock lock(*impl);
  if (impl->singletons.count(id))
    return;
  impl->singletons[id] = ctor(impl->allocator);
}

StorageUniquer::BaseStorage *StorageUniquer::getSingletonImpl(TypeID id) {
  MaybeLock lock(*impl);
  auto it = impl->singletons.find(id);
  if (it == impl->singletons.end())
    tarn::report_fatal_error("a singleton type or attribute was used before its dialect registered it");
  return it->second;
}

void StorageUniquer::mutateImpl(tarn::function_ref<void(StorageAllocator &)> fn) {
  MaybeLock lock(*impl);
  fn(impl->allocator);
}

void StorageUniquer::runLocked(tarn::function_ref<void()> fn) {
  MaybeLock lock(*impl);
  fn();
}

void StorageUniquer::reserve(size_t additional) {
  MaybeLock lock(*impl);
  size_t size = impl->table.size();
  while ((impl->count + additional) * 10 > size * 7)
    size *= 2;
  if (size != impl->table.size())
    impl->growTo(size);
}

void StorageUniquer::disableMultithreading(bool disable) { impl->threadingDisabled = disable; }

StorageUniquer::StorageAllocator &StorageUniquer::getAllocator() { return impl->allocator; }
