// Bit and alignment arithmetic: bit counts, powers of two, range checks for
// N-bit integers, set-bit iteration and the Align/MaybeAlign pair.
#ifndef TARN_MATHEXTRAS_H
#define TARN_MATHEXTRAS_H

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>

namespace tarn {

template <typename T> constexpr int popcount(T value) {
  static_assert(std::is_unsigned_v<T>, "popcount takes an unsigned integer");
  return std::popcount(value);
}
// Trailing and leading zero bits; the width of T for zero.
template <typename T> constexpr int countr_zero(T value) { return std::countr_zero(value); }
template <typename T> constexpr int countl_zero(T value) { return std::countl_zero(value); }
template <typename T> constexpr int countr_one(T value) { return std::countr_one(value); }
template <typename T> constexpr int countl_one(T value) { return std::countl_one(value); }

constexpr bool isPowerOf2_32(uint32_t value) { return std::has_single_bit(value); }
constexpr bool isPowerOf2_64(uint64_t value) { return std::has_single_bit(value); }
// floor(log2(value)); -1 (as unsigned) for zero.
constexpr unsigned Log2_32(uint32_t value) { return unsigned(31 - std::countl_zero(value)); }
constexpr unsigned Log2_64(uint64_t value) { return unsigned(63 - std::countl_zero(value)); }
constexpr unsigned Log2_32_Ceil(uint32_t value) { return value <= 1 ? 0 : unsigned(32 - std::countl_zero(value - 1)); }
constexpr uint64_t NextPowerOf2(uint64_t value) { return value >= (uint64_t(1) << 63) ? 0 : std::bit_floor(value) << 1; }
constexpr uint64_t PowerOf2Ceil(uint64_t value) { return value <= 1 ? value : std::bit_ceil(value); }

// The smallest multiple of `alignment` (non-zero) that is at least `value`.
constexpr uint64_t alignTo(uint64_t value, uint64_t alignment) {
  assert(alignment != 0 && "alignment must be non-zero");
  return (value + alignment - 1) / alignment * alignment;
}
constexpr uint64_t divideCeil(uint64_t numerator, uint64_t denominator) {
  return (numerator + denominator - 1) / denominator;
}

// Largest and smallest values of an N-bit integer, 1 <= N <= 64.
constexpr uint64_t maxUIntN(unsigned n) {
  assert(n >= 1 && n <= 64 && "width out of range");
  return n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
}
constexpr int64_t minIntN(unsigned n) {
  assert(n >= 1 && n <= 64 && "width out of range");
  return n == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (n - 1));
}
constexpr int64_t maxIntN(unsigned n) {
  assert(n >= 1 && n <= 64 && "width out of range");
  return n == 64 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (n - 1)) - 1;
}
constexpr bool isUIntN(unsigned n, uint64_t value) { return n >= 64 || value <= maxUIntN(n); }
constexpr bool isIntN(unsigned n, int64_t value) { return n >= 64 || (value >= minIntN(n) && value <= maxIntN(n)); }
template <unsigned N> constexpr bool isUInt(uint64_t value) {
  static_assert(N > 0, "isUInt<0> is meaningless");
  return isUIntN(N, value);
}
template <unsigned N> constexpr bool isInt(int64_t value) {
  static_assert(N > 0, "isInt<0> is meaningless");
  return isIntN(N, value);
}

// Signed 64-bit sum, difference and product, or nothing when the exact
// result does not fit (where the plain operators would be undefined).
constexpr std::optional<int64_t> checkedAdd(int64_t lhs, int64_t rhs) {
  int64_t result = 0;
  if (__builtin_add_overflow(lhs, rhs, &result))
    return std::nullopt;
  return result;
}
constexpr std::optional<int64_t> checkedSub(int64_t lhs, int64_t rhs) {
  int64_t result = 0;
  if (__builtin_sub_overflow(lhs, rhs, &result))
    return std::nullopt;
  return result;
}
constexpr std::optional<int64_t> checkedMul(int64_t lhs, int64_t rhs) {
  int64_t result = 0;
  if (__builtin_mul_overflow(lhs, rhs, &result))
    return std::nullopt;
  return result;
}

