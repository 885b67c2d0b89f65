// APFloat: formats, encoding, exact arithmetic with one final rounding,
// conversion to and from text (correctly rounded parsing and shortest
// round-trip printing).
#include "tarn/APFloat.h"
#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

using namespace tarn;

// Implements software floating point for a table of formats. A finite nonzero number is held as a
// sign, a significand as wide as the format's precision, and the exponent of that significand's
// top bit. Arithmetic, format conversion and the general text readers deal with special values
// first, then build a big-integer mantissa with a power of two and hand it to one routine that
// rounds it, detects overflow and underflow, and stores the result. Denormals keep the minimum
// exponent with the top significand bit clear, and encoding, comparison and stepping between
// neighbours rely on that.
struct tarn::fltSemantics {
  APFloat::Semantics kind;
  const char *name;
  int maxExponent;
  int minExponent;
  unsigned precision;  // significand bits, integer bit included
  unsigned sizeInBits; // storage bits
  bool hasInfinity;
  bool onlyAllOnesNaN;     // the all-ones pattern is the only NaN
  bool explicitIntegerBit; // the integer bit is stored (x87)

  // Also the index of the integer bit within the significand, since that bit sits directly above
  // the fraction.
  unsigned fractionBits() const { return precision - 1; }
  // What remains of the storage after the sign and the stored significand. A double has 64 - 1 -
  // 53 + 1 = 11 bits, because its integer bit takes no storage; x87 stores that bit and has 80 - 1
  // - 64 = 15.
  unsigned exponentBits() const { return sizeInBits - 1 - precision + (explicitIntegerBit ? 0 : 1); }
  // Maps exponent field 1 to minExponent; field 0 is left for zeros and denormals. A double gives
  // 1 - (-1022) = 1023.
  int bias() const { return 1 - minExponent; }
  unsigned allOnesExponentField() const { return (1u << exponentBits()) - 1; }
};

// The one table of formats, in the order of APFloat::Semantics.
static const fltSemantics formatTable[] = {
    {APFloat::S_IEEEhalf, "IEEEhalf", 15, -14, 11, 16, true, false, false},
    {APFloat::S_BFloat, "BFloat", 127, -126, 8, 16, true, false, false},
    {APFloat::S_IEEEsingle, "IEEEsingle", 127, -126, 24, 32, true, false, false},
    {APFloat::S_IEEEdouble, "IEEEdouble", 1023, -1022, 53, 64, true, false, false},
    {APFloat::S_x87DoubleExtended, "x87DoubleExtended", 16383, -16382, 64, 80, true, false, true},
    {APFloat::S_IEEEquad, "IEEEquad", 16383, -16382, 113, 128, true, false, false},
    {APFloat::S_FloatTF32, "FloatTF32", 127, -126, 11, 19, true, false, false},
    {APFloat::S_Float8E5M2, "Float8E5M2", 15, -14, 3, 8, true, false, false},
    {APFloat::S_Float8E4M3, "Float8E4M3", 7, -6, 4, 8, true, false, false},
    {APFloat::S_Float8E4M3FN, "Float8E4M3FN", 8, -6, 4, 8, false, true, false},
};
// Lookups index the table by enum value, so a new format must be added at the same position in
// both lists. This check catches a differing count but not a differing order.
static_assert(sizeof(formatTable) / sizeof(formatTable[0]) == APFloat::S_MaxSemantics + 1);

const fltSemantics &APFloat::EnumToSemantics(Semantics kind) { return formatTable[kind]; }
APFloat::Semantics APFloat::SemanticsToEnum(const fltSemantics &sem) { return sem.kind; }
const fltSemantics &APFloat::IEEEhalf() { return formatTable[S_IEEEhalf]; }
const fltSemantics &APFloat::BFloat() { return formatTable[S_BFloat]; }
const fltSemantics &APFloat::IEEEsingle() { return formatTable[S_IEEEsingle]; }
const fltSemantics &APFloat::IEEEdouble() { return formatTable[S_IEEEdouble]; }
const fltSemantics &APFloat::x87DoubleExtended() { return formatTable[S_x87DoubleExtended]; }
const fltSemantics &APFloat::IEEEquad() { return formatTable[S_IEEEquad]; }
const fltSemantics &APFloat::FloatTF32() { return formatTable[S_FloatTF32]; }
const fltSemantics &APFloat::Float8E5M2() { return formatTable[S_Float8E5M2]; }
const fltSemantics &APFloat::Float8E4M3() { return formatTable[S_Float8E4M3]; }
const fltSemantics &APFloat::Float8E4M3FN() { return formatTable[S_Float8E4M3FN]; }

unsigned APFloat::getSizeInBits(const fltSemantics &sem) { return sem.sizeInBits; }
unsigned APFloat::semanticsPrecision(const fltSemantics &sem) { return sem.precision; }
int APFloat::semanticsMaxExponent(const fltSemantics &sem) { return sem.maxExponent; }
int APFloat::semanticsMinExponent(const fltSemantics &sem) { return sem.minExponent; }
bool APFloat::semanticsHasInfinity(const fltSemantics &sem) { return sem.hasInfinity; }
bool APFloat::semanticsHasOnlyAllOnesNaN(const fltSemantics &sem) { return sem.onlyAllOnesNaN; }
StringRef APFloat::semanticsName(const fltSemantics &sem) { return sem.name; }

// True when the finite values of src also exist in dst: the exponent range must lie within dst's
// and the precision must not exceed it. IEEEhalf does not fit BFloat despite the wider range,
// since 11 significand bits exceed 8. A source with infinity also needs a destination that has
// one.
bool APFloat::isRepresentableBy(const fltSemantics &src, const fltSemantics &dst) {
  return src.maxExponent <= dst.maxExponent && src.minExponent >= dst.minExponent &&
         src.precision <= dst.precision && (dst.hasInfinity || !src.hasInfinity);
}

// Access to APFloat's internals for the helpers of this file.
struct tarn::APFloatDetail {
  // Decides whether the magnitude of a truncated value goes up by one unit. roundBit is the
  // highest dropped bit and rest tells whether a lower dropped bit is set, so roundBit without
  // rest is an exact tie. Under ties-to-even 2.5 keeps an even 2 and stays, while 3.5 keeps an odd
  // 3 and becomes 4.
  static bool shouldRoundAway(RoundingMode rm, bool negative, bool lsbOdd, bool roundBit, bool rest) {
    switch (rm) {
    case RoundingMode::NearestTiesToEven:
      return roundBit && (rest || lsbOdd);
    case RoundingMode::NearestTiesToAway:
      return roundBit;
    case RoundingMode::TowardPositive:
      return !negative && (roundBit || rest);
    case RoundingMode::TowardNegative:
      return negative && (roundBit || rest);
    case RoundingMode::TowardZero:
      return false;
    }
    return false;
  }
  // Does an overflow in `rm` go to infinity (rather than the largest value)?
  static bool overflowsToInfinity(RoundingMode rm, bool negative) {
    switch (rm) {
    case RoundingMode::NearestTiesToEven:
    case RoundingMode::NearestTiesToAway:
      return true;
    case RoundingMode::TowardPositive:
      return !negative;
    case RoundingMode::TowardNegative:
      return negative;
    case RoundingMode::TowardZero:
      return false;
    }
    return false;
  }
  // The exponent of the significand's lowest bit, so that a finite value equals significand *
  // 2^lsbExponent as integers. For the double 1.0 the significand is 2^52 and this gives 0 - 53 +
  // 1 = -52. It holds for denormals as well, because their exponent stays at the minimum.
  static int lsbExponent(const APFloat &v) { return v.exponent - int(v.semantics->precision) + 1; }
  static const APInt &significand(const APFloat &v) { return v.significand; }
  // Formats are compared by address, which works because the accessors return references into the
  // single table. Mixing formats is a caller error that ends the program; operands have to be
  // converted first.
  static void checkSameFormat(const APFloat &a, const APFloat &b, const char *operation) {
    if (a.semantics != b.semantics)
      report_fatal_error(StringRef(std::string("APFloat: ") + operation + " of values in different formats (" +
                                   a.semantics->name + ", " + b.semantics->name + ")"));
  }
};

using Detail = APFloatDetail;

namespace {
// The product of two values at a width that holds it exactly.
APInt multiplyExact(const APInt &a, const APInt &b) {
  // The product of an x-bit and a y-bit number needs at most x + y bits. Cutting an operand to
  // that width can drop only leading zeros. The lower bound of 1 avoids a zero width when both
  // operands are zero.
  unsigned width = std::max(1u, a.getActiveBits() + b.getActiveBits());
  return a.zextOrTrunc(width) * b.zextOrTrunc(width);
}

APInt shiftLeftExact(const APInt &a, unsigned amount) {
  return a.zextOrTrunc(std::max(1u, a.getActiveBits() + amount)).shl(amount);
}

APInt powerOfFive(unsigned n) {
  // Square-and-multiply over the bits of n. For n = 5 the result takes 5, the base is squared to
  // 25 and then 625, and the last bit gives 5 * 625 = 3125.
  APInt result(1, 1), base(3, 5);
  for (; n; n >>= 1) {
    if (n & 1)
      result = multiplyExact(result, base);
    // Skips the squaring after the last bit of n, which would build the largest number of the loop
    // for nothing.
    if (n > 1)
      base = multiplyExact(base, base);
  }
  return result;
}

// Since 10^n = 5^n * 2^n, only the power of five needs big multiplications; the rest is a shift.
APInt powerOfTen(unsigned n) { return shiftLeftExact(powerOfFive(n), n); }

// Resizes two values to a common width that holds both.
void toCommonWidth(APInt &a, APInt &b, unsigned extra = 0) {
  // One bit is spare beyond the wider operand, and extra adds room for a later carry or doubling.
  // Without that room a sum or a left shift would silently wrap at the fixed width.
  unsigned width = std::max(a.getActiveBits(), b.getActiveBits()) + extra + 1;
  a = a.zextOrTrunc(width);
  b = b.zextOrTrunc(width);
}

// Limits an exponent to ±2^30, so that it fits an int. Values that far out exceed the range of the
// formats in the table, so clamping still leads to overflow or underflow.
int clampExponent(int64_t e) { return int(std::clamp<int64_t>(e, -(int64_t(1) << 30), int64_t(1) << 30)); }
} // namespace

