// The builtin attributes and their printed full forms:
//   IntegerAttr  `42 : i32`, `-1 : i8` (signless prints signed), `255 : ui8`,
//                `7 : i64`; an i1 prints `true`/`false` and is the BoolAttr
//   FloatAttr    `1.5 : f16`, `-0.0 : f32`; NaN and infinities as bit
//                patterns `0x7FC00000 : f32`; uniqued bitwise
//   StringAttr   `"x"` (escapes \" \\ \n \t \XX); interned; type none
//   ArrayAttr    `[1 : i32, 2 : i32]`, `[]`
//   DictionaryAttr `{a, foo = 3 : i32}`; sorted, unique keys
//   UnitAttr     `unit` (a bare name inside a dictionary)
//   SymbolRefAttr `@a::@b`, `@f`, `@"x y"`
//   TypeAttr     the type itself
//   DenseElementsAttr `dense<[1, 2]> : vector<2xi32>`, `dense<1> : ...`,
//                `dense<> : ...` for no elements
//   SparseElementsAttr `sparse<[[0], [1]], [1, 2]> : tensor<4xi32>`
//   DenseArrayAttr `array<i32: 32, 1, 1>`, `array<i32>`
// Every integer and float attribute prints its type, i64 and f64 included.
// `IntegerAttr::getSInt` sign-extends whatever the signedness (so a ui8 128
// reads -128); `getInt` is for signless and index types.
#ifndef VEXO_IR_BUILTINATTRIBUTES_H
#define VEXO_IR_BUILTINATTRIBUTES_H

#include "vexo/IR/AttributeSupport.h"
#include "vexo/IR/Attributes.h"
#include "vexo/IR/BuiltinAttributeInterfaces.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Location.h"

#include "tarn/APFloat.h"
#include "tarn/APInt.h"
#include "tarn/APSInt.h"
#include "tarn/ArrayRef.h"
#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"
#include "tarn/Twine.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vexo {
class Operation;
class NamedAttribute;
class FlatSymbolRefAttr;

namespace detail {
struct StringAttrStorage;
struct IntegerAttrStorage;
struct FloatAttrStorage;
struct ArrayAttrStorage;
struct DictionaryAttrStorage;
struct SymbolRefAttrStorage;
struct TypeAttrStorage;
struct DenseIntOrFPElementsAttrStorage;
struct DenseStringElementsAttrStorage;
struct SparseElementsAttrStorage;
struct DenseArrayAttrStorage;
} // namespace detail

class StringAttr : public Attribute::AttrBase<StringAttr, Attribute, detail::StringAttrStorage, TypedAttr::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.string";
  static StringAttr get(VEXOContext *context, const tarn::Twine &text);
  static StringAttr get(VEXOContext *context, tarn::StringRef text);
  static StringAttr get(VEXOContext *context, const char *text) { return get(context, tarn::StringRef(text)); }
  static StringAttr get(VEXOContext *context, const std::string &text) { return get(context, tarn::StringRef(text)); }
  // A string of another type (rare; the default type is none).
  static StringAttr get(tarn::StringRef text, Type type);
  tarn::StringRef getValue() const;
  tarn::StringRef strref() const { return getValue(); }
  std::string str() const { return getValue().str(); }
  const char *data() const { return getValue().data(); }
  size_t size() const { return getValue().size(); }
  bool empty() const { return getValue().empty(); }
  Type getType() const;
  operator tarn::StringRef() const { return getValue(); }
  // Byte-wise comparison of the texts.
  int compare(StringAttr other) const { return getValue().compare(other.getValue()); }
  bool operator<(tarn::StringRef rhs) const { return getValue() < rhs; }
  bool operator==(StringAttr other) const { return impl == other.impl; }
  bool operator==(Attribute other) const { return impl == other.getImpl(); }
};
// Compares the text with a string (not with another attribute).
template <typename T>
  requires(std::is_convertible_v<const T &, tarn::StringRef> && !std::is_base_of_v<Attribute, T>)
bool operator==(StringAttr lhs, const T &rhs) {
  return lhs && lhs.getValue() == tarn::StringRef(rhs);
}

class IntegerAttr
    : public Attribute::AttrBase<IntegerAttr, Attribute, detail::IntegerAttrStorage, TypedAttr::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.integer";
  // `value` is truncated or sign-extended to the type's width (64 for index).
  static IntegerAttr get(Type type, int64_t value);
  static IntegerAttr get(Type type, const tarn::APInt &value);
  static IntegerAttr get(VEXOContext *context, const tarn::APSInt &value);
  Type getType() const;
  tarn::APInt getValue() const;
  // The value sign-extended (signless and index types).
  int64_t getInt() const;
  // The value sign-extended, whatever the signedness.
  int64_t getSInt() const;
  // The value zero-extended.
  uint64_t getUInt() const;
  tarn::APSInt getAPSInt() const;
};

