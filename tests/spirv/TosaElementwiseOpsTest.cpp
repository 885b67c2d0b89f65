// The TOSA elementwise operators through their API: result-type inference
// and the builders that use it (their fatal paths as death tests), the
// property hooks of ArithmeticRightShift, Maximum and Clamp with their
// bytecode reads and writes, the empty-property hooks of the other 32, and
// availability, effects and speculatability of all 36.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"
#include "PropertyTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVTosaElementwiseOps.h.inc"

#include "vexo/Interfaces/SideEffectInterfaces.h"
#include "vexo/IR/Builders.h"

#include "tarn/Hashing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Builds into the body of a graph, before its outputs, as the placement
// check of these operators requires.
class TosaElementwiseOpsTest : public GraphBodyFixture {
protected:
  TosaExtNaNPropagationModeTypeAttr mode(TosaExtNaNPropagationModeType value) {
    return TosaExtNaNPropagationModeTypeAttr::get(getContext(), value);
  }
  // Reports at the unknown location, as a caller's emitter would.
  std::function<InFlightDiagnostic()> emitter = [this]() { return vexo::emitError(loc()); };
};

template <typename... OpTs> struct Classes {};

// The 17 classes that infer their result type.
using Inferring = Classes<TosaAbsOp, TosaBitwiseNotOp, TosaCeilOp, TosaClampOp, TosaClzOp, TosaCosOp, TosaErfOp,
                          TosaExpOp, TosaFloorOp, TosaLogOp, TosaLogicalNotOp, TosaNegateOp, TosaReciprocalOp,
                          TosaRsqrtOp, TosaSigmoidOp, TosaSinOp, TosaTanhOp>;
// The 32 classes without properties.
using WithoutProperties =
    Classes<TosaAbsOp, TosaAddOp, TosaBitwiseAndOp, TosaBitwiseNotOp, TosaBitwiseOrOp, TosaBitwiseXorOp, TosaCeilOp,
            TosaClzOp, TosaCosOp, TosaEqualOp, TosaErfOp, TosaExpOp, TosaFloorOp, TosaGreaterOp, TosaGreaterEqualOp,
            TosaIntDivOp, TosaLogOp, TosaLogicalAndOp, TosaLogicalLeftShiftOp, TosaLogicalNotOp, TosaLogicalOrOp,
            TosaLogicalRightShiftOp, TosaLogicalXorOp, TosaMulOp, TosaNegateOp, TosaPowOp, TosaReciprocalOp,
            TosaRsqrtOp, TosaSigmoidOp, TosaSinOp, TosaSubOp, TosaTanhOp>;

template <typename... OpTs, typename F> void forEach(Classes<OpTs...>, F &&f) {
  (f.template operator()<OpTs>(), ...);
}

//===----------------------------------------------------------------------===//
// Result-type inference and the builders
//===----------------------------------------------------------------------===//

TEST_F(TosaElementwiseOpsTest, InferenceGivesExactlyTheFirstOperandsType) {
  Value a = value("!spirv.arm.tensor<?x?xf32>");
  Value c = value("!spirv.arm.tensor<3xi8>");
  Value scalar = value("i32");
  forEach(Inferring(), [&]<typename OpT>() {
    SCOPED_TRACE(OpT::getOperationName().str());
    tarn::SmallVector<Type> inferred;
    ASSERT_TRUE(tarn::succeeded(inferOn<OpT>({a, c}, inferred)));
    EXPECT_EQ(inferred, tarn::SmallVector<Type>{a.getType()});
    // Nothing checks the type it infers.
    inferred.clear();
    ASSERT_TRUE(tarn::succeeded(inferOn<OpT>({scalar}, inferred)));
    EXPECT_EQ(inferred, tarn::SmallVector<Type>{scalar.getType()});
    // No operand: a failure that leaves one null type.
    inferred.clear();
    EXPECT_TRUE(tarn::failed(inferOn<OpT>({}, inferred)));
    EXPECT_EQ(inferred, tarn::SmallVector<Type>{Type()});
  });
}

