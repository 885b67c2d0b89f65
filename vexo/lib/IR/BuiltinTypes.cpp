// The builtin types and the queries of the Type handle.
#include "vexo/IR/BuiltinTypes.h"

#include "TypeDetail.h"
#include "VEXOContextImpl.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/TypeRange.h"

#include "tarn/APFloat.h"
#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"
#include "tarn/Twine.h"
#include "tarn/raw_ostream.h"

#include <type_traits>

using namespace vexo;

//===----------------------------------------------------------------------===//
// Type
//===----------------------------------------------------------------------===//

VEXOContext *Type::getContext() const { return getDialect().getContext(); }

// This test and the float tests below match one class each, not a width: isF16 is false for bf16,
// though both take 16 bits.
bool Type::isIndex() const { return tarn::isa<IndexType>(*this); }
bool Type::isBF16() const { return tarn::isa<BFloat16Type>(*this); }
bool Type::isF16() const { return tarn::isa<Float16Type>(*this); }
bool Type::isTF32() const { return tarn::isa<FloatTF32Type>(*this); }
bool Type::isF32() const { return tarn::isa<Float32Type>(*this); }
bool Type::isF64() const { return tarn::isa<Float64Type>(*this); }
bool Type::isF80() const { return tarn::isa<Float80Type>(*this); }
bool Type::isF128() const { return tarn::isa<Float128Type>(*this); }
bool Type::isFloat8E4M3FN() const { return tarn::isa<Float8E4M3FNType>(*this); }
bool Type::isFloat8E5M2() const { return tarn::isa<Float8E5M2Type>(*this); }
bool Type::isFloat8E4M3() const { return tarn::isa<Float8E4M3Type>(*this); }

bool Type::isInteger() const { return tarn::isa<IntegerType>(*this); }
// Looks at the width alone, so i32 and si32 both pass isInteger(32). The cast gives null for other
// types, hence the test before getWidth.
bool Type::isInteger(unsigned width) const {
  auto type = tarn::dyn_cast<IntegerType>(*this);
  return type && type.getWidth() == width;
}
// Signless is a third state beside signed and unsigned: i8 passes, si8 and ui8 do not.
bool Type::isSignlessInteger() const {
  auto type = tarn::dyn_cast<IntegerType>(*this);
  return type && type.isSignless();
}
// Both halves are needed: isInteger(8) alone would let si8 through, and isSignlessInteger() alone
// would let i16 through.
bool Type::isSignlessInteger(unsigned width) const { return isSignlessInteger() && isInteger(width); }
bool Type::isSignedInteger() const {
  auto type = tarn::dyn_cast<IntegerType>(*this);
  return type && type.isSigned();
}
bool Type::isSignedInteger(unsigned width) const { return isSignedInteger() && isInteger(width); }
bool Type::isUnsignedInteger() const {
  auto type = tarn::dyn_cast<IntegerType>(*this);
  return type && type.isUnsigned();
}
bool Type::isUnsignedInteger(unsigned width) const { return isUnsignedInteger() && isInteger(width); }
// Index is a class of its own and not an IntegerType, so it needs its own test. An si32 fails here
// but passes isIntOrIndex.
bool Type::isSignlessIntOrIndex() const { return isSignlessInteger() || isIndex(); }
bool Type::isIntOrIndex() const { return isInteger() || isIndex(); }
bool Type::isIntOrFloat() const { return isInteger() || tarn::isa<FloatType>(*this); }
bool Type::isIntOrIndexOrFloat() const { return isIntOrFloat() || isIndex(); }

// Callers must know they hold an integer or float, which isIntOrFloat tests with the same two
// classes. Index has no width here and ends in the fatal error, as do vectors and tensors: ask for
// their element type first.
unsigned Type::getIntOrFloatBitWidth() const {
  if (auto type = tarn::dyn_cast<IntegerType>(*this))
    return type.getWidth();
  if (auto type = tarn::dyn_cast<FloatType>(*this))
    return type.getWidth();
  tarn::report_fatal_error("getIntOrFloatBitWidth on a type that is neither an integer nor a float");
}

