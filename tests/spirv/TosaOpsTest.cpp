// The TOSA tensor operators through their API: shapes that the text cannot
// write (dynamic and static dimensions mixed, zero sizes, sizes whose
// arithmetic leaves the signed 64-bit range) built with TensorArmType::get;
// integer lists the verifiers refuse but the syntax keeps; builders and
// accessors with value forms; availability; and the outputs terminator
// checked against the graph that the placement walk finds. The generated
// property members, the depthwise convolution's among them, are tested with
// every class's in GeneratedPlumbingTest.cpp.
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVGraphOps.h.inc"
#include "spirv/SPIRVTosaOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypeInterfaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Marks a dimension whose size is unknown; zero, by contrast, is a known size.
constexpr int64_t kDyn = ShapedType::kDynamic;
// The largest size a dimension can hold. Adding even 1 to it leaves the signed 64-bit range.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// The helpers below create operators at the fixture's insertion point with as many arguments fixed
// as possible. A test then varies only the sizes or lists it is about, and they check nothing
// themselves, so they can build invalid operators too.
class TosaOpsTest : public GraphBodyFixture {
protected:
  // An integer list: signless i32 elements of a one-dimensional tensorArm.
  DenseIntElementsAttr list(std::vector<int32_t> values) {
    // The shape comes from the number of values: {2, 2} gives shape [2], and an empty list gives
    // [0]. The values are taken by copy, so the ArrayRef over them stays valid until the attribute
    // is made.
    auto type = TensorArmType::get({int64_t(values.size())}, b.getI32Type());
    return tarn::cast<DenseIntElementsAttr>(DenseElementsAttr::get(ShapedType(type), tarn::ArrayRef<int32_t>(values)));
  }
  // An empty shape gives the unranked tensor that the direct calls to verify() use.
  TensorArmType tensor(std::vector<int64_t> shape, Type element) { return TensorArmType::get(shape, element); }
  Value tensorValue(std::vector<int64_t> shape, Type element) { return value(tensor(shape, element)); }
  Type i8() { return b.getIntegerType(8); }
  Type i32() { return b.getI32Type(); }

  // Kernel and stride are both 2x2. The pads are in the order top, bottom, left, right. With no
  // padding, an input height of 4 gives (4 - 2) / 2 + 1 = 2.
  TosaMaxPool2DOp maxPool(std::vector<int64_t> in, std::vector<int64_t> out, std::vector<int32_t> pad = {0, 0, 0, 0}) {
    return TosaMaxPool2DOp::create(b, loc(), tensor(out, i8()), list({2, 2}), list({2, 2}), list(pad),
                                   TosaExtNaNPropagationModeType::Propagate, tensorValue(in, i8()));
  }

  // A Conv2D of i8 with unit strides and dilations and no padding.
  TosaConv2DOp conv2D(std::vector<int64_t> in, std::vector<int64_t> weight, std::vector<int64_t> out,
                      std::vector<int32_t> dilation = {1, 1}) {
    // The bias gets as many elements as the output has channels, so it always agrees with the
    // output; that needs a non-empty output shape. The two last operands are single-element zero
    // points. An input height of 8 and a kernel height of 3 give (8 - 1 - 2) / 1 + 1 = 6.
    return TosaConv2DOp::create(b, loc(), tensor(out, i32()), list({0, 0, 0, 0}), list({1, 1}), list(dilation),
                                TosaExtAccType::INT32, false, tensorValue(in, i8()), tensorValue(weight, i8()),
                                tensorValue({out.back()}, i32()), tensorValue({1}, i8()), tensorValue({1}, i8()));
  }

  // Unlike the other convolutions, this one takes the bias size as an argument, because its
  // relation to the channels is itself under test. The weight is [KH,KW,IC,M]: 8 input channels
  // with a multiplier of 2 give 16 output channels.
  TosaDepthwiseConv2DOp depthwise(std::vector<int64_t> in, std::vector<int64_t> weight, std::vector<int64_t> out,
                                  int64_t bias) {
    return TosaDepthwiseConv2DOp::create(b, loc(), tensor(out, i32()), list({0, 0, 0, 0}), list({1, 1}), list({1, 1}),
                                         TosaExtAccType::INT32, true, tensorValue(in, i8()), tensorValue(weight, i8()),
                                         tensorValue({bias}, i32()), tensorValue({1}, i8()), tensorValue({1}, i8()));
  }

