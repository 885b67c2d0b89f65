// The TOSA data-movement, reduction and selection operations through their
// API: the shape rules on shapes that the type syntax cannot write (mixed
// static and dynamic sizes, size 0, sizes whose sums and products leave 64
// bits), the builders that infer their result type, the axis and permutation
// accessors, Select's select-like answers, and what every operation of the family
// answers about availability, effects and speculation.
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVTosaDataOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/BuiltinTypeInterfaces.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/ControlFlowInterfaces.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Builds TOSA operations through their C++ builders and checks the verifier's full messages, the
// inferred types and the accessors. Most shape tests share one form: a lambda turns a few sizes
// into an operation, a table pairs such calls with the errors expected, and expectVerifyErrors
// runs the table. Later tests create single operations, change them in place and verify again, so
// their steps depend on the order. The last one creates the whole family by name and queries it
// without verifying.
constexpr int64_t kDyn = ShapedType::kDynamic;

// Operations built into a graph's body, where they must stand.
class TosaDataOpsTest : public GraphBodyFixture {
protected:
  Type f32() { return b.getF32Type(); }
  Type i32() { return b.getIntegerType(32); }
  Type tensor(tarn::ArrayRef<int64_t> shape, Type element) { return TensorArmType::get(shape, element); }
  Type tensor(tarn::ArrayRef<int64_t> shape) { return tensor(shape, f32()); }
  // A permutation of `values`, typed as the integer-list syntax types it.
  DenseIntElementsAttr perms(tarn::ArrayRef<int32_t> values) {
    // The type is a one-dimensional i32 tensor as long as the list, so {1, 0} gets shape [2].
    auto type = tarn::cast<ShapedType>(tensor({static_cast<int64_t>(values.size())}, i32()));
    return tarn::cast<DenseIntElementsAttr>(DenseElementsAttr::get(type, values));
  }

  // build is a callable, so a row describes an operation without creating it while the table is
  // set up. An empty error list means that the operation must verify.
  struct Case {
    const char *name;
    std::function<Operation *()> build;
    Strings errors;
  };
  // Naming the parameter type here lets the tests pass nested braces, which convert to Case; a
  // braced list by itself has no type to deduce from.
  void expectVerifyErrors(const std::vector<Case> &cases) { BodyFixture::expectVerifyErrors(cases); }
};

// These constants hold the whole message, operation name included, so a table must build the
// operation that its constant names.
const char *const kConcatShape =
    "'spirv.Tosa.Concat' op failed to verify that shape of output must match the concatenation of input1 along axis";
const char *const kReductionShape = "'spirv.Tosa.ReduceSum' op failed to verify that shape of output must match the "
                                    "shape of input with the dimension at axis replaced by 1";
// Select has two separate failures: this one when the three inputs do not fit one another, the
// next when they do but the output is not their broadcast shape.
const char *const kIncompatible = "'spirv.Tosa.Select' op failed to verify that the shape of inputs: condition, "
                                  "true_value, and false_value are compatible for broadcasting";
const char *const kBroadcastShape = "'spirv.Tosa.Select' op failed to verify that the broadcast shape of inputs: "
                                    "condition, true_value, and false_value is equal to the output shape";
// N, K, W and C name sizes that must agree wherever a letter repeats. K stands in values alone, so
// no other shape constrains it.
const char *const kGatherShape = "'spirv.Tosa.Gather' op failed to verify that shapes of values, indices, and output "
                                 "must satisfy [N,K,C], [N,W], [N,W,C]";

//===----------------------------------------------------------------------===//
// Shape rules on mixed static and dynamic sizes and on size 0
//===----------------------------------------------------------------------===//

