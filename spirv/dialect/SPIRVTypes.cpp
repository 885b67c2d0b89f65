// The storages of the dialect's types, the type classes and views, and the
// requirement walkers.
#include "spirv/SPIRVTypes.h"
#include "spirv/SPIRVDialect.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/TypeSupport.h"

#include "tarn/ErrorHandling.h"
#include "tarn/SmallSet.h"
#include "tarn/Twine.h"

#include <algorithm>

using namespace vexo;
using namespace vexo::spirv;
using tarn::ArrayRef;

namespace vexo::spirv::detail {

// Identity of an array type: element type, count and stride together. Because the stride is in the
// key, an array of 4 floats with stride 0 and one with stride 4 are two distinct types, though
// both come out at 16 bytes.
struct ArrayTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<Type, unsigned, unsigned>;
  explicit ArrayTypeStorage(const KeyTy &key)
      : elementType(std::get<0>(key)), elementCount(std::get<1>(key)), stride(std::get<2>(key)) {}
  // Compares a stored type with a requested key by rebuilding the key from the fields. A component
  // added to KeyTy has to appear here and in the constructor, or two different requests would be
  // taken for one type.
  bool operator==(const KeyTy &key) const { return key == KeyTy(elementType, elementCount, stride); }
  static ArrayTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    // Placement new into the allocator's memory: the storage belongs to the allocator, and nothing
    // here deletes it.
    return new (allocator.allocate<ArrayTypeStorage>()) ArrayTypeStorage(key);
  }
  Type elementType;
  unsigned elementCount;
  unsigned stride;
};

// Like the fixed-size array but without a count in the key, since the length is unknown until run
// time.
struct RuntimeArrayTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<Type, unsigned>;
  explicit RuntimeArrayTypeStorage(const KeyTy &key) : elementType(std::get<0>(key)), stride(std::get<1>(key)) {}
  bool operator==(const KeyTy &key) const { return key == KeyTy(elementType, stride); }
  static RuntimeArrayTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<RuntimeArrayTypeStorage>()) RuntimeArrayTypeStorage(key);
  }
  Type elementType;
  unsigned stride;
};

// The storage class is part of the identity, so pointers to one pointee in Uniform and in
// StorageBuffer are different types.
struct PointerTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<Type, StorageClass>;
  explicit PointerTypeStorage(const KeyTy &key) : pointeeType(std::get<0>(key)), storageClass(std::get<1>(key)) {}
  bool operator==(const KeyTy &key) const { return key == KeyTy(pointeeType, storageClass); }
  static PointerTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<PointerTypeStorage>()) PointerTypeStorage(key);
  }
  Type pointeeType;
  StorageClass storageClass;
};

// With a single component the key is the image type itself, not a tuple.
struct SampledImageTypeStorage : public TypeStorage {
  using KeyTy = Type;
  explicit SampledImageTypeStorage(Type imageType) : imageType(imageType) {}
  bool operator==(const KeyTy &key) const { return key == imageType; }
  static SampledImageTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<SampledImageTypeStorage>()) SampledImageTypeStorage(key);
  }
  Type imageType;
};

// The six image parameters share one 16-bit word; each is masked to the
// width of its field.
struct ImageTypeStorage : public TypeStorage {
  using KeyTy = ImageTypeParameters;
  // A run of `width` bits starting at bit `shift` of the packed word. pack and unpack are inverses
  // as long as the value fits the width.
  struct Field {
    unsigned shift, width;
    // The mask keeps an oversized value from spilling into the neighbouring field, so a parameter
    // has to fit its own field to come back unchanged from unpack.
    uint16_t pack(uint32_t value) const { return uint16_t((value & mask()) << shift); }
    uint32_t unpack(uint16_t word) const { return (uint32_t(word) >> shift) & mask(); }
    // For the 6-bit format field this is (1 << 6) - 1 = 63; for a 1-bit field it is 1.
    uint32_t mask() const { return (1u << width) - 1; }
  };
  // Each field starts where the one before it ends: 0+3=3, 3+2=5, 5+1=6, 6+1=7, 7+2=9, and 9+6=15.
  // Fifteen of the sixteen bits are taken, so widening a field means moving all later shifts and
  // leaves just one spare bit.
  static constexpr Field kDim{0, 3}, kDepth{3, 2}, kArrayed{5, 1}, kSampling{6, 1}, kSamplerUse{7, 2},
      kFormat{9, 6};

  // The key's order (element type, dim, depth, arrayed, sampling, sampler use, format) is fixed by
  // position, so the std::get indices here and in operator== have to change together.
  explicit ImageTypeStorage(const KeyTy &key)
      : elementType(std::get<0>(key)),
        packed(uint16_t(kDim.pack(uint32_t(std::get<1>(key))) | kDepth.pack(uint32_t(std::get<2>(key))) |
                        kArrayed.pack(uint32_t(std::get<3>(key))) | kSampling.pack(uint32_t(std::get<4>(key))) |
                        kSamplerUse.pack(uint32_t(std::get<5>(key))) | kFormat.pack(uint32_t(std::get<6>(key))))) {}
  bool operator==(const KeyTy &key) const {
    // Unpacks each field and compares it with the unmasked key value, rather than packing the key
    // and comparing words.
    return elementType == std::get<0>(key) && kDim.unpack(packed) == uint32_t(std::get<1>(key)) &&
           kDepth.unpack(packed) == uint32_t(std::get<2>(key)) &&
           kArrayed.unpack(packed) == uint32_t(std::get<3>(key)) &&
           kSampling.unpack(packed) == uint32_t(std::get<4>(key)) &&
           kSamplerUse.unpack(packed) == uint32_t(std::get<5>(key)) &&
           kFormat.unpack(packed) == uint32_t(std::get<6>(key));
  }
  static ImageTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<ImageTypeStorage>()) ImageTypeStorage(key);
  }
  Type elementType;
  uint16_t packed;
};

// Rows and columns sit side by side: together they are the shape.
struct CooperativeMatrixTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<Type, int64_t, int64_t, Scope, CooperativeMatrixUseKHR>;
  explicit CooperativeMatrixTypeStorage(const KeyTy &key)
      : elementType(std::get<0>(key)), shape{std::get<1>(key), std::get<2>(key)}, scope(std::get<3>(key)),
        use(std::get<4>(key)) {}
  // The shape is split back into rows and columns to rebuild the key, so a 4x8 and an 8x4 matrix
  // stay different types.
  bool operator==(const KeyTy &key) const { return key == KeyTy(elementType, shape[0], shape[1], scope, use); }
  static CooperativeMatrixTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<CooperativeMatrixTypeStorage>()) CooperativeMatrixTypeStorage(key);
  }
  Type elementType;
  // Rows first, then columns. Held as int64_t, although the public counts are 32-bit, so that
  // getShape can hand out a view of this array without building one.
  int64_t shape[2];
  Scope scope;
  CooperativeMatrixUseKHR use;
};

// The row count is derived from the column vector and is not part of the
// key.
struct MatrixTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<Type, int64_t>;
  // Four columns of a 3-element vector give the shape {3, 4}: the first extent comes from the
  // column type, the second from the key.
  explicit MatrixTypeStorage(const KeyTy &key)
      : columnType(std::get<0>(key)), shape{columnLength(std::get<0>(key)), std::get<1>(key)} {}
  // shape[0] is left out on purpose: equal column types imply equal row counts.
  bool operator==(const KeyTy &key) const { return key == KeyTy(columnType, shape[1]); }
  static MatrixTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<MatrixTypeStorage>()) MatrixTypeStorage(key);
  }
  static int64_t columnLength(Type columnType) {
    auto vector = tarn::dyn_cast<VectorType>(columnType);
    // A column type that is no vector, or a vector of rank 0, gives a row count of 0, so
    // construction never reads the front of an empty shape.
    return vector && vector.getRank() > 0 ? vector.getShape().front() : 0;
  }
  Type columnType;
  int64_t shape[2];
};

