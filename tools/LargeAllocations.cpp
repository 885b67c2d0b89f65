// The driver's global operator new and delete: blocks of 1.5 MiB and more
// are mappings of their own that ask the kernel for huge pages.
//
// A large file makes tables of a few MiB each (the reader's name and entry
// tables, the uniquer's tables, the printer's name tables), and most of them
// grow by doubling: each growth takes a fresh block and fills it at once.
// From malloc such a block is a fresh mapping (glibc maps blocks this large
// and unmaps them on free), so every 4 KiB page of every growth costs a page
// fault, and the large tables are also what the TLB misses on. Here a
// large block starts on a 2 MiB boundary and is advised MADV_HUGEPAGE:
// the kernel backs each whole 2 MiB of it with one page (one fault instead
// of 512), while the tail after the last whole 2 MiB keeps small pages, so
// a block is resident no further than the small pages its tail touches.
// A tail of three quarters of 2 MiB or more is mapped as a whole huge page
// instead: at most 512 KiB of it is resident for nothing, and the 384 to 511
// faults of its small pages are one (on the virtual machines measured, a
// small page's fault takes about 3.5 us, 1.3 ms or more for such a tail,
// and a huge page's 0.2 ms when its memory was freed shortly before). So a
// block of 1.5 MiB to 2 MiB (the bytecode reader's table of values at
// 200,000 ops) is one huge page.
// Freeing unmaps it, as glibc does. Where huge pages are not to be had, the
// advice changes nothing.
//
// This is the driver's policy only: the libraries allocate as their caller's
// program does. Builds with a sanitizer keep its allocator, which checks
// every block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEXO_LARGE_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VEXO_LARGE_ALLOCATIONS 0
#endif
#endif
#if !defined(VEXO_LARGE_ALLOCATIONS) && defined(__linux__) && defined(MADV_HUGEPAGE)
#define VEXO_LARGE_ALLOCATIONS 1
#endif

#if VEXO_LARGE_ALLOCATIONS
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// The smallest block, and the smallest tail, that take a huge page.
constexpr size_t kHugeTail = kHugePage / 4 * 3;

size_t smallPageSize() {
  static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
  return size;
}

// The large blocks alive: few at any time (a table and the one it grows
// into), so a short array does; a block that finds it full comes from
// malloc instead. Only a pointer on a 2 MiB boundary is looked up here on
// delete, and one that is not in the list (a malloc block that happens to
// start there) goes to free.
struct LargeBlocks {
  static constexpr unsigned kCapacity = 64;
  struct Block {
    void *start;
    size_t length;
  };
  std::mutex mutex;
  Block blocks[kCapacity] = {};
};

// Initialised before any code runs and never destroyed (its destructor is
// trivial), so that operator new and delete may run at any time.
constinit LargeBlocks largeBlockList;
LargeBlocks &largeBlocks() { return largeBlockList; }

