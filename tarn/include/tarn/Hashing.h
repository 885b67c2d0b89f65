// hash_code and the hash_value/hash_combine protocol. A class makes itself
// hashable by declaring `hash_value(const T&)` in its namespace; lookup by
// argument finds it.
#ifndef TARN_HASHING_H
#define TARN_HASHING_H

#include "tarn/ArrayRef.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace tarn {

class hash_code {
public:
  hash_code() = default;
  hash_code(size_t initValue) : value(initValue) {}
  operator size_t() const { return value; }
  friend bool operator==(hash_code a, hash_code b) { return a.value == b.value; }
  friend bool operator!=(hash_code a, hash_code b) { return a.value != b.value; }
  friend size_t hash_value(hash_code code) { return code.value; }

private:
  size_t value = 0;
};

namespace hashing {
// Mixes 64 bits well (the finaliser of a well-known 64-bit mixer).
inline uint64_t mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}
inline uint64_t combine(uint64_t seed, uint64_t value) {
  return mix(seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)));
}
// Hashes a byte string.
uint64_t hashBytes(const void *data, size_t size);
} // namespace hashing

template <typename T>
std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, hash_code> hash_value(T value) {
  return hash_code(hashing::mix(uint64_t(value)));
}
template <typename T> hash_code hash_value(const T *ptr) {
  return hash_code(hashing::mix(uint64_t(reinterpret_cast<uintptr_t>(ptr))));
}
inline hash_code hash_value(const std::string &s) { return hash_code(hashing::hashBytes(s.data(), s.size())); }
template <typename T> hash_code hash_value(const std::optional<T> &v);
template <typename A, typename B> hash_code hash_value(const std::pair<A, B> &p);

namespace detail {
template <typename T> uint64_t hashOne(const T &value) {
  using tarn::hash_value;
  return uint64_t(size_t(hash_value(value)));
}
} // namespace detail

template <typename... Ts> hash_code hash_combine(const Ts &...values) {
  uint64_t seed = 0x84222325cbf29ce4ULL;
  ((seed = hashing::combine(seed, detail::hashOne(values))), ...);
  return hash_code(seed);
}

template <typename It> hash_code hash_combine_range(It first, It last) {
  uint64_t seed = 0x84222325cbf29ce4ULL;
  size_t count = 0;
  for (; first != last; ++first, ++count)
    seed = hashing::combine(seed, detail::hashOne(*first));
  return hash_code(hashing::combine(seed, count));
}
template <typename Range> hash_code hash_combine_range(const Range &range) {
  return hash_combine_range(std::begin(range), std::end(range));
}

template <typename T> hash_code hash_value(const std::optional<T> &v) {
  return v ? hash_combine(true, *v) : hash_value(false);
}
template <typename A, typename B> hash_code hash_value(const std::pair<A, B> &p) {
  return hash_combine(p.first, p.second);
}

// The XXH3 64-bit hash, exactly as the public reference algorithm computes
// it with seed 0.
uint64_t xxh3_64bits(const uint8_t *data, size_t size);
inline uint64_t xxh3_64bits(ArrayRef<uint8_t> bytes) { return xxh3_64bits(bytes.data(), bytes.size()); }
// Any contiguous byte container or string.
template <typename Bytes> uint64_t xxh3_64bits(const Bytes &bytes) {
  return xxh3_64bits(reinterpret_cast<const uint8_t *>(std::data(bytes)), std::size(bytes));
}

} // namespace tarn

#endif
