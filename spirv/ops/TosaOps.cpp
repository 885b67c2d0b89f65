// The hand-written part of the TOSA operations: the integer-list syntax,
// the dimension tests of the generated shape predicates, and the output-size
// rules of the pooling and convolution operators, which run after the
// generated checks have passed (ranks, list lengths, strides of at least 1).
// Sizes come from text or from builders unchecked, so every sum and product
// of the size rules is checked signed 64-bit arithmetic: a result beyond the
// range fails the rule.
#include "TosaOpUtils.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVTosaOps.h.inc"

#include "vexo/IR/BuiltinTypes.h"

#include "tarn/MathExtras.h"
#include "tarn/SmallVector.h"

#include <optional>

using namespace vexo;
using namespace vexo::spirv;

//===----------------------------------------------------------------------===//
// Integer lists
//===----------------------------------------------------------------------===//

namespace {

// Element `index` as a signed 64-bit number: sign-extended from its width,
// the lowest 64 bits of a wider one, 0 for width 0. No bound check: callers
// ask for the indices that the attribute checkers guarantee.
int64_t getIntValue(DenseIntElementsAttr values, unsigned index) {
  tarn::APInt value = values.getElementAPInt(index);
  if (value.getBitWidth() == 0)
    return 0;
  return value.getBitWidth() > 64 ? value.trunc(64).getSExtValue() : value.getSExtValue();
}

} // namespace

tarn::ParseResult vexo::spirv::parseSPIRV_I32_1DArmTensor(OpAsmParser &parser, DenseIntElementsAttr &result) {
  tarn::SmallVector<int32_t, 6> values;
  auto parseElement = [&]() -> tarn::ParseResult {
    int32_t value = 0;
    if (parser.parseInteger(value))
      return tarn::failure();
    values.push_back(value);
    return tarn::success();
  };
  if (parser.parseCommaSeparatedList(AsmParser::Delimiter::Square, parseElement,
                                     "parsing values in integer list attribute"))
    return tarn::failure();
  Type i32 = IntegerType::get(parser.getContext(), 32);
  auto type = TensorArmType::get({int64_t(values.size())}, i32);
  result = tarn::cast<DenseIntElementsAttr>(DenseElementsAttr::get(ShapedType(type), tarn::ArrayRef<int32_t>(values)));
  return tarn::success();
}

void vexo::spirv::printSPIRV_I32_1DArmTensor(OpAsmPrinter &printer, Operation *, DenseIntElementsAttr values) {
  printer << "[";
  for (int64_t i = 0, e = values.getNumElements(); i != e; ++i) {
    if (i != 0)
      printer << ", ";
    printer << getIntValue(values, unsigned(i));
  }
  printer << "]";
}

//===----------------------------------------------------------------------===//
// Dimension tests of the generated predicates
//===----------------------------------------------------------------------===//

namespace {

// Dimension i of `type`, or nothing when it has none (or is no shaped type).
std::optional<int64_t> dimOf(Type type, unsigned i) {
  auto shaped = tarn::dyn_cast<ShapedType>(type);
  if (!shaped || !shaped.hasRank() || i >= shaped.getShape().size())
    return std::nullopt;
  return shaped.getShape()[i];
}

// Both dimensions exist and are static.
bool areStatic(std::optional<int64_t> a, std::optional<int64_t> b) {
  return a && b && !ShapedType::isDynamic(*a) && !ShapedType::isDynamic(*b);
}

bool isPowerOfTwo(int64_t size) { return size > 0 && tarn::isPowerOf2_64(uint64_t(size)); }

// The two tensors of a Fourier transform's result, or nulls.
std::pair<ShapedType, ShapedType> membersOf(Type outputs) {
  auto pair = tarn::dyn_cast<StructType>(outputs);
  if (!pair || pair.getNumElements() != 2)
    return {};
  return {tarn::dyn_cast<ShapedType>(pair.getElementType(0)), tarn::dyn_cast<ShapedType>(pair.getElementType(1))};
}

} // namespace

