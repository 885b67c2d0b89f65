// DenseMapInfo<T>: what the dense hash containers need to know of a key type:
// two reserved values that are never stored (the empty and the tombstone
// key), a hash and an equality. Provided here for integers, enums, pointers,
// StringRef, pairs and optionals; other layers specialise it for their own
// handles, either for one type or, through the second parameter, for a
// family (`DenseMapInfo<T, std::enable_if_t<...>>`).
#ifndef TARN_DENSEMAPINFO_H
#define TARN_DENSEMAPINFO_H

#include "tarn/Hashing.h"
#include "tarn/StringRef.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace tarn {

template <typename T, typename Enable = void> struct DenseMapInfo;

namespace detail {
inline unsigned combineHashValue(unsigned a, unsigned b) { return unsigned(hashing::combine(a, b)); }
} // namespace detail

// Pointers: two addresses no allocation can return (the top pages).
template <typename T> struct DenseMapInfo<T *> {
  static constexpr unsigned log2MaxAlign = 12;
  static T *getEmptyKey() { return reinterpret_cast<T *>(~uintptr_t(0) << log2MaxAlign); }
  static T *getTombstoneKey() { return reinterpret_cast<T *>(~uintptr_t(1) << log2MaxAlign); }
  static unsigned getHashValue(const T *ptr) { return unsigned(hashing::mix(uint64_t(uintptr_t(ptr)))); }
  static bool isEqual(const T *a, const T *b) { return a == b; }
};

// Integers other than bool: the two largest values of the type (the largest
// and smallest for signed types) are reserved.
template <typename T>
struct DenseMapInfo<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr T getEmptyKey() { return std::numeric_limits<T>::max(); }
  static constexpr T getTombstoneKey() {
    return std::is_signed_v<T> ? std::numeric_limits<T>::min() : T(std::numeric_limits<T>::max() - 1);
  }
  static unsigned getHashValue(T value) { return unsigned(hashing::mix(uint64_t(value))); }
  static bool isEqual(T a, T b) { return a == b; }
};

// Enumerations, through their underlying integer type.
template <typename T> struct DenseMapInfo<T, std::enable_if_t<std::is_enum_v<T>>> {
  using Underlying = std::underlying_type_t<T>;
  using Info = DenseMapInfo<Underlying>;
  static constexpr T getEmptyKey() { return T(Info::getEmptyKey()); }
  static constexpr T getTombstoneKey() { return T(Info::getTombstoneKey()); }
  static unsigned getHashValue(T value) { return Info::getHashValue(Underlying(value)); }
  static bool isEqual(T a, T b) { return a == b; }
};

// StringRef: the reserved keys are empty strings at impossible addresses;
// they compare by address, every other key by content.
template <> struct DenseMapInfo<StringRef> {
  static StringRef getEmptyKey() { return StringRef(reinterpret_cast<const char *>(~uintptr_t(0)), 0); }
  static StringRef getTombstoneKey() { return StringRef(reinterpret_cast<const char *>(~uintptr_t(1)), 0); }
  static unsigned getHashValue(StringRef value) { return unsigned(size_t(hash_value(value))); }
  static bool isEqual(StringRef a, StringRef b) {
    if (isReserved(a) || isReserved(b))
      return a.data() == b.data();
    return a == b;
  }

private:
  static bool isReserved(StringRef s) {
    return s.data() == getEmptyKey().data() || s.data() == getTombstoneKey().data();
  }
};

template <typename A, typename B> struct DenseMapInfo<std::pair<A, B>> {
  using Pair = std::pair<A, B>;
  using InfoA = DenseMapInfo<A>;
  using InfoB = DenseMapInfo<B>;
  static Pair getEmptyKey() { return Pair(InfoA::getEmptyKey(), InfoB::getEmptyKey()); }
  static Pair getTombstoneKey() { return Pair(InfoA::getTombstoneKey(), InfoB::getTombstoneKey()); }
  static unsigned getHashValue(const Pair &p) {
    return detail::combineHashValue(InfoA::getHashValue(p.first), InfoB::getHashValue(p.second));
  }
  static bool isEqual(const Pair &a, const Pair &b) {
    return InfoA::isEqual(a.first, b.first) && InfoB::isEqual(a.second, b.second);
  }
};

// Optionals: the reserved keys hold the inner type's reserved keys, so an
// absent value is an ordinary key.
template <typename T> struct DenseMapInfo<std::optional<T>> {
  using Optional = std::optional<T>;
  using Info = DenseMapInfo<T>;
  static Optional getEmptyKey() { return Optional(Info::getEmptyKey()); }
  static Optional getTombstoneKey() { return Optional(Info::getTombstoneKey()); }
  static unsigned getHashValue(const Optional &value) {
    return value ? detail::combineHashValue(1, Info::getHashValue(*value)) : 0x9e3779b9U;
  }
  static bool isEqual(const Optional &a, const Optional &b) {
    if (a.has_value() != b.has_value())
      return false;
    return !a.has_value() || Info::isEqual(*a, *b);
  }
};

} // namespace tarn

#endif
