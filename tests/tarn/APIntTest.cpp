// APInt and APSInt: every operation checked against 128-bit host arithmetic
// at widths 1, 8, 32, 64, 65 and 128, plus the edge cases by table.
#include "tarn/APInt.h"
#include "tarn/APSInt.h"
#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tarn;

namespace {
using u128 = unsigned __int128;
using i128 = __int128;

// Width 128 is a case of its own because shifting a 128-bit integer by 128 is undefined in C++.
// Width 0 gives 1 - 1 = 0, so wrapping to it leaves zero; width 8 gives 0xff.
u128 mask(unsigned width) { return width >= 128 ? ~u128(0) : (u128(1) << width) - 1; }
u128 wrap(u128 v, unsigned width) { return v & mask(width); }
// Reads the low bits of v as two's complement. It expects v to be wrapped to the width already,
// since a clear sign bit returns v unchanged. At width 8, 0x80 has bit 7 set, so ORing in ~0xff
// gives -128. Width 0 returns first because width - 1 would wrap round to a huge shift.
i128 toSigned(u128 v, unsigned width) {
  if (width == 0)
    return 0;
  if (width < 128 && (v >> (width - 1)) & 1)
    return i128(v | ~mask(width));
  return i128(v);
}

// Words go in low first, and both are passed at any width. The test inputs are already wrapped, so
// at 64 bits or fewer the second word is zero.
APInt make(unsigned width, u128 v) {
  uint64_t words[2] = {uint64_t(v), uint64_t(v >> 64)};
  return APInt(width, ArrayRef<uint64_t>(words, 2));
}
// Reads the raw words without masking them, so a stray bit left set above the width in the top
// word makes a comparison fail. It holds two words at most and would drop the rest of a value
// wider than 128 bits.
u128 value(const APInt &a) {
  u128 low = a.getNumWords() >= 1 ? a.getRawData()[0] : 0;
  u128 high = a.getNumWords() >= 2 ? a.getRawData()[1] : 0;
  return low | (high << 64);
}

std::string toText(u128 v, unsigned radix) {
  // The loop below produces no digits for zero, so zero needs its own text. For 255 in radix 16
  // the loop puts F in front twice and gives "FF"; digits above 9 are upper case.
  if (v == 0)
    return "0";
  std::string s;
  for (; v; v /= radix)
    s.insert(s.begin(), "0123456789ABCDEF"[unsigned(v % radix)]);
  return s;
}

// Values that exercise carries, signs and limits, then random bits.
std::vector<u128> interestingValues(unsigned width) {
  // These are listed before wrapping, so at narrow widths many become equal: at width 1 all of
  // them end as 0 or 1. Duplicates only repeat a check.
  std::vector<u128> values = {0, 1, 2, 3, 7, 0x80, 0xff, 0x7fffffff, 0x80000000, ~u128(0), ~u128(0) - 1};
  if (width) {
    // The signed minimum, the signed maximum and the minimum plus one. At width 8 they are 0x80,
    // 0x7f and 0x81.
    values.push_back(u128(1) << (width - 1));
    values.push_back((u128(1) << (width - 1)) - 1);
    values.push_back((u128(1) << (width - 1)) + 1);
  }
  values.push_back(u128(1) << 63);
  values.push_back(u128(1) << 64);
  values.push_back((u128(1) << 64) - 1);
  // The seed depends on the width alone, so a failure repeats from run to run, and two calls for
  // one width return the same list. The nested loops over x and y therefore also cover each value
  // paired with itself.
  std::mt19937_64 rng(width * 7919 + 1);
  for (int i = 0; i < 12; ++i)
    values.push_back((u128(rng()) << 64) | rng());
  // Every value returned is below 2^width. The tests rely on this when they compare with x & y, x
  // / y or x < y without wrapping.
  for (u128 &v : values)
    v = wrap(v, width);
  return values;
}

// At width 1 the sign bit is the whole value, 64 and 65 lie on either side of a word boundary, and
// 128 fills the host type. The list supplies the test parameter and also the target widths of the
// width-change test.
const unsigned kWidths[] = {1, 8, 32, 64, 65, 128};

class APIntWidthTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(APIntWidthTest, ArithmeticMatchesHostModel) {
  unsigned w = GetParam();
  for (u128 x : interestingValues(w)) {
    for (u128 y : interestingValues(w)) {
      APInt a = make(w, x), b = make(w, y);
      SCOPED_TRACE("width " + std::to_string(w) + " a=" + toText(x, 16) + " b=" + toText(y, 16));
      // Host arithmetic on u128 wraps modulo 2^128. As w is at most 128, reducing that result
      // again gives the right answer modulo 2^w.
      EXPECT_EQ(value(a + b), wrap(x + y, w));
      EXPECT_EQ(value(a - b), wrap(x - y, w));
      EXPECT_EQ(value(a * b), wrap(x * y, w));
      EXPECT_EQ(value(a & b), x & y);
      EXPECT_EQ(value(a | b), x | y);
      EXPECT_EQ(value(a ^ b), x ^ y);
      EXPECT_EQ(value(~a), wrap(~x, w));
      EXPECT_EQ(value(-a), wrap(-x, w));
      i128 sx = toSigned(x, w), sy = toSigned(y, w);
      // Zero divisors are left out: the host division would be undefined, and APInt ends the
      // process on them, which DivisionByZeroIsFatal checks.
      if (y != 0) {
        EXPECT_EQ(value(a.udiv(b)), x / y);
        EXPECT_EQ(value(a.urem(b)), x % y);
        // The 128-bit minimum divided by -1 does not fit i128, so the host cannot compute it; the
        // signed division table test covers that case. Narrower widths need no exception: at width
        // 8, -128 / -1 is 128 on the host and wraps to 0x80.
        bool minByMinusOne = w == 128 && a.isMinSignedValue() && b.isAllOnes();
        if (!minByMinusOne) {
          EXPECT_EQ(value(a.sdiv(b)), wrap(u128(sx / sy), w));
          EXPECT_EQ(value(a.srem(b)), wrap(u128(sx % sy), w));
        }
      }
      EXPECT_EQ(a.ult(b), x < y);
      EXPECT_EQ(a.ule(b), x <= y);
      EXPECT_EQ(a.ugt(b), x > y);
      EXPECT_EQ(a.uge(b), x >= y);
      EXPECT_EQ(a.slt(b), sx < sy);
      EXPECT_EQ(a.sle(b), sx <= sy);
      EXPECT_EQ(a.sgt(b), sx > sy);
      EXPECT_EQ(a.sge(b), sx >= sy);
      EXPECT_EQ(a == b, x == y);
      EXPECT_EQ(a.ne(b), x != y);

      bool overflow;
      i128 exact;
      // Each checked operation writes overflow, and the line after it reads the flag, so the two
      // must stay together and in this order.
      EXPECT_EQ(value(a.sadd_ov(b, overflow)), wrap(x + y, w));
      // Signed overflow means that the sum leaves i128, or that it changes when wrapped to w bits
      // and read back. At width 8, 127 + 1 is exactly 128 but reads back as -128, so the flag must
      // be set. At width 128 the second test cannot differ, and the builtin alone decides.
      EXPECT_EQ(overflow, __builtin_add_overflow(sx, sy, &exact) || toSigned(wrap(u128(exact), w), w) != exact);
      EXPECT_EQ(value(a.ssub_ov(b, overflow)), wrap(x - y, w));
      EXPECT_EQ(overflow, __builtin_sub_overflow(sx, sy, &exact) || toSigned(wrap(u128(exact), w), w) != exact);
      APInt product = a.smul_ov(b, overflow);
      EXPECT_EQ(value(product), wrap(x * y, w));
      EXPECT_EQ(overflow, __builtin_mul_overflow(sx, sy, &exact) || toSigned(wrap(u128(exact), w), w) != exact);
      u128 uexact;
      EXPECT_EQ(value(a.uadd_ov(b, overflow)), wrap(x + y, w));
      // The unsigned form compares without sign extension: at width 8, 250 + 10 is 260, which
      // wraps to 4 and so overflows.
      EXPECT_EQ(overflow, __builtin_add_overflow(x, y, &uexact) || wrap(uexact, w) != uexact);
      EXPECT_EQ(value(a.usub_ov(b, overflow)), wrap(x - y, w));
      // An unsigned difference overflows exactly when it has to borrow, that is when x is below y.
      EXPECT_EQ(overflow, x < y);
      EXPECT_EQ(value(a.umul_ov(b, overflow)), wrap(x * y, w));
      EXPECT_EQ(overflow, __builtin_mul_overflow(x, y, &uexact) || wrap(uexact, w) != uexact);
    }
  }
}

TEST_P(APIntWidthTest, ShiftsAndRotatesMatchHostModel) {
  unsigned w = GetParam();
  for (u128 x : interestingValues(w)) {
    APInt a = make(w, x);
    i128 sx = toSigned(x, w);
    // The amounts include w, w + 1 and 200, which shift every bit out. 64 is past the end of the
    // narrow widths but a whole-word shift at 65 and 128.
    for (unsigned amount : {0u, 1u, 7u, w / 2, w - 1, w, w + 1, 64u, 200u}) {
      SCOPED_TRACE("width " + std::to_string(w) + " a=" + toText(x, 16) + " amount " + std::to_string(amount));
      // Amounts of w or more are answered without a host shift, because shifting a u128 by 128 or
      // more is undefined.
      u128 shl = amount >= w ? 0 : wrap(x << amount, w);
      u128 lshr = amount >= w ? 0 : x >> amount;
      // An arithmetic shift past the end leaves copies of the sign bit, so the result is all ones
      // or zero. At width 8, 0x80 shifted by 7 is -128 >> 7 = -1, which wraps to 0xff.
      u128 ashr = wrap(u128(amount >= w ? (sx < 0 ? -1 : 0) : sx >> amount), w);
      EXPECT_EQ(value(a.shl(amount)), shl);
      EXPECT_EQ(value(a.lshr(amount)), lshr);
      EXPECT_EQ(value(a.ashr(amount)), ashr);
      // The amount as an APInt of another width gives the same result.
      for (unsigned amountWidth : {8u, 64u, 130u}) {
        // An 8-bit amount holds at most 255; anything larger would name a different shift.
        if (amountWidth == 8 && amount > 255)
          continue;
        APInt amountValue(amountWidth, amount);
        EXPECT_EQ(value(a.shl(amountValue)), shl);
        EXPECT_EQ(value(a.lshr(amountValue)), lshr);
        EXPECT_EQ(value(a.ashr(amountValue)), ashr);
      }
      // Rotation takes the amount modulo the width, so 9 at width 8 rotates by 1. A remainder of 0
      // must bypass the formula, as w - r would then be w, and at width 128 that host shift is
      // undefined.
      unsigned r = amount % w;
      u128 rotl = r == 0 ? x : wrap((x << r) | (x >> (w - r)), w);
      u128 rotr = r == 0 ? x : wrap((x >> r) | (x << (w - r)), w);
      EXPECT_EQ(value(a.rotl(amount)), rotl);
      EXPECT_EQ(value(a.rotr(amount)), rotr);
      // A 130-bit amount is wider than every value tested here, so the reduction modulo w must
      // work on an amount of more than two words.
      EXPECT_EQ(value(a.rotl(APInt(130, amount))), rotl);
      EXPECT_EQ(value(a.rotr(APInt(130, amount))), rotr);
    }
  }
}

TEST_P(APIntWidthTest, BitCountsMatchHostModel) {
  unsigned w = GetParam();
  for (u128 x : interestingValues(w)) {
    APInt a = make(w, x);
    SCOPED_TRACE("width " + std::to_string(w) + " a=" + toText(x, 16));
    unsigned leadingZeros = 0, leadingOnes = 0, trailingZeros = 0, trailingOnes = 0, ones = 0;
    // The condition tests i and then lowers it, so the body sees w - 1 down to 0 and the unsigned
    // counter ends the loop at zero. At width 8, 0x10 counts bits 7, 6 and 5 and gives 3.
    for (unsigned i = w; i-- > 0 && !((x >> i) & 1);)
      ++leadingZeros;
    for (unsigned i = w; i-- > 0 && ((x >> i) & 1);)
      ++leadingOnes;
    for (unsigned i = 0; i < w && !((x >> i) & 1); ++i)
      ++trailingZeros;
    for (unsigned i = 0; i < w && ((x >> i) & 1); ++i)
      ++trailingOnes;
    u128 reversed = 0;
    for (unsigned i = 0; i < w; ++i) {
      ones += (x >> i) & 1;
      reversed |= ((x >> i) & 1) << (w - 1 - i);
    }
    EXPECT_EQ(a.countl_zero(), leadingZeros);
    EXPECT_EQ(a.countl_one(), leadingOnes);
    EXPECT_EQ(a.countr_zero(), trailingZeros);
    EXPECT_EQ(a.countr_one(), trailingOnes);
    EXPECT_EQ(a.popcount(), ones);
    EXPECT_EQ(a.getActiveBits(), w - leadingZeros);
    // One of the two counts is zero, so the maximum is the run of bits equal to the sign; all but
    // one of them are redundant. At width 8, -1 needs 8 - 8 + 1 = 1 bit, 1 needs 8 - 7 + 1 = 2,
    // and -128 needs all 8.
    EXPECT_EQ(a.getSignificantBits(), w - std::max(leadingZeros, leadingOnes) + 1);
    EXPECT_EQ(value(a.reverseBits()), reversed);
    EXPECT_EQ(a.isPowerOf2(), ones == 1);
    EXPECT_EQ(a.isZero(), x == 0);
    EXPECT_EQ(a.isOne(), x == 1);
    EXPECT_EQ(a.isAllOnes(), x == mask(w));
    EXPECT_EQ(a.isNegative(), toSigned(x, w) < 0);
    EXPECT_EQ(a.isStrictlyPositive(), toSigned(x, w) > 0);
    // At width 1 the value 1 is at once one, all ones, negative and the signed minimum, while 0 is
    // the signed maximum. The formulas hold there without a special case.
    EXPECT_EQ(a.isMinSignedValue(), x == u128(1) << (w - 1));
    EXPECT_EQ(a.isMaxSignedValue(), x == (u128(1) << (w - 1)) - 1);
    // Bytes are swapped in pairs, so this runs for widths 32, 64 and 128. In 32 bits, byte 0 moves
    // up by 24 and byte 3 lands at shift 32 - 8 - 24 = 0.
    if (w % 16 == 0) {
      u128 swapped = 0;
      for (unsigned i = 0; i < w / 8; ++i)
        swapped |= ((x >> (8 * i)) & 0xff) << (w - 8 - 8 * i);
      EXPECT_EQ(value(a.byteSwap()), swapped);
    }
    // The signed minimum has no positive counterpart and maps to itself: at width 8, negating 0x80
    // and wrapping gives 0x80 again.
    EXPECT_EQ(value(a.abs()), wrap(toSigned(x, w) < 0 ? -x : x, w));
  }
}

TEST_P(APIntWidthTest, WidthChangesMatchHostModel) {
  unsigned w = GetParam();
  for (u128 x : interestingValues(w)) {
    APInt a = make(w, x);
    i128 sx = toSigned(x, w);
    for (unsigned to : kWidths) {
      SCOPED_TRACE("width " + std::to_string(w) + " -> " + std::to_string(to) + " a=" + toText(x, 16));
      EXPECT_EQ(a.zextOrTrunc(to).getBitWidth(), to);
      EXPECT_EQ(value(a.zextOrTrunc(to)), wrap(x, to));
      EXPECT_EQ(value(a.sextOrTrunc(to)), wrap(u128(sx), to));
      // zext and sext are also tried with an unchanged width, where they must return the same
      // bits; trunc is called for strictly narrower targets.
      if (to >= w) {
        EXPECT_EQ(value(a.zext(to)), x);
        EXPECT_EQ(value(a.sext(to)), wrap(u128(sx), to));
      } else {
        EXPECT_EQ(value(a.trunc(to)), wrap(x, to));
      }
    }
    EXPECT_EQ(a.getZExtValue(), uint64_t(x));
    // Sign extension happens from bit w - 1 first and the low 64 bits are taken afterwards, so a
    // value wider than 64 bits gives its low word.
    EXPECT_EQ(a.getSExtValue(), int64_t(uint64_t(u128(sx))));
    uint64_t limit = 1000;
    // The limit is compared with the whole value before narrowing. 2^64 has a low word of 0, yet
    // the answer must be 1000.
    EXPECT_EQ(a.getLimitedValue(limit), x > limit ? limit : uint64_t(x));
  }
}

TEST_P(APIntWidthTest, TextRoundTripsInEveryRadix) {
  unsigned w = GetParam();
  for (u128 x : interestingValues(w)) {
    APInt a = make(w, x);
    i128 sx = toSigned(x, w);
    for (unsigned radix : {2u, 8u, 10u, 16u}) {
      std::string unsignedText = toText(x, radix);
      // The magnitude is computed in u128 because negating the i128 minimum would overflow. For
      // the 128-bit minimum this gives 2^127, and for 0xff at width 8 the text is "-1".
      std::string signedText = sx < 0 ? "-" + toText(u128(0) - u128(sx), radix) : unsignedText;
      EXPECT_EQ(a.toString(radix, false), unsignedText);
      EXPECT_EQ(a.toString(radix, true), signedText);
      std::optional<APInt> back = APInt::fromString(w, unsignedText, uint8_t(radix));
      ASSERT_TRUE(back) << unsignedText;
      EXPECT_EQ(*back, a);
      back = APInt::fromString(w, signedText, uint8_t(radix), /*isSigned=*/true);
      ASSERT_TRUE(back) << signedText;
      EXPECT_EQ(*back, a);
      // The text constructor is given no signedness and wraps instead: at width 8, "-1" becomes
      // 0xff, which is the same value as a.
      EXPECT_EQ(APInt(w, signedText, uint8_t(radix)), a);
    }
  }
}

// Printing to a stream and writing into a vector take a shortcut for a
// value of one word: both give the digits of the general conversion, which
// text() gives from the 128-bit value.
TEST_P(APIntWidthTest, DecimalPrintAgreesWithToString) {
  unsigned w = GetParam();
  for (u128 x : interestingValues(w)) {
    APInt a = make(w, x);
    i128 sx = toSigned(x, w);
    std::string unsignedText = toText(x, 10);
    std::string signedText = sx < 0 ? "-" + toText(u128(0) - u128(sx), 10) : unsignedText;
    for (bool isSigned : {false, true}) {
      const std::string &expected = isSigned ? signedText : unsignedText;
      std::string printedText;
      raw_string_ostream os(printedText);
      a.print(os, isSigned);
      EXPECT_EQ(printedText, expected) << "width " << w;
      // The buffer starts with one character, so a conversion that clears or overwrites the vector
      // fails the comparison below.
      SmallVector<char, 8> buffer = {'x'};
      a.toString(buffer, 10, isSigned);
      EXPECT_EQ(std::string(buffer.data(), buffer.size()), "x" + expected) << "appends, width " << w;
    }
  }
}

// Each TEST_P above runs once for every entry of kWidths, so a width added there reaches all of
// them.
INSTANTIATE_TEST_SUITE_P(Widths, APIntWidthTest, ::testing::ValuesIn(kWidths));

// The signed division edge cases, by table.
TEST(APIntTest, SignedDivisionEdgeCases) {
  struct Case {
    unsigned width;
    int64_t lhs, rhs, quotient, remainder;
    bool overflow;
  };
  // Quotients round toward zero and the remainder takes the sign of the dividend: -7 / 2 is -3
  // with remainder -1. At width 1 the values are 0 and -1, so -1 / -1 = 1 does not fit and wraps
  // to -1.
  const Case cases[] = {
      {8, -128, -1, -128, 0, true},  {8, -128, 1, -128, 0, false}, {8, 7, 2, 3, 1, false},
      {8, -7, 2, -3, -1, false},     {8, 7, -2, -3, 1, false},     {8, -7, -2, 3, -1, false},
      {1, -1, -1, -1, 0, true},      {32, INT32_MIN, -1, INT32_MIN, 0, true},
      {64, INT64_MIN, -1, INT64_MIN, 0, true}, {64, INT64_MIN, 3, INT64_MIN / 3, INT64_MIN % 3, false},
      {65, -5, 3, -1, -2, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + ": " + std::to_string(c.lhs) + " / " + std::to_string(c.rhs));
    // The final true asks for sign extension from 64 bits. Without it, -5 at width 65 would have
    // bit 64 clear and be a large positive number.
    APInt lhs(c.width, uint64_t(c.lhs), true), rhs(c.width, uint64_t(c.rhs), true);
    bool overflow;
    APInt q = lhs.sdiv_ov(rhs, overflow);
    EXPECT_EQ(overflow, c.overflow);
    EXPECT_EQ(q.getSExtValue(), c.quotient);
    EXPECT_EQ(lhs.srem(rhs).getSExtValue(), c.remainder);
    APInt quotient, remainder;
    APInt::sdivrem(lhs, rhs, quotient, remainder);
    EXPECT_EQ(quotient, q);
    EXPECT_EQ(remainder.getSExtValue(), c.remainder);
  }
  // The minimum of 128 bits divided by -1 is itself and overflows.
  APInt min128 = APInt::getSignedMinValue(128);
  bool overflow;
  // The table holds int64_t operands, so this dividend has to be built directly.
  EXPECT_EQ(min128.sdiv_ov(APInt::getAllOnes(128), overflow), min128);
  EXPECT_TRUE(overflow);
  EXPECT_TRUE(min128.srem(APInt::getAllOnes(128)).isZero());
  // The operand may be a plain int64_t, and rounding is still toward zero: 100 / -7 is -14, and
  // -100 leaves -2 after -98.
  EXPECT_EQ(APInt(16, 100).sdiv(int64_t(-7)).getSExtValue(), -14);
  EXPECT_EQ(APInt(16, uint64_t(-100), true).srem(int64_t(7)), -2);
}

TEST(APIntTest, DivisionByZeroIsFatal) {
  // EXPECT_DEATH runs the statement in a child process and matches its error output, so the
  // message texts are part of what is checked. The last case shows that mixing widths in
  // arithmetic is fatal too.
  EXPECT_DEATH((void)APInt(8, 1).udiv(APInt(8, 0)), "division by zero");
  EXPECT_DEATH((void)APInt(128, 1).srem(APInt(128, 0)), "division by zero");
  EXPECT_DEATH((void)(APInt(8, 1) + APInt(9, 1)), "widths 8 and 9");
}

TEST(APIntTest, AbsKeepsTheMinimum) {
  for (unsigned w : kWidths)
    EXPECT_EQ(APInt::getSignedMinValue(w).abs(), APInt::getSignedMinValue(w)) << w;
  EXPECT_EQ(APInt(8, uint64_t(-5), true).abs().getZExtValue(), 5u);
}

TEST(APIntTest, ShiftLeftOverflowForms) {
  bool overflow;
  // Signed overflow means that the sign changes or that bits are lost. 0x20 << 1 = 0x40 still
  // fits, but a shift by 2 gives 0x80, which reads as -128 instead of 128.
  EXPECT_EQ(APInt(8, 0x20).sshl_ov(1u, overflow).getZExtValue(), 0x40u);
  EXPECT_FALSE(overflow);
  (void)APInt(8, 0x20).sshl_ov(2u, overflow); // into the sign bit
  EXPECT_TRUE(overflow);
  (void)APInt(8, 0xf0).sshl_ov(3u, overflow); // -16 << 3 = -128 fits
  EXPECT_FALSE(overflow);
  (void)APInt(8, 0x40).ushl_ov(1u, overflow);
  EXPECT_FALSE(overflow);
  (void)APInt(8, 0x80).ushl_ov(1u, overflow);
  EXPECT_TRUE(overflow);
  // Shifting by the full width gives zero and reports overflow, because the set bit is lost.
  EXPECT_TRUE(APInt(8, 1).ushl_ov(8u, overflow).isZero());
  EXPECT_TRUE(overflow);
}

TEST(APIntTest, SaturatingForms) {
  APInt max8 = APInt::getSignedMaxValue(8), min8 = APInt::getSignedMinValue(8);
  EXPECT_EQ(max8.sadd_sat(APInt(8, 1)), max8);
  EXPECT_EQ(min8.ssub_sat(APInt(8, 1)), min8);
  EXPECT_EQ(APInt(8, 250).uadd_sat(APInt(8, 10)), APInt::getMaxValue(8));
  EXPECT_TRUE(APInt(8, 5).usub_sat(APInt(8, 10)).isZero());
  // The true product -200 lies below -128 and clamps to the minimum, where plain multiplication
  // would wrap to 56.
  EXPECT_EQ(APInt(8, 100).smul_sat(APInt(8, uint64_t(-2), true)), min8);
  EXPECT_EQ(APInt(8, 100).smul_sat(APInt(8, 2)), max8);
  EXPECT_EQ(APInt(8, 100).umul_sat(APInt(8, 3)), APInt::getMaxValue(8));
}

TEST(APIntTest, HighHalfOfProducts) {
  struct Case {
    unsigned width;
    int64_t a, b, highSigned;
    uint64_t highUnsigned;
  };
  // The high half is the upper w bits of the 2w-bit product, and it depends on signedness. For
  // 0xff * 0xff at width 8 the signed product is 1, with high half 0, while the unsigned one is
  // 0xfe01, with high half 0xfe.
  const Case cases[] = {
      {8, -1, -1, 0, 0xfe},       {8, -128, -128, 64, 64},   {8, 127, 127, 63, 63},
      {8, -128, 127, -64, 0x3f},  {32, -2, 3, -1, 2},        {64, -1, 2, -1, 1},
      {64, INT64_MIN, INT64_MIN, int64_t(1) << 62, uint64_t(1) << 62},
  };
  for (const Case &c : cases) {
    APInt a(c.width, uint64_t(c.a), true), b(c.width, uint64_t(c.b), true);
    EXPECT_EQ(APIntOps::mulhs(a, b).getSExtValue(), c.highSigned) << c.width << ": " << c.a << " * " << c.b;
    EXPECT_EQ(APIntOps::mulhu(a, b).getZExtValue(), c.highUnsigned) << c.width << ": " << c.a << " * " << c.b;
  }
  APInt ones = APInt::getAllOnes(128);
  // (2^128 - 1)^2 is 2^256 - 2^129 + 1, whose upper half is 2^128 - 2.
  EXPECT_EQ(APIntOps::mulhu(ones, ones), ones - 1);
  EXPECT_TRUE(APIntOps::mulhs(ones, ones).isZero());
  EXPECT_TRUE(APIntOps::mulhu(APInt::getOneBitSet(128, 127), APInt(128, 2)).isOne());
  EXPECT_EQ(APIntOps::mulhs(APInt::getOneBitSet(128, 127), APInt(128, 2)), ones);
}

TEST(APIntTest, MinMaxHelpers) {
  // 0xff is below 1 when read as signed and above it when read as unsigned, so the signed and
  // unsigned helpers must choose differently.
  APInt minus1(8, uint64_t(-1), true), one(8, 1);
  EXPECT_EQ(APIntOps::smin(minus1, one), minus1);
  EXPECT_EQ(APIntOps::smax(minus1, one), one);
  EXPECT_EQ(APIntOps::umin(minus1, one), one);
  EXPECT_EQ(APIntOps::umax(minus1, one), minus1);
}

TEST(APIntTest, CheckedParsingRejectsOutOfRangeAndMalformedText) {
  struct Case {
    unsigned width;
    const char *text;
    uint8_t radix;
    bool isSigned;
    std::optional<int64_t> expected;
  };
  // The signed flag lowers the upper bound: "128" is refused at width 8 with it, while "-128" is
  // accepted even without it. Expected values are 64-bit patterns, which is why 2^64 - 1 appears
  // as -1. Width 0 accepts zero alone.
  const Case cases[] = {
      {8, "255", 10, false, 255},   {8, "256", 10, false, std::nullopt}, {8, "127", 10, true, 127},
      {8, "128", 10, true, std::nullopt}, {8, "-128", 10, false, -128}, {8, "-129", 10, true, std::nullopt},
      {8, "-0", 10, false, 0},      {8, "+12", 10, false, 12},     {8, "FF", 16, false, 255},
      {8, "ff", 16, true, std::nullopt}, {8, "-80", 16, true, -128}, {8, "377", 8, false, 255},
      {8, "400", 8, false, std::nullopt}, {8, "11111111", 2, false, 255}, {8, "102", 2, false, std::nullopt},
      {8, "", 10, false, std::nullopt}, {8, "-", 10, false, std::nullopt}, {8, "12a", 10, false, std::nullopt},
      {8, "0x12", 16, false, std::nullopt}, {8, " 1", 10, false, std::nullopt}, {8, "1", 7, false, std::nullopt},
      {1, "1", 10, false, 1},       {1, "-1", 10, true, -1},       {1, "1", 10, true, std::nullopt},
      {0, "0", 10, false, 0},       {0, "1", 10, false, std::nullopt},
      {64, "18446744073709551615", 10, false, -1}, {64, "18446744073709551616", 10, false, std::nullopt},
      {64, "-9223372036854775808", 10, true, INT64_MIN}, {64, "-9223372036854775809", 10, true, std::nullopt},
      {64, "00000000000000000000000000000042", 10, false, 42},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " '" + c.text + "' radix " + std::to_string(c.radix));
    std::optional<APInt> parsed = APInt::fromString(c.width, c.text, c.radix, c.isSigned);
    // This must be an ASSERT, because the code below dereferences both optionals once one of them
    // is known to hold a value.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->getBitWidth(), c.width);
      EXPECT_EQ(*parsed, APInt(c.width, uint64_t(*c.expected), true));
    }
  }
}