// ---------------------------------------------------------------------------
// Construction and special values

APFloat::APFloat(const fltSemantics &sem, fltCategory category, bool negative)
    : semantics(&sem), significand(sem.precision, 0), category(category), sign(negative) {}

APFloat::APFloat(const fltSemantics &sem) : APFloat(sem, fcZero, false) {}

// Malformed text is fatal here, so this suits text known to be well formed; fromString reports the
// failure instead.
APFloat::APFloat(const fltSemantics &sem, StringRef text) : APFloat(sem) {
  if (failed(convertFromString(text, rmNearestTiesToEven)))
    report_fatal_error(StringRef("APFloat: invalid floating-point text '" + text.str() + "'"));
}

APFloat::APFloat(const fltSemantics &sem, const APInt &bits) : APFloat(sem) { initFromBits(bits); }

APFloat::APFloat(double value) : APFloat(IEEEdouble(), APInt::doubleToBits(value)) {}
APFloat::APFloat(float value) : APFloat(IEEEsingle(), APInt::floatToBits(value)) {}

void APFloat::makeZero(bool negative) {
  category = fcZero;
  sign = negative;
  exponent = 0;
  significand = APInt(semantics->precision, 0);
}

void APFloat::makeInf(bool negative) {
  // A format without infinity gets its NaN in place of one. Overflow and division by zero
  // therefore produce NaN in Float8E4M3FN.
  if (!semantics->hasInfinity) {
    makeNaN(negative, false, nullptr);
    return;
  }
  category = fcInfinity;
  sign = negative;
  exponent = 0;
  significand = APInt(semantics->precision, 0);
}

void APFloat::makeNaN(bool negative, bool signalling, const APInt *payload) {
  category = fcNaN;
  sign = negative;
  exponent = 0;
  unsigned fractionBits = semantics->fractionBits();
  // There is a single NaN pattern apart from the sign, so the payload and the signalling request
  // are both ignored.
  if (semantics->onlyAllOnesNaN) {
    significand = APInt::getLowBitsSet(semantics->precision, fractionBits);
    return;
  }
  // A payload wider than the fraction loses its high bits, and its quiet bit is then overwritten
  // according to the requested kind.
  APInt fraction = payload ? payload->zextOrTrunc(fractionBits) : APInt(fractionBits, 0);
  unsigned quietBit = fractionBits - 1;
  if (signalling) {
    fraction.clearBit(quietBit);
    // An all-ones exponent with a zero fraction encodes infinity, so a signalling NaN without
    // payload needs some other bit set to remain a NaN.
    if (fraction.isZero())
      fraction.setBit(0);
  } else {
    fraction.setBit(quietBit);
  }
  significand = fraction.zext(semantics->precision);
}

void APFloat::makeLargest(bool negative) {
  category = fcNormal;
  sign = negative;
  exponent = semantics->maxExponent;
  significand = APInt::getAllOnes(semantics->precision);
  // With all significand bits set at the top exponent the pattern would be the NaN, so the largest
  // value is one step lower. Float8E4M3FN gets significand 1110 at exponent 8, which is 1.75 * 256
  // = 448.
  if (semantics->onlyAllOnesNaN)
    significand.clearBit(0);
}

void APFloat::makeSmallest(bool negative) {
  category = fcNormal;
  sign = negative;
  // Denormals share the exponent of the smallest normal value and differ by a clear integer bit. A
  // significand of 1 thus stands for 2^(minExponent - precision + 1).
  exponent = semantics->minExponent;
  significand = APInt(semantics->precision, 1);
}

void APFloat::makeSmallestNormalized(bool negative) {
  category = fcNormal;
  sign = negative;
  exponent = semantics->minExponent;
  significand = APInt::getOneBitSet(semantics->precision, semantics->precision - 1);
}

APFloat APFloat::getZero(const fltSemantics &sem, bool negative) {
  APFloat v(sem);
  v.makeZero(negative);
  return v;
}

APFloat APFloat::getInf(const fltSemantics &sem, bool negative) {
  APFloat v(sem);
  v.makeInf(negative);
  return v;
}

APFloat APFloat::getNaN(const fltSemantics &sem, bool negative, uint64_t payload) {
  APFloat v(sem);
  APInt bits(64, payload);
  // A payload of zero is passed as no payload; both give the NaN with just the quiet bit set.
  v.makeNaN(negative, false, payload ? &bits : nullptr);
  return v;
}

APFloat APFloat::getQNaN(const fltSemantics &sem, bool negative, const APInt *payload) {
  APFloat v(sem);
  v.makeNaN(negative, false, payload);
  return v;
}

APFloat APFloat::getSNaN(const fltSemantics &sem, bool negative, const APInt *payload) {
  APFloat v(sem);
  v.makeNaN(negative, true, payload);
  return v;
}

APFloat APFloat::getLargest(const fltSemantics &sem, bool negative) {
  APFloat v(sem);
  v.makeLargest(negative);
  return v;
}

APFloat APFloat::getSmallest(const fltSemantics &sem, bool negative) {
  APFloat v(sem);
  v.makeSmallest(negative);
  return v;
}

APFloat APFloat::getSmallestNormalized(const fltSemantics &sem, bool negative) {
  APFloat v(sem);
  v.makeSmallestNormalized(negative);
  return v;
}

// Decoding all ones gives a negative NaN in each format of the table, because the exponent field
// and the fraction are both full.
APFloat APFloat::getAllOnesValue(const fltSemantics &sem) {
  return APFloat(sem, APInt::getAllOnes(sem.sizeInBits));
}

// ---------------------------------------------------------------------------
// Encoding

void APFloat::initFromBits(const APInt &bits) {
  const fltSemantics &sem = *semantics;
  if (bits.getBitWidth() != sem.sizeInBits)
    report_fatal_error(StringRef("APFloat: a " + std::string(sem.name) + " value needs " +
                                 std::to_string(sem.sizeInBits) + " bits, not " +
                                 std::to_string(bits.getBitWidth())));
  // Formats that fit a machine word take the cheaper route. What remains here is x87, with its
  // stored integer bit, and the 128-bit format.
  if (!sem.explicitIntegerBit && sem.sizeInBits <= 64) {
    initFromWord(bits.getZExtValue());
    return;
  }
  unsigned fractionBits = sem.fractionBits();
  // The fields from the top are sign, exponent, the integer bit if stored, and fraction. This
  // count is therefore also the position where the exponent field starts.
  unsigned storedSignificandBits = fractionBits + (sem.explicitIntegerBit ? 1 : 0);
  bool negative = bits[sem.sizeInBits - 1];
  unsigned exponentField = unsigned(bits.extractBitsAsZExtValue(sem.exponentBits(), storedSignificandBits));
  APInt fraction = bits.extractBits(fractionBits, 0);
  bool integerBit = sem.explicitIntegerBit && bits[fractionBits];
  unsigned allOnes = sem.allOnesExponentField();

  if (sem.onlyAllOnesNaN && exponentField == allOnes && fraction.isAllOnes()) {
    makeNaN(negative, false, nullptr);
    return;
  }
  if (sem.hasInfinity && exponentField == allOnes) {
    // In x87 an all-ones exponent with a clear integer bit is not a proper infinity, so it must
    // not reach makeInf.
    bool pseudo = sem.explicitIntegerBit && !integerBit;
    if (fraction.isZero() && !pseudo) {
      makeInf(negative);
      return;
    }
    category = fcNaN;
    sign = negative;
    exponent = 0;
    // The fraction is kept as it stands, so a signalling NaN stays signalling and its payload
    // survives a round trip through the bits.
    significand = fraction.zext(sem.precision);
    if (fraction.isZero()) // an x87 pseudo-infinity reads as a quiet NaN
      makeNaN(negative, false, nullptr);
    return;
  }
  sign = negative;
  significand = fraction.zext(sem.precision);
  if (exponentField == 0) {
    // An x87 value may have a zero exponent field and still a set integer bit. It means the same
    // as exponent field 1, so it is stored as a normal number at minExponent and encodes back with
    // field 1.
    if (integerBit)
      significand.setBit(sem.precision - 1);
    if (significand.isZero()) {
      makeZero(negative);
      return;
    }
    category = fcNormal;
    exponent = sem.minExponent;
    return;
  }
  if (sem.explicitIntegerBit && !integerBit) { // unnormal: not a valid value
    makeNaN(negative, false, nullptr);
    return;
  }
  category = fcNormal;
  // Field 0 was handled above, so the smallest field here is 1, which maps to minExponent. The
  // integer bit is then set explicitly because implicit formats do not store it.
  exponent = int(exponentField) - sem.bias();
  significand.setBit(sem.precision - 1);
}

// The decoding of initFromBits for formats of at most 64 bits with an
// implicit integer bit, on plain words.
void APFloat::initFromWord(uint64_t bits) {
  const fltSemantics &sem = *semantics;
  unsigned fractionBits = sem.fractionBits();
  uint64_t fraction = bits & ((uint64_t(1) << fractionBits) - 1);
  // The shift leaves the sign just above the exponent field, and the mask removes it.
  unsigned exponentField = unsigned(bits >> fractionBits) & sem.allOnesExponentField();
  unsigned allOnes = sem.allOnesExponentField();
  bool negative = (bits >> (sem.sizeInBits - 1)) & 1;
  sign = negative;
  exponent = 0;
  // Where infinity exists, an all-ones exponent field is always special. Otherwise only the full
  // fraction is NaN, and the other patterns with that field fall through as ordinary large values.
  if (exponentField == allOnes && (sem.hasInfinity || fraction == (uint64_t(1) << fractionBits) - 1)) {
    if (sem.hasInfinity && fraction == 0) {
      makeInf(negative);
      return;
    }
    category = fcNaN;
    significand = APInt(sem.precision, fraction);
    return;
  }
  if (exponentField == 0) {
    if (fraction == 0) {
      makeZero(negative);
      return;
    }
    category = fcNormal;
    exponent = sem.minExponent;
    significand = APInt(sem.precision, fraction);
    return;
  }
  category = fcNormal;
  // For the single 1.5, bits 0x3FC00000, the field is 127 and the fraction 0x400000. That gives
  // exponent 0 and significand 0x800000 | 0x400000 = 0xC00000.
  exponent = int(exponentField) - sem.bias();
  significand = APInt(sem.precision, fraction | (uint64_t(1) << fractionBits));
}

