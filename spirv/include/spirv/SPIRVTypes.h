// The SPIR-V dialect's types: eleven type classes over uniqued storage, the
// classification views SPIRVType, ScalarType and CompositeType that operation
// verifiers test types with, and the walkers that tell which extensions and
// capabilities a type needs.
//
// Every `get` checks nothing and expects sound parameters; the classes whose
// parameters can be wrong offer `getChecked`/`verifyInvariants`. Queries
// that have no answer for a type (an offset that is not there, a count that
// is not known at compile time) answer "no value", a null type or 0 as said
// for each, never reading out of bounds.
#ifndef SPIRV_SPIRVTYPES_H
#define SPIRV_SPIRVTYPES_H

#include "spirv/SPIRVEnums.h"

#include "vexo/IR/Attributes.h"
#include "vexo/IR/BuiltinTypeInterfaces.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/TypeRange.h"
#include "vexo/IR/Types.h"

#include "tarn/ArrayRef.h"
#include "tarn/Hashing.h"
#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>

namespace vexo::spirv {

namespace detail {
struct ArrayTypeStorage;
struct CooperativeMatrixTypeStorage;
struct ImageTypeStorage;
struct MatrixTypeStorage;
struct PointerTypeStorage;
struct RuntimeArrayTypeStorage;
struct SampledImageTypeStorage;
struct StructTypeStorage;
struct TensorArmTypeStorage;
} // namespace detail

// Every type that SPIR-V can express: the dialect's own types, the valid
// scalars and the valid vectors.
class SPIRVType : public Type {
public:
  using Type::Type;
  static bool classof(Type type);
  static SPIRVType castFrom(Type type) { return SPIRVType(type.getImpl()); }

  // Any integer, float or vector type, valid for SPIR-V or not.
  bool isScalarOrVector() const;
  // The size in bytes of scalars, vectors, arrays and statically shaped
  // tensors; no value for every other type, for booleans and on overflow.
  std::optional<int64_t> getSizeInBytes() const;

  // Requirement lists: each list is a set of alternatives of which one
  // suffices; all appended lists are needed together. The walkers append
  // and never clear. `storage` is the storage class a value of the type
  // lives in, when known.
  using ExtensionArrayRefVector = tarn::SmallVectorImpl<tarn::ArrayRef<Extension>>;
  using CapabilityArrayRefVector = tarn::SmallVectorImpl<tarn::ArrayRef<Capability>>;
  void getExtensions(ExtensionArrayRefVector &extensions, std::optional<StorageClass> storage = std::nullopt) const;
  void getCapabilities(CapabilityArrayRefVector &capabilities,
                       std::optional<StorageClass> storage = std::nullopt) const;
};

// The scalars SPIR-V accepts: integers of 1, 8, 16, 32 or 64 bits of any
// signedness; floats of 16, 32 or 64 bits and the formats f8E4M3FN and
// f8E5M2.
class ScalarType : public SPIRVType {
public:
  using SPIRVType::SPIRVType;
  static bool classof(Type type);
  static ScalarType castFrom(Type type) { return ScalarType(type.getImpl()); }
  static bool isValid(FloatType type);
  static bool isValid(IntegerType type);
};

// The composites: arrays, runtime arrays, matrices, structs, cooperative
// matrices, tensors, and rank-1 vectors of 2, 3, 4, 8 or 16 valid scalars
// or pointers.
class CompositeType : public SPIRVType {
public:
  using SPIRVType::SPIRVType;
  static bool classof(Type type);
  static CompositeType castFrom(Type type) { return CompositeType(type.getImpl()); }
  static bool isValid(VectorType type);

  // The element type; for a struct the type of member `index` (null when
  // there is no such member), for a matrix its column type.
  Type getElementType(unsigned index) const;
  // The element count: array length, struct member count, matrix column
  // count, vector or tensor element count. 0 when the count is not known at
  // compile time (see below).
  unsigned getNumElements() const;
  // False for cooperative matrices, runtime arrays and tensors that are
  // unranked, have dynamic extents or more than 2^32-1 elements.
  bool hasCompileTimeKnownNumElements() const;
};

class ArrayType : public Type::TypeBase<ArrayType, CompositeType, detail::ArrayTypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.array";

  static ArrayType get(Type elementType, unsigned elementCount);
  // A stride of 0 means no explicit stride.
  static ArrayType get(Type elementType, unsigned elementCount, unsigned stride);

  Type getElementType() const;
  unsigned getNumElements() const;
  unsigned getArrayStride() const;
};

class RuntimeArrayType : public Type::TypeBase<RuntimeArrayType, SPIRVType, detail::RuntimeArrayTypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.rtarray";

  static RuntimeArrayType get(Type elementType);
  static RuntimeArrayType get(Type elementType, unsigned stride);

  Type getElementType() const;
  unsigned getArrayStride() const;
};

