// APInt: a fixed-width integer of any bit width with wrap-around arithmetic.
// The value is a plain bit pattern; operations choose a signed or unsigned
// reading. Widths up to 64 bits live inline, wider ones in a heap array of
// 64-bit words (least significant first).
#ifndef TARN_APINT_H
#define TARN_APINT_H

#include "tarn/ArrayRef.h"
#include "tarn/Hashing.h"
#include "tarn/StringRef.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

namespace tarn {

template <typename T> class SmallVectorImpl;
class raw_ostream;

class [[nodiscard]] APInt {
public:
  using WordType = uint64_t;
  static constexpr unsigned APINT_BITS_PER_WORD = 64;
  static constexpr unsigned APINT_WORD_SIZE = sizeof(WordType);

  // --- Construction ------------------------------------------------------
  // A 1-bit zero, so that a default-constructed value is usable.
  APInt() : bitWidth(1) { value.single = 0; }
  // `numBits` bits holding `val`; with `isSigned`, `val` is read as int64_t
  // and sign-extended to the width. Higher bits of `val` are dropped.
  APInt(unsigned numBits, uint64_t val, bool isSigned = false) : bitWidth(numBits) {
    if (isSingleWord()) {
      value.single = val;
      clearUnusedBits();
      return;
    }
    initSlowCase(val, isSigned);
  }
  // From words, least significant first; missing words are zero, extra
  // words and bits are dropped.
  APInt(unsigned numBits, ArrayRef<uint64_t> words);
  // From text in radix 2, 8, 10 or 16, with an optional leading '-' (two's
  // complement negation). The value wraps modulo 2^numBits. Malformed text
  // is a fatal error: parsers use fromString, which reports it instead.
  APInt(unsigned numBits, StringRef str, uint8_t radix);

  APInt(const APInt &other) : bitWidth(other.bitWidth) {
    if (isSingleWord())
      value.single = other.value.single;
    else
      initSlowCase(other);
  }
  APInt(APInt &&other) noexcept : bitWidth(other.bitWidth) {
    value = other.value;
    other.bitWidth = 0;
  }
  ~APInt() {
    if (needsCleanup())
      delete[] value.words;
  }
  APInt &operator=(const APInt &rhs) {
    if (isSingleWord() && rhs.isSingleWord()) {
      value.single = rhs.value.single;
      bitWidth = rhs.bitWidth;
      return *this;
    }
    assignSlowCase(rhs);
    return *this;
  }
  APInt &operator=(APInt &&rhs) noexcept {
    if (this == &rhs)
      return *this;
    if (needsCleanup())
      delete[] value.words;
    value = rhs.value;
    bitWidth = rhs.bitWidth;
    rhs.bitWidth = 0;
    return *this;
  }
  // Assigns `rhs` keeping the width (truncated to it).
  APInt &operator=(uint64_t rhs);

  // Parses `str` (optional '+' or '-', then digits of `radix` in 2, 8, 10,
  // 16) as a `numBits`-bit value. Empty, malformed or out-of-range text gives
  // nullopt. In range: negative values down to -2^(numBits-1); non-negative
  // values up to 2^numBits - 1, or up to 2^(numBits-1) - 1 with `isSigned`.
  static std::optional<APInt> fromString(unsigned numBits, StringRef str, uint8_t radix,
                                         bool isSigned = false);
  // Parses `str` (as above) at the smallest width that holds it: the
  // unsigned magnitude's active bits for non-negative text, a signed width
  // for negative text (at least 1). nullopt for malformed text.
  static std::optional<APInt> fromStringAnyWidth(StringRef str, uint8_t radix);
  // An upper bound on the bits that text of this length in `radix` needs.
  static unsigned getBitsNeeded(StringRef str, uint8_t radix);

  static APInt getZero(unsigned numBits) { return APInt(numBits, 0); }
  static APInt getAllOnes(unsigned numBits) { return APInt(numBits, ~uint64_t(0), true); }
  static APInt getMaxValue(unsigned numBits) { return getAllOnes(numBits); }
  static APInt getMinValue(unsigned numBits) { return getZero(numBits); }
  static APInt getSignedMaxValue(unsigned numBits);
  static APInt getSignedMinValue(unsigned numBits);
  static APInt getOneBitSet(unsigned numBits, unsigned bit);
  static APInt getSignMask(unsigned numBits) { return getSignedMinValue(numBits); }
  // Bits [lo, hi) set.
  static APInt getBitsSet(unsigned numBits, unsigned lo, unsigned hi);
  static APInt getLowBitsSet(unsigned numBits, unsigned count) { return getBitsSet(numBits, 0, count); }
  static APInt getHighBitsSet(unsigned numBits, unsigned count) {
    return getBitsSet(numBits, numBits - count, numBits);
  }
  static APInt getSplat(unsigned numBits, const APInt &pattern);