bool tosa::dimsMatch(Type a, unsigned i, Type b, unsigned j) {
  std::optional<int64_t> x = dimOf(a, i), y = dimOf(b, j);
  return !areStatic(x, y) || *x == *y;
}

bool tosa::dimMatchesOrIsOne(Type a, unsigned i, Type b, unsigned j) {
  std::optional<int64_t> x = dimOf(a, i), y = dimOf(b, j);
  return !areStatic(x, y) || *x == *y || *x == 1;
}

bool tosa::productMatches(Type a, unsigned i, Type b, unsigned j, Type c, unsigned k) {
  std::optional<int64_t> x = dimOf(a, i), y = dimOf(b, j), z = dimOf(c, k);
  if (!areStatic(x, y) || !areStatic(z, z))
    return true;
  std::optional<int64_t> product = tarn::checkedMul(*x, *y);
  return product && *product == *z;
}

bool tosa::padsBelowKernel(DenseIntElementsAttr pad, DenseIntElementsAttr kernel) {
  if (!pad || !kernel || pad.getNumElements() < 4 || kernel.getNumElements() < 2)
    return true;
  for (unsigned i = 0; i != 4; ++i)
    if (getIntValue(pad, i) >= getIntValue(kernel, i / 2))
      return false;
  return true;
}

bool tosa::hasReducedRank(Type input, Type output) {
  auto in = tarn::dyn_cast<ShapedType>(input);
  auto out = tarn::dyn_cast<ShapedType>(output);
  if (!in || !in.hasRank() || !out)
    return true;
  return out.getRank() == std::max<int64_t>(1, in.getRank() - 1);
}

bool tosa::isBelowRank(uint32_t axis, Type input) {
  auto in = tarn::dyn_cast<ShapedType>(input);
  return !in || !in.hasRank() || int64_t(axis) < in.getRank();
}

bool tosa::haveSameShape(Type a, Type b) {
  auto x = tarn::dyn_cast<ShapedType>(a);
  auto y = tarn::dyn_cast<ShapedType>(b);
  return x && y && x.getShape() == y.getShape();
}

bool tosa::hasPowerOfTwoHeightAndWidth(Type input) {
  for (unsigned i : {1u, 2u}) {
    std::optional<int64_t> size = dimOf(input, i);
    if (size && !ShapedType::isDynamic(*size) && !isPowerOfTwo(*size))
      return false;
  }
  return true;
}

namespace {
// Both outputs equal the input at position d, unless any of the three is dynamic.
bool outputsMatchAt(Type input, ShapedType real, ShapedType imag, unsigned d) {
  std::optional<int64_t> in = dimOf(input, d), re = dimOf(real, d), im = dimOf(imag, d);
  return !areStatic(in, re) || !areStatic(im, im) || (*re == *in && *im == *in);
}
} // namespace

bool tosa::fftOutputsMatch(Type input, Type outputs) {
  auto [real, imag] = membersOf(outputs);
  for (unsigned d = 0; d != 3; ++d)
    if (!outputsMatchAt(input, real, imag, d))
      return false;
  return true;
}

bool tosa::rfftOutputsMatch(Type input, Type outputs) {
  auto [real, imag] = membersOf(outputs);
  if (!outputsMatchAt(input, real, imag, 0) || !outputsMatchAt(input, real, imag, 1))
    return false;
  std::optional<int64_t> width = dimOf(input, 2);
  for (ShapedType member : {real, imag}) {
    std::optional<int64_t> out = dimOf(member, 2);
    if (areStatic(width, out) && *out != *width / 2 + 1)
      return false;
  }
  return true;
}

bool tosa::hasChannelLength(Type values, Type input, bool perChannel) {
  std::optional<int64_t> length = dimOf(values, 0);
  if (!length || ShapedType::isDynamic(*length))
    return true;
  if (!perChannel)
    return *length == 1;
  auto in = tarn::dyn_cast<ShapedType>(input);
  if (!in || !in.hasRank())
    return true;
  int64_t channels = in.getShape().back();
  return ShapedType::isDynamic(channels) || *length == channels;
}

