// APInt and APSInt: the multi-word paths, division, text conversion and the
// checked operations. Single-word values take the inline paths in the header
// wherever that is cheap.
#include "tarn/APInt.h"

#include "DecimalConversion.h"

#include "tarn/APSInt.h"
#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"
#include "tarn/StringExtras.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace tarn;

namespace {
using Word = uint64_t;
constexpr unsigned WordBits = 64;

// Decimal text of more than this many words' worth of digits, at a width of
// more words, converts by divide and conquer (DecimalConversion.h).
constexpr unsigned kWordsForDivideAndConquer = 16;

// The full-width case is split off because shifting a 64-bit value by 64 is undefined in C++. With
// bits = 3 the result is (1 << 3) - 1 = 7.
Word lowBitsMask(unsigned bits) { return bits >= WordBits ? ~Word(0) : (Word(1) << bits) - 1; }

// The 128-bit product a * b as (high, low).
void multiplyWide(Word a, Word b, Word &high, Word &low) {
#ifdef __SIZEOF_INT128__
  unsigned __int128 product = (unsigned __int128)a * b;
  high = Word(product >> 64);
  low = Word(product);
#else
  // Schoolbook product of 32-bit halves: a * b = hh * 2^64 + (lh + hl) * 2^32 + ll, where no
  // partial product overflows 64 bits.
  Word aLo = a & 0xffffffff, aHi = a >> 32, bLo = b & 0xffffffff, bHi = b >> 32;
  Word ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  // Sums the three 32-bit pieces that land at bit 32. The total is below 3 * 2^32, so it fits, and
  // mid >> 32 is the carry into the high word.
  Word mid = (ll >> 32) + (lh & 0xffffffff) + (hl & 0xffffffff);
  low = (mid << 32) | (ll & 0xffffffff);
  high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
#endif
}

// dst = a + b over n words; returns the carry out.
Word addWords(Word *dst, const Word *a, const Word *b, unsigned n) {
  Word carry = 0;
  for (unsigned i = 0; i < n; ++i) {
    // The carry goes in first and b[i] second, with a wrap test after each. At most one can wrap:
    // a first wrap leaves sum at 0, and 0 + b[i] cannot wrap, so the new carry is 0 or 1.
    Word sum = a[i] + carry;
    Word c1 = sum < carry;
    Word r = sum + b[i];
    carry = c1 | (r < sum);
    // Written only after a[i] and b[i] have been read, so dst may be the same array as an operand,
    // as addSlowCase needs.
    dst[i] = r;
  }
  return carry;
}

// dst = a - b over n words; returns the borrow out.
Word subtractWords(Word *dst, const Word *a, const Word *b, unsigned n) {
  Word borrow = 0;
  for (unsigned i = 0; i < n; ++i) {
    Word lhs = a[i];
    Word r = lhs - b[i] - borrow;
    // Equal words borrow only when a borrow came in: 5 - 5 - 1 wraps to all ones and passes the
    // borrow on.
    borrow = (lhs < b[i]) || (lhs == b[i] && borrow);
    dst[i] = r;
  }
  return borrow;
}

// dst[0, n) = the low n words of a[0, n) * b[0, n). dst must not alias.
void multiplyWordsTruncated(Word *dst, const Word *a, const Word *b, unsigned n) {
  std::fill(dst, dst + n, 0);
  for (unsigned i = 0; i < n; ++i) {
    if (a[i] == 0)
      continue;
    Word carry = 0;
    // Stops at i + j = n, since higher partial products have a weight of at least 2^(64 * n) and
    // vanish in the truncated result.
    for (unsigned j = 0; i + j < n; ++j) {
      Word high, low;
      multiplyWide(a[i], b[j], high, low);
      // Neither increment of high can overflow: (2^64 - 1)^2 plus a carry and a previous word of
      // at most 2^64 - 1 each comes to at most 2^128 - 1.
      low += carry;
      high += low < carry;
      Word prev = dst[i + j];
      dst[i + j] = prev + low;
      high += dst[i + j] < prev;
      carry = high;
    }
  }
}

// words[0, n) = words * factor + addend; returns the word carried out.
Word multiplyAddSmall(Word *words, unsigned n, Word factor, Word addend) {
  // The addend enters as the first carry, so one pass in place does both the multiplication and
  // the addition.
  Word carry = addend;
  for (unsigned i = 0; i < n; ++i) {
    Word high, low;
    multiplyWide(words[i], factor, high, low);
    low += carry;
    high += low < carry;
    words[i] = low;
    carry = high;
  }
  return carry;
}

// Number of words up to the highest non-zero one, 0 if there is none. It lets divideWords work on
// the size of the values instead of their width.
unsigned significantWords(const Word *words, unsigned n) {
  while (n && words[n - 1] == 0)
    --n;
  return n;
}

// Long division in base 2^32 (Knuth's algorithm D). u has m digits, v has n
// digits with v[n-1] != 0 and m >= n. q receives m - n + 1 digits, r n.
void divideDigits(const uint32_t *u, unsigned m, const uint32_t *v, unsigned n, uint32_t *q, uint32_t *r) {
  constexpr uint64_t base = uint64_t(1) << 32;
  // A one-digit divisor needs no estimate, and the general path reads vn[n - 2], which exists only
  // for n >= 2. rest stays below v[0], so each quotient digit fits in 32 bits.
  if (n == 1) {
    uint64_t rest = 0;
    for (unsigned j = m; j-- > 0;) {
      uint64_t current = (rest << 32) | u[j];
      q[j] = uint32_t(current / v[0]);
      rest = current % v[0];
    }
    r[0] = uint32_t(rest);
    return;
  }
  // Normalise so that the divisor's top digit has its high bit set; a quotient digit guessed from
  // the leading digits is then at most two too large. Both operands are shifted alike, which keeps
  // the quotient and scales the remainder by 2^shift. A top digit of 1 gives a shift of 31.
  unsigned shift = unsigned(std::countl_zero(v[n - 1]));
  // un gets one digit more than u, for the bits that the shift pushes out of the top.
  SmallVector<uint32_t, 32> vn(n), un(m + 1);
  for (unsigned i = n; i-- > 0;)
    vn[i] = uint32_t((uint64_t(v[i]) << shift) | (i ? uint64_t(v[i - 1]) >> (32 - shift) : 0));
  un[m] = uint32_t(uint64_t(u[m - 1]) >> (32 - shift));
  for (unsigned i = m; i-- > 0;)
    un[i] = uint32_t((uint64_t(u[i]) << shift) | (i ? uint64_t(u[i - 1]) >> (32 - shift) : 0));
  if (shift == 0)
    un[m] = 0;

  for (unsigned j = m - n + 1; j-- > 0;) {
    // Guess the digit from the top two digits of the current window un[j .. j + n], which holds
    // the partial remainder.
    uint64_t numerator = (uint64_t(un[j + n]) << 32) | un[j + n - 1];
    uint64_t qhat = numerator / vn[n - 1];
    uint64_t rhat = numerator % vn[n - 1];
    // Refine the guess with the second divisor digit. Once rhat reaches 2^32 the loop must stop,
    // because rhat << 32 would lose bits. The guess is then exact or one too large.
    while (qhat >= base || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
      --qhat;
      rhat += vn[n - 1];
      if (rhat >= base)
        break;
    }
    // Subtract qhat * vn from the window. When t goes negative its low 32 bits are still the right
    // digit, and the negative t >> 32 raises the borrow passed to the next digit.
    int64_t borrow = 0;
    for (unsigned i = 0; i < n; ++i) {
      uint64_t product = qhat * vn[i];
      int64_t t = int64_t(un[i + j]) - borrow - int64_t(product & 0xffffffff);
      un[i + j] = uint32_t(t);
      borrow = int64_t(product >> 32) - (t >> 32);
    }
    int64_t top = int64_t(un[j + n]) - borrow;
    un[j + n] = uint32_t(top);
    q[j] = uint32_t(qhat);
    // A negative top digit means that the guess was still one too large: lower the quotient digit
    // and add the divisor back once. The carry out of the top is dropped, as it cancels the
    // borrow.
    if (top < 0) {
      --q[j];
      uint64_t carry = 0;
      for (unsigned i = 0; i < n; ++i) {
        uint64_t t = uint64_t(un[i + j]) + vn[i] + carry;
        un[i + j] = uint32_t(t);
        carry = t >> 32;
      }
      un[j + n] = uint32_t(un[j + n] + carry);
    }
  }
  // The low digits of un now hold the remainder times 2^shift, so they are shifted back down.
  for (unsigned i = 0; i < n; ++i)
    r[i] = uint32_t((uint64_t(un[i]) >> shift) | (shift ? uint64_t(un[i + 1]) << (32 - shift) : 0));
}

// quotient and remainder (each `n` words, either may be null) of
// lhs / rhs over n words. rhs must be non-zero.
void divideWords(const Word *lhs, const Word *rhs, unsigned n, Word *quotient, Word *remainder) {
  // Digit counts start from the significant words and then lose a zero upper half, so the
  // divisor's top digit is non-zero as divideDigits requires. A divisor of 5 starts with 2 digits
  // and ends with 1.
  unsigned lhsDigits = 2 * significantWords(lhs, n), rhsDigits = 2 * significantWords(rhs, n);
  auto digitOf = [](const Word *w, unsigned i) { return uint32_t(w[i / 2] >> (32 * (i % 2))); };
  while (lhsDigits && digitOf(lhs, lhsDigits - 1) == 0)
    --lhsDigits;
  while (rhsDigits && digitOf(rhs, rhsDigits - 1) == 0)
    --rhsDigits;
  // The outputs are cleared before lhs and rhs are read, so they must not share storage with
  // either operand.
  if (quotient)
    std::fill(quotient, quotient + n, 0);
  if (remainder)
    std::fill(remainder, remainder + n, 0);
  // Fewer digits means lhs < rhs, so the quotient is 0 and the remainder is lhs. This also covers
  // lhs = 0 and keeps the size computed for q from wrapping below zero.
  if (lhsDigits < rhsDigits) {
    if (remainder)
      std::copy(lhs, lhs + n, remainder);
    return;
  }
  SmallVector<uint32_t, 32> u(lhsDigits), v(rhsDigits), q(lhsDigits - rhsDigits + 1), r(rhsDigits);
  for (unsigned i = 0; i < lhsDigits; ++i)
    u[i] = digitOf(lhs, i);
  for (unsigned i = 0; i < rhsDigits; ++i)
    v[i] = digitOf(rhs, i);
  divideDigits(u.data(), lhsDigits, v.data(), rhsDigits, q.data(), r.data());
  if (quotient)
    for (unsigned i = 0; i < q.size(); ++i)
      quotient[i / 2] |= Word(q[i]) << (32 * (i % 2));
  if (remainder)
    for (unsigned i = 0; i < r.size(); ++i)
      remainder[i / 2] |= Word(r[i]) << (32 * (i % 2));
}

// The value of c as a digit, or -1. Letters count in either case, and a digit too large for the
// radix is refused too: '9' gives -1 in radix 8.
int digitValue(char c, unsigned radix) {
  int v;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  else
    return -1;
  return unsigned(v) < radix ? v : -1;
}

bool isSupportedRadix(unsigned radix) { return radix == 2 || radix == 8 || radix == 10 || radix == 16; }

// Splits an optional sign off `str`.
StringRef takeSign(StringRef str, bool &negative) {
  // Set on every path, so callers may pass an uninitialised bool. One sign at most is taken: in
  // "--5" the second '-' stays in the text and later fails as a digit.
  negative = false;
  if (!str.empty() && (str[0] == '-' || str[0] == '+')) {
    negative = str[0] == '-';
    str = str.drop_front();
  }
  return str;
}

// The unsigned value of the digits of `digits` in `radix`, modulo
// 2^wrapWidth when that is given, otherwise at a width large enough to hold
// it; nullopt if a character is not a digit or there is none. The cost is
// linear in the text for a fixed width.
std::optional<APInt> parseMagnitude(StringRef digits, unsigned radix, std::optional<unsigned> wrapWidth = std::nullopt) {
  if (digits.empty() || !isSupportedRadix(radix))
    return std::nullopt;
  unsigned width = wrapWidth ? *wrapWidth : std::max(1u, APInt::getBitsNeeded(digits, uint8_t(radix)));
  // At least one word even for a width of 0, because the folding loop for decimal text works on
  // words[0] from the start.
  unsigned numWords = std::max(1u, APInt::getNumWords(width));
  SmallVector<Word, 8> words(numWords, 0);
  if (radix != 10) {
    unsigned bitsPerDigit = radix == 16 ? 4 : radix == 8 ? 3 : 1;
    unsigned bit = 0;
    // Radixes that are powers of two place the bits of each digit directly, from the last
    // character upwards, without any carries.
    for (size_t i = digits.size(); i-- > 0; bit += bitsPerDigit) {
      int d = digitValue(digits[i], radix);
      if (d < 0)
        return std::nullopt;
      // Tested only after digitValue has accepted the character, so malformed text is refused even
      // in the part that wraps away.
      if (bit >= numWords * WordBits)
        continue; // wrapped away
      words[bit / WordBits] |= Word(d) << (bit % WordBits);
      // An octal digit can straddle two words, as 64 is not a multiple of 3: the digit at bit 63
      // leaves one bit in its word and puts two in the next.
      if (bit % WordBits + bitsPerDigit > WordBits && bit / WordBits + 1 < numWords)
        words[bit / WordBits + 1] |= Word(d) >> (WordBits - bit % WordBits);
    }
    return APInt(width, ArrayRef<Word>(words.data(), numWords));
  }
  // Long decimal text at a wide width goes by divide and conquer; the value
  // is then cut to the width. Otherwise fold in up to 19 digits at a time,
  // which costs a pass over the words so far per chunk.
  if (numWords > kWordsForDivideAndConquer && digits.size() > 19 * kWordsForDivideAndConquer) {
    // All characters are checked before the conversion, whose call yields only the words.
    if (digits.find_first_not_of("0123456789") != StringRef::npos)
      return std::nullopt;
    SmallVector<Word, 8> value;
    detail::decimalToWords(digits, value);
    return APInt(width, ArrayRef<Word>(value.data(), value.size()));
  }
  // words[0, used) holds the value so far, and used grows only on a carry, which keeps early
  // passes short. Once used reaches numWords a further carry is dropped; that is the reduction
  // modulo 2^(64 * numWords), and the constructor cuts the rest to the width.
  unsigned used = 1;
  for (size_t pos = 0; pos < digits.size();) {
    Word chunk = 0, scale = 1;
    // Nineteen digits is the most that fits for sure: scale reaches 10^19, which is below 2^64,
    // while 10^20 is not. A shorter last chunk gets a matching scale, so "42" folds in as chunk 42
    // with scale 100.
    for (unsigned k = 0; k < 19 && pos < digits.size(); ++k, ++pos) {
      int d = digitValue(digits[pos], 10);
      if (d < 0)
        return std::nullopt;
      chunk = chunk * 10 + Word(d);
      scale *= 10;
    }
    Word carry = multiplyAddSmall(words.data(), used, scale, chunk);
    if (carry && used < numWords)
      words[used++] = carry;
  }
  return APInt(width, ArrayRef<Word>(words.data(), numWords));
}

// A lower bound on the bits of the value of `digits` (leading zeros
// skipped), so that checked parsing can refuse huge text without reading it.
unsigned minimumBits(StringRef digits, unsigned radix) {
  size_t first = digits.find_first_not_of('0');
  if (first == StringRef::npos)
    return 0;
  // With k + 1 significant digits the value is at least radix^k. Decimal "1000" gives 3 * 3 + 1 =
  // 10 bits, just what it needs; "0099" gives 1 * 3 + 1 = 4 where 7 are needed, which is fine for
  // a lower bound.
  size_t significant = digits.size() - first;
  size_t bitsPerDigit = radix == 2 ? 1 : radix == 16 ? 4 : 3; // 10^k >= 8^k
  // Clamped before narrowing, since a count that wrapped could make huge text look small.
  return unsigned(std::min<size_t>((significant - 1) * bitsPerDigit + 1, UINT32_MAX));
}

[[noreturn]] void fatal(const std::string &message) { report_fatal_error(StringRef(message)); }
} // namespace