TEST(APIntTest, WideValuesConvertToAndFromDecimal) {
  const char *twoTo200 = "1606938044258990275541962092341162602522202993782792835301376";
  // 2^200 has its set bit at index 200, so 201 is the smallest width that holds it. In hex it is a
  // 1 followed by 200 / 4 = 50 zeros.
  APInt big = APInt::getOneBitSet(201, 200);
  EXPECT_EQ(big.toString(10, false), twoTo200);
  EXPECT_EQ(APInt(201, twoTo200, 10), big);
  EXPECT_EQ(big.toString(16, false), "1" + std::string(50, '0'));
  EXPECT_EQ((-big.zext(202)).toString(10, true), std::string("-") + twoTo200);
  // The value wraps modulo 2^width when constructed from text.
  EXPECT_EQ(APInt(8, "300", 10).getZExtValue(), 44u);
  EXPECT_EQ(APInt(8, "-1", 10).getZExtValue(), 255u);
  std::optional<APInt> any = APInt::fromStringAnyWidth(twoTo200, 10);
  ASSERT_TRUE(any);
  // The width is the smallest that fits: 201 unsigned bits here, and 8 bits of two's complement
  // for -128 below.
  EXPECT_EQ(any->getBitWidth(), 201u);
  std::optional<APInt> negative = APInt::fromStringAnyWidth("-128", 10);
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->getBitWidth(), 8u);
  EXPECT_EQ(negative->getSExtValue(), -128);
}