TEST_F(TosaElementwiseOpsTest, InferringBuildersGiveTheOperandsType) {
  Value i32 = value("!spirv.arm.tensor<?x?xi32>");
  Value i8 = value("!spirv.arm.tensor<4x8xi8>");
  Value zp = value("!spirv.arm.tensor<1xi8>");
  Value h = value("!spirv.arm.tensor<?x?xbf16>");
  auto clz = TosaClzOp::create(b, loc(), i32);
  auto abs = TosaAbsOp::create(b, loc(), ValueRange{i32});
  auto tanh = TosaTanhOp::create(b, loc(), ValueRange{h}, EmptyProperties(), {});
  auto negate = TosaNegateOp::create(b, loc(), i8, zp, zp);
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
  auto twoOperands = TosaAbsOp::create(b, loc(), ValueRange{f, f});
  EXPECT_EQ(twoOperands->getNumOperands(), 2u);
  EXPECT_EQ(twoOperands.getType(), t);
  auto twoResults = TosaAddOp::create(b, loc(), TypeRange{t, t}, f, f);
  EXPECT_EQ(twoResults->getNumResults(), 2u);
  auto wrongShape = TosaSinOp::create(b, loc(), type("!spirv.arm.tensor<3x2xf32>"), f);
  EXPECT_EQ(verifyErrors(wrongShape),
            Strings{"'spirv.Tosa.Sin' op failed to verify that all of {input1, output} have same type"});
  auto noRound = TosaArithmeticRightShiftOp::create(b, loc(), TypeRange{type("!spirv.arm.tensor<2xi8>")},
                                                    ValueRange{value("!spirv.arm.tensor<2xi8>"),
                                                               value("!spirv.arm.tensor<2xi8>")});
  EXPECT_FALSE(noRound.getRoundAttr());
  EXPECT_EQ(verifyErrors(noRound), Strings{"'spirv.Tosa.ArithmeticRightShift' op requires attribute 'round'"});
  EXPECT_EQ(verifyErrors(twoOperands), Strings{"'spirv.Tosa.Abs' op requires a single operand"});
  EXPECT_EQ(verifyErrors(twoResults), Strings{"'spirv.Tosa.Add' op requires one result"});
  twoOperands->erase();
  twoResults->erase();
}

TEST_F(TosaElementwiseOpsTest, AttributeBuildersTakeValuesOrAttributes) {
  Value x = value("!spirv.arm.tensor<4xi16>");
  Value y = value("!spirv.arm.tensor<1xi16>");
  Value f = value("!spirv.arm.tensor<2x3xf16>");
  Type t = x.getType();
  auto byValue = TosaArithmeticRightShiftOp::create(b, loc(), t, true, x, y);
  auto byAttr = TosaArithmeticRightShiftOp::create(b, loc(), TypeRange{t}, b.getBoolAttr(false), x, y);
  EXPECT_TRUE(byValue.getRound());
  EXPECT_FALSE(byAttr.getRound());
  EXPECT_EQ(byValue.getInput1(), x);
  EXPECT_EQ(byValue.getInput2(), y);
  byAttr.setRound(true);
  EXPECT_EQ(byAttr.getRoundAttr(), b.getBoolAttr(true));
  auto maximum = TosaMaximumOp::create(b, loc(), f.getType(), TosaExtNaNPropagationModeType::Propagate, f, f);
  auto minimum = TosaMinimumOp::create(b, loc(), TypeRange{f.getType()}, mode(TosaExtNaNPropagationModeType::Ignore),
                                       f, f);
  EXPECT_EQ(maximum.getNanModeAttr(), mode(TosaExtNaNPropagationModeType::Propagate));
  EXPECT_EQ(minimum.getNanMode(), TosaExtNaNPropagationModeType::Ignore);
  minimum.setNanMode(TosaExtNaNPropagationModeType::Propagate);
  EXPECT_EQ(minimum.getNanModeAttr(), mode(TosaExtNaNPropagationModeType::Propagate));
  EXPECT_EQ(maximum.getNanModeAttrName(), "nan_mode");
  EXPECT_EQ(byValue.getRoundAttrName(), "round");
  // Clamp's bounds come min_val first; the record keeps them by name.
  auto clamp = TosaClampOp::create(b, loc(), f.getType(), b.getF16FloatAttr(-1.0), b.getF16FloatAttr(1.0),
                                   mode(TosaExtNaNPropagationModeType::Propagate), f);
  EXPECT_EQ(clamp.getMinValAttr(), b.getF16FloatAttr(-1.0));
  EXPECT_EQ(clamp.getProperties().max_val, b.getF16FloatAttr(1.0));
  EXPECT_EQ(clamp.getMaxValAttrName(), "max_val");
  for (Operation *op : {byValue.getOperation(), byAttr.getOperation(), maximum.getOperation(), minimum.getOperation(),
                        clamp.getOperation()})
    EXPECT_EQ(verifyErrors(op), Strings{});
  EXPECT_EQ(tarn::ArrayRef<tarn::StringRef>(TosaClampOp::getAttributeNames()),
            tarn::ArrayRef<tarn::StringRef>({"max_val", "min_val", "nan_mode"}));
}