APInt APFloat::bitcastToAPInt() const {
  const fltSemantics &sem = *semantics;
  if (!sem.explicitIntegerBit && sem.sizeInBits <= 64)
    return APInt(sem.sizeInBits, bitcastToWord());

  unsigned fractionBits = sem.fractionBits();
  unsigned storedSignificandBits = fractionBits + (sem.explicitIntegerBit ? 1 : 0);
  uint64_t exponentField = 0;
  APInt stored(storedSignificandBits, 0);
  switch (category) {
  case fcZero:
    break;
  case fcInfinity:
    exponentField = sem.allOnesExponentField();
    // x87 stores the integer bit, and its infinity and NaN need it set. With the bit clear,
    // infinity would be read back as a NaN by initFromBits.
    if (sem.explicitIntegerBit)
      stored.setBit(fractionBits);
    break;
  case fcNaN:
    exponentField = sem.allOnesExponentField();
    stored = significand.trunc(fractionBits).zext(storedSignificandBits);
    if (sem.explicitIntegerBit)
      stored.setBit(fractionBits);
    break;
  case fcNormal: {
    // A clear integer bit marks a denormal, whose field must be 0. Its exponent member equals
    // minExponent and would otherwise be written as field 1, changing the value.
    bool isNormalValue = significand[sem.precision - 1];
    exponentField = isNormalValue ? uint64_t(exponent + sem.bias()) : 0;
    stored = sem.explicitIntegerBit ? significand : significand.trunc(fractionBits);
    break;
  }
  }
  APInt bits = stored.zext(sem.sizeInBits);
  bits.insertBits(APInt(sem.exponentBits(), exponentField), storedSignificandBits);
  if (sign)
    bits.setBit(sem.sizeInBits - 1);
  return bits;
}

uint64_t APFloat::bitcastToWord() const {
  const fltSemantics &sem = *semantics;
  unsigned fractionBits = sem.fractionBits();
  uint64_t fractionMask = (uint64_t(1) << fractionBits) - 1;
  uint64_t exponentField = 0, fraction = 0;
  switch (category) {
  case fcZero:
    break;
  case fcInfinity:
    exponentField = sem.allOnesExponentField();
    break;
  case fcNaN:
    exponentField = sem.allOnesExponentField();
    fraction = significand.getZExtValue() & fractionMask;
    break;
  case fcNormal:
    // In Float8E4M3FN the top exponent 8 gives field 8 + 7 = 15, all ones, although the value is
    // finite. The largest value 448 therefore encodes as 0x7E, one below the NaN 0x7F.
    exponentField = significand[sem.precision - 1] ? uint64_t(exponent + sem.bias()) : 0;
    fraction = significand.getZExtValue() & fractionMask;
    break;
  }
  return (uint64_t(sign) << (sem.sizeInBits - 1)) | (exponentField << fractionBits) | fraction;
}

// Rounds to nearest-even and drops the status, so callers that care about lost precision should
// use convert. A value that is already a double comes back with its bits unchanged, signalling
// NaNs included.
double APFloat::convertToDouble() const {
  APFloat v(*this);
  bool losesInfo;
  (void)v.convert(IEEEdouble(), rmNearestTiesToEven, &losesInfo);
  return v.bitcastToAPInt().bitsToDouble();
}

float APFloat::convertToFloat() const {
  APFloat v(*this);
  bool losesInfo;
  (void)v.convert(IEEEsingle(), rmNearestTiesToEven, &losesInfo);
  return v.bitcastToAPInt().bitsToFloat();
}

// ---------------------------------------------------------------------------
// Rounding

// Sets this value to the correctly rounded ±mantissa * 2^exp. With `sticky`
// the exact value lies strictly between mantissa and mantissa + 1 (in units
// of 2^exp); callers then supply enough low bits that rounding drops at
// least one of them.
APFloat::opStatus APFloat::roundExact(bool negative, int exp, APInt mantissa, bool sticky, roundingMode rm) {
  // Other members rely on this for finite results. It works on magnitude and sign alone, and it
  // overwrites category, sign, exponent and significand, so the old contents of the value do not
  // influence the outcome.
  const fltSemantics &sem = *semantics;
  int precision = int(sem.precision);
  unsigned activeBits = mantissa.getActiveBits();
  if (activeBits == 0 && !sticky) {
    makeZero(negative);
    return opOK;
  }
  if (activeBits == 0)
    report_fatal_error("APFloat: rounding a sticky value without significant bits");
  int64_t topExponent = int64_t(exp) + activeBits - 1;
  // A value below the normal range is pinned to minExponent, which leaves fewer significant bits
  // and yields a denormal.
  int64_t resultExponent = std::max<int64_t>(topExponent, sem.minExponent);
  // The number of low mantissa bits to drop. For 2049 in IEEEhalf (12 bits, precision 11) it is 11
  // - 10 - 0 = 1. The dropped bit is a tie, the kept 1024 is even, and the result is 1024 * 2 =
  // 2048, inexact.
  int64_t shift = resultExponent - (precision - 1) - exp;
  // Tininess is judged before rounding, so a value that rounds up to the smallest normal number
  // still reports underflow.
  bool tiny = topExponent < sem.minExponent;

  // One bit wider than the significand, to catch the carry when rounding up.
  APInt kept(precision + 1, 0);
  bool roundBit = false, rest = sticky;
  if (shift > 0) {
    // For a value far below the range, shift can pass the mantissa's width. The round bit is then
    // 0 and the whole mantissa counts as rest.
    if (shift - 1 < int64_t(mantissa.getBitWidth()))
      roundBit = mantissa[unsigned(shift - 1)];
    // A set bit exists below the round bit exactly when there are fewer trailing zeros than
    // positions under it.
    rest = rest || mantissa.countr_zero() < std::min<int64_t>(shift - 1, mantissa.getBitWidth());
    kept = mantissa.lshr(unsigned(std::min<int64_t>(shift, mantissa.getBitWidth()))).zextOrTrunc(precision + 1);
  } else {
    // Nothing is dropped here, so the unknown part below the last bit could not be weighed. A
    // caller reaching this supplied too few bits.
    if (sticky)
      report_fatal_error("APFloat: sticky rounding without guard bits");
    // No bits dropped means at most precision active bits, so the resize loses none, and the left
    // shift puts the value in its normalized or denormal position.
    kept = mantissa.zextOrTrunc(precision + 1).shl(unsigned(-shift));
  }
  bool inexact = roundBit || rest;
  if (Detail::shouldRoundAway(rm, negative, kept[0], roundBit, rest)) {
    kept += 1;
    // Rounding up a significand of all ones carries into the extra bit, as 1.11 becomes 10.0.
    // Halving and raising the exponent restores the form exactly. A denormal that carries into the
    // integer bit needs no such step, since it already has the exponent of the smallest normal
    // value.
    if (kept[unsigned(precision)]) {
      kept.lshrInPlace(1);
      ++resultExponent;
    }
  }
  opStatus status = inexact ? opInexact : opOK;
  if (tiny && inexact)
    status |= opUnderflow;

  // This must follow rounding, because the carry can push the exponent past the limit. In a format
  // whose NaN is all ones, a full significand at the top exponent is also overflow: in
  // Float8E4M3FN 1.1111 forms such as 480 = 1.875 * 256 would otherwise encode as NaN with no
  // status.
  bool overflow = resultExponent > sem.maxExponent ||
                  (sem.onlyAllOnesNaN && resultExponent == sem.maxExponent && kept.countr_one() >= unsigned(precision));
  if (overflow) {
    if (Detail::overflowsToInfinity(rm, negative))
      makeInf(negative);
    else
      makeLargest(negative);
    return opOverflow | opInexact;
  }
  // The value rounded down to nothing. It keeps its sign, and the status already holds inexact and
  // underflow.
  if (kept.isZero()) {
    makeZero(negative);
    return status;
  }
  category = fcNormal;
  sign = negative;
  exponent = int(resultExponent);
  significand = kept.trunc(unsigned(precision));
  return status;
}

// ---------------------------------------------------------------------------
// Arithmetic

void APFloat::quietInPlace() {
  if (category == fcNaN && !semantics->onlyAllOnesNaN)
    significand.setBit(semantics->fractionBits() - 1);
}

bool APFloat::isSignaling() const {
  return category == fcNaN && !semantics->onlyAllOnesNaN && !significand[semantics->fractionBits() - 1];
}

// The left operand's NaN wins over the right one, and its payload is kept. Signalling is tested
// before the copy and the quieting, which would erase the evidence.
APFloat::opStatus APFloat::handleNaNOperands(const APFloat &rhs) {
  opStatus status = isSignaling() || rhs.isSignaling() ? opInvalidOp : opOK;
  if (!isNaN())
    *this = rhs;
  quietInPlace();
  return status;
}

APFloat::opStatus APFloat::handleNaNOperands(const APFloat &b, const APFloat &c) {
  opStatus status = isSignaling() || b.isSignaling() || c.isSignaling() ? opInvalidOp : opOK;
  // Only reached with at least one NaN among the three operands, so if neither this value nor b is
  // one, c must be.
  if (!isNaN())
    *this = b.isNaN() ? b : c;
  quietInPlace();
  return status;
}