TEST(APIntTest, LongTextIsHandledInLinearTime) {
  // The wrapping constructor reduces as it reads: 10^2000 is 0 modulo 2^8.
  std::string power = "1" + std::string(2000, '0');
  EXPECT_TRUE(APInt(8, power, 10).isZero());
  // The text is 2^64 + 1, which leaves 1. The octal case below has digits of 3 bits that do not
  // line up with a 4-bit width: 0777 is 0x1ff, and its low four bits are 0xf.
  EXPECT_EQ(APInt(64, "18446744073709551617", 10).getZExtValue(), 1u);
  EXPECT_EQ(APInt(8, "1FF", 16).getZExtValue(), 0xffu);
  EXPECT_EQ(APInt(4, "777", 8).getZExtValue(), 0xfu);
  // Checked parsing refuses a huge literal without reading it all, but
  // leading zeros do not count against the width.
  std::string huge(2'000'000, '7');
  EXPECT_FALSE(APInt::fromString(64, huge, 10));
  EXPECT_FALSE(APInt::fromString(64, "-" + huge, 16));
  std::optional<APInt> padded = APInt::fromString(8, std::string(100000, '0') + "255", 10);
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->getZExtValue(), 255u);
}

TEST(APIntTest, WideDivisionIsConsistent) {
  std::mt19937_64 rng(42);
  for (unsigned width : {130u, 256u, 1000u}) {
    for (int i = 0; i < 50; ++i) {
      std::vector<uint64_t> words(APInt::getNumWords(width));
      for (uint64_t &w : words)
        w = rng();
      APInt a(width, words);
      // The random shift gives divisors of many lengths, and ORing in 1 keeps the divisor from
      // being zero.
      APInt b = a.lshr(unsigned(rng() % width)) | APInt(width, 1);
      APInt q, r;
      APInt::udivrem(a, b, q, r);
      EXPECT_TRUE(r.ult(b));
      // The host has no integers this wide, so the result is checked by the division identity
      // together with the bound on the remainder.
      EXPECT_EQ(q * b + r, a);
      uint64_t small = rng() | 1, rest;
      APInt::udivrem(a, small, q, rest);
      EXPECT_LT(rest, small);
      EXPECT_EQ(q * small + APInt(width, rest), a);
    }
  }
}