using TosaElementwiseOpsDeathTest = TosaElementwiseOpsTest;

TEST_F(TosaElementwiseOpsDeathTest, RangeBuildersWithoutOperandsEndTheProcess) {
  EXPECT_DEATH((void)TosaAbsOp::create(b, loc(), ValueRange{}), "Failed to infer result type\\(s\\)\\.");
  EXPECT_DEATH((void)TosaNegateOp::create(b, loc(), ValueRange{}, EmptyProperties(), {}),
               "Failed to infer result type\\(s\\)\\.");
  EXPECT_DEATH((void)TosaClampOp::create(b, loc(), ValueRange{}, TosaClampOp::Properties(), {}),
               "Failed to infer result type\\(s\\)\\.");
  EXPECT_DEATH((void)TosaClampOp::create(b, loc(), ValueRange{}, {b.getNamedAttr("min_val", b.getI8IntegerAttr(0))}),
               "Failed to infer result type\\(s\\)\\.");
}

// The builders from single values infer from what they were given; a null
// value leaves nothing to infer from, and the framework's report names the
// operation.
TEST_F(TosaElementwiseOpsDeathTest, ValueBuildersEndTheProcessThroughTheFrameworksReport) {
  EXPECT_DEATH((void)TosaAbsOp::create(b, loc(), Value()), "Failed to infer result type\\(s\\) for 'spirv.Tosa.Abs'");
  EXPECT_DEATH((void)TosaClampOp::create(b, loc(), b.getI8IntegerAttr(0), b.getI8IntegerAttr(1),
                                         TosaExtNaNPropagationModeType::Ignore, Value()),
               "Failed to infer result type\\(s\\) for 'spirv.Tosa.Clamp'");
  EXPECT_DEATH((void)TosaNegateOp::create(b, loc(), Value(), Value(), Value()),
               "Failed to infer result type\\(s\\) for 'spirv.Tosa.Negate'");
}

TEST_F(TosaElementwiseOpsDeathTest, GenericBuildersEndTheProcessOnAnAttributeOfAnotherKind) {
  Value x = value("!spirv.arm.tensor<4xi8>");
  EXPECT_DEATH((void)TosaArithmeticRightShiftOp::create(b, loc(), TypeRange{x.getType()}, ValueRange{x, x},
                                                  {b.getNamedAttr("round", b.getI32IntegerAttr(1))}),
               "Property conversion failed\\.");
  EXPECT_DEATH((void)TosaClampOp::create(b, loc(), ValueRange{x},
                                   {b.getNamedAttr("nan_mode", b.getStringAttr("Ignore"))}),
               "Property conversion failed\\.");
}

//===----------------------------------------------------------------------===//
// Property hooks
//===----------------------------------------------------------------------===//

TEST_F(TosaElementwiseOpsTest, ConversionStoresUntilTheFirstEntryOfAnotherKind) {
  Attribute one = b.getI32IntegerAttr(1);
  Attribute two = b.getI8IntegerAttr(2);
  Attribute low = b.getStringAttr("low");
  Attribute ignore = mode(TosaExtNaNPropagationModeType::Ignore);
  {
    TosaClampOp::Properties prop;
    clear();
    EXPECT_TRUE(tarn::failed(TosaClampOp::setPropertiesFromAttr(
        prop, b.getDictionaryAttr({b.getNamedAttr("max_val", one), b.getNamedAttr("min_val", low),
                                   b.getNamedAttr("nan_mode", two)}),
        emitter)));
    EXPECT_EQ(errors(), Strings{"Invalid attribute `nan_mode` in property conversion: 2 : i8"});
    // The bounds take any kind and stay stored.
    EXPECT_EQ(prop.max_val, one);
    EXPECT_EQ(prop.min_val, low);
    EXPECT_FALSE(prop.nan_mode);
  }
  {
    TosaArithmeticRightShiftOp::Properties prop;
    prop.round = b.getBoolAttr(true);
    clear();
    EXPECT_TRUE(tarn::failed(TosaArithmeticRightShiftOp::setPropertiesFromAttr(
        prop, b.getDictionaryAttr({b.getNamedAttr("round", one)}), emitter)));
    EXPECT_EQ(errors(), Strings{"Invalid attribute `round` in property conversion: 1 : i32"});
    EXPECT_EQ(prop.round, b.getBoolAttr(true));
    // Other entries are not read; a missing one leaves the record alone.
    EXPECT_TRUE(tarn::succeeded(TosaArithmeticRightShiftOp::setPropertiesFromAttr(
        prop, b.getDictionaryAttr({b.getNamedAttr("other", one)}), emitter)));
    EXPECT_EQ(prop.round, b.getBoolAttr(true));
  }
  {
    TosaMaximumOp::Properties prop;
    EXPECT_TRUE(tarn::succeeded(
        TosaMaximumOp::setPropertiesFromAttr(prop, b.getDictionaryAttr({b.getNamedAttr("nan_mode", ignore)}), {})));
    EXPECT_EQ(prop.nan_mode, ignore);
    // A failure without an emitter reports nothing.
    clear();
    EXPECT_TRUE(tarn::failed(TosaMaximumOp::setPropertiesFromAttr(prop, one, {})));
    EXPECT_EQ(errors(), Strings{});
  }
}