// The shape has variable length, so the storage keeps a pointer and a length into allocator memory
// instead of an inline array.
struct TensorArmTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<ArrayRef<int64_t>, Type>;
  // `shape` must already live as long as the storage, because just its address is kept; construct
  // sees to that. An empty shape is normalised to a null pointer with length 0.
  TensorArmTypeStorage(ArrayRef<int64_t> shape, Type elementType)
      : shapeData(shape.empty() ? nullptr : shape.data()), shapeLength(int64_t(shape.size())),
        elementType(elementType) {}
  // Shapes are compared extent by extent, not by address, so a key that borrows a caller's
  // temporary array still finds the existing type.
  bool operator==(const KeyTy &key) const { return std::get<0>(key) == getShape() && std::get<1>(key) == elementType; }
  static TensorArmTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    // The key merely refers to the caller's extents, which may be gone after the call, hence the
    // copy into the allocator before the storage is built.
    return new (allocator.allocate<TensorArmTypeStorage>())
        TensorArmTypeStorage(allocator.copyInto(std::get<0>(key)), std::get<1>(key));
  }
  ArrayRef<int64_t> getShape() const { return ArrayRef<int64_t>(shapeData, size_t(shapeLength)); }
  const int64_t *shapeData;
  int64_t shapeLength;
  Type elementType;
};

// A literal struct is identified by its whole body; an identified struct by
// its name alone, its body being set later (once) through `mutate`. The
// body-set flag lives in the low bit of the member-array pointer.
struct StructTypeStorage : public TypeStorage {
  using MemberDecorationInfo = StructType::MemberDecorationInfo;
  using StructDecorationInfo = StructType::StructDecorationInfo;
  using KeyTy = std::tuple<tarn::StringRef, ArrayRef<Type>, ArrayRef<uint32_t>, ArrayRef<MemberDecorationInfo>,
                           ArrayRef<StructDecorationInfo>>;

  // For an identified struct the body in the key is ignored, so a lookup by name finds the type
  // whether or not its body has been set. A literal struct matches only a key with an empty name,
  // which keeps the two kinds apart even when their members agree.
  bool operator==(const KeyTy &key) const {
    if (isIdentified())
      return std::get<0>(key) == identifier;
    return std::get<0>(key).empty() && bodyEquals(std::get<1>(key), std::get<2>(key), std::get<3>(key),
                                                  std::get<4>(key));
  }

  static StructTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    auto *storage = new (allocator.allocate<StructTypeStorage>()) StructTypeStorage();
    tarn::StringRef name = std::get<0>(key);
    if (!name.empty()) {
      // The name is copied because the key borrows it. The body passed in the key is not stored:
      // an identified struct starts with no members and a clear body-set flag until mutate fills
      // it in.
      storage->identifier = allocator.copyInto(name);
      return storage;
    }
    // A literal struct gets its body at once and leaves the body-set flag clear; that flag has a
    // meaning for identified structs only.
    storage->storeBody(allocator, std::get<1>(key), std::get<2>(key), std::get<3>(key), std::get<4>(key));
    return storage;
  }

  // Sets the body of an identified struct, at most once. Since the name alone is the identity,
  // changing the body does not disturb the uniquing.
  tarn::LogicalResult mutate(StorageUniquer::StorageAllocator &allocator, ArrayRef<Type> memberTypes,
                             ArrayRef<uint32_t> offsets, ArrayRef<MemberDecorationInfo> memberDecorationList,
                             ArrayRef<StructDecorationInfo> structDecorationList) {
    // The body of a literal struct is its identity, so altering it in place would make the stored
    // type disagree with the key it was found by.
    if (!isIdentified())
      return tarn::failure();
    // Setting the same body again succeeds without storing anything; a different one fails and
    // leaves the first in place. The lists are compared in order.
    if (isBodySet())
      return tarn::success(bodyEquals(memberTypes, offsets, memberDecorationList, structDecorationList));
    storeBody(allocator, memberTypes, offsets, memberDecorationList, structDecorationList);
    // This has to follow storeBody, which overwrites the whole word and with it the flag. The flag
    // is what tells a body with no members from a body not yet set.
    memberTypesAndIsBodySet |= kBodySetBit;
    return tarn::success();
  }

  bool isIdentified() const { return !identifier.empty(); }
  bool isBodySet() const { return memberTypesAndIsBodySet & kBodySetBit; }
  ArrayRef<Type> getMemberTypes() const {
    // The flag bit must be cleared before the word is used as a pointer; otherwise the address of
    // a struct whose body is set would be off by one byte.
    return ArrayRef<Type>(reinterpret_cast<const Type *>(memberTypesAndIsBodySet & ~kBodySetBit), numMembers);
  }
  ArrayRef<uint32_t> getOffsets() const {
    // A null pointer stands for no offsets. Otherwise there are exactly numMembers of them, with
    // no count of their own, which is why isSoundBody insists on one offset per member.
    return offsetInfo ? ArrayRef<uint32_t>(offsetInfo, numMembers) : ArrayRef<uint32_t>();
  }
  ArrayRef<MemberDecorationInfo> getMemberDecorations() const {
    return memberDecorations ? ArrayRef<MemberDecorationInfo>(memberDecorations, numMemberDecorations)
                             : ArrayRef<MemberDecorationInfo>();
  }
  ArrayRef<StructDecorationInfo> getStructDecorations() const {
    return structDecorations ? ArrayRef<StructDecorationInfo>(structDecorations, numStructDecorations)
                             : ArrayRef<StructDecorationInfo>();
  }

  static constexpr uintptr_t kBodySetBit = 1;

  // Address of the member array with the body-set flag in bit 0. Read it through getMemberTypes
  // and isBodySet, not directly.
  uintptr_t memberTypesAndIsBodySet = 0;
  const uint32_t *offsetInfo = nullptr;
  // Length of the member array and also of offsetInfo when that is present.
  unsigned numMembers = 0;
  unsigned numMemberDecorations = 0;
  const MemberDecorationInfo *memberDecorations = nullptr;
  unsigned numStructDecorations = 0;
  const StructDecorationInfo *structDecorations = nullptr;
  tarn::StringRef identifier;

private:
  bool bodyEquals(ArrayRef<Type> memberTypes, ArrayRef<uint32_t> offsets,
                  ArrayRef<MemberDecorationInfo> memberDecorationList,
                  ArrayRef<StructDecorationInfo> structDecorationList) const {
    // Used both to unique literal structs and to recognise a repeated body in mutate, so a new
    // body component has to be compared here and stored in storeBody.
    return memberTypes == getMemberTypes() && offsets == getOffsets() &&
           memberDecorationList == getMemberDecorations() && structDecorationList == getStructDecorations();
  }
  // Copies all four lists into the allocator, so the caller's arrays may go away afterwards. The
  // counts are narrowed to unsigned.
  void storeBody(StorageUniquer::StorageAllocator &allocator, ArrayRef<Type> memberTypes, ArrayRef<uint32_t> offsets,
                 ArrayRef<MemberDecorationInfo> memberDecorationList,
                 ArrayRef<StructDecorationInfo> structDecorationList) {
    // An array of Type aligned to at least 2 has an even address, so bit 0 is zero in any pointer
    // stored below.
    static_assert(alignof(Type) >= 2, "the body-set flag needs a free low bit");
    memberTypesAndIsBodySet = reinterpret_cast<uintptr_t>(allocator.copyInto(memberTypes).data());
    numMembers = unsigned(memberTypes.size());
    offsetInfo = allocator.copyInto(offsets).data();
    memberDecorations = allocator.copyInto(memberDecorationList).data();
    numMemberDecorations = unsigned(memberDecorationList.size());
    structDecorations = allocator.copyInto(structDecorationList).data();
    numStructDecorations = unsigned(structDecorationList.size());
  }
};

} // namespace vexo::spirv::detail

