// The builtin types: integers of any width and signedness, index, the float
// kinds, none, token, vectors, tensors, and function and graph types. Their
// printed forms are `i32`, `si8`, `ui16`, `index`, `f32`, `bf16`, `none`,
// `token`, `vector<[4]x2xf32>`, `tensor<?x4xf32>`, `tensor<*xf32>`,
// `(i32) -> (i32, f32)` and `graph<(i32) -> i32>`.
//
// `VectorType::get` never asserts on its parameters: checks live in
// `getChecked` (and so in the parser).
#ifndef VEXO_IR_BUILTINTYPES_H
#define VEXO_IR_BUILTINTYPES_H

#include "vexo/IR/BuiltinTypeInterfaces.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/TypeSupport.h"
#include "vexo/IR/Types.h"

#include "tarn/ArrayRef.h"
#include "tarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>

namespace tarn {
struct fltSemantics;
}

namespace vexo {
class InFlightDiagnostic;
class Attribute;
class TypeRange;
class Value;

namespace detail {
struct IntegerTypeStorage;
struct VectorTypeStorage;
struct RankedTensorTypeStorage;
struct UnrankedTensorTypeStorage;
struct FunctionTypeStorage;
} // namespace detail

class IntegerType : public Type::TypeBase<IntegerType, Type, detail::IntegerTypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.integer";
  enum SignednessSemantics : uint32_t { Signless, Signed, Unsigned };
  // The widest integer accepted.
  static constexpr unsigned kMaxWidth = (1u << 24) - 1;

  static IntegerType get(VEXOContext *context, unsigned width, SignednessSemantics signedness = Signless);
  static IntegerType getChecked(tarn::function_ref<InFlightDiagnostic()> emitError, VEXOContext *context,
                                unsigned width, SignednessSemantics signedness = Signless);
  static tarn::LogicalResult verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError, unsigned width,
                                              SignednessSemantics signedness);

  unsigned getWidth() const;
  SignednessSemantics getSignedness() const;
  bool isSignless() const { return getSignedness() == Signless; }
  bool isSigned() const { return getSignedness() == Signed; }
  bool isUnsigned() const { return getSignedness() == Unsigned; }
};

namespace detail {
// Declared here so that the width and signedness of an integer type are read
// in place: the checks of generated ops test them for every value.
struct IntegerTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<unsigned, IntegerType::SignednessSemantics>;
  IntegerTypeStorage(unsigned initWidth, IntegerType::SignednessSemantics initSignedness)
      : width(initWidth), signedness(initSignedness) {}
  bool operator==(const KeyTy &key) const { return key == KeyTy(width, signedness); }
  static IntegerTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<IntegerTypeStorage>()) IntegerTypeStorage(std::get<0>(key), std::get<1>(key));
  }
  unsigned width;
  IntegerType::SignednessSemantics signedness;
};
} // namespace detail

inline unsigned IntegerType::getWidth() const { return getImpl()->width; }
inline IntegerType::SignednessSemantics IntegerType::getSignedness() const { return getImpl()->signedness; }

class IndexType : public Type::TypeBase<IndexType, Type, TypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.index";
  static IndexType get(VEXOContext *context);
  // The width used for index values when one is needed.
  static constexpr unsigned kInternalStorageBitWidth = 64;
};

// A view that accepts every builtin float kind; its class name (in "invalid
// kind of type specified" messages) is "builtin.float".
class FloatType : public Type {
public:
  using Type::Type;
  static constexpr tarn::StringLiteral name = "builtin.float";
  static bool classof(Type type);
  static FloatType castFrom(Type type) { return FloatType(type.getImpl()); }
  unsigned getWidth() const;
  unsigned getFPMantissaWidth() const;
  const tarn::fltSemantics &getFloatSemantics() const;
};

#define VEXO_BUILTIN_FLOAT_TYPE(CLASS, NAME)                                                                     \
  class CLASS : public Type::TypeBase<CLASS, FloatType, TypeStorage> {                                           \
  public:                                                                                                        \
    using Base::Base;                                                                                            \
    static constexpr tarn::StringLiteral name = NAME;                                                            \
    static CLASS get(VEXOContext *context);                                                                      \
  };
VEXO_BUILTIN_FLOAT_TYPE(Float16Type, "builtin.f16")
VEXO_BUILTIN_FLOAT_TYPE(BFloat16Type, "builtin.bf16")
VEXO_BUILTIN_FLOAT_TYPE(Float32Type, "builtin.f32")
VEXO_BUILTIN_FLOAT_TYPE(Float64Type, "builtin.f64")
VEXO_BUILTIN_FLOAT_TYPE(Float80Type, "builtin.f80")
VEXO_BUILTIN_FLOAT_TYPE(Float128Type, "builtin.f128")
VEXO_BUILTIN_FLOAT_TYPE(FloatTF32Type, "builtin.tf32")
VEXO_BUILTIN_FLOAT_TYPE(Float8E4M3FNType, "builtin.f8E4M3FN")
VEXO_BUILTIN_FLOAT_TYPE(Float8E5M2Type, "builtin.f8E5M2")
VEXO_BUILTIN_FLOAT_TYPE(Float8E4M3Type, "builtin.f8E4M3")
#undef VEXO_BUILTIN_FLOAT_TYPE