// A null attribute is refused as a non-dictionary is, by every class.
TEST_F(TosaElementwiseOpsTest, ConversionRefusesANullOrNonDictionaryAttribute) {
  Value f = value("!spirv.arm.tensor<4xf32>");
  std::vector<Operation *> ops = {
      TosaAbsOp::create(b, loc(), f), TosaMulOp::create(b, loc(), f.getType(), f, f, f),
      TosaArithmeticRightShiftOp::create(b, loc(), f.getType(), false, f, f),
      TosaMaximumOp::create(b, loc(), f.getType(), TosaExtNaNPropagationModeType::Ignore, f, f),
      TosaClampOp::create(b, loc(), b.getF32FloatAttr(0), b.getF32FloatAttr(1), TosaExtNaNPropagationModeType::Ignore,
                          f)};
  for (Operation *op : ops) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    for (Attribute attr : {Attribute(), Attribute(b.getI32IntegerAttr(1))}) {
      clear();
      EXPECT_TRUE(tarn::failed(op->setPropertiesFromAttribute(attr, emitter)));
      EXPECT_EQ(errors(), Strings{"expected DictionaryAttr to set properties"});
    }
    EXPECT_TRUE(tarn::succeeded(op->setPropertiesFromAttribute(b.getDictionaryAttr({}), emitter)));
  }
  // The same through the class hooks of all 32 classes without properties.
  forEach(WithoutProperties(), [&]<typename OpT>() {
    SCOPED_TRACE(OpT::getOperationName().str());
    EmptyProperties prop;
    clear();
    EXPECT_TRUE(tarn::failed(OpT::setPropertiesFromAttr(prop, Attribute(), emitter)));
    EXPECT_TRUE(tarn::succeeded(
        OpT::setPropertiesFromAttr(prop, b.getDictionaryAttr({b.getNamedAttr("input1", b.getUnitAttr())}), emitter)));
    EXPECT_EQ(errors(), Strings{"expected DictionaryAttr to set properties"});
  });
}

TEST_F(TosaElementwiseOpsTest, RecordsConvertBackInNameOrder) {
  Attribute low = b.getI16IntegerAttr(-4);
  Attribute high = b.getI16IntegerAttr(4);
  Attribute propagate = mode(TosaExtNaNPropagationModeType::Propagate);
  TosaClampOp::Properties prop;
  EXPECT_FALSE(TosaClampOp::getPropertiesAsAttr(getContext(), prop));
  prop.min_val = low;
  EXPECT_EQ(TosaClampOp::getPropertiesAsAttr(getContext(), prop), b.getDictionaryAttr({b.getNamedAttr("min_val", low)}));
  prop.max_val = high;
  prop.nan_mode = tarn::cast<TosaExtNaNPropagationModeTypeAttr>(propagate);
  Attribute dict = TosaClampOp::getPropertiesAsAttr(getContext(), prop);
  EXPECT_EQ(print(dict), "{max_val = 4 : i16, min_val = -4 : i16, nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Propagate>}");
  TosaClampOp::Properties back;
  EXPECT_TRUE(tarn::succeeded(TosaClampOp::setPropertiesFromAttr(back, dict, {})));
  EXPECT_TRUE(back == prop);
  EXPECT_EQ(TosaClampOp::computePropertiesHash(back), TosaClampOp::computePropertiesHash(prop));
  NamedAttrList listed;
  TosaClampOp::populateInherentAttrs(getContext(), prop, listed);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed.begin()->getName(), "max_val");
  EXPECT_EQ(std::prev(listed.end())->getName(), "nan_mode");

  TosaArithmeticRightShiftOp::Properties round;
  EXPECT_FALSE(TosaArithmeticRightShiftOp::getPropertiesAsAttr(getContext(), round));
  NamedAttrList none;
  TosaArithmeticRightShiftOp::populateInherentAttrs(getContext(), round, none);
  EXPECT_TRUE(none.empty());
  round.round = b.getBoolAttr(false);
  EXPECT_EQ(TosaArithmeticRightShiftOp::getPropertiesAsAttr(getContext(), round),
            b.getDictionaryAttr({b.getNamedAttr("round", b.getBoolAttr(false))}));
  TosaArithmeticRightShiftOp::Properties same;
  same.round = b.getBoolAttr(false);
  EXPECT_EQ(TosaArithmeticRightShiftOp::computePropertiesHash(same),
            TosaArithmeticRightShiftOp::computePropertiesHash(round));
  TosaMaximumOp::Properties one, other;
  one.nan_mode = mode(TosaExtNaNPropagationModeType::Ignore);
  other.nan_mode = mode(TosaExtNaNPropagationModeType::Ignore);
  EXPECT_TRUE(one == other);
  EXPECT_EQ(TosaMaximumOp::computePropertiesHash(one), TosaMaximumOp::computePropertiesHash(other));
}

