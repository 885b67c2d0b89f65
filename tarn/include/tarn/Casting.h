// isa, cast and dyn_cast over classes that answer `static bool classof(...)`.
// Handles that are values (types, attributes, op views) cast by value;
// pointers cast to pointers.
#ifndef TARN_CASTING_H
#define TARN_CASTING_H

#include <cassert>
#include <type_traits>

namespace tarn {

namespace detail {
// Tests which class a value handle or pointer belongs to and converts it, asking the target's
// static classof unless the static types already settle the answer. isa applies that test to one
// or more targets, cast asserts it and then converts, and dyn_cast returns an empty result when it
// fails. The pointer forms of isa and cast expect a non-null argument, while dyn_cast and the
// null-tolerant variants check for null before classof is reached.
template <typename To, typename From> inline bool isaImpl(const From &value) {
  if constexpr (std::is_base_of_v<To, From>)
    return true;
  else
    return To::classof(value);
}
template <typename To, typename From> inline bool isaImpl(From *value) {
  // Holds for the same class and for upcasts; classof is then not even instantiated, so To need
  // not have one.
  if constexpr (std::is_base_of_v<To, From>)
    return true;
  else
    return To::classof(value);
}
} // namespace detail

template <typename... To, typename From> inline bool isa(const From &value) {
  // The fold stops at the first match: isa<A, B>(v) asks B only if A says no.
  return (detail::isaImpl<To>(value) || ...);
}
template <typename... To, typename From> inline bool isa(From *value) {
  assert(value && "isa<> used on a null pointer");
  return (detail::isaImpl<To>(value) || ...);
}
template <typename... To, typename From> inline bool isa(const From *value) {
  assert(value && "isa<> used on a null pointer");
  // Dropping const lets a classof that takes a non-const pointer answer for const objects too.
  return (detail::isaImpl<To>(const_cast<From *>(value)) || ...);
}

namespace detail {
// A pointer casts to a pointer within its class hierarchy, and to a value
// view (an op class over Operation*, say) otherwise.
template <typename To, typename From>
inline constexpr bool castsToPointer = std::is_base_of_v<From, To> || std::is_base_of_v<To, From>;
// From a const Base *, a Derived target gives const Derived *; a target unrelated to the pointee
// gives To by value.
template <typename To, typename From>
using PointerCastResult =
    std::conditional_t<castsToPointer<To, From>, std::conditional_t<std::is_const_v<From>, const To *, To *>, To>;
} // namespace detail

template <typename To, typename From> inline To cast(const From &value) {
  assert(isa<To>(value) && "cast<Ty>() argument of incompatible type");
  // A constructor taking From wins; castFrom is needed only by targets without one.
  if constexpr (std::is_constructible_v<To, const From &>)
    return To(value);
  else
    return To::castFrom(value);
}
template <typename To, typename From> inline detail::PointerCastResult<To, From> cast(From *value) {
  assert(isa<To>(value) && "cast<Ty>() argument of incompatible type");
  // static_cast checks nothing at run time, so the assert above is the only guard and disappears
  // under NDEBUG.
  if constexpr (detail::castsToPointer<To, From>)
    return static_cast<detail::PointerCastResult<To, From>>(value);
  else
    return To(value);
}

// Value handles convert to bool; a null handle or pointer never matches.
template <typename To, typename From> inline To dyn_cast(const From &value) {
  // To must be default-constructible, and callers have to read that default as "no match".
  if (!value || !detail::isaImpl<To>(value))
    return To();
  return cast<To>(value);
}
template <typename To, typename From> inline detail::PointerCastResult<To, From> dyn_cast(From *value) {
  // The empty result is nullptr for pointer casts and a default-constructed To for value views.
  if (!value || !detail::isaImpl<To>(value))
    return detail::PointerCastResult<To, From>();
  return cast<To>(value);
}

template <typename... To, typename From> inline bool isa_and_nonnull(const From &value) {
  return value && isa<To...>(value);
}
template <typename... To, typename From> inline bool isa_and_nonnull(From *value) {
  return value && isa<To...>(value);
}
template <typename... To, typename From> inline bool isa_and_present(const From &value) {
  return isa_and_nonnull<To...>(value);
}
// dyn_cast already accepts null, so this and the three forms below merely forward to it.
template <typename To, typename From> inline auto dyn_cast_or_null(const From &value) { return dyn_cast<To>(value); }
template <typename To, typename From> inline auto dyn_cast_or_null(From *value) { return dyn_cast<To>(value); }
template <typename To, typename From> inline auto dyn_cast_if_present(const From &value) { return dyn_cast<To>(value); }
template <typename To, typename From> inline auto dyn_cast_if_present(From *value) { return dyn_cast<To>(value); }
// Only null is tolerated: a non-null value of the wrong class still trips the assertion in cast,
// where dyn_cast would return an empty result.
template <typename To, typename From> inline auto cast_or_null(const From &value) { return value ? cast<To>(value) : To(); }
template <typename To, typename From> inline auto cast_or_null(From *value) {
  return value ? cast<To>(value) : detail::PointerCastResult<To, From>();
}

} // namespace tarn

#endif
