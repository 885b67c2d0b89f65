// The TOSA elementwise operators through their API: result-type inference
// and the builders that use it (the value builders' fatal paths as death
// tests), the verification of a bound set by name, and availability, effects
// and speculatability of all 36. Their generated property members are tested
// with every class's in GeneratedPlumbingTest.cpp.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVTosaElementwiseOps.h.inc"

#include "vexo/Interfaces/SideEffectInterfaces.h"
#include "vexo/IR/Builders.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Builds into the body of a graph, before its outputs, as the placement
// check of these operators requires.
class TosaElementwiseOpsTest : public GraphBodyFixture {
protected:
  // Wraps a mode for the builders that take it as an attribute, and for comparison with what
  // getNanModeAttr returns.
  TosaExtNaNPropagationModeTypeAttr mode(TosaExtNaNPropagationModeType value) {
    return TosaExtNaNPropagationModeTypeAttr::get(getContext(), value);
  }
};

// Holds nothing; it only carries a list of types, so that forEach can deduce OpTs from an
// argument.
template <typename... OpTs> struct Classes {};

// The 17 classes that infer their result type.
using Inferring = Classes<TosaAbsOp, TosaBitwiseNotOp, TosaCeilOp, TosaClampOp, TosaClzOp, TosaCosOp, TosaErfOp,
                          TosaExpOp, TosaFloorOp, TosaLogOp, TosaLogicalNotOp, TosaNegateOp, TosaReciprocalOp,
                          TosaRsqrtOp, TosaSigmoidOp, TosaSinOp, TosaTanhOp>;
// Calls f once per type, left to right, through a fold over the comma operator. The type has to be
// written as an explicit template argument because the call operator has no parameter to deduce it
// from. An ASSERT that fails inside f returns from that one call only, so the types after it are
// still tested.
template <typename... OpTs, typename F> void forEach(Classes<OpTs...>, F &&f) {
  (f.template operator()<OpTs>(), ...);
}

//===----------------------------------------------------------------------===//
// Result-type inference and the builders
//===----------------------------------------------------------------------===//

TEST_F(TosaElementwiseOpsTest, InferenceGivesExactlyTheFirstOperandsType) {
  // The first two operands differ in shape and element type, so an inference that looked at the
  // second one would not give a's type. The scalar is no tensor at all.
  Value a = value("!spirv.arm.tensor<?x?xf32>");
  Value c = value("!spirv.arm.tensor<3xi8>");
  Value scalar = value("i32");
  forEach(Inferring(), [&]<typename OpT>() {
    // The assertions below share their line numbers across all the classes, so the trace is what
    // tells which operator failed.
    SCOPED_TRACE(OpT::getOperationName().str());
    tarn::SmallVector<Type> inferred;
    ASSERT_TRUE(tarn::succeeded(inferOn<OpT>({a, c}, inferred)));
    // Comparing whole vectors also pins the count: one inferred type, although two operands were
    // given.
    EXPECT_EQ(inferred, tarn::SmallVector<Type>{a.getType()});
    // Nothing checks the type it infers.
    inferred.clear();
    ASSERT_TRUE(tarn::succeeded(inferOn<OpT>({scalar}, inferred)));
    EXPECT_EQ(inferred, tarn::SmallVector<Type>{scalar.getType()});
    // No operand: a failure that leaves one null type.
    inferred.clear();
    EXPECT_TRUE(tarn::failed(inferOn<OpT>({}, inferred)));
    // The vector is not empty after a failure, so a caller has to look at the returned result, not
    // at the vector's size.
    EXPECT_EQ(inferred, tarn::SmallVector<Type>{Type()});
  });
}