// The conversions the way they were always done, a digit (reading) or a
// chunk of 19 digits (writing) at a time: quadratic, and independent of the
// divide-and-conquer paths that long decimal text takes.
std::string slowUnsignedText(APInt magnitude, unsigned radix) {
  std::string text;
  if (radix != 10) {
    unsigned bitsPerDigit = radix == 16 ? 4 : radix == 8 ? 3 : 1;
    // Digits come out least significant first and are reversed at the end. When the width is no
    // multiple of the digit size, the top digit is short: in octal at width 64 its first bit is
    // 63, and the inner bound stops there.
    for (unsigned bit = 0, active = magnitude.getActiveBits(); bit < active; bit += bitsPerDigit) {
      unsigned digit = 0;
      for (unsigned k = 0; k < bitsPerDigit && bit + k < magnitude.getBitWidth(); ++k)
        digit |= unsigned(magnitude[bit + k]) << k;
      text.push_back("0123456789ABCDEF"[digit]);
    }
  } else {
    while (!magnitude.isZero()) {
      APInt quotient;
      uint64_t chunk;
      APInt::udivrem(magnitude, 10000000000000000000ULL, quotient, chunk);
      // Every chunk but the last must give all 19 digits, zeros included; the last stops when it
      // runs out, so no leading zeros appear. For 10^19 + 5 the first chunk gives 5 and 18 zeros,
      // the second gives 1, and the reversed text has 20 digits.
      bool last = quotient.isZero();
      for (unsigned k = 0; k < 19 && (!last || chunk); ++k, chunk /= 10)
        text.push_back(char('0' + chunk % 10));
      magnitude = std::move(quotient);
    }
  }
  if (text.empty())
    text = "0";
  return std::string(text.rbegin(), text.rend());
}

