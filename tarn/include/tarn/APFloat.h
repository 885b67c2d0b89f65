// APFloat: a binary floating-point value in one of a fixed set of formats
// (IEEE half/single/double/quad, bfloat16, x87 80-bit, TF32 and the 8-bit
// kinds), with correctly rounded arithmetic, conversion between formats and
// to and from text, and IEEE status flags. Every operation is computed
// exactly on wide integers and rounded once.
#ifndef TARN_APFLOAT_H
#define TARN_APFLOAT_H

#include "tarn/APInt.h"
#include "tarn/APSInt.h"
#include "tarn/LogicalResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace tarn {

// The IEEE rounding directions.
enum class RoundingMode : int8_t {
  TowardZero = 0,
  NearestTiesToEven = 1,
  TowardPositive = 2,
  TowardNegative = 3,
  NearestTiesToAway = 4,
};

// Describes a format: precision (integer bit included), exponent range,
// storage size and how infinities and NaNs are encoded. Obtained from the
// APFloat accessors (APFloat::IEEEsingle() ...); compared by address.
struct fltSemantics;
struct APFloatDetail;

class [[nodiscard]] APFloat {
public:
  enum Semantics {
    S_IEEEhalf,
    S_BFloat,
    S_IEEEsingle,
    S_IEEEdouble,
    S_x87DoubleExtended,
    S_IEEEquad,
    S_FloatTF32,
    S_Float8E5M2,
    S_Float8E4M3,
    S_Float8E4M3FN,
    S_MaxSemantics = S_Float8E4M3FN,
  };
  static const fltSemantics &EnumToSemantics(Semantics kind);
  static Semantics SemanticsToEnum(const fltSemantics &sem);

  static const fltSemantics &IEEEhalf();
  static const fltSemantics &BFloat();
  static const fltSemantics &IEEEsingle();
  static const fltSemantics &IEEEdouble();
  static const fltSemantics &x87DoubleExtended();
  static const fltSemantics &IEEEquad();
  static const fltSemantics &FloatTF32();
  // 1+5+2 bits, IEEE encoding of infinities and NaNs.
  static const fltSemantics &Float8E5M2();
  // 1+4+3 bits, IEEE encoding of infinities and NaNs (largest 240).
  static const fltSemantics &Float8E4M3();
  // 1+4+3 bits, finite only: S.1111.111 is the only NaN, the largest value
  // is 448, and overflow gives NaN.
  static const fltSemantics &Float8E4M3FN();

  // Storage bits (80 for x87, 19 for TF32).
  static unsigned getSizeInBits(const fltSemantics &sem);
  static unsigned semanticsSizeInBits(const fltSemantics &sem) { return getSizeInBits(sem); }
  // Significand bits, the integer bit included (24 for IEEE single).
  static unsigned semanticsPrecision(const fltSemantics &sem);
  // Unbiased exponent of the largest and the smallest normal binade.
  static int semanticsMaxExponent(const fltSemantics &sem);
  static int semanticsMinExponent(const fltSemantics &sem);
  static bool semanticsHasInfinity(const fltSemantics &sem);
  // True for formats whose only NaN is the all-ones pattern (E4M3FN).
  static bool semanticsHasOnlyAllOnesNaN(const fltSemantics &sem);
  // A short name for messages: "IEEEsingle", "Float8E4M3FN", ...
  static StringRef semanticsName(const fltSemantics &sem);
  // Can every value of `src` be represented in `dst`?
  static bool isRepresentableBy(const fltSemantics &src, const fltSemantics &dst);

  enum cmpResult { cmpLessThan, cmpEqual, cmpGreaterThan, cmpUnordered };
  enum opStatus {
    opOK = 0x00,
    opInvalidOp = 0x01,
    opDivByZero = 0x02,
    opOverflow = 0x04,
    opUnderflow = 0x08,
    opInexact = 0x10,
  };
  enum fltCategory { fcInfinity, fcNaN, fcNormal, fcZero };