TEST_F(TosaElementwiseOpsTest, InferringBuildersGiveTheOperandsType) {
  Value i32 = value("!spirv.arm.tensor<?x?xi32>");
  Value i8 = value("!spirv.arm.tensor<4x8xi8>");
  Value zp = value("!spirv.arm.tensor<1xi8>");
  Value h = value("!spirv.arm.tensor<?x?xbf16>");
  // No call here names a result type. The operands come as single values, as a ValueRange, or as a
  // ValueRange followed by properties and further attributes, and each form has to reach the same
  // inference.
  auto clz = TosaClzOp::create(b, loc(), i32);
  auto abs = TosaAbsOp::create(b, loc(), ValueRange{i32});
  auto tanh = TosaTanhOp::create(b, loc(), ValueRange{h}, EmptyProperties(), {});
  auto negate = TosaNegateOp::create(b, loc(), i8, zp, zp);
  // The bounds and the mode come before the input, so the operand whose type is inferred is the
  // last argument here.
  auto clamp = TosaClampOp::create(b, loc(), b.getI8IntegerAttr(-3), b.getI8IntegerAttr(3),
                                   TosaExtNaNPropagationModeType::Ignore, i8);
  EXPECT_EQ(clz.getType(), i32.getType());
  EXPECT_EQ(abs.getOutput().getType(), i32.getType());
  EXPECT_EQ(tanh.getType(), h.getType());
  EXPECT_EQ(tanh.getInput(), h);
  EXPECT_EQ(negate.getType(), i8.getType());
  EXPECT_EQ(negate.getInput1Zp(), zp);
  EXPECT_EQ(negate.getOutputZp(), zp);
  EXPECT_EQ(clamp.getType(), i8.getType());
  EXPECT_EQ(clamp.getNanMode(), TosaExtNaNPropagationModeType::Ignore);
  EXPECT_EQ(clamp.getMinVal(), b.getI8IntegerAttr(-3));
  // Inference and verification are separate, so each result is also verified: a type that was
  // inferred but broke the operator's own rules would show up here.
  for (Operation *op : {clz.getOperation(), abs.getOperation(), tanh.getOperation(), negate.getOperation(),
                        clamp.getOperation()})
    EXPECT_EQ(verifyErrors(op), Strings{});
  // Log infers from an integer tensor as readily, and the verifier refuses it.
  auto log = TosaLogOp::create(b, loc(), value("!spirv.arm.tensor<4xi32>"));
  EXPECT_EQ(log.getType(), type("!spirv.arm.tensor<4xi32>"));
  EXPECT_EQ(verifyErrors(log), Strings{"'spirv.Tosa.Log' op operand #0 must be 1D/2D/3D/4D/5D/6D tensorArm of "
                                       "Float16 or Float32 or BFloat16 values, but got '!spirv.arm.tensor<4xi32>'"});
}

// The builders copy what they are given; verification judges it.
TEST_F(TosaElementwiseOpsTest, BuildersCheckNothing) {
  Value f = value("!spirv.arm.tensor<2x3xf32>");
  Type t = f.getType();
  // The second f is one operand too many for Abs. It is stored all the same, and the result type
  // still comes from the first.
  auto twoOperands = TosaAbsOp::create(b, loc(), ValueRange{f, f});
  EXPECT_EQ(twoOperands->getNumOperands(), 2u);
  EXPECT_EQ(twoOperands.getType(), t);
  // Add has one result, but the TypeRange form creates as many as it is given types, here two.
  auto twoResults = TosaAddOp::create(b, loc(), TypeRange{t, t}, f, f);
  EXPECT_EQ(twoResults->getNumResults(), 2u);
  auto wrongShape = TosaSinOp::create(b, loc(), type("!spirv.arm.tensor<3x2xf32>"), f);
  EXPECT_EQ(verifyErrors(wrongShape),
            Strings{"'spirv.Tosa.Sin' op failed to verify that all of {input1, output} have same type"});
  // This form takes only types and operands, so nothing supplies 'round'. The attribute stays null
  // until someone sets it, and getRoundAttr can be used to ask whether it is there.
  auto noRound = TosaArithmeticRightShiftOp::create(b, loc(), TypeRange{type("!spirv.arm.tensor<2xi8>")},
                                                    ValueRange{value("!spirv.arm.tensor<2xi8>"),
                                                               value("!spirv.arm.tensor<2xi8>")});
  EXPECT_FALSE(noRound.getRoundAttr());
  EXPECT_EQ(verifyErrors(noRound), Strings{"'spirv.Tosa.ArithmeticRightShift' op requires attribute 'round'"});
  // The wrong operand count is reported alone, with no follow-up errors about types or shapes.
  EXPECT_EQ(verifyErrors(twoOperands), Strings{"'spirv.Tosa.Abs' op requires a single operand"});
  EXPECT_EQ(verifyErrors(twoResults), Strings{"'spirv.Tosa.Add' op requires one result"});
  // Neither result has a user, so the two can be erased in either order.
  twoOperands->erase();
  twoResults->erase();
}

