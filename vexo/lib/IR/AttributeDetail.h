// Storage of the parametric builtin attributes and locations.
#ifndef VEXO_LIB_IR_ATTRIBUTEDETAIL_H
#define VEXO_LIB_IR_ATTRIBUTEDETAIL_H

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Location.h"

#include "tarn/APFloat.h"
#include "tarn/APInt.h"

#include <cstdint>
#include <tuple>

namespace vexo::detail {

using Allocator = StorageUniquer::StorageAllocator;

// The type is part of the key beside the text, so the same characters with two different types
// give two separate storages. This is the pattern the storages below share: KeyTy holds what
// identifies the attribute, operator== tests a stored object against such a key, and construct
// builds the object from the key.
struct StringAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<tarn::StringRef, Type>;
  StringAttrStorage(tarn::StringRef value, Type type) : value(value), type(type) {}
  bool operator==(const KeyTy &key) const { return std::get<0>(key) == value && std::get<1>(key) == type; }
  static StringAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    // Placement new puts the object in the allocator's memory. The text goes through copyInto
    // first, so the storage keeps the view the allocator returns and not the key's own, which may
    // point at a buffer the caller soon reuses.
    return new (allocator.allocate<StringAttrStorage>())
        StringAttrStorage(allocator.copyInto(std::get<0>(key)), std::get<1>(key));
  }
  tarn::StringRef value;
  Type type;
};

struct IntegerAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<Type, tarn::APInt>;
  IntegerAttrStorage(Type type, tarn::APInt value) : type(type), value(std::move(value)) {}
  bool operator==(const KeyTy &key) const {
    // The width test comes before the value test, and && stops there on a mismatch, so only values
    // of equal width are ever compared. An 8-bit 1 and a 32-bit 1 are therefore different keys,
    // not an invalid comparison.
    return std::get<0>(key) == type && std::get<1>(key).getBitWidth() == value.getBitWidth() &&
           std::get<1>(key) == value;
  }
  // Hashes the same two parts that operator== compares. The two must stay in step, since equal
  // keys with different hashes would miss each other in a hashed lookup.
  static tarn::hash_code hashKey(const KeyTy &key) { return tarn::hash_combine(std::get<0>(key), std::get<1>(key)); }
  static IntegerAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<IntegerAttrStorage>()) IntegerAttrStorage(std::get<0>(key), std::get<1>(key));
  }
  // A value of one word lives inline: nothing to free.
  bool needsDestruction() const { return value.needsCleanup(); }

  // Doubles as the marker for "no slot", so a real index must stay below UINT32_MAX.
  static constexpr uint32_t kNoSlotIndex = UINT32_MAX;
  // Given by the context's table of one-word integers to the storage it
  // makes, before the storage can be found.
  void setSlotIndex(uint32_t index) { slotIndex = index; }

  Type type;
  // Overlappable, so that `slotIndex` takes the room after the value's
  // width rather than 8 more bytes.
  [[no_unique_address]] tarn::APInt value;
  // The storage's place in that table, which numbers its integers densely
  // in the order they were made; kNoSlotIndex for an integer of more than
  // one word, made elsewhere. Never changed once the storage can be found,
  // so any thread may read it: a writer that meets many integers keeps what
  // it knows of each in a vector by this number.
  uint32_t slotIndex = kNoSlotIndex;
};
// Fails the build if a new field, another field order or a changed APInt makes the index cost
// space. For example, an APInt of an 8-byte word and a 4-byte width is padded to 16 bytes, and the
// 4-byte index fits exactly into that padding.
static_assert(sizeof(IntegerAttrStorage) == sizeof(AttributeStorage) + sizeof(Type) + sizeof(tarn::APInt),
              "an integer's slot index takes no room of its own");

struct FloatAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<Type, tarn::APFloat>;
  FloatAttrStorage(Type type, tarn::APFloat value) : type(type), value(std::move(value)) {}
  bool operator==(const KeyTy &key) const {
    // Compares bits, not numbers. 0.0 and -0.0 stay distinct although they are numerically equal,
    // and a NaN matches a NaN of the same bits, which a numeric comparison would deny, so its
    // storage could never be found again.
    return std::get<0>(key) == type && std::get<1>(key).bitwiseIsEqual(value);
  }
  static tarn::hash_code hashKey(const KeyTy &key) {
    // Hashes the bit pattern to agree with the bitwise equality above: values that compare equal
    // there have the same bits and so the same hash.
    return tarn::hash_combine(std::get<0>(key), std::get<1>(key).bitcastToAPInt());
  }
  static FloatAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<FloatAttrStorage>()) FloatAttrStorage(std::get<0>(key), std::get<1>(key));
  }
  Type type;
  tarn::APFloat value;
};