  // The weight's first dimension matches the output channels and its last the input channels. With
  // the default stride of 2, no output padding and a kernel height of 3, an input height of 4
  // gives (4 - 1) * 2 + 3 = 9.
  TosaTransposeConv2DOp transposeConv(std::vector<int64_t> in, std::vector<int64_t> weight, std::vector<int64_t> out,
                                      std::vector<int32_t> outPad, std::vector<int32_t> stride = {2, 2}) {
    return TosaTransposeConv2DOp::create(b, loc(), tensor(out, i32()), list(outPad), list(stride),
                                         TosaExtAccType::INT32, false, tensorValue(in, i8()),
                                         tensorValue(weight, i8()), tensorValue({out.back()}, i32()),
                                         tensorValue({1}, i8()), tensorValue({1}, i8()));
  }

  // A struct of two tensors, the result of a Fourier transform.
  Type pair(std::vector<int64_t> real, std::vector<int64_t> imag) {
    // The real part is the first member and the imaginary part the second. The remaining arguments
    // stay empty, so the struct carries no layout or decorations.
    return StructType::get({tensor(real, b.getF32Type()), tensor(imag, b.getF32Type())}, {}, {}, {});
  }
};

// A case of a verify table: what to build and the errors it must give.
struct Case {
  const char *name;
  // A function, so that the table can be written out before any of its operators exists. The
  // lambdas capture the fixture and the test's locals by reference and must not outlive the test.
  std::function<Operation *()> build;
  // An empty list means that the operator has to verify.
  Strings errors;
};

// Diagnostics are compared in full, so a change to the verifier's wording has to be repeated in
// these constants. This one covers height, width, batch and channels alike; only a case's name
// says which of them is at fault.
const std::string kPoolShape =
    "'spirv.Tosa.MaxPool2D' op failed to verify that shapes of input and output must satisfy [N,IH,IW,C] and "
    "[N,OH,OW,C], with OH = ((IH + pad_top + pad_bottom - kernel_y) / stride_y) + 1 and OW = ((IW + pad_left + "
    "pad_right - kernel_x) / stride_x) + 1";
const std::string kConv2DSize =
    "'spirv.Tosa.Conv2D' op failed to verify that shapes of input, weight, and output must satisfy [N,IH,IW,*], "
    "[*,KH,KW,*], [N,OH,OW,*], with OH = ((IH - 1 + pad_top + pad_bottom - (KH - 1) * dilation_y) / stride_y) + 1 "
    "and OW = ((IW - 1 + pad_left + pad_right - (KW - 1) * dilation_x) / stride_x) + 1";
// The bias is held against the output's channel count, not against the product. In the table
// below, a bias of 5 passes when the output channels are dynamic, although IC * M is 16, and fails
// against 16 output channels when only the multiplier is dynamic.
const std::string kDepthwiseShape =
    "'spirv.Tosa.DepthwiseConv2D' op failed to verify that shapes of input, weight, bias, and output must satisfy "
    "[N,IH,IW,IC], [KH,KW,IC,M], [IC*M/1], [N,OH,OW,IC*M]";
// The bounds on out_pad are tested before this rule and are reported alone. With KW = 3, an
// out_pad_left of -3 is not greater than -3; the width would be 6 instead of 9 as well, yet only
// the bound is named.
const std::string kTransposeSize =
    "'spirv.Tosa.TransposeConv2D' op failed to verify that shapes of input, weight, and output must satisfy "
    "[N,IH,IW,*], [*,KH,KW,*], [N,OH,OW,*], with OH = (IH - 1) * stride_y + out_pad_top + out_pad_bottom + KH and "
    "OW = (IW - 1) * stride_x + out_pad_left + out_pad_right + KW";

//===----------------------------------------------------------------------===//
// Shapes the text cannot write
//===----------------------------------------------------------------------===//

