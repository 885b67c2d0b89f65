// The fold hooks of the dialect's integer arithmetic, shift, bitwise,
// logical, comparison, bit-cast, composite-extract, constant and select
// operations.
//
// Every hook is pure apart from the bit cast, which may rewire its own
// operand: it reads its operation, the operations that define its operands
// and the operand constants that the folder hands it, and answers nothing,
// an existing value or an attribute (which the dialect's materializeConstant
// turns into a constant). Identity rules come before constant folding;
// constants fold on integers of the element width with wrap-around, and an
// element that must not fold (a division by zero, a signed overflow, a shift
// out of range) refuses the whole fold.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVArithmeticOps.h.inc"
#include "spirv/SPIRVCastAndCompositeOps.h.inc"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVLogicalOps.h.inc"
#include "spirv/SPIRVMiscellaneousOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/Dialect/CommonFolders.h"
#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/PatternMatch.h"

#include "tarn/APInt.h"
#include "tarn/SmallVector.h"

#include <optional>

using namespace vexo;
using namespace vexo::spirv;
using tarn::APInt;

namespace {

//===----------------------------------------------------------------------===//
// Shared rules
//===----------------------------------------------------------------------===//

// An element operation that may refuse an element (no value).
using RefusingFn = std::optional<APInt> (*)(const APInt &, const APInt &);

// The binary constant folding rule with a refuse flag: an element that must
// not fold sets the flag, every later element keeps it set, and a set flag
// makes the whole fold answer nothing. A poison operand is answered before
// any element is computed, so it is never refused.
Attribute foldRefusing(Attribute lhs, Attribute rhs, RefusingFn fn) {
  bool refused = false;
  Attribute answer = constFoldBinaryOp<IntegerAttr, APInt, ub::PoisonAttr>(
      {lhs, rhs}, [&](const APInt &a, const APInt &b) {
        std::optional<APInt> value = refused ? std::nullopt : fn(a, b);
        if (!value) {
          refused = true;
          return a;
        }
        return *value;
      });
  return refused ? Attribute() : answer;
}

// The zero attribute of the operation's result type; null where there is
// none, which answers nothing.
OpFoldResult zeroOfResultType(Operation *op) {
  Builder builder(op->getContext());
  TypedAttr zero = builder.getZeroAttr(op->getResult(0).getType());
  if (!zero)
    return {};
  return Attribute(zero);
}

// The bool `value` in the shape of `type`: a BoolAttr for a scalar, a splat
// of it for a vector.
Attribute boolOfType(Type type, bool value) {
  BoolAttr attr = BoolAttr::get(type.getContext(), value);
  if (auto shaped = tarn::dyn_cast<ShapedType>(type))
    return DenseElementsAttr::get(shaped, Attribute(attr));
  return attr;
}

APInt bitOf(bool value) { return APInt(1, value ? 1 : 0); }

bool isSignedOverflow(const APInt &a, const APInt &b) { return a.isMinSignedValue() && b.isAllOnes(); }

//===----------------------------------------------------------------------===//
// Binary integer arithmetic
//===----------------------------------------------------------------------===//

// The identity rules of a binary integer folder, tried in this order; they
// look at `operand2` only (or at both operands being one value).
struct BinaryIdentities {
  bool zeroGivesOperand1 = false;  // x + 0
  bool zeroGivesOperand2 = false;  // x * 0: the zero value itself
  bool oneGivesOperand1 = false;   // x * 1, x / 1
  bool oneGivesZero = false;       // x rem 1, x mod 1
  bool sameValueGivesZero = false; // x - x
};

std::optional<APInt> signedModulo(const APInt &a, const APInt &b) {
  if (b.isZero() || isSignedOverflow(a, b))
    return std::nullopt;
  // The absolute values read as unsigned: that of the signed minimum is
  // 2^(width-1).
  APInt r = a.abs().urem(b.abs());
  if (r.isZero())
    return r;
  if (b.isNegative())
    return a.isNegative() ? APInt::getZero(r.getBitWidth()) - r : b + r;
  return a.isNegative() ? b - r : r;
}

struct BinaryFolder {
  BinaryIdentities identities;
  RefusingFn element;
};

// One row per binary integer folder: its identities and element operation.
const BinaryFolder kIAdd{{.zeroGivesOperand1 = true},
                         [](const APInt &a, const APInt &b) -> std::optional<APInt> { return a + b; }};
const BinaryFolder kIMul{{.zeroGivesOperand2 = true, .oneGivesOperand1 = true},
                         [](const APInt &a, const APInt &b) -> std::optional<APInt> { return a * b; }};
const BinaryFolder kISub{{.sameValueGivesZero = true},
                         [](const APInt &a, const APInt &b) -> std::optional<APInt> { return a - b; }};
const BinaryFolder kSDiv{{.oneGivesOperand1 = true}, [](const APInt &a, const APInt &b) -> std::optional<APInt> {
                           if (b.isZero() || isSignedOverflow(a, b))
                             return std::nullopt;
                           return a.sdiv(b);
                         }};
const BinaryFolder kUDiv{{.oneGivesOperand1 = true}, [](const APInt &a, const APInt &b) -> std::optional<APInt> {
                           if (b.isZero())
                             return std::nullopt;
                           return a.udiv(b);
                         }};
const BinaryFolder kSRem{{.oneGivesZero = true}, [](const APInt &a, const APInt &b) -> std::optional<APInt> {
                           if (b.isZero() || isSignedOverflow(a, b))
                             return std::nullopt;
                           return a.srem(b);
                         }};
const BinaryFolder kSMod{{.oneGivesZero = true}, signedModulo};
const BinaryFolder kUMod{{.oneGivesZero = true}, [](const APInt &a, const APInt &b) -> std::optional<APInt> {
                           if (b.isZero())
                             return std::nullopt;
                           return a.urem(b);
                         }};

template <typename OpT>
OpFoldResult foldIntegerBinary(OpT op, typename OpT::FoldAdaptor adaptor, const BinaryFolder &folder) {
  const BinaryIdentities &rules = folder.identities;
  Value lhs = op.getOperand1(), rhs = op.getOperand2();
  if (rules.zeroGivesOperand1 && matchPattern(rhs, m_Zero()))
    return lhs;
  if (rules.zeroGivesOperand2 && matchPattern(rhs, m_Zero()))
    return rhs;
  if (rules.oneGivesOperand1 && matchPattern(rhs, m_One()))
    return lhs;
  if (rules.oneGivesZero && matchPattern(rhs, m_One()))
    return zeroOfResultType(op.getOperation());
  if (rules.sameValueGivesZero && lhs == rhs)
    return zeroOfResultType(op.getOperation());
  return foldRefusing(adaptor.getOperand1(), adaptor.getOperand2(), folder.element);
}

//===----------------------------------------------------------------------===//
// Shifts and bitwise operations
//===----------------------------------------------------------------------===//

template <typename OpT>
OpFoldResult foldShift(OpT op, typename OpT::FoldAdaptor adaptor, APInt (*shift)(const APInt &, unsigned)) {
  if (matchPattern(adaptor.getOperand2(), m_Zero()))
    return op.getOperand1();
  bool refused = false;
  Attribute answer = constFoldBinaryOp<IntegerAttr, APInt, ub::PoisonAttr>(
      {adaptor.getOperand1(), adaptor.getOperand2()}, [&](const APInt &a, const APInt &n) {
        if (refused || n.uge(a.getBitWidth())) {
          refused = true;
          return a;
        }
        return shift(a, unsigned(n.getZExtValue()));
      });
  return refused ? OpFoldResult() : OpFoldResult(answer);
}

// The rules of the bitwise folders, tried in the order of each row.
enum class BitwiseRule {
  SameValueGivesOperand1,
  SameValueGivesZero,
  ZeroGivesOperand1,
  ZeroGivesOperand2,
  AllOnesGivesOperand1,
  AllOnesGivesOperand2,
  UConvertMask,
};

// `operand1 & mask` where `operand1` zero-extends a narrower value whose
// width the mask covers: the mask, cut or zero-extended to the width before
// the conversion, has every bit set.
bool masksOnlyConvertedBits(Value operand1, const APInt &mask) {
  auto convert = tarn::dyn_cast_or_null<UConvertOp>(operand1.getDefiningOp());
  if (!convert)
    return false;
  unsigned width = getElementTypeOrSelf(convert.getOperand().getType()).getIntOrFloatBitWidth();
  return mask.zextOrTrunc(width).isAllOnes();
}

template <typename OpT>
OpFoldResult foldBitwise(OpT op, typename OpT::FoldAdaptor adaptor, std::initializer_list<BitwiseRule> rules,
                         APInt (*element)(const APInt &, const APInt &)) {
  Value lhs = op.getOperand1(), rhs = op.getOperand2();
  std::optional<APInt> mask;
  if (APInt value; matchPattern(adaptor.getOperand2(), m_ConstantInt(&value)))
    mask = value;
  for (BitwiseRule rule : rules) {
    switch (rule) {
    case BitwiseRule::SameValueGivesOperand1:
      if (lhs == rhs)
        return lhs;
      break;
    case BitwiseRule::SameValueGivesZero:
      if (lhs == rhs)
        return zeroOfResultType(op.getOperation());
      break;
    case BitwiseRule::ZeroGivesOperand1:
      if (mask && mask->isZero())
        return lhs;
      break;
    case BitwiseRule::ZeroGivesOperand2:
      if (mask && mask->isZero())
        return rhs;
      break;
    case BitwiseRule::AllOnesGivesOperand1:
      if (mask && mask->isAllOnes())
        return lhs;
      break;
    case BitwiseRule::AllOnesGivesOperand2:
      if (mask && mask->isAllOnes())
        return rhs;
      break;
    case BitwiseRule::UConvertMask:
      if (mask && !mask->isZero() && !mask->isAllOnes() && masksOnlyConvertedBits(lhs, *mask))
        return lhs;
      break;
    }
  }
  return constFoldBinaryOp<IntegerAttr, APInt, ub::PoisonAttr>(
      {adaptor.getOperand1(), adaptor.getOperand2()}, element);
}

//===----------------------------------------------------------------------===//
// Comparisons
//===----------------------------------------------------------------------===//

template <typename OpT>
OpFoldResult foldComparison(OpT op, typename OpT::FoldAdaptor adaptor, bool sameValue,
                            bool (*predicate)(const APInt &, const APInt &)) {
  Type resultType = op.getType();
  if (op.getOperand1() == op.getOperand2())
    return boolOfType(resultType, sameValue);
  return constFoldBinaryOp<IntegerAttr, APInt, ub::PoisonAttr>(
      {adaptor.getOperand1(), adaptor.getOperand2()}, resultType,
      [&](const APInt &a, const APInt &b) { return bitOf(predicate(a, b)); });
}

// A bool, or the one value of a splat of i1; nothing for any other attribute.
std::optional<bool> getScalarOrSplatBoolAttr(Attribute attr) {
  if (!attr)
    return std::nullopt;
  if (auto boolAttr = tarn::dyn_cast<BoolAttr>(attr))
    return boolAttr.getValue();
  if (auto dense = tarn::dyn_cast<DenseElementsAttr>(attr)) {
    if (!dense.isSplat())
      return std::nullopt;
    auto elementType = tarn::dyn_cast<IntegerType>(dense.getElementType());
    if (elementType && elementType.getWidth() == 1)
      return dense.getSplatValue<bool>();
  }
  return std::nullopt;
}

} // namespace