struct ArrayAttrStorage : public AttributeStorage {
  using KeyTy = tarn::ArrayRef<Attribute>;
  explicit ArrayAttrStorage(tarn::ArrayRef<Attribute> value) : value(value) {}
  // Compares element by element in order, so [a, b] and [b, a] are different arrays.
  bool operator==(const KeyTy &key) const { return key == value; }
  static ArrayAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<ArrayAttrStorage>()) ArrayAttrStorage(allocator.copyInto(key));
  }
  tarn::ArrayRef<Attribute> value;
};

// Entries are compared in sequence and nothing here sorts them. Whoever builds the key must bring
// the entries into one fixed order, or {a, b} and {b, a} become two storages for the same
// contents.
struct DictionaryAttrStorage : public AttributeStorage {
  using KeyTy = tarn::ArrayRef<NamedAttribute>;
  explicit DictionaryAttrStorage(tarn::ArrayRef<NamedAttribute> value) : value(value) {}
  bool operator==(const KeyTy &key) const { return key == value; }
  static DictionaryAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<DictionaryAttrStorage>()) DictionaryAttrStorage(allocator.copyInto(key));
  }
  tarn::ArrayRef<NamedAttribute> value;
};

// Splits a symbol path into its first name and the references below it: @a::@b::@c has root "a"
// and nested [@b, @c]. A flat reference such as @a has an empty nested list.
struct SymbolRefAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<StringAttr, tarn::ArrayRef<FlatSymbolRefAttr>>;
  SymbolRefAttrStorage(StringAttr root, tarn::ArrayRef<FlatSymbolRefAttr> nested) : root(root), nested(nested) {}
  bool operator==(const KeyTy &key) const { return std::get<0>(key) == root && std::get<1>(key) == nested; }
  static SymbolRefAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<SymbolRefAttrStorage>())
        SymbolRefAttrStorage(std::get<0>(key), allocator.copyInto(std::get<1>(key)));
  }
  StringAttr root;
  tarn::ArrayRef<FlatSymbolRefAttr> nested;
};

// The key is a single type handle, which is stored as it is; there is no array or text to pass
// through copyInto.
struct TypeAttrStorage : public AttributeStorage {
  using KeyTy = Type;
  explicit TypeAttrStorage(Type value) : value(value) {}
  bool operator==(const KeyTy &key) const { return key == value; }
  static TypeAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<TypeAttrStorage>()) TypeAttrStorage(key);
  }
  Type value;
};

// Integer and float elements as 64-bit words: `wordsPerElement` words per
// element (bit patterns for floats); a splat keeps one element.
struct DenseIntOrFPElementsAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<Type, tarn::ArrayRef<uint64_t>, bool>;
  DenseIntOrFPElementsAttrStorage(Type type, tarn::ArrayRef<uint64_t> data, bool splat)
      : type(type), data(data), splat(splat) {}
  bool operator==(const KeyTy &key) const {
    // The splat flag has to be compared too: the data {7} may be one element or a value repeated
    // over the whole shape, and type and words alone need not tell the two apart.
    return std::get<0>(key) == type && std::get<1>(key) == data && std::get<2>(key) == splat;
  }
  static DenseIntOrFPElementsAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<DenseIntOrFPElementsAttrStorage>())
        DenseIntOrFPElementsAttrStorage(std::get<0>(key), allocator.copyInto(std::get<1>(key)), std::get<2>(key));
  }
  Type type;
  // With 128-bit elements, which need two words each, three elements take six words, while a splat
  // takes two whatever the shape. The length is thus no element count for a splat.
  tarn::ArrayRef<uint64_t> data;
  bool splat;
};

// Needs copies on two levels, the array of string views and the characters behind each view;
// copying the array alone would leave the views pointing into the caller's text.
struct DenseStringElementsAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<Type, tarn::ArrayRef<tarn::StringRef>, bool>;
  DenseStringElementsAttrStorage(Type type, tarn::ArrayRef<tarn::StringRef> data, bool splat)
      : type(type), data(data), splat(splat) {}
  bool operator==(const KeyTy &key) const {
    return std::get<0>(key) == type && std::get<1>(key) == data && std::get<2>(key) == splat;
  }
  static DenseStringElementsAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    tarn::ArrayRef<tarn::StringRef> strings = std::get<1>(key);
    // Asks for room for at least one view, so an empty list does not lead to a request for zero
    // bytes.
    auto *copies = static_cast<tarn::StringRef *>(
        allocator.allocate(sizeof(tarn::StringRef) * std::max<size_t>(strings.size(), 1), alignof(tarn::StringRef)));
    // The slots are raw memory, so each view is constructed in place and not assigned.
    for (size_t i = 0; i < strings.size(); ++i)
      new (&copies[i]) tarn::StringRef(allocator.copyInto(strings[i]));
    // Takes the length from the key and not from the rounded-up allocation, so an empty list stays
    // empty.
    return new (allocator.allocate<DenseStringElementsAttrStorage>()) DenseStringElementsAttrStorage(
        std::get<0>(key), tarn::ArrayRef<tarn::StringRef>(copies, strings.size()), std::get<2>(key));
  }
  Type type;
  tarn::ArrayRef<tarn::StringRef> data;
  bool splat;
};

