/*
 * Searches, splits, parses, converts and hashes text held as a pointer and a length. Searches
 * report a position, or npos when nothing matches, and the splitting functions cut at those
 * positions into views of the same characters, without copying them. Integer parsing works on a
 * local view from which it strips sign and radix prefix, and the signed parser adds its range
 * check to the unsigned one.
 */
#include "tarn/StringRef.h"
#include "tarn/Hashing.h"
#include "tarn/SmallVector.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

namespace tarn {

namespace {
// The bytes of a set of characters, tested in constant time: the searches
// below look at every character of the text, often a long one.
class CharSet {
public:
  explicit CharSet(StringRef chars) {
    for (char c : chars)
      bits[(unsigned char)c / 64] |= uint64_t(1) << ((unsigned char)c % 64);
  }
  bool contains(char c) const { return (bits[(unsigned char)c / 64] >> ((unsigned char)c % 64)) & 1; }

private:
  // One bit for each of the 256 byte values. 'A' is 65, so it is bit 1 of word 1.
  uint64_t bits[4] = {0, 0, 0, 0};
};
} // namespace

bool StringRef::equals_insensitive(StringRef rhs) const {
  if (len != rhs.len)
    return false;
  // The casts matter: std::tolower is undefined for negative values other than EOF, which a plain
  // char can hold.
  for (size_t i = 0; i < len; ++i)
    if (std::tolower((unsigned char)ptr[i]) != std::tolower((unsigned char)rhs.ptr[i]))
      return false;
  return true;
}

size_t StringRef::find(StringRef str, size_t from) const {
  // The first test must come first: it keeps `len - from` from wrapping around.
  if (from > len || str.len > len - from)
    return npos;
  if (str.empty())
    return from;
  // Candidates are the places of the first character, which memchr finds.
  const char *last = ptr + (len - str.len);
  for (const char *at = ptr + from; at <= last; ++at) {
    // The count ends at `last`, the final place where the whole of `str` still fits, so memcmp
    // stays within the text.
    at = static_cast<const char *>(std::memchr(at, str.ptr[0], size_t(last - at) + 1));
    if (!at)
      return npos;
    if (std::memcmp(at, str.ptr, str.len) == 0)
      return size_t(at - ptr);
  }
  return npos;
}

size_t StringRef::rfind(StringRef str) const {
  if (str.len > len)
    return npos;
  // `i` is one more than the position tried, which lets an unsigned counter stop at zero after
  // trying position 0.
  for (size_t i = len - str.len + 1; i > 0; --i)
    if (compareMemory(ptr + i - 1, str.ptr, str.len) == 0)
      return i - 1;
  return npos;
}

size_t StringRef::find_first_of(StringRef chars, size_t from) const {
  CharSet set(chars);
  for (size_t i = from; i < len; ++i)
    if (set.contains(ptr[i]))
      return i;
  return npos;
}
size_t StringRef::find_first_not_of(StringRef chars, size_t from) const {
  CharSet set(chars);
  for (size_t i = from; i < len; ++i)
    if (!set.contains(ptr[i]))
      return i;
  return npos;
}
size_t StringRef::find_first_not_of(char c, size_t from) const {
  for (size_t i = from; i < len; ++i)
    if (ptr[i] != c)
      return i;
  return npos;
}
size_t StringRef::find_last_of(StringRef chars, size_t from) const {
  CharSet set(chars);
  // `from` is an exclusive bound: the first character tested is the one before it. Clamping to the
  // length lets npos mean the whole text.
  for (size_t i = std::min(from, len); i > 0; --i)
    if (set.contains(ptr[i - 1]))
      return i - 1;
  return npos;
}
size_t StringRef::find_last_not_of(StringRef chars, size_t from) const {
  CharSet set(chars);
  for (size_t i = std::min(from, len); i > 0; --i)
    if (!set.contains(ptr[i - 1]))
      return i - 1;
  return npos;
}
size_t StringRef::find_last_not_of(char c, size_t from) const {
  for (size_t i = std::min(from, len); i > 0; --i)
    if (ptr[i - 1] != c)
      return i - 1;
  return npos;
}

std::pair<StringRef, StringRef> StringRef::split(char separator) const {
  size_t idx = find(separator);
  if (idx == npos)
    return {*this, StringRef()};
  return {slice(0, idx), slice(idx + 1, npos)};
}
std::pair<StringRef, StringRef> StringRef::split(StringRef separator) const {
  size_t idx = find(separator);
  if (idx == npos)
    return {*this, StringRef()};
  return {slice(0, idx), slice(idx + separator.size(), npos)};
}
std::pair<StringRef, StringRef> StringRef::rsplit(char separator) const {
  // Cuts at the last separator: "a.b.c" gives "a.b" and "c". With no separator the whole text is
  // the first half, as in split.
  size_t idx = rfind(separator);
  if (idx == npos)
    return {*this, StringRef()};
  return {slice(0, idx), slice(idx + 1, npos)};
}

void StringRef::split(SmallVectorImpl<StringRef> &pieces, StringRef separator, int maxSplit, bool keepEmpty) const {
  StringRef rest = *this;
  // A negative `maxSplit` sets no limit. Empty pieces that are dropped still use up a split:
  // ",a,b" with a limit of 1 and `keepEmpty` false gives the single piece "a,b".
  for (int splits = 0; maxSplit < 0 || splits < maxSplit; ++splits) {
    size_t idx = rest.find(separator);
    if (idx == npos)
      break;
    if (keepEmpty || idx > 0)
      pieces.push_back(rest.slice(0, idx));
    rest = rest.slice(idx + separator.size(), npos);
  }
  if (keepEmpty || !rest.empty())
    pieces.push_back(rest);
}
void StringRef::split(SmallVectorImpl<StringRef> &pieces, char separator, int maxSplit, bool keepEmpty) const {
  // The view of the local `separator` is needed only during the call; the pieces point into this
  // text.
  split(pieces, StringRef(&separator, 1), maxSplit, keepEmpty);
}

// Strips the prefix it recognizes, so the caller parses only digits: "0x1F" gives 16 and leaves
// "1F". A lone "0" stays decimal, while "08" is taken as octal and then fails on the digit 8.
static unsigned detectRadix(StringRef &str) {
  if (str.consume_front("0x") || str.consume_front("0X"))
    return 16;
  if (str.consume_front("0b") || str.consume_front("0B"))
    return 2;
  if (str.consume_front("0o"))
    return 8;
  if (str.size() > 1 && str[0] == '0' && std::isdigit((unsigned char)str[1])) {
    str = str.drop_front();
    return 8;
  }
  return 10;
}

// Returns true on failure, and writes `result` only on success. The whole text must be digits, so
// a sign, a blank or a bare "0x" fails.
bool StringRef::getAsInteger(unsigned radix, unsigned long long &result) const {
  StringRef str = *this;
  if (radix == 0)
    radix = detectRadix(str);
  if (str.empty())
    return true;
  unsigned long long value = 0;
  for (char c : str) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = unsigned(c - '0');
    else if (c >= 'a' && c <= 'z')
      digit = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'Z')
      digit = unsigned(c - 'A' + 10);
    else
      return true;
    if (digit >= radix)
      return true;
    // Tests for overflow before it happens. In radix 10, after 1844674407370955161 the digit 5
    // still fits and gives the maximum, but 6 is rejected.
    if (value > (ULLONG_MAX - digit) / radix)
      return true;
    value = value * radix + digit;
  }
  result = value;
  return false;
}