TEST_F(TosaDataOpsTest, ConcatSkipsWhatADynamicSizeLeavesOpen) {
  auto concat = [&](uint32_t axis, std::vector<std::vector<int64_t>> inputs, std::vector<int64_t> output) {
    std::vector<Value> values;
    for (const auto &shape : inputs)
      values.push_back(value(tensor(shape)));
    return TosaConcatOp::create(b, loc(), tensor(output), axis, ValueRange(values)).getOperation();
  };
  // Off the axis, inputs are compared with the output and not with each other: {2, 3} and {5, 4}
  // join into {?, 7} although 2 and 5 differ, since that output size is dynamic. On the axis the
  // sizes must add up, 3 + 4 = 7. One dynamic input there drops the sum altogether, so {?, 3} and
  // {4, 3} may give 100.
  expectVerifyErrors({
      // A dynamic input size on the axis turns the sum off there.
      {"dynamic input on the axis", [&] { return concat(0, {{kDyn, 3}, {4, 3}}, {100, 3}); }, {}},
      // Elsewhere it exempts only that input on that dimension.
      {"dynamic input off the axis", [&] { return concat(0, {{2, kDyn}, {4, 3}}, {6, 3}); }, {}},
      {"the other input still compared", [&] { return concat(0, {{2, kDyn}, {4, 5}}, {6, 3}); }, {kConcatShape}},
      {"dynamic output on the axis", [&] { return concat(1, {{2, 3}, {2, 4}}, {2, kDyn}); }, {}},
      {"dynamic output elsewhere", [&] { return concat(1, {{2, 3}, {5, 4}}, {kDyn, 7}); }, {}},
      {"size 0 adds nothing", [&] { return concat(0, {{0, 3}, {4, 3}}, {4, 3}); }, {}},
      {"sum differs", [&] { return concat(0, {{2, 3}, {4, 3}}, {7, 3}); }, {kConcatShape}},
  });
}

TEST_F(TosaDataOpsTest, ConcatAxisSumIsCheckedArithmetic) {
  // 2^62 is half of 2^63, the first value too large for int64_t, so two of these sizes are just
  // enough to overflow.
  const int64_t big = int64_t(1) << 62;
  // Wrapped, 2^62 + (2^62 + 5) would be INT64_MIN + 5: the sum is exact, so
  // no size equals it, not even that one.
  const int64_t wrapped = static_cast<int64_t>(static_cast<uint64_t>(big) + static_cast<uint64_t>(big + 5));
  // The axis is 0, and the other dimension is 3 throughout, so the sum alone decides each row.
  auto concat = [&](std::vector<int64_t> axisSizes, int64_t output) {
    std::vector<Value> values;
    for (int64_t size : axisSizes)
      values.push_back(value(tensor({size, 3})));
    return TosaConcatOp::create(b, loc(), tensor({output, 3}), 0u, ValueRange(values)).getOperation();
  };
  // The second row adds up to 2^63, one more than INT64_MAX, and would pass if the sum were
  // clamped to the largest value. The third adds up to 2^63 - 1, which fits exactly, so the
  // overflow check must not refuse it.
  expectVerifyErrors({
      {"overflowing sum against its wrapped value", [&] { return concat({big, big + 5}, wrapped); }, {kConcatShape}},
      {"overflowing sum against the largest size", [&] { return concat({big, big}, INT64_MAX); }, {kConcatShape}},
      {"largest sum that fits", [&] { return concat({big, big - 1}, INT64_MAX); }, {}},
  });
}

TEST_F(TosaDataOpsTest, ReductionOverAnAxisOfSizeZeroYieldsSizeOne) {
  auto sum = [&](uint32_t axis, std::vector<int64_t> in, std::vector<int64_t> out) {
    return TosaReduceSumOp::create(b, loc(), tensor(out), axis, value(tensor(in))).getOperation();
  };
  // The output size on the axis is 1 even when the input has nothing there, so 0x3 gives 1x3. A
  // dynamic input size on the axis ends the comparison at that position, which is why 5 passes. In
  // the last row dimension 1 is skipped for being dynamic, but dimension 0 lies on the axis and
  // has 2 where 1 is needed.
  expectVerifyErrors({
      {"0x3 to 1x3", [&] { return sum(0, {0, 3}, {1, 3}); }, {}},
      {"0x3 to 0x3", [&] { return sum(0, {0, 3}, {0, 3}); }, {kReductionShape}},
      {"dynamic input on the axis", [&] { return sum(0, {kDyn, 3}, {5, 3}); }, {}},
      {"dynamic output elsewhere", [&] { return sum(0, {2, 3}, {1, kDyn}); }, {}},
      {"dynamic elsewhere passes only its position", [&] { return sum(0, {2, kDyn}, {2, 3}); }, {kReductionShape}},
  });
}