//===----------------------------------------------------------------------===//
// Integer arithmetic
//===----------------------------------------------------------------------===//

OpFoldResult IAddOp::fold(FoldAdaptor adaptor) { return foldIntegerBinary(*this, adaptor, kIAdd); }
OpFoldResult IMulOp::fold(FoldAdaptor adaptor) { return foldIntegerBinary(*this, adaptor, kIMul); }
OpFoldResult ISubOp::fold(FoldAdaptor adaptor) { return foldIntegerBinary(*this, adaptor, kISub); }
OpFoldResult SDivOp::fold(FoldAdaptor adaptor) { return foldIntegerBinary(*this, adaptor, kSDiv); }
OpFoldResult UDivOp::fold(FoldAdaptor adaptor) { return foldIntegerBinary(*this, adaptor, kUDiv); }
OpFoldResult SRemOp::fold(FoldAdaptor adaptor) { return foldIntegerBinary(*this, adaptor, kSRem); }
OpFoldResult SModOp::fold(FoldAdaptor adaptor) { return foldIntegerBinary(*this, adaptor, kSMod); }
OpFoldResult UModOp::fold(FoldAdaptor adaptor) { return foldIntegerBinary(*this, adaptor, kUMod); }

OpFoldResult SNegateOp::fold(FoldAdaptor adaptor) {
  if (auto inner = tarn::dyn_cast_or_null<SNegateOp>(getOperand().getDefiningOp()))
    return inner.getOperand();
  return constFoldUnaryOp<IntegerAttr, APInt, ub::PoisonAttr>(
      {adaptor.getOperand()}, [](const APInt &a) { return APInt::getZero(a.getBitWidth()) - a; });
}

