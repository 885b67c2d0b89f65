#include "tarn/StringExtras.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace tarn {

std::string toHex(StringRef bytes, bool lowerCase) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    out.push_back(hexdigit(byte >> 4, lowerCase));
    out.push_back(hexdigit(byte & 15, lowerCase));
  }
  return out;
}

std::string utohexstr(uint64_t value, bool lowerCase) {
  char buffer[16];
  char *end = buffer + sizeof(buffer), *cursor = end;
  do {
    *--cursor = hexdigit(unsigned(value & 15), lowerCase);
    value >>= 4;
  } while (value);
  return std::string(cursor, end);
}

namespace {
// The decimal digits of 0 to 99, two characters each.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// In the narrowest unsigned type that holds the number: value names and
// type widths fit 32 bits, where dividing by a constant is cheaper.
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

template <typename U> size_t writeDigits(char *to, U n, bool negative) {
  size_t size = countDecimalDigits(n) + negative;
  if (negative)
    *to = '-';
  formatDecimal(to + size, n);
  return size;
}

} // namespace

// Value names, type widths and most constants fit 32 bits.
size_t writeDecimal(char *to, uint64_t value, bool isNegative) {
  if (value <= UINT32_MAX)
    return writeDigits<uint32_t>(to, uint32_t(value), isNegative);
  return writeDigits<uint64_t>(to, value, isNegative);
}

std::string utostr(uint64_t value, bool isNegative) {
  char buffer[21];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  std::string digits(buffer, result.ptr);
  return isNegative ? "-" + digits : digits;
}

std::string itostr(int64_t value) {
  // The magnitude in unsigned arithmetic, so that the minimum value works.
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  return utostr(magnitude, value < 0);
}

std::string convertToSnakeFromCamelCase(StringRef input) {
  std::string out;
  out.reserve(input.size() + input.size() / 2);
  for (size_t i = 0, e = input.size(); i < e; ++i) {
    char c = input[i];
    if (i > 0 && isUpper(c)) {
      char previous = input[i - 1];
      bool endsLowerRun = isLower(previous) || isDigit(previous);
      bool endsCapitalRun = isUpper(previous) && i + 1 < e && isLower(input[i + 1]);
      if (endsLowerRun || endsCapitalRun)
        out.push_back('_');
    }
    out.push_back(toLower(c));
  }
  return out;
}

std::string convertToCamelFromSnakeCase(StringRef input, bool capitalizeFirst) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0, e = input.size(); i < e; ++i) {
    char c = input[i];
    if (c == '_' && i + 1 < e && isLower(input[i + 1])) {
      out.push_back(toUpper(input[++i]));
      continue;
    }
    out.push_back(c);
  }
  if (capitalizeFirst && !out.empty())
    out[0] = toUpper(out[0]);
  return out;
}

} // namespace tarn