  using roundingMode = RoundingMode;
  static constexpr roundingMode rmNearestTiesToEven = RoundingMode::NearestTiesToEven;
  static constexpr roundingMode rmTowardPositive = RoundingMode::TowardPositive;
  static constexpr roundingMode rmTowardNegative = RoundingMode::TowardNegative;
  static constexpr roundingMode rmTowardZero = RoundingMode::TowardZero;
  static constexpr roundingMode rmNearestTiesToAway = RoundingMode::NearestTiesToAway;

  // --- Construction ------------------------------------------------------
  // Positive zero.
  explicit APFloat(const fltSemantics &sem);
  // The integer `value` (of any integer type), rounded to nearest-even.
  template <typename Int, std::enable_if_t<std::is_integral_v<Int>> * = nullptr>
  APFloat(const fltSemantics &sem, Int value) : APFloat(sem) {
    (void)convertFromAPInt(APInt(64, uint64_t(value), std::is_signed_v<Int>), std::is_signed_v<Int>,
                           RoundingMode::NearestTiesToEven);
  }
  // Parses decimal or hexadecimal text (see convertFromString); malformed
  // text is a fatal error, so parsers use fromString instead.
  APFloat(const fltSemantics &sem, StringRef text);
  // Decodes a bit pattern of getSizeInBits(sem) bits.
  APFloat(const fltSemantics &sem, const APInt &bits);
  explicit APFloat(double value);
  explicit APFloat(float value);
  // A host floating-point value is not an integer: use APFloat(double)
  // and convert.
  template <typename Float, std::enable_if_t<std::is_floating_point_v<Float>> * = nullptr>
  APFloat(const fltSemantics &, Float) = delete;

  APFloat(const APFloat &) = default;
  APFloat(APFloat &&) = default;
  APFloat &operator=(const APFloat &) = default;
  APFloat &operator=(APFloat &&) = default;

  static APFloat getZero(const fltSemantics &sem, bool negative = false);
  // Infinity; formats without infinities (E4M3FN) give their NaN.
  static APFloat getInf(const fltSemantics &sem, bool negative = false);
  // A quiet NaN, with the low bits of `payload` in its fraction.
  static APFloat getNaN(const fltSemantics &sem, bool negative = false, uint64_t payload = 0);
  static APFloat getQNaN(const fltSemantics &sem, bool negative = false, const APInt *payload = nullptr);
  // A signalling NaN (a quiet one in formats without that distinction).
  static APFloat getSNaN(const fltSemantics &sem, bool negative = false, const APInt *payload = nullptr);
  static APFloat getLargest(const fltSemantics &sem, bool negative = false);
  // The smallest positive (denormal) value.
  static APFloat getSmallest(const fltSemantics &sem, bool negative = false);
  static APFloat getSmallestNormalized(const fltSemantics &sem, bool negative = false);
  // All bits set.
  static APFloat getAllOnesValue(const fltSemantics &sem);

  // Parses `text` in `sem` rounded to nearest-even; nullopt if malformed.
  static std::optional<APFloat> fromString(const fltSemantics &sem, StringRef text);

  // --- Conversion ----------------------------------------------------------
  // Accepts an optional sign, then decimal ("1", "1.", ".5", "1.5e-3") or
  // hexadecimal ("0x1.8p3", the 'p' exponent being required) digits, or
  // "inf", "infinity", "nan" (any case). The value is rounded correctly in
  // `rm`. Malformed text fails.
  FailureOr<opStatus> convertFromString(StringRef text, roundingMode rm);
  // convertFromString without its quick reading of short decimals in single
  // and double precision, which must agree with it in value and status: the
  // reference the tests compare that reading with.
  FailureOr<opStatus> convertFromStringGeneral(StringRef text, roundingMode rm);
  // Rounds to `sem`; `losesInfo` tells whether the value changed. A
  // signalling NaN becomes quiet (opInvalidOp); a NaN payload keeps its
  // high bits.
  opStatus convert(const fltSemantics &sem, roundingMode rm, bool *losesInfo);
  // The integer value of `value`'s width and signedness, rounded in `rm`.
  // NaN and out-of-range values give opInvalidOp and saturate (NaN gives 0).
  opStatus convertToInteger(APSInt &value, roundingMode rm, bool *isExact) const;
  opStatus convertFromAPInt(const APInt &value, bool isSigned, roundingMode rm);
  APInt bitcastToAPInt() const;
  // The value rounded to nearest-even in double (float) precision.
  double convertToDouble() const;
  float convertToFloat() const;