// A dynamic dimension skips what it takes part in, and only that.
TEST_F(TosaOpsTest, MixedDynamicDimensionsSkipOnlyTheirOwnComparisons) {
  // Most cases put an impossible number next to the dynamic dimension, such as an output height of
  // 7 or 99, so passing proves that the comparison was skipped. The others break a neighbouring
  // rule to prove that it still runs: for an input height of 5, 5 - 2 = 3 is not divisible by 2
  // whatever the output height is, and a pool width of 4 gives (4 - 2) / 2 + 1 = 2, not 3.
  std::vector<Case> cases = {
      {"pool: a dynamic input height skips both height checks",
       [&] { return maxPool({1, kDyn, 4, 8}, {1, 7, 2, 8}).getOperation(); }, {}},
      {"pool: a dynamic output height keeps the divisibility",
       [&] { return maxPool({1, 5, 4, 8}, {1, kDyn, 2, 8}).getOperation(); },
       {"'spirv.Tosa.MaxPool2D' op expected input_height + pad_top + pad_bottom - kernel_y to be wholly divisible "
        "by stride_y, got (5 + 0 + 0 - 2) / 2"}},
      {"pool: the width is still tested", [&] { return maxPool({1, kDyn, 4, 8}, {1, 2, 3, 8}).getOperation(); },
       {kPoolShape}},
      {"pool: a dynamic batch passes [N,*,*,C]", [&] { return maxPool({kDyn, 4, 4, 8}, {3, 2, 2, 8}).getOperation(); },
       {}},
      {"conv: a dynamic input height skips the height",
       [&] { return conv2D({1, kDyn, 8, 3}, {4, 3, 3, 3}, {1, 99, 6, 4}).getOperation(); }, {}},
      {"conv: a dynamic kernel height too", [&] { return conv2D({1, 8, 8, 3}, {4, kDyn, 3, 3}, {1, 99, 6, 4}).getOperation(); },
       {}},
      {"conv: the width is still tested", [&] { return conv2D({1, kDyn, 8, 3}, {4, 3, 3, 3}, {1, 6, 7, 4}).getOperation(); },
       {kConv2DSize}},
      {"depthwise: a dynamic input channel skips IC and IC*M",
       [&] { return depthwise({1, 5, 5, kDyn}, {3, 3, 8, 2}, {1, 3, 3, 16}, 16).getOperation(); }, {}},
      {"depthwise: a dynamic output channel skips IC*M and the bias",
       [&] { return depthwise({1, 5, 5, 8}, {3, 3, 8, 2}, {1, 3, 3, kDyn}, 5).getOperation(); }, {}},
      {"depthwise: a dynamic multiplier skips IC*M only",
       [&] { return depthwise({1, 5, 5, 8}, {3, 3, 8, kDyn}, {1, 3, 3, 16}, 5).getOperation(); },
       {kDepthwiseShape}},
      {"transposed: a dynamic kernel height skips the top and bottom bounds and the height",
       [&] { return transposeConv({1, 4, 4, 8}, {16, kDyn, 3, 8}, {1, 1, 9, 16}, {-50, -50, 0, 0}).getOperation(); },
       {}},
      {"transposed: the width bounds still hold",
       [&] { return transposeConv({1, 4, 4, 8}, {16, kDyn, 3, 8}, {1, 1, 9, 16}, {0, 0, -3, 0}).getOperation(); },
       {"'spirv.Tosa.TransposeConv2D' op expected out_pad_left and out_pad_right to be > -KW"}},
      {"matmul: a dynamic C skips A[2] = B[1]",
       [&] {
         // B has 4 where A is dynamic, so there is nothing to compare it with. The batch of 2, the
         // 3 rows and the 5 columns are static and agree.
         return TosaMatMulOp::create(b, loc(), tensor({2, 3, 5}, i32()), tensorValue({2, 3, kDyn}, i8()),
                                     tensorValue({2, 4, 5}, i8()), tensorValue({1}, i8()), tensorValue({1}, i8()))
             .getOperation();
       },
       {}},
      {"fft: a dynamic real output excuses its position, whatever the imaginary one holds",
       [&] {
         // One value serves as both the real and the imaginary input. The imaginary output has a
         // batch of 3 against the input's 1, which would be a mismatch if the real output's batch
         // were static.
         Value real = tensorValue({1, 8, 8}, b.getF32Type());
         return TosaFFT2DOp::create(b, loc(), pair({kDyn, 8, 8}, {3, 8, 8}), false, false, real, real).getOperation();
       },
       {}},
      {"rfft: a dynamic imaginary width does not excuse the real one",
       [&] {
         // A width of 8 asks for 8 / 2 + 1 = 5 in the output. The real part has 4, and that is an
         // error whatever the imaginary part leaves open.
         return TosaRFFT2DOp::create(b, loc(), pair({1, 8, 4}, {1, 8, kDyn}), false, tensorValue({1, 8, 8}, b.getF32Type()))
             .getOperation();
       },
       {"'spirv.Tosa.RFFT2D' op failed to verify that shapes of output_real and output_imag must satisfy [N,H,W/2 "
        "+ 1] when input_real has shape [N,H,W]"}},
      {"rescale: a dynamic last input dimension takes any multiplier length per channel",
       [&] {
         // With per_channel set, the multiplier and shift lengths follow the last input dimension.
         // That one is dynamic, so 7 and 3 both pass, although they do not even agree with each
         // other.
         return TosaRescaleOp::create(b, loc(), tensor({4, kDyn}, i32()), true, TosaExtRoundingModeType::SingleRound,
                                      true, false, false, tensorValue({4, kDyn}, i8()), tensorValue({7}, i32()),
                                      tensorValue({3}, i8()), tensorValue({1}, i8()), tensorValue({1}, i32()))
             .getOperation();
       },
       {}},
      {"rescale: [4, ?] and [4, 5] are not the same shape",
       [&] {
         // Here the shapes are compared as a whole, and a dynamic dimension equals only another
         // dynamic one. This is stricter than the size rules above, where it would match 5. With
         // per_channel off, one multiplier and one shift are enough.
         return TosaRescaleOp::create(b, loc(), tensor({4, 5}, i32()), true, TosaExtRoundingModeType::SingleRound,
                                      false, false, false, tensorValue({4, kDyn}, i8()), tensorValue({1}, i32()),
                                      tensorValue({1}, i8()), tensorValue({1}, i8()), tensorValue({1}, i32()))
             .getOperation();
       },
       {"'spirv.Tosa.Rescale' op failed to verify that all of {input, output} have same shape"}},
  };
  expectVerifyErrors(cases);
}