std::string slowText(const APInt &value, unsigned radix, bool isSigned) {
  // Negating the signed minimum returns the same bits, which read as unsigned are the right
  // magnitude: 0x80 at width 8 gives "-128".
  if (isSigned && value.isNegative())
    return "-" + slowUnsignedText(-value, radix);
  return slowUnsignedText(value, radix);
}

// The unsigned digits read modulo 2^width.
APInt slowValue(unsigned width, const std::string &digits, unsigned radix) {
  APInt value(width, 0);
  for (char c : digits) {
    value *= radix;
    // Accepts digits and upper-case letters alone. Each step wraps at the width of value, so "300"
    // at width 8 goes 3, 30, 44.
    value += uint64_t(c <= '9' ? c - '0' : c - 'A' + 10);
  }
  return value;
}

// The generator is taken by reference, so successive calls continue one sequence instead of
// repeating a value.
APInt randomValue(unsigned width, std::mt19937_64 &rng) {
  std::vector<uint64_t> words(APInt::getNumWords(width));
  for (uint64_t &word : words)
    word = rng();
  return APInt(width, words);
}

// Values whose decimal form has long runs of zeros or nines, or whose words
// do: the limbs and words the conversions split at must all be kept.
std::vector<APInt> edgeValues(unsigned width) {
  std::vector<APInt> values = {APInt::getZero(width), APInt(width, 1), APInt::getAllOnes(width),
                               APInt::getSignedMinValue(width), APInt::getSignedMaxValue(width)};
  // 10^(19 k) and one less, for k around powers of two and at the top.
  APInt power(width, 1);
  // 10^19 is below 2^64, so with more than 64 bits spare the next multiplication cannot wrap and
  // power stays an exact power of ten. Narrow widths skip the loop.
  for (unsigned k = 1; power.getActiveBits() + 64 < width; ++k) {
    power *= 10000000000000000000ULL;
    // True for k = 1, 2, 3, 4, 7, 8, 15, 16 and so on: a power of two or one less. The second
    // condition below adds the last powers before the width runs out.
    bool nearPowerOfTwo = (k & (k + 1)) == 0 || (k & (k - 1)) == 0;
    if (nearPowerOfTwo || power.getActiveBits() + 128 > width) {
      values.push_back(power);
      values.push_back(power - 1);
    }
  }
  for (unsigned bit = 64; bit < width; bit *= 2) {
    values.push_back(APInt::getOneBitSet(width, bit));
    values.push_back(APInt::getOneBitSet(width, bit) - 1);
    values.push_back(APInt::getOneBitSet(width, bit) | APInt(width, 1));
  }
  return values;
}