namespace {
// ±mantissa * 2^exp, exactly.
struct ExactValue {
  bool negative;
  int exp;
  APInt mantissa;
};

// a + b with the precision `precision` in mind: exact when the operands
// overlap, otherwise the smaller one only makes the result sticky.
ExactValue addExact(const ExactValue &a, const ExactValue &b, unsigned precision, bool &sticky) {
  sticky = false;
  // Each top is one above the operand's highest set bit, so a magnitude is strictly below 2^top.
  // Both mantissas must be nonzero for the far-apart case to hold.
  int64_t topA = int64_t(a.exp) + a.mantissa.getActiveBits(), topB = int64_t(b.exp) + b.mantissa.getActiveBits();
  const ExactValue &big = topA >= topB ? a : b;
  const ExactValue &small = topA >= topB ? b : a;
  int64_t smallTop = std::min(topA, topB);
  unsigned guard = precision + 4;
  bool sameSign = big.negative == small.negative;
  // The smaller operand is below one unit of the widened larger one, so aligning them exactly
  // would only create a huge integer. For doubles the guard is 57: in 1.0 + 2^-200 the small top
  // is -199, far below -52 - 57 = -109.
  if (smallTop <= int64_t(big.exp) - guard) {
    APInt scaled = shiftLeftExact(big.mantissa, guard);
    sticky = true;
    // With opposite signs the true value lies just under scaled. Subtracting one puts it strictly
    // between mantissa and mantissa + 1, the form roundExact expects of a sticky value.
    if (!sameSign)
      scaled -= 1;
    return {big.negative, big.exp - int(guard), scaled};
  }
  int lowExp = std::min(a.exp, b.exp);
  // Both operands become integers in units of 2^lowExp. The overlap bounds how far either has to
  // be shifted.
  APInt x = shiftLeftExact(big.mantissa, unsigned(big.exp - lowExp));
  APInt y = shiftLeftExact(small.mantissa, unsigned(small.exp - lowExp));
  toCommonWidth(x, y, 1);
  if (sameSign)
    return {big.negative, lowExp, x + y};
  // The operands were ranked by their top bits alone, so with equal tops the one called small may
  // be the larger. The result then takes its sign.
  if (x.uge(y))
    return {big.negative, lowExp, x - y};
  return {small.negative, lowExp, y - x};
}
} // namespace

APFloat::opStatus APFloat::addOrSubtract(const APFloat &rhsIn, bool subtract, roundingMode rm) {
  Detail::checkSameFormat(*this, rhsIn, subtract ? "subtraction" : "addition");
  if (isNaN() || rhsIn.isNaN())
    return handleNaNOperands(rhsIn);
  // Subtraction is addition with the right operand's sign flipped; the rest of the function uses
  // this sign and not the stored one.
  bool rhsNegative = rhsIn.sign != subtract;
  if (isInfinity() || rhsIn.isInfinity()) {
    if (isInfinity() && rhsIn.isInfinity() && sign != rhsNegative) {
      makeNaN(false, false, nullptr);
      return opInvalidOp;
    }
    if (!isInfinity())
      makeInf(rhsNegative);
    return opOK;
  }
  if (rhsIn.isZero()) {
    // Zeros of opposite sign sum to +0, except when rounding toward negative, where the result is
    // -0. Zeros of the same sign keep it.
    if (isZero() && sign != rhsNegative)
      sign = rm == RoundingMode::TowardNegative;
    return opOK;
  }
  if (isZero()) {
    *this = rhsIn;
    sign = rhsNegative;
    return opOK;
  }
  bool sticky;
  ExactValue sum = addExact({sign, Detail::lsbExponent(*this), significand},
                            {rhsNegative, Detail::lsbExponent(rhsIn), rhsIn.significand}, semantics->precision, sticky);
  if (sum.mantissa.isZero() && !sticky) {
    // Exact cancellation of nonzero operands follows the same sign rule as opposite zeros,
    // whichever operand was negative.
    makeZero(rm == RoundingMode::TowardNegative);
    return opOK;
  }
  return roundExact(sum.negative, sum.exp, std::move(sum.mantissa), sticky, rm);
}

APFloat::opStatus APFloat::add(const APFloat &rhs, roundingMode rm) { return addOrSubtract(rhs, false, rm); }
APFloat::opStatus APFloat::subtract(const APFloat &rhs, roundingMode rm) { return addOrSubtract(rhs, true, rm); }

APFloat::opStatus APFloat::multiply(const APFloat &rhs, roundingMode rm) {
  Detail::checkSameFormat(*this, rhs, "multiplication");
  if (isNaN() || rhs.isNaN())
    return handleNaNOperands(rhs);
  bool negative = sign != rhs.sign;
  // This case must come before the separate infinity and zero cases, each of which would give it a
  // definite result.
  if ((isInfinity() && rhs.isZero()) || (isZero() && rhs.isInfinity())) {
    makeNaN(false, false, nullptr);
    return opInvalidOp;
  }
  if (isInfinity() || rhs.isInfinity()) {
    makeInf(negative);
    return opOK;
  }
  if (isZero() || rhs.isZero()) {
    makeZero(negative);
    return opOK;
  }
  // Two integers times powers of two multiply to the integer product at the summed exponents. The
  // product is exact, so rounding happens once.
  int exp = Detail::lsbExponent(*this) + Detail::lsbExponent(rhs);
  return roundExact(negative, exp, multiplyExact(significand, rhs.significand), false, rm);
}

APFloat::opStatus APFloat::divide(const APFloat &rhs, roundingMode rm) {
  Detail::checkSameFormat(*this, rhs, "division");
  if (isNaN() || rhs.isNaN())
    return handleNaNOperands(rhs);
  bool negative = sign != rhs.sign;
  if ((isInfinity() && rhs.isInfinity()) || (isZero() && rhs.isZero())) {
    makeNaN(false, false, nullptr);
    return opInvalidOp;
  }
  if (isInfinity()) {
    makeInf(negative);
    return opOK;
  }
  if (isZero() || rhs.isInfinity()) {
    makeZero(negative);
    return opOK;
  }
  // Zero divided by zero and infinity divided by zero have already returned, so a finite nonzero
  // value is being divided here.
  if (rhs.isZero()) {
    makeInf(negative);
    return opDivByZero;
  }
  // A quotient of at least precision + 3 bits, the remainder sticky.
  unsigned precision = semantics->precision, scale = 2 * precision + 2;
  // For 1.0 / 3.0 in doubles the scale is 108, the numerator 2^160 and the denominator 3 * 2^51.
  // The quotient is the floor of 2^109 / 3 at exponent -52 + 51 - 108 = -109, with a nonzero
  // remainder, so it is rounded as sticky.
  APInt numerator = shiftLeftExact(significand, scale), denominator = rhs.significand;
  toCommonWidth(numerator, denominator);
  APInt quotient, remainder;
  APInt::udivrem(numerator, denominator, quotient, remainder);
  int exp = Detail::lsbExponent(*this) - Detail::lsbExponent(rhs) - int(scale);
  return roundExact(negative, exp, std::move(quotient), !remainder.isZero(), rm);
}

APFloat::opStatus APFloat::remainderImpl(const APFloat &rhs, bool roundToNearest) {
  Detail::checkSameFormat(*this, rhs, "remainder");
  if (isNaN() || rhs.isNaN())
    return handleNaNOperands(rhs);
  if (isInfinity() || rhs.isZero()) {
    makeNaN(false, false, nullptr);
    return opInvalidOp;
  }
  // A zero dividend, or a finite one with an infinite divisor, is its own remainder.
  if (isZero() || rhs.isInfinity())
    return opOK;
  int lhsExp = Detail::lsbExponent(*this), rhsExp = Detail::lsbExponent(rhs);
  // Scaling both values to the lower exponent turns the problem into integer division with
  // remainder. The integers can get as wide as the exponent gap between the operands, which makes
  // distant operands slow in wide formats.
  int lowExp = std::min(lhsExp, rhsExp);
  APInt a = shiftLeftExact(significand, unsigned(lhsExp - lowExp));
  APInt b = shiftLeftExact(rhs.significand, unsigned(rhsExp - lowExp));
  toCommonWidth(a, b, 1);
  APInt quotient, rest;
  APInt::udivrem(a, b, quotient, rest);
  bool negative = sign;
  if (roundToNearest) {
    APInt twice = rest.shl(1);
    // Rounds the quotient to nearest, ties to even, by passing to the next multiple of the
    // divisor. For 5 and 3 the quotient is 1 and the rest 2; since 4 > 3 the result is -(3 - 2) =
    // -1, where mod gives 2. For 6 and 4 the tie has an odd quotient, giving -2.
    if (twice.ugt(b) || (twice == b && quotient[0])) {
      rest = b - rest;
      negative = !negative;
    }
  }
  if (rest.isZero()) {
    // A zero result takes the sign of the dividend, not the possibly flipped one.
    makeZero(sign);
    return opOK;
  }
  // The rest is no larger than the format can hold exactly at this exponent, so the rounding mode
  // passed here has no effect.
  return roundExact(negative, lowExp, std::move(rest), false, rmNearestTiesToEven);
}

APFloat::opStatus APFloat::mod(const APFloat &rhs) { return remainderImpl(rhs, false); }
APFloat::opStatus APFloat::remainder(const APFloat &rhs) { return remainderImpl(rhs, true); }

APFloat::opStatus APFloat::fusedMultiplyAdd(const APFloat &multiplicand, const APFloat &addend, roundingMode rm) {
  Detail::checkSameFormat(*this, multiplicand, "fused multiply-add");
  Detail::checkSameFormat(*this, addend, "fused multiply-add");
  if (isNaN() || multiplicand.isNaN() || addend.isNaN())
    return handleNaNOperands(multiplicand, addend);
  bool productNegative = sign != multiplicand.sign;
  if (!isFiniteNonZero() || !multiplicand.isFiniteNonZero()) {
    // The product is exact (zero, infinity or invalid); add in the usual way.
    opStatus status = multiply(multiplicand, rm);
    // An invalid product, infinity times zero, ends here. Adding afterwards would find a quiet NaN
    // and report success.
    if (isNaN())
      return status;
    return opStatus(status | add(addend, rm));
  }
  ExactValue product{productNegative, Detail::lsbExponent(*this) + Detail::lsbExponent(multiplicand),
                     multiplyExact(significand, multiplicand.significand)};
  if (addend.isInfinity()) {
    *this = addend;
    return opOK;
  }
  // The product is nonzero here, so the zero addend cannot affect its value or sign, and addExact,
  // which needs nonzero operands, is bypassed.
  if (addend.isZero())
    return roundExact(product.negative, product.exp, std::move(product.mantissa), false, rm);
  bool sticky;
  // The unrounded product may have twice the format's bits, hence the doubled precision for the
  // guard. Only the final sum is rounded, which is what separates this from multiply followed by
  // add.
  ExactValue sum =
      addExact(product, {addend.sign, Detail::lsbExponent(addend), addend.significand}, 2 * semantics->precision, sticky);
  if (sum.mantissa.isZero() && !sticky) {
    makeZero(rm == RoundingMode::TowardNegative);
    return opOK;
  }
  return roundExact(sum.negative, sum.exp, std::move(sum.mantissa), sticky, rm);
}