// Zero is a known size, so no comparison is skipped for it as it would be for a dynamic dimension.
TEST_F(TosaOpsTest, ZeroSizesFollowTheArithmetic) {
  // Height 0: span -2 divides by 2, so the output height is 0.
  EXPECT_EQ(verifyErrors(maxPool({1, 0, 4, 8}, {1, 0, 2, 8})), Strings{});
  // The span of -2 still divides by 2, so it is the shape rule that fails: -2 / 2 + 1 = 0, but the
  // output has 1.
  EXPECT_EQ(verifyErrors(maxPool({1, 0, 4, 8}, {1, 1, 2, 8})), Strings{kPoolShape});
  // A zero-sized input channel count matches a zero-sized weight's.
  EXPECT_EQ(verifyErrors(conv2D({1, 8, 8, 0}, {4, 3, 3, 0}, {1, 6, 6, 4})), Strings{});
  // IC * M = 0 channels.
  EXPECT_EQ(verifyErrors(depthwise({1, 5, 5, 0}, {3, 3, 0, 2}, {1, 3, 3, 0}, 1)), Strings{});
  // An FFT size of 0 is no power of two.
  Value empty = tensorValue({1, 0, 8}, b.getF32Type());
  // The outputs have the same shape as the input and the width of 8 is a power of two, which
  // leaves the height as the only fault.
  EXPECT_EQ(verifyErrors(TosaFFT2DOp::create(b, loc(), pair({1, 0, 8}, {1, 0, 8}), false, false, empty, empty)),
            Strings{"'spirv.Tosa.FFT2D' op failed to verify that dimensions 1, 2 of input_real must be powers of two"});
}