  // --- Arithmetic ------------------------------------------------------------
  opStatus add(const APFloat &rhs, roundingMode rm);
  opStatus subtract(const APFloat &rhs, roundingMode rm);
  opStatus multiply(const APFloat &rhs, roundingMode rm);
  opStatus divide(const APFloat &rhs, roundingMode rm);
  // fmod: this - n * rhs with n the quotient truncated toward zero (exact).
  opStatus mod(const APFloat &rhs);
  // IEEE remainder: n is the quotient rounded to nearest-even (exact).
  opStatus remainder(const APFloat &rhs);
  // this * multiplicand + addend, rounded once.
  opStatus fusedMultiplyAdd(const APFloat &multiplicand, const APFloat &addend, roundingMode rm);
  opStatus roundToIntegral(roundingMode rm);
  // The next representable value up (or down).
  opStatus next(bool nextDown);

  void changeSign() { sign = !sign; }
  void clearSign() { sign = false; }
  void copySign(const APFloat &rhs) { sign = rhs.sign; }
  static APFloat copySign(APFloat value, const APFloat &sign) {
    value.copySign(sign);
    return value;
  }

  APFloat operator+(const APFloat &rhs) const;
  APFloat operator-(const APFloat &rhs) const;
  APFloat operator*(const APFloat &rhs) const;
  APFloat operator/(const APFloat &rhs) const;
  APFloat operator-() const {
    APFloat r(*this);
    r.changeSign();
    return r;
  }

  // --- Queries -------------------------------------------------------------
  // IEEE comparison: NaN is unordered with everything, +0 equals -0.
  cmpResult compare(const APFloat &rhs) const;
  // Same format and same bits (NaNs with equal payloads are equal).
  bool bitwiseIsEqual(const APFloat &rhs) const;
  // Is the value exactly `value` (compared in IEEE double)?
  bool isExactlyValue(double value) const;

  const fltSemantics &getSemantics() const { return *semantics; }
  fltCategory getCategory() const { return category; }
  bool isZero() const { return category == fcZero; }
  bool isNaN() const { return category == fcNaN; }
  bool isInfinity() const { return category == fcInfinity; }
  bool isNegative() const { return sign; }
  bool isFinite() const { return category == fcNormal || category == fcZero; }
  bool isFiniteNonZero() const { return category == fcNormal; }
  bool isNonZero() const { return category != fcZero; }
  bool isPosZero() const { return isZero() && !sign; }
  bool isNegZero() const { return isZero() && sign; }
  bool isPosInfinity() const { return isInfinity() && !sign; }
  bool isNegInfinity() const { return isInfinity() && sign; }
  bool isDenormal() const;
  bool isNormal() const { return category == fcNormal && !isDenormal(); }
  bool isSignaling() const;
  bool isSmallest() const;
  bool isSmallestNormalized() const;
  bool isLargest() const;
  bool isInteger() const;
  // log2 of |value| when it is an exact power of two, INT_MIN otherwise.
  int getExactLog2Abs() const;
  int getExactLog2() const { return sign ? INT32_MIN : getExactLog2Abs(); }

  // --- Text ------------------------------------------------------------------
  // The shortest decimal that reads back (in this format, nearest-even) to
  // the same value. It always holds a '.' or an exponent: plain notation
  // ("1.0", "0.001", "123.25", "-0.0") when the decimal exponent X of the
  // leading digit is in [-4, 15], otherwise "d.ddde+XX" / "d.ddde-XX" with at
  // least two exponent digits ("1.0e+16", "2.5e-05"). NaN and infinities
  // give "nan", "inf" and "-inf".
  void toString(SmallVectorImpl<char> &out) const;
  std::string toString() const;
  void print(raw_ostream &os) const;
  void dump() const;
  // The same text as toString, always from the exact big-integer search
  // (toString takes the host library's shortest conversion for single and
  // double, which is exact too). Lets tests compare the two.
  void toStringBySearch(SmallVectorImpl<char> &out) const;