//===----------------------------------------------------------------------===//
// Registration
//===----------------------------------------------------------------------===//

void SPIRVDialect::registerTypes() {
  // Each type class here that builds its instances through Base::get is in this list, so a new
  // type class belongs in it too.
  addType<ArrayType>();
  addType<CooperativeMatrixType>();
  addType<ImageType>();
  addType<MatrixType>();
  addType<NamedBarrierType>();
  addType<PointerType>();
  addType<RuntimeArrayType>();
  addType<SampledImageType>();
  addType<SamplerType>();
  addType<StructType>();
  addType<TensorArmType>();
}

//===----------------------------------------------------------------------===//
// Classification views
//===----------------------------------------------------------------------===//

// The product of the extents when all are static and the product is at
// most `limit`; no value for a dynamic extent or a larger product.
static std::optional<uint64_t> getStaticElementCount(ArrayRef<int64_t> shape, uint64_t limit) {
  // Starting from 1, an empty shape counts as one element.
  uint64_t count = 1;
  for (int64_t extent : shape) {
    // The sign is tested first, because a negative extent cast to uint64_t would turn into a huge
    // count. With the limit UINT32_MAX, {65536, 65535} gives 4294901760, while {65536, 65536}
    // gives 4294967296 and is refused.
    if (extent < 0 || __builtin_mul_overflow(count, uint64_t(extent), &count) || count > limit)
      return std::nullopt;
  }
  return count;
}

// No value for an unranked tensor, a dynamic extent or a count beyond 32 bits. The limit passed
// below is what makes the final narrowing lossless.
static std::optional<uint32_t> getTensorElementCount(TensorArmType tensor) {
  if (!tensor.hasRank())
    return std::nullopt;
  std::optional<uint64_t> count = getStaticElementCount(tensor.getShape(), UINT32_MAX);
  if (!count)
    return std::nullopt;
  return uint32_t(*count);
}

// The two 8-bit formats are accepted by name, so other 8-bit floats fail the width test. Width 16
// lets in both the half and the bfloat format; the requirement walkers tell them apart later.
bool ScalarType::isValid(FloatType type) {
  if (type.isFloat8E4M3FN() || type.isFloat8E5M2())
    return true;
  unsigned width = type.getWidth();
  return width == 16 || width == 32 || width == 64;
}

bool ScalarType::isValid(IntegerType type) {
  unsigned width = type.getWidth();
  // Width 1 is a valid scalar but has no byte size, see getSizeInBytes.
  return width == 1 || width == 8 || width == 16 || width == 32 || width == 64;
}

bool ScalarType::classof(Type type) {
  if (auto floatType = tarn::dyn_cast<FloatType>(type))
    return isValid(floatType);
  if (auto integerType = tarn::dyn_cast<IntegerType>(type))
    return isValid(integerType);
  return false;
}

bool CompositeType::isValid(VectorType type) {
  // The rank has to be checked before the front extent is read, since a rank-0 vector has no
  // extents.
  if (type.getRank() != 1)
    return false;
  int64_t count = type.getShape().front();
  if (count != 2 && count != 3 && count != 4 && count != 8 && count != 16)
    return false;
  Type element = type.getElementType();
  // Vectors of pointers are accepted as well as vectors of scalars.
  return ScalarType::classof(element) || tarn::isa<PointerType>(element);
}

bool CompositeType::classof(Type type) {
  if (!type)
    return false;
  // A vector type comes from outside the dialect, so its length and element need checking; the
  // dialect's own composites listed below qualify by class alone.
  if (auto vector = tarn::dyn_cast<VectorType>(type))
    return isValid(vector);
  return tarn::isa<ArrayType, CooperativeMatrixType, MatrixType, RuntimeArrayType, StructType, TensorArmType>(type);
}

// The index matters for a struct only; the other composites have one element type, which is
// returned whatever the index. That is why isHeldByValueIn can pass 0 for them. The result is a
// null type for a struct index out of range.
Type CompositeType::getElementType(unsigned index) const {
  if (auto array = tarn::dyn_cast<ArrayType>(*this))
    return array.getElementType();
  if (auto matrix = tarn::dyn_cast<CooperativeMatrixType>(*this))
    return matrix.getElementType();
  if (auto array = tarn::dyn_cast<RuntimeArrayType>(*this))
    return array.getElementType();
  if (auto vector = tarn::dyn_cast<VectorType>(*this))
    return vector.getElementType();
  if (auto tensor = tarn::dyn_cast<TensorArmType>(*this))
    return tensor.getElementType();
  // The element of a matrix is a whole column, while a cooperative matrix above yields its scalar
  // directly.
  if (auto matrix = tarn::dyn_cast<MatrixType>(*this))
    return matrix.getColumnType();
  if (auto structType = tarn::dyn_cast<StructType>(*this))
    return structType.getElementType(index);
  return Type();
}

// Zero means either no elements or no known count, so callers that care must ask
// hasCompileTimeKnownNumElements first.
unsigned CompositeType::getNumElements() const {
  if (auto array = tarn::dyn_cast<ArrayType>(*this))
    return array.getNumElements();
  if (auto structType = tarn::dyn_cast<StructType>(*this))
    return structType.getNumElements();
  if (auto tensor = tarn::dyn_cast<TensorArmType>(*this))
    return getTensorElementCount(tensor).value_or(0);
  if (auto vector = tarn::dyn_cast<VectorType>(*this))
    return unsigned(getStaticElementCount(vector.getShape(), UINT32_MAX).value_or(0));
  // Counts columns, in line with getElementType above. MatrixType::getNumElements counts scalars
  // instead: for four columns of three floats this gives 4 and that gives 12.
  if (auto matrix = tarn::dyn_cast<MatrixType>(*this))
    return matrix.getNumColumns();
  return 0;
}

bool CompositeType::hasCompileTimeKnownNumElements() const {
  if (tarn::isa<CooperativeMatrixType, RuntimeArrayType>(*this))
    return false;
  // Goes through the same helper as getNumElements, so the two cannot disagree about which tensors
  // have a known count.
  if (auto tensor = tarn::dyn_cast<TensorArmType>(*this))
    return getTensorElementCount(tensor).has_value();
  return true;
}

// Types of the dialect pass by their dialect alone. A builtin type passes only as a valid scalar
// or a valid vector, so an i7 or a vector of 5 floats is not a SPIRVType.
bool SPIRVType::classof(Type type) {
  if (!type)
    return false;
  if (type.getDialect().getTypeID() == TypeID::get<SPIRVDialect>())
    return true;
  if (ScalarType::classof(type))
    return true;
  if (auto vector = tarn::dyn_cast<VectorType>(type))
    return CompositeType::isValid(vector);
  return false;
}

bool SPIRVType::isScalarOrVector() const { return isIntOrFloat() || tarn::isa<VectorType>(*this); }