// An attribute name answers its handle, null included; any other name
// answers nothing. Writing a value of another kind clears the slot, except
// for Clamp's bounds, which keep any kind.
TEST_F(TosaElementwiseOpsTest, InherentAttributesByName) {
  Attribute text = b.getStringAttr("x");
  Attribute one = b.getI32IntegerAttr(1);
  TosaArithmeticRightShiftOp::Properties round;
  std::optional<Attribute> unset = TosaArithmeticRightShiftOp::getInherentAttr(getContext(), round, "round");
  ASSERT_TRUE(unset.has_value());
  EXPECT_FALSE(*unset);
  EXPECT_FALSE(TosaArithmeticRightShiftOp::getInherentAttr(getContext(), round, "input1").has_value());
  TosaArithmeticRightShiftOp::setInherentAttr(round, "round", b.getBoolAttr(true));
  EXPECT_EQ(round.round, b.getBoolAttr(true));
  TosaArithmeticRightShiftOp::setInherentAttr(round, "rounding", one);
  EXPECT_EQ(round.round, b.getBoolAttr(true));
  TosaArithmeticRightShiftOp::setInherentAttr(round, "round", one);
  EXPECT_FALSE(round.round);

  TosaMaximumOp::Properties maximum;
  maximum.nan_mode = mode(TosaExtNaNPropagationModeType::Ignore);
  TosaMaximumOp::setInherentAttr(maximum, "nan_mode", text);
  EXPECT_FALSE(maximum.nan_mode);

  TosaClampOp::Properties clamp;
  TosaClampOp::setInherentAttr(clamp, "min_val", text);
  TosaClampOp::setInherentAttr(clamp, "max_val", one);
  TosaClampOp::setInherentAttr(clamp, "nan_mode", mode(TosaExtNaNPropagationModeType::Propagate));
  EXPECT_EQ(clamp.min_val, text);
  EXPECT_EQ(clamp.max_val, one);
  TosaClampOp::setInherentAttr(clamp, "nan_mode", one);
  EXPECT_FALSE(clamp.nan_mode);
  TosaClampOp::setInherentAttr(clamp, "max_val", Attribute());
  EXPECT_FALSE(clamp.max_val);
  EXPECT_EQ(TosaClampOp::getInherentAttr(getContext(), clamp, "min_val"), std::optional<Attribute>(text));
  EXPECT_FALSE(TosaClampOp::getInherentAttr(getContext(), clamp, "input").has_value());

  // A bound of the wrong kind written by name is found by verification.
  Value x = value("!spirv.arm.tensor<4xi8>");
  auto op = TosaClampOp::create(b, loc(), b.getI8IntegerAttr(0), b.getI8IntegerAttr(1),
                                TosaExtNaNPropagationModeType::Propagate, x);
  op->setInherentAttr(b.getStringAttr("min_val"), text);
  EXPECT_EQ(verifyErrors(op), Strings{"'spirv.Tosa.Clamp' op attribute 'min_val' failed to satisfy constraint: 8-bit "
                                      "signless integer attribute or 16-bit signless integer attribute or 16-bit float "
                                      "attribute or 32-bit float attribute or 16-bit bfloat attribute"});
}

