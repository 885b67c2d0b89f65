// The hand-written members of the dot products. The six integer forms (with
// and without saturating accumulation) share one operand rule and one
// availability rule: a factor is an integer vector, or a 32-bit scalar of
// four packed 8-bit lanes marked by the `format` property, and the result
// must be at least as wide as a whole factor. The float dot product reports
// what a bf16 result needs.
#include "spirv/SPIRVOpsBase.h"

#include "spirv/SPIRVMatrixOps.h.inc"

#include "vexo/IR/Diagnostics.h"

#include "tarn/FormatVariadic.h"

#include <optional>

using namespace vexo;
using namespace vexo::spirv;

namespace {

// The operand rule of the integer dot products, over the type of the first
// factor (both have one type by then) and the result type.
tarn::LogicalResult checkIntegerDotProductOperands(Operation *op) {
  Type factorType = op->getOperand(0).getType();
  Attribute format = op->getAttr("format");
  if (tarn::isa<IntegerType>(factorType)) {
    auto packedFormat = tarn::dyn_cast_or_null<PackedVectorFormatAttr>(format);
    if (!packedFormat)
      return op->emitOpError("requires Packed Vector Format attribute for integer vector operands");
    if (getBitWidth(factorType) != 32)
      return op->emitOpError(tarn::formatv("with specified Packed Vector Format ({0}) requires integer vector "
                                           "operands to be 32-bits wide",
                                           stringifyPackedVectorFormat(packedFormat.getValue()))
                                 .str());
  } else if (format) {
    return op->emitOpError(
        tarn::formatv("with invalid format attribute for vector operands of type '{0}'", factorType).str());
  }

  uint32_t factorWidth = getBitWidth(factorType);
  uint32_t resultWidth = getBitWidth(op->getResult(0).getType());
  if (factorWidth > resultWidth)
    return op->emitOpError(tarn::formatv("result type has insufficient bit-width ({0} bits) for the specified "
                                         "vector operand type ({1} bits)",
                                         resultWidth, factorWidth)
                               .str());
  return tarn::success();
}

tarn::SmallVector<tarn::ArrayRef<Extension>, 1> getIntegerDotProductExtensions() {
  static const Extension extension[] = {Extension::SPV_KHR_integer_dot_product};
  return {tarn::ArrayRef<Extension>(extension)};
}

// DotProduct, and the input capability that the first factor's type needs:
// packed lanes, 8-bit vector elements, or any other vector. An integer
// factor without a format (possible only before verification) needs no
// input capability that can be named.
template <typename ConcreteOp>
tarn::SmallVector<tarn::ArrayRef<Capability>, 1> getIntegerDotProductCapabilities(ConcreteOp op) {
  static const Capability dotProductCap[] = {Capability::DotProduct};
  static const Capability dotProductInput4x8BitPackedCap[] = {Capability::DotProductInput4x8BitPacked};
  static const Capability dotProductInput4x8BitCap[] = {Capability::DotProductInput4x8Bit};
  static const Capability dotProductInputAllCap[] = {Capability::DotProductInputAll};

  tarn::SmallVector<tarn::ArrayRef<Capability>, 1> lists = {tarn::ArrayRef<Capability>(dotProductCap)};
  Type factorType = op.getVector1().getType();
  if (tarn::isa<IntegerType>(factorType)) {
    if (op.getFormat() == PackedVectorFormat::PackedVectorFormat4x8Bit)
      lists.push_back(dotProductInput4x8BitPackedCap);
    return lists;
  }
  if (auto vectorType = tarn::dyn_cast<VectorType>(factorType)) {
    if (getBitWidth(vectorType.getElementType()) == 8)
      lists.push_back(dotProductInput4x8BitCap);
    else
      lists.push_back(dotProductInputAllCap);
  }
  return lists;
}

} // namespace

// The members that the six integer dot products share word for word.
#define INTEGER_DOT_PRODUCT_MEMBERS(OpClass)                                                                   \
  tarn::LogicalResult OpClass::verify() { return checkIntegerDotProductOperands(getOperation()); }            \
  std::optional<Version> OpClass::getMinVersion() { return Version::V_1_0; }                                  \
  std::optional<Version> OpClass::getMaxVersion() { return Version::V_1_6; }                                  \
  tarn::SmallVector<tarn::ArrayRef<Extension>, 1> OpClass::getExtensions() {                                  \
    return getIntegerDotProductExtensions();                                                                   \
  }                                                                                                            \
  tarn::SmallVector<tarn::ArrayRef<Capability>, 1> OpClass::getCapabilities() {                               \
    return getIntegerDotProductCapabilities(*this);                                                            \
  }

INTEGER_DOT_PRODUCT_MEMBERS(SDotOp)
INTEGER_DOT_PRODUCT_MEMBERS(SUDotOp)
INTEGER_DOT_PRODUCT_MEMBERS(UDotOp)
INTEGER_DOT_PRODUCT_MEMBERS(SDotAccSatOp)
INTEGER_DOT_PRODUCT_MEMBERS(SUDotAccSatOp)
INTEGER_DOT_PRODUCT_MEMBERS(UDotAccSatOp)

#undef INTEGER_DOT_PRODUCT_MEMBERS

//===----------------------------------------------------------------------===//
// spirv.Dot
//===----------------------------------------------------------------------===//

// Only a bf16 result needs more than the core instruction.
std::optional<Version> DotOp::getMinVersion() { return Version::V_1_0; }

std::optional<Version> DotOp::getMaxVersion() { return Version::V_1_6; }

tarn::SmallVector<tarn::ArrayRef<Extension>, 1> DotOp::getExtensions() {
  static const Extension extension[] = {Extension::SPV_KHR_bfloat16};
  if (tarn::isa<BFloat16Type>(getResult().getType()))
    return {tarn::ArrayRef<Extension>(extension)};
  return {};
}

tarn::SmallVector<tarn::ArrayRef<Capability>, 1> DotOp::getCapabilities() {
  static const Capability capability[] = {Capability::BFloat16DotProductKHR};
  if (tarn::isa<BFloat16Type>(getResult().getType()))
    return {tarn::ArrayRef<Capability>(capability)};
  return {};
}