void Type::dump() const {
  print(tarn::errs());
  tarn::errs() << "\n";
  tarn::errs().flush();
}

//===----------------------------------------------------------------------===//
// IntegerType
//===----------------------------------------------------------------------===//

IntegerType IntegerType::get(VEXOContext *context, unsigned width, SignednessSemantics signedness) {
  // Only signless integers have handles kept in the context; si32 skips the switch and goes
  // straight to Base::get.
  if (signedness == Signless) {
    detail::VEXOContextImpl &impl = context->getImpl();
    switch (width) {
    case 1:
      // A slot may still be null, and then the request falls through to Base::get instead of
      // returning a null type. The other widths do the same.
      if (impl.int1Ty)
        return impl.int1Ty;
      break;
    case 8:
      if (impl.int8Ty)
        return impl.int8Ty;
      break;
    case 16:
      if (impl.int16Ty)
        return impl.int16Ty;
      break;
    case 32:
      if (impl.int32Ty)
        return impl.int32Ty;
      break;
    case 64:
      if (impl.int64Ty)
        return impl.int64Ty;
      break;
    default:
      break;
    }
  }
  // Reached by signed and unsigned types, by widths without a slot such as i24, and by slots not
  // yet filled.
  return Base::get(context, width, signedness);
}

// Checks before building, so a width that is too large yields a diagnostic and a null type.
// Callers must test the result.
IntegerType IntegerType::getChecked(tarn::function_ref<InFlightDiagnostic()> emitError, VEXOContext *context,
                                    unsigned width, SignednessSemantics signedness) {
  if (tarn::failed(verifyInvariants(emitError, width, signedness)))
    return IntegerType();
  return get(context, width, signedness);
}