// Sizes near the signed 64-bit limits: a sum or product that leaves the
// range fails the rule it belongs to instead of wrapping around.
TEST_F(TosaOpsTest, SizeArithmeticBeyondTheRangeFailsItsRule) {
  // The product of two such sizes is 2^64, which is 0 in 64 bits.
  int64_t half = int64_t(1) << 32;
  // In the pool case, the first addition already leaves the range, although taking off the
  // kernel's 2 would bring the exact total back to the maximum. The message lists the terms one by
  // one, so it never has to print a sum that does not fit.
  std::vector<Case> cases = {
      {"pool span",
       [&] { return maxPool({1, kMax, 4, 8}, {1, 1, 2, 8}, {1, 1, 0, 0}).getOperation(); },
       {"'spirv.Tosa.MaxPool2D' op expected input_height + pad_top + pad_bottom - kernel_y to be wholly divisible "
        "by stride_y, got (9223372036854775807 + 1 + 1 - 2) / 2"}},
      {"convolution (K - 1) * dilation", [&] {
         // (2^62 - 1) * 4 is 2^64 - 4, which would wrap to -4 and make the kernel look smaller
         // than nothing. The width is right at 6, so the height alone fails.
         return conv2D({1, 8, 8, 3}, {4, int64_t(1) << 62, 3, 3}, {1, 1, 6, 4}, {4, 1}).getOperation();
       }, {kConv2DSize}},
      {"convolution IH - 1 + pads", [&] {
         // Built in full because conv2D has no parameter for the padding. A kernel height of 1
         // makes the kernel term 0, so only the sum can overflow: the maximum - 1 + 1 + 1 is one
         // past the range.
         return TosaConv2DOp::create(b, loc(), tensor({1, 1, 6, 4}, i32()), list({1, 1, 0, 0}), list({1, 1}),
                                     list({1, 1}), TosaExtAccType::INT32, false, tensorValue({1, kMax, 8, 3}, i8()),
                                     tensorValue({4, 1, 3, 3}, i8()), tensorValue({4}, i32()), tensorValue({1}, i8()),
                                     tensorValue({1}, i8()))
             .getOperation();
       }, {kConv2DSize}},
      // 2^32 * 2^32 wraps to 0 channels, which would match.
      {"depthwise IC * M", [&] {
         // A bias of 1 is allowed, and height and width are right at 5 - 1 - 2 + 1 = 3, so the
         // product is the only thing that can fail.
         return depthwise({1, 5, 5, half}, {3, 3, half, half}, {1, 3, 3, 0}, 1).getOperation();
       }, {kDepthwiseShape}},
      {"transposed (IH - 1) * stride", [&] {
         // The stride of 4 takes (2^62 - 1) * 4 out of range. The width stays right at (4 - 1) * 2
         // + 3 = 9, which leaves the height to fail.
         return transposeConv({1, int64_t(1) << 62, 4, 8}, {16, 3, 3, 8}, {1, 3, 9, 16}, {0, 0, 0, 0}, {4, 2})
             .getOperation();
       }, {kTransposeSize}},
  };
  expectVerifyErrors(cases);
}

// Called directly, as a client may, the output-size rules see unranked
// types and lists of other lengths without reading past them.
TEST_F(TosaOpsTest, SizeRulesCalledDirectlyPassWhatTheyCannotRead) {
  // verify() is the operator's own hook. Called on its own, it cannot count on the checks of
  // operand types and list lengths that a full verification also makes.
  Value unranked = value(tensor({}, i8()));
  auto pool = TosaMaxPool2DOp::create(b, loc(), tensor({}, i8()), list({2, 2}), list({2, 2}), list({0, 0, 0, 0}),
                                      TosaExtNaNPropagationModeType::Ignore, unranked);
  EXPECT_TRUE(tarn::succeeded(pool.verify()));
  auto shortKernel = maxPool({1, 5, 5, 8}, {1, 2, 2, 8});
  // The list is swapped after building. It has one entry where height and width need two, so there
  // is a kernel_y of 3 but no kernel_x to read.
  shortKernel.setKernelAttr(list({3}));
  EXPECT_TRUE(tarn::succeeded(shortKernel.verify()));
  // The output is wrong on purpose: the sizes ask for 8 - 1 - 2 + 1 = 6, not 5. The calls below
  // can therefore succeed only because the rule is passed over, not because it holds.
  auto conv = conv2D({1, 8, 8, 3}, {4, 3, 3, 3}, {1, 5, 5, 4});
  conv.setStrideAttr(list({1}));
  EXPECT_TRUE(tarn::succeeded(conv.verify()));
  // Two entries are the right length, but the size rule divides by the stride, so zeros have to be
  // caught before the division.
  conv.setStrideAttr(list({0, 0}));
  EXPECT_TRUE(tarn::succeeded(conv.verify()));
  // Two out_pad entries where four are needed. The output of 1x1 is wrong as well, since the sizes
  // ask for 9x9, so success again means that the rule did not run.
  auto transposed = transposeConv({1, 4, 4, 8}, {16, 3, 3, 8}, {1, 1, 1, 16}, {0, 0});
  EXPECT_TRUE(tarn::succeeded(transposed.verify()));
  // Success alone would not show a diagnostic that was emitted and then ignored, so the collected
  // errors are checked too.
  EXPECT_EQ(errors(), Strings{});
}