// Every radix, signed and unsigned, at widths from one word to tens of
// thousands of bits (past the sizes where the decimal paths change): the
// text is what the slow conversion gives, and it reads back to the value.
TEST(APIntTest, TextMatchesTheSlowConversionAtAnyWidth) {
  std::mt19937_64 rng(7);
  for (unsigned width : {1u, 17u, 64u, 65u, 128u, 1000u, 1025u, 1088u, 4103u, 20000u, 70001u}) {
    std::vector<APInt> values = edgeValues(width);
    // The slow conversion takes quadratic time, so widths above 10,000 get two rounds of random
    // values instead of six. The shifted value in each round varies the number of leading zero
    // bits.
    for (int i = 0; i < (width > 10000 ? 2 : 6); ++i) {
      values.push_back(randomValue(width, rng));
      values.push_back(randomValue(width, rng).lshr(unsigned(rng() % width)));
    }
    for (const APInt &value : values) {
      for (unsigned radix : {2u, 8u, 10u, 16u}) {
        for (bool isSigned : {false, true}) {
          std::string text = value.toString(radix, isSigned);
          ASSERT_EQ(text, slowText(value, radix, isSigned)) << "width " << width << ", radix " << radix;
          std::optional<APInt> back = APInt::fromString(width, text, uint8_t(radix), isSigned);
          ASSERT_TRUE(back) << "width " << width << ", radix " << radix;
          EXPECT_EQ(*back, value) << "width " << width << ", radix " << radix;
          EXPECT_EQ(APInt(width, text, uint8_t(radix)), value);
        }
      }
    }
  }
}