// The i1 IntegerAttr seen as a boolean: `true` and `false`.
class BoolAttr : public IntegerAttr {
public:
  using IntegerAttr::IntegerAttr;
  static constexpr tarn::StringLiteral name = "builtin.bool";
  static BoolAttr get(VEXOContext *context, bool value);
  static bool classof(Attribute attr);
  static BoolAttr castFrom(Attribute attr) { return BoolAttr(attr.getImpl()); }
  bool getValue() const;
};

class FloatAttr : public Attribute::AttrBase<FloatAttr, Attribute, detail::FloatAttrStorage, TypedAttr::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.float";
  // `value` rounded (nearest-even) into the float type.
  static FloatAttr get(Type type, double value);
  static FloatAttr get(Type type, const tarn::APFloat &value);
  Type getType() const;
  tarn::APFloat getValue() const;
  double getValueAsDouble() const;
};

class ArrayAttr : public Attribute::AttrBase<ArrayAttr, Attribute, detail::ArrayAttrStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.array";
  using iterator = const Attribute *;
  static ArrayAttr get(VEXOContext *context, tarn::ArrayRef<Attribute> elements);
  tarn::ArrayRef<Attribute> getValue() const;
  size_t size() const { return getValue().size(); }
  bool empty() const { return getValue().empty(); }
  Attribute operator[](size_t i) const { return getValue()[i]; }
  iterator begin() const { return getValue().begin(); }
  iterator end() const { return getValue().end(); }
  // The elements cast to T (all must be T).
  template <typename T> auto getAsRange() const {
    return tarn::map_range(getValue(), [](Attribute attr) { return tarn::cast<T>(attr); });
  }
};

// A named attribute: a StringAttr name and a value.
class NamedAttribute {
public:
  NamedAttribute() = default;
  NamedAttribute(StringAttr initName, Attribute initValue) : name(initName), value(initValue) {}
  StringAttr getName() const { return name; }
  // The dialect prefix of the name ("spirv" in "spirv.target_env"), or "".
  tarn::StringRef getNameDialect() const;
  Attribute getValue() const { return value; }
  void setName(StringAttr newName) { name = newName; }
  void setValue(Attribute newValue) { value = newValue; }
  // Ordered by name bytes.
  bool operator<(const NamedAttribute &rhs) const { return name.getValue() < rhs.name.getValue(); }
  bool operator<(tarn::StringRef rhs) const { return name.getValue() < rhs; }
  bool operator==(const NamedAttribute &rhs) const { return name == rhs.name && value == rhs.value; }
  bool operator!=(const NamedAttribute &rhs) const { return !(*this == rhs); }
  friend tarn::hash_code hash_value(const NamedAttribute &attr) {
    return tarn::hash_combine(attr.name, attr.value);
  }

private:
  StringAttr name;
  Attribute value;
};

class DictionaryAttr : public Attribute::AttrBase<DictionaryAttr, Attribute, detail::DictionaryAttrStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.dictionary";
  using iterator = const NamedAttribute *;
  // Sorts the entries by name; on duplicate names the last entry wins.
  static DictionaryAttr get(VEXOContext *context, tarn::ArrayRef<NamedAttribute> entries = {});
  // Entries already sorted with unique names.
  static DictionaryAttr getWithSorted(VEXOContext *context, tarn::ArrayRef<NamedAttribute> entries);
  tarn::ArrayRef<NamedAttribute> getValue() const;
  // The value under `name`, or null.
  Attribute get(tarn::StringRef name) const;
  Attribute get(StringAttr name) const;
  std::optional<NamedAttribute> getNamed(tarn::StringRef name) const;
  bool contains(tarn::StringRef attrName) const { return bool(get(attrName)); }
  template <typename T> T getAs(tarn::StringRef attrName) const { return tarn::dyn_cast_or_null<T>(get(attrName)); }
  bool empty() const { return getValue().empty(); }
  size_t size() const { return getValue().size(); }
  iterator begin() const { return getValue().begin(); }
  iterator end() const { return getValue().end(); }
  // Sorts `entries` by name in place; returns true when a name repeats.
  static bool sort(tarn::SmallVectorImpl<NamedAttribute> &entries);
  // A repeated name in sorted entries, if any.
  static std::optional<NamedAttribute> findDuplicate(tarn::SmallVectorImpl<NamedAttribute> &entries, bool isSorted);
};