OpFoldResult NotOp::fold(FoldAdaptor adaptor) {
  if (auto inner = tarn::dyn_cast_or_null<NotOp>(getOperand().getDefiningOp()))
    return inner.getOperand();
  return constFoldUnaryOp<IntegerAttr, APInt, ub::PoisonAttr>({adaptor.getOperand()},
                                                              [](const APInt &a) { return ~a; });
}

//===----------------------------------------------------------------------===//
// Shifts and bitwise operations
//===----------------------------------------------------------------------===//

OpFoldResult ShiftLeftLogicalOp::fold(FoldAdaptor adaptor) {
  return foldShift(*this, adaptor, [](const APInt &a, unsigned n) { return a.shl(n); });
}
OpFoldResult ShiftRightArithmeticOp::fold(FoldAdaptor adaptor) {
  return foldShift(*this, adaptor, [](const APInt &a, unsigned n) { return a.ashr(n); });
}
OpFoldResult ShiftRightLogicalOp::fold(FoldAdaptor adaptor) {
  return foldShift(*this, adaptor, [](const APInt &a, unsigned n) { return a.lshr(n); });
}

OpFoldResult BitwiseAndOp::fold(FoldAdaptor adaptor) {
  return foldBitwise(*this, adaptor,
                     {BitwiseRule::SameValueGivesOperand1, BitwiseRule::ZeroGivesOperand2,
                      BitwiseRule::AllOnesGivesOperand1, BitwiseRule::UConvertMask},
                     [](const APInt &a, const APInt &b) { return a & b; });
}
OpFoldResult BitwiseOrOp::fold(FoldAdaptor adaptor) {
  return foldBitwise(*this, adaptor,
                     {BitwiseRule::SameValueGivesOperand1, BitwiseRule::ZeroGivesOperand1,
                      BitwiseRule::AllOnesGivesOperand2},
                     [](const APInt &a, const APInt &b) { return a | b; });
}
OpFoldResult BitwiseXorOp::fold(FoldAdaptor adaptor) {
  return foldBitwise(*this, adaptor, {BitwiseRule::ZeroGivesOperand1, BitwiseRule::SameValueGivesZero},
                     [](const APInt &a, const APInt &b) { return a ^ b; });
}

