// ArrayRef and MutableArrayRef: non-owning views of contiguous elements.
#ifndef TARN_ARRAYREF_H
#define TARN_ARRAYREF_H

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <type_traits>
#include <vector>

namespace tarn {

// Passes a run of contiguous elements around as a pointer and a length, so one parameter type
// accepts a vector, a std::array, a C array, a braced list or a single element. The views own
// nothing: whoever makes one must keep the storage alive and in place while the view is used. The
// mutable view derives from the read-only one, adds no state of its own and casts const away on
// access, which is legitimate because its constructors take only non-const sources. Bounds are
// checked by assert alone.
template <typename T> class SmallVectorImpl;

template <typename T> class ArrayRef {
public:
  using value_type = T;
  using iterator = const T *;
  using const_iterator = const T *;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using size_type = size_t;

  constexpr ArrayRef() = default;
  constexpr ArrayRef(std::nullopt_t) {}
  // Keeps the address of `one`, so a view of a temporary dangles once the full expression ends.
  constexpr ArrayRef(const T &one) : ptr(&one), len(1) {}
  constexpr ArrayRef(const T *data, size_t length) : ptr(data), len(length) {}
  // Both pointers must belong to one array with begin <= end; a reversed pair would turn a
  // negative distance into a huge length.
  constexpr ArrayRef(const T *begin, const T *end) : ptr(begin), len(size_t(end - begin)) {}
  // If the vector reallocates later, the view still points at the old storage.
  template <typename A> ArrayRef(const std::vector<T, A> &v) : ptr(v.data()), len(v.size()) {}
  template <size_t N> constexpr ArrayRef(const std::array<T, N> &a) : ptr(a.data()), len(N) {}
  template <size_t N> constexpr ArrayRef(const T (&a)[N]) : ptr(a), len(N) {}
  // Views the list's array, which lives to the end of the full expression
  // that made the list: fine for arguments, wrong for stored views.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
  // An empty list gives the same null pointer and zero length as a default-constructed view.
  constexpr ArrayRef(const std::initializer_list<T> &list)
      : ptr(list.begin() == list.end() ? nullptr : list.begin()), len(list.size()) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  ArrayRef(const SmallVectorImpl<T> &v);
  // An ArrayRef<U*> views as ArrayRef<const U*>.
  template <typename U, std::enable_if_t<std::is_convertible_v<U *const *, T const *>> * = nullptr>
  ArrayRef(const ArrayRef<U *> &other) : ptr(other.data()), len(other.size()) {}

  constexpr const T *data() const { return ptr; }
  constexpr size_t size() const { return len; }
  constexpr bool empty() const { return len == 0; }
  constexpr iterator begin() const { return ptr; }
  constexpr iterator end() const { return ptr + len; }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }
  const T &front() const { assert(len); return ptr[0]; }
  const T &back() const { assert(len); return ptr[len - 1]; }
  const T &operator[](size_t i) const { assert(i < len && "index out of range"); return ptr[i]; }

  // With len 5, slice(1, 3) views elements 1 to 3; slice(5, 0) is valid and empty.
  ArrayRef slice(size_t start, size_t n) const { assert(start + n <= len); return ArrayRef(ptr + start, n); }
  ArrayRef slice(size_t start) const { assert(start <= len); return ArrayRef(ptr + start, len - start); }
  // The clamp makes dropping too many yield an empty view instead of an assertion: with len 5,
  // drop_front(7) becomes slice(5).
  ArrayRef drop_front(size_t n = 1) const { return slice(std::min(n, len)); }
  ArrayRef drop_back(size_t n = 1) const { return slice(0, len - std::min(n, len)); }
  ArrayRef take_front(size_t n = 1) const { return slice(0, std::min(n, len)); }
  // Testing n >= len first keeps the unsigned len - n from wrapping. With len 5, take_back(2)
  // becomes drop_front(3), leaving elements 3 and 4.
  ArrayRef take_back(size_t n = 1) const { return n >= len ? *this : drop_front(len - n); }

  // The lengths must match before std::equal runs, because it reads as many elements from rhs as
  // this view holds.
  bool equals(ArrayRef rhs) const { return len == rhs.len && std::equal(begin(), end(), rhs.begin()); }
  std::vector<T> vec() const { return std::vector<T>(begin(), end()); }
  // Implicit, yet it allocates and copies every element.
  operator std::vector<T>() const { return vec(); }

private:
  const T *ptr = nullptr;
  size_t len = 0;
};

// Converts to its base as a read-only view of the same elements. take_back is not redeclared here,
// so it comes from the base and returns a plain ArrayRef.
template <typename T> class MutableArrayRef : public ArrayRef<T> {
public:
  using iterator = T *;
  using reverse_iterator = std::reverse_iterator<iterator>;

  constexpr MutableArrayRef() = default;
  constexpr MutableArrayRef(std::nullopt_t) {}
  constexpr MutableArrayRef(T &one) : ArrayRef<T>(one) {}
  constexpr MutableArrayRef(T *data, size_t length) : ArrayRef<T>(data, length) {}
  constexpr MutableArrayRef(T *begin, T *end) : ArrayRef<T>(begin, end) {}
  // The non-const reference keeps const vectors and temporaries from binding.
  template <typename A> MutableArrayRef(std::vector<T, A> &v) : ArrayRef<T>(v) {}
  template <size_t N> constexpr MutableArrayRef(std::array<T, N> &a) : ArrayRef<T>(a) {}
  template <size_t N> constexpr MutableArrayRef(T (&a)[N]) : ArrayRef<T>(a) {}
  MutableArrayRef(SmallVectorImpl<T> &v);

  // Constness is shallow: a const MutableArrayRef still hands out writable elements, as it fixes
  // the view and not what it points to.
  T *data() const { return const_cast<T *>(ArrayRef<T>::data()); }
  iterator begin() const { return data(); }
  iterator end() const { return data() + this->size(); }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }
  T &front() const { assert(!this->empty()); return data()[0]; }
  T &back() const { assert(!this->empty()); return data()[this->size() - 1]; }
  T &operator[](size_t i) const { assert(i < this->size() && "index out of range"); return data()[i]; }

  MutableArrayRef slice(size_t start, size_t n) const { assert(start + n <= this->size()); return MutableArrayRef(data() + start, n); }
  MutableArrayRef slice(size_t start) const { return slice(start, this->size() - start); }
  MutableArrayRef drop_front(size_t n = 1) const { return slice(std::min(n, this->size())); }
  MutableArrayRef drop_back(size_t n = 1) const { return slice(0, this->size() - std::min(n, this->size())); }
  MutableArrayRef take_front(size_t n = 1) const { return slice(0, std::min(n, this->size())); }
};

template <typename T> inline bool operator==(ArrayRef<T> a, ArrayRef<T> b) { return a.equals(b); }
template <typename T> inline bool operator!=(ArrayRef<T> a, ArrayRef<T> b) { return !a.equals(b); }
// Template deduction ignores implicit conversions, so a SmallVectorImpl operand needs its own
// overload that wraps it in a view.
template <typename T> inline bool operator==(const SmallVectorImpl<T> &a, ArrayRef<T> b) { return ArrayRef<T>(a).equals(b); }

template <typename T> ArrayRef<T> makeArrayRef(const T *data, size_t n) { return ArrayRef<T>(data, n); }

} // namespace tarn

#endif