TEST_F(TosaOpsTest, AnOperatorInNoBlockFailsOnlyThePlacement) {
  Value input = tensorValue({1, 4, 4, 8}, i8());
  // This builder has no insertion point, so what it creates is put into no block. The input still
  // comes from the graph that the fixture builds.
  OpBuilder detached(getContext());
  auto pool = TosaMaxPool2DOp::create(detached, loc(), tensor({1, 2, 2, 8}, i8()), list({2, 2}), list({2, 2}),
                                      list({0, 0, 0, 0}), TosaExtNaNPropagationModeType::Propagate, input);
  ASSERT_FALSE(pool->getBlock());
  // All sizes and lists are valid, so the placement is the only rule left to fail. The check has
  // to cope with an operation that has no parent to walk up to.
  EXPECT_EQ(verifyErrors(pool), Strings{"'spirv.Tosa.MaxPool2D' op failed to verify that op must appear in a "
                                        "spirv.ARM.Graph op's block"});
  // No block owns the operation, so nothing else would free it. It also uses a value of the graph,
  // and that use has to go before the value does.
  pool->erase();
}

//===----------------------------------------------------------------------===//
// Integer lists, builders and accessors
//===----------------------------------------------------------------------===//

TEST_F(TosaOpsTest, IntegerListsPrintEveryValueTheSyntaxKeeps) {
  // The two ends of the 32-bit range and a negative value show that the elements print as signed
  // numbers. The operator is only printed, never verified.
  auto transposed = transposeConv({1, 4, 4, 8}, {16, 3, 3, 8}, {1, 9, 9, 16}, {-2147483648, 2147483647, 0, -1});
  std::string text = print(transposed);
  EXPECT_NE(text.find("out_pad = [-2147483648, 2147483647, 0, -1], stride = [2, 2], acc_type = <INT32>, "
                      "local_bound = false, "),
            std::string::npos)
      << text;
  // An empty list has shape [0] and prints as written.
  auto pool = maxPool({1, 4, 4, 8}, {1, 2, 2, 8});
  // The builder helper has no parameter for the kernel, so the empty list is put in afterwards.
  pool.setKernelAttr(list({}));
  EXPECT_EQ(tarn::cast<TensorArmType>(pool.getKernel().getType()).getShape(), tarn::ArrayRef<int64_t>({0}));
  text = print(pool);
  EXPECT_NE(text.find("kernel = [], stride = [2, 2]"), std::string::npos) << text;
  // Both read back, unverified, to the same lists.
  Operation *read = parse("spirv.ARM.Graph @h(%arg0: !spirv.arm.tensor<1x4x4x8xi8>) -> !spirv.arm.tensor<1x4x4x8xi8> {\n"
                          "  %0 = spirv.Tosa.MaxPool2D kernel = [], stride = [-2147483648, 7], pad = [0, 0, 0, 0], "
                          "nan_mode = <Ignore>, %arg0 : !spirv.arm.tensor<1x4x4x8xi8> -> !spirv.arm.tensor<1x2x2x8xi8>\n"
                          "  spirv.ARM.GraphOutputs %arg0 : !spirv.arm.tensor<1x4x4x8xi8>\n}");
  ASSERT_TRUE(read) << joinedErrors();
  auto reread = tarn::cast<TosaMaxPool2DOp>(find(read, "spirv.Tosa.MaxPool2D"));
  // Equality covers the type as well as the values, so the list that was read back must have shape
  // [0] with i32 elements, just as list({}) makes it.
  EXPECT_EQ(reread.getKernel(), list({}));
  EXPECT_EQ(reread.getStride(), list({-2147483648, 7}));
}