namespace {
// |value| rounded to an integer in `rm` (the sign decides directed modes).
APInt roundMagnitudeToInteger(const APFloat &value, RoundingMode rm, bool &inexact) {
  const APInt &significand = Detail::significand(value);
  int lsbExp = Detail::lsbExponent(value);
  inexact = false;
  if (lsbExp >= 0)
    return shiftLeftExact(significand, unsigned(lsbExp));
  unsigned width = significand.getBitWidth();
  // The count of fraction bits. For the double 2.5, significand 5 * 2^50 with lowest exponent -51,
  // it is 51: the integer part is 2, the round bit is set and the rest is empty, a tie that
  // ties-to-even leaves at 2.
  int64_t shift = -int64_t(lsbExp);
  bool roundBit = shift - 1 < int64_t(width) && significand[unsigned(shift - 1)];
  bool rest = significand.countr_zero() < std::min<int64_t>(shift - 1, width);
  inexact = roundBit || rest;
  // The extra bit holds the carry when rounding up, and capping the shift at the width turns tiny
  // values into 0.
  APInt integer = significand.lshr(unsigned(std::min<int64_t>(shift, width))).zext(width + 1);
  if (Detail::shouldRoundAway(rm, value.isNegative(), integer[0], roundBit, rest))
    integer += 1;
  return integer;
}
} // namespace

APFloat::opStatus APFloat::roundToIntegral(roundingMode rm) {
  if (isNaN()) {
    opStatus status = isSignaling() ? opInvalidOp : opOK;
    quietInPlace();
    return status;
  }
  if (!isFiniteNonZero())
    return opOK;
  bool inexact;
  APInt integer = roundMagnitudeToInteger(*this, rm, inexact);
  if (!inexact)
    return opOK;
  // A magnitude that rounds to nothing keeps its sign, so -0.3 gives -0.0 under nearest rounding.
  if (integer.isZero()) {
    makeZero(sign);
    return opInexact;
  }
  (void)roundExact(sign, 0, std::move(integer), false, rmNearestTiesToEven);
  return opInexact;
}

APFloat::opStatus APFloat::next(bool nextDown) {
  // Stepping down is stepping up on the negated value, so the rest handles the upward direction
  // alone. A NaN has its sign flipped twice and ends up as it was.
  if (nextDown) {
    changeSign();
    opStatus status = next(false);
    changeSign();
    return status;
  }
  switch (category) {
  case fcNaN: {
    opStatus status = isSignaling() ? opInvalidOp : opOK;
    quietInPlace();
    return status;
  }
  // Positive infinity has nothing above it and stays. Negative infinity steps up to the most
  // negative finite value.
  case fcInfinity:
    if (sign)
      makeLargest(true);
    return opOK;
  case fcZero:
    makeSmallest(false);
    return opOK;
  case fcNormal:
    break;
  }
  unsigned precision = semantics->precision;
  if (!sign) {
    if (isLargest()) {
      makeInf(false);
      return opOK;
    }
    // The significand is exactly precision bits wide, so adding to all ones wraps to zero, which
    // is detected next. The largest denormal plus one sets the integer bit and becomes the
    // smallest normal value at the same exponent.
    significand += 1;
    if (significand.isZero()) { // carried out of the binade
      significand.setBit(precision - 1);
      ++exponent;
    }
    return opOK;
  }
  // Moving up from a negative value shrinks its magnitude. At a power of two the next smaller
  // magnitude is the all-ones significand one exponent lower. At minExponent there is no lower
  // binade, and plain subtraction gives the largest denormal.
  bool binadeBottom = significand.isPowerOf2() && significand[precision - 1];
  if (binadeBottom && exponent > semantics->minExponent) {
    significand = APInt::getAllOnes(precision);
    --exponent;
    return opOK;
  }
  significand -= 1;
  // The smallest negative value steps to -0, not +0.
  if (significand.isZero())
    makeZero(true);
  return opOK;
}

APFloat APFloat::operator+(const APFloat &rhs) const {
  APFloat r(*this);
  (void)r.add(rhs, rmNearestTiesToEven);
  return r;
}

APFloat APFloat::operator-(const APFloat &rhs) const {
  APFloat r(*this);
  (void)r.subtract(rhs, rmNearestTiesToEven);
  return r;
}

APFloat APFloat::operator*(const APFloat &rhs) const {
  APFloat r(*this);
  (void)r.multiply(rhs, rmNearestTiesToEven);
  return r;
}

APFloat APFloat::operator/(const APFloat &rhs) const {
  APFloat r(*this);
  (void)r.divide(rhs, rmNearestTiesToEven);
  return r;
}

// ---------------------------------------------------------------------------
// Conversion between formats and to integers

APFloat::opStatus APFloat::convert(const fltSemantics &to, roundingMode rm, bool *losesInfo) {
  const fltSemantics &from = *semantics;
  bool lost = false;
  opStatus status = opOK;
  if (&from == &to) {
    if (losesInfo)
      *losesInfo = false;
    return opOK;
  }
  // The format is switched before the helpers run, because they size the significand from it. The
  // old significand keeps its width until replaced, and from still refers to the table entry
  // needed to read it.
  semantics = &to;
  switch (category) {
  case fcZero:
    makeZero(sign);
    break;
  case fcInfinity:
    makeInf(sign);
    if (!to.hasInfinity) {
      lost = true;
      status = opInexact;
    }
    break;
  case fcNaN: {
    // isSignaling would consult the new format by now, so the old quiet bit is read directly.
    bool signalling = !from.onlyAllOnesNaN && !significand[from.fractionBits() - 1];
    APInt fraction = significand.trunc(from.fractionBits());
    if (from.onlyAllOnesNaN) {
      makeNaN(sign, false, nullptr);
      lost = !to.onlyAllOnesNaN;
      break;
    }
    unsigned toBits = to.fractionBits(), fromBits = from.fractionBits();
    // The payload is aligned at the top of the fraction, which keeps the quiet bit in place. Going
    // from double to single drops the low 52 - 23 = 29 bits.
    APInt moved = toBits >= fromBits ? fraction.zext(toBits).shl(toBits - fromBits)
                                     : fraction.lshr(fromBits - toBits).trunc(toBits);
    makeNaN(sign, false, &moved);
    APInt back = significand.trunc(toBits);
    // Moves the new payload back to the old width to see whether dropped bits or the quieting
    // changed it.
    APInt original = toBits >= fromBits ? back.lshr(toBits - fromBits).trunc(fromBits) : back.zext(fromBits).shl(fromBits - toBits);
    lost = to.onlyAllOnesNaN || original != fraction;
    if (signalling) {
      status = opInvalidOp;
      lost = true;
    }
    break;
  }
  case fcNormal: {
    APInt mantissa = significand;
    int exp = exponent - int(from.precision) + 1;
    status = roundExact(sign, exp, std::move(mantissa), false, rm);
    // Overflow, underflow and inexactness all mean that the original value cannot be recovered
    // from the result.
    lost = status != opOK;
    break;
  }
  }
  if (losesInfo)
    *losesInfo = lost;
  return status;
}

APFloat::opStatus APFloat::convertToInteger(APSInt &result, roundingMode rm, bool *isExact) const {
  // The incoming result supplies the target width and signedness; its value is ignored and
  // overwritten.
  unsigned width = result.getBitWidth();
  bool isSigned = result.isSigned();
  if (isExact)
    *isExact = false;
  // Out-of-range values become the nearest limit of the type with opInvalidOp. The last APSInt
  // argument marks the value as unsigned.
  auto saturate = [&](bool negative) {
    if (isSigned)
      result = APSInt(negative ? APInt::getSignedMinValue(width) : APInt::getSignedMaxValue(width), false);
    else
      result = APSInt(negative ? APInt::getZero(width) : APInt::getMaxValue(width), true);
    return opInvalidOp;
  };
  if (isNaN()) {
    // NaN has no nearest limit, so it becomes zero with an invalid status.
    result = APSInt(APInt::getZero(width), !isSigned);
    return opInvalidOp;
  }
  if (isInfinity())
    return saturate(sign);
  if (isZero()) {
    result = APSInt(APInt::getZero(width), !isSigned);
    if (isExact)
      *isExact = true;
    return opOK;
  }
  bool inexact;
  APInt magnitude = roundMagnitudeToInteger(*this, rm, inexact);
  unsigned active = magnitude.getActiveBits();
  bool fits;
  // The signed range reaches one further on the negative side: at 8 bits a magnitude of 128 uses 8
  // active bits and is accepted just for -128. An unsigned target takes a negative value only if
  // it rounded to zero, such as -0.3 toward zero.
  if (isSigned)
    fits = sign ? active < width || (active == width && magnitude.isPowerOf2()) : active < width;
  else
    fits = sign ? active == 0 : active <= width;
  if (!fits)
    return saturate(sign);
  APInt value = magnitude.zextOrTrunc(width);
  if (sign)
    value.negate();
  result = APSInt(std::move(value), !isSigned);
  if (isExact)
    *isExact = !inexact;
  return inexact ? opInexact : opOK;
}

APFloat::opStatus APFloat::convertFromAPInt(const APInt &value, bool isSigned, roundingMode rm) {
  bool negative = isSigned && value.isNegative();
  // Negating the most negative value wraps to the same bits, which read as unsigned are the right
  // magnitude: 8-bit -128 stays 0x80, that is 128.
  APInt magnitude = negative ? -value : value;
  if (magnitude.isZero()) {
    makeZero(false);
    return opOK;
  }
  return roundExact(negative, 0, std::move(magnitude), false, rm);
}

// ---------------------------------------------------------------------------
// Queries

