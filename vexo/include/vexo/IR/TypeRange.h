// TypeRange and ValueRange: cheap views over types and values wherever they
// are stored (arrays, operands, results), so APIs take any of them without
// copying.
#ifndef VEXO_IR_TYPERANGE_H
#define VEXO_IR_TYPERANGE_H

#include "vexo/IR/Types.h"
#include "vexo/IR/Value.h"

#include "tarn/ArrayRef.h"
#include "tarn/SmallVector.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>

namespace vexo {
// Two non-owning views, one of values and one of types, read their elements through a base
// pointer, a count and a storage kind. Indexing switches on the kind and returns the element by
// value, and the iterators do nothing more than call that indexing. A value range turns into a
// type range by copying these fields, after which each type is fetched from its value on access.
// The underlying storage is not copied, so it must stay alive and in place while a view of it is
// used.
class OperandRange;
class ResultRange;
class ValueRange;

namespace detail {
// A random-access iterator over an indexed range.
template <typename RangeT, typename ElementT> class IndexedIterator {
public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = ElementT;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = ElementT;

  IndexedIterator() = default;
  // Keeps the address of the range object itself, not of its storage, so that object must stay
  // alive and in place while its iterators are in use.
  IndexedIterator(const RangeT *initRange, size_t initIndex) : range(initRange), index(initIndex) {}
  // Returns by value because a type read through an operand or result has no stored `Type` object
  // in the range to refer to.
  ElementT operator*() const { return (*range)[index]; }
  ElementT operator[](difference_type n) const { return (*range)[index + n]; }
  IndexedIterator &operator++() { ++index; return *this; }
  IndexedIterator operator++(int) { IndexedIterator c = *this; ++index; return c; }
  IndexedIterator &operator--() { --index; return *this; }
  IndexedIterator operator--(int) { IndexedIterator c = *this; --index; return c; }
  // A negative `n` works too: it converts to size_t and the sum wraps around, so index 5 with `n`
  // = -2 becomes 3.
  IndexedIterator &operator+=(difference_type n) { index += n; return *this; }
  IndexedIterator &operator-=(difference_type n) { index -= n; return *this; }
  IndexedIterator operator+(difference_type n) const { return IndexedIterator(range, index + n); }
  IndexedIterator operator-(difference_type n) const { return IndexedIterator(range, index - n); }
  difference_type operator-(const IndexedIterator &rhs) const { return difference_type(index) - difference_type(rhs.index); }
  // Compares positions only, so both iterators must come from the same range; index 2 of two
  // different ranges would compare equal.
  bool operator==(const IndexedIterator &rhs) const { return index == rhs.index; }
  bool operator!=(const IndexedIterator &rhs) const { return index != rhs.index; }
  bool operator<(const IndexedIterator &rhs) const { return index < rhs.index; }
  size_t getIndex() const { return index; }

private:
  const RangeT *range = nullptr;
  size_t index = 0;
};
} // namespace detail

// Where the elements of a TypeRange or ValueRange live.
enum class RangeStorageKind : uint8_t { Types, Values, Operands, Results };

class ValueRange {
public:
  using iterator = detail::IndexedIterator<ValueRange, Value>;
  using value_type = Value;