//===----------------------------------------------------------------------===//
// Pooling: the output height and width
//===----------------------------------------------------------------------===//

namespace {

constexpr tarn::StringLiteral kPoolShapeMessage =
    "failed to verify that shapes of input and output must satisfy [N,IH,IW,C] and [N,OH,OW,C], with OH = ((IH + "
    "pad_top + pad_bottom - kernel_y) / stride_y) + 1 and OW = ((IW + pad_left + pad_right - kernel_x) / "
    "stride_x) + 1";

// One spatial dimension: (input + padA + padB - kernel) must be divisible by
// the stride, and the output that quotient plus 1. A dynamic input skips
// both, a dynamic output the second.
tarn::LogicalResult verifyPool2DOutputDim(Operation *op, int64_t input, int64_t output, int64_t kernel,
                                          int64_t stride, int64_t padA, int64_t padB, tarn::StringRef dimName,
                                          tarn::StringRef axis, tarn::StringRef padAName, tarn::StringRef padBName) {
  if (ShapedType::isDynamic(input) || stride < 1)
    return tarn::success();
  std::optional<int64_t> span = tarn::checkedAdd(input, padA);
  if (span)
    span = tarn::checkedAdd(*span, padB);
  if (span)
    span = tarn::checkedSub(*span, kernel);
  if (!span || *span % stride != 0)
    return op->emitOpError("expected input_")
           << dimName << " + pad_" << padAName << " + pad_" << padBName << " - kernel_" << axis
           << " to be wholly divisible by stride_" << axis << ", got (" << input << " + " << padA << " + " << padB
           << " - " << kernel << ") / " << stride;
  if (ShapedType::isDynamic(output))
    return tarn::success();
  std::optional<int64_t> expected = tarn::checkedAdd(*span / stride, 1);
  if (!expected || *expected != output)
    return op->emitOpError(kPoolShapeMessage);
  return tarn::success();
}

bool hasValues(DenseIntElementsAttr values, int64_t count) { return values && values.getNumElements() >= count; }

// The height, then the width; nothing when either type has no shape. What
// the generated checks guarantee (the lengths, the ranks) is tested only so
// that a direct call on an unverified operation reads nothing out of range.
tarn::LogicalResult verifyPool2DOp(Operation *op, DenseIntElementsAttr kernel, DenseIntElementsAttr stride,
                                   DenseIntElementsAttr pad, TensorArmType input, TensorArmType output) {
  if (!input || !output || input.getShape().empty() || output.getShape().empty())
    return tarn::success();
  if (input.getShape().size() < 3 || output.getShape().size() < 3 || !hasValues(kernel, 2) || !hasValues(stride, 2) ||
      !hasValues(pad, 4))
    return tarn::success();
  tarn::ArrayRef<int64_t> in = input.getShape(), out = output.getShape();
  if (tarn::failed(verifyPool2DOutputDim(op, in[1], out[1], getIntValue(kernel, 0), getIntValue(stride, 0),
                                         getIntValue(pad, 0), getIntValue(pad, 1), "height", "y", "top", "bottom")))
    return tarn::failure();
  return verifyPool2DOutputDim(op, in[2], out[2], getIntValue(kernel, 1), getIntValue(stride, 1), getIntValue(pad, 2),
                               getIntValue(pad, 3), "width", "x", "left", "right");
}

TensorArmType tensorOf(Value value) { return tarn::dyn_cast<TensorArmType>(value.getType()); }

} // namespace

tarn::LogicalResult TosaAvgPool2DOp::verify() {
  return verifyPool2DOp(getOperation(), getKernel(), getStride(), getPad(), tensorOf(getInput()),
                        tensorOf(getOutput()));
}

tarn::LogicalResult TosaMaxPool2DOp::verify() {
  return verifyPool2DOp(getOperation(), getKernel(), getStride(), getPad(), tensorOf(getInput()),
                        tensorOf(getOutput()));
}

//===----------------------------------------------------------------------===//
// Convolutions: the output sizes
//===----------------------------------------------------------------------===//