// Multiplies a byte size by a count, with no value on overflow.
static std::optional<int64_t> multiplySize(std::optional<int64_t> size, uint64_t count) {
  int64_t result;
  // The count is compared with INT64_MAX before the cast, which would otherwise turn a larger one
  // negative and hide it from the overflow test. A missing size is passed on as a missing result.
  if (!size || count > uint64_t(INT64_MAX) || __builtin_mul_overflow(*size, int64_t(count), &result))
    return std::nullopt;
  return result;
}

static std::optional<int64_t> getSizeOf(Type type) {
  // classof also rejects a null type, so the cast is reached only for types it is valid on;
  // everything else has no size.
  return SPIRVType::classof(type) ? tarn::cast<SPIRVType>(type).getSizeInBytes() : std::nullopt;
}

// Sizes are computed recursively from the element type up, and one unknown size on the way makes
// the whole unknown. Scalars, arrays, vectors and tensors can have a size; the other types fall
// through to the end and have none, even a struct with explicit offsets.
std::optional<int64_t> SPIRVType::getSizeInBytes() const {
  if (ScalarType::classof(*this)) {
    // A boolean has no defined byte size; dividing its width by 8 would give 0.
    if (isInteger(1))
      return std::nullopt;
    return int64_t(getIntOrFloatBitWidth() / 8);
  }
  // A stride is the distance between elements, so it alone sets the size.
  if (auto array = tarn::dyn_cast<ArrayType>(*this)) {
    // The element needs a known size even when a stride is given, so an array of structs has no
    // size.
    std::optional<int64_t> elementSize = getSizeOf(array.getElementType());
    if (!elementSize)
      return std::nullopt;
    // A stride of 0 means none was given, and the elements are then taken as tightly packed. Four
    // floats with stride 16 take 16 * 4 = 64 bytes, without a stride 4 * 4 = 16.
    int64_t step = array.getArrayStride() ? int64_t(array.getArrayStride()) : *elementSize;
    return multiplySize(step, array.getNumElements());
  }
  if (auto vector = tarn::dyn_cast<VectorType>(*this)) {
    std::optional<uint64_t> count = getStaticElementCount(vector.getShape(), uint64_t(INT64_MAX));
    return count ? multiplySize(getSizeOf(vector.getElementType()), *count) : std::nullopt;
  }
  if (auto tensor = tarn::dyn_cast<TensorArmType>(*this)) {
    // The rank is tested first, so a tensor without one has no size. For the shape {2, 3} of
    // 32-bit floats the result is 6 * 4 = 24 bytes.
    std::optional<uint64_t> count =
        tensor.hasRank() ? getStaticElementCount(tensor.getShape(), uint64_t(INT64_MAX)) : std::nullopt;
    return count ? multiplySize(getSizeOf(tensor.getElementType()), *count) : std::nullopt;
  }
  return std::nullopt;
}

//===----------------------------------------------------------------------===//
// ArrayType, RuntimeArrayType, PointerType
//===----------------------------------------------------------------------===//

// The context of the type a composite is built from; a null type is a
// caller's fault, reported as such rather than followed.
static VEXOContext *contextOf(Type type, const char *typeName, const char *what) {
  if (!type)
    tarn::report_fatal_error(tarn::Twine(typeName) + "::get: the " + what + " is a null type");
  return type.getContext();
}

// Stride 0 stands for no explicit stride, as getSizeInBytes reads it.
ArrayType ArrayType::get(Type elementType, unsigned elementCount) { return get(elementType, elementCount, 0); }

ArrayType ArrayType::get(Type elementType, unsigned elementCount, unsigned stride) {
  return Base::get(contextOf(elementType, "ArrayType", "element type"), spirv::detail::ArrayTypeStorage::KeyTy(elementType, elementCount, stride));
}

Type ArrayType::getElementType() const { return getImpl()->elementType; }
unsigned ArrayType::getNumElements() const { return getImpl()->elementCount; }
unsigned ArrayType::getArrayStride() const { return getImpl()->stride; }

RuntimeArrayType RuntimeArrayType::get(Type elementType) { return get(elementType, 0); }

RuntimeArrayType RuntimeArrayType::get(Type elementType, unsigned stride) {
  return Base::get(contextOf(elementType, "RuntimeArrayType", "element type"), spirv::detail::RuntimeArrayTypeStorage::KeyTy(elementType, stride));
}

Type RuntimeArrayType::getElementType() const { return getImpl()->elementType; }
unsigned RuntimeArrayType::getArrayStride() const { return getImpl()->stride; }

// The pointee may be an identified struct whose body is not set yet. A self-referring struct is
// built that way: getIdentified, then a pointer to it, then trySetBody with that pointer among the
// members.
PointerType PointerType::get(Type pointeeType, StorageClass storageClass) {
  return Base::get(contextOf(pointeeType, "PointerType", "pointee type"), spirv::detail::PointerTypeStorage::KeyTy(pointeeType, storageClass));
}

Type PointerType::getPointeeType() const { return getImpl()->pointeeType; }
StorageClass PointerType::getStorageClass() const { return getImpl()->storageClass; }

//===----------------------------------------------------------------------===//
// ImageType, SampledImageType, SamplerType, NamedBarrierType
//===----------------------------------------------------------------------===//

ImageType ImageType::get(const ImageTypeParameters &parameters) {
  // The element type is the one parameter that carries a context; the rest are enum values that
  // the storage packs into its word.
  return Base::get(contextOf(std::get<0>(parameters), "ImageType", "element type"), parameters);
}

using ImageStorage = spirv::detail::ImageTypeStorage;
Type ImageType::getElementType() const { return getImpl()->elementType; }
// This and the following getters unpack their field on every call, casting the bits back to the
// enum they were packed from.
Dim ImageType::getDim() const { return Dim(ImageStorage::kDim.unpack(getImpl()->packed)); }
ImageDepthInfo ImageType::getDepthInfo() const {
  return ImageDepthInfo(ImageStorage::kDepth.unpack(getImpl()->packed));
}
ImageArrayedInfo ImageType::getArrayedInfo() const {
  return ImageArrayedInfo(ImageStorage::kArrayed.unpack(getImpl()->packed));
}
ImageSamplingInfo ImageType::getSamplingInfo() const {
  return ImageSamplingInfo(ImageStorage::kSampling.unpack(getImpl()->packed));
}
ImageSamplerUseInfo ImageType::getSamplerUseInfo() const {
  return ImageSamplerUseInfo(ImageStorage::kSamplerUse.unpack(getImpl()->packed));
}
ImageFormat ImageType::getImageFormat() const {
  return ImageFormat(ImageStorage::kFormat.unpack(getImpl()->packed));
}

SampledImageType SampledImageType::get(Type imageType) {
  return Base::get(contextOf(imageType, "SampledImageType", "image type"), imageType);
}

// Reports a bad image type through emitError and returns a null type, so the caller has to test
// the result.
SampledImageType SampledImageType::getChecked(tarn::function_ref<InFlightDiagnostic()> emitError, Type imageType) {
  if (tarn::failed(verifyInvariants(emitError, imageType)))
    return SampledImageType();
  return get(imageType);
}

tarn::LogicalResult SampledImageType::verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError,
                                                       Type imageType) {
  // The Dim can be read only once the type is known to be an image, hence the order of the two
  // checks.
  auto image = tarn::dyn_cast<ImageType>(imageType);
  if (!image)
    return emitError() << "expected image type";
  if (image.getDim() == Dim::SubpassData || image.getDim() == Dim::Buffer)
    return emitError() << "Dim must not be SubpassData or Buffer";
  return tarn::success();
}

Type SampledImageType::getImageType() const { return getImpl()->imageType; }

