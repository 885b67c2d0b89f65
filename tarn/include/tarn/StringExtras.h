// Character classes, number-to-text conversions, joining and the camel and
// snake case conversions used to derive names. Character tests look at
// ASCII only, whatever the locale.
#ifndef TARN_STRINGEXTRAS_H
#define TARN_STRINGEXTRAS_H

#include "tarn/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace tarn {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool isAlpha(char c) { return isUpper(c) || isLower(c); }
inline bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
inline bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Space, tab, newline, vertical tab, form feed and carriage return.
inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isPrint(char c) { return c >= 0x20 && c < 0x7f; }
inline char toLower(char c) { return isUpper(c) ? char(c - 'A' + 'a') : c; }
inline char toUpper(char c) { return isLower(c) ? char(c - 'a' + 'A') : c; }

// The value of a hexadecimal digit, or ~0U for any other character.
inline unsigned hexDigitValue(char c) {
  if (isDigit(c))
    return unsigned(c - '0');
  if (c >= 'a' && c <= 'f')
    return unsigned(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return unsigned(c - 'A' + 10);
  return ~0U;
}
// The hexadecimal digit for `value` (0..15).
inline char hexdigit(unsigned value, bool lowerCase = false) {
  const char *digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  return digits[value & 15];
}

// Two hexadecimal digits per byte, most significant first.
std::string toHex(StringRef bytes, bool lowerCase = false);
// `value` in hexadecimal, without prefix or leading zeros.
std::string utohexstr(uint64_t value, bool lowerCase = false);
namespace detail {
// The decimal digits of 0 to 99, two characters each.
inline constexpr char kDigitPairs[] = "0001020304050607080910111213141516171819"
                                      "2021222324252627282930313233343536373839"
                                      "4041424344454647484950515253545556575859"
                                      "6061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

template <typename U> unsigned countDecimalDigits(U n) {
  for (unsigned digits = 1;; digits += 4, n /= 10000) {
    if (n < 10)
      return digits;
    if (n < 100)
      return digits + 1;
    if (n < 1000)
      return digits + 2;
    if (n < 10000)
      return digits + 3;
  }
}

// Writes the decimal digits of `n` ending just before `end`, two at a time.
template <typename U> void formatDecimal(char *end, U n) {
  while (n >= 100) {
    U rest = n / 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (n - rest * 100), 2);
    n = rest;
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * n, 2);
  } else {
    *--end = char('0' + n);
  }
}

template <typename U> size_t writeDecimal(char *to, U n, bool isNegative) {
  size_t size = countDecimalDigits(n) + isNegative;
  if (isNegative)
    *to = '-';
  formatDecimal(to + size, n);
  return size;
}
} // namespace detail

// The most characters writeDecimal writes: 20 digits and a sign.
constexpr size_t kMaxDecimalSize = 21;
// Writes `value` in decimal at `to`, with '-' in front when `isNegative`,
// and returns how many characters it wrote (at most kMaxDecimalSize): the
// text std::to_chars gives. Inline, since the printer writes a number for
// nearly every value and type: two digits at a time, in 32-bit arithmetic
// where the value fits (value names, type widths, most constants).
inline size_t writeDecimal(char *to, uint64_t value, bool isNegative = false) {
  if (value <= UINT32_MAX)
    return detail::writeDecimal<uint32_t>(to, uint32_t(value), isNegative);
  return detail::writeDecimal<uint64_t>(to, value, isNegative);
}
// `value` in decimal; with `isNegative` a '-' is put in front.
std::string utostr(uint64_t value, bool isNegative = false);
std::string itostr(int64_t value);

// "DescriptorSet" -> "descriptor_set", "FPRoundingMode" -> "fp_rounding_mode":
// every letter in lower case, with '_' before a capital that follows a lower
// case letter or a digit, and before the last capital of a run when a lower
// case letter follows it.
std::string convertToSnakeFromCamelCase(StringRef input);
// "descriptor_set" -> "descriptorSet" ("DescriptorSet" with
// `capitalizeFirst`): each '_' before a lower case letter is dropped and the
// letter raised; any other '_' stays.
std::string convertToCamelFromSnakeCase(StringRef input, bool capitalizeFirst = false);

// The elements of [first, last), each convertible to StringRef, with
// `separator` between two of them. An empty range gives "".
template <typename It> std::string join(It first, It last, StringRef separator) {
  std::string result;
  for (It it = first; it != last; ++it) {
    if (it != first)
      result += separator;
    result += StringRef(*it);
  }
  return result;
}
template <typename Range> std::string join(const Range &range, StringRef separator) {
  return join(std::begin(range), std::end(range), separator);
}

} // namespace tarn

#endif