APFloat::cmpResult APFloat::compare(const APFloat &rhs) const {
  Detail::checkSameFormat(*this, rhs, "comparison");
  if (isNaN() || rhs.isNaN())
    return cmpUnordered;
  // Zeros of either sign compare equal, so this must come before the sign test.
  if (isZero() && rhs.isZero())
    return cmpEqual;
  if (sign != rhs.sign)
    return sign ? cmpLessThan : cmpGreaterThan;
  // Same sign: order the magnitudes, then flip for negative values.
  auto rank = [](const APFloat &v) { return v.isZero() ? 0 : v.isInfinity() ? 2 : 1; };
  int order = rank(*this) - rank(rhs);
  if (order == 0 && category == fcNormal) {
    // Comparing exponent, then significand, is enough without treating denormals apart: they share
    // the minimum exponent and lack the integer bit, which places them under the normal values.
    order = exponent < rhs.exponent ? -1 : exponent > rhs.exponent ? 1 : significand.compare(rhs.significand);
  }
  if (sign)
    order = -order;
  return order < 0 ? cmpLessThan : order > 0 ? cmpGreaterThan : cmpEqual;
}

// Identity and not numeric equality: a NaN equals one with the same bits, and +0 differs from -0,
// unlike in compare.
bool APFloat::bitwiseIsEqual(const APFloat &rhs) const {
  return semantics == rhs.semantics && bitcastToAPInt() == rhs.bitcastToAPInt();
}

bool APFloat::isExactlyValue(double value) const {
  APFloat other(value);
  bool losesInfo;
  (void)other.convert(*semantics, rmNearestTiesToEven, &losesInfo);
  // A double that does not convert without loss cannot be the value, even if its rounded form has
  // the same bits.
  return !losesInfo && bitwiseIsEqual(other);
}

bool APFloat::isDenormal() const { return category == fcNormal && !significand[semantics->precision - 1]; }

bool APFloat::isSmallest() const {
  return category == fcNormal && exponent == semantics->minExponent && significand.isOne();
}

bool APFloat::isSmallestNormalized() const {
  return category == fcNormal && exponent == semantics->minExponent && significand.isPowerOf2() &&
         significand[semantics->precision - 1];
}

bool APFloat::isLargest() const {
  if (category != fcNormal || exponent != semantics->maxExponent)
    return false;
  // Compared with a freshly built value because the largest significand depends on the format: all
  // ones in general, but with the low bit clear in Float8E4M3FN.
  return significand == getLargest(*semantics).significand;
}

bool APFloat::isInteger() const {
  if (isZero())
    return true;
  if (!isFiniteNonZero())
    return false;
  int lsbExp = Detail::lsbExponent(*this);
  // The bits below 2^0 must be zero. The double 3.0 is 3 * 2^51 with lowest exponent -51 and 51
  // trailing zeros, so it passes; 2.5 has only 50.
  return lsbExp >= 0 || significand.countr_zero() >= unsigned(-lsbExp);
}

// Returns INT_MIN when the magnitude is not a power of two. Working from the set bit's position
// makes it right for denormal powers of two as well.
int APFloat::getExactLog2Abs() const {
  if (!isFiniteNonZero() || !significand.isPowerOf2())
    return INT_MIN;
  return Detail::lsbExponent(*this) + int(significand.logBase2());
}

int tarn::ilogb(const APFloat &value) {
  if (value.isZero())
    return INT_MIN;
  if (!value.isFinite())
    return INT_MAX;
  // Counts the active bits instead of reading the exponent member, so denormals report the
  // exponent of their real leading bit. Zero gives INT_MIN, and infinity and NaN give INT_MAX.
  return Detail::lsbExponent(value) + int(Detail::significand(value).getActiveBits()) - 1;
}

APFloat tarn::scalbn(APFloat value, int exp, RoundingMode rm) {
  if (value.isNaN()) {
    value.quietInPlace();
    return value;
  }
  if (!value.isFiniteNonZero())
    return value;
  const fltSemantics &sem = value.getSemantics();
  // Twice the whole span from the smallest denormal to the largest value, 4204 for doubles. A
  // shift that long already overflows or underflows, so clamping does not change the result and
  // keeps the exponent sum within int.
  int limit = 2 * (sem.maxExponent - sem.minExponent + int(sem.precision)) + 8;
  exp = std::clamp(exp, -limit, limit);
  (void)value.roundExact(value.sign, Detail::lsbExponent(value) + exp, value.significand, false, rm);
  return value;
}

APFloat tarn::frexp(const APFloat &value, int &exp, RoundingMode rm) {
  exp = 0;
  if (!value.isFiniteNonZero())
    return scalbn(value, 0, rm);
  // Chosen so that the returned fraction lies in [0.5, 1): 8.0 has ilogb 3, so exp is 4 and the
  // fraction 0.5. Zero, infinity and NaN leave exp at 0, and a NaN is quieted.
  exp = ilogb(value) + 1;
  return scalbn(value, -exp, rm);
}

// A NaN operand is treated as missing and the other operand is returned. On equal operands, zeros
// of different sign included, a is returned.
APFloat tarn::minnum(const APFloat &a, const APFloat &b) {
  if (a.isNaN())
    return b;
  if (b.isNaN())
    return a;
  return b.compare(a) == APFloat::cmpLessThan ? b : a;
}

APFloat tarn::maxnum(const APFloat &a, const APFloat &b) {
  if (a.isNaN())
    return b;
  if (b.isNaN())
    return a;
  return a.compare(b) == APFloat::cmpLessThan ? b : a;
}

APFloat tarn::minimum(const APFloat &a, const APFloat &b) {
  if (a.isNaN())
    return a;
  if (b.isNaN())
    return b;
  // compare calls the two zeros equal, so their order, -0 below +0, is applied by hand. Unlike
  // minnum, this function passes on a NaN operand.
  if (a.isZero() && b.isZero() && a.isNegative() != b.isNegative())
    return a.isNegative() ? a : b;
  return b.compare(a) == APFloat::cmpLessThan ? b : a;
}

APFloat tarn::maximum(const APFloat &a, const APFloat &b) {
  if (a.isNaN())
    return a;
  if (b.isNaN())
    return b;
  if (a.isZero() && b.isZero() && a.isNegative() != b.isNegative())
    return a.isNegative() ? b : a;
  return a.compare(b) == APFloat::cmpLessThan ? b : a;
}

hash_code tarn::hash_value(const APFloat &value) {
  // Hashes the format and the exact bits, which agrees with bitwiseIsEqual. It does not agree with
  // compare, under which +0 and -0 are equal but hash from different bits.
  return hash_combine(int(value.getSemantics().kind), value.bitcastToAPInt());
}

// ---------------------------------------------------------------------------
// Parsing

namespace {
bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Parses an optionally signed decimal exponent, saturating far outside any
// format's range. Fails unless the whole text is consumed and has a digit.
std::optional<int64_t> parseExponent(StringRef text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text = text.drop_front();
  }
  if (text.empty())
    return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (!isDecimalDigit(c))
      return std::nullopt;
    // The cap of 2^40 is applied at each digit, so the next multiplication by ten cannot overflow
    // and arbitrarily long exponents stay harmless.
    value = std::min<int64_t>(value * 10 + (c - '0'), int64_t(1) << 40);
  }
  return negative ? -value : value;
}

// The most significant decimal digits that can matter when rounding to
// `sem`: every halfway point between two neighbours has at most this many
// significant digits, so digits beyond it only act as a sticky digit.
size_t maxSignificantDecimalDigits(const fltSemantics &sem) {
  // The factors approximate the decimal logarithms of 2 and 5. The first line bounds the digits of
  // values with a binary fraction, the second those of large integers. For doubles they give about
  // 768 and 308, so the limit is 768 + 8 = 776.
  double fractional = (sem.precision + 1) * 0.30103 + (sem.precision - sem.minExponent + 1) * 0.69898;
  double integral = (sem.maxExponent + 2) * 0.30103;
  return size_t(std::max(fractional, integral)) + 8;
}
} // namespace

FailureOr<APFloat::opStatus> APFloat::convertFromString(StringRef text, roundingMode rm) {
  return readString(text, rm, true);
}

FailureOr<APFloat::opStatus> APFloat::convertFromStringGeneral(StringRef text, roundingMode rm) {
  return readString(text, rm, false);
}

FailureOr<APFloat::opStatus> APFloat::readString(StringRef text, roundingMode rm, bool tryShortDecimal) {
  // Handles the sign and the special names, then picks a numeric reader. The readers store a
  // result only on success, so malformed text leaves the value as it was.
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text = text.drop_front();
  }
  // The names of the special values; a number opens with a digit or a point.
  if (!text.empty() && !isDecimalDigit(text[0]) && text[0] != '.') {
    if (text.equals_insensitive("inf") || text.equals_insensitive("infinity")) {
      makeInf(negative);
      return opOK;
    }
    if (text.equals_insensitive("nan")) {
      makeNaN(negative, false, nullptr);
      return opOK;
    }
  }
  // A bare "0x" is not taken as hexadecimal; the decimal reader then stops at the x and rejects
  // it.
  bool isHex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  std::optional<opStatus> status = isHex ? convertFromHex(negative, text.drop_front(2), rm)
                                         : convertFromDecimal(negative, text, rm, tryShortDecimal);
  if (!status)
    return failure();
  return *status;
}

std::optional<APFloat> APFloat::fromString(const fltSemantics &sem, StringRef text) {
  APFloat value(sem);
  if (failed(value.convertFromString(text, rmNearestTiesToEven)))
    return std::nullopt;
  return value;
}

namespace {
// Whether digits * 10^exponent (|exponent| <= 22) has at most `precision`
// significant bits. Such a value, inside the normal range, is one of the
// format's values; any other is not.
bool fitsSignificand(uint64_t digits, int64_t exponent, unsigned precision) {
  static constexpr uint64_t kPowersOfFive[] = {1, 5, 25, 125, 625, 3125, 15625, 78125,
                                               390625, 1953125, 9765625, 48828125, 244140625, 1220703125,
                                               6103515625, 30517578125, 152587890625, 762939453125, 3814697265625,
                                               19073486328125, 95367431640625, 476837158203125, 2384185791015625};
  // digits / 10^n is a binary fraction only when 5^n divides the digits.
  uint64_t odd = digits;
  if (exponent < 0) {
    uint64_t five = kPowersOfFive[-exponent];
    if (odd % five != 0)
      return false;
    odd /= five;
  }
  // Factors of two only move the exponent, so they are removed before the bits are counted. For
  // 0.5 the digits 5 divide by 5 and leave 1, which fits; for 0.1 the digit 1 is not divisible by
  // 5, so the text is not exact.
  odd >>= std::countr_zero(odd);
  uint64_t limit = (uint64_t(1) << precision) - 1;
  // Divides the limit rather than multiplying odd by the power of five, as that product could
  // exceed 64 bits.
  return odd <= (exponent > 0 ? limit / kPowersOfFive[exponent] : limit);
}
} // namespace