class UnitAttr : public Attribute::AttrBase<UnitAttr, Attribute, AttributeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.unit";
  static UnitAttr get(VEXOContext *context);
};

class SymbolRefAttr : public Attribute::AttrBase<SymbolRefAttr, Attribute, detail::SymbolRefAttrStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.symbol_ref";
  static SymbolRefAttr get(StringAttr root, tarn::ArrayRef<FlatSymbolRefAttr> nested);
  static SymbolRefAttr get(VEXOContext *context, tarn::StringRef root, tarn::ArrayRef<FlatSymbolRefAttr> nested);
  static FlatSymbolRefAttr get(VEXOContext *context, tarn::StringRef root);
  static FlatSymbolRefAttr get(StringAttr root);
  // A flat reference to the symbol name of `symbol`.
  static FlatSymbolRefAttr get(Operation *symbol);
  StringAttr getRootReference() const;
  // The last reference: the root when there are no nested ones.
  StringAttr getLeafReference() const;
  tarn::ArrayRef<FlatSymbolRefAttr> getNestedReferences() const;
};

// A symbol reference without nested references.
class FlatSymbolRefAttr : public SymbolRefAttr {
public:
  using SymbolRefAttr::SymbolRefAttr;
  static constexpr tarn::StringLiteral name = "builtin.flat_symbol_ref";
  static FlatSymbolRefAttr get(VEXOContext *context, tarn::StringRef value) { return SymbolRefAttr::get(context, value); }
  static FlatSymbolRefAttr get(StringAttr value) { return SymbolRefAttr::get(value); }
  static bool classof(Attribute attr);
  static FlatSymbolRefAttr castFrom(Attribute attr) { return FlatSymbolRefAttr(attr.getImpl()); }
  StringAttr getAttr() const { return getRootReference(); }
  tarn::StringRef getValue() const { return getAttr().getValue(); }
};

class TypeAttr : public Attribute::AttrBase<TypeAttr, Attribute, detail::TypeAttrStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.type";
  static TypeAttr get(Type type);
  Type getValue() const;
};

// Dense constants of a shaped type: integers (any width up to 64 bits per
// element word, wider in several words), index, floats, or strings. A splat
// keeps one element.
class DenseElementsAttr : public Attribute {
public:
  using Attribute::Attribute;
  static bool classof(Attribute attr);
  static DenseElementsAttr castFrom(Attribute attr) { return DenseElementsAttr(attr.getImpl()); }

  // Each element an IntegerAttr or FloatAttr of the element type, or a
  // StringAttr for string elements; one value makes a splat.
  static DenseElementsAttr get(ShapedType type, tarn::ArrayRef<Attribute> values);
  static DenseElementsAttr get(ShapedType type, tarn::ArrayRef<tarn::APInt> values);
  static DenseElementsAttr get(ShapedType type, tarn::ArrayRef<tarn::APFloat> values);
  static DenseElementsAttr get(ShapedType type, tarn::ArrayRef<bool> values);
  static DenseElementsAttr get(ShapedType type, tarn::ArrayRef<tarn::StringRef> values);
  static DenseElementsAttr get(ShapedType type, Attribute splatValue) {
    return get(type, tarn::ArrayRef<Attribute>(splatValue));
  }
  // From 32-bit integers (truncated or extended to the element width).
  static DenseElementsAttr get(ShapedType type, tarn::ArrayRef<int32_t> values);
  static DenseElementsAttr get(ShapedType type, tarn::ArrayRef<int64_t> values);

  ShapedType getType() const;
  Type getElementType() const { return getType().getElementType(); }
  int64_t getNumElements() const { return getType().getNumElements(); }
  int64_t size() const { return getNumElements(); }
  bool empty() const { return getNumElements() == 0; }
  bool isSplat() const;

  // Element `index` (row-major; a splat answers for every index).
  tarn::APInt getElementAPInt(int64_t index) const;
  tarn::APFloat getElementAPFloat(int64_t index) const;
  tarn::StringRef getElementString(int64_t index) const;
  Attribute getElementAttr(int64_t index) const;

  template <typename T> T getElement(int64_t index) const {
    if constexpr (std::is_same_v<T, tarn::APInt>)
      return getElementAPInt(index);
    else if constexpr (std::is_same_v<T, tarn::APFloat>)
      return getElementAPFloat(index);
    else if constexpr (std::is_same_v<T, tarn::StringRef>)
      return getElementString(index);
    else if constexpr (std::is_same_v<T, bool>)
      return !getElementAPInt(index).isZero();
    else if constexpr (std::is_integral_v<T>)
      return T(getElementAPInt(index).getSExtValue());
    else if constexpr (std::is_same_v<T, float>)
      return getElementAPFloat(index).convertToFloat();
    else if constexpr (std::is_same_v<T, double>)
      return getElementAPFloat(index).convertToDouble();
    else
      return tarn::cast<T>(getElementAttr(index));
  }
  template <typename T> T getSplatValue() const { return getElement<T>(0); }