TEST_F(TosaElementwiseOpsTest, AttributeListsAreCheckedInNameOrder) {
  auto check = [&](tarn::StringRef opName, std::vector<NamedAttribute> entries) {
    NamedAttrList attrs;
    for (const NamedAttribute &entry : entries)
      attrs.append(entry.getName(), entry.getValue());
    OperationName name(opName, getContext());
    clear();
    auto emitError = [&]() { return vexo::emitError(loc()) << "prefix: "; };
    if (opName == TosaClampOp::getOperationName())
      return TosaClampOp::verifyInherentAttrs(name, attrs, emitError);
    if (opName == TosaMaximumOp::getOperationName())
      return TosaMaximumOp::verifyInherentAttrs(name, attrs, emitError);
    return TosaArithmeticRightShiftOp::verifyInherentAttrs(name, attrs, emitError);
  };
  Attribute wide = b.getI32IntegerAttr(1);
  EXPECT_TRUE(tarn::succeeded(check(TosaArithmeticRightShiftOp::getOperationName(), {})));
  EXPECT_TRUE(tarn::failed(
      check(TosaArithmeticRightShiftOp::getOperationName(), {b.getNamedAttr("round", b.getStringAttr("x"))})));
  EXPECT_EQ(errors(), Strings{"prefix: attribute 'round' failed to satisfy constraint: bool attribute"});
  EXPECT_TRUE(tarn::failed(check(TosaMaximumOp::getOperationName(), {b.getNamedAttr("nan_mode", wide)})));
  EXPECT_EQ(errors(), Strings{"prefix: attribute 'nan_mode' failed to satisfy constraint: Tosa Ext NaN Propoagation "
                              "Mode Type"});
  // Both bounds refused: max_val is told, being first by name.
  EXPECT_TRUE(tarn::failed(check(TosaClampOp::getOperationName(),
                                 {b.getNamedAttr("min_val", wide), b.getNamedAttr("max_val", wide),
                                  b.getNamedAttr("nan_mode", wide)})));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0].substr(0, 40), "prefix: attribute 'max_val' failed to sa");
  EXPECT_TRUE(tarn::failed(check(TosaClampOp::getOperationName(),
                                 {b.getNamedAttr("min_val", b.getI8IntegerAttr(0)), b.getNamedAttr("nan_mode", wide)})));
  EXPECT_EQ(errors(), Strings{"prefix: attribute 'nan_mode' failed to satisfy constraint: Tosa Ext NaN Propoagation "
                              "Mode Type"});
  EXPECT_TRUE(tarn::succeeded(check(TosaClampOp::getOperationName(),
                                    {b.getNamedAttr("max_val", attr("1.0 : bf16")), b.getNamedAttr("tag", wide)})));
}