// ---------------------------------------------------------------------------
// Storage

void APInt::initSlowCase(uint64_t val, bool isSigned) {
  unsigned n = getNumWords();
  value.words = new uint64_t[n];
  value.words[0] = val;
  // The upper words repeat the sign of val when isSigned is set, so -1 at width 128 becomes two
  // words of ones.
  std::fill(value.words + 1, value.words + n, isSigned && int64_t(val) < 0 ? ~Word(0) : 0);
  // Bits of the top word above bitWidth must stay zero: equality, comparison, popcount and hashing
  // all read whole words.
  clearUnusedBits();
}

// Deep copy. bitWidth must already equal other's, because the size of the buffer is taken from
// this object.
void APInt::initSlowCase(const APInt &other) {
  unsigned n = getNumWords();
  value.words = new uint64_t[n];
  std::memcpy(value.words, other.value.words, n * APINT_WORD_SIZE);
}

void APInt::assignSlowCase(const APInt &rhs) {
  // Without this test, self-assignment could free the very words it is about to copy.
  if (this == &rhs)
    return;
  // Equal word counts reuse the buffer even if the widths differ: 65 and 128 bits both take two
  // words.
  if (!isSingleWord() && !rhs.isSingleWord() && getNumWords() == rhs.getNumWords()) {
    std::memcpy(value.words, rhs.value.words, getNumWords() * APINT_WORD_SIZE);
    bitWidth = rhs.bitWidth;
    return;
  }
  // The old buffer is released while bitWidth still describes it, and the new width must be set
  // before initSlowCase sizes the new buffer by it.
  if (needsCleanup())
    delete[] value.words;
  bitWidth = rhs.bitWidth;
  if (rhs.isSingleWord())
    value.single = rhs.value.single;
  else
    initSlowCase(rhs);
}