  // A random-access range over the elements as T (APInt, APFloat, bool,
  // integers, float, double, StringRef, Attribute or an attribute class).
  template <typename T> class ElementRange;
  template <typename T> ElementRange<T> getValues() const;
  // The integer elements; failure for float or string elements.
  template <typename T> tarn::FailureOr<ElementRange<T>> tryGetValues() const;
  tarn::LogicalResult getAPIntValues(tarn::SmallVectorImpl<tarn::APInt> &out) const;
  bool isIntOrIndexElements() const;
  bool isFloatElements() const;
  bool isStringElements() const;

  // The same data with another shape of equal element count.
  DenseElementsAttr reshape(ShapedType newType) const;
};

template <typename T> class DenseElementsAttr::ElementRange {
public:
  class iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T;
    iterator(DenseElementsAttr initAttr, int64_t initIndex) : attr(initAttr), index(initIndex) {}
    T operator*() const { return attr.getElement<T>(index); }
    iterator &operator++() { ++index; return *this; }
    iterator operator++(int) { iterator copy = *this; ++index; return copy; }
    iterator &operator+=(difference_type n) { index += n; return *this; }
    iterator operator+(difference_type n) const { return iterator(attr, index + n); }
    difference_type operator-(const iterator &rhs) const { return index - rhs.index; }
    T operator[](difference_type n) const { return attr.getElement<T>(index + n); }
    bool operator==(const iterator &rhs) const { return index == rhs.index; }
    bool operator!=(const iterator &rhs) const { return index != rhs.index; }

  private:
    DenseElementsAttr attr;
    int64_t index;
  };
  ElementRange(DenseElementsAttr initAttr) : attr(initAttr) {}
  iterator begin() const { return iterator(attr, 0); }
  iterator end() const { return iterator(attr, attr.getNumElements()); }
  size_t size() const { return size_t(attr.getNumElements()); }
  bool empty() const { return size() == 0; }
  T operator[](size_t i) const { return attr.getElement<T>(int64_t(i)); }

private:
  DenseElementsAttr attr;
};

template <typename T> DenseElementsAttr::ElementRange<T> DenseElementsAttr::getValues() const {
  return ElementRange<T>(*this);
}
template <typename T>
tarn::FailureOr<DenseElementsAttr::ElementRange<T>> DenseElementsAttr::tryGetValues() const {
  if constexpr (std::is_same_v<T, tarn::APInt> || std::is_integral_v<T>) {
    if (!isIntOrIndexElements())
      return tarn::failure();
  } else if constexpr (std::is_same_v<T, tarn::APFloat> || std::is_floating_point_v<T>) {
    if (!isFloatElements())
      return tarn::failure();
  }
  return ElementRange<T>(*this);
}

// Dense integer or index elements.
class DenseIntElementsAttr : public DenseElementsAttr {
public:
  using DenseElementsAttr::DenseElementsAttr;
  static bool classof(Attribute attr);
  static DenseIntElementsAttr castFrom(Attribute attr) { return DenseIntElementsAttr(attr.getImpl()); }
  ElementRange<tarn::APInt>::iterator begin() const { return getValues<tarn::APInt>().begin(); }
  ElementRange<tarn::APInt>::iterator end() const { return getValues<tarn::APInt>().end(); }
};

// Dense float elements.
class DenseFPElementsAttr : public DenseElementsAttr {
public:
  using DenseElementsAttr::DenseElementsAttr;
  static bool classof(Attribute attr);
  static DenseFPElementsAttr castFrom(Attribute attr) { return DenseFPElementsAttr(attr.getImpl()); }
  ElementRange<tarn::APFloat>::iterator begin() const { return getValues<tarn::APFloat>().begin(); }
  ElementRange<tarn::APFloat>::iterator end() const { return getValues<tarn::APFloat>().end(); }
};

// The storage class of integer and float dense elements.
class DenseIntOrFPElementsAttr
    : public Attribute::AttrBase<DenseIntOrFPElementsAttr, DenseElementsAttr, detail::DenseIntOrFPElementsAttrStorage,
                                 TypedAttr::Trait, ElementsAttr::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.dense_int_or_fp_elements";
};