// The limit itself is allowed, and so is width 0. Signedness is left unnamed because it does not
// affect the outcome.
tarn::LogicalResult IntegerType::verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError, unsigned width,
                                                  SignednessSemantics) {
  if (width > kMaxWidth)
    return emitError() << "integer bitwidth is limited to " << kMaxWidth << " bits";
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// Singletons
//===----------------------------------------------------------------------===//

IndexType IndexType::get(VEXOContext *context) { return context->getImpl().indexTy ? context->getImpl().indexTy : Base::get(context); }
// Returns the context's own handle once it is set and asks Base::get until then. Index, f16, bf16,
// f32 and f64 work alike.
NoneType NoneType::get(VEXOContext *context) { return context->getImpl().noneTy ? context->getImpl().noneTy : Base::get(context); }
// Has no handle to read in the context, so each call goes through Base::get; the same holds for
// f80, f128, tf32 and the 8-bit floats.
TokenType TokenType::get(VEXOContext *context) { return Base::get(context); }
Float16Type Float16Type::get(VEXOContext *context) { return context->getImpl().f16Ty ? context->getImpl().f16Ty : Base::get(context); }
BFloat16Type BFloat16Type::get(VEXOContext *context) { return context->getImpl().bf16Ty ? context->getImpl().bf16Ty : Base::get(context); }
Float32Type Float32Type::get(VEXOContext *context) { return context->getImpl().f32Ty ? context->getImpl().f32Ty : Base::get(context); }
Float64Type Float64Type::get(VEXOContext *context) { return context->getImpl().f64Ty ? context->getImpl().f64Ty : Base::get(context); }
Float80Type Float80Type::get(VEXOContext *context) { return Base::get(context); }
Float128Type Float128Type::get(VEXOContext *context) { return Base::get(context); }
FloatTF32Type FloatTF32Type::get(VEXOContext *context) { return Base::get(context); }
Float8E4M3FNType Float8E4M3FNType::get(VEXOContext *context) { return Base::get(context); }
Float8E5M2Type Float8E5M2Type::get(VEXOContext *context) { return Base::get(context); }
Float8E4M3Type Float8E4M3Type::get(VEXOContext *context) { return Base::get(context); }

//===----------------------------------------------------------------------===//
// FloatType
//===----------------------------------------------------------------------===//

bool FloatType::classof(Type type) {
  // This list decides what counts as a float. A class left out would fail isIntOrFloat and make
  // getIntOrFloatBitWidth end in its fatal error.
  return tarn::isa<Float16Type, BFloat16Type, Float32Type, Float64Type, Float80Type, Float128Type, FloatTF32Type,
                   Float8E4M3FNType, Float8E5M2Type, Float8E4M3Type>(type);
}

// Maps each float class to the APFloat format that describes it. Width and precision are both
// derived from this answer, so they cannot disagree with it.
const tarn::fltSemantics &FloatType::getFloatSemantics() const {
  if (tarn::isa<Float16Type>(*this))
    return tarn::APFloat::IEEEhalf();
  if (tarn::isa<BFloat16Type>(*this))
    return tarn::APFloat::BFloat();
  if (tarn::isa<Float32Type>(*this))
    return tarn::APFloat::IEEEsingle();
  if (tarn::isa<Float64Type>(*this))
    return tarn::APFloat::IEEEdouble();
  if (tarn::isa<Float80Type>(*this))
    return tarn::APFloat::x87DoubleExtended();
  if (tarn::isa<Float128Type>(*this))
    return tarn::APFloat::IEEEquad();
  if (tarn::isa<FloatTF32Type>(*this))
    return tarn::APFloat::FloatTF32();
  if (tarn::isa<Float8E4M3FNType>(*this))
    return tarn::APFloat::Float8E4M3FN();
  if (tarn::isa<Float8E5M2Type>(*this))
    return tarn::APFloat::Float8E5M2();
  // Float8E4M3 is the one class in `classof` without a test above, so it is what remains. A float
  // class added there needs its own branch before this line, or it would quietly take this format.
  return tarn::APFloat::Float8E4M3();
}

// Derived from the format: f80 gives 80 and bf16 gives 16.
unsigned FloatType::getWidth() const { return tarn::APFloat::getSizeInBits(getFloatSemantics()); }
// The precision counts the implicit leading bit, so f32 gives 24 and f64 gives 53, one more than
// the stored fraction bits.
unsigned FloatType::getFPMantissaWidth() const { return tarn::APFloat::semanticsPrecision(getFloatSemantics()); }

//===----------------------------------------------------------------------===//
// ShapedType and vectors, tensors
//===----------------------------------------------------------------------===//

bool ShapedType::isDynamicShape(tarn::ArrayRef<int64_t> shape) {
  // One dynamic size is enough; a shape of rank 0 has none and is static.
  for (int64_t dim : shape)
    if (isDynamic(dim))
      return true;
  return false;
}

// Starting from 1 makes a rank 0 shape hold one element. For 2x3x4 the count goes 1, 2, 6, 24, and
// a size of 0 makes it 0. Shapes with dynamic sizes should be ruled out with isDynamicShape first,
// as their marker would be multiplied in like a size.
int64_t ShapedType::getNumElements(tarn::ArrayRef<int64_t> shape) {
  int64_t count = 1;
  for (int64_t dim : shape)
    count *= dim;
  return count;
}

namespace {
// An all-false flag list is stored as none, so equal vectors unique alike.
tarn::ArrayRef<bool> normalizeScalableDims(tarn::ArrayRef<bool> scalableDims) {
  // {false, false} becomes an empty list, while {false, true} is returned whole, since each flag
  // belongs to the dimension at its index. VectorType::isScalable depends on this: it only asks
  // whether the list is empty.
  for (bool scalable : scalableDims)
    if (scalable)
      return scalableDims;
  return {};
}

// The context of a shaped type's element type; a null element type is a
// caller's fault, reported as such rather than followed.
VEXOContext *contextOfElements(Type elementType, const char *typeName) {
  if (!elementType)
    tarn::report_fatal_error(tarn::Twine(typeName) + "::get: the element type is a null type");
  return elementType.getContext();
}
} // namespace

// Vectors made by getChecked, cloneWith and clone also pass through here, so their flags are
// normalized as well.
VectorType VectorType::get(tarn::ArrayRef<int64_t> shape, Type elementType, tarn::ArrayRef<bool> scalableDims) {
  return Base::get(contextOfElements(elementType, "VectorType"), shape, elementType,
                   normalizeScalableDims(scalableDims));
}

// The flags are verified as given, before `get` normalizes them. A lone {false} on a 4x8 shape is
// therefore refused, though normalizing would have reduced it to an empty list that fits.
VectorType VectorType::getChecked(tarn::function_ref<InFlightDiagnostic()> emitError, tarn::ArrayRef<int64_t> shape,
                                  Type elementType, tarn::ArrayRef<bool> scalableDims) {
  if (tarn::failed(verifyInvariants(emitError, shape, elementType, scalableDims)))
    return VectorType();
  return get(shape, elementType, scalableDims);
}

// The null test comes first so that no query runs on a null type. Beyond integers, index and
// floats, a type can qualify by implementing VectorElementTypeInterface.
bool VectorType::isValidElementType(Type type) {
  return type && (type.isIntOrIndexOrFloat() || tarn::isa<VectorElementTypeInterface>(type));
}

tarn::LogicalResult VectorType::verifyInvariants(tarn::function_ref<InFlightDiagnostic()> emitError,
                                                 tarn::ArrayRef<int64_t> shape, Type elementType,
                                                 tarn::ArrayRef<bool> scalableDims) {
  if (!isValidElementType(elementType))
    return emitError() << "vector elements must be int/index/float type but got " << elementType;
  // Zero and negative sizes are refused. A rank 0 shape has nothing to loop over and passes.
  for (int64_t dim : shape)
    if (dim <= 0)
      return emitError() << "vector types must have positive constant sizes but got " << dim;
  // An empty list stands for a fixed vector and suits any rank; otherwise there must be one flag
  // for each dimension. One flag on a 4x8 shape reports "got 1 and 2".
  if (!scalableDims.empty() && scalableDims.size() != shape.size())
    return emitError() << "number of dims must match, got " << unsigned(scalableDims.size()) << " and "
                       << unsigned(shape.size());
  return tarn::success();
}

tarn::ArrayRef<int64_t> VectorType::getShape() const { return getImpl()->shape; }
Type VectorType::getElementType() const { return getImpl()->elementType; }
tarn::ArrayRef<bool> VectorType::getScalableDims() const { return getImpl()->scalableDims; }
// Correct only because `get` never stores a list of all-false flags.
bool VectorType::isScalable() const { return !getImpl()->scalableDims.empty(); }
int64_t VectorType::getNumElements() const { return ShapedType::getNumElements(getShape()); }
Type VectorType::cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const {
  if (!shape)
    return get(getShape(), elementType, getScalableDims());
  // Flags belong to dimensions by position, so they carry over only when the rank stays the same.
  // A 4x8 vector with flags {true, false} keeps them when reshaped to 2x16, but becomes fixed when
  // reshaped to 2x2x8.
  return get(*shape, elementType, shape->size() == getShape().size() ? getScalableDims() : tarn::ArrayRef<bool>());
}
VectorType VectorType::clone(Type elementType) const { return get(getShape(), elementType, getScalableDims()); }

// A fixed vector is a VectorType without scalable flags, so the answer depends on the contents and
// not just on the class.
bool FixedVectorType::classof(Type type) {
  auto vector = tarn::dyn_cast<VectorType>(type);
  return vector && !vector.isScalable();
}

// The encoding may be null, which is what the overload without one passes. The context is taken
// from the element type.
RankedTensorType RankedTensorType::get(tarn::ArrayRef<int64_t> shape, Type elementType, Attribute encoding) {
  return Base::get(contextOfElements(elementType, "RankedTensorType"), shape, elementType, encoding);
}
RankedTensorType RankedTensorType::get(tarn::ArrayRef<int64_t> shape, Type elementType) {
  return get(shape, elementType, Attribute());
}
tarn::ArrayRef<int64_t> RankedTensorType::getShape() const { return getImpl()->shape; }
Type RankedTensorType::getElementType() const { return getImpl()->elementType; }
Attribute RankedTensorType::getEncoding() const { return getImpl()->encoding; }
// The encoding is kept even when the shape or the element type changes.
Type RankedTensorType::cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const {
  return get(shape ? *shape : getShape(), elementType, getEncoding());
}

UnrankedTensorType UnrankedTensorType::get(Type elementType) {
  return Base::get(contextOfElements(elementType, "UnrankedTensorType"), elementType);
}
Type UnrankedTensorType::getElementType() const { return getImpl()->elementType; }
Type UnrankedTensorType::cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const {
  // Giving a shape turns the result into a ranked tensor without an encoding; without one it stays
  // unranked.
  if (shape)
    return RankedTensorType::get(*shape, elementType);
  return get(elementType);
}

//===----------------------------------------------------------------------===//
// Function and graph types
//===----------------------------------------------------------------------===//

namespace {
// The storage lookup takes an ArrayRef, which needs its elements side by side in memory, so the
// range is copied into a vector first.
tarn::SmallVector<Type, 8> toVector(TypeRange types) { return tarn::SmallVector<Type, 8>(types.begin(), types.end()); }

// A null input or result is the caller's fault, reported as such: the type
// would print as text that no parser reads back.
template <typename ConcreteT> void checkAreTypes(tarn::ArrayRef<Type> types, const char *what) {
  // Serves only the message, such as "FunctionType::get: an input type is a null type".
  const char *className = std::is_same_v<ConcreteT, FunctionType> ? "FunctionType" : "GraphType";
  for (Type type : types)
    if (!type)
      tarn::report_fatal_error(tarn::Twine(className) + "::get: " + what + " is a null type");
}
} // namespace

// One body serves both FunctionType and GraphType. Inputs and results are checked before the
// lookup, so no type holding a null entry is created through here.
template <typename ConcreteT>
ConcreteT detail::FunctionLikeType<ConcreteT>::get(VEXOContext *context, TypeRange inputs, TypeRange results) {
  tarn::SmallVector<Type, 8> ins = toVector(inputs), outs = toVector(results);
  checkAreTypes<ConcreteT>(ins, "an input type");
  checkAreTypes<ConcreteT>(outs, "a result type");
  // Both ArrayRefs point into local vectors and are valid only during this call.
  return StorageBase::get(context, tarn::ArrayRef<Type>(ins), tarn::ArrayRef<Type>(outs));
}
template <typename ConcreteT> tarn::ArrayRef<Type> detail::FunctionLikeType<ConcreteT>::getInputs() const {
  return this->getImpl()->inputs;
}
template <typename ConcreteT> tarn::ArrayRef<Type> detail::FunctionLikeType<ConcreteT>::getResults() const {
  return this->getImpl()->results;
}

// Takes the context from this type, so both lists may be empty. It goes through `get`, so the null
// checks apply again.
template <typename ConcreteT>
ConcreteT detail::FunctionLikeType<ConcreteT>::clone(TypeRange inputs, TypeRange results) const {
  return get(this->getContext(), inputs, results);
}

// The member templates are defined in this source file, so other files can link against them only
// through these two instantiations. A further type built on FunctionLikeType would need its own.
template class vexo::detail::FunctionLikeType<FunctionType>;
template class vexo::detail::FunctionLikeType<GraphType>;

Type vexo::getElementTypeOrSelf(Value value) { return getElementTypeOrSelf(value.getType()); }

// Unwraps one level only: a tensor of vector<4xf32> gives vector<4xf32>, not f32. A type that is
// not shaped, such as f32, comes back unchanged.
Type vexo::getElementTypeOrSelf(Type type) {
  if (auto shaped = tarn::dyn_cast<ShapedType>(type))
    return shaped.getElementType();
  return type;
}