TEST_F(TosaElementwiseOpsTest, AttributeBuildersTakeValuesOrAttributes) {
  Value x = value("!spirv.arm.tensor<4xi16>");
  // Size 1 against x's 4: the verification at the end of the test gives no error for it, so the
  // two inputs need not have equal shapes.
  Value y = value("!spirv.arm.tensor<1xi16>");
  Value f = value("!spirv.arm.tensor<2x3xf16>");
  Type t = x.getType();
  // The pair covers both forms: a plain bool with a single result type, then a BoolAttr with a
  // TypeRange. They get opposite values, so a builder that ignored its argument would fail one of
  // the two checks.
  auto byValue = TosaArithmeticRightShiftOp::create(b, loc(), t, true, x, y);
  auto byAttr = TosaArithmeticRightShiftOp::create(b, loc(), TypeRange{t}, b.getBoolAttr(false), x, y);
  EXPECT_TRUE(byValue.getRound());
  EXPECT_FALSE(byAttr.getRound());
  EXPECT_EQ(byValue.getInput1(), x);
  EXPECT_EQ(byValue.getInput2(), y);
  // Starts from false, so the check that follows can only hold if the setter replaced the stored
  // attribute.
  byAttr.setRound(true);
  EXPECT_EQ(byAttr.getRoundAttr(), b.getBoolAttr(true));
  auto maximum = TosaMaximumOp::create(b, loc(), f.getType(), TosaExtNaNPropagationModeType::Propagate, f, f);
  auto minimum = TosaMinimumOp::create(b, loc(), TypeRange{f.getType()}, mode(TosaExtNaNPropagationModeType::Ignore),
                                       f, f);
  EXPECT_EQ(maximum.getNanModeAttr(), mode(TosaExtNaNPropagationModeType::Propagate));
  EXPECT_EQ(minimum.getNanMode(), TosaExtNaNPropagationModeType::Ignore);
  // The setter takes the enum value, while the check below reads the attribute, which shows that
  // the value was wrapped on the way in.
  minimum.setNanMode(TosaExtNaNPropagationModeType::Propagate);
  EXPECT_EQ(minimum.getNanModeAttr(), mode(TosaExtNaNPropagationModeType::Propagate));
  EXPECT_EQ(maximum.getNanModeAttrName(), "nan_mode");
  EXPECT_EQ(byValue.getRoundAttrName(), "round");
  // Clamp's bounds come min_val first; the record keeps them by name.
  auto clamp = TosaClampOp::create(b, loc(), f.getType(), b.getF16FloatAttr(-1.0), b.getF16FloatAttr(1.0),
                                   mode(TosaExtNaNPropagationModeType::Propagate), f);
  // The bounds differ in sign, so storing them the wrong way round would fail both this check and
  // the one on max_val.
  EXPECT_EQ(clamp.getMinValAttr(), b.getF16FloatAttr(-1.0));
  EXPECT_EQ(clamp.getProperties().max_val, b.getF16FloatAttr(1.0));
  EXPECT_EQ(clamp.getMaxValAttrName(), "max_val");
  for (Operation *op : {byValue.getOperation(), byAttr.getOperation(), maximum.getOperation(), minimum.getOperation(),
                        clamp.getOperation()})
    EXPECT_EQ(verifyErrors(op), Strings{});
  // The name list is alphabetical, max_val before min_val, which is the reverse of the order in
  // which the builder takes the bounds.
  EXPECT_EQ(tarn::ArrayRef<tarn::StringRef>(TosaClampOp::getAttributeNames()),
            tarn::ArrayRef<tarn::StringRef>({"max_val", "min_val", "nan_mode"}));
}