TEST(APIntTest, LongDecimalTextReadsLikeTheSlowConversion) {
  std::mt19937_64 rng(11);
  std::string digits;
  for (int i = 0; i < 6000; ++i)
    digits.push_back(char('0' + rng() % 10));
  // All digits, or the zeros and nines a split can leave at the top of
  // either part; a wrapping width narrower than the value, or wider.
  std::vector<std::string> texts = {digits, "1" + std::string(4000, '0'), std::string(4000, '9'),
                                    std::string(3000, '0') + digits.substr(0, 2000),
                                    digits.substr(0, 2432) + std::string(2432, '0'),
                                    "7" + std::string(1215, '0') + "3", std::string(5000, '0')};
  for (const std::string &text : texts) {
    // 6000 digits need just under 20,000 bits, so 1100 and 8000 force wrapping for the longest
    // text and 25,000 holds each text exactly. The exact value is needed for the any-width check
    // below.
    for (unsigned width : {1100u, 8000u, 25000u}) {
      EXPECT_EQ(APInt(width, text, 10), slowValue(width, text, 10)) << text.size() << " digits, width " << width;
      EXPECT_EQ(APInt(width, "-" + text, 10), -slowValue(width, text, 10));
    }
    std::optional<APInt> any = APInt::fromStringAnyWidth(text, 10);
    ASSERT_TRUE(any);
    APInt expected = slowValue(25000, text, 10);
    // Text made of zeros has no active bits but still gets a width of 1.
    EXPECT_EQ(any->getBitWidth(), std::max(1u, expected.getActiveBits()));
    EXPECT_EQ(any->zext(25000), expected);
  }
  // A character that is not a digit is found anywhere in long text.
  std::string bad = digits;
  bad[3000] = 'x';
  EXPECT_FALSE(APInt::fromString(25000, bad, 10));
  EXPECT_FALSE(APInt::fromStringAnyWidth(bad, 10));
  EXPECT_FALSE(APInt::fromStringAnyWidth(digits + "-", 10));
}