namespace {

// Where one spatial dimension of a forward convolution is read: its
// position in input and output, in the weight, and its pad, stride and
// dilation elements.
struct SpatialDim {
  unsigned position;
  unsigned weightPosition;
  unsigned padIndex;
  unsigned index;
};

// The input, weight and output shapes, or nothing when the lists are not
// there or any of the three types has no shape (nothing is tested then).
struct ConvolutionShapes {
  tarn::ArrayRef<int64_t> input, weight, output;
};

std::optional<ConvolutionShapes> shapesOf(Operation *op) {
  auto input = tarn::dyn_cast<TensorArmType>(op->getOperand(0).getType());
  auto weight = tarn::dyn_cast<TensorArmType>(op->getOperand(1).getType());
  auto output = tarn::dyn_cast<TensorArmType>(op->getResult(0).getType());
  if (!input || !weight || !output || input.getShape().empty() || weight.getShape().empty() ||
      output.getShape().empty())
    return std::nullopt;
  return ConvolutionShapes{input.getShape(), weight.getShape(), output.getShape()};
}

bool hasPosition(tarn::ArrayRef<int64_t> shape, unsigned position) { return position < shape.size(); }

// For each dimension: unless the input or kernel size is dynamic,
// n = I - 1 + padA + padB - (K - 1) * dilation must be divisible by the
// stride and the output, unless dynamic, n / stride + 1.
tarn::LogicalResult verifyForwardConvolution(Operation *op, DenseIntElementsAttr pad, DenseIntElementsAttr stride,
                                             DenseIntElementsAttr dilation, tarn::ArrayRef<SpatialDim> dims,
                                             tarn::StringRef message) {
  std::optional<ConvolutionShapes> shapes = shapesOf(op);
  int64_t count = int64_t(dims.size());
  if (!shapes || !hasValues(pad, 2 * count) || !hasValues(stride, count) || !hasValues(dilation, count))
    return tarn::success();
  for (const SpatialDim &dim : dims) {
    if (!hasPosition(shapes->input, dim.position) || !hasPosition(shapes->output, dim.position) ||
        !hasPosition(shapes->weight, dim.weightPosition))
      continue;
    int64_t input = shapes->input[dim.position], kernel = shapes->weight[dim.weightPosition];
    int64_t output = shapes->output[dim.position];
    int64_t s = getIntValue(stride, dim.index);
    if (ShapedType::isDynamic(input) || ShapedType::isDynamic(kernel) || s < 1)
      continue;
    std::optional<int64_t> reach = tarn::checkedSub(kernel, 1);
    if (reach)
      reach = tarn::checkedMul(*reach, getIntValue(dilation, dim.index));
    std::optional<int64_t> n = tarn::checkedSub(input, 1);
    if (n)
      n = tarn::checkedAdd(*n, getIntValue(pad, dim.padIndex));
    if (n)
      n = tarn::checkedAdd(*n, getIntValue(pad, dim.padIndex + 1));
    if (n && reach)
      n = tarn::checkedSub(*n, *reach);
    if (!n || !reach || *n % s != 0)
      return op->emitOpError(message);
    if (ShapedType::isDynamic(output))
      continue;
    std::optional<int64_t> expected = tarn::checkedAdd(*n / s, 1);
    if (!expected || *expected != output)
      return op->emitOpError(message);
  }
  return tarn::success();
}

constexpr SpatialDim kHeight2D{1, 1, 0, 0}, kWidth2D{2, 2, 2, 1};

} // namespace

tarn::LogicalResult TosaConv2DOp::verify() {
  return verifyForwardConvolution(
      getOperation(), getPad(), getStride(), getDilation(), {kHeight2D, kWidth2D},
      "failed to verify that shapes of input, weight, and output must satisfy [N,IH,IW,*], [*,KH,KW,*], "
      "[N,OH,OW,*], with OH = ((IH - 1 + pad_top + pad_bottom - (KH - 1) * dilation_y) / stride_y) + 1 and OW = "
      "((IW - 1 + pad_left + pad_right - (KW - 1) * dilation_x) / stride_x) + 1");
}