  ValueRange() = default;
  // Views one object as a range of length 1. Only its address is kept, so a range over a temporary
  // is valid until the end of the full expression: fine as a call argument, not for a stored
  // range.
  ValueRange(const Value &value) : base(&value), count(1), kind(RangeStorageKind::Values) {}
  ValueRange(tarn::ArrayRef<Value> values) : base(values.data()), count(values.size()), kind(RangeStorageKind::Values) {}
  ValueRange(std::initializer_list<Value> values)
      : base(values.begin()), count(values.size()), kind(RangeStorageKind::Values) {}
  template <unsigned N>
  ValueRange(const tarn::SmallVector<Value, N> &values) : ValueRange(tarn::ArrayRef<Value>(values)) {}
  ValueRange(const tarn::SmallVectorImpl<Value> &values) : ValueRange(tarn::ArrayRef<Value>(values)) {}
  // Takes arrays of classes derived from Value; `Value` itself is left to the plain ArrayRef
  // constructor above.
  template <typename ValueT, typename = std::enable_if_t<std::is_base_of_v<Value, ValueT> && !std::is_same_v<Value, ValueT>>>
  ValueRange(tarn::ArrayRef<ValueT> values)
      : base(values.data()), count(values.size()), kind(RangeStorageKind::Values) {
    // Indexing steps through `base` as a `const Value *`, so a derived class with extra fields
    // would put the elements after the first at wrong addresses.
    static_assert(sizeof(ValueT) == sizeof(Value));
  }
  ValueRange(OperandRange operands);
  ValueRange(ResultRange results);
  ValueRange(const OpOperand *operands, size_t initCount)
      : base(operands), count(initCount), kind(RangeStorageKind::Operands) {}
  // Results `offset` to `offset + count - 1` of the op whose result 0 is
  // `firstResult`.
  ValueRange(const detail::OpResultImpl *firstResult, size_t initCount, size_t initOffset = 0)
      : base(firstResult), count(initCount), kind(RangeStorageKind::Results), offset(uint32_t(initOffset)) {}

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Value operator[](size_t i) const;
  Value front() const { return (*this)[0]; }
  // The range must not be empty: with a count of 0, `count - 1` wraps to the largest size_t.
  Value back() const { return (*this)[count - 1]; }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count); }
  // Bounds are not checked: `start + length` must not exceed `size()`.
  ValueRange slice(size_t start, size_t length) const;
  // `n` must be at most `size()`, or the unsigned subtraction wraps. For 5 elements,
  // `drop_front(2)` is `slice(2, 3)` and `drop_back(2)` is `slice(0, 3)`.
  ValueRange drop_front(size_t n = 1) const { return slice(n, count - n); }
  ValueRange take_front(size_t n = 1) const { return slice(0, n); }
  ValueRange drop_back(size_t n = 1) const { return slice(0, count - n); }
  // The `class` keyword declares TypeRange at this point; its definition comes later, so the body
  // of this method has to follow that definition.
  class TypeRange getTypes() const;
  RangeStorageKind getKind() const { return kind; }
  const void *getBase() const { return base; }
  // For results, the number of the first one (`base` is result 0).
  uint32_t getOffset() const { return offset; }

private:
  // What this points to depends on `kind`, so it may be cast only after `kind` has been checked.
  const void *base = nullptr;
  size_t count = 0;
  RangeStorageKind kind = RangeStorageKind::Values;
  // Stays 0 for arrays of values or operands, where slicing moves `base` instead.
  uint32_t offset = 0;
};

class TypeRange {
public:
  using iterator = detail::IndexedIterator<TypeRange, Type>;
  using value_type = Type;

  TypeRange() = default;
  TypeRange(const Type &type) : base(&type), count(1), kind(RangeStorageKind::Types) {}
  TypeRange(tarn::ArrayRef<Type> types) : base(types.data()), count(types.size()), kind(RangeStorageKind::Types) {}
  TypeRange(std::initializer_list<Type> types)
      : base(types.begin()), count(types.size()), kind(RangeStorageKind::Types) {}
  template <unsigned N> TypeRange(const tarn::SmallVector<Type, N> &types) : TypeRange(tarn::ArrayRef<Type>(types)) {}
  TypeRange(const tarn::SmallVectorImpl<Type> &types) : TypeRange(tarn::ArrayRef<Type>(types)) {}
  template <typename TypeT, typename = std::enable_if_t<std::is_base_of_v<Type, TypeT> && !std::is_same_v<Type, TypeT>>>
  TypeRange(tarn::ArrayRef<TypeT> types) : base(types.data()), count(types.size()), kind(RangeStorageKind::Types) {
    static_assert(sizeof(TypeT) == sizeof(Type));
  }
  // Refers to the same storage as `values` but not to the ValueRange object, which may go away
  // afterwards.
  TypeRange(ValueRange values)
      : base(values.getBase()), count(values.size()), kind(values.getKind()), offset(values.getOffset()) {}
  TypeRange(OperandRange operands);
  TypeRange(ResultRange results);
  // Needed for implicit conversion, since going from ArrayRef to ValueRange to TypeRange would
  // take two user-defined conversions.
  TypeRange(tarn::ArrayRef<Value> values) : TypeRange(ValueRange(values)) {}

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Type operator[](size_t i) const;
  Type front() const { return (*this)[0]; }
  Type back() const { return (*this)[count - 1]; }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count); }
  TypeRange slice(size_t start, size_t length) const;
  TypeRange drop_front(size_t n = 1) const { return slice(n, count - n); }
  TypeRange take_front(size_t n = 1) const { return slice(0, n); }

  bool operator==(const TypeRange &rhs) const;
  bool operator!=(const TypeRange &rhs) const { return !(*this == rhs); }
  // Hashes the types rather than the base or kind, so ranges that are equal under `operator==`
  // hash alike even over different storage.
  friend tarn::hash_code hash_value(const TypeRange &range) {
    return tarn::hash_combine_range(range.begin(), range.end());
  }