// With no parameters there is nothing to take the context from, so it is passed in, and a context
// has one such type.
SamplerType SamplerType::get(VEXOContext *context) { return Base::get(context); }
NamedBarrierType NamedBarrierType::get(VEXOContext *context) { return Base::get(context); }

//===----------------------------------------------------------------------===//
// CooperativeMatrixType
//===----------------------------------------------------------------------===//

CooperativeMatrixType CooperativeMatrixType::get(Type elementType, uint32_t rows, uint32_t columns, Scope scope,
                                                 CooperativeMatrixUseKHR use) {
  // The counts are widened from 32 to 64 bits, so getRows and getColumns can narrow them back
  // without loss.
  return Base::get(contextOf(elementType, "CooperativeMatrixType", "element type"), spirv::detail::CooperativeMatrixTypeStorage::KeyTy(
                                                 elementType, int64_t(rows), int64_t(columns), scope, use));
}

Type CooperativeMatrixType::getElementType() const { return getImpl()->elementType; }
uint32_t CooperativeMatrixType::getRows() const { return uint32_t(getImpl()->shape[0]); }
uint32_t CooperativeMatrixType::getColumns() const { return uint32_t(getImpl()->shape[1]); }
// A view of the two extents inside the storage, not a copy.
ArrayRef<int64_t> CooperativeMatrixType::getShape() const { return getImpl()->shape; }
Scope CooperativeMatrixType::getScope() const { return getImpl()->scope; }
CooperativeMatrixUseKHR CooperativeMatrixType::getUse() const { return getImpl()->use; }

// Whether `shape` is two extents that fit the 32-bit counts of the matrix
// types (`minimum` is the smallest extent accepted).
static bool isTwoExtentShape(ArrayRef<int64_t> shape, int64_t minimum) {
  // The upper bound protects the casts to uint32_t in both cloneWith methods: an extent of
  // 4294967296 would otherwise become 0. Since the minimum is 0 or 1 at the call sites, negative
  // extents are refused as well.
  return shape.size() == 2 && shape[0] >= minimum && shape[1] >= minimum && shape[0] <= int64_t(UINT32_MAX) &&
         shape[1] <= int64_t(UINT32_MAX);
}

// Replaces the element type and, if given, the shape; scope and use are carried over. A null
// element type or an unusable shape gives a null type instead of an error.
Type CooperativeMatrixType::cloneWith(std::optional<ArrayRef<int64_t>> shape, Type elementType) const {
  if (!elementType)
    return Type();
  if (!shape)
    return get(elementType, getRows(), getColumns(), getScope(), getUse());
  // Zero extents are accepted here, unlike in MatrixType::cloneWith, which asks for at least 1.
  if (!isTwoExtentShape(*shape, 0))
    return Type();
  return get(elementType, uint32_t((*shape)[0]), uint32_t((*shape)[1]), getScope(), getUse());
}

//===----------------------------------------------------------------------===//
// MatrixType
//===----------------------------------------------------------------------===//

MatrixType MatrixType::get(Type columnType, uint32_t columnCount) {
  // The row count is not passed: the storage reads it from the column vector.
  return Base::get(contextOf(columnType, "MatrixType", "column type"), spirv::detail::MatrixTypeStorage::KeyTy(columnType, int64_t(columnCount)));
}

MatrixType MatrixType::getChecked(tarn::function_ref<InFlightDiagnostic()> emitError, Type columnType,
                                  uint32_t columnCount) {
  if (tarn::failed(verifyInvariants(emitError, columnType, columnCount)))
    return MatrixType();
  return get(columnType, columnCount);
}

// The limit applies to columns and to rows, so a verified matrix holds between 2 * 2 = 4 and 4 * 4
// = 16 scalars.
static bool isTwoToFour(int64_t count) { return count >= 2 && count <= 4; }

tarn::LogicalResult MatrixType::verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError,
                                                 Type columnType, uint32_t columnCount) {
  if (!isTwoToFour(columnCount))
    return emitError() << "matrix can have 2, 3, or 4 columns only";
  // Must come before the cast to VectorType below, which needs a vector; in the same way the rank
  // check further down comes before front().
  if (!isValidColumnType(columnType))
    return emitError() << "matrix columns must be vectors of floats";
  ArrayRef<int64_t> columnShape = tarn::cast<VectorType>(columnType).getShape();
  if (columnShape.size() != 1)
    return emitError() << "matrix columns must be 1D vectors";
  if (!isTwoToFour(columnShape.front()))
    return emitError() << "matrix columns must be of size 2, 3, or 4";
  return tarn::success();
}

bool MatrixType::isValidColumnType(Type columnType) {
  auto vector = tarn::dyn_cast<VectorType>(columnType);
  // Looks at the element type alone. Rank and length are left to verifyInvariants, which has
  // separate messages for them.
  return vector && tarn::isa<FloatType>(vector.getElementType());
}

Type MatrixType::getColumnType() const { return getImpl()->columnType; }
Type MatrixType::getElementType() const {
  auto vector = tarn::dyn_cast<VectorType>(getColumnType());
  return vector ? vector.getElementType() : Type();
}
uint32_t MatrixType::getNumColumns() const { return uint32_t(getImpl()->shape[1]); }
uint32_t MatrixType::getNumRows() const { return uint32_t(getImpl()->shape[0]); }
uint32_t MatrixType::getNumElements() const { return getNumRows() * getNumColumns(); }
ArrayRef<int64_t> MatrixType::getShape() const { return getImpl()->shape; }

// The "element" of a matrix in this method is its column vector, not a scalar, so anything but a
// vector type is refused with a null type.
Type MatrixType::cloneWith(std::optional<ArrayRef<int64_t>> shape, Type elementType) const {
  auto columnType = tarn::dyn_cast<VectorType>(elementType);
  if (!columnType)
    return Type();
  if (!shape)
    return get(columnType, getNumColumns());
  if (!isTwoExtentShape(*shape, 1))
    return Type();
  // Given a shape, its first extent sets the column length and only the scalar type of the passed
  // vector is kept. The shape {3, 4} with a vector of 2 floats gives four columns of 3 floats.
  int64_t columnShape[] = {(*shape)[0]};
  VectorType newColumnType = VectorType::get(columnShape, columnType.getElementType());
  return get(newColumnType, uint32_t((*shape)[1]));
}

//===----------------------------------------------------------------------===//
// TensorArmType
//===----------------------------------------------------------------------===//

TensorArmType TensorArmType::get(ArrayRef<int64_t> shape, Type elementType) {
  return Base::get(contextOf(elementType, "TensorArmType", "element type"), spirv::detail::TensorArmTypeStorage::KeyTy(shape, elementType));
}

tarn::LogicalResult TensorArmType::verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError,
                                                    ArrayRef<int64_t> shape, Type) {
  // Zero is ruled out first, so that below every extent is either negative (dynamic) or positive
  // (static).
  if (std::find(shape.begin(), shape.end(), 0) != shape.end())
    return emitError() << "arm.tensor do not support dimensions = 0";
  bool anyDynamic = std::any_of(shape.begin(), shape.end(), [](int64_t extent) { return extent < 0; });
  bool anyStatic = std::any_of(shape.begin(), shape.end(), [](int64_t extent) { return extent > 0; });
  // All or nothing: {2, 3} and {-1, -1} pass, {2, -1} does not. An empty shape passes, as neither
  // flag is set.
  if (anyDynamic && anyStatic)
    return emitError() << "arm.tensor shape dimensions must be either fully dynamic or completed shaped";
  return tarn::success();
}