// The type of untyped attributes.
class NoneType : public Type::TypeBase<NoneType, Type, TypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.none";
  static NoneType get(VEXOContext *context);
};

class TokenType : public Type::TypeBase<TokenType, Type, TypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.token";
  static TokenType get(VEXOContext *context);
};

class VectorType
    : public Type::TypeBase<VectorType, Type, detail::VectorTypeStorage, ShapedType::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.vector";

  static VectorType get(tarn::ArrayRef<int64_t> shape, Type elementType, tarn::ArrayRef<bool> scalableDims = {});
  static VectorType getChecked(tarn::function_ref<InFlightDiagnostic()> emitError, tarn::ArrayRef<int64_t> shape,
                               Type elementType, tarn::ArrayRef<bool> scalableDims = {});
  // Elements must be integers, index, floats or VectorElementTypeInterface
  // types; dimensions must be positive.
  static tarn::LogicalResult verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError,
                                              tarn::ArrayRef<int64_t> shape, Type elementType,
                                              tarn::ArrayRef<bool> scalableDims);
  static bool isValidElementType(Type type);

  tarn::ArrayRef<int64_t> getShape() const;
  Type getElementType() const;
  // One flag per dimension (empty when none is scalable).
  tarn::ArrayRef<bool> getScalableDims() const;
  bool isScalable() const;
  bool hasRank() const { return true; }
  int64_t getRank() const { return int64_t(getShape().size()); }
  int64_t getNumElements() const;
  unsigned getElementTypeBitWidth() const { return getElementType().getIntOrFloatBitWidth(); }
  Type cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const;
  VectorType clone(Type elementType) const;
};

// A vector without scalable dimensions.
class FixedVectorType : public VectorType {
public:
  using VectorType::VectorType;
  FixedVectorType(VectorType type) : VectorType(type) {}
  static bool classof(Type type);
  static FixedVectorType castFrom(Type type) { return FixedVectorType(type.getImpl()); }
};

class RankedTensorType
    : public Type::TypeBase<RankedTensorType, Type, detail::RankedTensorTypeStorage, ShapedType::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.tensor";
  static RankedTensorType get(tarn::ArrayRef<int64_t> shape, Type elementType, Attribute encoding);
  static RankedTensorType get(tarn::ArrayRef<int64_t> shape, Type elementType);
  tarn::ArrayRef<int64_t> getShape() const;
  Type getElementType() const;
  Attribute getEncoding() const;
  bool hasRank() const { return true; }
  int64_t getRank() const { return int64_t(getShape().size()); }
  int64_t getNumElements() const { return ShapedType::getNumElements(getShape()); }
  Type cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const;
};

class UnrankedTensorType
    : public Type::TypeBase<UnrankedTensorType, Type, detail::UnrankedTensorTypeStorage, ShapedType::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.unranked_tensor";
  static UnrankedTensorType get(Type elementType);
  tarn::ArrayRef<int64_t> getShape() const { return {}; }
  Type getElementType() const;
  bool hasRank() const { return false; }
  Type cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const;
};

// Either tensor type.
class TensorType : public ShapedType {
public:
  using ShapedType::ShapedType;
  static bool classof(Type type) { return tarn::isa<RankedTensorType, UnrankedTensorType>(type); }
};

namespace detail {
// What the function type and the graph type share: the parameters (the
// input and result types) and their accessors; the two differ only in
// name and printed form.
template <typename ConcreteT>
class FunctionLikeType : public Type::TypeBase<ConcreteT, Type, FunctionTypeStorage> {
  using StorageBase = Type::TypeBase<ConcreteT, Type, FunctionTypeStorage>;

public:
  using StorageBase::StorageBase;
  // A null input or result type is API misuse and ends the process with a
  // fatal error that says so.
  static ConcreteT get(VEXOContext *context, TypeRange inputs, TypeRange results);
  tarn::ArrayRef<Type> getInputs() const;
  tarn::ArrayRef<Type> getResults() const;
  unsigned getNumInputs() const { return unsigned(getInputs().size()); }
  unsigned getNumResults() const { return unsigned(getResults().size()); }
  Type getInput(unsigned i) const { return getInputs()[i]; }
  Type getResult(unsigned i) const { return getResults()[i]; }
  ConcreteT clone(TypeRange inputs, TypeRange results) const;
};
} // namespace detail

class FunctionType : public detail::FunctionLikeType<FunctionType> {
public:
  using FunctionLikeType::FunctionLikeType;
  static constexpr tarn::StringLiteral name = "builtin.function";
};

// The function type of a graph: the same parameters, printed
// `graph<(inputs) -> results>`.
class GraphType : public detail::FunctionLikeType<GraphType> {
public:
  using FunctionLikeType::FunctionLikeType;
  static constexpr tarn::StringLiteral name = "builtin.graph";
};

// The element type of a shaped type, or the type itself.
Type getElementTypeOrSelf(Type type);
Type getElementTypeOrSelf(Value value);

} // namespace vexo

#endif
