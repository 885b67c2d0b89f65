// The hand-written members of the TOSA data-movement, reduction and
// selection operations: the shape tests that their generated checks call,
// Concat's input types and shape rule, and Select's broadcast rule. Both
// rules run only after the generated checks have passed, and rely on the
// ranks and element types those established.
#include "TosaDataShapeRules.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVTosaDataOps.h.inc"

#include "vexo/IR/BuiltinTypeInterfaces.h"

#include "tarn/APInt.h"
#include "tarn/MathExtras.h"
#include "tarn/SmallVector.h"

#include <algorithm>
#include <optional>

using namespace vexo;
using namespace vexo::spirv;

namespace {

tarn::ArrayRef<int64_t> shapeOf(Type type) { return tarn::cast<TensorArmType>(type).getShape(); }
tarn::ArrayRef<int64_t> shapeOf(Value value) { return shapeOf(value.getType()); }

bool isDynamic(int64_t size) { return ShapedType::isDynamic(size); }

// The exact product of a static shape, in `bits` bits: 64 per size and a
// sign bit hold the product of that many signed 64-bit sizes.
tarn::APInt exactElementCount(tarn::ArrayRef<int64_t> shape, unsigned bits) {
  tarn::APInt count(bits, 1);
  for (int64_t size : shape)
    count *= tarn::APInt(bits, static_cast<uint64_t>(size), /*isSigned=*/true);
  return count;
}

bool isStatic(tarn::ArrayRef<int64_t> shape) {
  return !shape.empty() && std::none_of(shape.begin(), shape.end(), isDynamic);
}

} // namespace

//===----------------------------------------------------------------------===//
// The shape tests of the generated checks
//===----------------------------------------------------------------------===//

int64_t tosa_data::rankOf(Value value) { return static_cast<int64_t>(shapeOf(value).size()); }

bool tosa_data::haveSameElementCount(Value lhs, Value rhs) {
  tarn::ArrayRef<int64_t> lhsShape = shapeOf(lhs), rhsShape = shapeOf(rhs);
  if (!isStatic(lhsShape) || !isStatic(rhsShape))
    return false;
  unsigned bits = 64 * static_cast<unsigned>(std::max(lhsShape.size(), rhsShape.size())) + 1;
  return exactElementCount(lhsShape, bits) == exactElementCount(rhsShape, bits);
}

int64_t tosa_data::elementCountOf(Value parameter) {
  int64_t count = 1;
  for (int64_t size : shapeOf(parameter))
    count *= size;
  return count;
}

bool tosa_data::inputsMatchOutputElementTypeAndRank(ValueRange inputs, Value output) {
  Type elementType = getElementTypeOrSelf(output);
  for (Value input : inputs)
    if (getElementTypeOrSelf(input) != elementType)
      return false;
  size_t rank = shapeOf(output).size();
  for (Value input : inputs)
    if (shapeOf(input).size() != rank)
      return false;
  return true;
}

bool tosa_data::reductionShapeMatches(Value input, Value output, uint32_t axis) {
  tarn::ArrayRef<int64_t> in = shapeOf(input), out = shapeOf(output);
  if (in.empty() || out.empty() || in.size() != out.size())
    return true;
  for (size_t d = 0; d < in.size(); ++d) {
    if (isDynamic(in[d]) || isDynamic(out[d]))
      continue;
    if (out[d] != (d == axis ? 1 : in[d]))
      return false;
  }
  return true;
}

bool tosa_data::rowShapesMatch(Value table, Value indices, Value rows) {
  tarn::ArrayRef<int64_t> t = shapeOf(table), i = shapeOf(indices), r = shapeOf(rows);
  auto agree = [](int64_t a, int64_t b) { return isDynamic(a) || isDynamic(b) || a == b; };
  return agree(t[0], i[0]) && agree(t[0], r[0]) && agree(i[0], r[0]) && agree(i[1], r[1]) && agree(t[2], r[2]);
}

//===----------------------------------------------------------------------===//
// spirv.Tosa.Concat
//===----------------------------------------------------------------------===//

TypeRange TosaConcatOp::getInput1Types() { return getInput1().getTypes(); }

// Off the axis every static input size is the output's; on it the input
// sizes add up to the output's. A dynamic output size, or a dynamic input
// size on the axis, leaves its dimension unchecked. The sum is checked
// arithmetic: one that overflows matches no size.
tarn::LogicalResult TosaConcatOp::verify() {
  tarn::ArrayRef<int64_t> out = shapeOf(getOutput().getType());
  tarn::SmallVector<tarn::ArrayRef<int64_t>, 4> inputs;
  for (Type type : getInput1Types())
    inputs.push_back(shapeOf(type));
  if (out.empty() || std::any_of(inputs.begin(), inputs.end(), [](auto shape) { return shape.empty(); }))
    return tarn::success();
  const uint64_t axis = getAxis();
  auto matches = [&](size_t d) {
    if (isDynamic(out[d]))
      return true;
    if (d != axis)
      return std::all_of(inputs.begin(), inputs.end(),
                         [&](auto shape) { return isDynamic(shape[d]) || shape[d] == out[d]; });
    std::optional<int64_t> sum = 0;
    for (tarn::ArrayRef<int64_t> shape : inputs) {
      if (isDynamic(shape[d]))
        return true;
      if (sum)
        sum = tarn::checkedAdd(*sum, shape[d]);
    }
    return sum == out[d];
  };
  for (size_t d = 0; d < out.size(); ++d)
    if (!matches(d))
      return emitOpError("failed to verify that shape of output must match the concatenation of input1 along axis");
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.Tosa.Select
//===----------------------------------------------------------------------===//

// Size-1 broadcasting: per dimension the three input sizes are pairwise
// equal or 1, and the output has the largest of them. A dynamic size in any
// of the four leaves its dimension unchecked.
tarn::LogicalResult TosaSelectOp::verify() {
  tarn::ArrayRef<int64_t> c = shapeOf(getCondition()), t = shapeOf(getTrueValue()), f = shapeOf(getFalseValue()),
                          o = shapeOf(getOutput().getType());
  if (c.empty() || t.empty() || f.empty() || o.empty())
    return tarn::success();
  if (c.size() != t.size() || t.size() != f.size() || f.size() != o.size())
    return tarn::failure();
  auto compatible = [](int64_t a, int64_t b) { return a == b || a == 1 || b == 1; };
  for (size_t i = 0; i < o.size(); ++i) {
    if (isDynamic(c[i]) || isDynamic(t[i]) || isDynamic(f[i]) || isDynamic(o[i]))
      continue;
    if (!compatible(c[i], t[i]) || !compatible(c[i], f[i]) || !compatible(t[i], f[i]))
      return emitOpError("failed to verify that the shape of inputs: condition, true_value, and false_value are "
                         "compatible for broadcasting");
    if (o[i] != std::max({c[i], t[i], f[i]}))
      return emitOpError("failed to verify that the broadcast shape of inputs: condition, true_value, and "
                         "false_value is equal to the output shape");
  }
  return tarn::success();
}
