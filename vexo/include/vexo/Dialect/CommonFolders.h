// Constant folding of element-wise operations over constant attributes:
// scalars, splats and elements attributes, with poison passed through.
//
// `constFoldBinaryOp<ElementAttrT, ElementValueT, PoisonAttrT>(operands, fn)`
// tries, in order:
//   1. the left operand poison: it is the answer; then the right one;
//   2. both operands typed attributes of one non-null type T, else nothing;
//   3. two ElementAttrT: ElementAttrT of T holding fn(a, b);
//   4. two splats: the splat of T holding fn of the splat values;
//   5. two elements attributes: fn element by element, as many elements as
//      the left has, in a dense attribute of T;
//   6. anything else: nothing.
// `fn` gives the element value, or std::optional of it where "no value"
// makes the whole fold give nothing. The forms that take a result type have
// no poison step and build their answer in that type (comparisons give i1
// elements). `constFoldUnaryOp` follows the same rules for one operand.
#ifndef VEXO_DIALECT_COMMONFOLDERS_H
#define VEXO_DIALECT_COMMONFOLDERS_H

#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/BuiltinAttributeInterfaces.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"

#include "tarn/APFloat.h"
#include "tarn/APInt.h"
#include "tarn/ArrayRef.h"
#include "tarn/SmallVector.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace vexo {
namespace detail {

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

// Calls `fn` and gives its element value, empty when it gave none.
template <typename ElementValueT, typename CalculationT, typename... Args>
std::optional<ElementValueT> callFoldFn(CalculationT &fn, const Args &...args) {
  using ResultT = std::remove_cvref_t<decltype(fn(args...))>;
  if constexpr (IsOptional<ResultT>::value) {
    auto result = fn(args...);
    if (!result)
      return std::nullopt;
    return ElementValueT(std::move(*result));
  } else {
    return ElementValueT(fn(args...));
  }
}

// The type of a typed attribute, or null.
inline Type getTypedAttrType(Attribute attr) {
  auto typed = tarn::dyn_cast_or_null<TypedAttr>(attr);
  return typed ? typed.getType() : Type();
}

// The splat value of a splat dense attribute with elements of ElementValueT.
template <typename ElementValueT> std::optional<ElementValueT> getSplatElement(Attribute attr) {
  auto dense = tarn::dyn_cast_or_null<DenseElementsAttr>(attr);
  if (!dense || !dense.isSplat())
    return std::nullopt;
  if constexpr (std::is_same_v<ElementValueT, tarn::APInt>) {
    if (!dense.isIntOrIndexElements())
      return std::nullopt;
  } else if constexpr (std::is_same_v<ElementValueT, tarn::APFloat>) {
    if (!dense.isFloatElements())
      return std::nullopt;
  }
  return dense.getSplatValue<ElementValueT>();
}

// All elements of an elements attribute as ElementValueT; false when they
// cannot be read so.
template <typename ElementValueT>
bool readElements(Attribute attr, tarn::SmallVectorImpl<ElementValueT> &values) {
  if constexpr (std::is_same_v<ElementValueT, tarn::APInt>) {
    auto elements = tarn::dyn_cast_or_null<ElementsAttr>(attr);
    if (!elements)
      return false;
    auto read = elements.template tryGetValues<tarn::APInt>();
    if (tarn::failed(read))
      return false;
    values.assign(read->begin(), read->end());
    return true;
  } else {
    auto dense = tarn::dyn_cast_or_null<DenseElementsAttr>(attr);
    if (!dense)
      return false;
    auto read = dense.template tryGetValues<ElementValueT>();
    if (tarn::failed(read))
      return false;
    values.assign(read->begin(), read->end());
    return true;
  }
}

// Builds the dense attribute of `type` holding `values`; null when `type`
// is not shaped.
template <typename ElementValueT> Attribute makeDense(Type type, tarn::ArrayRef<ElementValueT> values) {
  auto shaped = tarn::dyn_cast_or_null<ShapedType>(type);
  if (!shaped)
    return Attribute();
  return DenseElementsAttr::get(shaped, values);
}

// Steps 3 to 5 of the binary rule, the answer built in `resultType`.
template <typename ElementAttrT, typename ElementValueT, typename CalculationT>
Attribute foldBinaryConstants(Attribute lhs, Attribute rhs, Type resultType, CalculationT &calculate) {
  if (auto lhsElement = tarn::dyn_cast<ElementAttrT>(lhs)) {
    auto rhsElement = tarn::dyn_cast<ElementAttrT>(rhs);
    if (!rhsElement)
      return Attribute();
    std::optional<ElementValueT> value =
        callFoldFn<ElementValueT>(calculate, lhsElement.getValue(), rhsElement.getValue());
    if (!value)
      return Attribute();
    return ElementAttrT::get(resultType, *value);
  }
  std::optional<ElementValueT> lhsSplat = getSplatElement<ElementValueT>(lhs);
  std::optional<ElementValueT> rhsSplat = getSplatElement<ElementValueT>(rhs);
  if (lhsSplat && rhsSplat) {
    std::optional<ElementValueT> value = callFoldFn<ElementValueT>(calculate, *lhsSplat, *rhsSplat);
    if (!value)
      return Attribute();
    return makeDense<ElementValueT>(resultType, tarn::ArrayRef<ElementValueT>(*value));
  }
  if (!tarn::isa_and_nonnull<ElementsAttr>(lhs) || !tarn::isa_and_nonnull<ElementsAttr>(rhs))
    return Attribute();
  tarn::SmallVector<ElementValueT, 4> lhsValues, rhsValues;
  if (!readElements<ElementValueT>(lhs, lhsValues) || !readElements<ElementValueT>(rhs, rhsValues))
    return Attribute();
  if (rhsValues.size() < lhsValues.size())
    return Attribute();
  tarn::SmallVector<ElementValueT, 4> results;
  results.reserve(lhsValues.size());
  for (size_t i = 0, e = lhsValues.size(); i != e; ++i) {
    std::optional<ElementValueT> value = callFoldFn<ElementValueT>(calculate, lhsValues[i], rhsValues[i]);
    if (!value)
      return Attribute();
    results.push_back(std::move(*value));
  }
  return makeDense<ElementValueT>(resultType, results);
}

// The unary counterpart of foldBinaryConstants.
template <typename ElementAttrT, typename ElementValueT, typename CalculationT>
Attribute foldUnaryConstant(Attribute operand, Type resultType, CalculationT &calculate) {
  if (auto element = tarn::dyn_cast<ElementAttrT>(operand)) {
    std::optional<ElementValueT> value = callFoldFn<ElementValueT>(calculate, element.getValue());
    if (!value)
      return Attribute();
    return ElementAttrT::get(resultType, *value);
  }
  if (std::optional<ElementValueT> splat = getSplatElement<ElementValueT>(operand)) {
    std::optional<ElementValueT> value = callFoldFn<ElementValueT>(calculate, *splat);
    if (!value)
      return Attribute();
    return makeDense<ElementValueT>(resultType, tarn::ArrayRef<ElementValueT>(*value));
  }
  if (!tarn::isa_and_nonnull<ElementsAttr>(operand))
    return Attribute();
  tarn::SmallVector<ElementValueT, 4> values;
  if (!readElements<ElementValueT>(operand, values))
    return Attribute();
  tarn::SmallVector<ElementValueT, 4> results;
  results.reserve(values.size());
  for (const ElementValueT &element : values) {
    std::optional<ElementValueT> value = callFoldFn<ElementValueT>(calculate, element);
    if (!value)
      return Attribute();
    results.push_back(std::move(*value));
  }
  return makeDense<ElementValueT>(resultType, results);
}

} // namespace detail

