// Decimal text to words and back by divide and conquer (see
// DecimalConversion.h). Numbers here are arrays of limbs, least significant
// first, in one of two bases: 2^64 (the words of an APInt) or 10^18
// (eighteen decimal digits a limb: the largest power of ten of which two
// limbs and a carry still add up within a word). Products of two limbs are
// taken in unsigned __int128, which g++ and clang have on 64-bit targets.
#include "DecimalConversion.h"

#include "tarn/SmallVector.h"
#include "tarn/StringExtras.h"

#include <algorithm>
#include <deque>

using namespace tarn;

namespace {
using Word = uint64_t;
using DoubleWord = unsigned __int128;
using Limbs = SmallVector<Word, 8>;

// Below this many limbs in the shorter operand, schoolbook multiplication
// is faster than splitting.
constexpr size_t kKaratsubaThreshold = 32;
// Values of at most this many words (digits) are converted one word (one
// chunk of 19 digits) at a time: quadratic, but cheapest at this size.
constexpr size_t kDirectWords = 16;
constexpr size_t kDirectDigits = 19 * kDirectWords;

constexpr Word kDecimalBase = 1'000'000'000'000'000'000ULL;
constexpr unsigned kDigitsPerLimb = 18;
// A column of the decimal schoolbook product sums fewer than
// kKaratsubaThreshold products below 10^36, and a carry, in 128 bits.
static_assert(kKaratsubaThreshold < 300, "decimal product columns must fit in 128 bits");

// The limb operations of each base: a + b + carry and a - b - borrow with
// the carry (borrow) in and out, and the schoolbook product.
struct BinaryBase {
  static Word add(Word a, Word b, Word &carry) {
    DoubleWord sum = DoubleWord(a) + b + carry;
    carry = Word(sum >> 64);
    return Word(sum);
  }
  static Word subtract(Word a, Word b, Word &borrow) {
    // Without branches: the borrow of random limbs is not predictable.
    DoubleWord difference = DoubleWord(a) - b - borrow;
    borrow = Word(difference >> 64) & 1;
    return Word(difference);
  }
  // out[0, na + nb) = a * b, a row of b per limb of a.
  static void schoolbook(const Word *a, size_t na, const Word *b, size_t nb, Word *out) {
    std::fill(out, out + na + nb, 0);
    for (size_t i = 0; i < na; ++i) {
      Word carry = 0;
      for (size_t j = 0; j < nb; ++j) {
        DoubleWord product = DoubleWord(a[i]) * b[j] + out[i + j] + carry;
        out[i + j] = Word(product);
        carry = Word(product >> 64);
      }
      out[i + nb] = carry;
    }
  }
};

struct DecimalBase {
  static Word add(Word a, Word b, Word &carry) {
    Word sum = a + b + carry;
    carry = sum >= kDecimalBase;
    return carry ? sum - kDecimalBase : sum;
  }
  static Word subtract(Word a, Word b, Word &borrow) {
    Word taken = b + borrow;
    borrow = a < taken;
    return borrow ? a + kDecimalBase - taken : a - taken;
  }
  // out[0, na + nb) = a * b, a column of the result at a time (nb is
  // below kKaratsubaThreshold), so that there is one division per limb of
  // the result rather than one per product.
  static void schoolbook(const Word *a, size_t na, const Word *b, size_t nb, Word *out) {
    if (na < nb) {
      std::swap(a, b);
      std::swap(na, nb);
    }
    DoubleWord column = 0;
    for (size_t k = 0; k + 1 < na + nb; ++k) {
      size_t first = k < na ? 0 : k - na + 1, last = std::min(k, nb - 1);
      for (size_t j = first; j <= last; ++j)
        column += DoubleWord(a[k - j]) * b[j];
      out[k] = Word(column % kDecimalBase);
      column /= kDecimalBase;
    }
    out[na + nb - 1] = Word(column);
  }
};

size_t significantLimbs(const Word *limbs, size_t n) {
  while (n && limbs[n - 1] == 0)
    --n;
  return n;
}

void trim(Limbs &limbs) { limbs.resize(significantLimbs(limbs.data(), limbs.size())); }

// dst[0, na + 1) = a + b, for nb <= na.
template <typename Base> void add(Word *dst, const Word *a, size_t na, const Word *b, size_t nb) {
  Word carry = 0;
  for (size_t i = 0; i < nb; ++i)
    dst[i] = Base::add(a[i], b[i], carry);
  for (size_t i = nb; i < na; ++i)
    dst[i] = Base::add(a[i], 0, carry);
  dst[na] = carry;
}

// dst[0, nd) = dst `step` src[0, ns), for ns <= nd, where `step` adds or
// subtracts one limb with a carry (borrow), which then runs on through dst
// as far as it goes.
template <Word (*step)(Word, Word, Word &)> void updateInPlace(Word *dst, size_t nd, const Word *src, size_t ns) {
  Word carry = 0;
  for (size_t i = 0; i < ns; ++i)
    dst[i] = step(dst[i], src[i], carry);
  for (size_t i = ns; carry && i < nd; ++i)
    dst[i] = step(dst[i], 0, carry);
}

// dst += src: the sum must fit in dst's limbs.
template <typename Base> constexpr auto addInto = updateInPlace<Base::add>;
// dst -= src: the difference must not be negative.
template <typename Base> constexpr auto subtractFrom = updateInPlace<Base::subtract>;

// out[0, na + nb) = a * b, by Karatsuba's method: with a = a1 B^h + a0 and
// b = b1 B^h + b0, a * b = z2 B^2h + (z1 - z2 - z0) B^h + z0, where
// z0 = a0 b0, z2 = a1 b1 and z1 = (a0 + a1)(b0 + b1): three products of
// half the size instead of four. `out` overlaps neither operand.
template <typename Base> void multiply(const Word *a, size_t na, const Word *b, size_t nb, Word *out) {
  if (na < nb) {
    std::swap(a, b);
    std::swap(na, nb);
  }
  if (nb < kKaratsubaThreshold) {
    Base::schoolbook(a, na, b, nb, out);
    return;
  }
  if (na >= 2 * nb) {
    // Lopsided: a slice of a of b's size at a time, each product added in
    // at the slice's place.
    std::fill(out, out + na + nb, 0);
    Limbs slice(2 * nb);
    for (size_t at = 0; at < na; at += nb) {
      size_t n = std::min(nb, na - at);
      multiply<Base>(a + at, n, b, nb, slice.data());
      addInto<Base>(out + at, na + nb - at, slice.data(), n + nb);
    }
    return;
  }
  // h = na / 2 < nb, so that both high halves have limbs.
  size_t h = na / 2;
  multiply<Base>(a, h, b, h, out);
  multiply<Base>(a + h, na - h, b + h, nb - h, out + 2 * h);
  Limbs sumA(na - h + 1), sumB(std::max(h, nb - h) + 1);
  add<Base>(sumA.data(), a + h, na - h, a, h);
  if (nb - h >= h)
    add<Base>(sumB.data(), b + h, nb - h, b, h);
  else
    add<Base>(sumB.data(), b, h, b + h, nb - h);
  Limbs middle(sumA.size() + sumB.size());
  multiply<Base>(sumA.data(), sumA.size(), sumB.data(), sumB.size(), middle.data());
  subtractFrom<Base>(middle.data(), middle.size(), out, significantLimbs(out, 2 * h));
  subtractFrom<Base>(middle.data(), middle.size(), out + 2 * h, significantLimbs(out + 2 * h, na + nb - 2 * h));
  // z1 - z2 - z0 = a0 b1 + a1 b0 < 2 B^na: it fits above B^h.
  addInto<Base>(out + h, na + nb - h, middle.data(), significantLimbs(middle.data(), middle.size()));
}

// result = high * power + low (trimmed).
template <typename Base> void multiplyAdd(const Limbs &high, const Limbs &power, const Limbs &low, Limbs &result) {
  if (high.empty()) {
    result = low;
    return;
  }
  result.assign(std::max(high.size() + power.size(), low.size()) + 1, 0);
  multiply<Base>(high.data(), high.size(), power.data(), power.size(), result.data());
  addInto<Base>(result.data(), result.size(), low.data(), low.size());
  trim(result);
}

// Powers of a radix raised to 2^level, squared up as a conversion needs them
// (a deque: a power handed out stays where it is while more are added).
template <typename Base> class PowerTable {
public:
  explicit PowerTable(Limbs first) { powers.push_back(std::move(first)); }

  const Limbs &get(unsigned level) {
    while (powers.size() <= level) {
      const Limbs &last = powers.back();
      Limbs square(2 * last.size());
      multiply<Base>(last.data(), last.size(), last.data(), last.size(), square.data());
      trim(square);
      powers.push_back(std::move(square));
    }
    return powers[level];
  }

private:
  std::deque<Limbs> powers;
};

// The largest level at which the low part, `unit << level` long, leaves a
// high part that is not empty.
unsigned splitLevel(size_t size, size_t unit) {
  unsigned level = 0;
  while ((unit << (level + 1)) < size)
    ++level;
  return level;
}

// --- Decimal to words ------------------------------------------------------

// The words of `digits`, nineteen digits (the most a word holds) at a time.
void decimalToWordsDirectly(StringRef digits, Limbs &words) {
  words.clear();
  for (size_t pos = 0; pos < digits.size();) {
    Word chunk = 0, scale = 1;
    for (unsigned k = 0; k < 19 && pos < digits.size(); ++k, ++pos) {
      chunk = chunk * 10 + Word(digits[pos] - '0');
      scale *= 10;
    }
    Word carry = chunk;
    for (Word &word : words) {
      DoubleWord product = DoubleWord(word) * scale + carry;
      word = Word(product);
      carry = Word(product >> 64);
    }
    if (carry)
      words.push_back(carry);
  }
}

// The words of `digits`: the value of all but the last 19 * 2^level digits
// times 10^(19 * 2^level), plus the value of those.
void decimalToWordsSplit(StringRef digits, PowerTable<BinaryBase> &powersOfTen, Limbs &words) {
  if (digits.size() <= kDirectDigits) {
    decimalToWordsDirectly(digits, words);
    return;
  }
  unsigned level = splitLevel(digits.size(), 19);
  size_t lowDigits = size_t(19) << level;
  Limbs high, low;
  decimalToWordsSplit(digits.drop_back(lowDigits), powersOfTen, high);
  decimalToWordsSplit(digits.take_back(lowDigits), powersOfTen, low);
  multiplyAdd<BinaryBase>(high, powersOfTen.get(level), low, words);
}

// --- Words to decimal ------------------------------------------------------

// The decimal limbs of words[0, n), a word at a time from the top.
void wordsToLimbsDirectly(const Word *words, size_t n, Limbs &limbs) {
  limbs.clear();
  for (size_t i = n; i-- > 0;) {
    // limbs = limbs * 2^64 + words[i]; each step's carry stays below 2^64.
    Word carry = words[i];
    for (Word &limb : limbs) {
      DoubleWord shifted = (DoubleWord(limb) << 64) + carry;
      limb = Word(shifted % kDecimalBase);
      carry = Word(shifted / kDecimalBase);
    }
    for (; carry; carry /= kDecimalBase)
      limbs.push_back(carry % kDecimalBase);
  }
}

// The decimal limbs of words[0, n): those of the words above the low
// 2^level words times 2^(64 * 2^level), plus those of the low words.
void wordsToLimbsSplit(const Word *words, size_t n, PowerTable<DecimalBase> &powersOfTwo, Limbs &limbs) {
  n = significantLimbs(words, n);
  if (n <= kDirectWords) {
    wordsToLimbsDirectly(words, n, limbs);
    return;
  }
  unsigned level = splitLevel(n, 1);
  size_t lowWords = size_t(1) << level;
  Limbs high, low;
  wordsToLimbsSplit(words + lowWords, n - lowWords, powersOfTwo, high);
  wordsToLimbsSplit(words, lowWords, powersOfTwo, low);
  multiplyAdd<DecimalBase>(high, powersOfTwo.get(level), low, limbs);
}
} // namespace