TEST_F(TosaElementwiseOpsTest, AdaptorsTellTheFirstMissingOrRefusedAttribute) {
  auto clamp = [&](Attribute maxVal, Attribute minVal, bool withMode) {
    TosaClampOp::Properties prop;
    prop.max_val = maxVal;
    prop.min_val = minVal;
    if (withMode)
      prop.nan_mode = mode(TosaExtNaNPropagationModeType::Ignore);
    return TosaClampOpAdaptor(ValueRange{}, DictionaryAttr(), prop).verify(loc());
  };
  Attribute ok = b.getI8IntegerAttr(0);
  Attribute wide = b.getI32IntegerAttr(0);
  const char *refused = "' failed to satisfy constraint: 8-bit signless integer attribute or 16-bit signless integer "
                        "attribute or 16-bit float attribute or 32-bit float attribute or 16-bit bfloat attribute";
  const struct {
    const char *name;
    Attribute maxVal, minVal;
    bool withMode;
    const char *error; // null: the adaptor accepts it
  } cases[] = {
      {"none", nullptr, nullptr, false, "'spirv.Tosa.Clamp' op requires attribute 'max_val'"},
      {"min only", nullptr, ok, true, "'spirv.Tosa.Clamp' op requires attribute 'max_val'"},
      {"no min", ok, nullptr, true, "'spirv.Tosa.Clamp' op requires attribute 'min_val'"},
      {"no mode", ok, ok, false, "'spirv.Tosa.Clamp' op requires attribute 'nan_mode'"},
      {"both refused", wide, wide, true, "min_val"},
      {"max refused", wide, ok, true, "max_val"},
      {"complete", ok, ok, true, nullptr},
      // The adaptor looks at no types and no order.
      {"other types", b.getF32FloatAttr(-1.0), ok, true, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    EXPECT_EQ(tarn::succeeded(clamp(c.maxVal, c.minVal, c.withMode)), c.error == nullptr);
    if (!c.error) {
      EXPECT_EQ(errors(), Strings{});
    } else if (tarn::StringRef(c.error).starts_with("'")) {
      EXPECT_EQ(errors(), Strings{c.error});
    } else {
      EXPECT_EQ(errors(), Strings{std::string("'spirv.Tosa.Clamp' op attribute '") + c.error + refused});
    }
  }
  clear();
  EXPECT_TRUE(tarn::failed(
      TosaArithmeticRightShiftOpAdaptor(ValueRange{}, DictionaryAttr(), TosaArithmeticRightShiftOp::Properties())
          .verify(loc())));
  EXPECT_TRUE(tarn::failed(TosaMinimumOpAdaptor(ValueRange{}, DictionaryAttr(), TosaMinimumOp::Properties())
                               .verify(loc())));
  EXPECT_TRUE(tarn::succeeded(TosaAbsOpAdaptor(ValueRange{}, DictionaryAttr(), EmptyProperties()).verify(loc())));
  EXPECT_EQ(errors(), (Strings{"'spirv.Tosa.ArithmeticRightShift' op requires attribute 'round'",
                               "'spirv.Tosa.Minimum' op requires attribute 'nan_mode'"}));
  TosaMaximumOp::Properties prop;
  prop.nan_mode = mode(TosaExtNaNPropagationModeType::Propagate);
  EXPECT_EQ(TosaMaximumOpAdaptor(ValueRange{}, DictionaryAttr(), prop).getNanMode(),
            TosaExtNaNPropagationModeType::Propagate);
}

// The 32 operators without attributes: no inherent attribute, a null
// dictionary form and one hash, that of no bytes.
TEST_F(TosaElementwiseOpsTest, EmptyPropertiesHaveNoAttributeAndOneHash) {
  tarn::hash_code empty(size_t(tarn::xxh3_64bits(static_cast<const uint8_t *>(nullptr), 0) ^ 0xff51afd7ed558ccdULL));
  forEach(WithoutProperties(), [&]<typename OpT>() {
    SCOPED_TRACE(OpT::getOperationName().str());
    EmptyProperties prop;
    EXPECT_EQ(OpT::computePropertiesHash(prop), empty);
    EXPECT_FALSE(OpT::getPropertiesAsAttr(getContext(), prop));
    for (const char *name : {"input1", "input", "output", "round", "nan_mode"})
      EXPECT_FALSE(OpT::getInherentAttr(getContext(), prop, name).has_value());
    NamedAttrList attrs;
    attrs.append("input1", b.getUnitAttr());
    OpT::populateInherentAttrs(getContext(), prop, attrs);
    EXPECT_EQ(attrs.size(), 1u);
    EXPECT_TRUE(tarn::succeeded(OpT::verifyInherentAttrs(OperationName(OpT::getOperationName(), getContext()), attrs,
                                                         emitter)));
    EXPECT_TRUE(OpT::getAttributeNames().empty());
  });
}

//===----------------------------------------------------------------------===//
// Bytecode
//===----------------------------------------------------------------------===//

TEST_F(TosaElementwiseOpsTest, BytecodeReadsEachAttributeAsItsKindInRecordOrder) {
  Attribute ignore = mode(TosaExtNaNPropagationModeType::Ignore);
  Attribute low = b.getI8IntegerAttr(-1);
  Attribute high = b.getStringAttr("any kind");
  {
    OperationState state(loc(), TosaClampOp::getOperationName());
    AttributeListReader reader(getContext(), {high, low, ignore});
    ASSERT_TRUE(tarn::succeeded(TosaClampOp::readProperties(reader, state)));
    auto &prop = state.getOrAddProperties<TosaClampOp::Properties>();
    EXPECT_EQ(prop.max_val, high);
    EXPECT_EQ(prop.min_val, low);
    EXPECT_EQ(prop.nan_mode, ignore);
  }
  const struct {
    const char *name;
    std::function<tarn::LogicalResult(DialectBytecodeReader &, OperationState &)> read;
    tarn::StringRef opName;
    std::vector<Attribute> attrs;
    const char *error;
    size_t read_count;
  } refused[] = {
      {"round", TosaArithmeticRightShiftOp::readProperties, TosaArithmeticRightShiftOp::getOperationName(),
       {b.getI32IntegerAttr(1)}, "expected vexo::BoolAttr, but got: 1 : i32", 1},
      {"maximum", TosaMaximumOp::readProperties, TosaMaximumOp::getOperationName(), {b.getBoolAttr(true)},
       "expected vexo::spirv::TosaExtNaNPropagationModeTypeAttr, but got: true", 1},
      {"clamp, mode", TosaClampOp::readProperties, TosaClampOp::getOperationName(), {low, low, low},
       "expected vexo::spirv::TosaExtNaNPropagationModeTypeAttr, but got: -1 : i8", 3},
      // A read that fails stops before the later fields.
      {"clamp, short", TosaClampOp::readProperties, TosaClampOp::getOperationName(), {low}, nullptr, 1},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.name);
    OperationState state(loc(), c.opName);
    AttributeListReader reader(getContext(), c.attrs);
    clear();
    EXPECT_TRUE(tarn::failed(c.read(reader, state)));
    EXPECT_EQ(reader.read(), c.read_count);
    EXPECT_EQ(errors(), c.error ? Strings{c.error} : Strings{});
  }
}