TEST_F(TosaDataOpsTest, SelectBroadcastsSizeOneOverSizeZero) {
  Type boolean = b.getI1Type();
  // The arguments are the sizes of dimension 1 for condition, true value, false value and output;
  // dimension 0 is 2 everywhere and always agrees.
  auto select = [&](int64_t c, int64_t t, int64_t f, int64_t o) {
    return TosaSelectOp::create(b, loc(), tensor({2, o}), value(tensor({2, c}, boolean)), value(tensor({2, t})),
                                value(tensor({2, f})))
        .getOperation();
  };
  // Size 1 adapts to the other size, but the result for 0 against 1 is 1, so output 1 passes and
  // output 0 does not. Size 0 against 2 has no 1 to stretch, so the inputs themselves clash. In
  // the last two rows one dynamic size, be it in the output or in an input, is enough to skip the
  // dimension: 2 against 3 goes unreported.
  expectVerifyErrors({
      {"0 against 1, output 1", [&] { return select(0, 1, 1, 1); }, {}},
      {"0 against 1, output 0", [&] { return select(0, 1, 1, 0); }, {kBroadcastShape}},
      {"0 against 2", [&] { return select(0, 2, 2, 2); }, {kIncompatible}},
      {"a dynamic size turns the dimension off", [&] { return select(2, 3, 3, kDyn); }, {}},
      {"dynamic condition", [&] { return select(kDyn, 3, 2, 9); }, {}},
  });
}

TEST_F(TosaDataOpsTest, GatherDynamicBatchExcusesOnlyItsOwnPairs) {
  auto gather = [&](std::vector<int64_t> values, std::vector<int64_t> indices, std::vector<int64_t> output) {
    return TosaGatherOp::create(b, loc(), tensor(output), value(tensor(values)), value(tensor(indices, i32())))
        .getOperation();
  };
  // The batch size N is compared pair by pair among values, indices and output, so a dynamic size
  // in one shape does not excuse the other two from agreeing. With W dynamic in the indices, the
  // output's 4 has nothing to be compared with. Size 0 counts as an ordinary size that has to
  // match.
  expectVerifyErrors({
      {"dynamic indices batch, output batch of the values",
       [&] { return gather({2, 5, 3}, {kDyn, 4}, {2, 4, 3}); }, {}},
      // Pairs 1 and 3 pass on the dynamic size; pair 2 compares 2 with 7.
      {"dynamic indices batch, output batch of its own", [&] { return gather({2, 5, 3}, {kDyn, 4}, {7, 4, 3}); },
       {kGatherShape}},
      {"dynamic rows count", [&] { return gather({2, 5, 3}, {2, kDyn}, {2, 4, 3}); }, {}},
      {"size 0 batches", [&] { return gather({0, 5, 3}, {0, 4}, {0, 4, 3}); }, {}},
  });
}

// Element counts are exact: 2^32 * 2^32 is 2^64, not the 0 that a 64-bit
// product wraps to.
TEST_F(TosaDataOpsTest, ElementCountsAreExactProducts) {
  // 2^32 is the smallest power of two whose square no longer fits in 64 bits.
  const int64_t p32 = int64_t(1) << 32;
  const char *reshapeCount = "'spirv.Tosa.Reshape' op failed to verify that all of {input1, output} have same "
                             "element count";
  const char *transposeCount = "'spirv.Tosa.Transpose' op failed to verify that all of {input1, output} have same "
                               "element count";
  auto reshape = [&](std::vector<int64_t> in, std::vector<int64_t> out) {
    // Reshape also takes the target shape as an operand; its type needs one i32 entry for each
    // output dimension.
    Value shape = value(tensor({static_cast<int64_t>(out.size())}, i32()));
    return TosaReshapeOp::create(b, loc(), tensor(out), value(tensor(in)), shape).getOperation();
  };
  auto transpose = [&](std::vector<int64_t> in, std::vector<int64_t> out) {
    return TosaTransposeOp::create(b, loc(), tensor(out), perms({1, 0}), value(tensor(in))).getOperation();
  };
  // In the equal rows, 2^33 * 2^31 matches 2^32 * 2^32, so large counts are compared and not
  // simply refused. The near miss is (2^32 + 1) * 2^32, which is 2^64 + 2^32. A dynamic size gives
  // no leeway here, in contrast to the per-dimension rules above: {?, 3} to {3, 2} fails although
  // 2 would make the counts equal.
  expectVerifyErrors({
      {"reshape: 2^64 against 0", [&] { return reshape({p32, p32}, {0, 1}); }, {reshapeCount}},
      {"reshape: 2^64 against 2^64", [&] { return reshape({p32, p32}, {p32 * 2, p32 / 2}); }, {}},
      {"reshape: 2^64 against 2^64 + 2^32", [&] { return reshape({p32, p32}, {p32 + 1, p32}); }, {reshapeCount}},
      {"reshape: a dynamic size", [&] { return reshape({kDyn, 3}, {3, 2}); }, {reshapeCount}},
      {"transpose: 2^64 against 0", [&] { return transpose({p32, p32}, {1, 0}); }, {transposeCount}},
      {"transpose: 2^64 against 2^64", [&] { return transpose({p32, p32}, {p32 * 2, p32 / 2}); }, {}},
      {"transpose: a dynamic size", [&] { return transpose({2, 3}, {kDyn, 2}); }, {transposeCount}},
  });
}