// A pointer may be the element of a builtin vector.
class PointerType : public Type::TypeBase<PointerType, SPIRVType, detail::PointerTypeStorage,
                                          VectorElementTypeInterface::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.ptr";

  static PointerType get(Type pointeeType, StorageClass storageClass);

  Type getPointeeType() const;
  StorageClass getStorageClass() const;
};

// (element type, dim, depth, arrayed, sampling, sampler use, format).
using ImageTypeParameters = std::tuple<Type, Dim, ImageDepthInfo, ImageArrayedInfo, ImageSamplingInfo,
                                       ImageSamplerUseInfo, ImageFormat>;

class ImageType : public Type::TypeBase<ImageType, SPIRVType, detail::ImageTypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.image";

  static ImageType get(const ImageTypeParameters &parameters);

  Type getElementType() const;
  Dim getDim() const;
  ImageDepthInfo getDepthInfo() const;
  ImageArrayedInfo getArrayedInfo() const;
  ImageSamplingInfo getSamplingInfo() const;
  ImageSamplerUseInfo getSamplerUseInfo() const;
  ImageFormat getImageFormat() const;
};

class SampledImageType : public Type::TypeBase<SampledImageType, SPIRVType, detail::SampledImageTypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.sampled_image";

  static SampledImageType get(Type imageType);
  static SampledImageType getChecked(tarn::function_ref<InFlightDiagnostic()> emitError, Type imageType);
  // An image whose dim is neither Buffer nor SubpassData.
  static tarn::LogicalResult verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError, Type imageType);

  Type getImageType() const;
};

class SamplerType : public Type::TypeBase<SamplerType, SPIRVType, TypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.sampler";
  static SamplerType get(VEXOContext *context);
};

class NamedBarrierType : public Type::TypeBase<NamedBarrierType, SPIRVType, TypeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.named_barrier";
  static NamedBarrierType get(VEXOContext *context);
};

class CooperativeMatrixType
    : public Type::TypeBase<CooperativeMatrixType, CompositeType, detail::CooperativeMatrixTypeStorage,
                            ShapedType::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.coopmatrix";

  static CooperativeMatrixType get(Type elementType, uint32_t rows, uint32_t columns, Scope scope,
                                   CooperativeMatrixUseKHR use);

  Type getElementType() const;
  uint32_t getRows() const;
  uint32_t getColumns() const;
  // [rows, columns].
  tarn::ArrayRef<int64_t> getShape() const;
  Scope getScope() const;
  CooperativeMatrixUseKHR getUse() const;
  bool hasRank() const { return true; }
  // The same scope and use with the given element type and, when given,
  // rows and columns from the shape's two extents; null for a shape that
  // is not two extents of 0 to 2^32-1.
  Type cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const;
};

class MatrixType
    : public Type::TypeBase<MatrixType, CompositeType, detail::MatrixTypeStorage, ShapedType::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.matrix";

  // `columnType` must be a vector (use getChecked for unchecked input).
  static MatrixType get(Type columnType, uint32_t columnCount);
  static MatrixType getChecked(tarn::function_ref<InFlightDiagnostic()> emitError, Type columnType,
                               uint32_t columnCount);
  // 2 to 4 columns, each a rank-1 vector of 2 to 4 floats.
  static tarn::LogicalResult verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError, Type columnType,
                                              uint32_t columnCount);
  // A vector of floats of any length and rank.
  static bool isValidColumnType(Type columnType);

  Type getColumnType() const;
  // The scalar element of the columns (not the column type, as through
  // CompositeType).
  Type getElementType() const;
  uint32_t getNumColumns() const;
  uint32_t getNumRows() const;
  // Rows times columns (not the column count, as through CompositeType).
  uint32_t getNumElements() const;
  // [rows, columns].
  tarn::ArrayRef<int64_t> getShape() const;
  bool hasRank() const { return true; }
  // `elementType` is the new column vector type; with a shape, the column
  // vector gets the shape's first extent and the matrix the second as its
  // column count. Null when `elementType` is no vector or the shape is not
  // two positive extents that fit in 32 bits.
  Type cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const;
};

// A tensor: extents all static (positive) or all dynamic, or an empty shape
// for an unranked tensor.
class TensorArmType
    : public Type::TypeBase<TensorArmType, CompositeType, detail::TensorArmTypeStorage, ShapedType::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.arm.tensor";

  static TensorArmType get(tarn::ArrayRef<int64_t> shape, Type elementType);
  static tarn::LogicalResult verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError,
                                              tarn::ArrayRef<int64_t> shape, Type elementType);

  tarn::ArrayRef<int64_t> getShape() const;
  Type getElementType() const;
  bool hasRank() const { return !getShape().empty(); }
  Type cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const;
};