// A 2 MiB-aligned mapping of at least `size` bytes, or null.
void *mapLarge(size_t size) {
  size_t page = smallPageSize();
  size_t length = (size + page - 1) & ~(page - 1);
  if (length < size || page > kHugePage)
    return nullptr;
  if (size_t tail = length & (kHugePage - 1); tail >= kHugeTail) {
    length += kHugePage - tail;
    if (length < size)
      return nullptr;
  }
  // Map enough to find an aligned start, then give back both ends.
  size_t span = length + kHugePage - page;
  if (span < length)
    return nullptr;
  void *raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  uintptr_t rawStart = reinterpret_cast<uintptr_t>(raw);
  uintptr_t start = (rawStart + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (start != rawStart)
    ::munmap(raw, start - rawStart);
  if (uintptr_t rawEnd = rawStart + span; rawEnd != start + length)
    ::munmap(reinterpret_cast<void *>(start + length), rawEnd - (start + length));
  void *block = reinterpret_cast<void *>(start);
  (void)::madvise(block, length, MADV_HUGEPAGE);

  LargeBlocks &blocks = largeBlocks();
  std::lock_guard<std::mutex> lock(blocks.mutex);
  for (LargeBlocks::Block &entry : blocks.blocks) {
    if (!entry.start) {
      entry = {block, length};
      return block;
    }
  }
  ::munmap(block, length);
  return nullptr;
}

// Unmaps `pointer` when it is a large block; false when it is not one.
bool unmapLarge(void *pointer) {
  LargeBlocks &blocks = largeBlocks();
  size_t length = 0;
  {
    std::lock_guard<std::mutex> lock(blocks.mutex);
    for (LargeBlocks::Block &entry : blocks.blocks) {
      if (entry.start == pointer) {
        length = entry.length;
        entry = {};
        break;
      }
    }
  }
  if (!length)
    return false;
  ::munmap(pointer, length);
  return true;
}

void *allocateOrNull(size_t size, size_t alignment) {
  if (size >= kHugeTail && alignment <= kHugePage)
    if (void *block = mapLarge(size))
      return block;
  if (alignment <= alignof(std::max_align_t))
    return std::malloc(size ? size : 1);
  // aligned_alloc wants a multiple of the alignment; a size that would
  // wrap around is refused.
  size_t rounded = (size + alignment - 1) & ~(alignment - 1);
  if (rounded < size)
    return nullptr;
  return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

// As the standard's operator new: retries through the new handler, throws
// std::bad_alloc when there is none.
void *allocate(size_t size, size_t alignment) {
  for (;;) {
    if (void *block = allocateOrNull(size, alignment))
      return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler)
      throw std::bad_alloc();
    handler();
  }
}

void *allocateNoThrow(size_t size, size_t alignment) noexcept {
  try {
    return allocate(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void deallocate(void *pointer) noexcept {
  // Only a block on a 2 MiB boundary may be a large one.
  if ((reinterpret_cast<uintptr_t>(pointer) & (kHugePage - 1)) == 0 && pointer && unmapLarge(pointer))
    return;
  std::free(pointer);
}

} // namespace

// The common case, a small block, is malloc's at the cost of one compare.
void *operator new(size_t size) {
  if (size < kHugeTail)
    if (void *block = std::malloc(size ? size : 1))
      return block;
  return allocate(size, alignof(std::max_align_t));
}
void *operator new[](size_t size) { return ::operator new(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  return allocateNoThrow(size, alignof(std::max_align_t));
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
  return allocateNoThrow(size, alignof(std::max_align_t));
}
void *operator new(size_t size, std::align_val_t alignment) { return allocate(size, size_t(alignment)); }
void *operator new[](size_t size, std::align_val_t alignment) { return allocate(size, size_t(alignment)); }
void *operator new(size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
  return allocateNoThrow(size, size_t(alignment));
}
void *operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
  return allocateNoThrow(size, size_t(alignment));
}

void operator delete(void *pointer) noexcept { deallocate(pointer); }
void operator delete[](void *pointer) noexcept { deallocate(pointer); }
void operator delete(void *pointer, size_t) noexcept { deallocate(pointer); }
void operator delete[](void *pointer, size_t) noexcept { deallocate(pointer); }
void operator delete(void *pointer, const std::nothrow_t &) noexcept { deallocate(pointer); }
void operator delete[](void *pointer, const std::nothrow_t &) noexcept { deallocate(pointer); }
void operator delete(void *pointer, std::align_val_t) noexcept { deallocate(pointer); }
void operator delete[](void *pointer, std::align_val_t) noexcept { deallocate(pointer); }
void operator delete(void *pointer, size_t, std::align_val_t) noexcept { deallocate(pointer); }
void operator delete[](void *pointer, size_t, std::align_val_t) noexcept { deallocate(pointer); }
void operator delete(void *pointer, std::align_val_t, const std::nothrow_t &) noexcept { deallocate(pointer); }
void operator delete[](void *pointer, std::align_val_t, const std::nothrow_t &) noexcept { deallocate(pointer); }
#endif