tarn::LogicalResult TosaConv3DOp::verify() {
  return verifyForwardConvolution(
      getOperation(), getPad(), getStride(), getDilation(), {{1, 1, 0, 0}, {2, 2, 2, 1}, {3, 3, 4, 2}},
      "failed to verify that shapes of input, weight, and output must satisfy [N,ID,IH,IW,*], [*,KD,KH,KW,*], "
      "[N,OD,OH,OW,*], with OD = ((ID - 1 + pad_front + pad_back - (KD - 1) * dilation_d) / stride_d) + 1, OH = "
      "((IH - 1 + pad_top + pad_bottom - (KH - 1) * dilation_y) / stride_y) + 1 and OW = ((IW - 1 + pad_left + "
      "pad_right - (KW - 1) * dilation_x) / stride_x) + 1");
}

// The kernel lies in weight dimensions 0 and 1 ([KH, KW, IC, M]).
tarn::LogicalResult TosaDepthwiseConv2DOp::verify() {
  return verifyForwardConvolution(
      getOperation(), getPad(), getStride(), getDilation(), {{1, 0, 0, 0}, {2, 1, 2, 1}},
      "failed to verify that shapes of input, weight, and output must satisfy [N,IH,IW,*], [KH,KW,*,*], "
      "[N,OH,OW,*], with OH = ((IH - 1 + pad_top + pad_bottom - (KH - 1) * dilation_y) / stride_y) + 1 and OW = "
      "((IW - 1 + pad_left + pad_right - (KW - 1) * dilation_x) / stride_x) + 1");
}

// First the out_pad bounds against the kernel height and width, then the
// output sizes, each (I - 1) * stride + padA + padB + K exactly.
tarn::LogicalResult TosaTransposeConv2DOp::verify() {
  Operation *op = getOperation();
  std::optional<ConvolutionShapes> shapes = shapesOf(op);
  DenseIntElementsAttr outPad = getOutPad(), stride = getStride();
  if (!shapes || !hasValues(outPad, 4) || !hasValues(stride, 2) || shapes->input.size() < 3 ||
      shapes->weight.size() < 3 || shapes->output.size() < 3)
    return tarn::success();
  int64_t kernelHeight = shapes->weight[1], kernelWidth = shapes->weight[2];
  if (!ShapedType::isDynamic(kernelHeight) &&
      (getIntValue(outPad, 0) <= -kernelHeight || getIntValue(outPad, 1) <= -kernelHeight))
    return emitOpError("expected out_pad_top and out_pad_bottom to be > -KH");
  if (!ShapedType::isDynamic(kernelWidth) &&
      (getIntValue(outPad, 2) <= -kernelWidth || getIntValue(outPad, 3) <= -kernelWidth))
    return emitOpError("expected out_pad_left and out_pad_right to be > -KW");
  for (unsigned axis = 0; axis != 2; ++axis) {
    int64_t input = shapes->input[axis + 1], kernel = shapes->weight[axis + 1], output = shapes->output[axis + 1];
    if (ShapedType::isDynamic(input) || ShapedType::isDynamic(kernel) || ShapedType::isDynamic(output))
      continue;
    std::optional<int64_t> expected = tarn::checkedSub(input, 1);
    if (expected)
      expected = tarn::checkedMul(*expected, getIntValue(stride, axis));
    for (unsigned i = 0; i != 2 && expected; ++i)
      expected = tarn::checkedAdd(*expected, getIntValue(outPad, 2 * axis + i));
    if (expected)
      expected = tarn::checkedAdd(*expected, kernel);
    if (!expected || *expected != output)
      return emitOpError("failed to verify that shapes of input, weight, and output must satisfy [N,IH,IW,*], "
                         "[*,KH,KW,*], [N,OH,OW,*], with OH = (IH - 1) * stride_y + out_pad_top + out_pad_bottom + "
                         "KH and OW = (IW - 1) * stride_x + out_pad_left + out_pad_right + KW");
  }
  return tarn::success();
}
