// Conversion between decimal digits and the words of a wide integer in
// near-linear time, for APInt's text paths. A long value is cut in two
// recursively: reading, the value of the digits is high * 10^m + low;
// writing, the decimal value of the words is high * 2^(64 h) + low. The
// powers are squared up once per conversion and the products are Karatsuba
// multiplications, so a conversion costs O(n^1.6) word operations instead of
// the O(n^2) of taking one chunk of digits at a time. Private to tarn.
#ifndef TARN_LIB_DECIMALCONVERSION_H
#define TARN_LIB_DECIMALCONVERSION_H

#include "tarn/ArrayRef.h"
#include "tarn/StringRef.h"

#include <cstdint>

namespace tarn {
template <typename T> class SmallVectorImpl;

namespace detail {
// Sets `words` to the value of `digits` (decimal digits only, at least
// one), least significant word first, without leading zero words (none for
// a zero value).
void decimalToWords(StringRef digits, SmallVectorImpl<uint64_t> &words);

// Appends the decimal digits of the value of `words` (least significant
// first), without leading zeros: "0" for zero.
void wordsToDecimal(ArrayRef<uint64_t> words, SmallVectorImpl<char> &out);
} // namespace detail
} // namespace tarn

#endif