// A literal struct (no identifier; its body is its identity) or an
// identified struct (its name is its identity; its body is set once, so it
// can refer to itself through pointers).
class StructType
    : public Type::TypeBase<StructType, CompositeType, detail::StructTypeStorage, TypeTrait::IsMutable> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "spirv.struct";

  // A decoration of one member; `decorationValue` is the unit attribute for
  // a decoration without a value. Ordered by member index, then decoration.
  struct MemberDecorationInfo {
    uint32_t memberIndex;
    Decoration decoration;
    Attribute decorationValue;

    MemberDecorationInfo(uint32_t initMemberIndex, Decoration initDecoration, Attribute initDecorationValue)
        : memberIndex(initMemberIndex), decoration(initDecoration), decorationValue(initDecorationValue) {}
    bool operator<(const MemberDecorationInfo &other) const {
      return std::tuple(memberIndex, uint32_t(decoration)) < std::tuple(other.memberIndex, uint32_t(other.decoration));
    }
    bool operator==(const MemberDecorationInfo &other) const {
      return memberIndex == other.memberIndex && decoration == other.decoration &&
             decorationValue == other.decorationValue;
    }
    friend tarn::hash_code hash_value(const MemberDecorationInfo &info) {
      return tarn::hash_combine(info.memberIndex, info.decoration);
    }
  };

  // A decoration of the whole struct. Ordered by decoration.
  struct StructDecorationInfo {
    Decoration decoration;
    Attribute decorationValue;

    StructDecorationInfo(Decoration initDecoration, Attribute initDecorationValue)
        : decoration(initDecoration), decorationValue(initDecorationValue) {}
    bool operator<(const StructDecorationInfo &other) const {
      return uint32_t(decoration) < uint32_t(other.decoration);
    }
    bool operator==(const StructDecorationInfo &other) const {
      return decoration == other.decoration && decorationValue == other.decorationValue;
    }
    friend tarn::hash_code hash_value(const StructDecorationInfo &info) { return tarn::hash_value(info.decoration); }
  };

  // The literal struct of these members; the decorations are sorted first,
  // so their order does not matter. Null when there are no members (the
  // context would be unknown: use the overload with a context), when
  // offsets are given but not one per member, or when a member decoration
  // names no member. A member that is a null type ends the process with a
  // fatal error, as a null type does for the other composites.
  static StructType get(tarn::ArrayRef<Type> memberTypes, tarn::ArrayRef<uint32_t> offsetInfo = {},
                        tarn::ArrayRef<MemberDecorationInfo> memberDecorations = {},
                        tarn::ArrayRef<StructDecorationInfo> structDecorations = {});
  static StructType get(VEXOContext *context, tarn::ArrayRef<Type> memberTypes,
                        tarn::ArrayRef<uint32_t> offsetInfo = {},
                        tarn::ArrayRef<MemberDecorationInfo> memberDecorations = {},
                        tarn::ArrayRef<StructDecorationInfo> structDecorations = {});
  // The identified struct of that name, with whatever body it has. An empty
  // identifier gives the literal struct without members.
  static StructType getIdentified(VEXOContext *context, tarn::StringRef identifier);
  // The identified struct with an empty body set (null when it already has
  // another body), or for an empty identifier the literal empty struct.
  static StructType getEmpty(VEXOContext *context, tarn::StringRef identifier = "");

  bool isIdentified() const;
  tarn::StringRef getIdentifier() const;
  // 0 for an identified struct without a body.
  unsigned getNumElements() const;
  // Null when there is no member `index`.
  Type getElementType(unsigned index) const;
  TypeRange getElementTypes() const;
  bool hasOffset() const;
  // No value when the struct has no offsets or no member `index`.
  std::optional<uint32_t> getMemberOffset(unsigned index) const;
  // Whether a decoration of the whole struct (not of a member) is `decoration`.
  bool hasDecoration(Decoration decoration) const;
  // Each clears the list and fills it in stored order.
  void getMemberDecorations(tarn::SmallVectorImpl<MemberDecorationInfo> &memberDecorations) const;
  void getMemberDecorations(unsigned index, tarn::SmallVectorImpl<MemberDecorationInfo> &memberDecorations) const;
  void getStructDecorations(tarn::SmallVectorImpl<StructDecorationInfo> &structDecorations) const;

  // Whether one of `types` holds this struct by value: itself, or inside an
  // array, struct, vector, matrix or tensor, but not behind a pointer.
  bool isHeldByValueIn(tarn::ArrayRef<Type> types) const;

  // Sets the body of an identified struct, in the order given. Succeeds the
  // first time and again with an identical body; fails for a literal
  // struct, a different body, offsets that are not one per member, a
  // member decoration that names no member, and members that hold the
  // struct by value (it may refer to itself through pointers only). A
  // member that is a null type is a fatal error, as for `get`.
  tarn::LogicalResult trySetBody(tarn::ArrayRef<Type> memberTypes, tarn::ArrayRef<uint32_t> offsetInfo,
                                 tarn::ArrayRef<MemberDecorationInfo> memberDecorations,
                                 tarn::ArrayRef<StructDecorationInfo> structDecorations);
};

} // namespace vexo::spirv

#endif // SPIRV_SPIRVTYPES_H