TEST_F(TosaElementwiseOpsTest, BytecodeKeepsTheAttributesAndRefusesToWriteAMissingOne) {
  Value x = value("!spirv.arm.tensor<4xi16>");
  auto clamp = TosaClampOp::create(b, loc(), b.getI16IntegerAttr(-7), b.getI16IntegerAttr(9),
                                   TosaExtNaNPropagationModeType::Ignore, x);
  auto shift = TosaArithmeticRightShiftOp::create(b, loc(), x.getType(), true, x, x);
  Operation *module = graph->getParentOp();
  for (int64_t version : {5, 6}) {
    SCOPED_TRACE(version);
    Block block;
    Operation *read = throughBytecode(module, version, block);
    ASSERT_TRUE(read);
    for (Operation *op : {clamp.getOperation(), shift.getOperation()}) {
      Operation *back = find(read, op->getName().getStringRef());
      ASSERT_TRUE(back);
      EXPECT_EQ(back->getPropertiesAsAttribute(), op->getPropertiesAsAttribute());
      EXPECT_EQ(back->hashProperties(), op->hashProperties());
    }
    read->erase();
  }
  // An unverified operation with two attributes missing: the write fails
  // and says why, once for each.
  auto partial = TosaClampOp::create(b, loc(), ValueRange{x}, {b.getNamedAttr("min_val", b.getI16IntegerAttr(0))});
  ASSERT_FALSE(partial.getMaxValAttr());
  std::string bytes;
  tarn::raw_string_ostream os(bytes);
  clear();
  EXPECT_TRUE(tarn::failed(writeBytecodeToFile(module, os)));
  EXPECT_EQ(errors(),
            (Strings{"cannot write a null attribute to bytecode", "cannot write a null attribute to bytecode"}));
}

//===----------------------------------------------------------------------===//
// Availability, effects and speculatability
//===----------------------------------------------------------------------===//

TEST_F(TosaElementwiseOpsTest, EveryOperatorAnswersTheGraphExtensionAndNoEffects) {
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
  EXPECT_EQ(std::size(ops), 36u);
  for (const auto &c : ops) {
    SCOPED_TRACE(c.name);
    OperationState state(loc(), c.name);
    Operation *op = b.create(state);
    ASSERT_TRUE(op->isRegistered());
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.minVersion, Version::V_1_5);
    EXPECT_EQ(r.maxVersion, Version::V_1_6);
    EXPECT_EQ(r.capabilities, CapabilityLists{{Capability::GraphARM}});
    EXPECT_EQ(r.extensions, ExtensionLists{{Extension::SPV_ARM_graph}});
    auto effects = tarn::dyn_cast<MemoryEffectOpInterface>(op);
    ASSERT_TRUE(effects);
    tarn::SmallVector<MemoryEffects::EffectInstance> found;
    effects.getEffects(found);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(isMemoryEffectFree(op));
    EXPECT_EQ(isSpeculatable(op), c.speculatable);
    EXPECT_EQ(isPure(op), c.speculatable);
    op->erase();
  }
}

// The attributes' values add nothing to the answers.
TEST_F(TosaElementwiseOpsTest, AttributesAddNoRequirement) {
  Value f = value("!spirv.arm.tensor<4xf32>");
  for (TosaExtNaNPropagationModeType m : {TosaExtNaNPropagationModeType::Propagate, TosaExtNaNPropagationModeType::Ignore}) {
    Operation *op = TosaMaximumOp::create(b, loc(), f.getType(), m, f, f);
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.capabilities, CapabilityLists{{Capability::GraphARM}});
    EXPECT_EQ(r.extensions, ExtensionLists{{Extension::SPV_ARM_graph}});
    EXPECT_EQ(r.minVersion, Version::V_1_5);
  }
}

} // namespace