struct SparseElementsAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<Type, Attribute, Attribute>;
  SparseElementsAttrStorage(Type type, Attribute indices, Attribute values)
      : type(type), indices(indices), values(values) {}
  // Packs the fields into a temporary key and lets the tuple compare all three. The order here
  // must follow KeyTy: indices and values are both Attribute, so swapping them would still
  // compile.
  bool operator==(const KeyTy &key) const { return key == KeyTy(type, indices, values); }
  static SparseElementsAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<SparseElementsAttrStorage>())
        SparseElementsAttrStorage(std::get<0>(key), std::get<1>(key), std::get<2>(key));
  }
  Type type;
  Attribute indices;
  Attribute values;
};

// Keeps the elements as raw bytes, with the element type in the key because the same bytes can
// mean different values under another type. The size is held apart from the byte length: three
// packed 4-byte elements have size 3 and 12 raw bytes.
struct DenseArrayAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<Type, int64_t, tarn::ArrayRef<char>>;
  DenseArrayAttrStorage(Type elementType, int64_t size, tarn::ArrayRef<char> raw)
      : elementType(elementType), size(size), raw(raw) {}
  bool operator==(const KeyTy &key) const {
    return std::get<0>(key) == elementType && std::get<1>(key) == size && std::get<2>(key) == raw;
  }
  static DenseArrayAttrStorage *construct(Allocator &allocator, const KeyTy &key) {
    tarn::ArrayRef<char> raw = std::get<2>(key);
    // The copy is aligned to 8 bytes, which a char array in the key does not promise, so that it
    // can be read as elements of up to that alignment. As with the strings above, at least one
    // byte is requested.
    char *copy = static_cast<char *>(allocator.allocate(std::max<size_t>(raw.size(), 1), 8));
    // An empty array may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!raw.empty())
      std::memcpy(copy, raw.data(), raw.size());
    return new (allocator.allocate<DenseArrayAttrStorage>())
        DenseArrayAttrStorage(std::get<0>(key), std::get<1>(key), tarn::ArrayRef<char>(copy, raw.size()));
  }
  Type elementType;
  int64_t size;
  tarn::ArrayRef<char> raw;
};

struct FileLineColLocStorage : public AttributeStorage {
  using KeyTy = std::tuple<StringAttr, unsigned, unsigned>;
  FileLineColLocStorage(StringAttr filename, unsigned line, unsigned column)
      : filename(filename), line(line), column(column) {}
  // Line and column are both unsigned, so a swap against the order of KeyTy would go unnoticed by
  // the compiler.
  bool operator==(const KeyTy &key) const { return key == KeyTy(filename, line, column); }
  static FileLineColLocStorage *construct(Allocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<FileLineColLocStorage>())
        FileLineColLocStorage(std::get<0>(key), std::get<1>(key), std::get<2>(key));
  }
  StringAttr filename;
  unsigned line, column;
};

struct FusedLocStorage : public AttributeStorage {
  using KeyTy = std::tuple<tarn::ArrayRef<Location>, Attribute>;
  FusedLocStorage(tarn::ArrayRef<Location> locations, Attribute metadata) : locations(locations), metadata(metadata) {}
  // The order of the locations counts, and so does the metadata: the same locations fused with
  // other metadata are a different location.
  bool operator==(const KeyTy &key) const { return std::get<0>(key) == locations && std::get<1>(key) == metadata; }
  static FusedLocStorage *construct(Allocator &allocator, const KeyTy &key) {
    // Only the array needs copyInto; the metadata is a handle and is stored directly.
    return new (allocator.allocate<FusedLocStorage>())
        FusedLocStorage(allocator.copyInto(std::get<0>(key)), std::get<1>(key));
  }
  tarn::ArrayRef<Location> locations;
  Attribute metadata;
};

} // namespace vexo::detail

#endif