// A zero of the given width; the trailing () zeroes the words. udivrem has divideWords fill such a
// value in place.
APInt APInt::allocateZero(unsigned numBits) {
  APInt result;
  result.bitWidth = numBits;
  if (result.isSingleWord())
    result.value.single = 0;
  else
    result.value.words = new uint64_t[result.getNumWords()]();
  return result;
}

// Words come least significant first. Missing upper words become zero, surplus ones are ignored
// and bits above numBits are cleared, which is what lets trunc and zext share this constructor.
APInt::APInt(unsigned numBits, ArrayRef<uint64_t> source) : bitWidth(numBits) {
  if (isSingleWord()) {
    value.single = source.empty() ? 0 : source[0];
  } else {
    unsigned n = getNumWords();
    value.words = new uint64_t[n]();
    std::copy_n(source.begin(), std::min<size_t>(n, source.size()), value.words);
  }
  clearUnusedBits();
}

// Text too large for the width wraps, while malformed text is fatal. At 8 bits "300" gives 44, and
// "-1" negates 1 to the bit pattern of 255.
APInt::APInt(unsigned numBits, StringRef str, uint8_t radix) : bitWidth(numBits) {
  // Storage must match bitWidth before the assignment further down, which needs a fully formed
  // object to assign over.
  if (isSingleWord())
    value.single = 0;
  else
    value.words = new uint64_t[getNumWords()]();
  bool negative;
  std::optional<APInt> magnitude = parseMagnitude(takeSign(str, negative), radix, numBits);
  if (!magnitude)
    fatal("APInt: invalid integer text '" + str.str() + "' in radix " + std::to_string(radix));
  *this = std::move(*magnitude);
  if (negative)
    negate();
}

// Keeps the width and replaces the value: rhs is zero-extended to a wider width or cut to a
// narrower one.
APInt &APInt::operator=(uint64_t rhs) {
  if (isSingleWord()) {
    value.single = rhs;
  } else {
    value.words[0] = rhs;
    std::fill(value.words + 1, value.words + getNumWords(), 0);
  }
  return clearUnusedBits();
}

void APInt::reportWidthMismatch(const char *operation, unsigned otherWidth) const {
  fatal(std::string("APInt: ") + operation + " of values of widths " + std::to_string(bitWidth) + " and " +
        std::to_string(otherWidth));
}

// Both sides must have the same number of words, since only this object's count is used. Comparing
// raw memory is right because unused high bits are kept zero.
bool APInt::equalSlowCase(const APInt &rhs) const {
  return std::memcmp(value.words, rhs.value.words, getNumWords() * APINT_WORD_SIZE) == 0;
}

// ---------------------------------------------------------------------------
// Text

unsigned APInt::getBitsNeeded(StringRef str, uint8_t radix) {
  bool negative;
  size_t digits = takeSign(str, negative).size();
  // An estimate from the length alone; no digit is checked. Decimal uses 3.322 bits per digit,
  // just above log2(10), rounded up: "255" gives (3 * 3322 + 999) / 1000 = 10 where 8 would do.
  size_t bits = radix == 2 ? digits : radix == 8 ? 3 * digits : radix == 16 ? 4 * digits : (digits * 3322 + 999) / 1000;
  return unsigned(bits + (negative ? 1 : 0));
}

// Checked parsing, with nullopt for malformed text and for values out of range. After a cheap test
// on the length, the magnitude is parsed at its own full width, so the range tests see the exact
// value and not a wrapped one.
std::optional<APInt> APInt::fromString(unsigned numBits, StringRef str, uint8_t radix, bool isSigned) {
  bool negative;
  StringRef digits = takeSign(str, negative);
  if (minimumBits(digits, radix) > numBits)
    return std::nullopt;
  std::optional<APInt> magnitude = parseMagnitude(digits, radix);
  if (!magnitude)
    return std::nullopt;
  unsigned active = magnitude->getActiveBits();
  if (negative) {
    // A negative value must lie in the signed range, whatever isSigned says. A magnitude of
    // exactly numBits bits fits only as the minimum: at 8 bits "-128" passes because 128 is a
    // power of two, and "-129" does not. The zero test below admits "-0" at any width.
    bool fits = active < numBits || (numBits && active == numBits && magnitude->isPowerOf2());
    if (!fits && !magnitude->isZero())
      return std::nullopt;
  } else {
    // A signed value that is not negative must leave the sign bit clear: at 8 bits "200" has 8
    // active bits, over the signed limit of 7 but within the unsigned limit of 8.
    unsigned limit = isSigned && numBits ? numBits - 1 : numBits;
    if (active > limit)
      return std::nullopt;
  }
  APInt result = magnitude->zextOrTrunc(numBits);
  if (negative)
    result.negate();
  return result;
}

// Picks the narrowest width for the value. A result that is not negative gets no spare sign bit,
// so it has to be read as unsigned: "5" becomes the 3 bits 101.
std::optional<APInt> APInt::fromStringAnyWidth(StringRef str, uint8_t radix) {
  bool negative;
  std::optional<APInt> magnitude = parseMagnitude(takeSign(str, negative), radix);
  if (!magnitude)
    return std::nullopt;
  unsigned active = magnitude->getActiveBits();
  if (!negative)
    return magnitude->zextOrTrunc(std::max(1u, active));
  // A negative value needs one bit more than its magnitude unless that is a power of two: -5 takes
  // 3 + 1 = 4 bits, and -8 takes 4 as 1000.
  unsigned width = magnitude->isPowerOf2() ? active : active + 1;
  APInt result = magnitude->zextOrTrunc(std::max(1u, width));
  result.negate();
  return result;
}

