// The logical and comparison operations through their API: the bool form
// and the result types that the builders and inference derive from it, the
// fatal end of inference without operands (All and Any never fail), the
// generic creates that folding builds with, the property hooks of operations
// without properties, the traits clients ask for and the availability.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpTraits.h"
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVLogicalOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/Interfaces/InferTypeOpInterface.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// This is the tail of a verifier message, kept once because several rows compare the whole text. A
// row puts the operation in front, as in "'spirv.IEqual' op " + kBoolForm, so a change of wording
// in the verifier has to be matched here exactly.
const std::string kBoolForm =
    "failed to verify that type of result to correspond to the `i1` equivalent of the operand";

// Operations are built before the return of an empty function.
class LogicalOpsTest : public FunctionBodyFixture {
protected:

  // Copies the range into an owning Values, so that an operation's operands can be compared in
  // order, and by identity, with the list in a table row.
  static Values values(OperandRange range) { return Values(range.begin(), range.end()); }

};

//===----------------------------------------------------------------------===//
// The bool form and inference
//===----------------------------------------------------------------------===//

TEST_F(LogicalOpsTest, BoolFormKeepsTheElementCountOfEveryVector) {
  // Both columns are type text that type() parses inside the loop. The element count is the
  // product of the dimensions: 2x3 gives 6. A scalable [4] counts as a plain 4, and a vector
  // without dimensions counts as one element. Signedness is dropped too, since si1 gives i1.
  const struct {
    const char *type, *boolForm;
  } cases[] = {
      {"f32", "i1"},
      {"i1", "i1"},
      {"si1", "i1"},
      {"vector<4xf32>", "vector<4xi1>"},
      {"vector<4xi1>", "vector<4xi1>"},
      // Every vector flattens to a fixed vector of its element count.
      {"vector<2x3xf32>", "vector<6xi1>"},
      {"vector<[4]xf32>", "vector<4xi1>"},
      {"vector<f32>", "vector<1xi1>"},
      // Other shaped types are not vectors.
      {"tensor<4xf32>", "i1"},
      {"!spirv.array<4 x f32>", "i1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(getMatchingBoolType(type(c.type)), type(c.boolForm));
  }
}

// Runs inference without building an operation, so operand lists that no verifier would accept can
// be tried. Passing {v, f, i} to a binary comparison shows that the type comes from v alone.
TEST_F(LogicalOpsTest, InferenceTakesTheBoolFormOfTheFirstOperand) {
  Value f = value("f32"), v = value("vector<4xf32>"), i = value("vector<2xi32>"), bit = value("vector<8xi1>");
  // A marker type that no row expects. If i64 is found in the list after a call, inference has
  // left an old entry in place.
  Type held = b.getI64Type();
  const struct {
    const char *name;
    // Each inferOn instantiation has this same signature, which lets one table mix operation
    // classes. A new row needs nothing more than the class name as the template argument.
    tarn::LogicalResult (*infer)(ValueRange, tarn::SmallVectorImpl<Type> &);
    Values operands;
    bool succeeds;
    Type entry;
  } cases[] = {
      // Without an operand the list is left with one null entry.
      {"fordequal of none", &inferOn<FOrdEqualOp>, {}, false, Type()},
      {"isnan of none", &inferOn<IsNanOp>, {}, false, Type()},
      {"iequal of none", &inferOn<IEqualOp>, {}, false, Type()},
      {"logicalnot of none", &inferOn<LogicalNotOp>, {}, false, Type()},
      // The first operand decides; the others are not looked at.
      {"funordless of three", &inferOn<FUnordLessThanOp>, {v, f, i}, true, type("vector<4xi1>")},
      {"ult of three", &inferOn<ULessThanOp>, {i, v, f}, true, type("vector<2xi1>")},
      {"isinf of one", &inferOn<IsInfOp>, {f}, true, b.getI1Type()},
      {"logicaland of one", &inferOn<LogicalAndOp>, {bit}, true, bit.getType()},
      // All and Any give i1 whatever they are given.
      {"any of a float vector", &inferOn<AnyOp>, {v}, true, b.getI1Type()},
      {"all of two", &inferOn<AllOp>, {v, f}, true, b.getI1Type()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The list starts with two stale entries to prove that inference replaces its content.
    // Appending would leave three entries and overwriting just the first would leave two, while
    // the check below accepts exactly one.
    tarn::SmallVector<Type, 2> inferred{held, held};
    // Has to come before the call, so that the errors() check at the end of the loop speaks about
    // this row alone.
    clear();
    tarn::LogicalResult result = c.infer(ValueRange(c.operands), inferred);
    EXPECT_EQ(tarn::succeeded(result), c.succeeds);
    // This holds for the failing rows as well, whose single entry is the null type. It is an
    // ASSERT because reading inferred[0] from an empty list would be out of bounds.
    ASSERT_EQ(inferred.size(), 1u);
    EXPECT_EQ(inferred[0], c.entry);
    // Expected on failing rows too: inference reports a missing operand through its result and
    // emits no message of its own.
    EXPECT_EQ(errors(), Strings{});
  }
}

// All and Any need a context for their i1 even with no operand to take it from.
TEST_F(LogicalOpsTest, ReductionInferenceUsesTheGivenContext) {
  tarn::SmallVector<Type, 1> inferred;
  // Calls the static method directly, with no location, operands, attributes, properties or
  // regions. That leaves the context argument as the one source from which the i1 can be made.
  EXPECT_TRUE(tarn::succeeded(AllOp::inferReturnTypes(getContext(), std::nullopt, ValueRange{}, DictionaryAttr(),
                                                      PropertyRef(), RegionRange(), inferred)));
  EXPECT_EQ(inferred, (tarn::SmallVector<Type, 1>{b.getI1Type()}));
}

// Covers the builder forms that are given no result type: separate operands, an operand range, a
// range with properties, and an implicit location. Each must give the type that inference would,
// whether or not the operation then verifies.
TEST_F(LogicalOpsTest, InferringBuildersGiveTheBoolForm) {
  Value f = value("f32"), v = value("vector<4xf32>"), m = value("vector<2x2xf32>"), i = value("vector<3xui8>");
  Value bit = value("i1"), bits = value("vector<16xi1>");
  // Carries the location itself, which is why the rows that build through it pass no loc().
  ImplicitLocOpBuilder implicit(loc(), b);
  EmptyProperties none;
  // Both operands of that row are the same refused vector, yet one message is expected, about
  // operand #0: checking operand types ends at the first one that does not fit.
  const std::string matrixOperand = "'spirv.FOrdLessThan' op operand #0 must be 16/32/64-bit float or fixed-length "
                                    "vector of 16/32/64-bit float values of length 2/3/4/8/16 of ranks 1, but got "
                                    "'vector<2x2xf32>'";
  const struct {
    const char *form;
    // A deferred call, so each operation is created inside the loop, under its own trace, and
    // erased before the next one is built. The lambdas capture the locals above by reference and
    // must not outlive this test.
    std::function<Operation *()> build;
    // These are expectations, not input: the lambda chooses its operands itself. A new row has to
    // state them in both places.
    Values operands;
    const char *result;
    Strings errors;
  } cases[] = {
      {"fordequal", [&] { return FOrdEqualOp::create(b, loc(), f, f).getOperation(); }, {f, f}, "i1", {}},
      {"funordnotequal, implicit location", [&] { return FUnordNotEqualOp::create(implicit, v, v).getOperation(); },
       {v, v}, "vector<4xi1>", {}},
      {"iequal, operand range", [&] { return IEqualOp::create(b, loc(), ValueRange{i, i}).getOperation(); },
       {i, i}, "vector<3xi1>", {}},
      {"sgreaterthan, range with properties",
       [&] { return SGreaterThanOp::create(b, loc(), ValueRange{i, i}, none).getOperation(); }, {i, i},
       "vector<3xi1>", {}},
      {"isnormal", [&] { return IsNormalOp::create(b, loc(), v).getOperation(); }, {v}, "vector<4xi1>", {}},
      {"logicalnot", [&] { return LogicalNotOp::create(b, loc(), bits).getOperation(); }, {bits}, "vector<16xi1>",
       {}},
      {"logicalor", [&] { return LogicalOrOp::create(b, loc(), bit, bit).getOperation(); }, {bit, bit}, "i1", {}},
      // Built, not verified: a two-dimensional vector gives its flat bool form
      // and is refused only by the verifier.
      {"fordlessthan of a matrix-shaped vector",
       [&] { return FOrdLessThanOp::create(b, loc(), m, m).getOperation(); }, {m, m}, "vector<4xi1>",
       {matrixOperand}},
      // All and Any build i1 from the builder's context, with or without operands.
      {"all", [&] { return AllOp::create(b, loc(), bits).getOperation(); }, {bits}, "i1", {}},
      {"any, implicit location", [&] { return AnyOp::create(implicit, bits).getOperation(); }, {bits}, "i1", {}},
      {"all without operands", [&] { return AllOp::create(b, loc(), ValueRange{}).getOperation(); }, {}, "i1",
       {"'spirv.All' op requires a single operand"}},
      {"any without operands, with properties",
       [&] { return AnyOp::create(b, loc(), ValueRange{}, none).getOperation(); }, {}, "i1",
       {"'spirv.Any' op requires a single operand"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.form);
    Operation *op = c.build();
    ASSERT_TRUE(op);
    EXPECT_EQ(values(op->getOperands()), c.operands);
    // Stops the test before getResult(0) could be asked of an operation without results.
    ASSERT_EQ(op->getNumResults(), 1u);
    EXPECT_EQ(op->getResult(0).getType(), type(c.result));
    // The type is checked before this and independently of it, so the rows with expected errors
    // still prove what the builder made. For the 2x2 vector that is vector<4xi1>, from 2 * 2
    // elements.
    EXPECT_EQ(verifyErrors(op), c.errors);
    // Removes the operation, including the deliberately invalid ones, so that none stays in the
    // function body for later rows. Nothing may use op after this.
    op->erase();
  }
}

//===----------------------------------------------------------------------===//
// What folding builds with
//===----------------------------------------------------------------------===//

// The generic creates with properties take what they are given: nothing is
// inferred and nothing checked until the operation is verified.
TEST_F(LogicalOpsTest, GenericCreatesBuildWhatTheyAreGiven) {
  // The i16 value serves the row with two widths, where i32 and i16 operands break the same-type
  // rule while the i1 result by itself would be fine.
  Value i = value("i32"), h = value("i16"), bit = value("i1"), bits = value("vector<2xi1>");
  Type i1 = b.getI1Type(), v4 = type("vector<4xi1>");
  EmptyProperties none;
  // Owns the attribute that the loop passes on as an ArrayRef. An ArrayRef does not keep its
  // elements alive, so this vector has to outlive the loop.
  const std::vector<NamedAttribute> tagged = {b.getNamedAttr("tag", b.getUnitAttr())};
  using Create = std::function<Operation *(TypeRange, ValueRange, tarn::ArrayRef<NamedAttribute>)>;
  // The four lambdas bring the create calls of different classes to one signature. They pass
  // types, operands and attributes through untouched, so whatever a row asks for reaches the
  // operation.
  auto iequal = [&](TypeRange t, ValueRange v, tarn::ArrayRef<NamedAttribute> a) {
    return IEqualOp::create(b, loc(), t, v, none, a).getOperation();
  };
  auto inotequal = [&](TypeRange t, ValueRange v, tarn::ArrayRef<NamedAttribute> a) {
    return INotEqualOp::create(b, loc(), t, v, none, a).getOperation();
  };
  auto lequal = [&](TypeRange t, ValueRange v, tarn::ArrayRef<NamedAttribute> a) {
    return LogicalEqualOp::create(b, loc(), t, v, none, a).getOperation();
  };
  auto lnotequal = [&](TypeRange t, ValueRange v, tarn::ArrayRef<NamedAttribute> a) {
    return LogicalNotEqualOp::create(b, loc(), t, v, none, a).getOperation();
  };
  const struct {
    const char *name;
    Create create;
    std::vector<Type> results;
    Values operands;
    bool withAttribute;
    // A failing row expects one message even if it breaks several rules. Two results from a single
    // operand violate both counts of LogicalNotEqual, but the result count is reported first and
    // verification ends there. The same goes for IEqual with three operands and no result.
    Strings errors;
  } cases[] = {
      {"iequal of i32", iequal, {i1}, {i, i}, false, {}},
      {"inotequal of i32", inotequal, {i1}, {i, i}, true, {}},
      {"iequal to a vector", iequal, {v4}, {i, i}, false, {"'spirv.IEqual' op " + kBoolForm}},
      {"inotequal to a vector", inotequal, {v4}, {i, i}, false, {"'spirv.INotEqual' op " + kBoolForm}},
      {"iequal of two widths", iequal, {i1}, {i, h}, false,
       {"'spirv.IEqual' op requires all operands to have the same type"}},
      {"logicalequal of bools", lequal, {i1}, {bit, bit}, true, {}},
      {"logicalnotequal of vectors", lnotequal, {bits.getType()}, {bits, bits}, false, {}},
      {"logicalequal to a vector", lequal, {v4}, {bits, bits}, false, {"'spirv.LogicalEqual' op " + kBoolForm}},
      // Any number of results and operands is created as given.
      {"logicalnotequal of two results", lnotequal, {i1, i1}, {bit}, false,
       {"'spirv.LogicalNotEqual' op requires one result"}},
      {"iequal without results", iequal, {}, {i, i, i}, false, {"'spirv.IEqual' op requires one result"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Stays empty unless the row asks for the tag, so both the empty and the filled attribute list
    // are passed through the same call.
    tarn::ArrayRef<NamedAttribute> attributes;
    if (c.withAttribute)
      attributes = tagged;
    Operation *op = c.create(TypeRange(c.results), ValueRange(c.operands), attributes);
    ASSERT_TRUE(op);
    EXPECT_EQ(values(op->getOperands()), c.operands);
    std::vector<Type> results(op->getResultTypes().begin(), op->getResultTypes().end());
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(op->hasAttr("tag"), c.withAttribute);
    // Checks the size as well as the name: the creates must add no attribute beyond the ones
    // given.
    EXPECT_EQ(op->getAttrs().size(), c.withAttribute ? 1u : 0u);
    EXPECT_EQ(verifyErrors(op), c.errors);
    op->erase();
  }
}

//===----------------------------------------------------------------------===//
// Traits and availability
//===----------------------------------------------------------------------===//

enum Sign { kNoSign, kSigned, kUnsigned };

// Compares what generic clients can query on an Operation pointer, without knowing the class, with
// one row per operation. All operands here are valid, since every row must also verify at the end
// of the loop.
TEST_F(LogicalOpsTest, TraitsClientsAskFor) {
  Value f = value("f32"), i = value("i32"), bit = value("i1"), bits = value("vector<4xi1>");
  const CapabilityLists none, kernel{{Capability::Kernel}};
  const struct {
    const char *name;
    Operation *op;
    // Equality, ordered/unordered and the two-operand logical operations commute. Less-than and
    // greater-than do not, because a < b and b < a differ, and one-operand operations have nothing
    // to swap. The integer comparisons and the logical operations are usable in a spec constant
    // operation; float comparisons, float tests and reductions are not.
    bool commutative, specConstant;
    Sign sign;
    CapabilityLists capabilities;
  } cases[] = {
      {"fordequal", FOrdEqualOp::create(b, loc(), f, f), true, false, kNoSign, none},
      {"fordnotequal", FOrdNotEqualOp::create(b, loc(), f, f), true, false, kNoSign, none},
      {"fordlessthan", FOrdLessThanOp::create(b, loc(), f, f), false, false, kNoSign, none},
      {"fordlessthanequal", FOrdLessThanEqualOp::create(b, loc(), f, f), false, false, kNoSign, none},
      {"fordgreaterthan", FOrdGreaterThanOp::create(b, loc(), f, f), false, false, kNoSign, none},
      {"fordgreaterthanequal", FOrdGreaterThanEqualOp::create(b, loc(), f, f), false, false, kNoSign, none},
      {"funordequal", FUnordEqualOp::create(b, loc(), f, f), true, false, kNoSign, none},
      {"funordnotequal", FUnordNotEqualOp::create(b, loc(), f, f), true, false, kNoSign, none},
      {"funordlessthan", FUnordLessThanOp::create(b, loc(), f, f), false, false, kNoSign, none},
      {"funordlessthanequal", FUnordLessThanEqualOp::create(b, loc(), f, f), false, false, kNoSign, none},
      {"funordgreaterthan", FUnordGreaterThanOp::create(b, loc(), f, f), false, false, kNoSign, none},
      {"funordgreaterthanequal", FUnordGreaterThanEqualOp::create(b, loc(), f, f), false, false, kNoSign, none},
      {"iequal", IEqualOp::create(b, loc(), i, i), true, true, kNoSign, none},
      {"inotequal", INotEqualOp::create(b, loc(), i, i), true, true, kNoSign, none},
      {"sgreaterthan", SGreaterThanOp::create(b, loc(), i, i), false, true, kSigned, none},
      {"sgreaterthanequal", SGreaterThanEqualOp::create(b, loc(), i, i), false, true, kSigned, none},
      {"slessthan", SLessThanOp::create(b, loc(), i, i), false, true, kSigned, none},
      {"slessthanequal", SLessThanEqualOp::create(b, loc(), i, i), false, true, kSigned, none},
      {"ugreaterthan", UGreaterThanOp::create(b, loc(), i, i), false, true, kUnsigned, none},
      {"ugreaterthanequal", UGreaterThanEqualOp::create(b, loc(), i, i), false, true, kUnsigned, none},
      {"ulessthan", ULessThanOp::create(b, loc(), i, i), false, true, kUnsigned, none},
      {"ulessthanequal", ULessThanEqualOp::create(b, loc(), i, i), false, true, kUnsigned, none},
      {"isnan", IsNanOp::create(b, loc(), f), false, false, kNoSign, none},
      {"isinf", IsInfOp::create(b, loc(), f), false, false, kNoSign, none},
      {"isfinite", IsFiniteOp::create(b, loc(), f), false, false, kNoSign, none},
      {"isnormal", IsNormalOp::create(b, loc(), f), false, false, kNoSign, none},
      {"ordered", OrderedOp::create(b, loc(), f, f), true, false, kNoSign, kernel},
      {"unordered", UnorderedOp::create(b, loc(), f, f), true, false, kNoSign, kernel},
      {"logicaland", LogicalAndOp::create(b, loc(), bit, bit), true, true, kNoSign, none},
      {"logicalor", LogicalOrOp::create(b, loc(), bit, bit), true, true, kNoSign, none},
      {"logicalequal", LogicalEqualOp::create(b, loc(), bit, bit), true, true, kNoSign, none},
      {"logicalnotequal", LogicalNotEqualOp::create(b, loc(), bit, bit), true, true, kNoSign, none},
      {"logicalnot", LogicalNotOp::create(b, loc(), bit), false, true, kNoSign, none},
      {"all", AllOp::create(b, loc(), bits), false, false, kNoSign, none},
      {"any", AnyOp::create(b, loc(), bits), false, false, kNoSign, none},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // All and Any turn a whole vector into one i1, so operand and result shapes differ and the two
    // shape and type traits are expected to be absent. One-operand operations such as IsNan and
    // LogicalNot do carry both.
    const bool reduction = tarn::isa<AllOp, AnyOp>(c.op);
    EXPECT_TRUE(isPure(c.op));
    EXPECT_TRUE(static_cast<bool>(tarn::dyn_cast<InferTypeOpInterface>(c.op)));
    EXPECT_EQ(c.op->hasTrait<OpTrait::IsCommutative>(), c.commutative);
    EXPECT_EQ(c.op->hasTrait<OpTrait::spirv::UsableInSpecConstantOp>(), c.specConstant);
    // Both sign traits are checked on every row, so a signed comparison that also carried the
    // unsigned trait would fail, as would an equality that carried either.
    EXPECT_EQ(c.op->hasTrait<OpTrait::spirv::SignedOp>(), c.sign == kSigned);
    EXPECT_EQ(c.op->hasTrait<OpTrait::spirv::UnsignedOp>(), c.sign == kUnsigned);
    EXPECT_EQ(c.op->hasTrait<OpTrait::SameTypeOperands>(), !reduction);
    EXPECT_EQ(c.op->hasTrait<OpTrait::SameOperandsAndResultShape>(), !reduction);
    Requirements r = requirementsOf(c.op);
    EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_0));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, ExtensionLists{});
    EXPECT_EQ(verifyErrors(c.op), Strings{});
  }
}

} // namespace
