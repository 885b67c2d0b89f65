// Chunks of the operation allocator.
#include "OperationAllocator.h"

namespace vexo::detail {

OperationAllocator::~OperationAllocator() {
  for (void *chunk : chunks)
    std::free(chunk);
}

void *OperationAllocator::allocateFromNewChunk(size_t size) {
  char *chunk = static_cast<char *>(std::malloc(kChunkSize));
  if (!chunk)
    return nullptr;
  chunks.push_back(chunk);
  // The old chunk's tail serves a smaller op later.
  if (size_t rest = size_t(end - current); rest >= kGranule)
    release(current, rest);
  current = chunk + size;
  end = chunk + kChunkSize;
  return chunk;
}

} // namespace vexo::detail