// The poison-aware binary rule; the answer has the operands' type.
template <typename ElementAttrT, typename ElementValueT = tarn::APInt, typename PoisonAttrT = ub::PoisonAttr,
          typename CalculationT>
Attribute constFoldBinaryOp(tarn::ArrayRef<Attribute> operands, CalculationT &&calculate) {
  if (operands.size() != 2)
    return Attribute();
  if (tarn::isa_and_nonnull<PoisonAttrT>(operands[0]))
    return operands[0];
  if (tarn::isa_and_nonnull<PoisonAttrT>(operands[1]))
    return operands[1];
  Type lhsType = detail::getTypedAttrType(operands[0]);
  if (!lhsType || lhsType != detail::getTypedAttrType(operands[1]))
    return Attribute();
  return detail::foldBinaryConstants<ElementAttrT, ElementValueT>(operands[0], operands[1], lhsType, calculate);
}

// The typed binary rule: no poison step; the operands must have one type and
// the answer is built in `resultType`. (PoisonAttrT is accepted for symmetry
// with the untyped form and not used.)
template <typename ElementAttrT, typename ElementValueT = tarn::APInt, typename PoisonAttrT = ub::PoisonAttr,
          typename CalculationT>
Attribute constFoldBinaryOp(tarn::ArrayRef<Attribute> operands, Type resultType, CalculationT &&calculate) {
  if (operands.size() != 2 || !resultType || !operands[0] || !operands[1])
    return Attribute();
  Type lhsType = detail::getTypedAttrType(operands[0]);
  if (!lhsType || lhsType != detail::getTypedAttrType(operands[1]))
    return Attribute();
  return detail::foldBinaryConstants<ElementAttrT, ElementValueT>(operands[0], operands[1], resultType, calculate);
}

// The poison-aware unary rule; the answer has the operand's type.
template <typename ElementAttrT, typename ElementValueT = tarn::APInt, typename PoisonAttrT = ub::PoisonAttr,
          typename CalculationT>
Attribute constFoldUnaryOp(tarn::ArrayRef<Attribute> operands, CalculationT &&calculate) {
  if (operands.size() != 1)
    return Attribute();
  if (tarn::isa_and_nonnull<PoisonAttrT>(operands[0]))
    return operands[0];
  Type type = detail::getTypedAttrType(operands[0]);
  if (!type)
    return Attribute();
  return detail::foldUnaryConstant<ElementAttrT, ElementValueT>(operands[0], type, calculate);
}

// The typed unary rule: no poison step, the answer built in `resultType`.
template <typename ElementAttrT, typename ElementValueT = tarn::APInt, typename PoisonAttrT = ub::PoisonAttr,
          typename CalculationT>
Attribute constFoldUnaryOp(tarn::ArrayRef<Attribute> operands, Type resultType, CalculationT &&calculate) {
  if (operands.size() != 1 || !resultType || !detail::getTypedAttrType(operands[0]))
    return Attribute();
  return detail::foldUnaryConstant<ElementAttrT, ElementValueT>(operands[0], resultType, calculate);
}

} // namespace vexo

#endif