TEST_F(TosaOpsTest, ValueBuildersAndSettersWrapTheirValues) {
  Value input = tensorValue({2, 3, 4}, b.getF16Type());
  // Dropping axis 2 from [2,3,4] leaves the result shape [2,3]. The axis goes in as a plain
  // unsigned number and is stored as an i32 attribute, which the checks below read in both forms.
  auto argMax = TosaArgMaxOp::create(b, loc(), tensor({2, 3}, i32()), 2u, TosaExtNaNPropagationModeType::Ignore, input);
  EXPECT_EQ(argMax.getAxis(), 2u);
  EXPECT_EQ(argMax.getAxisAttr(), b.getI32IntegerAttr(2));
  EXPECT_EQ(argMax.getNanMode(), TosaExtNaNPropagationModeType::Ignore);
  argMax.setAxis(1);
  argMax.setNanMode(TosaExtNaNPropagationModeType::Propagate);
  EXPECT_EQ(argMax.getAxis(), 1u);
  EXPECT_EQ(argMax.getNanModeAttr(), TosaExtNaNPropagationModeTypeAttr::get(getContext(), TosaExtNaNPropagationModeType::Propagate));
  EXPECT_EQ(verifyErrors(argMax), Strings{});

  auto conv = conv2D({1, 8, 8, 3}, {4, 3, 3, 3}, {1, 6, 6, 4});
  EXPECT_EQ(conv.getAccTypeAttr(), TosaExtAccTypeAttr::get(getContext(), TosaExtAccType::INT32));
  EXPECT_EQ(conv.getLocalBoundAttr(), b.getBoolAttr(false));
  // i8 input accepts INT32 only. The error below therefore shows that the verifier sees what the
  // setter stored, not what the builder was given.
  conv.setAccType(TosaExtAccType::INT48);
  conv.setLocalBound(true);
  EXPECT_EQ(conv.getAccType(), TosaExtAccType::INT48);
  EXPECT_TRUE(conv.getLocalBound());
  EXPECT_EQ(verifyErrors(conv),
            Strings{"'spirv.Tosa.Conv2D' op failed to verify that acc_type must be one in [INT32] when type has value "
                    "8-bit signless integer"});

  // With per_channel set, the multiplier and the shift have 8 entries, one for each element of the
  // last dimension. The one thing wrong is output_unsigned together with an i32 output.
  auto rescale = TosaRescaleOp::create(b, loc(), tensor({8}, i32()), false, TosaExtRoundingModeType::DoubleRound, true,
                                       false, true, tensorValue({8}, i8()), tensorValue({8}, b.getIntegerType(16)),
                                       tensorValue({8}, i8()), tensorValue({1}, i8()), tensorValue({1}, i32()));
  EXPECT_FALSE(rescale.getScale32());
  EXPECT_TRUE(rescale.getPerChannel());
  EXPECT_TRUE(rescale.getOutputUnsigned());
  EXPECT_EQ(rescale.getRoundingMode(), TosaExtRoundingModeType::DoubleRound);
  EXPECT_EQ(verifyErrors(rescale),
            Strings{"'spirv.Tosa.Rescale' op failed to verify that if output_unsigned is true then output must have a "
                    "type in [8-bit signless integer,16-bit signless integer]"});

  auto resize = TosaResizeOp::create(b, loc(), tensor({1, 2, 2, 3}, i8()), TosaExtResizeModeType::NearestNeighbor,
                                     tensorValue({1, 4, 4, 3}, i8()), tensorValue({4}, i32()), tensorValue({2}, i32()),
                                     tensorValue({2}, i32()));
  // The mode differs from the one given to the builder, so the getter can return Bilinear only if
  // the setter took effect.
  resize.setMode(TosaExtResizeModeType::Bilinear);
  EXPECT_EQ(resize.getMode(), TosaExtResizeModeType::Bilinear);
  EXPECT_EQ(verifyErrors(resize), Strings{});

  Value real = tensorValue({1, 8, 8}, b.getF32Type());
  // The two flags differ, so getInverse would return false if the builder stored them the wrong
  // way round.
  auto fft = TosaFFT2DOp::create(b, loc(), pair({1, 8, 8}, {1, 8, 8}), true, false, real, real);
  EXPECT_TRUE(fft.getInverse());
  EXPECT_EQ(fft.getInverseAttr(), b.getBoolAttr(true));
  EXPECT_EQ(verifyErrors(fft), Strings{});
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(TosaOpsTest, EveryOperatorAnswersTheGraphRequirementsWhateverItsAttributes) {
  std::vector<Operation *> ops = oneOfEach("spirv.Tosa.");
  // Without a lower bound, a lookup that found few operators or none would let the loop below pass
  // without testing much.
  ASSERT_GE(ops.size(), 12u);
  // These three vary the attributes: a pool in each NaN mode and a convolution with another
  // accumulator type.
  ops.push_back(maxPool({1, 4, 4, 8}, {1, 2, 2, 8}));
  auto ignoring = maxPool({1, 4, 4, 8}, {1, 2, 2, 8});
  ignoring.setNanMode(TosaExtNaNPropagationModeType::Ignore);
  ops.push_back(ignoring);
  auto wide = conv2D({1, 8, 8, 3}, {4, 3, 3, 3}, {1, 6, 6, 4});
  // INT48 would not verify with i8 input, but the requirements are asked for without verifying,
  // and they must not depend on the attribute.
  wide.setAccType(TosaExtAccType::INT48);
  ops.push_back(wide);
  for (Operation *op : ops) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    Requirements r = requirementsOf(op);
    // The bound is optional, so the comparison fails on a missing version as well as on a wrong
    // one.
    EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_5));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, CapabilityLists{{Capability::GraphARM}});
    EXPECT_EQ(r.extensions, ExtensionLists{{Extension::SPV_ARM_graph}});
  }
}