ArrayRef<int64_t> TensorArmType::getShape() const { return getImpl()->getShape(); }
Type TensorArmType::getElementType() const { return getImpl()->elementType; }

Type TensorArmType::cloneWith(std::optional<ArrayRef<int64_t>> shape, Type elementType) const {
  if (!elementType)
    return Type();
  // Without a new shape the current one is reused. It points into this type's storage and is valid
  // for the duration of the call.
  return get(shape ? *shape : getShape(), elementType);
}

//===----------------------------------------------------------------------===//
// StructType
//===----------------------------------------------------------------------===//

// A body is sound when its offsets, if any, are one per member and every
// member decoration names a member.
static bool isSoundBody(ArrayRef<Type> memberTypes, ArrayRef<uint32_t> offsetInfo,
                        ArrayRef<StructType::MemberDecorationInfo> memberDecorations) {
  // Offsets are optional as a whole but not singly, because the storage keeps no separate count
  // for them.
  if (!offsetInfo.empty() && offsetInfo.size() != memberTypes.size())
    return false;
  return std::all_of(memberDecorations.begin(), memberDecorations.end(), [&](const auto &info) {
    // With three members the valid indices are 0 to 2; a decoration on index 3 makes the body
    // unsound.
    return info.memberIndex < memberTypes.size();
  });
}

// A member that is a null type is the caller's fault, as for the other
// composites: it would print as text that no parser reads back.
static void checkMembersAreTypes(ArrayRef<Type> memberTypes, const char *function) {
  if (std::any_of(memberTypes.begin(), memberTypes.end(), [](Type member) { return !member; }))
    tarn::report_fatal_error(tarn::Twine("StructType::") + function + ": a member type is a null type");
}

StructType StructType::get(ArrayRef<Type> memberTypes, ArrayRef<uint32_t> offsetInfo,
                           ArrayRef<MemberDecorationInfo> memberDecorations,
                           ArrayRef<StructDecorationInfo> structDecorations) {
  // The context is taken from the first member, so without members there is none and the result is
  // a null type. An empty literal struct needs the overload that takes a context.
  if (memberTypes.empty())
    return StructType();
  // Has to precede front().getContext(), which would otherwise be called on a null first member.
  // The other overload repeats the check because it can be called directly.
  checkMembersAreTypes(memberTypes, "get");
  return get(memberTypes.front().getContext(), memberTypes, offsetInfo, memberDecorations, structDecorations);
}

StructType StructType::get(VEXOContext *context, ArrayRef<Type> memberTypes, ArrayRef<uint32_t> offsetInfo,
                           ArrayRef<MemberDecorationInfo> memberDecorations,
                           ArrayRef<StructDecorationInfo> structDecorations) {
  checkMembersAreTypes(memberTypes, "get");
  // An unsound body gives a null type, whereas a null member above is treated as fatal.
  if (!isSoundBody(memberTypes, offsetInfo, memberDecorations))
    return StructType();
  // Sorted, so that the order in which decorations are listed does not
  // make another type.
  tarn::SmallVector<MemberDecorationInfo, 4> sortedMemberDecorations(memberDecorations.begin(),
                                                                     memberDecorations.end());
  // Uniquing compares the lists in order, so without sorting the same decorations listed as
  // members 1, 0 and as 0, 1 would make two types. The sort works on copies because the arguments
  // are read-only views.
  std::sort(sortedMemberDecorations.begin(), sortedMemberDecorations.end());
  tarn::SmallVector<StructDecorationInfo, 1> sortedStructDecorations(structDecorations.begin(),
                                                                     structDecorations.end());
  std::sort(sortedStructDecorations.begin(), sortedStructDecorations.end());
  // The empty name marks the key as that of a literal struct. The sorted local lists may be passed
  // by reference, as the storage copies them.
  return Base::get(context, spirv::detail::StructTypeStorage::KeyTy(tarn::StringRef(), memberTypes, offsetInfo,
                                                             sortedMemberDecorations, sortedStructDecorations));
}

StructType StructType::getIdentified(VEXOContext *context, tarn::StringRef identifier) {
  // Only the name takes part in the lookup, so a second call with the same name returns the same
  // type along with any body it has been given since. The empty lists do not reset that body.
  return Base::get(context, spirv::detail::StructTypeStorage::KeyTy(identifier, {}, {}, {}, {}));
}

// Gives a named struct a body with no members. Repeating the call is harmless, since setting an
// equal body succeeds, but a name that already has members yields a null type.
StructType StructType::getEmpty(VEXOContext *context, tarn::StringRef identifier) {
  StructType structType = getIdentified(context, identifier);
  // An empty name produces a literal struct without members, which is complete already; trySetBody
  // would fail on it.
  if (!structType.isIdentified())
    return structType;
  if (tarn::failed(structType.trySetBody({}, {}, {}, {})))
    return StructType();
  return structType;
}

bool StructType::isIdentified() const { return getImpl()->isIdentified(); }
tarn::StringRef StructType::getIdentifier() const { return getImpl()->identifier; }
unsigned StructType::getNumElements() const { return getImpl()->numMembers; }

Type StructType::getElementType(unsigned index) const {
  ArrayRef<Type> members = getImpl()->getMemberTypes();
  // An index out of range yields a null type, and so does any index while the body of an
  // identified struct is still unset.
  return index < members.size() ? members[index] : Type();
}

TypeRange StructType::getElementTypes() const { return TypeRange(getImpl()->getMemberTypes()); }
bool StructType::hasOffset() const { return getImpl()->offsetInfo != nullptr; }

std::optional<uint32_t> StructType::getMemberOffset(unsigned index) const {
  ArrayRef<uint32_t> offsets = getImpl()->getOffsets();
  // A struct without offsets has an empty list, so the one range check covers both a missing
  // offset list and a bad index.
  if (index >= offsets.size())
    return std::nullopt;
  return offsets[index];
}

bool StructType::hasDecoration(Decoration decoration) const {
  ArrayRef<StructDecorationInfo> decorations = getImpl()->getStructDecorations();
  return std::any_of(decorations.begin(), decorations.end(),
                     [&](const StructDecorationInfo &info) { return info.decoration == decoration; });
}

void StructType::getMemberDecorations(tarn::SmallVectorImpl<MemberDecorationInfo> &memberDecorations) const {
  ArrayRef<MemberDecorationInfo> stored = getImpl()->getMemberDecorations();
  // The caller's vector is replaced, not extended; the same holds for the other decoration
  // getters.
  memberDecorations.clear();
  memberDecorations.append(stored.begin(), stored.end());
}

// Every record is looked at: a body set through trySetBody need not keep
// the records grouped by member.
void StructType::getMemberDecorations(unsigned index,
                                      tarn::SmallVectorImpl<MemberDecorationInfo> &memberDecorations) const {
  memberDecorations.clear();
  for (const MemberDecorationInfo &info : getImpl()->getMemberDecorations())
    if (info.memberIndex == index)
      memberDecorations.push_back(info);
}

void StructType::getStructDecorations(tarn::SmallVectorImpl<StructDecorationInfo> &structDecorations) const {
  ArrayRef<StructDecorationInfo> stored = getImpl()->getStructDecorations();
  structDecorations.clear();
  structDecorations.append(stored.begin(), stored.end());
}

