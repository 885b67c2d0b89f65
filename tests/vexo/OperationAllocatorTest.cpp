// The operation allocator's chunks and free lists, seen from the blocks it
// hands out.
#include "../../vexo/lib/IR/OperationAllocator.h"

#include <gtest/gtest.h>

#include <cstddef>

using vexo::detail::OperationAllocator;

namespace {

#if VEXO_OPERATION_POOL
// A long-lived block that does not fit the rest of its chunk takes a new
// chunk; the rest, larger than the largest pooled block, is not lost but
// serves later blocks of the pooled sizes.
TEST(OperationAllocatorTest, TheRestOfAChunkLeftByALongLivedBlockServesPooledBlocks) {
  constexpr size_t kBlock = OperationAllocator::kMaxPooledSize;
  constexpr size_t kRestBlocks = 4;
  OperationAllocator allocator;
  char *chunk = static_cast<char *>(allocator.allocate(kBlock));
  for (size_t used = kBlock; used + kRestBlocks * kBlock < OperationAllocator::kChunkSize; used += kBlock)
    ASSERT_EQ(allocator.allocate(kBlock), chunk + used);
  char *rest = chunk + OperationAllocator::kChunkSize - kRestBlocks * kBlock;

  constexpr size_t kLongLived = 2 * kRestBlocks * kBlock;
  char *longLived = static_cast<char *>(allocator.allocateLongLived(kLongLived));
  ASSERT_TRUE(longLived);
  EXPECT_TRUE(longLived + kLongLived <= chunk || longLived >= chunk + OperationAllocator::kChunkSize);

  // The rest's blocks, in any order, then blocks after the long-lived one.
  bool taken[kRestBlocks] = {};
  for (size_t i = 0; i < kRestBlocks; ++i) {
    char *block = static_cast<char *>(allocator.allocate(kBlock));
    ASSERT_TRUE(block >= rest && block < rest + kRestBlocks * kBlock) << "block " << i;
    size_t index = size_t(block - rest) / kBlock;
    EXPECT_FALSE(taken[index]) << "block " << i;
    taken[index] = true;
  }
  EXPECT_EQ(allocator.allocate(kBlock), longLived + kLongLived);
  allocator.releaseLongLived(longLived, kLongLived);
}
#endif

} // namespace