// Values of a million bits: powers of ten read as themselves and print as a
// one and their zeros, and a random value survives the round trip in every
// radix.
TEST(APIntTest, MillionBitValuesRoundTrip) {
  const unsigned width = 1'000'000;
  // 10^(19 * 2^13 - 1) and 10^(19 * 2^13): the largest power of ten that
  // reading splits off, and one digit less; computed by multiplication at a
  // width that just holds them.
  APInt expected(520'000, 1);
  // 8191 factors of 10^19 and one of 10^18 give 10^(19 * 8192 - 1). That and the next power need
  // about 517,000 bits, so 520,000 holds both without wrapping.
  for (size_t k = 0; k < 8191; ++k)
    expected *= 10000000000000000000ULL;
  expected *= 1000000000000000000ULL;
  for (size_t zeros : {size_t(19 * 8192 - 1), size_t(19 * 8192), size_t(299'999)}) {
    std::string text = "1" + std::string(zeros, '0');
    std::optional<APInt> power = APInt::fromString(width, text, 10);
    ASSERT_TRUE(power);
    // The first two exponents are consecutive, so one multiplication by 10 carries expected from
    // one to the next; reordering the list would break this. The third is checked by its text
    // alone.
    if (zeros < 299'999) {
      EXPECT_EQ(*power, expected.zext(width)) << zeros;
      expected *= 10;
    }
    EXPECT_EQ(power->toString(10, false), text);
    EXPECT_EQ((*power - 1).toString(10, false), std::string(zeros, '9'));
    EXPECT_EQ((-*power).toString(10, true), "-" + text);
  }
  std::mt19937_64 rng(13);
  APInt value = randomValue(width, rng);
  for (unsigned radix : {2u, 8u, 10u, 16u})
    for (bool isSigned : {false, true}) {
      std::optional<APInt> back = APInt::fromString(width, value.toString(radix, isSigned), uint8_t(radix), isSigned);
      ASSERT_TRUE(back);
      EXPECT_EQ(*back, value) << "radix " << radix;
    }
}

TEST(APIntTest, DifferentWidthsCompareByValueButAreNeverEqual) {
  // Equality requires equal widths, whereas the ordering functions and isSameValue compare the
  // numbers. So a and b are unequal, yet neither is below the other.
  APInt a(8, 5), b(16, 5), minus1(8, uint64_t(-1), true);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(APInt::isSameValue(a, b));
  EXPECT_FALSE(a.ult(b));
  EXPECT_TRUE(a.ule(b));
  EXPECT_TRUE(minus1.ugt(b));          // 255 > 5
  EXPECT_TRUE(minus1.slt(b));          // -1 < 5
  EXPECT_TRUE(APInt(0, 0) != APInt(1, 0));
  EXPECT_TRUE(APInt(128, 5) == 5u);
  // The low word of 2^100 is zero, so a comparison that looked at one word would wrongly report
  // equality.
  EXPECT_FALSE(APInt::getOneBitSet(128, 100) == 0u);
  EXPECT_TRUE(APInt::getOneBitSet(128, 100).ugt(UINT64_MAX));
}

TEST(APIntTest, ZeroWidthValuesAreUsable) {
  APInt zero(0, 0);
  EXPECT_EQ(zero.getZExtValue(), 0u);
  EXPECT_EQ(zero.getSExtValue(), 0);
  EXPECT_TRUE(zero.isZero());
  EXPECT_EQ(zero.getActiveBits(), 0u);
  EXPECT_EQ((zero + zero).getBitWidth(), 0u);
  EXPECT_EQ(zero.shl(3), zero);
  EXPECT_EQ(zero.toString(10, true), "0");
  EXPECT_EQ(zero.zext(8), APInt(8, 0));
  EXPECT_EQ(APInt(8, 0xab).trunc(0), zero);
}

TEST(APIntTest, WideValuesExposeTheirLowBits) {
  APInt wide = APInt::getAllOnes(128);
  EXPECT_EQ(wide.getZExtValue(), UINT64_MAX);
  EXPECT_EQ(wide.getSExtValue(), -1);
  EXPECT_EQ(wide.getLimitedValue(), UINT64_MAX);
  // 2^64 has a low word of 0, so the limit has to be judged on all words; getZExtValue below
  // returns just that low word.
  EXPECT_EQ(APInt::getOneBitSet(128, 64).getLimitedValue(99), 99u);
  EXPECT_EQ(APInt::getOneBitSet(128, 64).getZExtValue(), 0u);
  EXPECT_EQ(wide.getNumWords(), 2u);
  EXPECT_EQ(wide.getRawData()[1], UINT64_MAX);
}

TEST(APIntTest, BitsAndConstants) {
  APInt v(70, 0);
  v.setBit(69);
  v.setBit(3);
  EXPECT_TRUE(v[69]);
  EXPECT_TRUE(v[3]);
  EXPECT_FALSE(v[4]);
  v.clearBit(69);
  EXPECT_EQ(v, APInt(70, 8));
  // The end index is exclusive: bits 60 to 67 are set, across the word boundary at 64. Extracting
  // from bit 59 puts them at 1 to 8, which is 0x1fe.
  EXPECT_EQ(APInt::getBitsSet(70, 60, 68).extractBits(10, 59).getZExtValue(), 0x1feu);
  EXPECT_EQ(APInt::getSignedMaxValue(8).getZExtValue(), 0x7fu);
  EXPECT_EQ(APInt::getSignedMinValue(8).getZExtValue(), 0x80u);
  EXPECT_EQ(APInt::getHighBitsSet(70, 2), APInt::getOneBitSet(70, 69) | APInt::getOneBitSet(70, 68));
  APInt inserted(32, 0);
  inserted.insertBits(APInt(8, 0xab), 12);
  EXPECT_EQ(inserted.getZExtValue(), 0xab000u);
  // The receiver becomes the high half and the argument the low half.
  EXPECT_EQ(APInt(8, 0x12).concat(APInt(8, 0x34)), APInt(16, 0x1234));
  EXPECT_TRUE(APInt(16, 255).isIntN(8));
  EXPECT_FALSE(APInt(16, 256).isIntN(8));
  // As a signed number, 255 needs a ninth bit for the sign, though it fits in 8 unsigned bits.
  EXPECT_FALSE(APInt(16, 255).isSignedIntN(8));
  EXPECT_TRUE(APInt(16, uint64_t(-128), true).isSignedIntN(8));
  EXPECT_FALSE(APInt(16, uint64_t(-129), true).isSignedIntN(8));
  EXPECT_DEATH((void)APInt(8, 0).setBit(8), "bit 8 out of range for width 8");
}

TEST(APIntTest, HashFollowsValueAndWidth) {
  // Equal values must hash alike. The two inequalities below hold for these inputs and do not
  // promise freedom from collisions; the second follows equality, which tells widths apart.
  EXPECT_EQ(hash_value(APInt(65, 7)), hash_value(APInt(65, 7)));
  EXPECT_NE(hash_value(APInt(65, 7)), hash_value(APInt(65, 8)));
  EXPECT_NE(hash_value(APInt(8, 7)), hash_value(APInt(16, 7)));
}

TEST(APIntTest, PrintsSignedOrUnsigned) {
  std::string text;
  raw_string_ostream os(text);
  APInt v(8, 0xff);
  v.print(os, true);
  os << " ";
  v.print(os, false);
  // The stream operator prints as signed: 0 - 3 wraps to 2^128 - 3 and appears as -3.
  os << " " << APInt(128, 0) - APInt(128, 3);
  EXPECT_EQ(text, "-1 255 -3");
  SmallVector<char, 16> buffer;
  APInt(16, 0xbeef).toString(buffer, 16, false, /*formatAsCLiteral=*/true);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), "0xBEEF");
}

TEST(APSIntTest, SignednessDrivesComparisonAndPrinting) {
  // Both hold the bits 0xff and differ in the flag alone, so each differing result below comes
  // from signedness.
  APSInt s(APInt(8, 0xff), /*isUnsigned=*/false), u(APInt(8, 0xff), /*isUnsigned=*/true);
  EXPECT_EQ(s.toString(), "-1");
  EXPECT_EQ(u.toString(), "255");
  EXPECT_EQ(s.getExtValue(), -1);
  EXPECT_EQ(u.getExtValue(), 255);
  EXPECT_TRUE(s < APSInt(APInt(8, 0), false));
  EXPECT_FALSE(u < APSInt(APInt(8, 0), true));
  // compareValues goes by the numbers, across signedness and width: -1 is below 255, and 255 in 16
  // bits equals 255 in 8.
  EXPECT_EQ(APSInt::compareValues(s, u), -1);
  EXPECT_EQ(APSInt::compareValues(APSInt(APInt(16, 255), true), u), 0);
  EXPECT_EQ(s.extend(16).getSExtValue(), -1);
  EXPECT_EQ(u.extend(16).getZExtValue(), 255u);
  // Division follows the flag as well: -1 / 2 rounds toward zero to 0, while 255 / 2 is 127.
  EXPECT_EQ((s / APSInt(APInt(8, 2), false)).getExtValue(), 0);
  EXPECT_EQ((u / APSInt(APInt(8, 2), true)).getExtValue(), 127);
  APSInt parsed("-300");
  EXPECT_TRUE(parsed.isSigned());
  EXPECT_EQ(parsed.getExtValue(), -300);
  EXPECT_TRUE(APSInt("300").isUnsigned());
  // 2^64 - 1 exceeds the int64_t range, so the result is empty.
  EXPECT_FALSE(APSInt::getUnsigned(UINT64_MAX).tryExtValue());
}
} // namespace