void APInt::toString(SmallVectorImpl<char> &out, unsigned radix, bool isSigned, bool formatAsCLiteral,
                     bool upperCase) const {
  // Decimal of one word, as names and printed constants use it: the digits
  // of the 64-bit magnitude, the same as the general path below gives.
  if (radix == 10 && isSingleWord()) {
    bool negative = isSigned && getSExtValue() < 0;
    // Negating in unsigned arithmetic stays defined for INT64_MIN, whose magnitude 2^63 has no
    // int64_t form.
    uint64_t magnitude = negative ? 0 - uint64_t(getSExtValue()) : getZExtValue();
    char digits[kMaxDecimalSize];
    out.append(digits, digits + writeDecimal(digits, magnitude, negative));
    return;
  }
  if (!isSupportedRadix(radix))
    fatal("APInt: unsupported radix " + std::to_string(radix));
  // A copy, because its sign is taken off below. Negating the minimum value gives the same bits
  // back, and read as unsigned they are the right magnitude, 2^(bitWidth - 1).
  APInt magnitude = *this;
  if (isSigned && isNegative()) {
    out.push_back('-');
    magnitude.negate();
  }
  if (formatAsCLiteral) {
    const char *prefix = radix == 2 ? "0b" : radix == 8 ? "0" : radix == 16 ? "0x" : "";
    for (; *prefix; ++prefix)
      out.push_back(*prefix);
  }
  const char *digitChars = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  if (magnitude.isZero()) {
    // In octal literal form the prefix "0" is already the whole number, so zero must not print as
    // "00".
    if (!(formatAsCLiteral && radix == 8))
      out.push_back('0');
    return;
  }
  // The loops below emit the least significant digit first. start marks where they begin, so the
  // final reversal leaves the sign, the prefix and earlier contents of out in place.
  size_t start = out.size();
  if (radix != 10) {
    unsigned bitsPerDigit = radix == 16 ? 4 : radix == 8 ? 3 : 1;
    unsigned active = magnitude.getActiveBits();
    for (unsigned bit = 0; bit < active; bit += bitsPerDigit) {
      // The top digit may have fewer bits than the others: at width 128 the octal digit at bit 126
      // covers only 2, and extracting 3 would be fatal.
      unsigned count = std::min(bitsPerDigit, bitWidth - bit);
      out.push_back(digitChars[magnitude.extractBitsAsZExtValue(count, bit)]);
    }
  } else if (magnitude.getActiveBits() <= 64) {
    for (uint64_t v = magnitude.getZExtValue(); v; v /= 10)
      out.push_back(char('0' + v % 10));
  } else {
    // Most significant digit first: nothing to reverse.
    detail::wordsToDecimal(ArrayRef<Word>(magnitude.getRawData(), magnitude.getActiveWords()), out);
    return;
  }
  std::reverse(out.begin() + start, out.end());
}

std::string APInt::toString(unsigned radix, bool isSigned) const {
  SmallVector<char, 40> buffer;
  toString(buffer, radix, isSigned);
  return std::string(buffer.data(), buffer.size());
}

void APInt::print(raw_ostream &os, bool isSigned) const {
  // A value of one word prints through the stream's own integer formatting,
  // which gives the same digits as the general path below.
  if (isSingleWord()) {
    if (isSigned)
      os << (long long)getSExtValue();
    else
      os << (unsigned long long)getZExtValue();
    return;
  }
  SmallVector<char, 40> buffer;
  toString(buffer, 10, isSigned);
  os.write(buffer.data(), buffer.size());
}

void APInt::dump() const {
  print(errs(), true);
  errs() << " (i" << bitWidth << ")\n";
  errs().flush();
}

// Reads the value as signed, so 255 at 8 bits comes out as -1.
raw_ostream &tarn::operator<<(raw_ostream &os, const APInt &v) {
  v.print(os, true);
  return os;
}

// ---------------------------------------------------------------------------
// Constants

APInt APInt::getSignedMaxValue(unsigned numBits) {
  APInt result = getAllOnes(numBits);
  // A width of 0 has no sign bit, and clearBit would treat bit 0 as out of range.
  if (numBits)
    result.clearBit(numBits - 1);
  return result;
}

APInt APInt::getSignedMinValue(unsigned numBits) {
  APInt result = getZero(numBits);
  if (numBits)
    result.setBit(numBits - 1);
  return result;
}

APInt APInt::getOneBitSet(unsigned numBits, unsigned bit) {
  APInt result = getZero(numBits);
  result.setBit(bit);
  return result;
}

APInt APInt::getBitsSet(unsigned numBits, unsigned lo, unsigned hi) {
  APInt result = getZero(numBits);
  result.setBits(lo, hi);
  return result;
}