// The positions of the set bits of a mask, lowest first:
//   for (unsigned bit : setBits(mask)) ...
class SetBitRange {
public:
  class iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = unsigned;
    using difference_type = ptrdiff_t;
    using pointer = const unsigned *;
    using reference = unsigned;

    iterator() = default;
    explicit iterator(uint64_t remaining) : remaining(remaining) {}
    unsigned operator*() const { return unsigned(std::countr_zero(remaining)); }
    iterator &operator++() {
      remaining &= remaining - 1;
      return *this;
    }
    iterator operator++(int) {
      iterator copy = *this;
      ++*this;
      return copy;
    }
    friend bool operator==(iterator a, iterator b) { return a.remaining == b.remaining; }
    friend bool operator!=(iterator a, iterator b) { return a.remaining != b.remaining; }

  private:
    uint64_t remaining = 0;
  };

  explicit constexpr SetBitRange(uint64_t mask) : mask(mask) {}
  iterator begin() const { return iterator(mask); }
  iterator end() const { return iterator(0); }

private:
  uint64_t mask;
};
inline SetBitRange setBits(uint64_t mask) { return SetBitRange(mask); }

// An alignment in bytes: a power of two, at least 1.
class Align {
public:
  constexpr Align() = default;
  explicit constexpr Align(uint64_t value) : shift(uint8_t(std::countr_zero(value))) {
    assert(value != 0 && isPowerOf2_64(value) && "alignment must be a power of two");
  }
  constexpr uint64_t value() const { return uint64_t(1) << shift; }
  constexpr unsigned log2() const { return shift; }

  friend constexpr bool operator==(Align a, Align b) { return a.shift == b.shift; }
  friend constexpr bool operator!=(Align a, Align b) { return a.shift != b.shift; }
  friend constexpr bool operator<(Align a, Align b) { return a.shift < b.shift; }
  friend constexpr bool operator<=(Align a, Align b) { return a.shift <= b.shift; }
  friend constexpr bool operator>(Align a, Align b) { return a.shift > b.shift; }
  friend constexpr bool operator>=(Align a, Align b) { return a.shift >= b.shift; }

private:
  uint8_t shift = 0;
};

constexpr unsigned Log2(Align alignment) { return alignment.log2(); }
constexpr uint64_t alignTo(uint64_t value, Align alignment) {
  uint64_t mask = alignment.value() - 1;
  return (value + mask) & ~mask;
}
constexpr bool isAligned(Align alignment, uint64_t value) { return (value & (alignment.value() - 1)) == 0; }

// An alignment that may be absent. Built from an integer, 0 means absent.
class MaybeAlign : public std::optional<Align> {
public:
  constexpr MaybeAlign() = default;
  constexpr MaybeAlign(std::nullopt_t) {}
  constexpr MaybeAlign(Align alignment) : std::optional<Align>(alignment) {}
  explicit constexpr MaybeAlign(uint64_t value) {
    if (value != 0)
      emplace(value);
  }
  // The alignment, or 1 when absent.
  constexpr Align valueOrOne() const { return has_value() ? **this : Align(); }

  // Spelled out: the comparisons inherited from std::optional are ambiguous
  // between two MaybeAligns.
  friend constexpr bool operator==(const MaybeAlign &a, const MaybeAlign &b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend constexpr bool operator!=(const MaybeAlign &a, const MaybeAlign &b) { return !(a == b); }
  friend constexpr bool operator==(const MaybeAlign &a, Align b) { return a.has_value() && *a == b; }
  friend constexpr bool operator!=(const MaybeAlign &a, Align b) { return !(a == b); }
};

} // namespace tarn

#endif
