// Storage of the parametric builtin types.
#ifndef VEXO_LIB_IR_TYPEDETAIL_H
#define VEXO_LIB_IR_TYPEDETAIL_H

#include "vexo/IR/BuiltinTypes.h"

#include <tuple>

namespace vexo::detail {

// IntegerTypeStorage is declared in BuiltinTypes.h.

struct VectorTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<tarn::ArrayRef<int64_t>, Type, tarn::ArrayRef<bool>>;
  // The views are stored as given, so they must point to memory that lives as long as the storage;
  // `construct` sees to that.
  VectorTypeStorage(tarn::ArrayRef<int64_t> shape, Type elementType, tarn::ArrayRef<bool> scalableDims)
      : shape(shape), elementType(elementType), scalableDims(scalableDims) {}
  bool operator==(const KeyTy &key) const {
    // Arrays compare by content, so two vectors with equal shapes but different scalable flags are
    // distinct types.
    return std::get<0>(key) == shape && std::get<1>(key) == elementType && std::get<2>(key) == scalableDims;
  }
  static VectorTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    // The key's arrays belong to the caller and may die after the lookup, hence the copies into
    // the allocator.
    return new (allocator.allocate<VectorTypeStorage>()) VectorTypeStorage(
        allocator.copyInto(std::get<0>(key)), std::get<1>(key), allocator.copyInto(std::get<2>(key)));
  }
  tarn::ArrayRef<int64_t> shape;
  Type elementType;
  tarn::ArrayRef<bool> scalableDims;
};

struct RankedTensorTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<tarn::ArrayRef<int64_t>, Type, Attribute>;
  RankedTensorTypeStorage(tarn::ArrayRef<int64_t> shape, Type elementType, Attribute encoding)
      : shape(shape), elementType(elementType), encoding(encoding) {}
  bool operator==(const KeyTy &key) const {
    // The encoding is part of the identity: the same shape and element type with another encoding
    // is another type.
    return std::get<0>(key) == shape && std::get<1>(key) == elementType && std::get<2>(key) == encoding;
  }
  static RankedTensorTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    // Only the shape needs copying; the element type and encoding are handles.
    return new (allocator.allocate<RankedTensorTypeStorage>())
        RankedTensorTypeStorage(allocator.copyInto(std::get<0>(key)), std::get<1>(key), std::get<2>(key));
  }
  tarn::ArrayRef<int64_t> shape;
  Type elementType;
  Attribute encoding;
};

// With no shape to tell them apart, the element type alone is the key, and there is no array to
// copy.
struct UnrankedTensorTypeStorage : public TypeStorage {
  using KeyTy = Type;
  explicit UnrankedTensorTypeStorage(Type elementType) : elementType(elementType) {}
  bool operator==(const KeyTy &key) const { return key == elementType; }
  static UnrankedTensorTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<UnrankedTensorTypeStorage>()) UnrankedTensorTypeStorage(key);
  }
  Type elementType;
};

struct FunctionTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<tarn::ArrayRef<Type>, tarn::ArrayRef<Type>>;
  FunctionTypeStorage(tarn::ArrayRef<Type> inputs, tarn::ArrayRef<Type> results) : inputs(inputs), results(results) {}
  // Inputs and results are compared separately, so (i32) -> (i32, i32) and (i32, i32) -> (i32)
  // differ although both list three types.
  bool operator==(const KeyTy &key) const { return std::get<0>(key) == inputs && std::get<1>(key) == results; }
  static FunctionTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    // Both lists are copied, each into its own array, so the type does not depend on the caller's
    // vectors.
    return new (allocator.allocate<FunctionTypeStorage>())
        FunctionTypeStorage(allocator.copyInto(std::get<0>(key)), allocator.copyInto(std::get<1>(key)));
  }
  tarn::ArrayRef<Type> inputs;
  tarn::ArrayRef<Type> results;
};

} // namespace vexo::detail

#endif