//===----------------------------------------------------------------------===//
// Builders, inference and the generic builders' fatal ends
//===----------------------------------------------------------------------===//

TEST_F(TosaDataOpsTest, ScatterAndReverseTakeTheirFirstOperandsType) {
  // The dynamic size and the later static ones show that the result copies the first operand's
  // type as it stands, without refining it from the other operands.
  Type table = tensor({kDyn, 5, 3});
  Value valuesIn = value(table), indices = value(tensor({2, 4}, i32())), rows = value(tensor({2, 4, 3}));
  TosaScatterOp scatter = TosaScatterOp::create(b, loc(), valuesIn, indices, rows);
  EXPECT_EQ(scatter.getValuesOut().getType(), table);
  EXPECT_EQ(verifyErrors(scatter), Strings{});
  // The overload that takes a flat operand list has to infer the result as well; no result type is
  // passed.
  TosaScatterOp generic = TosaScatterOp::create(b, loc(), ValueRange{valuesIn, indices, rows});
  EXPECT_EQ(generic.getValuesOut().getType(), table);

  // An i8 element and a dynamic size, so a result type made up from defaults would not match.
  Type mixed = tensor({2, kDyn}, b.getIntegerType(8));
  Value input = value(mixed);
  TosaReverseOp byValue = TosaReverseOp::create(b, loc(), 1u, input);
  EXPECT_EQ(byValue.getOutput().getType(), mixed);
  EXPECT_EQ(byValue.getAxis(), 1u);
  EXPECT_EQ(verifyErrors(byValue), Strings{});
  // The axis can be given as a number or as a ready attribute; both builders infer the same result
  // type.
  TosaReverseOp byAttr = TosaReverseOp::create(b, loc(), b.getI32IntegerAttr(0), input);
  EXPECT_EQ(byAttr.getOutput().getType(), mixed);

  tarn::SmallVector<Type> inferred;
  // With no operand there is no type to copy, so inference fails, yet it leaves one null entry in
  // the list. A caller must check the result before using the types.
  EXPECT_TRUE(tarn::failed(inferOn<TosaReverseOp>(ValueRange{}, inferred)));
  ASSERT_EQ(inferred.size(), 1u);
  EXPECT_FALSE(inferred[0]);
  // The list still holds the null entry from the failed call; afterwards it must hold the inferred
  // type alone, so nothing stale is left in front.
  EXPECT_TRUE(tarn::succeeded(inferOn<TosaScatterOp>(ValueRange{valuesIn, indices, rows}, inferred)));
  EXPECT_EQ(inferred, (tarn::SmallVector<Type>{table}));
}

// The builder accepts an empty input list, and the mistake surfaces only in verification. There is
// a single error: the shape rule adds nothing to the failed count.
TEST_F(TosaDataOpsTest, ConcatWithoutInputsBuildsAndFailsItsCount) {
  TosaConcatOp concat = TosaConcatOp::create(b, loc(), tensor({2}), 0u, ValueRange{});
  ASSERT_TRUE(concat);
  EXPECT_TRUE(concat.getInput1Types().empty());
  EXPECT_EQ(verifyErrors(concat),
            Strings{"'spirv.Tosa.Concat' op failed to verify that variadic input1 must has at least 1 elements"});
}