// Plain decimal text without a sign in single or double precision, rounded
// to nearest-even, when one or two host operations read it closely enough
// to prove the rounding; nullopt otherwise (also for malformed text), and
// the general conversion reads it. The status is the general conversion's:
// opOK when the decimal is the value itself, opInexact otherwise.
std::optional<APFloat::opStatus> APFloat::convertFromShortDecimal(bool negative, StringRef text) {
  // The host's double operations must round once, to nearest-even.
  if constexpr (FLT_EVAL_METHOD != 0)
    return std::nullopt;
  bool isDouble = semantics == &IEEEdouble();
  // The host operations below follow the thread's current rounding mode, so the shortcut is given
  // up unless that mode is nearest.
  if ((!isDouble && semantics != &IEEEsingle()) || std::fegetround() != FE_TONEAREST)
    return std::nullopt;
  // At most 19 significant digits, which a 64-bit integer holds, times a
  // power of ten.
  uint64_t digits = 0;
  int significant = 0;
  int64_t exponent = 0;
  bool sawDigit = false, sawPoint = false;
  size_t pos = 0;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '.') {
      if (sawPoint)
        return std::nullopt;
      sawPoint = true;
      continue;
    }
    if (!isDecimalDigit(c))
      break;
    sawDigit = true;
    // Done before the test for leading zeros, since a zero after the point still moves the scale:
    // "0.01" gives digits 1 and exponent -2.
    if (sawPoint)
      --exponent;
    if (significant == 0 && c == '0')
      continue;
    if (++significant > 19)
      return std::nullopt;
    digits = digits * 10 + uint64_t(c - '0');
  }
  if (!sawDigit)
    return std::nullopt;
  if (pos < text.size()) {
    if (text[pos] != 'e' && text[pos] != 'E')
      return std::nullopt;
    StringRef written = text.drop_front(pos + 1);
    bool negativeExponent = !written.empty() && written[0] == '-';
    if (!written.empty() && (written[0] == '+' || written[0] == '-'))
      written = written.drop_front();
    // Longer exponents are left to the general reader, which also keeps the accumulation below
    // from overflowing.
    if (written.empty() || written.size() > 4)
      return std::nullopt;
    int64_t value = 0;
    for (char c : written) {
      if (!isDecimalDigit(c))
        return std::nullopt;
      value = value * 10 + (c - '0');
    }
    exponent += negativeExponent ? -value : value;
  }
  // Zero digits give zero whatever the exponent. Returning here also satisfies fitsSignificand,
  // which needs a nonzero argument.
  if (digits == 0) {
    makeZero(negative);
    return opOK;
  }
  // Powers of ten exact in a double.
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // 10^22 is the largest power of ten that a double holds exactly, because 5^22 is below 2^53 and
  // 5^23 is not.
  if (exponent < -22 || exponent > 22)
    return std::nullopt;
  double power = kPowersOfTen[exponent < 0 ? -exponent : exponent];
  // Integers up to 2^53 convert to double exactly. For a double result this is required; a single
  // result tolerates the extra rounding and checks for it below.
  bool digitsExact = digits <= (uint64_t(1) << 53);
  if (isDouble && !digitsExact)
    return std::nullopt;
  // Both factors exact: the one operation rounds correctly.
  double value = exponent < 0 ? double(digits) / power : double(digits) * power;
  opStatus status = fitsSignificand(digits, exponent, semantics->precision) ? opOK : opInexact;
  if (isDouble) {
    *this = APFloat(negative ? -value : value);
    return status;
  }
  // In single precision the double is rounded once more. The decimal lies
  // within 2^-52 of `value` (a rounding of the digits and one of the
  // operation, each within 2^-53): unless the point halfway to the next
  // float on that side is as near, the decimal rounds to the same float.
  // Floats at the ends of the range (denormal, the largest, beyond) are
  // left to the general conversion.
  float single = float(value);
  // Overflow to infinity also lands here, since infinity is not a normal number.
  if (!std::isnormal(single) || single == std::numeric_limits<float>::max())
    return std::nullopt;
  double rounded = single;
  // If the double is itself a float, halfway points are far beyond the possible error and no check
  // is needed.
  if (rounded != value) {
    float neighbour = std::nextafter(single, value > rounded ? std::numeric_limits<float>::infinity() : 0.0f);
    double halfway = (rounded + double(neighbour)) / 2;
    // The margin of 2^-50 is wider than the error of 2^-52, so a true value on the other side of
    // the halfway point cannot slip through. Both floats and their midpoint are exact in a double.
    if (std::fabs(value - halfway) <= std::fabs(value) * 0x1p-50)
      return std::nullopt;
  }
  *this = APFloat(negative ? -single : single);
  return status;
}

std::optional<APFloat::opStatus> APFloat::convertFromDecimal(bool negative, StringRef text, roundingMode rm,
                                                            bool tryShortDecimal) {
  // The shortcut covers nearest-even only. When it declines, for malformed text too, the general
  // reader starts again from the same text.
  if (tryShortDecimal && rm == rmNearestTiesToEven)
    if (std::optional<opStatus> status = convertFromShortDecimal(negative, text))
      return status;
  return convertFromLongDecimal(negative, text, rm);
}

// Any decimal text in any format and rounding mode: the significant digits
// as a big integer, times or divided by a power of ten.
std::optional<APFloat::opStatus> APFloat::convertFromLongDecimal(bool negative, StringRef text, roundingMode rm) {
  const std::nullopt_t malformed = std::nullopt;
  size_t pos = 0;
  std::string digits; // significant digits, leading zeros dropped
  int64_t decimalExponent = 0;
  bool sawDigit = false, sawPoint = false;
  size_t maxDigits = maxSignificantDecimalDigits(*semantics);
  bool droppedNonZero = false;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '.') {
      if (sawPoint)
        return malformed;
      sawPoint = true;
      continue;
    }
    if (!isDecimalDigit(c))
      break;
    sawDigit = true;
    if (digits.empty() && c == '0') {
      if (sawPoint)
        --decimalExponent;
      continue;
    }
    if (digits.size() < maxDigits) {
      digits.push_back(c);
      if (sawPoint)
        --decimalExponent;
    } else {
      droppedNonZero |= c != '0';
      if (!sawPoint)
        ++decimalExponent;
    }
  }
  if (!sawDigit)
    return malformed;
  if (pos < text.size()) {
    if (text[pos] != 'e' && text[pos] != 'E')
      return malformed;
    std::optional<int64_t> exp = parseExponent(text.drop_front(pos + 1));
    if (!exp)
      return malformed;
    decimalExponent += *exp;
  }
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
    ++decimalExponent;
  }
  if (droppedNonZero) { // a sticky digit below the kept ones
    digits.push_back('1');
    --decimalExponent;
  }
  if (digits.empty()) {
    makeZero(negative);
    return opOK;
  }
  const fltSemantics &sem = *semantics;
  int64_t count = int64_t(digits.size());
  // Clearly out of range: 10^x > 2^(3x) for x > 0 and 10^x < 2^(3x) for x < 0.
  if (3 * (decimalExponent + count - 1) > sem.maxExponent + 1)
    return roundExact(negative, sem.maxExponent + 2, APInt(1, 1), false, rm);
  if (3 * (decimalExponent + count) < sem.minExponent - int(sem.precision) - 2)
    return roundExact(negative, sem.minExponent - int(sem.precision) - 2, APInt(1, 1), false, rm);

  APInt mantissa = *APInt::fromStringAnyWidth(digits, 10);
  // A nonnegative exponent gives an exact integer, so no sticky bit is needed.
  if (decimalExponent >= 0)
    return roundExact(negative, 0, multiplyExact(mantissa, powerOfTen(unsigned(decimalExponent))), false, rm);
  APInt denominator = powerOfTen(unsigned(-decimalExponent));
  // Widens the numerator until the quotient has at least precision + 3 bits, as a sticky value
  // requires. For 0.1 in doubles the denominator 10 has 4 bits, so the scale is 4 - 1 + 53 + 3 =
  // 59 and the quotient 2^59 / 10 has 56 bits.
  int64_t scale = std::max<int64_t>(0, int64_t(denominator.getActiveBits()) - mantissa.getActiveBits() + sem.precision + 3);
  APInt numerator = shiftLeftExact(mantissa, unsigned(scale));
  toCommonWidth(numerator, denominator);
  APInt quotient, rest;
  APInt::udivrem(numerator, denominator, quotient, rest);
  return roundExact(negative, -int(scale), std::move(quotient), !rest.isZero(), rm);
}

// Hexadecimal significand "h.hhh" followed by a required binary exponent
// "p[+-]d".
std::optional<APFloat::opStatus> APFloat::convertFromHex(bool negative, StringRef text, roundingMode rm) {
  const std::nullopt_t malformed = std::nullopt;
  // The first kept digit is nonzero and gives at least one bit, the others four each. Doubles keep
  // 53 / 4 + 3 = 16 digits, at least 61 bits, so a sticky value still has bits to drop.
  size_t maxDigits = semantics->precision / 4 + 3;
  SmallVector<char, 40> digits;
  int64_t binaryExponent = 0;
  bool sawDigit = false, sawPoint = false, droppedNonZero = false;
  size_t pos = 0;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '.') {
      if (sawPoint)
        return malformed;
      sawPoint = true;
      continue;
    }
    if (!isHexDigit(c))
      break;
    sawDigit = true;
    if (digits.empty() && c == '0') {
      if (sawPoint)
        binaryExponent -= 4;
      continue;
    }
    if (digits.size() < maxDigits) {
      digits.push_back(c);
      // Each kept digit after the point scales the integer down by 2^4. "0x1.8p1" gathers digits
      // 18, or 24, with exponent -4 + 1 = -3, which is 3.
      if (sawPoint)
        binaryExponent -= 4;
    } else {
      droppedNonZero |= c != '0';
      // A dropped digit before the point still counts for magnitude, so the exponent rises in its
      // place. Dropped digits after the point change nothing but the sticky flag.
      if (!sawPoint)
        binaryExponent += 4;
    }
  }
  if (!sawDigit || pos >= text.size() || (text[pos] != 'p' && text[pos] != 'P'))
    return malformed;
  std::optional<int64_t> exp = parseExponent(text.drop_front(pos + 1));
  if (!exp)
    return malformed;
  binaryExponent += *exp;
  if (digits.empty()) {
    makeZero(negative);
    return opOK;
  }
  APInt mantissa = *APInt::fromStringAnyWidth(StringRef(digits.data(), digits.size()), 16);
  // The sticky flag can be set only once the digit limit was reached, which ensures the guard bits
  // that roundExact demands.
  return roundExact(negative, clampExponent(binaryExponent), std::move(mantissa), droppedNonZero, rm);
}