using TosaElementwiseOpsDeathTest = TosaElementwiseOpsTest;

// The builders from single values infer from what they were given; a null
// value leaves nothing to infer from, and the framework's report names the
// operation.
TEST_F(TosaElementwiseOpsDeathTest, ValueBuildersEndTheProcessThroughTheFrameworksReport) {
  // EXPECT_DEATH runs its statement in a child process, so the builder and graph of this process
  // stay usable for the next check. The expected text is a regular expression, hence the escaped
  // parentheses. GoogleTest runs suites whose names end in DeathTest ahead of the others.
  EXPECT_DEATH((void)TosaAbsOp::create(b, loc(), Value()), "Failed to infer result type\\(s\\) for 'spirv.Tosa.Abs'");
  EXPECT_DEATH((void)TosaClampOp::create(b, loc(), b.getI8IntegerAttr(0), b.getI8IntegerAttr(1),
                                         TosaExtNaNPropagationModeType::Ignore, Value()),
               "Failed to infer result type\\(s\\) for 'spirv.Tosa.Clamp'");
  EXPECT_DEATH((void)TosaNegateOp::create(b, loc(), Value(), Value(), Value()),
               "Failed to infer result type\\(s\\) for 'spirv.Tosa.Negate'");
}

//===----------------------------------------------------------------------===//
// A property set by name
//===----------------------------------------------------------------------===//

// A bound of the wrong kind written by name is found by verification (what
// the property members do by name is in the plumbing test).
TEST_F(TosaElementwiseOpsTest, ABoundOfAnotherKindSetByNameFailsVerification) {
  Attribute text = b.getStringAttr("x");
  Value x = value("!spirv.arm.tensor<4xi8>");
  // Both bounds start out as valid i8 attributes, so the string written over min_val is the only
  // thing left for the verifier to report.
  auto op = TosaClampOp::create(b, loc(), b.getI8IntegerAttr(0), b.getI8IntegerAttr(1),
                                TosaExtNaNPropagationModeType::Propagate, x);
  // Goes through the generic operation with a plain Attribute, so no static type keeps a string
  // out of the bound.
  op->setInherentAttr(b.getStringAttr("min_val"), text);
  EXPECT_EQ(verifyErrors(op), Strings{"'spirv.Tosa.Clamp' op attribute 'min_val' failed to satisfy constraint: 8-bit "
                                      "signless integer attribute or 16-bit signless integer attribute or 16-bit float "
                                      "attribute or 32-bit float attribute or 16-bit bfloat attribute"});
}

//===----------------------------------------------------------------------===//
// Availability, effects and speculatability
//===----------------------------------------------------------------------===//