//===----------------------------------------------------------------------===//
// The outputs terminator and the graph the placement finds
//===----------------------------------------------------------------------===//

class GraphPlacementTest : public ::testing::Test, public IRFixture<PlaceTestDialect> {};

// Inside an operation that is no symbol table, the terminator is compared
// with the graph further out; behind a symbol table there is no graph, so
// only the placement fails, and no signature is read from the table.
TEST_F(GraphPlacementTest, OutputsAreComparedWithTheGraphThePlacementWalkFinds) {
  // The graph declares one result, and both nested terminators pass two operands. The count is
  // therefore wrong in both places, and what differs is only whether the enclosing operation lets
  // the walk reach the graph.
  Operation *module = parse("spirv.module Logical Vulkan {\n"
                            "  spirv.ARM.Graph @g(%arg0: !spirv.arm.tensor<1xf32>) -> !spirv.arm.tensor<1xf32> {\n"
                            "    \"test.region\"() ({\n"
                            "      spirv.ARM.GraphOutputs %arg0, %arg0 : !spirv.arm.tensor<1xf32>, !spirv.arm.tensor<1xf32>\n"
                            "    }) : () -> ()\n"
                            "    \"placetest.table\"() ({\n"
                            "      spirv.ARM.GraphOutputs %arg0, %arg0 : !spirv.arm.tensor<1xf32>, !spirv.arm.tensor<1xf32>\n"
                            "    }) : () -> ()\n"
                            "    spirv.ARM.GraphOutputs %arg0 : !spirv.arm.tensor<1xf32>\n"
                            "  }\n"
                            "}");
  ASSERT_TRUE(module) << joinedErrors();
  std::vector<Operation *> outputs;
  // None of the terminators contains another, so the walk meets them in the order of the text:
  // first the one in the plain region, then the one in the table, then the graph's own. The checks
  // below rely on these positions.
  module->walk([&](GraphOutputsARMOp op) { outputs.push_back(op); });
  ASSERT_EQ(outputs.size(), 3u);
  // The plain region does not stop the walk, so the count is held against @g. The double space
  // before the graph's name is part of the verifier's message and has to stay.
  EXPECT_EQ(verifyErrors(outputs[0]),
            Strings{"'spirv.ARM.GraphOutputs' op has 2 operands, but enclosing  spirv.ARM.Graph (@g) returns 1"});
  // Two operands against one result would be an error here too, but it does not appear: once the
  // placement has failed, the signature is not compared.
  EXPECT_EQ(verifyErrors(outputs[1]),
            Strings{"'spirv.ARM.GraphOutputs' op failed to verify that op must appear in a spirv.ARM.Graph op's block"});
  EXPECT_EQ(verifyErrors(outputs[2]), Strings{});
}

} // namespace