// ---------------------------------------------------------------------------
// Printing

namespace {
// Writes digits `digits` (no leading or trailing zeros) whose leading digit
// has decimal exponent `exp`, in the documented plain or exponent form.
void formatDecimal(SmallVectorImpl<char> &out, bool negative, StringRef digits, int exp) {
  auto append = [&](StringRef s) { out.append(s.begin(), s.end()); };
  if (negative)
    out.push_back('-');
  // Digits "12" print as "0.0012" for exp -3 and as "1200.0" for exp 3. Outside this range they
  // take exponent form, such as "1.2e+20".
  if (exp >= -4 && exp <= 15) {
    if (exp < 0) {
      append("0.");
      out.append(size_t(-exp - 1), '0');
      append(digits);
      return;
    }
    size_t integerDigits = size_t(exp) + 1;
    append(digits.take_front(integerDigits));
    // When the number has fewer digits than integer places, zeros fill the rest up to the point.
    if (digits.size() < integerDigits)
      out.append(integerDigits - digits.size(), '0');
    out.push_back('.');
    if (digits.size() > integerDigits)
      append(digits.drop_front(integerDigits));
    else
      out.push_back('0');
    return;
  }
  out.push_back(digits[0]);
  out.push_back('.');
  if (digits.size() > 1)
    append(digits.drop_front());
  else
    out.push_back('0');
  out.push_back('e');
  out.push_back(exp < 0 ? '-' : '+');
  std::string magnitude = std::to_string(exp < 0 ? -int64_t(exp) : int64_t(exp));
  // The exponent has at least two digits, as in "5.0e-07".
  if (magnitude.size() < 2)
    out.push_back('0');
  append(magnitude);
}

// Splits the host library's shortest scientific text "d.ddde±x" into
// digits and exponent, then formats it.
void formatFromScientific(SmallVectorImpl<char> &out, bool negative, StringRef text) {
  size_t e = text.find('e');
  std::string digits;
  for (char c : text.take_front(e))
    if (c != '.' && c != '-')
      digits.push_back(c);
  // formatDecimal adds its own ".0" where needed, so trailing zeros are removed, but one digit
  // must remain.
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  int exp = 0;
  StringRef expText = text.drop_front(e + 1);
  bool expNegative = expText.consume_front("-");
  expText.consume_front("+");
  for (char c : expText)
    exp = exp * 10 + (c - '0');
  formatDecimal(out, negative, digits, expNegative ? -exp : exp);
}
} // namespace

void APFloat::toString(SmallVectorImpl<char> &out) const {
  auto append = [&](StringRef s) { out.append(s.begin(), s.end()); };
  switch (category) {
  case fcNaN:
    // Neither the sign nor the payload of a NaN is written, so text does not round-trip them.
    append("nan");
    return;
  case fcInfinity:
    append(sign ? "-inf" : "inf");
    return;
  case fcZero:
    append(sign ? "-0.0" : "0.0");
    return;
  case fcNormal:
    break;
  }
  // The host library's shortest conversion is exact for its own formats.
  char buffer[64];
  if (semantics == &IEEEdouble()) {
    // The magnitude is converted alone and the sign passed on separately, so formatFromScientific
    // has only digits, a point and an exponent to split.
    double v = std::abs(bitcastToAPInt().bitsToDouble());
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::scientific);
    formatFromScientific(out, sign, StringRef(buffer, size_t(result.ptr - buffer)));
    return;
  }
  if (semantics == &IEEEsingle()) {
    float v = std::abs(bitcastToAPInt().bitsToFloat());
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::scientific);
    formatFromScientific(out, sign, StringRef(buffer, size_t(result.ptr - buffer)));
    return;
  }
  toStringBySearch(out);
}

// The exact shortest-digits search. With v = m * 2^e, the values that read
// back as v form an interval around it (closed when m is even, since ties
// go to the even significand); its ends are computed in units of 2^(e-2).
// For n digits the candidates are floor and ceil of v on the grid
// 10^(X-n+1), X being v's decimal exponent; the fewest digits with a
// candidate inside win, and of two candidates the nearer (ties: even).
void APFloat::toStringBySearch(SmallVectorImpl<char> &out) const {
  if (category != fcNormal) {
    toString(out);
    return;
  }
  const fltSemantics &sem = *semantics;
  unsigned precision = sem.precision;
  const APInt &m = significand;
  int e = Detail::lsbExponent(*this);
  // At the bottom of a binade the neighbour below is half as far away as the one above. This is
  // not so at the minimum exponent, where the spacing continues unchanged into the denormals.
  bool binadeBottom = m.isPowerOf2() && m[precision - 1] && exponent > sem.minExponent;
  bool inclusive = !m[0];
  APInt mWide = m.zext(precision + 3);
  // In quarter units of the last place the halfway points are whole numbers: two units away in
  // general, and one unit below at a binade bottom.
  APInt center = mWide.shl(2);
  APInt high = center + 2;
  APInt low = center - (binadeBottom ? 1 : 2);
  int s = e - 2;

  struct Scaled {
    APInt center, low, high, unit; // values times scaleV, and 10^k times scaleD
  };
  // Brings the interval and the grid step 10^k to one integer scale by moving negative powers of
  // ten and two to the other side. Comparisons after that are exact.
  auto scaleFor = [&](int k) {
    APInt scaleV = powerOfTen(unsigned(std::max(-k, 0)));
    scaleV = shiftLeftExact(scaleV, unsigned(std::max(s, 0)));
    APInt scaleD = shiftLeftExact(powerOfTen(unsigned(std::max(k, 0))), unsigned(std::max(-s, 0)));
    Scaled r{multiplyExact(center, scaleV), multiplyExact(low, scaleV), multiplyExact(high, scaleV), scaleD};
    // The two spare bits leave room for the ceiling candidate, which can exceed the center by up
    // to one grid step.
    unsigned width = std::max({r.center.getActiveBits(), r.high.getActiveBits(), r.unit.getActiveBits()}) + 2;
    r.center = r.center.zextOrTrunc(width);
    r.low = r.low.zextOrTrunc(width);
    r.high = r.high.zextOrTrunc(width);
    r.unit = r.unit.zextOrTrunc(width);
    return r;
  };

  // The decimal exponent X of v: the first digit on the grid 10^X is 1..9.
  int topBit = e + int(m.getActiveBits()) - 1;
  // An estimate from the leading bit, since v is at least 2^topBit. It can be off by one, and the
  // loop corrects it with exact division.
  int decimalExp = int(std::floor(topBit * 0.30102999566398120));
  for (;;) {
    Scaled r = scaleFor(decimalExp);
    APInt digit = r.center.udiv(r.unit);
    if (digit.isZero()) {
      --decimalExp;
      continue;
    }
    if (digit.ugt(9)) {
      ++decimalExp;
      continue;
    }
    break;
  }

  // Finds the best n-digit candidate, if any lies inside the interval.
  auto candidate = [&](unsigned n) -> std::optional<APInt> {
    Scaled r = scaleFor(decimalExp - int(n) + 1);
    APInt below, rest;
    APInt::udivrem(r.center, r.unit, below, rest);
    APInt belowValue = below * r.unit;
    // The two grid points that enclose v. The one nearest to v could only be beaten by the other,
    // so no further points need testing.
    APInt aboveValue = belowValue + r.unit;
    bool belowOk = inclusive ? belowValue.uge(r.low) : belowValue.ugt(r.low);
    bool aboveOk = inclusive ? aboveValue.ule(r.high) : aboveValue.ult(r.high);
    if (!belowOk && !aboveOk)
      return std::nullopt;
    APInt above = below + 1;
    if (!belowOk)
      return above;
    if (!aboveOk || rest.isZero())
      return below;
    int order = rest.compare(r.unit - rest);
    if (order < 0)
      return below;
    if (order > 0)
      return above;
    // An exact tie between two valid candidates goes to the one with an even last digit.
    return below[0] ? above : below;
  };

  // Validity grows with the digit count: binary-search the fewest digits.
  unsigned lowCount = 1, highCount = unsigned(precision * 0.30103) + 3;
  std::optional<APInt> best = candidate(highCount);
  if (!best)
    report_fatal_error("APFloat: no round-trip decimal found");
  while (lowCount < highCount) {
    unsigned mid = (lowCount + highCount) / 2;
    // best is replaced together with highCount, so at the end it holds the candidate with exactly
    // highCount digits.
    if (std::optional<APInt> found = candidate(mid)) {
      highCount = mid;
      best = std::move(found);
    } else {
      lowCount = mid + 1;
    }
  }
  std::string digits = best->toString(10, false);
  // The ceiling candidate may gain a digit, as 9.9 rounds up to 10 with one digit allowed. The
  // size then exceeds highCount by one and raises the leading exponent to match.
  int leadExp = decimalExp + int(digits.size()) - int(highCount);
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  formatDecimal(out, sign, digits, leadExp);
}

std::string APFloat::toString() const {
  SmallVector<char, 48> buffer;
  toString(buffer);
  return std::string(buffer.data(), buffer.size());
}

void APFloat::print(raw_ostream &os) const {
  SmallVector<char, 48> buffer;
  toString(buffer);
  os.write(buffer.data(), buffer.size());
}

void APFloat::dump() const {
  print(errs());
  errs() << "\n";
  // Flushed at once so that the text is visible even if the program stops right after.
  errs().flush();
}

raw_ostream &tarn::operator<<(raw_ostream &os, const APFloat &value) {
  value.print(os);
  return os;
}