// Dense string elements.
class DenseStringElementsAttr
    : public Attribute::AttrBase<DenseStringElementsAttr, DenseElementsAttr, detail::DenseStringElementsAttrStorage,
                                 TypedAttr::Trait, ElementsAttr::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.dense_string_elements";
  static DenseStringElementsAttr get(ShapedType type, tarn::ArrayRef<tarn::StringRef> values);
};

// Dense elements of any element kind, seen through their shaped type.
class DenseTypedElementsAttr : public DenseElementsAttr {
public:
  using DenseElementsAttr::DenseElementsAttr;
  static bool classof(Attribute attr) { return DenseElementsAttr::classof(attr); }
  static DenseTypedElementsAttr castFrom(Attribute attr) { return DenseTypedElementsAttr(attr.getImpl()); }
};

class SparseElementsAttr
    : public Attribute::AttrBase<SparseElementsAttr, Attribute, detail::SparseElementsAttrStorage, TypedAttr::Trait,
                                 ElementsAttr::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.sparse_elements";
  // `indices` is an (N x rank) i64 tensor; `values` holds N elements.
  static SparseElementsAttr get(ShapedType type, DenseElementsAttr indices, DenseElementsAttr values);
  ShapedType getType() const;
  DenseIntElementsAttr getIndices() const;
  DenseElementsAttr getValues() const;
  bool isSplat() const { return false; }
  int64_t getNumElements() const { return getType().getNumElements(); }
  // All elements, zero where no index names them.
  tarn::LogicalResult getAPIntValues(tarn::SmallVectorImpl<tarn::APInt> &out) const;
  // Element `index` (row-major) as an attribute of the element type: the
  // value listed last for that position, or zero (an empty string for
  // string elements) where no index names it. Null when a listed index lies
  // outside the shape.
  Attribute getElementAttr(int64_t index) const;
};

// A dense array of one scalar kind: bool, i8, i16, i32, i64, f32 or f64.
class DenseArrayAttr : public Attribute::AttrBase<DenseArrayAttr, Attribute, detail::DenseArrayAttrStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.dense_array";
  // `rawData` holds `size` elements of `elementType`'s natural width.
  static DenseArrayAttr get(VEXOContext *context, Type elementType, int64_t size, tarn::ArrayRef<char> rawData);
  Type getElementType() const;
  int64_t getSize() const;
  int64_t size() const { return getSize(); }
  bool empty() const { return getSize() == 0; }
  tarn::ArrayRef<char> getRawData() const;
};

namespace detail {
// The typed view of a dense array of T.
template <typename T> class DenseArrayAttrImpl : public DenseArrayAttr {
public:
  using DenseArrayAttr::DenseArrayAttr;
  static DenseArrayAttrImpl get(VEXOContext *context, tarn::ArrayRef<T> content);
  static bool classof(Attribute attr);
  static DenseArrayAttrImpl castFrom(Attribute attr) { return DenseArrayAttrImpl(attr.getImpl()); }
  tarn::ArrayRef<T> asArrayRef() const {
    tarn::ArrayRef<char> raw = getRawData();
    return tarn::ArrayRef<T>(reinterpret_cast<const T *>(raw.data()), raw.size() / sizeof(T));
  }
  operator tarn::ArrayRef<T>() const { return asArrayRef(); }
  T operator[](size_t i) const { return asArrayRef()[i]; }
  size_t size() const { return asArrayRef().size(); }
  bool empty() const { return asArrayRef().empty(); }
  const T *begin() const { return asArrayRef().begin(); }
  const T *end() const { return asArrayRef().end(); }
};
extern template class DenseArrayAttrImpl<bool>;
extern template class DenseArrayAttrImpl<int8_t>;
extern template class DenseArrayAttrImpl<int16_t>;
extern template class DenseArrayAttrImpl<int32_t>;
extern template class DenseArrayAttrImpl<int64_t>;
extern template class DenseArrayAttrImpl<float>;
extern template class DenseArrayAttrImpl<double>;
} // namespace detail

using DenseBoolArrayAttr = detail::DenseArrayAttrImpl<bool>;
using DenseI8ArrayAttr = detail::DenseArrayAttrImpl<int8_t>;
using DenseI16ArrayAttr = detail::DenseArrayAttrImpl<int16_t>;
using DenseI32ArrayAttr = detail::DenseArrayAttrImpl<int32_t>;
using DenseI64ArrayAttr = detail::DenseArrayAttrImpl<int64_t>;
using DenseF32ArrayAttr = detail::DenseArrayAttrImpl<float>;
using DenseF64ArrayAttr = detail::DenseArrayAttrImpl<double>;

} // namespace vexo

#endif