APInt APInt::getSplat(unsigned numBits, const APInt &pattern) {
  APInt result = getZero(numBits);
  if (pattern.bitWidth == 0)
    return result;
  for (unsigned bit = 0; bit < numBits; bit += pattern.bitWidth) {
    // The last copy is cut to what is left. A 4-bit 1010 splatted to 10 bits goes in at bits 0, 4
    // and 8, the last time as 10, which gives 1010101010.
    APInt piece = pattern.zextOrTrunc(std::min(pattern.bitWidth, numBits - bit));
    result.insertBits(piece, bit);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Queries

bool APInt::isAllOnes() const { return countr_one() == bitWidth; }

bool APInt::isMaxSignedValue() const {
  return bitWidth && !isNegative() && countr_one() == bitWidth - 1;
}

bool APInt::isMinSignedValue() const {
  return bitWidth && isNegative() && countr_zero() == bitWidth - 1;
}

// True for -2^k, a run of ones followed only by zeros. At 8 bits -8 is 11111000, with 5 leading
// ones and 3 trailing zeros. -1 counts as well, being -(2^0).
bool APInt::isNegatedPowerOf2() const {
  return isNegative() && countl_one() + countr_zero() == bitWidth;
}

bool APInt::isSubsetOf(const APInt &rhs) const {
  checkSameWidth(rhs, "isSubsetOf");
  const Word *a = words(), *b = rhs.words();
  for (unsigned i = 0, n = getNumWords(); i < n; ++i)
    if (a[i] & ~b[i])
      return false;
  return true;
}

bool APInt::intersects(const APInt &rhs) const {
  checkSameWidth(rhs, "intersects");
  const Word *a = words(), *b = rhs.words();
  for (unsigned i = 0, n = getNumWords(); i < n; ++i)
    if (a[i] & b[i])
      return true;
  return false;
}

unsigned APInt::countLeadingZerosSlowCase() const {
  unsigned n = getNumWords();
  // Unused bits of the top word are zero and get counted with the rest, so they are taken off at
  // the end: the value 1 at width 70 gives 64 + 63 - 58 = 69.
  unsigned unusedBits = n * WordBits - bitWidth;
  unsigned count = 0;
  for (unsigned i = n; i-- > 0;) {
    if (value.words[i]) {
      count += unsigned(std::countl_zero(value.words[i]));
      return count - unusedBits;
    }
    count += WordBits;
  }
  return count - unusedBits;
}

unsigned APInt::countl_one() const {
  if (bitWidth == 0)
    return 0;
  unsigned n = getNumWords();
  const Word *w = words();
  // Moves the used bits of the top word to its high end, since the zero bits above them would end
  // the run at once. At width 70 topBits is 6 and the shift is 58.
  unsigned topBits = bitWidth - (n - 1) * WordBits;
  Word top = w[n - 1] << (WordBits - topBits);
  unsigned count = unsigned(std::countl_one(top));
  if (count < topBits)
    return count;
  count = topBits;
  for (unsigned i = n - 1; i-- > 0;) {
    unsigned ones = unsigned(std::countl_one(w[i]));
    count += ones;
    if (ones < WordBits)
      break;
  }
  return count;
}

unsigned APInt::countr_zero() const {
  const Word *w = words();
  unsigned count = 0;
  for (unsigned i = 0, n = getNumWords(); i < n; ++i) {
    if (w[i])
      return std::min(bitWidth, count + unsigned(std::countr_zero(w[i])));
    count += WordBits;
  }
  // A zero value counts as its width, not as the 64 per word added up above.
  return bitWidth;
}

unsigned APInt::countr_one() const {
  const Word *w = words();
  unsigned count = 0;
  for (unsigned i = 0, n = getNumWords(); i < n; ++i) {
    unsigned ones = unsigned(std::countr_one(w[i]));
    count += ones;
    if (ones < WordBits)
      break;
  }
  return std::min(bitWidth, count);
}

unsigned APInt::popcount() const {
  const Word *w = words();
  unsigned count = 0;
  for (unsigned i = 0, n = getNumWords(); i < n; ++i)
    count += unsigned(std::popcount(w[i]));
  return count;
}

// The fewest bits that hold the value as signed, with one copy of the sign bit. At 8 bits 5 is
// 00000101, which has 5 sign bits and needs 8 - 5 + 1 = 4.
unsigned APInt::getSignificantBits() const {
  return bitWidth ? bitWidth - getNumSignBits() + 1 : 0;
}

// The smallest k with 2^k >= value, found as the bit length of value - 1: 8 gives 3 and 9 gives 4.
// For 0 the subtraction wraps to all ones, so the result is bitWidth.
unsigned APInt::ceilLogBase2() const {
  APInt below = *this - 1;
  return below.getActiveBits();
}

// ---------------------------------------------------------------------------
// Width changes and bit manipulation

APInt APInt::trunc(unsigned width) const {
  if (width > bitWidth)
    fatal("APInt: trunc from " + std::to_string(bitWidth) + " to wider " + std::to_string(width));
  if (width <= WordBits)
    return APInt(width, getZExtValue());
  return APInt(width, ArrayRef<Word>(words(), getNumWords(width)));
}

APInt APInt::zext(unsigned width) const {
  if (width < bitWidth)
    fatal("APInt: zext from " + std::to_string(bitWidth) + " to narrower " + std::to_string(width));
  if (width <= WordBits)
    return APInt(width, getZExtValue());
  return APInt(width, ArrayRef<Word>(words(), getNumWords()));
}

APInt APInt::sext(unsigned width) const {
  if (width < bitWidth)
    fatal("APInt: sext from " + std::to_string(bitWidth) + " to narrower " + std::to_string(width));
  if (width <= WordBits)
    return APInt(width, uint64_t(getSExtValue()), true);
  APInt result = zext(width);
  // zext leaves the new bits zero, so a negative value still needs ones from the old sign bit up
  // to the new width.
  if (isNegative())
    result.setBits(bitWidth, width);
  return result;
}

APInt APInt::zextOrTrunc(unsigned width) const { return width >= bitWidth ? zext(width) : trunc(width); }
APInt APInt::sextOrTrunc(unsigned width) const { return width >= bitWidth ? sext(width) : trunc(width); }

APInt APInt::extractBits(unsigned numBits, unsigned bitPosition) const {
  // Written as a subtraction after the first test, so that bitPosition + numBits can never
  // overflow.
  if (bitPosition > bitWidth || numBits > bitWidth - bitPosition)
    fatal("APInt: extractBits out of range");
  if (numBits <= WordBits)
    return APInt(numBits, extractBitsAsZExtValue(numBits, bitPosition));
  return lshr(bitPosition).trunc(numBits);
}

uint64_t APInt::extractBitsAsZExtValue(unsigned numBits, unsigned bitPosition) const {
  if (numBits > WordBits || bitPosition > bitWidth || numBits > bitWidth - bitPosition)
    fatal("APInt: extractBitsAsZExtValue out of range");
  if (numBits == 0)
    return 0;
  const Word *w = words();
  unsigned word = whichWord(bitPosition), bit = whichBit(bitPosition);
  Word result = w[word] >> bit;
  // A second word is needed only if the range crosses a boundary: 8 bits from position 60 take 4
  // from each of two words. Testing bit also avoids an undefined shift by 64.
  if (bit && bit + numBits > WordBits)
    result |= w[word + 1] << (WordBits - bit);
  return result & lowBitsMask(numBits);
}

void APInt::insertBits(const APInt &bits, unsigned bitPosition) {
  if (bitPosition > bitWidth || bits.bitWidth > bitWidth - bitPosition)
    fatal("APInt: insertBits out of range");
  if (bits.bitWidth == 0)
    return;
  // The target range is cleared before the new bits are or-ed in, or old ones would show through.
  // Each call costs a pass over the full width, however narrow the insert.
  APInt mask = getBitsSet(bitWidth, bitPosition, bitPosition + bits.bitWidth);
  APInt placed = bits.zext(bitWidth).shl(bitPosition);
  *this &= ~mask;
  *this |= placed;
}

// This value becomes the high part, and the widths add up: 4-bit 0xA with a 4-bit low of 0x5 gives
// 8-bit 0xA5.
APInt APInt::concat(const APInt &low) const {
  unsigned width = bitWidth + low.bitWidth;
  return zext(width).shl(low.bitWidth) | low.zext(width);
}

// The top bits are moved down to bit 0 at the same width, and a count above the width is clamped
// to it.
APInt APInt::getHiBits(unsigned numBits) const { return lshr(bitWidth - std::min(numBits, bitWidth)); }

APInt APInt::getLoBits(unsigned numBits) const {
  return *this & getLowBitsSet(bitWidth, std::min(numBits, bitWidth));
}

// An index outside the width is fatal, which also keeps this method from touching the unused bits
// of the top word.
void APInt::setBit(unsigned bit) {
  if (bit >= bitWidth)
    fatal("APInt: bit " + std::to_string(bit) + " out of range for width " + std::to_string(bitWidth));
  words()[whichWord(bit)] |= maskBit(bit);
}

void APInt::clearBit(unsigned bit) {
  if (bit >= bitWidth)
    fatal("APInt: bit " + std::to_string(bit) + " out of range for width " + std::to_string(bitWidth));
  words()[whichWord(bit)] &= ~maskBit(bit);
}

void APInt::flipBit(unsigned bit) {
  if (bit >= bitWidth)
    fatal("APInt: bit " + std::to_string(bit) + " out of range for width " + std::to_string(bitWidth));
  words()[whichWord(bit)] ^= maskBit(bit);
}

void APInt::setAllBits() {
  Word *w = words();
  // Writes at least one word even where getNumWords gives 0, so the inline word is always set.
  std::fill(w, w + std::max(1u, getNumWords()), ~Word(0));
  clearUnusedBits();
}

void APInt::clearAllBits() {
  Word *w = words();
  std::fill(w, w + std::max(1u, getNumWords()), 0);
}

void APInt::flipAllBits() {
  Word *w = words();
  for (unsigned i = 0, n = std::max(1u, getNumWords()); i < n; ++i)
    w[i] = ~w[i];
  clearUnusedBits();
}

void APInt::setBits(unsigned lo, unsigned hi) {
  if (lo > hi || hi > bitWidth)
    fatal("APInt: setBits range out of order or out of range");
  Word *w = words();
  while (lo < hi) {
    unsigned word = whichWord(lo), bit = whichBit(lo);
    // Fills to the end of the word or of the range, whichever comes first: setBits(60, 70) sets 4
    // bits in word 0 and then 6 in word 1.
    unsigned count = std::min(hi - lo, WordBits - bit);
    w[word] |= lowBitsMask(count) << bit;
    lo += count;
  }
}

APInt APInt::reverseBits() const {
  APInt result = getZero(bitWidth);
  for (unsigned bit = 0; bit < bitWidth; ++bit)
    if ((*this)[bit])
      result.setBit(bitWidth - 1 - bit);
  return result;
}

APInt APInt::byteSwap() const {
  if (bitWidth % 16)
    fatal("APInt: byteSwap needs a width that is a multiple of 16, not " + std::to_string(bitWidth));
  // Swapping all 64 bits leaves the value's bytes at the top, so they are shifted down: at 16 bits
  // 0x1234 becomes 0x3412 in the top two bytes and ends as 0x3412.
  if (isSingleWord())
    return APInt(bitWidth, __builtin_bswap64(value.single) >> (WordBits - bitWidth));
  APInt result = getZero(bitWidth);
  unsigned bytes = bitWidth / 8;
  for (unsigned i = 0; i < bytes; ++i)
    result.insertBits(APInt(8, extractBitsAsZExtValue(8, 8 * i)), 8 * (bytes - 1 - i));
  return result;
}

// ---------------------------------------------------------------------------
// Arithmetic

APInt &APInt::addSlowCase(const APInt &rhs) {
  // The carry out is dropped, so sums wrap modulo 2^bitWidth once the unused bits are cleared.
  addWords(value.words, value.words, rhs.value.words, getNumWords());
  return clearUnusedBits();
}

APInt &APInt::operator+=(uint64_t rhs) {
  if (isSingleWord()) {
    value.single += rhs;
    return clearUnusedBits();
  }
  // rhs doubles as the carry: after the first word it is 1 if that word wrapped and 0 otherwise,
  // and the loop ends as soon as nothing is left to carry.
  for (unsigned i = 0, n = getNumWords(); i < n && rhs; ++i) {
    value.words[i] += rhs;
    rhs = value.words[i] < rhs;
  }
  return clearUnusedBits();
}

APInt &APInt::subtractSlowCase(const APInt &rhs) {
  subtractWords(value.words, value.words, rhs.value.words, getNumWords());
  return clearUnusedBits();
}

APInt &APInt::operator-=(uint64_t rhs) {
  if (isSingleWord()) {
    value.single -= rhs;
    return clearUnusedBits();
  }
  for (unsigned i = 0, n = getNumWords(); i < n && rhs; ++i) {
    Word before = value.words[i];
    value.words[i] -= rhs;
    rhs = before < rhs;
  }
  return clearUnusedBits();
}

APInt &APInt::multiplySlowCase(const APInt &rhs) {
  unsigned n = getNumWords();
  // The product goes to a temporary because multiplyWordsTruncated clears its destination before
  // reading the operands.
  SmallVector<Word, 8> product(n);
  multiplyWordsTruncated(product.data(), value.words, rhs.value.words, n);
  std::copy(product.begin(), product.end(), value.words);
  return clearUnusedBits();
}

APInt &APInt::operator*=(uint64_t rhs) {
  if (isSingleWord()) {
    value.single *= rhs;
    return clearUnusedBits();
  }
  multiplyAddSmall(value.words, getNumWords(), rhs, 0);
  return clearUnusedBits();
}

APInt &APInt::andSlowCase(const APInt &rhs) {
  Word *w = words();
  const Word *r = rhs.words();
  for (unsigned i = 0, n = getNumWords(); i < n; ++i)
    w[i] &= r[i];
  return *this;
}

// rhs counts as zero-extended, so the words above the first all become zero.
APInt &APInt::operator&=(uint64_t rhs) {
  Word *w = words();
  w[0] &= rhs;
  std::fill(w + 1, w + std::max(1u, getNumWords()), 0);
  return *this;
}

APInt &APInt::orSlowCase(const APInt &rhs) {
  Word *w = words();
  const Word *r = rhs.words();
  for (unsigned i = 0, n = getNumWords(); i < n; ++i)
    w[i] |= r[i];
  return *this;
}

APInt &APInt::operator|=(uint64_t rhs) {
  words()[0] |= rhs;
  return clearUnusedBits();
}

APInt &APInt::xorSlowCase(const APInt &rhs) {
  Word *w = words();
  const Word *r = rhs.words();
  for (unsigned i = 0, n = getNumWords(); i < n; ++i)
    w[i] ^= r[i];
  return *this;
}

APInt &APInt::operator^=(uint64_t rhs) {
  words()[0] ^= rhs;
  return clearUnusedBits();
}

APInt &APInt::operator<<=(unsigned shift) {
  shlInPlace(shift);
  return *this;
}

APInt &APInt::operator<<=(const APInt &shift) {
  shlInPlace(clampShiftAmount(shift));
  return *this;
}

void APInt::udivrem(const APInt &lhs, const APInt &rhs, APInt &quotient, APInt &remainder) {
  lhs.checkSameWidth(rhs, "division");
  if (rhs.isZero())
    report_fatal_error("APInt: division by zero");
  if (lhs.isSingleWord()) {
    // Both operands are read out before anything is assigned, so quotient or remainder may be the
    // same object as lhs or rhs.
    uint64_t l = lhs.value.single, r = rhs.value.single;
    quotient = APInt(lhs.bitWidth, l / r);
    remainder = APInt(lhs.bitWidth, l % r);
    return;
  }
  // Results are built apart and moved in last, since divideWords clears its outputs before it
  // reads its inputs.
  APInt q = allocateZero(lhs.bitWidth), rem = allocateZero(lhs.bitWidth);
  divideWords(lhs.value.words, rhs.value.words, lhs.getNumWords(), q.value.words, rem.value.words);
  quotient = std::move(q);
  remainder = std::move(rem);
}

void APInt::udivrem(const APInt &lhs, uint64_t rhs, APInt &quotient, uint64_t &remainder) {
  if (rhs == 0)
    report_fatal_error("APInt: division by zero");
  if (lhs.isSingleWord()) {
    quotient = APInt(lhs.bitWidth, lhs.value.single / rhs);
    remainder = lhs.value.single % rhs;
    return;
  }
  unsigned n = lhs.getNumWords();
  // The divisor is widened to n words so that divideWords can be used. The remainder is below rhs,
  // so rem[0] holds all of it.
  SmallVector<Word, 8> divisor(n, 0), rem(n, 0);
  divisor[0] = rhs;
  APInt q = allocateZero(lhs.bitWidth);
  divideWords(lhs.value.words, divisor.data(), n, q.value.words, rem.data());
  quotient = std::move(q);
  remainder = rem[0];
}

// Divides the magnitudes and then fixes the signs, so the quotient truncates toward zero and the
// remainder takes the sign of lhs: -7 by 2 gives -3 and -1. The minimum value negates to itself,
// which read as unsigned is its true magnitude.
void APInt::sdivrem(const APInt &lhs, const APInt &rhs, APInt &quotient, APInt &remainder) {
  bool lhsNegative = lhs.isNegative(), rhsNegative = rhs.isNegative();
  udivrem(lhsNegative ? -lhs : lhs, rhsNegative ? -rhs : rhs, quotient, remainder);
  if (lhsNegative != rhsNegative)
    quotient.negate();
  if (lhsNegative)
    remainder.negate();
}

APInt APInt::udiv(const APInt &rhs) const {
  APInt q, r;
  udivrem(*this, rhs, q, r);
  return q;
}

APInt APInt::udiv(uint64_t rhs) const {
  APInt q;
  uint64_t r;
  udivrem(*this, rhs, q, r);
  return q;
}

APInt APInt::urem(const APInt &rhs) const {
  APInt q, r;
  udivrem(*this, rhs, q, r);
  return r;
}

uint64_t APInt::urem(uint64_t rhs) const {
  APInt q;
  uint64_t r;
  udivrem(*this, rhs, q, r);
  return r;
}

APInt APInt::sdiv(const APInt &rhs) const {
  APInt q, r;
  sdivrem(*this, rhs, q, r);
  return q;
}

APInt APInt::srem(const APInt &rhs) const {
  APInt q, r;
  sdivrem(*this, rhs, q, r);
  return r;
}

// The int64_t forms divide at a width that holds both operands exactly.
APInt APInt::sdiv(int64_t rhs) const {
  // The extra bit also keeps the quotient exact for the minimum divided by -1: at 64 bits it is
  // 2^63, which fits in 65 bits, and trunc then wraps it back to the minimum.
  unsigned width = std::max(bitWidth, 64u) + 1;
  return sext(width).sdiv(APInt(width, uint64_t(rhs), true)).trunc(bitWidth);
}

int64_t APInt::srem(int64_t rhs) const {
  unsigned width = std::max(bitWidth, 64u) + 1;
  // The remainder is smaller in magnitude than rhs, so it fits in an int64_t.
  return sext(width).srem(APInt(width, uint64_t(rhs), true)).getSExtValue();
}

APInt APInt::sadd_ov(const APInt &rhs, bool &overflow) const {
  APInt result = *this + rhs;
  // Signed addition overflows only if both operands have the same sign and the result has the
  // other: at 8 bits 100 + 100 gives -56.
  overflow = isNonNegative() == rhs.isNonNegative() && result.isNonNegative() != isNonNegative();
  return result;
}

APInt APInt::uadd_ov(const APInt &rhs, bool &overflow) const {
  APInt result = *this + rhs;
  // A sum that wrapped is smaller than either operand: at 8 bits 200 + 100 gives 44.
  overflow = result.ult(rhs);
  return result;
}

APInt APInt::ssub_ov(const APInt &rhs, bool &overflow) const {
  APInt result = *this - rhs;
  // Subtraction can overflow only if the signs differ: at 8 bits -100 - 100 gives 56.
  overflow = isNonNegative() != rhs.isNonNegative() && result.isNonNegative() != isNonNegative();
  return result;
}

APInt APInt::usub_ov(const APInt &rhs, bool &overflow) const {
  APInt result = *this - rhs;
  overflow = result.ugt(*this);
  return result;
}

APInt APInt::smul_ov(const APInt &rhs, bool &overflow) const {
  checkSameWidth(rhs, "multiplication");
  // Twice the width holds any product exactly, so overflow is just a test of the bits the product
  // needs. At 8 bits 16 * 8 = 128 needs 9 signed bits and overflows, while -16 * 8 = -128 needs 8
  // and fits.
  APInt wide = sext(2 * bitWidth) * rhs.sext(2 * bitWidth);
  overflow = wide.getSignificantBits() > bitWidth;
  return wide.trunc(bitWidth);
}

APInt APInt::umul_ov(const APInt &rhs, bool &overflow) const {
  checkSameWidth(rhs, "multiplication");
  APInt wide = zext(2 * bitWidth) * rhs.zext(2 * bitWidth);
  overflow = wide.getActiveBits() > bitWidth;
  return wide.trunc(bitWidth);
}

APInt APInt::sdiv_ov(const APInt &rhs, bool &overflow) const {
  // The one case with no representable quotient: the negated minimum is one above the maximum.
  // sdiv still returns a value then, the minimum itself.
  overflow = isMinSignedValue() && rhs.isAllOnes();
  return sdiv(rhs);
}

APInt APInt::sshl_ov(unsigned amount, bool &overflow) const {
  // Shifting by the full width or more reports overflow and gives zero, even for a value of zero.
  if (amount >= bitWidth) {
    overflow = true;
    return getZero(bitWidth);
  }
  // The result keeps its sign and value only if amount is less than the run of sign bits. At 8
  // bits 32 has 2 leading zeros: a shift by 1 gives 64, and a shift by 2 would reach the sign bit.
  overflow = amount >= (isNegative() ? countl_one() : countl_zero());
  return shl(amount);
}

APInt APInt::sshl_ov(const APInt &amount, bool &overflow) const {
  return sshl_ov(clampShiftAmount(amount), overflow);
}

APInt APInt::ushl_ov(unsigned amount, bool &overflow) const {
  if (amount >= bitWidth) {
    overflow = true;
    return getZero(bitWidth);
  }
  // An unsigned value may use the top bit, hence > where the signed form has >=: at 8 bits 32 may
  // shift by 2 to 128.
  overflow = amount > countl_zero();
  return shl(amount);
}

APInt APInt::ushl_ov(const APInt &amount, bool &overflow) const {
  return ushl_ov(clampShiftAmount(amount), overflow);
}

APInt APInt::sadd_sat(const APInt &rhs) const {
  bool overflow;
  APInt result = sadd_ov(rhs, overflow);
  if (!overflow)
    return result;
  return isNegative() ? getSignedMinValue(bitWidth) : getSignedMaxValue(bitWidth);
}

APInt APInt::uadd_sat(const APInt &rhs) const {
  bool overflow;
  APInt result = uadd_ov(rhs, overflow);
  return overflow ? getMaxValue(bitWidth) : result;
}

APInt APInt::ssub_sat(const APInt &rhs) const {
  bool overflow;
  APInt result = ssub_ov(rhs, overflow);
  if (!overflow)
    return result;
  // On overflow the operands have different signs, so the true difference lies on this operand's
  // side: at 8 bits -100 - 100 clamps to -128.
  return isNegative() ? getSignedMinValue(bitWidth) : getSignedMaxValue(bitWidth);
}

APInt APInt::usub_sat(const APInt &rhs) const {
  bool overflow;
  APInt result = usub_ov(rhs, overflow);
  return overflow ? getZero(bitWidth) : result;
}

APInt APInt::smul_sat(const APInt &rhs) const {
  bool overflow;
  APInt result = smul_ov(rhs, overflow);
  if (!overflow)
    return result;
  // The wrapped result says nothing reliable about the sign, so the limit is chosen from the signs
  // of the operands.
  return isNegative() != rhs.isNegative() ? getSignedMinValue(bitWidth) : getSignedMaxValue(bitWidth);
}

APInt APInt::umul_sat(const APInt &rhs) const {
  bool overflow;
  APInt result = umul_ov(rhs, overflow);
  return overflow ? getMaxValue(bitWidth) : result;
}

// ---------------------------------------------------------------------------
// Shifts

unsigned APInt::clampShiftAmount(const APInt &amount) const {
  // A value of more than 32 bits exceeds any unsigned bitWidth. Clamping to bitWidth is enough, as
  // the shift methods treat that amount as shifting everything out.
  if (amount.getActiveBits() > 32)
    return bitWidth;
  return unsigned(std::min<uint64_t>(amount.getZExtValue(), bitWidth));
}

void APInt::shlInPlace(unsigned amount) {
  // Handled first because the code below needs wordShift < n, and a single word shifted by 64
  // would be undefined.
  if (amount >= bitWidth) {
    clearAllBits();
    return;
  }
  if (isSingleWord()) {
    value.single <<= amount;
    clearUnusedBits();
    return;
  }
  unsigned n = getNumWords(), wordShift = amount / WordBits, bitShift = amount % WordBits;
  Word *w = value.words;
  // Runs from the top down, because each word is built from lower ones that must still hold their
  // old values. A shift by 70 has wordShift 1 and bitShift 6.
  for (unsigned i = n; i-- > wordShift;) {
    Word moved = w[i - wordShift] << bitShift;
    if (bitShift && i > wordShift)
      moved |= w[i - wordShift - 1] >> (WordBits - bitShift);
    w[i] = moved;
  }
  std::fill(w, w + wordShift, 0);
  clearUnusedBits();
}

void APInt::lshrInPlace(unsigned amount) {
  if (amount >= bitWidth) {
    clearAllBits();
    return;
  }
  if (isSingleWord()) {
    value.single >>= amount;
    return;
  }
  unsigned n = getNumWords(), wordShift = amount / WordBits, bitShift = amount % WordBits;
  Word *w = value.words;
  // Runs upwards, the reverse of shlInPlace, because here each word is built from higher ones.
  // Zeros enter at the top, so the unused bits stay zero.
  for (unsigned i = 0; i + wordShift < n; ++i) {
    Word moved = w[i + wordShift] >> bitShift;
    if (bitShift && i + wordShift + 1 < n)
      moved |= w[i + wordShift + 1] << (WordBits - bitShift);
    w[i] = moved;
  }
  std::fill(w + n - wordShift, w + n, 0);
}

void APInt::ashrInPlace(unsigned amount) {
  if (bitWidth == 0)
    return;
  bool negative = isNegative();
  if (amount >= bitWidth) {
    negative ? setAllBits() : clearAllBits();
    return;
  }
  if (isSingleWord()) {
    // Shifting the sign-extended value brings in copies of the sign; the ones this leaves above
    // bitWidth are then cleared.
    value.single = uint64_t(getSExtValue() >> amount);
    clearUnusedBits();
    return;
  }
  // A logical shift first, after which the vacated top bits are set to ones if the value was
  // negative. The sign was read earlier, as this call destroys it.
  lshrInPlace(amount);
  if (negative && amount)
    setBits(bitWidth - amount, bitWidth);
}

// Reduces a rotation count of any width modulo width. Rotations wrap where shifts clamp: 9 on an
// 8-bit value means 1. Width 0 is answered first, as it cannot be a divisor.
static unsigned rotateAmount(const APInt &amount, unsigned width) {
  if (width == 0)
    return 0;
  if (amount.getActiveBits() <= 64)
    return unsigned(amount.getZExtValue() % width);
  return unsigned(amount.urem(uint64_t(width)));
}

APInt APInt::rotl(unsigned amount) const {
  if (bitWidth == 0)
    return *this;
  amount %= bitWidth;
  if (amount == 0)
    return *this;
  // amount now lies between 1 and bitWidth - 1, so the two parts occupy separate bits and together
  // cover the whole width.
  return shl(amount) | lshr(bitWidth - amount);
}

APInt APInt::rotr(unsigned amount) const {
  if (bitWidth == 0)
    return *this;
  amount %= bitWidth;
  if (amount == 0)
    return *this;
  return lshr(amount) | shl(bitWidth - amount);
}

APInt APInt::rotl(const APInt &amount) const { return rotl(rotateAmount(amount, bitWidth)); }
APInt APInt::rotr(const APInt &amount) const { return rotr(rotateAmount(amount, bitWidth)); }

// ---------------------------------------------------------------------------
// Comparisons

int APInt::compareSlowCase(const APInt &rhs) const {
  if (bitWidth != rhs.bitWidth) {
    // Values of different widths compare as numbers, after the narrower one is zero-extended.
    unsigned width = std::max(bitWidth, rhs.bitWidth);
    return zext(width).compare(rhs.zext(width));
  }
  if (isSingleWord())
    return value.single < rhs.value.single ? -1 : value.single > rhs.value.single;
  for (unsigned i = getNumWords(); i-- > 0;)
    if (value.words[i] != rhs.value.words[i])
      return value.words[i] < rhs.value.words[i] ? -1 : 1;
  return 0;
}

int APInt::compareSignedSlowCase(const APInt &rhs) const {
  if (bitWidth != rhs.bitWidth) {
    unsigned width = std::max(bitWidth, rhs.bitWidth);
    return sext(width).compareSigned(rhs.sext(width));
  }
  bool lhsNegative = isNegative(), rhsNegative = rhs.isNegative();
  if (lhsNegative != rhsNegative)
    return lhsNegative ? -1 : 1;
  // With equal signs, two's complement order is the unsigned order, for negative values too: at 8
  // bits -2 is 254 and -1 is 255.
  return compare(rhs);
}

bool APInt::isSameValue(const APInt &a, const APInt &b) {
  if (a.bitWidth == b.bitWidth)
    return a == b;
  return a.compare(b) == 0;
}

// ---------------------------------------------------------------------------
// Host floating point and hashing

double APInt::roundToDouble(bool isSigned) const {
  // The minimum value negates to itself, so the magnitude has to be read as unsigned in the inner
  // call.
  if (isSigned && isNegative())
    return -(-*this).roundToDouble(false);
  unsigned active = getActiveBits();
  if (active <= 64)
    return double(getZExtValue());
  // The top 64 bits with a sticky bit for everything below: the sticky bit
  // sits under double's rounding position, so one rounding is exact.
  unsigned shift = active - 64;
  uint64_t top = lshr(shift).getZExtValue();
  // Without this bit a value just above a halfway point would look like a tie. For 2^100 + 2^47 +
  // 1 the shift is 37 and top is 2^63 + 2^10, which rounds down to even; the lost 1, kept as a
  // sticky bit, makes it round up.
  if (countr_zero() < shift)
    top |= 1;
  return std::ldexp(double(top), int(shift));
}

hash_code tarn::hash_value(const APInt &v) {
  const uint64_t *w = v.getRawData();
  // The width is hashed along with the words, so the same number at two widths gives different
  // input to the hash.
  return hash_combine(v.getBitWidth(), hash_combine_range(w, w + std::max(1u, v.getNumWords())));
}

// ---------------------------------------------------------------------------
// APIntOps

APInt APIntOps::mulhs(const APInt &a, const APInt &b) {
  // The exact product at twice the width, of which the upper half is kept: at 8 bits 100 * 100 =
  // 0x2710 gives 0x27.
  unsigned width = a.getBitWidth();
  return (a.sext(2 * width) * b.sext(2 * width)).lshr(width).trunc(width);
}

APInt APIntOps::mulhu(const APInt &a, const APInt &b) {
  unsigned width = a.getBitWidth();
  return (a.zext(2 * width) * b.zext(2 * width)).lshr(width).trunc(width);
}

// The distance has to be read as unsigned: at 8 bits 100 and -100 give 200, which would be -56 as
// signed.
APInt APIntOps::abds(const APInt &a, const APInt &b) { return a.sge(b) ? a - b : b - a; }
APInt APIntOps::abdu(const APInt &a, const APInt &b) { return a.uge(b) ? a - b : b - a; }

APInt APIntOps::GreatestCommonDivisor(APInt a, APInt b) {
  // Euclid's algorithm: 12 and 18 go to (18, 12), (12, 6) and (6, 0), giving 6. If one operand is
  // 0 the other is returned. The widths must match, as urem checks them.
  while (!b.isZero()) {
    APInt rest = a.urem(b);
    a = std::move(b);
    b = std::move(rest);
  }
  return a;
}

// ---------------------------------------------------------------------------
// APSInt

APSInt::APSInt(StringRef str) {
  std::optional<APInt> parsed = APInt::fromStringAnyWidth(str, 10);
  if (!parsed)
    fatal("APSInt: invalid integer text '" + str.str() + "'");
  // The sign in the text picks the signedness, to match the widths from fromStringAnyWidth: "5" is
  // the 3 bits 101, which read as signed would be -3.
  bool negative = !str.empty() && str[0] == '-';
  *this = APSInt(std::move(*parsed), !negative);
}

std::optional<int64_t> APSInt::tryExtValue() const {
  if (isSigned())
    return trySExtValue();
  std::optional<uint64_t> v = tryZExtValue();
  // An unsigned value above INT64_MAX is refused instead of turning negative in the cast.
  if (!v || *v > uint64_t(INT64_MAX))
    return std::nullopt;
  return int64_t(*v);
}

int APSInt::compareValues(const APSInt &a, const APSInt &b) {
  if (a.getBitWidth() == b.getBitWidth() && a.isSigned() == b.isSigned())
    return a.isUnsigned() ? a.compare(b) : a.compareSigned(b);
  // One bit more than the wider operand keeps an unsigned value with its top bit set positive, so
  // one signed comparison serves any mix: 8-bit unsigned 255 and signed -1 stay 255 and -1 at 9
  // bits.
  unsigned width = std::max(a.getBitWidth(), b.getBitWidth()) + 1;
  APInt lhs = a.isUnsigned() ? a.zext(width) : a.sext(width);
  APInt rhs = b.isUnsigned() ? b.zext(width) : b.sext(width);
  return lhs.compareSigned(rhs);
}

raw_ostream &tarn::operator<<(raw_ostream &os, const APSInt &v) {
  v.print(os);
  return os;
}

hash_code tarn::hash_value(const APSInt &v) {
  // The cast selects the APInt overload; without it this function would call itself without end.
  return hash_combine(hash_value(static_cast<const APInt &>(v)), v.isUnsigned());
}