//===----------------------------------------------------------------------===//
// Logical operations
//===----------------------------------------------------------------------===//

OpFoldResult LogicalAndOp::fold(FoldAdaptor adaptor) {
  std::optional<bool> rhs = getScalarOrSplatBoolAttr(adaptor.getOperand2());
  if (!rhs)
    return {};
  if (*rhs)
    return getOperand1();
  return adaptor.getOperand2();
}

OpFoldResult LogicalOrOp::fold(FoldAdaptor adaptor) {
  std::optional<bool> rhs = getScalarOrSplatBoolAttr(adaptor.getOperand2());
  if (!rhs)
    return {};
  if (*rhs)
    return adaptor.getOperand2();
  return getOperand1();
}

OpFoldResult LogicalNotOp::fold(FoldAdaptor adaptor) {
  if (auto inner = tarn::dyn_cast_or_null<LogicalNotOp>(getOperand().getDefiningOp()))
    return inner.getOperand();
  return constFoldUnaryOp<IntegerAttr, APInt, ub::PoisonAttr>({adaptor.getOperand()},
                                                              [](const APInt &a) { return bitOf(!a.isOne()); });
}

OpFoldResult LogicalEqualOp::fold(FoldAdaptor adaptor) {
  if (getOperand1() == getOperand2())
    return boolOfType(getType(), true);
  return constFoldBinaryOp<IntegerAttr, APInt, ub::PoisonAttr>(
      {adaptor.getOperand1(), adaptor.getOperand2()}, [](const APInt &a, const APInt &b) { return bitOf(a == b); });
}

