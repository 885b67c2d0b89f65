// APSInt: an APInt that carries its signedness, so that comparisons,
// division, extension and printing follow the signed or unsigned reading
// without the caller choosing each time.
#ifndef TARN_APSINT_H
#define TARN_APSINT_H

#include "tarn/APInt.h"

namespace tarn {

class [[nodiscard]] APSInt : public APInt {
public:
  // A 1-bit unsigned zero.
  APSInt() = default;
  explicit APSInt(unsigned numBits, bool isUnsigned = true) : APInt(numBits, 0), unsignedFlag(isUnsigned) {}
  explicit APSInt(APInt initValue, bool isUnsigned = true) : APInt(std::move(initValue)), unsignedFlag(isUnsigned) {}
  // Decimal text with an optional '-'; the width is the smallest that holds
  // the value (signed for negative text, unsigned otherwise). Malformed text
  // is a fatal error.
  explicit APSInt(StringRef str);

  static APSInt get(int64_t v) { return APSInt(APInt(64, uint64_t(v), true), false); }
  static APSInt getUnsigned(uint64_t v) { return APSInt(APInt(64, v), true); }
  static APSInt getMaxValue(unsigned numBits, bool isUnsigned) {
    return APSInt(isUnsigned ? APInt::getMaxValue(numBits) : APInt::getSignedMaxValue(numBits), isUnsigned);
  }
  static APSInt getMinValue(unsigned numBits, bool isUnsigned) {
    return APSInt(isUnsigned ? APInt::getMinValue(numBits) : APInt::getSignedMinValue(numBits), isUnsigned);
  }

  bool isSigned() const { return !unsignedFlag; }
  bool isUnsigned() const { return unsignedFlag; }
  void setIsUnsigned(bool isUnsigned) { unsignedFlag = isUnsigned; }
  void setIsSigned(bool isSigned) { unsignedFlag = !isSigned; }
  bool isNegative() const { return isSigned() && APInt::isNegative(); }
  bool isNonNegative() const { return !isNegative(); }
  bool isStrictlyPositive() const { return isNonNegative() && !isZero(); }

  // The value extended to 64 bits by its signedness.
  int64_t getExtValue() const { return isSigned() ? getSExtValue() : int64_t(getZExtValue()); }
  // nullopt when the value does not fit int64_t.
  std::optional<int64_t> tryExtValue() const;
  // Bits needed to hold the value with its signedness.
  unsigned getMinSignedBits() const { return getSignificantBits(); }

  APSInt trunc(unsigned width) const { return APSInt(APInt::trunc(width), unsignedFlag); }
  APSInt extend(unsigned width) const {
    return APSInt(unsignedFlag ? APInt::zext(width) : APInt::sext(width), unsignedFlag);
  }
  APSInt extOrTrunc(unsigned width) const {
    return width > getBitWidth() ? extend(width) : trunc(width);
  }

  APSInt operator-() const { return APSInt(APInt::operator-(), unsignedFlag); }
  APSInt operator~() const { return APSInt(APInt::operator~(), unsignedFlag); }
  APSInt &operator+=(const APSInt &rhs) { APInt::operator+=(rhs); return *this; }
  APSInt &operator-=(const APSInt &rhs) { APInt::operator-=(rhs); return *this; }
  APSInt &operator*=(const APSInt &rhs) { APInt::operator*=(rhs); return *this; }
  APSInt operator+(const APSInt &rhs) const { APSInt r(*this); r += rhs; return r; }
  APSInt operator-(const APSInt &rhs) const { APSInt r(*this); r -= rhs; return r; }
  APSInt operator*(const APSInt &rhs) const { APSInt r(*this); r *= rhs; return r; }
  APSInt operator/(const APSInt &rhs) const {
    return APSInt(unsignedFlag ? udiv(rhs) : sdiv(rhs), unsignedFlag);
  }
  APSInt operator%(const APSInt &rhs) const {
    return APSInt(unsignedFlag ? urem(rhs) : srem(rhs), unsignedFlag);
  }
  APSInt operator>>(unsigned amount) const {
    return APSInt(unsignedFlag ? lshr(amount) : ashr(amount), unsignedFlag);
  }
  APSInt operator<<(unsigned amount) const { return APSInt(shl(amount), unsignedFlag); }

  // Comparisons use this value's signedness; both operands must agree on it
  // (and, for the ordered comparisons, the values may differ in width).
  bool operator<(const APSInt &rhs) const { return unsignedFlag ? ult(rhs) : slt(rhs); }
  bool operator>(const APSInt &rhs) const { return unsignedFlag ? ugt(rhs) : sgt(rhs); }
  bool operator<=(const APSInt &rhs) const { return unsignedFlag ? ule(rhs) : sle(rhs); }
  bool operator>=(const APSInt &rhs) const { return unsignedFlag ? uge(rhs) : sge(rhs); }
  bool operator==(const APSInt &rhs) const { return APInt::operator==(rhs); }
  bool operator!=(const APSInt &rhs) const { return !(*this == rhs); }
  bool operator==(int64_t rhs) const { return compareValues(*this, get(rhs)) == 0; }
  bool operator!=(int64_t rhs) const { return !(*this == rhs); }

  // Compares the mathematical values, whatever the widths and signedness.
  static int compareValues(const APSInt &a, const APSInt &b);
  static bool isSameValue(const APSInt &a, const APSInt &b) { return compareValues(a, b) == 0; }

  void toString(SmallVectorImpl<char> &out, unsigned radix = 10) const { APInt::toString(out, radix, isSigned()); }
  std::string toString(unsigned radix = 10) const { return APInt::toString(radix, isSigned()); }
  void print(raw_ostream &os) const { APInt::print(os, isSigned()); }

private:
  bool unsignedFlag = true;
};

raw_ostream &operator<<(raw_ostream &os, const APSInt &v);
hash_code hash_value(const APSInt &v);

} // namespace tarn

#endif
