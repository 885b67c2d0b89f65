/*
 * Builds new strings from bytes, integers and identifiers: hexadecimal and decimal digits, and
 * names moved between camel and snake case. The signed decimal form splits its argument into
 * magnitude and sign for the unsigned one. No state is shared between calls.
 */
#include "tarn/StringExtras.h"

#include <charconv>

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
  // Digits come out lowest first, so they fill the buffer backwards from its end. The test follows
  // the body so that zero still gives one digit.
  do {
    *--cursor = hexdigit(unsigned(value & 15), lowerCase);
    value >>= 4;
  } while (value);
  return std::string(cursor, end);
}

std::string utostr(uint64_t value, bool isNegative) {
  // The largest value has 20 digits; the sign is added outside this buffer.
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
      // The last capital of a run starts the next word if a lowercase letter follows: "HTTPServer"
      // becomes "http_server".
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
    // An underscore before anything but a lowercase letter is kept, so "a_1" stays as it is.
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