  // --- Layout ------------------------------------------------------------
  unsigned getBitWidth() const { return bitWidth; }
  unsigned getNumWords() const { return getNumWords(bitWidth); }
  static unsigned getNumWords(unsigned numBits) { return (numBits + APINT_BITS_PER_WORD - 1) / APINT_BITS_PER_WORD; }
  const uint64_t *getRawData() const { return isSingleWord() ? &value.single : value.words; }
  bool isSingleWord() const { return bitWidth <= APINT_BITS_PER_WORD; }
  bool needsCleanup() const { return !isSingleWord(); }

  // --- Value queries -----------------------------------------------------
  // The low 64 bits, zero- or sign-extended from the width when narrower.
  // 0 for width 0. Bits above 64 are ignored.
  uint64_t getZExtValue() const { return isSingleWord() ? value.single : value.words[0]; }
  int64_t getSExtValue() const {
    if (bitWidth == 0)
      return 0;
    if (bitWidth >= APINT_BITS_PER_WORD)
      return int64_t(getRawData()[0]);
    unsigned shift = APINT_BITS_PER_WORD - bitWidth;
    return int64_t(value.single << shift) >> shift;
  }
  // The unsigned value, or `limit` if it is larger.
  uint64_t getLimitedValue(uint64_t limit = UINT64_MAX) const {
    return ugt(limit) ? limit : getZExtValue();
  }
  std::optional<uint64_t> tryZExtValue() const {
    return getActiveBits() <= 64 ? std::optional<uint64_t>(getZExtValue()) : std::nullopt;
  }
  std::optional<int64_t> trySExtValue() const {
    return getSignificantBits() <= 64 ? std::optional<int64_t>(getSExtValue()) : std::nullopt;
  }
  bool getBoolValue() const { return !isZero(); }

  bool isZero() const { return isSingleWord() ? value.single == 0 : countLeadingZerosSlowCase() == bitWidth; }
  bool isOne() const { return isSingleWord() ? value.single == 1 && bitWidth : countLeadingZerosSlowCase() == bitWidth - 1; }
  bool isAllOnes() const;
  bool isNegative() const { return bitWidth && (*this)[bitWidth - 1]; }
  bool isNonNegative() const { return !isNegative(); }
  bool isSignBitSet() const { return isNegative(); }
  bool isSignBitClear() const { return !isNegative(); }
  bool isStrictlyPositive() const { return isNonNegative() && !isZero(); }
  bool isNonPositive() const { return !isStrictlyPositive(); }
  bool isMaxValue() const { return isAllOnes(); }
  bool isMinValue() const { return isZero(); }
  bool isMaxSignedValue() const;
  bool isMinSignedValue() const;
  bool isPowerOf2() const { return popcount() == 1; }
  bool isNegatedPowerOf2() const;
  bool isSignMask() const { return isMinSignedValue(); }
  bool isMask() const { return bitWidth && countr_one() + countl_zero() == bitWidth && !isZero(); }
  // Does the unsigned (signed) value fit in n bits?
  bool isIntN(unsigned n) const { return getActiveBits() <= n; }
  bool isSignedIntN(unsigned n) const { return getSignificantBits() <= n; }
  bool isSubsetOf(const APInt &rhs) const;
  bool intersects(const APInt &rhs) const;

  bool operator[](unsigned bit) const {
    return (getRawData()[whichWord(bit)] >> whichBit(bit)) & 1;
  }