TEST_F(TosaElementwiseOpsTest, EveryOperatorAnswersTheGraphExtensionAndNoEffects) {
  // The expected answers are written out by hand: an operator whose speculatability changes needs
  // its row changed too. Ten rows hold false, among them Add, Mul and the three shifts.
  const struct {
    const char *name;
    bool speculatable;
  } ops[] = {
      {"spirv.Tosa.Abs", false}, {"spirv.Tosa.Add", false}, {"spirv.Tosa.ArithmeticRightShift", false},
      {"spirv.Tosa.BitwiseAnd", true}, {"spirv.Tosa.BitwiseNot", true}, {"spirv.Tosa.BitwiseOr", true},
      {"spirv.Tosa.BitwiseXor", true}, {"spirv.Tosa.Ceil", true}, {"spirv.Tosa.Clamp", true},
      {"spirv.Tosa.Clz", true}, {"spirv.Tosa.Cos", true}, {"spirv.Tosa.Equal", true}, {"spirv.Tosa.Erf", true},
      {"spirv.Tosa.Exp", true}, {"spirv.Tosa.Floor", true}, {"spirv.Tosa.Greater", true},
      {"spirv.Tosa.GreaterEqual", true}, {"spirv.Tosa.IntDiv", false}, {"spirv.Tosa.Log", true},
      {"spirv.Tosa.LogicalAnd", true}, {"spirv.Tosa.LogicalLeftShift", false}, {"spirv.Tosa.LogicalNot", true},
      {"spirv.Tosa.LogicalOr", true}, {"spirv.Tosa.LogicalRightShift", false}, {"spirv.Tosa.LogicalXor", true},
      {"spirv.Tosa.Maximum", true}, {"spirv.Tosa.Minimum", true}, {"spirv.Tosa.Mul", false},
      {"spirv.Tosa.Negate", false}, {"spirv.Tosa.Pow", false}, {"spirv.Tosa.Reciprocal", true},
      {"spirv.Tosa.Rsqrt", true}, {"spirv.Tosa.Sigmoid", true}, {"spirv.Tosa.Sin", true},
      {"spirv.Tosa.Sub", false}, {"spirv.Tosa.Tanh", true},
  };
  // Guards the table itself, since a dropped row would otherwise go unnoticed.
  EXPECT_EQ(std::size(ops), 36u);
  for (const auto &c : ops) {
    SCOPED_TRACE(c.name);
    // The state has a name and nothing else: no operands, results or attributes. Such an operation
    // would not verify, but it is never verified here, and the queries below have to answer
    // without any of those parts.
    OperationState state(loc(), c.name);
    Operation *op = b.create(state);
    // A misspelt name in the table stops the test here, before the queries that need the
    // operator's class.
    ASSERT_TRUE(op->isRegistered());
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.minVersion, Version::V_1_5);
    EXPECT_EQ(r.maxVersion, Version::V_1_6);
    EXPECT_EQ(r.capabilities, CapabilityLists{{Capability::GraphARM}});
    EXPECT_EQ(r.extensions, ExtensionLists{{Extension::SPV_ARM_graph}});
    // Having the interface and listing no effect is a definite answer. An operation without the
    // interface would leave its effects unknown, which is why the cast is asserted before the list
    // is read.
    auto effects = tarn::dyn_cast<MemoryEffectOpInterface>(op);
    ASSERT_TRUE(effects);
    tarn::SmallVector<MemoryEffects::EffectInstance> found;
    effects.getEffects(found);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(isMemoryEffectFree(op));
    EXPECT_EQ(isSpeculatable(op), c.speculatable);
    // Pure means speculatable and free of memory effects. The second half holds for every row, so
    // the same column serves both checks: Add has no effects, yet is not pure because it is not
    // speculatable.
    EXPECT_EQ(isPure(op), c.speculatable);
    // Takes the bare operation out again, so that malformed ones do not pile up in the graph body.
    op->erase();
  }
}

// The attributes' values add nothing to the answers.
TEST_F(TosaElementwiseOpsTest, AttributesAddNoRequirement) {
  Value f = value("!spirv.arm.tensor<4xf32>");
  // Both rounds expect the same answers, so a mode that brought in a capability or extension of
  // its own would fail here.
  for (TosaExtNaNPropagationModeType m : {TosaExtNaNPropagationModeType::Propagate, TosaExtNaNPropagationModeType::Ignore}) {
    Operation *op = TosaMaximumOp::create(b, loc(), f.getType(), m, f, f);
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.capabilities, CapabilityLists{{Capability::GraphARM}});
    EXPECT_EQ(r.extensions, ExtensionLists{{Extension::SPV_ARM_graph}});
    EXPECT_EQ(r.minVersion, Version::V_1_5);
  }
}

} // namespace