bool StringRef::getAsInteger(unsigned radix, long long &result) const {
  StringRef str = *this;
  // The sign goes before the radix is detected, so "-0x10" parses as -16 with radix 0.
  bool negative = str.consume_front("-");
  unsigned long long magnitude;
  if (str.getAsInteger(radix, magnitude))
    return true;
  if (negative) {
    // The negative range reaches one further than the positive: a magnitude of 9223372036854775808
    // is accepted only with a minus sign. Negating it while unsigned avoids signed overflow.
    if (magnitude > (unsigned long long)INT64_MAX + 1)
      return true;
    result = (long long)(0 - magnitude);
  } else {
    if (magnitude > (unsigned long long)INT64_MAX)
      return true;
    result = (long long)magnitude;
  }
  return false;
}

std::string StringRef::lower() const {
  std::string out = str();
  for (char &c : out)
    c = char(std::tolower((unsigned char)c));
  return out;
}
std::string StringRef::upper() const {
  std::string out = str();
  for (char &c : out)
    c = char(std::toupper((unsigned char)c));
  return out;
}

// Hashes the characters and not the address, so equal texts in different places get equal hashes.
hash_code hash_value(StringRef s) { return hash_code(hashing::hashBytes(s.data(), s.size())); }

} // namespace tarn