  // --- Bit counts ----------------------------------------------------------
  unsigned countl_zero() const {
    if (isSingleWord())
      return value.single ? unsigned(std::countl_zero(value.single)) - (APINT_BITS_PER_WORD - bitWidth) : bitWidth;
    return countLeadingZerosSlowCase();
  }
  unsigned countl_one() const;
  unsigned countr_zero() const;
  unsigned countr_one() const;
  unsigned popcount() const;
  unsigned countLeadingZeros() const { return countl_zero(); }
  unsigned countTrailingZeros() const { return countr_zero(); }
  unsigned countPopulation() const { return popcount(); }
  // Bits needed for the unsigned value (0 for zero).
  unsigned getActiveBits() const { return bitWidth - countl_zero(); }
  unsigned getActiveWords() const { return getActiveBits() ? (getActiveBits() - 1) / 64 + 1 : 1; }
  // Bits needed for the signed value, sign bit included (1 for 0 and -1).
  unsigned getSignificantBits() const;
  unsigned getNumSignBits() const { return isNegative() ? countl_one() : countl_zero(); }
  // floor(log2) of the unsigned value; -1 for zero.
  unsigned logBase2() const { return getActiveBits() - 1; }
  unsigned ceilLogBase2() const;
  // log2 of a power of two, -1 otherwise.
  int32_t exactLogBase2() const { return isPowerOf2() ? int32_t(logBase2()) : -1; }

  // --- Width changes -------------------------------------------------------
  APInt trunc(unsigned width) const;
  APInt zext(unsigned width) const;
  APInt sext(unsigned width) const;
  APInt zextOrTrunc(unsigned width) const;
  APInt sextOrTrunc(unsigned width) const;
  // `numBits` bits starting at `bitPosition`, as a value of width `numBits`.
  APInt extractBits(unsigned numBits, unsigned bitPosition) const;
  uint64_t extractBitsAsZExtValue(unsigned numBits, unsigned bitPosition) const;
  void insertBits(const APInt &bits, unsigned bitPosition);
  // This value in the high bits, `low` in the low bits.
  APInt concat(const APInt &low) const;
  APInt getHiBits(unsigned numBits) const;
  APInt getLoBits(unsigned numBits) const;

  // --- Bit manipulation ----------------------------------------------------
  void setBit(unsigned bit);
  void clearBit(unsigned bit);
  void flipBit(unsigned bit);
  void setBitVal(unsigned bit, bool val) { val ? setBit(bit) : clearBit(bit); }
  void setAllBits();
  void clearAllBits();
  void flipAllBits();
  void setSignBit() { setBit(bitWidth - 1); }
  void clearSignBit() { clearBit(bitWidth - 1); }
  // Sets bits [lo, hi).
  void setBits(unsigned lo, unsigned hi);
  void setLowBits(unsigned count) { setBits(0, count); }
  void setHighBits(unsigned count) { setBits(bitWidth - count, bitWidth); }
  APInt reverseBits() const;
  // Byte order reversed; the width must be a multiple of 16.
  APInt byteSwap() const;

  // --- Arithmetic (wrap-around; operands must have the same width) --------
  APInt &operator+=(const APInt &rhs) {
    checkSameWidth(rhs, "addition");
    if (!isSingleWord())
      return addSlowCase(rhs);
    value.single += rhs.value.single;
    return clearUnusedBits();
  }
  APInt &operator-=(const APInt &rhs) {
    checkSameWidth(rhs, "subtraction");
    if (!isSingleWord())
      return subtractSlowCase(rhs);
    value.single -= rhs.value.single;
    return clearUnusedBits();
  }
  APInt &operator*=(const APInt &rhs) {
    checkSameWidth(rhs, "multiplication");
    if (!isSingleWord())
      return multiplySlowCase(rhs);
    value.single *= rhs.value.single;
    return clearUnusedBits();
  }
  APInt &operator&=(const APInt &rhs) {
    checkSameWidth(rhs, "and");
    if (!isSingleWord())
      return andSlowCase(rhs);
    value.single &= rhs.value.single;
    return *this;
  }
  APInt &operator|=(const APInt &rhs) {
    checkSameWidth(rhs, "or");
    if (!isSingleWord())
      return orSlowCase(rhs);
    value.single |= rhs.value.single;
    return *this;
  }
  APInt &operator^=(const APInt &rhs) {
    checkSameWidth(rhs, "xor");
    if (!isSingleWord())
      return xorSlowCase(rhs);
    value.single ^= rhs.value.single;
    return *this;
  }
  // The uint64_t forms read `rhs` zero-extended (or truncated) to the width.
  APInt &operator+=(uint64_t rhs);
  APInt &operator-=(uint64_t rhs);
  APInt &operator*=(uint64_t rhs);
  APInt &operator&=(uint64_t rhs);
  APInt &operator|=(uint64_t rhs);
  APInt &operator^=(uint64_t rhs);
  APInt &operator<<=(unsigned shift);
  APInt &operator<<=(const APInt &shift);
  APInt &operator++() { return *this += 1; }
  APInt &operator--() { return *this -= 1; }
  APInt operator++(int) { APInt old(*this); ++*this; return old; }
  APInt operator--(int) { APInt old(*this); --*this; return old; }
  APInt operator~() const { APInt r(*this); r.flipAllBits(); return r; }
  APInt operator-() const { APInt r(*this); r.negate(); return r; }
  bool operator!() const { return isZero(); }
  void negate() { flipAllBits(); ++*this; }
  // |x|; the signed minimum stays itself.
  APInt abs() const { return isNegative() ? -*this : *this; }

