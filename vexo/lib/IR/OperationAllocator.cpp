// Chunks of the operation allocator.
#include "OperationAllocator.h"

#include <algorithm>

#include <sys/mman.h>

namespace vexo::detail {

OperationAllocator::~OperationAllocator() {
  for (void *chunk : chunks)
    std::free(chunk);
}

void *OperationAllocator::allocateFromNewChunk(size_t size) {
  bool large = chunks.size() >= kSmallChunks;
  size_t chunkSize = large ? kLargeChunkSize : kChunkSize;
  char *chunk = static_cast<char *>(large ? std::aligned_alloc(kLargeChunkSize, kLargeChunkSize)
                                          : std::malloc(kChunkSize));
  if (!chunk)
    return nullptr;
#ifdef MADV_HUGEPAGE
  // A hint only: where huge pages are not to be had this changes nothing.
  if (large)
    (void)::madvise(chunk, kLargeChunkSize, MADV_HUGEPAGE);
#endif
  chunks.push_back(chunk);
  // The old chunk's tail serves smaller ops later, in blocks of the pooled
  // sizes (a long-lived block may leave more than the largest).
  for (size_t rest = size_t(end - current); rest >= kGranule; rest = size_t(end - current)) {
    size_t block = std::min(rest, kMaxPooledSize);
    release(current, block);
    current += block;
  }
  current = chunk + size;
  end = chunk + chunkSize;
  return chunk;
}

} // namespace vexo::detail