OpFoldResult LogicalNotEqualOp::fold(FoldAdaptor adaptor) {
  if (std::optional<bool> rhs = getScalarOrSplatBoolAttr(adaptor.getOperand2()); rhs && !*rhs)
    return getOperand1();
  if (getOperand1() == getOperand2())
    return boolOfType(getType(), false);
  return constFoldBinaryOp<IntegerAttr, APInt, ub::PoisonAttr>(
      {adaptor.getOperand1(), adaptor.getOperand2()}, [](const APInt &a, const APInt &b) { return bitOf(a != b); });
}

//===----------------------------------------------------------------------===//
// Integer comparisons: (same-value answer, predicate)
//===----------------------------------------------------------------------===//

OpFoldResult IEqualOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, true, [](const APInt &a, const APInt &b) { return a == b; });
}
OpFoldResult INotEqualOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, false, [](const APInt &a, const APInt &b) { return a != b; });
}
OpFoldResult SGreaterThanOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, false, [](const APInt &a, const APInt &b) { return a.sgt(b); });
}
OpFoldResult SGreaterThanEqualOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, true, [](const APInt &a, const APInt &b) { return a.sge(b); });
}
OpFoldResult UGreaterThanOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, false, [](const APInt &a, const APInt &b) { return a.ugt(b); });
}
OpFoldResult UGreaterThanEqualOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, true, [](const APInt &a, const APInt &b) { return a.uge(b); });
}
OpFoldResult SLessThanOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, false, [](const APInt &a, const APInt &b) { return a.slt(b); });
}
OpFoldResult SLessThanEqualOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, true, [](const APInt &a, const APInt &b) { return a.sle(b); });
}
OpFoldResult ULessThanOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, false, [](const APInt &a, const APInt &b) { return a.ult(b); });
}
OpFoldResult ULessThanEqualOp::fold(FoldAdaptor adaptor) {
  return foldComparison(*this, adaptor, true, [](const APInt &a, const APInt &b) { return a.ule(b); });
}

//===----------------------------------------------------------------------===//
// Bit cast, composite extract, constant and select
//===----------------------------------------------------------------------===//

OpFoldResult BitcastOp::fold(FoldAdaptor) {
  Value operand = getOperand();
  if (operand.getType() == getType())
    return operand;
  auto inner = tarn::dyn_cast_or_null<BitcastOp>(operand.getDefiningOp());
  if (!inner)
    return {};
  // The two casts cancel; otherwise this cast reads the inner cast's
  // operand directly, and the inner cast keeps its other uses.
  if (inner.getOperand().getType() == getType())
    return inner.getOperand();
  getOperation()->setOperand(0, inner.getOperand());
  return getResult();
}