private:
  const void *base = nullptr;
  size_t count = 0;
  RangeStorageKind kind = RangeStorageKind::Types;
  uint32_t offset = 0; // as in ValueRange
};

inline bool operator==(tarn::ArrayRef<Type> lhs, const TypeRange &rhs) { return TypeRange(lhs) == rhs; }

inline Value ValueRange::operator[](size_t i) const {
  switch (kind) {
  case RangeStorageKind::Values:
    return static_cast<const Value *>(base)[i];
  case RangeStorageKind::Operands:
    return static_cast<const OpOperand *>(base)[i].get();
  case RangeStorageKind::Results:
    // Results are reached through `getAt` from result 0, not by indexing an array: with an offset
    // of 2, element 1 is result 3.
    return Value(detail::OpResultImpl::getAt(static_cast<const detail::OpResultImpl *>(base), offset + i));
  case RangeStorageKind::Types:
    break;
  }
  return Value();
}
inline ValueRange ValueRange::slice(size_t start, size_t length) const {
  switch (kind) {
  case RangeStorageKind::Values:
    return ValueRange(tarn::ArrayRef<Value>(static_cast<const Value *>(base) + start, length));
  case RangeStorageKind::Operands:
    return ValueRange(static_cast<const OpOperand *>(base) + start, length);
  case RangeStorageKind::Results:
    // `base` stays at result 0 and only the offset grows: slicing from 2 in a range with offset 1
    // gives offset 3.
    return ValueRange(static_cast<const detail::OpResultImpl *>(base), length, offset + start);
  case RangeStorageKind::Types:
    break;
  }
  return ValueRange();
}
inline TypeRange ValueRange::getTypes() const { return TypeRange(*this); }

inline Type TypeRange::operator[](size_t i) const {
  switch (kind) {
  case RangeStorageKind::Types:
    return static_cast<const Type *>(base)[i];
  case RangeStorageKind::Values:
    return static_cast<const Value *>(base)[i].getType();
  case RangeStorageKind::Operands:
    return static_cast<const OpOperand *>(base)[i].get().getType();
  case RangeStorageKind::Results:
    return detail::OpResultImpl::getAt(static_cast<const detail::OpResultImpl *>(base), offset + i)->getType();
  }
  return Type();
}
inline TypeRange TypeRange::slice(size_t start, size_t length) const {
  // The copy carries over the kind, so a slice of a value-backed range still reads its types from
  // the values.
  TypeRange result = *this;
  switch (kind) {
  case RangeStorageKind::Types:
    result.base = static_cast<const Type *>(base) + start;
    break;
  case RangeStorageKind::Values:
    result.base = static_cast<const Value *>(base) + start;
    break;
  case RangeStorageKind::Operands:
    result.base = static_cast<const OpOperand *>(base) + start;
    break;
  case RangeStorageKind::Results:
    result.offset = uint32_t(offset + start);
    break;
  }
  result.count = length;
  return result;
}
// Ranges of different kinds can be equal, such as an operand range and an array of the same types
// in the same order. Two empty ranges are equal whatever their kinds.
inline bool TypeRange::operator==(const TypeRange &rhs) const {
  if (count != rhs.count)
    return false;
  for (size_t i = 0; i < count; ++i)
    if ((*this)[i] != rhs[i])
      return false;
  return true;
}

} // namespace vexo

#endif