TEST_F(TosaDataOpsTest, ConcatInputsAreOneMutableGroup) {
  Value a = value(tensor({2, 3})), c = value(tensor({4, 3}));
  TosaConcatOp concat = TosaConcatOp::create(b, loc(), tensor({6, 3}), 0u, ValueRange{a, c});
  EXPECT_EQ(concat.getInput1Types(), TypeRange({a.getType(), c.getType()}));
  // Assigning replaces the whole group and may change its length, here from two operands to three,
  // with the same value used twice.
  concat.getInput1Mutable().assign(ValueRange{c, a, a});
  EXPECT_EQ(concat->getNumOperands(), 3u);
  EXPECT_EQ(concat.getInput1Types(), TypeRange({c.getType(), a.getType(), a.getType()}));
  // The result type does not follow the operands: the sizes now add up to 4 + 2 + 2 = 8 while the
  // output keeps 6.
  EXPECT_EQ(verifyErrors(concat), Strings{kConcatShape});
}

//===----------------------------------------------------------------------===//
// Accessors and adaptors
//===----------------------------------------------------------------------===//

TEST_F(TosaDataOpsTest, AxisIsTheLowThirtyTwoBitsAndSetsAsI32) {
  Value input = value(tensor({2, 3}));
  TosaReduceMaxOp max = TosaReduceMaxOp::create(b, loc(), tensor({2, 1}), 1u,
                                                TosaExtNaNPropagationModeType::Propagate, input);
  EXPECT_EQ(max.getAxis(), 1u);
  EXPECT_EQ(max.getNanMode(), TosaExtNaNPropagationModeType::Propagate);
  // The setter takes the 32 bits as they are, with no range check. All ones are stored as the i32
  // value -1 and read back as 0xFFFFFFFF, so the round trip is exact and the refusal is left to
  // the verifier.
  max.setAxis(0xFFFFFFFFu);
  EXPECT_EQ(max.getAxisAttr(), b.getIntegerAttr(i32(), -1));
  EXPECT_EQ(max.getAxis(), 0xFFFFFFFFu);
  max.setNanMode(TosaExtNaNPropagationModeType::Ignore);
  EXPECT_EQ(max.getNanModeAttr(), TosaExtNaNPropagationModeTypeAttr::get(getContext(),
                                                                        TosaExtNaNPropagationModeType::Ignore));
  EXPECT_EQ(verifyErrors(max), Strings{"'spirv.Tosa.ReduceMax' op attribute 'axis' failed to satisfy constraint: "
                                       "32-bit signless integer attribute whose value is non-negative whose maximum "
                                       "value is 5"});
  // The same operation verifies again once the axis is in range, so the changed NaN mode played no
  // part in the error.
  max.setAxis(1);
  EXPECT_EQ(verifyErrors(max), Strings{});

  // An attribute of another width, set through the API, reads as its low 32
  // bits too, wider than 64 bits included; verification refuses it.
  const uint64_t words[] = {0xFFFFFFFF00000002ull, 0x7ull};
  // Both values have 2 in their low 32 bits and something else above: 0x0000000300000002 has a 3
  // there, and the 128-bit value is made from its low word first, 0xFFFFFFFF00000002, then 7.
  for (IntegerAttr wide : {b.getIntegerAttr(b.getIntegerType(64), int64_t(0x0000000300000002)),
                           b.getIntegerAttr(b.getIntegerType(128), tarn::APInt(128, words))}) {
    SCOPED_TRACE(tarn::cast<IntegerType>(wide.getType()).getWidth());
    max.setAxisAttr(wide);
    EXPECT_EQ(max.getAxis(), 2u);
    // The value 2 read by the accessor lies within the range, so the refusal comes from the
    // attribute's width.
    EXPECT_EQ(verifyErrors(max), Strings{"'spirv.Tosa.ReduceMax' op attribute 'axis' failed to satisfy constraint: "
                                         "32-bit signless integer attribute whose value is non-negative whose "
                                         "maximum value is 5"});
  }
}