// Tells whether this struct occurs in `types` by value at any depth, using a worklist instead of
// recursion. Pointers are not composites, so the search stops at them: a member that points to
// this struct is fine, while an array of this struct is found through its element type.
bool StructType::isHeldByValueIn(ArrayRef<Type> types) const {
  tarn::SmallVector<Type, 8> worklist(types.begin(), types.end());
  tarn::SmallSet<const void *, 8> visited;
  while (!worklist.empty()) {
    Type type = worklist.back();
    worklist.pop_back();
    // Compared before the visited and composite tests, so the struct is recognised the moment it
    // is taken from the list.
    if (type == *this)
      return true;
    // Each composite is expanded once, which keeps shared nested structs from being walked again
    // and again. classof also drops null types here.
    if (!CompositeType::classof(type) || !visited.insert(type.getAsOpaquePointer()).second)
      continue;
    if (auto structType = tarn::dyn_cast<StructType>(type)) {
      TypeRange members = structType.getElementTypes();
      worklist.append(members.begin(), members.end());
    } else {
      // All elements of a non-struct composite have the same type, so looking at one is enough.
      worklist.push_back(tarn::cast<CompositeType>(type).getElementType(0));
    }
  }
  return false;
}

tarn::LogicalResult StructType::trySetBody(ArrayRef<Type> memberTypes, ArrayRef<uint32_t> offsetInfo,
                                           ArrayRef<MemberDecorationInfo> memberDecorations,
                                           ArrayRef<StructDecorationInfo> structDecorations) {
  checkMembersAreTypes(memberTypes, "trySetBody");
  // A struct that contained itself by value would have no finite layout. Indirect cycles are
  // caught when the last body is set: if A already holds B, giving B a member of type A finds B
  // inside A and fails.
  if (!isSoundBody(memberTypes, offsetInfo, memberDecorations) || isHeldByValueIn(memberTypes))
    return tarn::failure();
  // The storage has the last word: this fails for a literal struct and for an identified one that
  // already has a different body.
  return Base::mutate(memberTypes, offsetInfo, memberDecorations, structDecorations);
}

//===----------------------------------------------------------------------===//
// Requirement walkers
//===----------------------------------------------------------------------===//

namespace {

// What both walkers share: each (type, storage class) pair is visited once,
// and the current storage class changes only for the pointee of a pointer.
// A struct that reaches itself through a pointer is so visited at most once
// per storage class, and the walk ends.
template <typename Derived, typename RequirementT> class TypeVisitorBase {
public:
  using OutputVector = tarn::SmallVectorImpl<ArrayRef<RequirementT>>;

  // `output` is borrowed and appended to. `storage` is the class the outermost type is used in;
  // without a value, requirements that depend on a storage class are not collected until a pointer
  // supplies one.
  TypeVisitorBase(OutputVector &output, std::optional<StorageClass> storage) : output(output), storage(storage) {}

  // The single entry point for types, nested ones included; derived visitors must recurse through
  // it and not through visit, or the filter and the visited set are bypassed.
  void add(Type type) {
    if (!SPIRVType::classof(type))
      return;
    // The pair is recorded before the visit, so a type met again during its own visit returns at
    // once. The storage class is part of it because a 16-bit integer needs different things in
    // StorageBuffer and in Input.
    if (!visited.insert({type.getAsOpaquePointer(), storage}).second)
      return;
    // Static dispatch to the derived class, without a virtual call.
    static_cast<Derived *>(this)->visit(type);
  }

protected:
  void addPointee(PointerType pointer) {
    // The outer class is restored afterwards so that later members are not affected. In a struct
    // used in Uniform with a pointer into StorageBuffer followed by an i8, the i8 is again judged
    // under Uniform.
    std::optional<StorageClass> outer = storage;
    storage = pointer.getStorageClass();
    add(pointer.getPointeeType());
    storage = outer;
  }
  void addMembers(StructType structType) {
    // Members inherit the struct's storage class.
    for (Type member : structType.getElementTypes())
      add(member);
  }
  void push(std::optional<ArrayRef<RequirementT>> list) {
    // An absent list means no requirement and adds nothing.
    if (list)
      output.push_back(*list);
  }
  // One static list per set of alternatives, in the order written.
  template <RequirementT... Alternatives> void push() {
    // Static, so that the stored view stays valid after the visitor is gone. One push is one
    // requirement that any of its alternatives meets; separate pushes are separate requirements.
    static constexpr RequirementT list[] = {Alternatives...};
    output.push_back(ArrayRef<RequirementT>(list));
  }

  OutputVector &output;
  std::optional<StorageClass> storage;

private:
  // Lives as long as one walk. It removes repeated types, not repeated requirements: two different
  // runtime arrays each push Shader.
  tarn::SmallSet<std::pair<const void *, std::optional<StorageClass>>, 4> visited;
};

bool isFloat8(Type type) { return type.isFloat8E4M3FN() || type.isFloat8E5M2(); }
bool isInteger64(Type type) { return type.isInteger(64); }

class TypeExtensionVisitor : public TypeVisitorBase<TypeExtensionVisitor, Extension> {
public:
  using TypeVisitorBase::TypeVisitorBase;

  // Visits the component types and adds the extension the type itself calls for. Types without a
  // branch, such as samplers, need none.
  void visit(Type type) {
    if (auto matrix = tarn::dyn_cast<CooperativeMatrixType>(type)) {
      add(matrix.getElementType());
      push<Extension::SPV_KHR_cooperative_matrix>();
    } else if (auto image = tarn::dyn_cast<ImageType>(type)) {
      if (isInteger64(image.getElementType()))
        push<Extension::SPV_EXT_shader_image_int64>();
      add(image.getElementType());
    } else if (auto pointer = tarn::dyn_cast<PointerType>(type)) {
      // The pointee is walked under the pointer's storage class, then the class contributes its
      // own extensions.
      addPointee(pointer);
      push(spirv::getExtensions(pointer.getStorageClass()));
    } else if (ScalarType::classof(type)) {
      addScalar(type);
    } else if (auto tensor = tarn::dyn_cast<TensorArmType>(type)) {
      add(tensor.getElementType());
      push<Extension::SPV_ARM_tensors>();
    } else if (auto array = tarn::dyn_cast<ArrayType>(type)) {
      add(array.getElementType());
    } else if (auto array = tarn::dyn_cast<RuntimeArrayType>(type)) {
      add(array.getElementType());
    } else if (auto vector = tarn::dyn_cast<VectorType>(type)) {
      add(vector.getElementType());
    } else if (auto matrix = tarn::dyn_cast<MatrixType>(type)) {
      add(matrix.getElementType());
    } else if (auto sampledImage = tarn::dyn_cast<SampledImageType>(type)) {
      add(sampledImage.getImageType());
    } else if (auto structType = tarn::dyn_cast<StructType>(type)) {
      addMembers(structType);
    }
  }

private:
  void addScalar(Type type) {
    // These depend on the format alone and apply in any storage class, so they come before the
    // early return below.
    if (type.isBF16())
      push<Extension::SPV_KHR_bfloat16>();
    if (isFloat8(type))
      push<Extension::SPV_EXT_float8>();
    if (!storage)
      return;
    unsigned width = type.getIntOrFloatBitWidth();
    switch (*storage) {
    case StorageClass::Uniform:
    case StorageClass::PushConstant:
    case StorageClass::StorageBuffer:
      if (width == 8)
        push<Extension::SPV_KHR_8bit_storage>();
      // The three buffer-like classes share the 16-bit rule with Input and Output but have the
      // 8-bit one to themselves. An i8 in Uniform needs the 8-bit extension, an i8 in Input none,
      // and an i16 the 16-bit extension in all five.
      [[fallthrough]];
    case StorageClass::Input:
    case StorageClass::Output:
      if (width == 16)
        push<Extension::SPV_KHR_16bit_storage>();
      break;
    default:
      break;
    }
  }
};

class TypeCapabilityVisitor : public TypeVisitorBase<TypeCapabilityVisitor, Capability> {
public:
  using TypeVisitorBase::TypeVisitorBase;

