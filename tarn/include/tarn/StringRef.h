// StringRef: a non-owning view of bytes, compared byte for byte; and
// StringLiteral, its constexpr form for static tables.
#ifndef TARN_STRINGREF_H
#define TARN_STRINGREF_H

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tarn {

// Pairs a pointer with a length over bytes that some other object owns, so copies are cheap and a
// view is valid only while that storage lives unchanged. Comparisons go through compareMemory
// after the lengths have been dealt with. Searches give an index or npos, and the trimming
// functions turn that index into a cut made by substr. Slicing clamps its arguments instead of
// failing, while consume_front and consume_back reassign the view itself, which suits step-by-step
// parsing.
template <typename T> class SmallVectorImpl;
class hash_code;

class StringRef {
public:
  static constexpr size_t npos = ~size_t(0);
  using iterator = const char *;
  using const_iterator = const char *;
  using size_type = size_t;
  using value_type = char;

  constexpr StringRef() = default;
  StringRef(std::nullptr_t) = delete;
  // A null pointer gives an empty view. The length stops at the first zero byte, so data with
  // embedded zeros needs the (data, length) constructor.
  constexpr StringRef(const char *str) : ptr(str), len(str ? std::char_traits<char>::length(str) : 0) {}
  constexpr StringRef(const char *data, size_t length) : ptr(data), len(length) {}
  // Viewing a temporary std::string leaves a dangling pointer once the full expression ends.
  StringRef(const std::string &str) : ptr(str.data()), len(str.size()) {}
  constexpr StringRef(std::string_view str) : ptr(str.data()), len(str.size()) {}

  constexpr const char *data() const { return ptr; }
  constexpr size_t size() const { return len; }
  constexpr bool empty() const { return len == 0; }
  constexpr iterator begin() const { return ptr; }
  constexpr iterator end() const { return ptr + len; }
  char front() const { assert(len); return ptr[0]; }
  char back() const { assert(len); return ptr[len - 1]; }
  // Unlike front and back, this has no assertion; the caller must keep i below size().
  constexpr char operator[](size_t i) const { return ptr[i]; }

  std::string str() const { return len ? std::string(ptr, len) : std::string(); }
  operator std::string_view() const { return std::string_view(ptr, len); }

  bool equals(StringRef rhs) const { return len == rhs.len && compareMemory(ptr, rhs.ptr, len) == 0; }
  bool equals_insensitive(StringRef rhs) const;
  // Three-way byte-wise comparison: -1, 0 or 1.
  int compare(StringRef rhs) const {
    // Only the common prefix is compared here, as unsigned bytes, so 0x80 sorts after 'z'.
    if (int r = compareMemory(ptr, rhs.ptr, std::min(len, rhs.len)))
      return r < 0 ? -1 : 1;
    // With an equal prefix the shorter string sorts first: "ab" against "abc" compares two equal
    // bytes, then 2 < 3 gives -1.
    return len == rhs.len ? 0 : (len < rhs.len ? -1 : 1);
  }

  bool starts_with(StringRef prefix) const {
    // The length test must come first, or the comparison could read past the end of this view. An
    // empty prefix matches every string.
    return len >= prefix.len && compareMemory(ptr, prefix.ptr, prefix.len) == 0;
  }
  bool ends_with(StringRef suffix) const {
    return len >= suffix.len && compareMemory(end() - suffix.len, suffix.ptr, suffix.len) == 0;
  }
  bool startswith(StringRef prefix) const { return starts_with(prefix); }
  bool endswith(StringRef suffix) const { return ends_with(suffix); }
  bool contains(StringRef other) const { return find(other) != npos; }
  bool contains(char c) const { return find(c) != npos; }

  size_t find(char c, size_t from = 0) const {
    // Keeps len - from below from wrapping, and also returns early for an empty view, whose
    // pointer may be null.
    if (from >= len)
      return npos;
    const void *at = std::memchr(ptr + from, c, len - from);
    return at ? size_t(static_cast<const char *>(at) - ptr) : npos;
  }
  size_t find(StringRef str, size_t from = 0) const;
  size_t rfind(char c) const {
    // The counter runs one ahead of the index, so the unsigned value stops at 0 instead of
    // wrapping.
    for (size_t i = len; i > 0; --i)
      if (ptr[i - 1] == c)
        return i - 1;
    return npos;
  }
  size_t rfind(StringRef str) const;
  size_t find_first_of(StringRef chars, size_t from = 0) const;
  size_t find_first_of(char c, size_t from = 0) const { return find(c, from); }
  size_t find_first_not_of(StringRef chars, size_t from = 0) const;
  size_t find_first_not_of(char c, size_t from = 0) const;
  size_t find_last_of(StringRef chars, size_t from = npos) const;
  size_t find_last_not_of(StringRef chars, size_t from = npos) const;
  size_t find_last_not_of(char c, size_t from = npos) const;
  size_t count(char c) const { return size_t(std::count(begin(), end(), c)); }

  constexpr StringRef substr(size_t start, size_t n = npos) const {
    // Clamping start first keeps len - start from wrapping. On "hello", substr(3, 10) takes
    // min(10, 2) bytes and gives "lo"; substr(9) gives an empty view at the end.
    start = std::min(start, len);
    return StringRef(ptr + start, std::min(n, len - start));
  }
  // The bytes in [start, end), clamped to the string.
  StringRef slice(size_t start, size_t endPos) const {
    start = std::min(start, len);
    // std::clamp requires its lower bound not to exceed the upper one, which the line above
    // ensures. A reversed range such as slice(4, 2) becomes empty.
    endPos = std::clamp(endPos, start, len);
    return StringRef(ptr + start, endPos - start);
  }
  StringRef take_front(size_t n = 1) const { return substr(0, n); }
  StringRef take_back(size_t n = 1) const { return n >= len ? *this : drop_front(len - n); }
  StringRef drop_front(size_t n = 1) const { return substr(std::min(n, len)); }
  StringRef drop_back(size_t n = 1) const { return substr(0, len - std::min(n, len)); }

  bool consume_front(StringRef prefix) {
    // On a mismatch the view is left untouched. An empty prefix succeeds without consuming
    // anything, so a loop on the result alone would not end.
    if (!starts_with(prefix))
      return false;
    *this = drop_front(prefix.len);
    return true;
  }
  bool consume_back(StringRef suffix) {
    if (!ends_with(suffix))
      return false;
    *this = drop_back(suffix.len);
    return true;
  }

  // When every byte is in `chars` the search gives npos, and the minimum turns that into len,
  // leaving an empty view.
  StringRef ltrim(StringRef chars = " \t\n\v\f\r") const { return drop_front(std::min(len, find_first_not_of(chars))); }
  StringRef rtrim(StringRef chars = " \t\n\v\f\r") const {
    size_t last = find_last_not_of(chars);
    // `last` is an index, so the length is one more: "ab  " has last = 1 and keeps 2 bytes.
    return last == npos ? substr(0, 0) : substr(0, last + 1);
  }
  StringRef trim(StringRef chars = " \t\n\v\f\r") const { return ltrim(chars).rtrim(chars); }
  StringRef ltrim(char c) const { return drop_front(std::min(len, find_first_not_of(c))); }
  StringRef rtrim(char c) const {
    size_t last = find_last_not_of(c);
    return last == npos ? substr(0, 0) : substr(0, last + 1);
  }
  StringRef trim(char c) const { return ltrim(c).rtrim(c); }

  // Splits at the first `separator`: (before, after). Without a separator the
  // whole string is the first part and the second is empty.
  std::pair<StringRef, StringRef> split(char separator) const;
  std::pair<StringRef, StringRef> split(StringRef separator) const;
  std::pair<StringRef, StringRef> rsplit(char separator) const;
  // Splits into pieces at every `separator`, at most `maxSplit` times
  // (-1: no limit). Empty pieces are kept unless `keepEmpty` is false, so
  // "A|" gives ["A", ""] and "" gives [""].
  void split(SmallVectorImpl<StringRef> &pieces, StringRef separator, int maxSplit = -1,
             bool keepEmpty = true) const;
  void split(SmallVectorImpl<StringRef> &pieces, char separator, int maxSplit = -1,
             bool keepEmpty = true) const;

  // Parses the whole string as an integer in `radix` (0: detect 0x, 0o, 0b,
  // leading 0 octal). Returns true on error, as the field expects.
  bool getAsInteger(unsigned radix, unsigned long long &result) const;
  bool getAsInteger(unsigned radix, long long &result) const;
  // Parses at full width, then narrows. For long long and unsigned long long the non-template
  // overloads above are the better match, so the inner calls do not recurse into this template.
  template <typename T> bool getAsInteger(unsigned radix, T &result) const {
    if constexpr (std::is_signed_v<T>) {
      long long v;
      if (getAsInteger(radix, v) || (long long)(T)v != v)
        return true;
      result = T(v);
    } else {
      unsigned long long v;
      // The round trip through T detects values that do not fit: "300" into a uint8_t narrows to
      // 44, which differs from 300, so the call returns true and `result` keeps its old value.
      if (getAsInteger(radix, v) || (unsigned long long)(T)v != v)
        return true;
      result = T(v);
    }
    return false;
  }

  std::string lower() const;
  std::string upper() const;

private:
  // memcmp must not be given a null pointer even for zero bytes, and a default-constructed view
  // holds one.
  static int compareMemory(const char *a, const char *b, size_t n) { return n ? std::memcmp(a, b, n) : 0; }

  const char *ptr = nullptr;
  size_t len = 0;
};

// As free functions these let either operand convert implicitly, so a literal may stand on the
// left.
inline bool operator==(StringRef a, StringRef b) { return a.equals(b); }
inline bool operator!=(StringRef a, StringRef b) { return !a.equals(b); }
inline bool operator<(StringRef a, StringRef b) { return a.compare(b) < 0; }
inline bool operator<=(StringRef a, StringRef b) { return a.compare(b) <= 0; }
inline bool operator>(StringRef a, StringRef b) { return a.compare(b) > 0; }
inline bool operator>=(StringRef a, StringRef b) { return a.compare(b) >= 0; }
inline std::string &operator+=(std::string &buffer, StringRef s) { return buffer.append(s.data(), s.size()); }

hash_code hash_value(StringRef s);

// A StringRef over a string literal, constructible in constant expressions so
// that static keyword tables need no run-time initialisation.
class StringLiteral : public StringRef {
public:
  // N counts the terminating zero: "abc" has N = 4 and length 3. The length comes from the array
  // type, so embedded zeros are kept.
  template <size_t N>
  constexpr StringLiteral(const char (&str)[N]) : StringRef(str, N - 1) {}
};

} // namespace tarn

#endif
