/*
 * Exercises bit counting, powers of two, N-bit integer ranges, overflow-checked signed arithmetic,
 * set-bit iteration and alignments, mostly at the edges of their domains. The tests share no state
 * and need no order. Expected results are written out as constants, so a mistake in a helper
 * cannot cancel itself out. Values such as zero, the top bit and the 64-bit limits are there
 * because shifts and additions tend to go wrong at them.
 */
#include "tarn/MathExtras.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using namespace tarn;

namespace {

TEST(MathExtrasTest, BitCounts) {
  EXPECT_EQ(popcount(0u), 0);
  EXPECT_EQ(popcount(0xFFFFFFFFu), 32);
  EXPECT_EQ(popcount(uint64_t(0x8000000000000001ULL)), 2);
  // Zero has no set bit to stop at, so the count is the full width of the type: 32 here and 64 for
  // the uint64_t case below.
  EXPECT_EQ(countr_zero(uint32_t(0)), 32);
  EXPECT_EQ(countr_zero(uint32_t(8)), 3);
  EXPECT_EQ(countl_zero(uint32_t(1)), 31);
  EXPECT_EQ(countl_zero(uint64_t(0)), 64);
  EXPECT_EQ(countr_one(uint32_t(0x7)), 3);
}

TEST(MathExtrasTest, PowersOfTwoAndLogarithms) {
  EXPECT_FALSE(isPowerOf2_32(0));
  EXPECT_TRUE(isPowerOf2_32(1));
  EXPECT_TRUE(isPowerOf2_32(0x80000000u));
  EXPECT_FALSE(isPowerOf2_32(6));
  EXPECT_TRUE(isPowerOf2_64(uint64_t(1) << 63));
  EXPECT_EQ(Log2_32(1), 0u);
  EXPECT_EQ(Log2_32(7), 2u);
  EXPECT_EQ(Log2_32(8), 3u);
  EXPECT_EQ(Log2_64(uint64_t(1) << 40), 40u);
  // Log2_32 rounds down and Log2_32_Ceil rounds up: 7 gives 2, but 5 gives 3 because 4 is too
  // small and 8 is the next power.
  EXPECT_EQ(Log2_32_Ceil(5), 3u);
  EXPECT_EQ(Log2_32_Ceil(1), 0u);
  // The result is strictly greater than the argument, so 8, itself a power of two, still moves on
  // to 16.
  EXPECT_EQ(NextPowerOf2(8), 16u);
  EXPECT_EQ(PowerOf2Ceil(9), 16u);
  EXPECT_EQ(alignTo(0, 4), 0u);
  EXPECT_EQ(alignTo(5, 4), 8u);
  EXPECT_EQ(alignTo(8, 4), 8u);
  EXPECT_EQ(alignTo(7, 3), 9u) << "any non-zero alignment";
  EXPECT_EQ(divideCeil(7, 2), 4u);
}

TEST(MathExtrasTest, RangesOfNBitIntegers) {
  struct Case {
    unsigned bits;
    uint64_t maxU;
    int64_t minS, maxS;
  };
  // Width 64 needs its own row because shifting a 64-bit value by 64 is undefined; 63 is the
  // widest row whose out-of-range neighbours still fit in 64 bits.
  const Case cases[] = {
      {1, 1, -1, 0},
      {8, 255, -128, 127},
      {16, 65535, -32768, 32767},
      {32, 0xFFFFFFFFu, INT32_MIN, INT32_MAX},
      {63, 0x7FFFFFFFFFFFFFFFULL, -0x4000000000000000LL, 0x3FFFFFFFFFFFFFFFLL},
      {64, ~0ULL, INT64_MIN, INT64_MAX},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(maxUIntN(c.bits), c.maxU) << c.bits;
    EXPECT_EQ(minIntN(c.bits), c.minS) << c.bits;
    EXPECT_EQ(maxIntN(c.bits), c.maxS) << c.bits;
    EXPECT_TRUE(isUIntN(c.bits, c.maxU));
    EXPECT_TRUE(isIntN(c.bits, c.minS));
    EXPECT_TRUE(isIntN(c.bits, c.maxS));
    // At 64 bits maxU + 1 would wrap to 0, and stepping past minS or maxS would itself be signed
    // overflow, which is undefined.
    if (c.bits < 64) {
      EXPECT_FALSE(isUIntN(c.bits, c.maxU + 1)) << c.bits;
      EXPECT_FALSE(isIntN(c.bits, c.minS - 1)) << c.bits;
      EXPECT_FALSE(isIntN(c.bits, c.maxS + 1)) << c.bits;
    }
  }
  EXPECT_TRUE(isUInt<8>(255));
  EXPECT_FALSE(isUInt<8>(256));
  EXPECT_TRUE(isInt<8>(-128));
  EXPECT_FALSE(isInt<8>(128));
  EXPECT_TRUE(isInt<64>(INT64_MIN));
}

TEST(MathExtrasTest, CheckedSignedArithmeticRefusesOverflow) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max();
  constexpr int64_t min = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(checkedAdd(max - 1, 1), max);
  EXPECT_EQ(checkedAdd(max, 1), std::nullopt);
  EXPECT_EQ(checkedAdd(min, -1), std::nullopt);
  EXPECT_EQ(checkedAdd(min, max), -1);
  EXPECT_EQ(checkedSub(min + 1, 1), min);
  EXPECT_EQ(checkedSub(min, 1), std::nullopt);
  // 0 - min is 2^63, one more than max, while -1 - min is 2^63 - 1 and just fits.
  EXPECT_EQ(checkedSub(0, min), std::nullopt);
  EXPECT_EQ(checkedSub(-1, min), max);
  EXPECT_EQ(checkedMul(-3, 7), -21);
  EXPECT_EQ(checkedMul(min, -1), std::nullopt);
  EXPECT_EQ(checkedMul(min, 1), min);
  // 2^32 * 2^31 is 2^63, one past max; the 2^62 on the next line fits.
  EXPECT_EQ(checkedMul(int64_t(1) << 32, int64_t(1) << 31), std::nullopt);
  EXPECT_EQ(checkedMul(int64_t(1) << 31, int64_t(1) << 31), int64_t(1) << 62);
  static_assert(checkedAdd(2, 3) == 5, "usable in constant expressions");
}