TEST_F(TosaDataOpsTest, PermsClearedByAnAttributeOfAnotherKind) {
  TosaTransposeOp transpose = TosaTransposeOp::create(b, loc(), tensor({3, 2}), perms({1, 0}), value(tensor({2, 3})));
  EXPECT_EQ(transpose.getPerms(), perms({1, 0}));
  EXPECT_EQ(verifyErrors(transpose), Strings{});
  // The generic setter takes an attribute of any kind. A bool is no permutation, so the stored
  // perms end up null instead of keeping the old value.
  transpose->setInherentAttr(transpose.getPermsAttrName(), b.getBoolAttr(true));
  EXPECT_FALSE(transpose.getPerms());
  // Since the bool was not stored, the verifier sees a missing attribute and reports that, not a
  // wrong kind.
  EXPECT_EQ(verifyErrors(transpose), Strings{"'spirv.Tosa.Transpose' op requires attribute 'perms'"});
}

TEST_F(TosaDataOpsTest, SelectIsSelectLikeOverItsThreeOperands) {
  // The true and false values have the same type, so a swap of the two would show in the identity
  // of the values and nowhere else.
  Value c = value(tensor({3}, b.getI1Type())), t = value(tensor({3})), f = value(tensor({3}));
  TosaSelectOp select = TosaSelectOp::create(b, loc(), tensor({3}), c, t, f);
  // The cast starts from the plain operation, so the answers come through the interface and not
  // from the accessors of TosaSelectOp.
  auto selectLike = tarn::dyn_cast<SelectLikeOpInterface>(select.getOperation());
  ASSERT_TRUE(selectLike);
  EXPECT_EQ(selectLike.getCondition(), c);
  EXPECT_EQ(selectLike.getTrueValue(), t);
  EXPECT_EQ(selectLike.getFalseValue(), f);
}

//===----------------------------------------------------------------------===//
// What the whole family answers
//===----------------------------------------------------------------------===//

TEST_F(TosaDataOpsTest, EveryOperationNeedsTheGraphExtensionAndHasNoEffects) {
  // Without memory effects, but never speculated.
  const std::set<std::string> notSpeculatable = {"spirv.Tosa.ReduceSum", "spirv.Tosa.Gather", "spirv.Tosa.Scatter",
                                                 "spirv.Tosa.Table"};
  // Adding an operation to the family means adding it here, and to the set above as well if it
  // must not be speculated.
  const std::set<std::string> family = {
      "spirv.Tosa.Cast",      "spirv.Tosa.Concat",    "spirv.Tosa.Gather",        "spirv.Tosa.Pad",
      "spirv.Tosa.ReduceAll", "spirv.Tosa.ReduceAny", "spirv.Tosa.ReduceMax",     "spirv.Tosa.ReduceMin",
      "spirv.Tosa.ReduceProduct", "spirv.Tosa.ReduceSum", "spirv.Tosa.Reshape", "spirv.Tosa.Reverse",
      "spirv.Tosa.Scatter",   "spirv.Tosa.Select",    "spirv.Tosa.Slice",         "spirv.Tosa.Table",
      "spirv.Tosa.Tile",      "spirv.Tosa.Transpose"};
  for (const std::string &name : family) {
    SCOPED_TRACE(name);
    // The state carries a name and nothing else, with no operands, results or attributes. That is
    // enough because the operation is queried and erased without being verified, so the queries
    // below must cope with such a bare operation.
    OperationState state(loc(), name);
    Operation *op = b.create(state);
    // Unregistered names may produce an operation too; this stops a misspelt name from being
    // queried as if it belonged to the family.
    ASSERT_TRUE(op->isRegistered());
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_5));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, CapabilityLists{{Capability::GraphARM}});
    EXPECT_EQ(r.extensions, ExtensionLists{{Extension::SPV_ARM_graph}});
    EXPECT_TRUE(isMemoryEffectFree(op));
    // Freedom from effects does not settle speculation: the four operations listed above pass the
    // previous check and still must not be speculated.
    EXPECT_EQ(isSpeculatable(op), !notSpeculatable.count(name));
    // Takes the incomplete operation out of the graph body before the next name is tried.
    op->erase();
  }
}

} // namespace