  friend hash_code hash_value(const APFloat &value);
  // The exponent of the leading bit (floor(log2|x|)) of finite non-zero
  // values; INT_MIN for zero, INT_MAX for infinity and NaN.
  friend int ilogb(const APFloat &value);
  // value * 2^exp, rounded.
  friend APFloat scalbn(APFloat value, int exp, roundingMode rm);
  // Splits into a fraction in [0.5, 1) and an exponent.
  friend APFloat frexp(const APFloat &value, int &exp, roundingMode rm);

private:
  APFloat(const fltSemantics &sem, fltCategory category, bool negative);

  void makeZero(bool negative);
  void makeInf(bool negative);
  void makeNaN(bool negative, bool signalling, const APInt *payload);
  void makeLargest(bool negative);
  void makeSmallest(bool negative);
  void makeSmallestNormalized(bool negative);
  void initFromBits(const APInt &bits);
  void initFromWord(uint64_t bits);
  uint64_t bitcastToWord() const;
  opStatus roundExact(bool negative, int exponent, APInt mantissa, bool sticky, roundingMode rm);
  opStatus addOrSubtract(const APFloat &rhs, bool subtract, roundingMode rm);
  FailureOr<opStatus> readString(StringRef text, roundingMode rm, bool tryShortDecimal);
  // nullopt for malformed text.
  std::optional<opStatus> convertFromDecimal(bool negative, StringRef digits, roundingMode rm, bool tryShortDecimal);
  std::optional<opStatus> convertFromHex(bool negative, StringRef digits, roundingMode rm);
  std::optional<opStatus> convertFromShortDecimal(bool negative, StringRef text);
  std::optional<opStatus> convertFromLongDecimal(bool negative, StringRef text, roundingMode rm);
  opStatus handleNaNOperands(const APFloat &rhs);
  opStatus handleNaNOperands(const APFloat &b, const APFloat &c);
  opStatus remainderImpl(const APFloat &rhs, bool roundToNearest);
  void quietInPlace();

  friend struct APFloatDetail;

  // Normal and denormal values: |value| = significand * 2^(exponent -
  // precision + 1), with the integer bit at precision - 1 for normals and
  // exponent == minExponent for denormals. NaN: significand holds the
  // fraction bits of the payload.
  const fltSemantics *semantics;
  APInt significand;
  int exponent = 0;
  fltCategory category = fcZero;
  bool sign = false;
};

hash_code hash_value(const APFloat &value);
int ilogb(const APFloat &value);
APFloat scalbn(APFloat value, int exp, RoundingMode rm);
APFloat frexp(const APFloat &value, int &exp, RoundingMode rm);

inline APFloat neg(APFloat x) {
  x.changeSign();
  return x;
}
inline APFloat abs(APFloat x) {
  x.clearSign();
  return x;
}
// IEEE minNum/maxNum: a NaN operand gives the other operand.
APFloat minnum(const APFloat &a, const APFloat &b);
APFloat maxnum(const APFloat &a, const APFloat &b);
// IEEE minimum/maximum: NaN propagates and -0 < +0.
APFloat minimum(const APFloat &a, const APFloat &b);
APFloat maximum(const APFloat &a, const APFloat &b);

inline APFloat::opStatus operator|(APFloat::opStatus a, APFloat::opStatus b) {
  return APFloat::opStatus(unsigned(a) | unsigned(b));
}
inline APFloat::opStatus &operator|=(APFloat::opStatus &a, APFloat::opStatus b) { return a = a | b; }
inline APFloat::opStatus operator&(APFloat::opStatus a, APFloat::opStatus b) {
  return APFloat::opStatus(unsigned(a) & unsigned(b));
}

raw_ostream &operator<<(raw_ostream &os, const APFloat &value);

} // namespace tarn

#endif