TEST(MathExtrasTest, SetBitsFromLowToHigh) {
  std::vector<unsigned> bits;
  for (unsigned bit : setBits(0x80000005u))
    bits.push_back(bit);
  EXPECT_EQ(bits, (std::vector<unsigned>{0, 2, 31}));
  EXPECT_EQ(setBits(0).begin(), setBits(0).end());
}

TEST(MathExtrasTest, Alignments) {
  EXPECT_EQ(Align().value(), 1u);
  EXPECT_EQ(Align(16).value(), 16u);
  EXPECT_EQ(Log2(Align(16)), 4u);
  EXPECT_LT(Align(4), Align(8));
  EXPECT_EQ(alignTo(17, Align(16)), 32u);
  EXPECT_TRUE(isAligned(Align(8), 24));
  EXPECT_FALSE(isAligned(Align(8), 12));

  MaybeAlign none;
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(none.valueOrOne().value(), 1u);
  EXPECT_FALSE(MaybeAlign(0).has_value()) << "zero means no alignment";
  MaybeAlign eight(8);
  ASSERT_TRUE(eight.has_value());
  EXPECT_EQ(eight->value(), 8u);
  EXPECT_EQ(eight.value(), Align(8));
  EXPECT_EQ(MaybeAlign(Align(4)), MaybeAlign(4));
  // No alignment and an alignment of 1 stay distinct, although valueOrOne() yields 1 for both.
  EXPECT_NE(MaybeAlign(), MaybeAlign(1));
  EXPECT_TRUE(eight == Align(8));
  EXPECT_TRUE(none != Align(1));
}

} // namespace