void detail::decimalToWords(StringRef digits, SmallVectorImpl<uint64_t> &words) {
  PowerTable<BinaryBase> powersOfTen(Limbs{10'000'000'000'000'000'000ULL});
  Limbs value;
  decimalToWordsSplit(digits, powersOfTen, value);
  words.assign(value.begin(), value.end());
}

void detail::wordsToDecimal(ArrayRef<uint64_t> words, SmallVectorImpl<char> &out) {
  DoubleWord twoTo64 = DoubleWord(1) << 64;
  PowerTable<DecimalBase> powersOfTwo(Limbs{Word(twoTo64 % kDecimalBase), Word(twoTo64 / kDecimalBase)});
  Limbs limbs;
  wordsToLimbsSplit(words.data(), words.size(), powersOfTwo, limbs);
  if (limbs.empty()) {
    out.push_back('0');
    return;
  }
  // The top limb without its leading zeros, every other one in full. The
  // room is reserved first: resize alone grows the buffer only as asked.
  char text[kMaxDecimalSize];
  size_t topDigits = tarn::writeDecimal(text, limbs.back());
  out.reserve(out.size() + topDigits + kDigitsPerLimb * (limbs.size() - 1));
  out.append(text, text + topDigits);
  for (size_t i = limbs.size() - 1; i-- > 0;) {
    Word limb = limbs[i];
    size_t at = out.size();
    out.resize(at + kDigitsPerLimb);
    for (unsigned k = kDigitsPerLimb; k-- > 0; limb /= 10)
      out[at + k] = char('0' + limb % 10);
  }
}