  // Division by zero is a fatal error: callers check the divisor first.
  // sdiv rounds toward zero; srem takes the sign of the dividend.
  APInt udiv(const APInt &rhs) const;
  APInt udiv(uint64_t rhs) const;
  APInt sdiv(const APInt &rhs) const;
  APInt sdiv(int64_t rhs) const;
  APInt urem(const APInt &rhs) const;
  uint64_t urem(uint64_t rhs) const;
  APInt srem(const APInt &rhs) const;
  int64_t srem(int64_t rhs) const;
  static void udivrem(const APInt &lhs, const APInt &rhs, APInt &quotient, APInt &remainder);
  static void udivrem(const APInt &lhs, uint64_t rhs, APInt &quotient, uint64_t &remainder);
  static void sdivrem(const APInt &lhs, const APInt &rhs, APInt &quotient, APInt &remainder);

  // The wrapped result, with `overflow` set when the exact result does not
  // fit the signed or unsigned reading.
  APInt sadd_ov(const APInt &rhs, bool &overflow) const;
  APInt uadd_ov(const APInt &rhs, bool &overflow) const;
  APInt ssub_ov(const APInt &rhs, bool &overflow) const;
  APInt usub_ov(const APInt &rhs, bool &overflow) const;
  APInt smul_ov(const APInt &rhs, bool &overflow) const;
  APInt umul_ov(const APInt &rhs, bool &overflow) const;
  // The signed minimum divided by -1 overflows (and gives the minimum).
  APInt sdiv_ov(const APInt &rhs, bool &overflow) const;
  APInt sshl_ov(const APInt &amount, bool &overflow) const;
  APInt sshl_ov(unsigned amount, bool &overflow) const;
  APInt ushl_ov(const APInt &amount, bool &overflow) const;
  APInt ushl_ov(unsigned amount, bool &overflow) const;
  // Saturating forms.
  APInt sadd_sat(const APInt &rhs) const;
  APInt uadd_sat(const APInt &rhs) const;
  APInt ssub_sat(const APInt &rhs) const;
  APInt usub_sat(const APInt &rhs) const;
  APInt smul_sat(const APInt &rhs) const;
  APInt umul_sat(const APInt &rhs) const;

  // --- Shifts and rotates --------------------------------------------------
  // An amount of at least the width gives 0 (all sign bits for ashr).
  APInt shl(unsigned amount) const { APInt r(*this); r.shlInPlace(amount); return r; }
  APInt lshr(unsigned amount) const { APInt r(*this); r.lshrInPlace(amount); return r; }
  APInt ashr(unsigned amount) const { APInt r(*this); r.ashrInPlace(amount); return r; }
  APInt shl(const APInt &amount) const { return shl(clampShiftAmount(amount)); }
  APInt lshr(const APInt &amount) const { return lshr(clampShiftAmount(amount)); }
  APInt ashr(const APInt &amount) const { return ashr(clampShiftAmount(amount)); }
  void shlInPlace(unsigned amount);
  void lshrInPlace(unsigned amount);
  void ashrInPlace(unsigned amount);
  // Rotates by the amount modulo the width.
  APInt rotl(unsigned amount) const;
  APInt rotr(unsigned amount) const;
  APInt rotl(const APInt &amount) const;
  APInt rotr(const APInt &amount) const;