namespace {
// The element of the constant composite `attr` at `indices`: through array
// attributes level by level, then one index into an elements attribute,
// dense or sparse (where an element that a sparse constant does not list is
// zero); null where the constant has no such element.
Attribute extractCompositeElement(Attribute attr, tarn::ArrayRef<uint32_t> indices) {
  if (!attr)
    return Attribute();
  if (indices.empty())
    return attr;
  if (auto elements = tarn::dyn_cast<ElementsAttr>(attr)) {
    if (indices.size() != 1)
      return Attribute();
    if (elements.isSplat())
      return elements.getElementAttr(0);
    if (indices[0] >= uint64_t(elements.getNumElements()))
      return Attribute();
    return elements.getElementAttr(indices[0]);
  }
  if (auto array = tarn::dyn_cast<ArrayAttr>(attr)) {
    if (indices[0] >= array.size())
      return Attribute();
    return extractCompositeElement(array[indices[0]], indices.drop_front());
  }
  return Attribute();
}
} // namespace

OpFoldResult CompositeExtractOp::fold(FoldAdaptor adaptor) {
  ArrayAttr extracted = getIndices();
  Value composite = getComposite();
  // Walk the inserts that leave the extracted part alone.
  while (auto insert = tarn::dyn_cast_or_null<CompositeInsertOp>(composite.getDefiningOp())) {
    ArrayAttr inserted = insert.getIndices();
    if (inserted == extracted)
      return insert.getObject();
    bool disjoint = false;
    for (size_t i = 0, e = std::min(inserted.size(), extracted.size()); i != e && !disjoint; ++i)
      disjoint = inserted[i] != extracted[i];
    if (!disjoint)
      return {};
    composite = insert.getComposite();
  }
  if (auto construct = tarn::dyn_cast_or_null<CompositeConstructOp>(composite.getDefiningOp())) {
    auto type = tarn::dyn_cast<CompositeType>(construct.getType());
    if (type && type.hasCompileTimeKnownNumElements() && extracted.size() == 1) {
      int64_t index = tarn::cast<IntegerAttr>(extracted[0]).getInt();
      size_t count = construct.getConstituents().size();
      if (count == type.getNumElements() && index >= 0 && uint64_t(index) < count)
        return construct.getConstituents()[size_t(index)];
    }
  }
  tarn::SmallVector<uint32_t, 4> indices;
  for (Attribute index : extracted)
    indices.push_back(uint32_t(tarn::cast<IntegerAttr>(index).getInt()));
  Attribute element = extractCompositeElement(adaptor.getComposite(), indices);
  // A typed element of another type than the result (a scalar read out of
  // a nested array constant held as one block) cannot stand for it.
  if (auto typed = tarn::dyn_cast_or_null<TypedAttr>(element); typed && typed.getType() != getType())
    return {};
  return element;
}

OpFoldResult ConstantOp::fold(FoldAdaptor) { return getValue(); }

OpFoldResult SelectOp::fold(FoldAdaptor adaptor) {
  Value trueValue = getTrueValue(), falseValue = getFalseValue();
  if (trueValue == falseValue)
    return trueValue;
  if (std::optional<bool> condition = getScalarOrSplatBoolAttr(adaptor.getCondition()))
    return *condition ? trueValue : falseValue;
  auto condition = tarn::dyn_cast_or_null<DenseElementsAttr>(adaptor.getCondition());
  auto trueConstant = tarn::dyn_cast_or_null<DenseElementsAttr>(adaptor.getTrueValue());
  auto falseConstant = tarn::dyn_cast_or_null<DenseElementsAttr>(adaptor.getFalseValue());
  if (!condition || !trueConstant || !falseConstant)
    return {};
  tarn::SmallVector<Attribute, 4> elements(trueConstant.getValues<Attribute>().begin(),
                                           trueConstant.getValues<Attribute>().end());
  for (size_t i = 0, e = elements.size(); i != e; ++i)
    if (!condition.getElement<bool>(int64_t(i)))
      elements[i] = falseConstant.getElement<Attribute>(int64_t(i));
  return DenseElementsAttr::get(trueConstant.getType(), elements);
}
