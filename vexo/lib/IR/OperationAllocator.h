// The memory of a context's operations. Blocks are carved from chunks
// without a per-block header (64 KiB ones first; once a context holds
// 256 KiB of ops, 2 MiB ones aligned for the kernel to back them with huge
// pages, which spares a page fault per 4 KiB of ops), and a freed block goes on a free list
// of its size (sizes are multiples of 8 bytes), so the next op of that size
// reuses it. Larger blocks come from malloc. The caller passes the block's
// size to `deallocate` (an op knows its own size) and provides the locking.
//
// The context's tables of locations and integers take the chunks of their
// storage from here too, as long-lived blocks (carved from the chunks
// whatever their size): ops and the locations made with them fill the same
// chunks.
//
// Under AddressSanitizer every block is its own malloc block, so erased ops
// are caught when used and leaked ops are reported.
#ifndef VEXO_LIB_IR_OPERATIONALLOCATOR_H
#define VEXO_LIB_IR_OPERATIONALLOCATOR_H

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VEXO_OPERATION_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_OPERATION_POOL 0
#endif
#endif
#ifndef VEXO_OPERATION_POOL
#define VEXO_OPERATION_POOL 1
#endif

namespace vexo::detail {

class OperationAllocator {
public:
  static constexpr size_t kGranule = 8;
  static constexpr size_t kMaxPooledSize = 1024;
  static constexpr size_t kChunkSize = 64 * 1024;
  static constexpr size_t kLargeChunkSize = 2 * 1024 * 1024;
  // Small chunks taken before large ones: 256 KiB of ops, more than a
  // real shader takes, so that a small module stays small while a large
  // one spends few page faults on small pages.
  static constexpr size_t kSmallChunks = 4;

  OperationAllocator() = default;
  OperationAllocator(const OperationAllocator &) = delete;
  OperationAllocator &operator=(const OperationAllocator &) = delete;
  ~OperationAllocator();

  // A block of `size` bytes (a multiple of kGranule), or null when out of
  // memory.
  void *allocate(size_t size) {
    if (!VEXO_OPERATION_POOL || size > kMaxPooledSize)
      return std::malloc(size);
    FreeBlock *&head = freeLists[size / kGranule];
    if (FreeBlock *block = head) {
      head = block->next;
      return block;
    }
    return carve(size);
  }

  void deallocate(void *block, size_t size) {
    if (!VEXO_OPERATION_POOL || size > kMaxPooledSize) {
      std::free(block);
      return;
    }
    release(block, size);
  }

  // A block of `size` bytes (a multiple of kGranule, at most kChunkSize)
  // carved from the chunks like an op's, also when larger than the pooled
  // sizes, for storage that lives as long as the allocator; or null when
  // out of memory. `releaseLongLived` gives it back.
  void *allocateLongLived(size_t size) {
    if (!VEXO_OPERATION_POOL)
      return std::malloc(size);
    return carve(size);
  }
  // A pooled size goes on its free list; a larger block stays in its chunk
  // until the allocator goes.
  void releaseLongLived(void *block, size_t size) {
    if (!VEXO_OPERATION_POOL)
      std::free(block);
    else if (size <= kMaxPooledSize)
      release(block, size);
  }

  // Serialises allocate and deallocate while the context is multithreaded.
  std::mutex mutex;

private:
  struct FreeBlock {
    FreeBlock *next;
  };
  void release(void *block, size_t size) {
    auto *freed = static_cast<FreeBlock *>(block);
    FreeBlock *&head = freeLists[size / kGranule];
    freed->next = head;
    head = freed;
  }
  // The next `size` bytes of the current chunk, or of a new one.
  void *carve(size_t size) {
    if (size_t(end - current) >= size) {
      void *block = current;
      current += size;
      return block;
    }
    return allocateFromNewChunk(size);
  }
  void *allocateFromNewChunk(size_t size);

  FreeBlock *freeLists[kMaxPooledSize / kGranule + 1] = {};
  char *current = nullptr;
  char *end = nullptr;
  std::vector<void *> chunks;
};

} // namespace vexo::detail

#endif