  // --- Comparisons ---------------------------------------------------------
  // Values of different widths are never ==. The ordered comparisons read
  // both operands at the larger width (zero- or sign-extended), so they
  // are defined for any pair of widths.
  bool operator==(const APInt &rhs) const {
    if (bitWidth != rhs.bitWidth)
      return false;
    if (isSingleWord())
      return value.single == rhs.value.single;
    return equalSlowCase(rhs);
  }
  bool operator!=(const APInt &rhs) const { return !(*this == rhs); }
  // Compares the unsigned value with `rhs` (false when the value is wider
  // than 64 bits and does not fit).
  bool operator==(uint64_t rhs) const { return getActiveBits() <= 64 && getZExtValue() == rhs; }
  bool operator!=(uint64_t rhs) const { return !(*this == rhs); }
  bool eq(const APInt &rhs) const { return *this == rhs; }
  bool ne(const APInt &rhs) const { return *this != rhs; }
  bool ult(const APInt &rhs) const { return compare(rhs) < 0; }
  bool ule(const APInt &rhs) const { return compare(rhs) <= 0; }
  bool ugt(const APInt &rhs) const { return compare(rhs) > 0; }
  bool uge(const APInt &rhs) const { return compare(rhs) >= 0; }
  bool slt(const APInt &rhs) const { return compareSigned(rhs) < 0; }
  bool sle(const APInt &rhs) const { return compareSigned(rhs) <= 0; }
  bool sgt(const APInt &rhs) const { return compareSigned(rhs) > 0; }
  bool sge(const APInt &rhs) const { return compareSigned(rhs) >= 0; }
  bool ult(uint64_t rhs) const { return getActiveBits() <= 64 && getZExtValue() < rhs; }
  bool ule(uint64_t rhs) const { return !ugt(rhs); }
  bool ugt(uint64_t rhs) const { return getActiveBits() > 64 || getZExtValue() > rhs; }
  bool uge(uint64_t rhs) const { return !ult(rhs); }
  bool slt(int64_t rhs) const { return getSignificantBits() > 64 ? isNegative() : getSExtValue() < rhs; }
  bool sle(int64_t rhs) const { return !sgt(rhs); }
  bool sgt(int64_t rhs) const { return getSignificantBits() > 64 ? !isNegative() : getSExtValue() > rhs; }
  bool sge(int64_t rhs) const { return !slt(rhs); }
  // -1, 0 or 1.
  int compare(const APInt &rhs) const {
    if (bitWidth != rhs.bitWidth || !isSingleWord())
      return compareSlowCase(rhs);
    return (value.single > rhs.value.single) - (value.single < rhs.value.single);
  }
  int compareSigned(const APInt &rhs) const {
    if (bitWidth != rhs.bitWidth || !isSingleWord())
      return compareSignedSlowCase(rhs);
    int64_t a = getSExtValue(), b = rhs.getSExtValue();
    return (a > b) - (a < b);
  }
  // Equal as unsigned numbers, whatever the widths.
  static bool isSameValue(const APInt &a, const APInt &b);

  // --- Text ----------------------------------------------------------------
  // Appends the value in radix 2, 8, 10 or 16 (upper-case hex digits);
  // with `isSigned` a negative value prints as '-' and its magnitude. With
  // `formatAsCLiteral` a prefix 0b, 0, 0x is added.
  void toString(SmallVectorImpl<char> &out, unsigned radix, bool isSigned,
                bool formatAsCLiteral = false, bool upperCase = true) const;
  std::string toString(unsigned radix, bool isSigned) const;
  void toStringUnsigned(SmallVectorImpl<char> &out, unsigned radix = 10) const { toString(out, radix, false); }
  void toStringSigned(SmallVectorImpl<char> &out, unsigned radix = 10) const { toString(out, radix, true); }
  // Decimal.
  void print(raw_ostream &os, bool isSigned) const;
  void dump() const;

  // --- Conversions to host floating point ------------------------------------
  double roundToDouble(bool isSigned) const;
  double roundToDouble() const { return roundToDouble(false); }
  double signedRoundToDouble() const { return roundToDouble(true); }
  double bitsToDouble() const { return std::bit_cast<double>(getZExtValue()); }
  float bitsToFloat() const { return std::bit_cast<float>(uint32_t(getZExtValue())); }
  static APInt doubleToBits(double v) { return APInt(64, std::bit_cast<uint64_t>(v)); }
  static APInt floatToBits(float v) { return APInt(32, std::bit_cast<uint32_t>(v)); }

  friend hash_code hash_value(const APInt &v);

private:
  union {
    uint64_t single;
    uint64_t *words;
  } value;
  unsigned bitWidth;

