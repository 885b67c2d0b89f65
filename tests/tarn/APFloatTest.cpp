// APFloat: encodings of every format, conversion between every pair of
// formats against an independent rounding model, arithmetic and parsing
// against the host's IEEE arithmetic, and shortest printing that reads back
// to the same bits (exhaustively for the 8- and 16-bit formats).
#include "tarn/APFloat.h"
#include "tarn/SmallVector.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace tarn;

namespace {
// One row per format. Precision counts the leading bit whether or not the format stores it, and
// the exponents are those of normal values written as 1.f * 2^e. For half, 11 bits and a maximum
// exponent of 15 give (2 - 2^-10) * 2^15 = 65504.
struct Format {
  const fltSemantics &sem;
  const char *name;
  int precision, minExponent, maxExponent;
  // When this is false, referenceRound expects NaN wherever a value overflows.
  bool hasInfinity;
  // HUGE_VAL in the x87 and quad rows, whose largest values do not fit in a double. referenceRound
  // returns before reading the field for those rows.
  double largest;
};

// The e4m3fn row reaches exponent 8 where e4m3 stops at 7, because without an infinity its top
// exponent field also holds finite values: 1.75 * 2^8 = 448. A row added here is picked up by the
// conversion, narrow arithmetic and exhaustive tests, each of which filters by width or precision.
const Format kFormats[] = {
    {APFloat::IEEEhalf(), "half", 11, -14, 15, true, 65504.0},
    {APFloat::BFloat(), "bfloat", 8, -126, 127, true, 0x1.fep127},
    {APFloat::IEEEsingle(), "single", 24, -126, 127, true, 0x1.fffffep127},
    {APFloat::IEEEdouble(), "double", 53, -1022, 1023, true, 0x1.fffffffffffffp1023},
    {APFloat::x87DoubleExtended(), "x87", 64, -16382, 16383, true, HUGE_VAL},
    {APFloat::IEEEquad(), "quad", 113, -16382, 16383, true, HUGE_VAL},
    {APFloat::FloatTF32(), "tf32", 11, -126, 127, true, 0x1.ffcp127},
    {APFloat::Float8E5M2(), "e5m2", 3, -14, 15, true, 57344.0},
    {APFloat::Float8E4M3(), "e4m3", 4, -6, 7, true, 240.0},
    {APFloat::Float8E4M3FN(), "e4m3fn", 4, -6, 8, false, 448.0},
};

// Double itself counts as wide: a model computed in double cannot check rounding at 53 bits or
// more.
bool isWide(const Format &f) { return f.precision >= 53; }

// The value `v` rounded to nearest-even in `f`, computed in double: exact
// for every format of at most 24 bits of precision.
double referenceRound(double v, const Format &f) {
  // A double is exact in double, x87 and quad, whose precision and exponent range contain it, so
  // there is nothing to round.
  if (isWide(f))
    return v;
  if (std::isnan(v))
    return v;
  if (std::isinf(v))
    return f.hasInfinity ? v : std::numeric_limits<double>::quiet_NaN();
  if (v == 0)
    return v;
  // frexp returns a fraction in [0.5, 1), so the exponent of the leading bit is exp - 1.
  int exp;
  (void)std::frexp(v, &exp);
  // Clamping to the smallest normal exponent gives denormals their fixed spacing. For 6e-8 in half
  // the leading exponent is -24, lead becomes -14 and the step is 2^-24, so the value rounds to
  // one step.
  int lead = std::max(exp - 1, f.minExponent);
  // The step between neighbouring values around v. Being a power of two, it scales v without
  // adding a rounding error of its own.
  double scale = std::ldexp(1.0, lead - (f.precision - 1));
  // nearbyint follows the host's current rounding mode, so this function must run with
  // FE_TONEAREST in force. It also keeps the sign of a result that rounds to zero. For 2.25 in
  // e5m2 the step is 0.5, 4.5 goes to the even 4, and the result is 2.0.
  double rounded = std::nearbyint(v / scale) * scale;
  // The range test comes after rounding, because a value above the largest may still round down to
  // it. In half, 65519.99 gives 65504, while 65520 is a tie that goes to 65536 and so overflows.
  if (std::fabs(rounded) > f.largest)
    return f.hasInfinity ? std::copysign(HUGE_VAL, v) : std::numeric_limits<double>::quiet_NaN();
  return rounded;
}

// Builds test operands: the double is converted in place, rounding to nearest-even where the
// target is narrower. The status and losesInfo are dropped, so callers that need the value
// actually held must read it back.
APFloat fromDouble(double v, const fltSemantics &sem) {
  APFloat x(v);
  bool losesInfo;
  (void)x.convert(sem, APFloat::rmNearestTiesToEven, &losesInfo);
  return x;
}

// The buffer is passed with its length, so it needs no terminating NUL.
std::string text(const SmallVectorImpl<char> &buffer) { return std::string(buffer.data(), buffer.size()); }

// Hexadecimal in capitals without leading zeros, which is why the smallest x87 value is expected
// as plain "1". It serves the formats whose patterns do not fit in 64 bits.
std::string bitsText(const APFloat &v) { return v.bitcastToAPInt().toString(16, false); }

// For formats of at most 64 bits. The x87 and quad patterns are compared through bitsText or as
// APInt instead.
uint64_t bitsOf(const APFloat &v) { return v.bitcastToAPInt().getZExtValue(); }

// --- Encodings -------------------------------------------------------------

TEST(APFloatTest, SpecialValuesHaveTheirEncodings) {
  // Expected patterns of the positive values, right-aligned in 64 bits. The negative form is
  // derived in the loop by setting the top bit.
  struct Case {
    const fltSemantics &sem;
    uint64_t largest, smallest, smallestNormal, inf, qnan;
  };
  // In half, 0x7bff is the exponent field one below all ones with a full fraction, 0x7c00 is all
  // ones with an empty fraction, and 0x7e00 adds the quiet bit. In tf32 the 8-bit exponent sits
  // above 10 fraction bits, so infinity is 255 << 10 = 0x3fc00.
  const Case cases[] = {
      {APFloat::IEEEhalf(), 0x7bff, 0x0001, 0x0400, 0x7c00, 0x7e00},
      {APFloat::BFloat(), 0x7f7f, 0x0001, 0x0080, 0x7f80, 0x7fc0},
      {APFloat::IEEEsingle(), 0x7f7fffff, 0x1, 0x00800000, 0x7f800000, 0x7fc00000},
      {APFloat::IEEEdouble(), 0x7fefffffffffffff, 0x1, 0x0010000000000000, 0x7ff0000000000000, 0x7ff8000000000000},
      {APFloat::FloatTF32(), 0x3fbff, 0x1, 0x400, 0x3fc00, 0x3fe00},
      {APFloat::Float8E5M2(), 0x7b, 0x01, 0x04, 0x7c, 0x7e},
      {APFloat::Float8E4M3(), 0x77, 0x01, 0x08, 0x78, 0x7c},
      // No infinity: getInf gives the only NaN.
      {APFloat::Float8E4M3FN(), 0x7e, 0x01, 0x08, 0x7f, 0x7f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(APFloat::semanticsName(c.sem).str());
    EXPECT_EQ(bitsOf(APFloat::getLargest(c.sem)), c.largest);
    EXPECT_EQ(bitsOf(APFloat::getSmallest(c.sem)), c.smallest);
    EXPECT_EQ(bitsOf(APFloat::getSmallestNormalized(c.sem)), c.smallestNormal);
    EXPECT_EQ(bitsOf(APFloat::getInf(c.sem)), c.inf);
    EXPECT_EQ(bitsOf(APFloat::getQNaN(c.sem)), c.qnan);
    unsigned size = APFloat::getSizeInBits(c.sem);
    // The sign is the top bit of the format's own width, bit 18 for tf32, so the expectation is
    // built at that width and not in a 64-bit word.
    EXPECT_EQ(APFloat::getLargest(c.sem, true).bitcastToAPInt(), APInt(size, c.largest) | APInt::getOneBitSet(size, size - 1));
    EXPECT_TRUE(APFloat::getSmallest(c.sem).isDenormal());
    EXPECT_TRUE(APFloat::getSmallest(c.sem).isSmallest());
    EXPECT_TRUE(APFloat::getLargest(c.sem).isLargest());
    EXPECT_FALSE(APFloat::getSmallestNormalized(c.sem).isDenormal());
  }
  // Ties the patterns above to values. For e4m3fn, 0x7e has exponent field 15 and fraction 6, so
  // 1.75 * 2^(15 - 7) = 448. For e4m3, 0x77 is 1.875 * 2^7 = 240, and for e5m2, 0x7b is 1.75 *
  // 2^15 = 57344.
  EXPECT_EQ(APFloat::getLargest(APFloat::Float8E4M3FN()).convertToDouble(), 448.0);
  EXPECT_EQ(APFloat::getLargest(APFloat::Float8E4M3()).convertToDouble(), 240.0);
  EXPECT_EQ(APFloat::getLargest(APFloat::Float8E5M2()).convertToDouble(), 57344.0);
  EXPECT_TRUE(APFloat::getInf(APFloat::Float8E4M3FN()).isNaN());
  EXPECT_FALSE(APFloat::semanticsHasInfinity(APFloat::Float8E4M3FN()));
}

TEST(APFloatTest, WideFormatsEncodeAsTheirHardware) {
  // x87 stores its integer bit, so 1.0 is the biased exponent 3FFF followed by a significand with
  // the top bit set. Infinity and the quiet NaN below keep that bit too. Quad leaves it implicit,
  // which is why -2.0 is C000 followed by zeros only.
  APFloat one87 = fromDouble(1.0, APFloat::x87DoubleExtended());
  EXPECT_EQ(bitsText(one87), "3FFF8000000000000000");
  EXPECT_EQ(bitsText(APFloat::getLargest(APFloat::x87DoubleExtended())), "7FFEFFFFFFFFFFFFFFFF");
  EXPECT_EQ(bitsText(APFloat::getSmallest(APFloat::x87DoubleExtended())), "1");
  EXPECT_EQ(bitsText(APFloat::getInf(APFloat::x87DoubleExtended(), true)), "FFFF8000000000000000");
  EXPECT_EQ(bitsText(APFloat::getQNaN(APFloat::x87DoubleExtended())), "7FFFC000000000000000");
  EXPECT_EQ(bitsText(fromDouble(-2.0, APFloat::IEEEquad())), "C0000000000000000000000000000000");
  EXPECT_EQ(bitsText(APFloat::getLargest(APFloat::IEEEquad())), "7FFEFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  EXPECT_EQ(APFloat::getSizeInBits(APFloat::x87DoubleExtended()), 80u);
  EXPECT_EQ(APFloat::getSizeInBits(APFloat::FloatTF32()), 19u);
  EXPECT_EQ(APFloat::semanticsPrecision(APFloat::IEEEquad()), 113u);
  // An x87 pattern without its integer bit (an "unnormal") is not a number.
  EXPECT_TRUE(APFloat(APFloat::x87DoubleExtended(), APInt(80, "3FFF0000000000000000", 16)).isNaN());
}

// Walks the whole pattern space, NaN payloads and both zeros included, so decoding must not
// canonicalize anything. A pattern that came back changed would alter a constant merely by storing
// it.
TEST(APFloatTest, EveryNarrowPatternDecodesAndEncodesIdentically) {
  for (const Format &f : kFormats) {
    unsigned size = APFloat::getSizeInBits(f.sem);
    // 19 bits lets tf32 in, at 2^19 = 524288 patterns. The next wider format has 32 bits and would
    // take far too long to enumerate.
    if (size > 19)
      continue;
    for (uint64_t bits = 0; bits < (uint64_t(1) << size); ++bits) {
      APFloat v(f.sem, APInt(size, bits));
      ASSERT_EQ(bitsOf(v), bits) << f.name;
    }
  }
}

TEST(APFloatTest, SemanticsEnumRoundTrips) {
  // S_MaxSemantics is itself a valid kind, so the bound is inclusive.
  for (int kind = 0; kind <= APFloat::S_MaxSemantics; ++kind) {
    const fltSemantics &sem = APFloat::EnumToSemantics(APFloat::Semantics(kind));
    EXPECT_EQ(APFloat::SemanticsToEnum(sem), kind);
  }
  // Compares addresses, not contents: a lookup by kind must return the same object as the named
  // accessor, since formats are identified by address, as in the conversion test below.
  EXPECT_EQ(&APFloat::EnumToSemantics(APFloat::S_Float8E4M3FN), &APFloat::Float8E4M3FN());
}

// --- Conversion ------------------------------------------------------------

const double kConversionValues[] = {
    0.0, -0.0, 1.0, -1.5, 0.1, 1.0 / 3, 2.5, 3.5, 1.0625, 1.09375, 15.5, 240, 248, 256, 448, 464, 470, 480,
    57344, 61440, 65504, 65519.99, 65520, 1e5, 3e38, 0x1.fffffep127, 0x1.ffffffp127, 1e300,
    6e-8, 5.960464477539063e-08, 2.98e-8, 2.9802322387695312e-08, 1e-40, 0x1p-149, 0x1p-150, 0x1.8p-150,
    0x1p-133, 0x1p-126, 0x1.8p-127, 1e-310, 0x1p-1074, 0.0009765625, 0.001953125, 0.0029296875, 0x1p-9,
    0x1p-10, -0x1.7p-8, 1.9375, 1.96875, 1.984375, 3.0e-45,
    HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN(),
};

// Each value is first rounded into the source format, and the expectation is then computed from
// what the source holds, not from the original double. Going from v directly would skip the first
// of the two roundings and give a different answer in some pairs.
TEST(APFloatTest, ConversionBetweenEveryPairOfFormatsRoundsCorrectly) {
  for (const Format &from : kFormats) {
    for (const Format &to : kFormats) {
      for (double v : kConversionValues) {
        APFloat source = fromDouble(v, from.sem);
        double sourceValue = source.convertToDouble();
        // NaN compares unequal to itself, so a NaN source is left to the isNaN checks further
        // down.
        if (!source.isNaN()) {
          ASSERT_EQ(sourceValue, referenceRound(v, from)) << from.name << " " << v;
        }
        // For single the expectation comes from the host's own double-to-float conversion, which
        // gives a second model independent of referenceRound.
        double expected = &to.sem == &APFloat::IEEEsingle() ? double(float(sourceValue)) : referenceRound(sourceValue, to);
        APFloat result = source;
        bool losesInfo;
        APFloat::opStatus status = result.convert(to.sem, APFloat::rmNearestTiesToEven, &losesInfo);
        SCOPED_TRACE(std::string(from.name) + " -> " + to.name + " of " + std::to_string(v));
        // Reached from a NaN source, and from infinity or overflow going into e4m3fn. The flags
        // for these differ by cause, and ConversionStatusFlags checks them case by case.
        if (std::isnan(expected)) {
          EXPECT_TRUE(result.isNaN());
          continue;
        }
        ASSERT_FALSE(result.isNaN());
        EXPECT_EQ(result.convertToDouble(), expected);
        // Needed as well as the value check, because -0.0 and 0.0 compare equal.
        EXPECT_EQ(result.isNegative(), std::signbit(expected));
        // NaN is already excluded, so inequality means that rounding moved the value. Infinity to
        // infinity counts as unchanged.
        bool changed = expected != sourceValue;
        EXPECT_EQ(losesInfo, changed);
        EXPECT_EQ((status & APFloat::opInexact) != 0, changed);
        // An infinite source is not an overflow. For example 0x1.ffffffp127 already becomes
        // infinity when rounded into single, so converting that to half must raise no flag,
        // whereas 1e5 held in single overflows half.
        EXPECT_EQ((status & APFloat::opOverflow) != 0, std::isinf(expected) && !source.isInfinity());
      }
    }
  }
}

TEST(APFloatTest, ConversionStatusFlags) {
  struct Case {
    double value;
    const fltSemantics &to;
    APFloat::roundingMode rm;
    APFloat::opStatus status;
    double result; // NaN for a NaN result
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Flags are expected as a complete set. In half, 1e-8 is below half of the smallest value 2^-24,
  // so nearest gives 0 and rounding upward gives 2^-24. In e4m3fn the step near 448 is 32, so 464
  // ties down to 448, while 470 rounds to 480, past the range. The last row shows that an exact
  // denormal is no underflow.
  const Case cases[] = {
      {1e-8, APFloat::IEEEhalf(), APFloat::rmNearestTiesToEven, APFloat::opUnderflow | APFloat::opInexact, 0.0},
      {1e-8, APFloat::IEEEhalf(), APFloat::rmTowardPositive, APFloat::opUnderflow | APFloat::opInexact, 0x1p-24},
      {65520, APFloat::IEEEhalf(), APFloat::rmNearestTiesToEven, APFloat::opOverflow | APFloat::opInexact, HUGE_VAL},
      // Truncated, 65520 is 65504: inexact, but no overflow.
      {65520, APFloat::IEEEhalf(), APFloat::rmTowardZero, APFloat::opInexact, 65504},
      {-1e6, APFloat::IEEEhalf(), APFloat::rmTowardPositive, APFloat::opOverflow | APFloat::opInexact, -65504},
      {448, APFloat::Float8E4M3FN(), APFloat::rmNearestTiesToEven, APFloat::opOK, 448},
      {464, APFloat::Float8E4M3FN(), APFloat::rmNearestTiesToEven, APFloat::opInexact, 448},
      {470, APFloat::Float8E4M3FN(), APFloat::rmNearestTiesToEven, APFloat::opOverflow | APFloat::opInexact, nan},
      {-1e9, APFloat::Float8E4M3FN(), APFloat::rmNearestTiesToEven, APFloat::opOverflow | APFloat::opInexact, nan},
      {1e9, APFloat::Float8E4M3FN(), APFloat::rmTowardZero, APFloat::opOverflow | APFloat::opInexact, 448},
      {HUGE_VAL, APFloat::Float8E4M3FN(), APFloat::rmNearestTiesToEven, APFloat::opInexact, nan},
      {1.1, APFloat::IEEEsingle(), APFloat::rmTowardZero, APFloat::opInexact, double(1.0999999f)},
      {1.1, APFloat::IEEEsingle(), APFloat::rmTowardPositive, APFloat::opInexact, double(1.1f)},
      {-1.1, APFloat::IEEEsingle(), APFloat::rmTowardNegative, APFloat::opInexact, double(-1.1f)},
      {2.25, APFloat::Float8E5M2(), APFloat::rmNearestTiesToAway, APFloat::opInexact, 2.5},
      {2.25, APFloat::Float8E5M2(), APFloat::rmNearestTiesToEven, APFloat::opInexact, 2.0},
      {0x1p-17, APFloat::Float8E5M2(), APFloat::rmNearestTiesToEven, APFloat::opUnderflow | APFloat::opInexact, 0.0},
      {0x1.8p-17, APFloat::Float8E5M2(), APFloat::rmNearestTiesToEven, APFloat::opUnderflow | APFloat::opInexact, 0x1p-16},
      {0x1p-16, APFloat::Float8E5M2(), APFloat::rmNearestTiesToEven, APFloat::opOK, 0x1p-16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " to " + APFloat::semanticsName(c.to).str());
    APFloat v(c.value);
    bool losesInfo;
    // Equality, not a mask test, so a missing flag and an extra flag both fail.
    EXPECT_EQ(v.convert(c.to, c.rm, &losesInfo), c.status);
    if (std::isnan(c.result)) {
      EXPECT_TRUE(v.isNaN());
    } else {
      EXPECT_EQ(v.convertToDouble(), c.result);
    }
  }
}

TEST(APFloatTest, NaNConversionKeepsPayloadAndQuietsSignalling) {
  // The exponent is all ones, the quiet bit (bit 51) is clear and bit 50 is set, which makes this
  // a signalling NaN with payload bits at both ends of the fraction.
  APFloat signalling(APFloat::IEEEdouble(), APInt(64, 0x7ff4000000000001));
  EXPECT_TRUE(signalling.isSignaling());
  bool losesInfo;
  APFloat single = signalling;
  // Narrowing keeps the top 23 of the 52 fraction bits: 0x4000000000001 >> 29 is 0x200000, and
  // setting the quiet bit 0x400000 gives 0x7fe00000. The lowest payload bit falls off. Quieting is
  // what raises the invalid flag.
  EXPECT_EQ(single.convert(APFloat::IEEEsingle(), APFloat::rmNearestTiesToEven, &losesInfo), APFloat::opInvalidOp);
  EXPECT_EQ(bitsOf(single), 0x7fe00000u); // high payload bit kept, quiet bit set
  EXPECT_FALSE(single.isSignaling());
  APFloat quiet(APFloat::IEEEsingle(), APInt(32, 0xffc00123));
  APFloat wide = quiet;
  EXPECT_EQ(wide.convert(APFloat::IEEEdouble(), APFloat::rmNearestTiesToEven, &losesInfo), APFloat::opOK);
  EXPECT_FALSE(losesInfo);
  // Widening shifts the fraction left by 29, so 0x123 becomes 0x2460000000 and the sign and quiet
  // bit stay on top. The bits shifted in are zero, so narrowing again below restores the original
  // pattern.
  EXPECT_EQ(bitsOf(wide), 0xfff8002460000000u);
  EXPECT_EQ(wide.convert(APFloat::IEEEsingle(), APFloat::rmNearestTiesToEven, &losesInfo), APFloat::opOK);
  EXPECT_EQ(bitsOf(wide), 0xffc00123u);
  // e4m3fn has no room for a payload: its one NaN magnitude is all ones. The sign survives, giving
  // 0xff instead of 0x7f.
  APFloat toFN = quiet;
  (void)toFN.convert(APFloat::Float8E4M3FN(), APFloat::rmNearestTiesToEven, &losesInfo);
  EXPECT_EQ(bitsOf(toFN), 0xffu);
}

TEST(APFloatTest, IntegerConversions) {
  struct Case {
    double value;
    unsigned width;
    bool isSigned;
    APFloat::roundingMode rm;
    // For an input out of range this is the nearest bound of the integer type, and for NaN it is
    // 0.
    int64_t expected;
    APFloat::opStatus status;
  };
  // The range is judged after rounding: -128.9 truncates to -128 and fits in i8, and -0.5
  // truncates to an unsigned 0, both merely inexact. 128.0 and -1.0 unsigned stay out of range, so
  // they saturate with opInvalidOp. 2^63 is one past INT64_MAX, while -2^63 is exactly INT64_MIN.
  const Case cases[] = {
      {2.5, 8, true, APFloat::rmNearestTiesToEven, 2, APFloat::opInexact},
      {3.5, 8, true, APFloat::rmNearestTiesToEven, 4, APFloat::opInexact},
      {-2.5, 8, true, APFloat::rmTowardZero, -2, APFloat::opInexact},
      {-2.5, 8, true, APFloat::rmTowardNegative, -3, APFloat::opInexact},
      {-2.5, 8, true, APFloat::rmNearestTiesToAway, -3, APFloat::opInexact},
      {127.0, 8, true, APFloat::rmTowardZero, 127, APFloat::opOK},
      {128.0, 8, true, APFloat::rmTowardZero, 127, APFloat::opInvalidOp},
      {-128.9, 8, true, APFloat::rmTowardZero, -128, APFloat::opInexact},
      {-129.0, 8, true, APFloat::rmTowardZero, -128, APFloat::opInvalidOp},
      {255.5, 8, false, APFloat::rmTowardZero, 255, APFloat::opInexact},
      {256.0, 8, false, APFloat::rmTowardZero, 255, APFloat::opInvalidOp},
      {-0.5, 8, false, APFloat::rmTowardZero, 0, APFloat::opInexact},
      {-1.0, 8, false, APFloat::rmTowardZero, 0, APFloat::opInvalidOp},
      {HUGE_VAL, 32, true, APFloat::rmTowardZero, INT32_MAX, APFloat::opInvalidOp},
      {std::numeric_limits<double>::quiet_NaN(), 32, true, APFloat::rmTowardZero, 0, APFloat::opInvalidOp},
      {0x1p63, 64, true, APFloat::rmTowardZero, INT64_MAX, APFloat::opInvalidOp},
      {-0x1p63, 64, true, APFloat::rmTowardZero, INT64_MIN, APFloat::opOK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " to i" + std::to_string(c.width));
    // The second argument says unsigned, hence the negation.
    APSInt result(c.width, !c.isSigned);
    bool isExact;
    EXPECT_EQ(APFloat(c.value).convertToInteger(result, c.rm, &isExact), c.status);
    // The mask is evaluated for unsigned rows only, and the shift of 1u needs their width to stay
    // below 32.
    EXPECT_EQ(result.getExtValue(), c.isSigned ? c.expected : int64_t(uint64_t(c.expected) & ((1u << c.width) - 1)));
    // Saturated results are not exact either, so isExact must agree with opOK and not just with
    // the absence of opInexact.
    EXPECT_EQ(isExact, c.status == APFloat::opOK);
  }
  APFloat fromInt(APFloat::IEEEsingle());
  // 16777217 is 2^24 + 1, halfway between two floats, and the tie goes to the even 16777216.
  EXPECT_EQ(fromInt.convertFromAPInt(APInt(32, 16777217), false, APFloat::rmNearestTiesToEven), APFloat::opInexact);
  EXPECT_EQ(fromInt.convertToDouble(), 16777216.0);
  // The flag makes the same 8 bits signed: 0x80 is read as -128, not 128.
  EXPECT_EQ(fromInt.convertFromAPInt(APInt(8, 0x80), true, APFloat::rmNearestTiesToEven), APFloat::opOK);
  EXPECT_EQ(fromInt.convertToDouble(), -128.0);
  EXPECT_EQ(APFloat(APFloat::IEEEhalf(), 70000).convertToDouble(), HUGE_VAL);
  EXPECT_EQ(APFloat(APFloat::IEEEdouble(), -3).convertToDouble(), -3.0);
  APFloat wide(APFloat::IEEEquad());
  // 2^128 - 1 has its leading bit at exponent 127, so the biased exponent is 16383 + 127 = 0x407E.
  // Truncation keeps the top 113 ones, so the fraction is all ones. Rounding to nearest would have
  // carried to 2^128.
  EXPECT_EQ(wide.convertFromAPInt(APInt::getAllOnes(128), false, APFloat::rmTowardZero), APFloat::opInexact);
  EXPECT_EQ(bitsText(wide), "407EFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
}

// --- Arithmetic against the host --------------------------------------------

struct HostRounding {
  APFloat::roundingMode rm;
  int host;
};
// The four modes that fesetround offers. Ties away from zero has no entry because the host has no
// such mode; it is checked through std::round and in the conversion tables.
const HostRounding kRoundings[] = {
    {APFloat::rmNearestTiesToEven, FE_TONEAREST},
    {APFloat::rmTowardZero, FE_TOWARDZERO},
    {APFloat::rmTowardPositive, FE_UPWARD},
    {APFloat::rmTowardNegative, FE_DOWNWARD},
};

// Mixes three kinds of operand, since uniformly random patterns would mostly pair values too far
// apart for their digits to interact.
double randomDouble(std::mt19937_64 &rng) {
  switch (rng() % 4) {
  case 0:
    return std::bit_cast<double>(rng()); // any pattern
  case 1:
    // Shifting by 12 clears the sign and the 11 exponent bits, leaving only a fraction: a positive
    // denormal or zero.
    return std::bit_cast<double>(rng() >> 12); // denormal
  default:
    // Half of the draws land here: a 53-bit integer over 2^52 lies in [0, 2) and is scaled by
    // 2^-20 to 2^19. Exponents this close make sums overlap, cancel and round.
    return std::ldexp(double(int64_t(rng() >> 11)) / 0x1p52, int(rng() % 40) - 20);
  }
}

TEST(APFloatTest, DoubleArithmeticMatchesHostInEveryRoundingMode) {
  // The seed is fixed, so a failing operand pair comes up again on the next run.
  std::mt19937_64 rng(7);
  for (const HostRounding &r : kRoundings) {
    for (int i = 0; i < 4000; ++i) {
      // Volatile on both sides keeps the host operations between the two
      // rounding-mode switches.
      volatile double a = randomDouble(rng), b = randomDouble(rng), c = randomDouble(rng);
      // The directed mode covers just the five host operations and is undone before anything is
      // compared or printed. APFloat is given its mode as an argument.
      std::fesetround(r.host);
      volatile double sum = a + b, difference = a - b, product = a * b, quotient = a / b, fused = std::fma(a, b, c);
      std::fesetround(FE_TONEAREST);
      // Takes the operation as a member pointer so that the four binary operations share one
      // comparison. The operation overwrites x, which starts as a fresh copy of a. A NaN is only
      // checked to be NaN, since hosts differ in the sign and payload they produce; other results
      // must match bit for bit, zero signs included.
      auto check = [&](double expected, APFloat::opStatus (APFloat::*op)(const APFloat &, APFloat::roundingMode),
                       const char *name) {
        APFloat x(a);
        (void)(x.*op)(APFloat(b), r.rm);
        if (std::isnan(expected))
          EXPECT_TRUE(x.isNaN()) << name << " " << a << " " << b;
        else
          EXPECT_EQ(bitsOf(x), std::bit_cast<uint64_t>(expected)) << name << " " << a << " " << b << " mode " << r.host;
      };
      check(sum, &APFloat::add, "add");
      check(difference, &APFloat::subtract, "subtract");
      check(product, &APFloat::multiply, "multiply");
      check(quotient, &APFloat::divide, "divide");
      // x becomes x * b + c with a single rounding, as std::fma gives. A product rounded before
      // the addition would differ in the last bit for some operands.
      APFloat x(a);
      (void)x.fusedMultiplyAdd(APFloat(b), APFloat(c), r.rm);
      if (std::isnan(fused))
        EXPECT_TRUE(x.isNaN());
      else
        EXPECT_EQ(bitsOf(x), std::bit_cast<uint64_t>(fused)) << "fma " << a << " " << b << " " << c;
    }
  }
}

TEST(APFloatTest, RemaindersAndIntegralRoundingMatchHost) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 4000; ++i) {
    double a = randomDouble(rng), b = randomDouble(rng);
    // fmod truncates the quotient and remainder rounds it to the nearest even integer, so for 5
    // and 3 they give 2 and -1. Both results are exact, which is why neither call takes a rounding
    // mode.
    APFloat x(a);
    (void)x.mod(APFloat(b));
    double expected = std::fmod(a, b);
    if (std::isnan(expected))
      EXPECT_TRUE(x.isNaN());
    else
      EXPECT_EQ(bitsOf(x), std::bit_cast<uint64_t>(expected)) << "fmod " << a << " " << b;
    // The first operation replaced x, so the operand is loaded again.
    x = APFloat(a);
    (void)x.remainder(APFloat(b));
    expected = std::remainder(a, b);
    if (std::isnan(expected))
      EXPECT_TRUE(x.isNaN());
    else
      EXPECT_EQ(bitsOf(x), std::bit_cast<uint64_t>(expected)) << "remainder " << a << " " << b;
    // The two arrays are parallel: entry m of one must be the counterpart of entry m of the other.
    // nearbyint stands for nearest-even only while the host is in its default mode. At 2.5 it
    // gives 2, where round gives 3. Comparing bits also checks that -0.5 rounded up is -0.0.
    double (*hostRound[])(double) = {std::nearbyint, std::trunc, std::ceil, std::floor, std::round};
    APFloat::roundingMode modes[] = {APFloat::rmNearestTiesToEven, APFloat::rmTowardZero, APFloat::rmTowardPositive,
                                     APFloat::rmTowardNegative, APFloat::rmNearestTiesToAway};
    for (int m = 0; m < 5; ++m) {
      x = APFloat(a);
      (void)x.roundToIntegral(modes[m]);
      expected = hostRound[m](a);
      if (std::isnan(expected))
        EXPECT_TRUE(x.isNaN());
      else
        EXPECT_EQ(bitsOf(x), std::bit_cast<uint64_t>(expected)) << "round " << m << " " << a;
    }
  }
}

// Narrow formats: the double result of two exactly converted operands,
// rounded once more, is the correctly rounded narrow result (double has more
// than twice their precision plus two bits).
TEST(APFloatTest, NarrowArithmeticMatchesModel) {
  std::mt19937_64 rng(3);
  for (const Format &f : kFormats) {
    // The highest precision that gets past this is single's 24 bits, which needs 2 * 24 + 2 = 50
    // bits for the second rounding to be harmless; double has 53.
    if (isWide(f))
      continue;
    unsigned size = APFloat::getSizeInBits(f.sem);
    for (int i = 0; i < 3000; ++i) {
      // Operands are drawn as raw patterns, not as values, so denormals, infinities and NaNs take
      // part as well.
      APFloat a(f.sem, APInt(size, rng())), b(f.sem, APInt(size, rng()));
      double x = a.convertToDouble(), y = b.convertToDouble();
      // In the same order as the results below, since k indexes both. The operators take no
      // rounding mode and are held to nearest-even, the rounding of referenceRound.
      const double expected[] = {x + y, x - y, x * y, x / y};
      APFloat results[] = {a + b, a - b, a * b, a / b};
      for (int k = 0; k < 4; ++k) {
        double want = referenceRound(expected[k], f);
        SCOPED_TRACE(std::string(f.name) + " op " + std::to_string(k) + " " + std::to_string(x) + ", " + std::to_string(y));
        if (std::isnan(want)) {
          EXPECT_TRUE(results[k].isNaN());
          continue;
        }
        EXPECT_EQ(results[k].convertToDouble(), want);
        // Tells -0.0 from 0.0, for instance when a small negative product rounds to zero.
        EXPECT_EQ(results[k].isNegative(), std::signbit(want));
      }
    }
  }
}

TEST(APFloatTest, ArithmeticStatusAndSpecialOperands) {
  const fltSemantics &sem = APFloat::IEEEsingle();
  APFloat inf = APFloat::getInf(sem), zero = APFloat::getZero(sem), one(1.0f);
  // The operations work in place, so x is reloaded before each one.
  APFloat x = inf;
  EXPECT_EQ(x.subtract(inf, APFloat::rmNearestTiesToEven), APFloat::opInvalidOp);
  EXPECT_TRUE(x.isNaN());
  x = one;
  EXPECT_EQ(x.divide(zero, APFloat::rmNearestTiesToEven), APFloat::opDivByZero);
  EXPECT_TRUE(x.isPosInfinity());
  x = zero;
  EXPECT_EQ(x.multiply(inf, APFloat::rmNearestTiesToEven), APFloat::opInvalidOp);
  x = APFloat::getLargest(sem);
  EXPECT_EQ(x.multiply(APFloat(2.0f), APFloat::rmNearestTiesToEven), APFloat::opOverflow | APFloat::opInexact);
  x = APFloat::getSmallest(sem);
  // Half of the smallest denormal is a tie between it and zero. Zero is the even choice, so the
  // result vanishes with both flags raised.
  EXPECT_EQ(x.divide(APFloat(2.0f), APFloat::rmNearestTiesToEven), APFloat::opUnderflow | APFloat::opInexact);
  EXPECT_TRUE(x.isPosZero());
  // x - x is +0, except toward negative where it is -0.
  x = one;
  EXPECT_EQ(x.subtract(one, APFloat::rmNearestTiesToEven), APFloat::opOK);
  EXPECT_TRUE(x.isPosZero());
  x = one;
  (void)x.subtract(one, APFloat::rmTowardNegative);
  EXPECT_TRUE(x.isNegZero());
  APFloat snan = APFloat::getSNaN(sem);
  x = one;
  // Any operation on a signalling NaN is invalid, and what comes out must be quiet, or the next
  // operation would signal again.
  EXPECT_EQ(x.add(snan, APFloat::rmNearestTiesToEven), APFloat::opInvalidOp);
  EXPECT_TRUE(x.isNaN());
  EXPECT_FALSE(x.isSignaling());
  EXPECT_TRUE(neg(one).isNegative());
  EXPECT_FALSE(abs(neg(one)).isNegative());
  EXPECT_EQ((-one).convertToDouble(), -1.0);
  // Mixing formats ends the process instead of converting silently. The statement runs in a child
  // process, so the test itself goes on.
  EXPECT_DEATH((void)(APFloat(1.0) + APFloat(1.0f)), "different formats");
}

TEST(APFloatTest, NextStepsThroughNeighbours) {
  const fltSemantics &sem = APFloat::IEEEhalf();
  // All 65536 half patterns. Half is small enough to enumerate, and the midpoint of two of its
  // neighbours is exact in double.
  for (uint64_t bits = 0; bits < 0x10000; ++bits) {
    APFloat v(sem, APInt(16, bits));
    if (v.isNaN())
      continue;
    double x = v.convertToDouble();
    APFloat up = v, down = v;
    (void)up.next(false);
    (void)down.next(true);
    // The neighbour is the nearest value in that direction.
    if (!v.isPosInfinity() && !v.isLargest()) {
      ASSERT_GT(up.convertToDouble(), x) << bits;
      // Shows that no value was skipped: the midpoint rounded downward must land on v again. For
      // 1.0, up is 1 + 2^-10 and the midpoint 1 + 2^-11 goes back to 1.0. If up had jumped two
      // steps, the midpoint would be the skipped value.
      APFloat mid = APFloat((x + up.convertToDouble()) / 2);
      bool losesInfo;
      (void)mid.convert(sem, APFloat::rmTowardNegative, &losesInfo);
      // From -0.0 the next value up is positive, so its midpoint rounds to +0.0 and differs from v
      // in sign. Any zero is therefore accepted for a zero.
      ASSERT_TRUE(mid.bitwiseIsEqual(v) || (v.isZero() && mid.isZero())) << bits;
    }
    if (!v.isNegInfinity()) {
      ASSERT_LT(down.convertToDouble(), x) << bits;
    }
  }
  // Stepping up from the smallest negative value reaches zero and keeps the sign.
  APFloat smallest = APFloat::getSmallest(sem, true);
  (void)smallest.next(false);
  EXPECT_TRUE(smallest.isNegZero());
}

// --- Comparison --------------------------------------------------------------

TEST(APFloatTest, CompareIsIEEE) {
  const fltSemantics &sem = APFloat::IEEEdouble();
  APFloat nan = APFloat::getNaN(sem), inf = APFloat::getInf(sem), ninf = APFloat::getInf(sem, true);
  APFloat pz = APFloat::getZero(sem), nz = APFloat::getZero(sem, true), one(1.0), tiny = APFloat::getSmallest(sem);
  struct Case {
    APFloat a, b;
    APFloat::cmpResult result;
  };
  // The three outcomes that bit comparison would get wrong are here: NaN is unordered even with
  // itself, the two zeros are equal in either order, and a larger pattern means a smaller value
  // when both are negative.
  const Case cases[] = {
      {nan, nan, APFloat::cmpUnordered}, {nan, one, APFloat::cmpUnordered}, {one, nan, APFloat::cmpUnordered},
      {pz, nz, APFloat::cmpEqual},       {nz, pz, APFloat::cmpEqual},       {one, one, APFloat::cmpEqual},
      {ninf, inf, APFloat::cmpLessThan}, {inf, inf, APFloat::cmpEqual},     {inf, one, APFloat::cmpGreaterThan},
      {tiny, pz, APFloat::cmpGreaterThan}, {neg(tiny), nz, APFloat::cmpLessThan},
      {APFloat(-2.0), APFloat(-1.0), APFloat::cmpLessThan}, {APFloat(0x1p-1022), tiny, APFloat::cmpGreaterThan},
      {APFloat(1.5), APFloat(1.25), APFloat::cmpGreaterThan},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.a.compare(c.b), c.result) << c.a.toString() << " vs " << c.b.toString();
  // bitwiseIsEqual is identity, not numeric equality: it separates the zeros, accepts a NaN equal
  // to itself, and answers false for different formats where arithmetic would abort. The hash
  // follows the same distinction between formats.
  EXPECT_FALSE(pz.bitwiseIsEqual(nz));
  EXPECT_TRUE(nan.bitwiseIsEqual(APFloat::getNaN(sem)));
  EXPECT_FALSE(APFloat(1.0).bitwiseIsEqual(APFloat(1.0f)));
  EXPECT_EQ(hash_value(APFloat(2.5)), hash_value(APFloat(2.5)));
  EXPECT_NE(hash_value(APFloat(2.5)), hash_value(APFloat(2.5f)));
  // minnum treats NaN as missing and returns the other operand, while minimum passes it on.
  // minimum and maximum also order -0.0 below +0.0, although compare calls them equal.
  EXPECT_TRUE(minnum(nan, one).bitwiseIsEqual(one));
  EXPECT_TRUE(minimum(nan, one).isNaN());
  EXPECT_TRUE(minimum(pz, nz).isNegZero());
  EXPECT_TRUE(maximum(nz, pz).isPosZero());
}

TEST(APFloatTest, CompareMatchesHostOnRandomValues) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 20000; ++i) {
    float a = std::bit_cast<float>(uint32_t(rng())), b = std::bit_cast<float>(uint32_t(rng()));
    // Two random floats are practically never equal, so every third pair is made so.
    if (i % 3 == 0)
      b = a;
    // The unordered test must come first: with a NaN both < and > are false, and the chain would
    // fall through to equal.
    APFloat::cmpResult expected = std::isunordered(a, b) ? APFloat::cmpUnordered
                                  : a < b                ? APFloat::cmpLessThan
                                  : a > b                ? APFloat::cmpGreaterThan
                                                         : APFloat::cmpEqual;
    ASSERT_EQ(APFloat(a).compare(APFloat(b)), expected) << a << " " << b;
  }
}

// --- Parsing -----------------------------------------------------------------

TEST(APFloatTest, DecimalParsingMatchesHostOnHardCases) {
  std::mt19937_64 rng(13);
  // Inputs at or beside a rounding boundary. 9007199254740993 is 2^53 + 1, a tie that goes to the
  // even ...992, and its longer spelling has one distant digit that pushes it up to ...994.
  // 2.4703282292062327e-324 and ...328e-324 straddle half of the smallest denormal, so one reads
  // as 0 and the other does not. The strings with hundreds of digits must not lose digits or
  // overflow an exponent counter.
  std::vector<std::string> inputs = {
      "9007199254740993", "9007199254740993.0000000000000000001", "2.2250738585072011e-308",
      "2.2250738585072012e-308", "4.9406564584124654e-324", "2.4703282292062327e-324",
      "2.4703282292062328e-324", "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
      "0.1", "1e23", "8.98846567431158e307", "5e-324", "1e-400", "1e400", "123456789012345678901234567890",
      "0.000000000000000000000000000000000000000000001", "3.4028235677973366e38", "1.401298464324817e-45",
      "7.006492321624085e-46", "0." + std::string(400, '0') + "1", std::string(400, '9'),
      "1" + std::string(800, '0') + "e-800", "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203124",
      "1.00000000000000011102230246251565404236316680908203126",
  };
  // Midpoints between neighbouring doubles, printed exactly, and just off them.
  for (int i = 0; i < 300; ++i) {
    double d = std::abs(randomDouble(rng));
    if (!std::isfinite(d))
      continue;
    // Neighbouring doubles need 54 bits for their midpoint, which the 64-bit significand of an x87
    // long double holds exactly. In double the sum would round and the tie would be lost.
    long double mid = ((long double)d + (long double)std::nextafter(d, HUGE_VAL)) / 2;
    char buffer[1200];
    // 1100 digits exceed what the exact expansion of such a midpoint needs, so nothing is rounded
    // away, and the buffer has room left for the point and exponent.
    std::snprintf(buffer, sizeof(buffer), "%.1100Le", mid);
    std::string exact = buffer;
    inputs.push_back(exact);
    // With the trailing zeros gone, appending a 1 gives a number just above the tie, and dropping
    // the last non-zero digit gives one just below. The reader has to look at the final digit to
    // tell the three apart.
    size_t e = exact.find('e');
    std::string mantissa = exact.substr(0, e), exponent = exact.substr(e);
    while (mantissa.back() == '0')
      mantissa.pop_back();
    inputs.push_back(mantissa + "1" + exponent);
    inputs.push_back(mantissa.substr(0, mantissa.size() - 1) + exponent);
  }
  for (int i = 0; i < 2000; ++i) {
    std::string digits = std::to_string(rng() % 100000000000000000ULL);
    // One digit, a point, the other digits and an exponent from -350 to 349, which passes both
    // ends of the double range. The second input cuts the same digits to at most three and keeps
    // the exponent moderate.
    std::string input = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(int(rng() % 700) - 350);
    inputs.push_back(input);
    inputs.push_back(input.substr(0, 4) + "e" + std::to_string(int(rng() % 100) - 50));
  }
  for (const std::string &input : inputs) {
    std::optional<APFloat> d = APFloat::fromString(APFloat::IEEEdouble(), input);
    std::optional<APFloat> f = APFloat::fromString(APFloat::IEEEsingle(), input);
    ASSERT_TRUE(d && f) << input;
    EXPECT_EQ(bitsOf(*d), std::bit_cast<uint64_t>(std::strtod(input.c_str(), nullptr))) << input;
    // Single is read from the text itself and compared with strtof. Reading a double first and
    // narrowing it would round twice.
    EXPECT_EQ(bitsOf(*f), std::bit_cast<uint32_t>(std::strtof(input.c_str(), nullptr))) << input;
    std::optional<APFloat> x87 = APFloat::fromString(APFloat::x87DoubleExtended(), input);
    long double host = std::strtold(input.c_str(), nullptr);
    // An x87 long double has 10 meaningful bytes inside a larger object, so exactly 10 are copied
    // and the padding stays out. This needs a little-endian host whose long double is the x87
    // format: the significand fills word 0, and sign and exponent the low 16 bits of word 1.
    uint64_t hostWords[2] = {};
    std::memcpy(hostWords, &host, 10);
    EXPECT_EQ(x87->bitcastToAPInt(), APInt(80, hostWords)) << input;
  }
}

// convertFromString reads short decimals in single and double precision
// quickly; the value and status it gives must be the general conversion's.
TEST(APFloatTest, ShortDecimalMatchesGeneralReading) {
  const fltSemantics &single = APFloat::IEEEsingle(), &doubled = APFloat::IEEEdouble();
  // Reads the text by both routes and requires the same outcome: both refuse it, or both give the
  // same bits and status. The assertion inside leaves only the lambda, so the loops that call it
  // continue.
  auto compare = [&](const fltSemantics &sem, const std::string &text) {
    APFloat read(sem), general(sem);
    FailureOr<APFloat::opStatus> readStatus = read.convertFromString(text, APFloat::rmNearestTiesToEven);
    FailureOr<APFloat::opStatus> generalStatus = general.convertFromStringGeneral(text, APFloat::rmNearestTiesToEven);
    ASSERT_EQ(succeeded(readStatus), succeeded(generalStatus)) << text;
    if (failed(generalStatus))
      return;
    EXPECT_EQ(read.bitcastToAPInt(), general.bitcastToAPInt()) << text;
    EXPECT_EQ(*readStatus, *generalStatus) << text;
  };
  // Spellings of both precisions and, where it matters, the status the
  // general conversion gives in single precision.
  struct Case {
    const char *text;
    // Whether single precision represents the decimal exactly, so that the status is opOK.
    bool exactInSingle;
  };
  // 1e10 is 2^10 * 5^10 and 5^10 = 9765625 fits in 24 bits, so it is exact in single, while 5^11 =
  // 48828125 does not fit and 1e11 is inexact. Many rows sit on either side of such a limit:
  // digits around 2^53, 19 and 20 digits, and powers of ten around 22.
  const Case cases[] = {
      {"1.0", true},
      {"0.0", true},
      {"000.000", true},
      {"-0.0", true},
      {"0.5", true},
      {"-0.5", true},
      {"16", true},
      {"1.", true},
      {".5", true},
      {"25e-3", false},
      {"1.5E+2", true},
      {"0.375", true},
      {"0.10000000149011612", false}, // a float's value as a double prints it
      {"0.100000001490116119384765625", true},
      {"3.1415927410125732", false},
      {"0.1", false},
      {"9007199254740992", true}, // 2^53: its digits are exact in a double
      {"9007199254740993", false},
      {"1152921504606846976", true},   // 2^60, digits past 2^53
      {"11920928955078125e-22", true}, // 5 * 2^-22, digits past 2^53
      {"16777216.00000000000", true},  // trailing zeros past 2^53
      {"9999999999999999999", false},  // 19 digits
      {"10000000000000000000", false},
      {"1e10", true},
      {"1e11", false},
      {"1e22", false},
      {"1e23", false},
      {"1e-22", false},
      {"1e-23", false},
      {"1e99999", false},
      // Ties and the points just beside them: 2^24 + 1 lies halfway
      // between two floats, and so do its neighbours read through a double.
      {"16777217", false},
      {"16777217.000000001", false},
      {"16777216.999999999", false},
      {"16777218", true},
      {"16777219", false},
      {"16777217.5", false},
      {"0.500000029802322387695312", false}, // more than 19 digits
      {"0.50000002980232238769531250", false},
      {"0.50000005960464477539062500", true},
      // The ends of the single range.
      {"1e-40", false},          // denormal
      {"1.1754942e-38", false},  // below the smallest normal
      {"1.17549435e-38", false}, // the smallest normal
      {"3.4028234e38", false},   // the largest
      {"3.4028235e38", false},   // rounds to the largest
      {"340282346638528859811704183484516925440", true},
      {"3.5e38", false}, // out of range
      {"1e39", false},
  };
  for (const Case &c : cases) {
    compare(single, c.text);
    compare(doubled, c.text);
    // Agreement between the two routes would not reveal a mistake they share, so the status is
    // also checked against the table.
    APFloat value(single);
    FailureOr<APFloat::opStatus> status = value.convertFromString(c.text, APFloat::rmNearestTiesToEven);
    ASSERT_TRUE(succeeded(status)) << c.text;
    EXPECT_EQ(*status == APFloat::opOK, c.exactInSingle) << c.text;
  }
  // Text that is no short decimal: refused, or read as the general conversion reads it.
  for (const char *text : {"0x1p3", "+1.0", "inf", "nan", "1e", "1e+", "1.2.3", "1e5x", ".", "", "e5", "1e12345"})
    for (const fltSemantics *sem : {&single, &doubled, &APFloat::IEEEhalf()})
      compare(*sem, text);

  // Every float printed as the double it is, with 9 and 17 digits, the
  // points halfway to the next float, and short binary fractions and
  // integers, which the decimal gives exactly or nearly.
  std::mt19937 rng(23);
  std::vector<std::string> inputs;
  char buffer[64];
  for (int i = 0; i < 20000; ++i) {
    // A positive float with a random fraction, scaled by 2^-60 to 2^59.
    float value = std::ldexp(float(rng() % (1u << 24)) / float(1u << 24) + 1.0f, int(rng() % 120) - 60);
    std::snprintf(buffer, sizeof(buffer), "%.17g", double(value));
    inputs.push_back(buffer);
    std::snprintf(buffer, sizeof(buffer), "%.9g", double(value));
    inputs.push_back(buffer);
    // The target 2 * value lies above any positive value, so this is the next float up.
    float next = std::nextafter(value, 2 * value);
    // Both floats are widened before the addition, so the midpoint is exact in double. Printing 17
    // digits may put the text slightly to either side of the tie, and 19 digits brings it closer,
    // which is where reading through a double could round twice.
    std::snprintf(buffer, sizeof(buffer), "%.17g", (double(value) + double(next)) / 2);
    inputs.push_back(buffer);
    std::snprintf(buffer, sizeof(buffer), "%.19g", (double(value) + double(next)) / 2);
    inputs.push_back(buffer);
    // A 12-bit integer divided by up to 2^19, giving short binary fractions that often read back
    // with opOK.
    std::snprintf(buffer, sizeof(buffer), "%.19g", std::ldexp(double(rng() % 4096), -int(rng() % 20)));
    inputs.push_back(buffer);
    std::snprintf(buffer, sizeof(buffer), "%llue%d", (unsigned long long)(rng() % 100000000), int(rng() % 30) - 15);
    inputs.push_back(buffer);
  }
  for (const std::string &input : inputs) {
    compare(single, input);
    compare(doubled, input);
  }
}

TEST(APFloatTest, HexParsingMatchesHost) {
  // 0x1p-1075 is half of the smallest denormal and ties to 0, while 0x1.8p-1075 rounds up to it.
  // At the top, a fraction ending in 8 is a tie that overflows to infinity, and the one ending in
  // 7ffff stays at the largest double.
  std::vector<std::string> inputs = {"0x1p0", "0x1.8p1", "0x.8p1", "-0x1p-1074", "0x1p-1075", "0x1.8p-1075",
                                     "0x1.fffffffffffff8p1023", "0x1.fffffffffffff7ffffp1023",
                                     "0x123456789abcdef0123456789p-50", "0X1P+3", "0x0p0", "-0x0.0p5",
                                     "0x1.000000000000080000000000001p0", "0x1.00000000000008p0"};
  std::mt19937_64 rng(17);
  for (int i = 0; i < 500; ++i) {
    char buffer[64];
    // The shift varies the length of the integer part, and with the fraction there can be about
    // 128 significant bits, far more than the result keeps. Exponents from -1100 to 1099 reach
    // denormals, zero and infinity.
    std::snprintf(buffer, sizeof(buffer), "0x%llx.%llxp%d", (unsigned long long)(rng() >> (rng() % 64)),
                  (unsigned long long)rng(), int(rng() % 2200) - 1100);
    inputs.push_back(buffer);
  }
  for (const std::string &input : inputs) {
    std::optional<APFloat> d = APFloat::fromString(APFloat::IEEEdouble(), input);
    ASSERT_TRUE(d) << input;
    EXPECT_EQ(bitsOf(*d), std::bit_cast<uint64_t>(std::strtod(input.c_str(), nullptr))) << input;
  }
}

TEST(APFloatTest, ParsingSpecialsAndStatus) {
  const fltSemantics &sem = APFloat::IEEEsingle();
  EXPECT_TRUE(APFloat::fromString(sem, "inf")->isPosInfinity());
  EXPECT_TRUE(APFloat::fromString(sem, "-Infinity")->isNegInfinity());
  EXPECT_TRUE(APFloat::fromString(sem, "nan")->isNaN());
  EXPECT_TRUE(APFloat::fromString(sem, "-0.0")->isNegZero());
  // Exponents too long for any machine integer must saturate, not wrap around. With zero digits
  // the value is 0 whatever the exponent says, so that has to be settled before the exponent is
  // taken as overflow.
  EXPECT_TRUE(APFloat::fromString(sem, "0e999999999999999999999")->isPosZero());
  EXPECT_TRUE(APFloat::fromString(sem, "1e999999999999999999999")->isPosInfinity());
  EXPECT_TRUE(APFloat::fromString(sem, "1e-999999999999999999999")->isPosZero());
  EXPECT_EQ(APFloat::fromString(sem, "+.5e1")->convertToDouble(), 5.0);
  EXPECT_EQ(APFloat::fromString(sem, "5.")->convertToDouble(), 5.0);
  // Reused by the conversions below, so each value check refers to the conversion just before it.
  APFloat v(sem);
  EXPECT_EQ(*v.convertFromString("0.5", APFloat::rmNearestTiesToEven), APFloat::opOK);
  EXPECT_EQ(*v.convertFromString("0.1", APFloat::rmNearestTiesToEven), APFloat::opInexact);
  EXPECT_EQ(*v.convertFromString("1e39", APFloat::rmNearestTiesToEven), APFloat::opOverflow | APFloat::opInexact);
  // Truncation stops at the largest finite value, but the magnitude is beyond the range, so
  // overflow is still reported, as convert does for 1e9 in e4m3fn.
  EXPECT_EQ(*v.convertFromString("1e39", APFloat::rmTowardZero), APFloat::opOverflow | APFloat::opInexact);
  EXPECT_TRUE(v.isLargest());
  EXPECT_EQ(*v.convertFromString("1e-50", APFloat::rmTowardPositive), APFloat::opUnderflow | APFloat::opInexact);
  EXPECT_TRUE(v.isSmallest());
  EXPECT_EQ(*v.convertFromString("0.1", APFloat::rmTowardPositive), APFloat::opInexact);
  EXPECT_EQ(v.convertToDouble(), double(0.1f)); // 0.1f is above 0.1
  EXPECT_EQ(*v.convertFromString("0.1", APFloat::rmTowardZero), APFloat::opInexact);
  EXPECT_EQ(v.convertToDouble(), double(std::nextafter(0.1f, 0.0f)));
  EXPECT_EQ(APFloat::fromString(APFloat::Float8E4M3FN(), "464")->convertToDouble(), 448.0);
  // One above the tie at 464, so it rounds to 480, which does not exist in this format. With no
  // infinity, the overflow reads as NaN, and so does the word "inf".
  EXPECT_TRUE(APFloat::fromString(APFloat::Float8E4M3FN(), "465")->isNaN());
  EXPECT_TRUE(APFloat::fromString(APFloat::Float8E4M3FN(), "inf")->isNaN());
  EXPECT_EQ(APFloat(APFloat::IEEEhalf(), "0x1.ffcp15").convertToDouble(), 65504.0);
}

TEST(APFloatTest, MalformedTextIsRejected) {
  // Hexadecimal text needs a p exponent, so "0x1" and "0x1.0" are refused. The other entries are
  // missing digits, doubled signs, surrounding spaces, suffixes and separators: text must match as
  // a whole, not just by a prefix as strtod would accept.
  for (const char *input : {"", "-", "+", ".", "e5", "1e", "1e+", "1.2.3", "0x1", "0x1.0", "0x", "0xp1", "0x.p1",
                            "abc", "--1", " 1", "1 ", "1f", "nanx", "inf1", "1e5.0", "0x1p", "0x1pz", "1_000"}) {
    EXPECT_FALSE(APFloat::fromString(APFloat::IEEEdouble(), input)) << "'" << input << "'";
    APFloat v(APFloat::IEEEdouble());
    EXPECT_TRUE(failed(v.convertFromString(input, APFloat::rmNearestTiesToEven))) << input;
  }
  // The text constructor has no way to return a failure, so malformed text ends the process with
  // the text in the message.
  EXPECT_DEATH((void)APFloat(APFloat::IEEEdouble(), "1.0x"), "invalid floating-point text '1.0x'");
}

// --- Printing ----------------------------------------------------------------

TEST(APFloatTest, PrintsShortestInTheDocumentedForm) {
  struct Case {
    const fltSemantics &sem;
    const char *input;
    const char *printed;
  };
  // Plain notation is used from 0.0001 up to below 1e16, and outside that an exponent with a sign
  // and at least two digits; a point is present in both. The digits are the fewest that read back,
  // not the exact value: for 2^-16 in e5m2, about 1.53e-5, both 1e-05 and 2e-05 read back and the
  // nearer one is printed.
  const Case cases[] = {
      {APFloat::IEEEdouble(), "1", "1.0"},
      {APFloat::IEEEdouble(), "0.1", "0.1"},
      {APFloat::IEEEdouble(), "-0", "-0.0"},
      {APFloat::IEEEdouble(), "0", "0.0"},
      {APFloat::IEEEdouble(), "123.25", "123.25"},
      {APFloat::IEEEdouble(), "1.5e10", "15000000000.0"},
      {APFloat::IEEEdouble(), "1e15", "1000000000000000.0"},
      {APFloat::IEEEdouble(), "1e16", "1.0e+16"},
      {APFloat::IEEEdouble(), "1.25e16", "1.25e+16"},
      {APFloat::IEEEdouble(), "0.0001", "0.0001"},
      {APFloat::IEEEdouble(), "0.00001", "1.0e-05"},
      {APFloat::IEEEdouble(), "-2.5e-7", "-2.5e-07"},
      {APFloat::IEEEdouble(), "1e100", "1.0e+100"},
      {APFloat::IEEEdouble(), "4.9406564584124654e-324", "5.0e-324"},
      {APFloat::IEEEdouble(), "1.7976931348623157e308", "1.7976931348623157e+308"},
      {APFloat::IEEEdouble(), "0.3", "0.3"},
      {APFloat::IEEEsingle(), "0.1", "0.1"},
      {APFloat::IEEEsingle(), "16777216", "16777216.0"},
      {APFloat::IEEEsingle(), "3.4028235e38", "3.4028235e+38"},
      {APFloat::IEEEsingle(), "1e-45", "1.0e-45"},
      {APFloat::IEEEhalf(), "65504", "65500.0"}, // 65500 is within half an ulp of the largest value
      {APFloat::IEEEhalf(), "0.1", "0.1"},
      {APFloat::IEEEhalf(), "5.96e-8", "6.0e-08"},
      {APFloat::IEEEhalf(), "0.333", "0.333"},
      {APFloat::IEEEhalf(), "1.0009765625", "1.001"},
      {APFloat::BFloat(), "3.14159", "3.14"},
      // 450 lies in [432, 464], which reads back as 448 (its significand is even).
      {APFloat::Float8E4M3FN(), "448", "450.0"},
      {APFloat::Float8E4M3FN(), "416", "420.0"},
      {APFloat::Float8E4M3FN(), "-0.013671875", "-0.014"},
      {APFloat::Float8E5M2(), "57344", "60000.0"},
      {APFloat::Float8E5M2(), "0.0000152587890625", "2.0e-05"},
      {APFloat::Float8E5M2(), "0.75", "0.8"},
      {APFloat::IEEEquad(), "0.1", "0.1"},
      {APFloat::IEEEquad(), "1e4932", "1.0e+4932"},
      {APFloat::x87DoubleExtended(), "0.1", "0.1"},
      {APFloat::x87DoubleExtended(), "-1e-4940", "-1.0e-4940"},
  };
  for (const Case &c : cases) {
    std::optional<APFloat> v = APFloat::fromString(c.sem, c.input);
    ASSERT_TRUE(v) << c.input;
    EXPECT_EQ(v->toString(), c.printed) << APFloat::semanticsName(c.sem).str() << " " << c.input;
  }
  EXPECT_EQ(APFloat::getNaN(APFloat::IEEEsingle()).toString(), "nan");
  EXPECT_EQ(APFloat::getInf(APFloat::IEEEsingle()).toString(), "inf");
  EXPECT_EQ(APFloat::getInf(APFloat::IEEEsingle(), true).toString(), "-inf");
}

// Prints `v`, checks the text has a '.' or an exponent, and reads it back.
void expectRoundTrip(const APFloat &v, const char *name) {
  std::string printed = v.toString();
  // "inf" and "nan" have neither a point nor an exponent. A finite value must have one, so that
  // its text cannot be taken for an integer.
  if (v.isFinite()) {
    ASSERT_NE(printed.find_first_of(".e"), std::string::npos) << printed;
  }
  // The text does not name its format, so it is read in the format of v. The comparison is bitwise
  // so that -0.0 must keep its sign.
  std::optional<APFloat> back = APFloat::fromString(v.getSemantics(), printed);
  ASSERT_TRUE(back) << printed;
  ASSERT_TRUE(back->bitwiseIsEqual(v)) << name << " " << bitsText(v) << " printed " << printed << " read back "
                                       << bitsText(*back);
}

TEST(APFloatTest, EveryNarrowValuePrintsAndReadsBack) {
  for (const Format &f : kFormats) {
    unsigned size = APFloat::getSizeInBits(f.sem);
    // Leaves out tf32, which WideFormatsPrintAndReadBack samples instead.
    if (size > 16)
      continue;
    for (uint64_t bits = 0; bits < (uint64_t(1) << size); ++bits) {
      APFloat v(f.sem, APInt(size, bits));
      // The text carries no sign or payload for a NaN, so its pattern cannot be read back.
      if (v.isNaN()) {
        ASSERT_EQ(v.toString(), "nan");
        continue;
      }
      expectRoundTrip(v, f.name);
      // An independent reader agrees: the host's double parse, rounded.
      std::string printed = v.toString();
      if (v.isFinite()) {
        // Without this, a printer and a reader that are wrong in matching ways would pass the
        // round trip.
        ASSERT_EQ(referenceRound(std::strtod(printed.c_str(), nullptr), f), v.convertToDouble()) << f.name << printed;
      }
    }
  }
}

TEST(APFloatTest, SingleAndDoubleSearchAgreesWithHostShortest) {
  std::mt19937_64 rng(19);
  for (int i = 0; i < 3000; ++i) {
    APFloat d(randomDouble(rng));
    APFloat f(std::bit_cast<float>(uint32_t(rng() >> (i % 2 ? 0 : 9))));
    for (const APFloat &v : {d, f}) {
      if (v.isNaN())
        continue;
      SmallVector<char, 48> searched;
      // Calls the search directly and requires the same text as toString. The round trip below
      // then shows that this text is also correct.
      v.toStringBySearch(searched);
      ASSERT_EQ(text(searched), v.toString()) << bitsText(v);
      expectRoundTrip(v, "host");
    }
  }
}

TEST(APFloatTest, WideFormatsPrintAndReadBack) {
  std::mt19937_64 rng(23);
  for (const fltSemantics *sem : {&APFloat::x87DoubleExtended(), &APFloat::IEEEquad(), &APFloat::FloatTF32()}) {
    unsigned size = APFloat::getSizeInBits(*sem);
    std::vector<APFloat> values = {APFloat::getLargest(*sem), APFloat::getSmallest(*sem),
                                   APFloat::getSmallestNormalized(*sem), fromDouble(0.1, *sem)};
    for (int i = 0; i < 150; ++i) {
      // Enough random bits for the widest of the three formats, quad at 128.
      uint64_t words[2] = {rng(), rng()};
      APFloat v(*sem, APInt(size, words));
      // About half of the random x87 patterns lack the integer bit and are NaN. Those are left
      // alone, as a new exponent would not turn them into numbers.
      if (sem == &APFloat::x87DoubleExtended() && (i % 3) && !v.isNaN()) {
        // Mostly moderate exponents, where the digits are the interesting part.
        APInt bits = v.bitcastToAPInt();
        // The exponent field lies above the 64-bit significand, and 15 bits leave the sign at bit
        // 79 untouched. The new exponents run from -100 to 99.
        bits.insertBits(APInt(15, 16383 + rng() % 200 - 100), 64);
        v = APFloat(*sem, bits);
      }
      values.push_back(v);
    }
    for (const APFloat &v : values)
      if (!v.isNaN())
        expectRoundTrip(v, APFloat::semanticsName(*sem).data());
  }
  APFloat third = fromDouble(1.0, APFloat::IEEEquad());
  (void)third.divide(fromDouble(3.0, APFloat::IEEEquad()), APFloat::rmNearestTiesToEven);
  // 34 threes are enough to single out this quad value, so the shortest form must not print
  // further digits.
  EXPECT_EQ(third.toString(), "0.3333333333333333333333333333333333");
}

TEST(APFloatTest, QueriesAndHelpers) {
  EXPECT_TRUE(APFloat(2.0).isInteger());
  EXPECT_FALSE(APFloat(2.5).isInteger());
  EXPECT_EQ(APFloat(8.0).getExactLog2(), 3);
  EXPECT_EQ(APFloat(0.25).getExactLog2Abs(), -2);
  // INT_MIN marks a value that is not a power of two.
  EXPECT_EQ(APFloat(3.0).getExactLog2(), INT_MIN);
  EXPECT_EQ(ilogb(APFloat(10.0)), 3);
  // A denormal reports the exponent of its leading bit, not the smallest normal exponent -1022.
  EXPECT_EQ(ilogb(APFloat::getSmallest(APFloat::IEEEdouble())), -1074);
  EXPECT_EQ(scalbn(APFloat(1.5), 4, APFloat::rmNearestTiesToEven).convertToDouble(), 24.0);
  EXPECT_TRUE(scalbn(APFloat(1.0), 5000, APFloat::rmNearestTiesToEven).isInfinity());
  int exp;
  // The fraction is in [0.5, 1), as in the C library: 12 = 0.75 * 2^4. The exponent is therefore
  // one more than ilogb gives.
  EXPECT_EQ(frexp(APFloat(12.0), exp, APFloat::rmNearestTiesToEven).convertToDouble(), 0.75);
  EXPECT_EQ(exp, 4);
  EXPECT_TRUE(APFloat(1.0).isExactlyValue(1.0));
  EXPECT_FALSE(APFloat(1.0).isExactlyValue(1.5));
  EXPECT_TRUE(APFloat(0.1f).isExactlyValue(double(0.1f)));
  EXPECT_EQ(APFloat(0.1f).convertToFloat(), 0.1f);
  EXPECT_TRUE(APFloat(APFloat::IEEEsingle(), APInt(32, 0x00000001)).isDenormal());
  EXPECT_FALSE(APFloat(1.0f).isDenormal());
  EXPECT_TRUE(APFloat::getSNaN(APFloat::IEEEdouble()).isSignaling());
  EXPECT_FALSE(APFloat::getQNaN(APFloat::IEEEdouble()).isSignaling());
  // The only NaN of this format is quiet, so asking for a signalling one yields that.
  EXPECT_FALSE(APFloat::getSNaN(APFloat::Float8E4M3FN()).isSignaling());
  // The magnitude comes from the first argument and the sign from the second, where the sign of a
  // zero counts too.
  APFloat copy = APFloat::copySign(APFloat(3.0), APFloat(-0.0));
  EXPECT_EQ(copy.convertToDouble(), -3.0);
}
} // namespace