  void visit(Type type) {
    if (auto matrix = tarn::dyn_cast<CooperativeMatrixType>(type)) {
      Type element = matrix.getElementType();
      add(element);
      push<Capability::CooperativeMatrixKHR>();
      // On top of what the element adds as a scalar, these formats need a capability of their own
      // when used in a cooperative matrix.
      if (element.isBF16())
        push<Capability::BFloat16CooperativeMatrixKHR>();
      if (isFloat8(element))
        push<Capability::Float8CooperativeMatrixEXT>();
    } else if (auto image = tarn::dyn_cast<ImageType>(type)) {
      addImage(image);
    } else if (auto matrix = tarn::dyn_cast<MatrixType>(type)) {
      add(matrix.getColumnType());
      push<Capability::Matrix>();
    } else if (auto pointer = tarn::dyn_cast<PointerType>(type)) {
      addPointee(pointer);
      push(spirv::getCapabilities(pointer.getStorageClass()));
    } else if (auto array = tarn::dyn_cast<RuntimeArrayType>(type)) {
      add(array.getElementType());
      push<Capability::Shader>();
    } else if (ScalarType::classof(type)) {
      addScalar(type);
    } else if (auto tensor = tarn::dyn_cast<TensorArmType>(type)) {
      add(tensor.getElementType());
      push<Capability::TensorsARM>();
    } else if (auto vector = tarn::dyn_cast<VectorType>(type)) {
      add(vector.getElementType());
      int64_t count = vector.getNumElements();
      // classof has already limited the length to 2, 3, 4, 8 or 16, and the first three need no
      // capability.
      if (count == 8 || count == 16)
        push<Capability::Vector16>();
    } else if (auto array = tarn::dyn_cast<ArrayType>(type)) {
      add(array.getElementType());
    } else if (auto sampledImage = tarn::dyn_cast<SampledImageType>(type)) {
      add(sampledImage.getImageType());
    } else if (auto structType = tarn::dyn_cast<StructType>(type)) {
      addMembers(structType);
    } else if (tarn::isa<NamedBarrierType>(type)) {
      push<Capability::NamedBarrier>();
    }
  }

private:
  void addImage(ImageType image) {
    addImageDim(image);
    // Not every format has capabilities attached; those without give no value.
    if (std::optional<ArrayRef<Capability>> formatCaps = spirv::getCapabilities(image.getImageFormat()))
      push(formatCaps);
    // Needed in addition to Int64, which the element type adds by itself through addScalar.
    if (isInteger64(image.getElementType()))
      push<Capability::Int64ImageEXT>();
    add(image.getElementType());
  }

  void addImageDim(ImageType image) {
    ImageSamplerUseInfo samplerUse = image.getSamplerUseInfo();
    bool arrayed = image.getArrayedInfo() == ImageArrayedInfo::Arrayed;
    switch (image.getDim()) {
    case Dim::Dim1D:
      // Known sampler use decides between the two capabilities. If it is not known, both go into
      // one list, so either satisfies the requirement.
      if (samplerUse == ImageSamplerUseInfo::NeedSampler)
        push<Capability::Sampled1D>();
      else if (samplerUse == ImageSamplerUseInfo::NoSampler)
        push<Capability::Image1D>();
      else
        push<Capability::Image1D, Capability::Sampled1D>();
      break;
    case Dim::Dim2D:
      // A single-sampled 2D image has no requirement of its own.
      if (image.getSamplingInfo() != ImageSamplingInfo::MultiSampled)
        break;
      if (samplerUse == ImageSamplerUseInfo::NoSampler)
        push<Capability::StorageImageMultisample>();
      // Pushed as a list of its own, so an arrayed multisampled image without a sampler requires
      // both capabilities, not one of them.
      if (arrayed)
        push<Capability::ImageMSArray>();
      break;
    case Dim::Cube:
      push<Capability::Shader>();
      if (arrayed)
        push<Capability::ImageCubeArray>();
      break;
    case Dim::Rect:
      // Either capability will do here, whatever the sampler use.
      push<Capability::ImageRect, Capability::SampledRect>();
      break;
    case Dim::Buffer:
      if (samplerUse == ImageSamplerUseInfo::NeedSampler)
        push<Capability::SampledBuffer>();
      else if (samplerUse == ImageSamplerUseInfo::NoSampler)
        push<Capability::ImageBuffer>();
      else
        push<Capability::ImageBuffer, Capability::SampledBuffer>();
      break;
    case Dim::SubpassData:
      push<Capability::InputAttachment>();
      break;
    default:
      break;
    }
  }

  // An 8- or 16-bit scalar in an interface storage class needs that storage
  // class's access capability instead of the width capability.
  void addScalar(Type type) {
    unsigned width = type.getIntOrFloatBitWidth();
    // An i16 in StorageBuffer adds StorageBuffer16BitAccess and not Int16. An i64 there gets no
    // access capability, so the walk goes on and adds Int64.
    if (storage && addStorageAccess(*storage, width))
      return;
    // Widths 1 and 32 add nothing, and neither does a 32-bit float below.
    if (type.isInteger()) {
      if (width == 8)
        push<Capability::Int8>();
      else if (width == 16)
        push<Capability::Int16>();
      else if (width == 64)
        push<Capability::Int64>();
      return;
    }
    if (width == 8)
      push<Capability::Float8EXT>();
    else if (width == 16 && type.isBF16())
      push<Capability::BFloat16TypeKHR>();
    else if (width == 16)
      push<Capability::Float16>();
    else if (width == 64)
      push<Capability::Float64>();
  }

  // Returns true when an access capability was pushed and false when the caller still has to add
  // the width capability.
  bool addStorageAccess(StorageClass storageClass, unsigned width) {
    switch (storageClass) {
    case StorageClass::Input:
    case StorageClass::Output:
      // There is no 8-bit access capability for these two classes, so an i8 in Input falls back to
      // Int8.
      if (width != 16)
        return false;
      push<Capability::StorageInputOutput16>();
      return true;
    case StorageClass::Uniform:
      if (width == 8)
        push<Capability::UniformAndStorageBuffer8BitAccess>();
      else if (width == 16)
        push<Capability::StorageUniform16>();
      // Repeats the widths pushed above: the result has to be true in just those cases, or a width
      // would end up with both capabilities or with neither.
      return width == 8 || width == 16;
    case StorageClass::PushConstant:
      if (width == 8)
        push<Capability::StoragePushConstant8>();
      else if (width == 16)
        push<Capability::StoragePushConstant16>();
      return width == 8 || width == 16;
    case StorageClass::StorageBuffer:
      if (width == 8)
        push<Capability::StorageBuffer8BitAccess>();
      else if (width == 16)
        push<Capability::StorageBuffer16BitAccess>();
      return width == 8 || width == 16;
    default:
      return false;
    }
  }
};

} // namespace

void SPIRVType::getExtensions(ExtensionArrayRefVector &extensions, std::optional<StorageClass> storage) const {
  // Results are appended to what the vector already holds. A fresh visitor for each call means
  // that nothing is remembered between walks, so two calls on one type list its requirements
  // twice.
  TypeExtensionVisitor(extensions, storage).add(*this);
}

void SPIRVType::getCapabilities(CapabilityArrayRefVector &capabilities, std::optional<StorageClass> storage) const {
  TypeCapabilityVisitor(capabilities, storage).add(*this);
}