  static unsigned whichWord(unsigned bit) { return bit / APINT_BITS_PER_WORD; }
  static unsigned whichBit(unsigned bit) { return bit % APINT_BITS_PER_WORD; }
  static uint64_t maskBit(unsigned bit) { return uint64_t(1) << whichBit(bit); }
  uint64_t *words() { return isSingleWord() ? &value.single : value.words; }
  const uint64_t *words() const { return getRawData(); }
  // Clears the bits above the width in the top word.
  APInt &clearUnusedBits() {
    unsigned used = bitWidth % APINT_BITS_PER_WORD;
    uint64_t mask = used ? ~uint64_t(0) >> (APINT_BITS_PER_WORD - used) : ~uint64_t(0);
    if (bitWidth == 0)
      mask = 0;
    if (isSingleWord())
      value.single &= mask;
    else
      value.words[getNumWords() - 1] &= mask;
    return *this;
  }
  unsigned clampShiftAmount(const APInt &amount) const;
  void checkSameWidth(const APInt &rhs, const char *operation) const {
    if (bitWidth != rhs.bitWidth)
      reportWidthMismatch(operation, rhs.bitWidth);
  }
  [[noreturn]] void reportWidthMismatch(const char *operation, unsigned otherWidth) const;

  void initSlowCase(uint64_t val, bool isSigned);
  void initSlowCase(const APInt &other);
  void assignSlowCase(const APInt &rhs);
  bool equalSlowCase(const APInt &rhs) const;
  int compareSlowCase(const APInt &rhs) const;
  int compareSignedSlowCase(const APInt &rhs) const;
  APInt &addSlowCase(const APInt &rhs);
  APInt &subtractSlowCase(const APInt &rhs);
  APInt &multiplySlowCase(const APInt &rhs);
  APInt &andSlowCase(const APInt &rhs);
  APInt &orSlowCase(const APInt &rhs);
  APInt &xorSlowCase(const APInt &rhs);
  unsigned countLeadingZerosSlowCase() const;
  // A zero value of the given width with uninitialised storage allocated.
  static APInt allocateZero(unsigned numBits);

  friend class APSInt;
};

inline APInt operator+(APInt a, const APInt &b) { a += b; return a; }
inline APInt operator+(APInt a, uint64_t b) { a += b; return a; }
inline APInt operator-(APInt a, const APInt &b) { a -= b; return a; }
inline APInt operator-(APInt a, uint64_t b) { a -= b; return a; }
inline APInt operator*(APInt a, const APInt &b) { a *= b; return a; }
inline APInt operator*(APInt a, uint64_t b) { a *= b; return a; }
inline APInt operator&(APInt a, const APInt &b) { a &= b; return a; }
inline APInt operator&(APInt a, uint64_t b) { a &= b; return a; }
inline APInt operator|(APInt a, const APInt &b) { a |= b; return a; }
inline APInt operator|(APInt a, uint64_t b) { a |= b; return a; }
inline APInt operator^(APInt a, const APInt &b) { a ^= b; return a; }
inline APInt operator^(APInt a, uint64_t b) { a ^= b; return a; }
inline APInt operator<<(const APInt &a, unsigned shift) { return a.shl(shift); }
hash_code hash_value(const APInt &v);

// Prints the signed decimal value.
raw_ostream &operator<<(raw_ostream &os, const APInt &v);

namespace APIntOps {
inline const APInt &smin(const APInt &a, const APInt &b) { return a.slt(b) ? a : b; }
inline const APInt &smax(const APInt &a, const APInt &b) { return a.sgt(b) ? a : b; }
inline const APInt &umin(const APInt &a, const APInt &b) { return a.ult(b) ? a : b; }
inline const APInt &umax(const APInt &a, const APInt &b) { return a.ugt(b) ? a : b; }
// The high half of the 2N-bit product of two N-bit values, read as signed
// (mulhs) or unsigned (mulhu).
APInt mulhs(const APInt &a, const APInt &b);
APInt mulhu(const APInt &a, const APInt &b);
// |a - b| read as signed or unsigned.
APInt abds(const APInt &a, const APInt &b);
APInt abdu(const APInt &a, const APInt &b);
APInt GreatestCommonDivisor(APInt a, APInt b);
} // namespace APIntOps

} // namespace tarn

#endif
