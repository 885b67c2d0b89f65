// The specialization constants and the operation computed from them,
// through their API: builders, the discardable specialization id, and
// spirv.SpecConstantOperation around an
// operation that carries the marker trait (no such operation of the dialect
// needs to exist for it).
#include "ConstraintTestSupport.h"

#include "spirv/SPIRVOpTraits.h"
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// "sctest.iadd": two operands, one result, usable in a spec-constant
// operation.
class MarkedAddOp : public Op<MarkedAddOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                              OpTrait::NOperands<2>::Impl, OpTrait::spirv::UsableInSpecConstantOp> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "sctest.iadd"; }
};

// The trait sits on the C++ class, so the class has to be registered under its name before text
// that says "sctest.iadd" can be tied to it. The fixture hands this dialect to IRFixture for that
// reason.
class SpecTestDialect : public Dialect {
public:
  explicit SpecTestDialect(VEXOContext *context)
      : Dialect(getDialectNamespace(), context, TypeID::get<SpecTestDialect>()) {
    addOperations<MarkedAddOp>();
  }
  static constexpr tarn::StringLiteral getDialectNamespace() { return "sctest"; }
};

// GoogleTest builds a new fixture object for each test, so symbols such as "sc" can be reused from
// test to test without clashing.
class ConstantOpsSpecTest : public ::testing::Test, public IRFixture<SpecTestDialect> {
protected:
  // The IRFixture base is constructed before the members, so getContext() can already serve the
  // builder here. The builder then points at the end of an empty module's block, and operations
  // created through it print in the order of their creation.
  ConstantOpsSpecTest() : b(getContext()) {
    module = parse("spirv.module Logical GLSL450 {\n}");
    b.setInsertionPointToEnd(&module->getRegion(0).front());
  }

  Location loc() { return UnknownLoc::get(getContext()); }
  Type i32() { return b.getI32Type(); }
  // Returns the value with its i32 type attached. Attributes are compared as whole values, so an
  // equal number of another width would not match.
  TypedAttr int32(int64_t value) { return IntegerAttr::get(i32(), value); }
  std::string printModule() { return print(module); }

  // A module holding `body`, parsed; null with the errors kept.
  Operation *parseModule(const std::string &body) {
    return parse("spirv.module Logical GLSL450 {\n" + body + "\n}");
  }

  OpBuilder b;
  Operation *module = nullptr;
};

//===----------------------------------------------------------------------===//
// spirv.SpecConstant and spirv.SpecConstantComposite
//===----------------------------------------------------------------------===//

TEST_F(ConstantOpsSpecTest, BuildersSetTheNameAndTheValue) {
  SpecConstantOp byName = SpecConstantOp::create(b, loc(), "sc_a", int32(1));
  // The second overload takes a ready-made StringAttr for the name; the first took plain text.
  // Both have to end in the same kind of operation, which the printed module below shows.
  SpecConstantOp byAttr = SpecConstantOp::create(b, loc(), b.getStringAttr("sc_b"), int32(2));
  ASSERT_TRUE(byName && byAttr);
  EXPECT_EQ(byName.getSymName(), "sc_a");
  EXPECT_EQ(byName.getDefaultValue(), int32(1));
  EXPECT_EQ(byAttr.getDefaultValueAttr(), int32(2));
  // Constituents are named by symbol and not passed as operands. They repeat the names of the two
  // constants made above, and there are two of them to fill vector<2xi32>.
  auto elements = b.getArrayAttr({FlatSymbolRefAttr::get(getContext(), "sc_a"),
                                  FlatSymbolRefAttr::get(getContext(), "sc_b")});
  SpecConstantCompositeOp composite =
      SpecConstantCompositeOp::create(b, loc(), VectorType::get({2}, i32()), "sc_pair", elements);
  ASSERT_TRUE(composite);
  EXPECT_EQ(composite.getType(), VectorType::get({2}, i32()));
  EXPECT_EQ(composite.getConstituents(), elements);
  EXPECT_TRUE(tarn::succeeded(verify(module))) << joinedErrors();
  EXPECT_EQ(printModule(), "spirv.module Logical GLSL450 {\n"
                           "  spirv.SpecConstant @sc_a = 1 : i32\n"
                           "  spirv.SpecConstant @sc_b = 2 : i32\n"
                           "  spirv.SpecConstantComposite @sc_pair (@sc_a, @sc_b) : vector<2xi32>\n"
                           "}");
}

// The id travels beside the operation's properties, under the name spec_id. Its attribute kind
// decides how it prints: an i32 integer becomes the spec_id(5) clause, anything else tried here
// falls back to the attribute dictionary.
TEST_F(ConstantOpsSpecTest, SpecIdIsADiscardableAttributeOutsideTheProperties) {
  SpecConstantOp op = SpecConstantOp::create(b, loc(), "sc", int32(1));
  op->setDiscardableAttr(AttrNames::kSpecIdAttrName, b.getI32IntegerAttr(5));
  // No value comes back because spec_id is not one of the inherent names. The properties printed
  // next hold just default_value and sym_name.
  EXPECT_FALSE(op->getInherentAttr("spec_id").has_value());
  EXPECT_EQ(print(op->getPropertiesAsAttribute()), "{default_value = 1 : i32, sym_name = \"sc\"}");
  EXPECT_EQ(print(op.getOperation()), "spirv.SpecConstant @sc spec_id(5) = 1 : i32");
  // An id of another kind is neither checked nor written as the clause: it
  // stays an ordinary attribute and reads back as one.
  op->setDiscardableAttr(AttrNames::kSpecIdAttrName, b.getStringAttr("five"));
  EXPECT_TRUE(tarn::succeeded(verify(op.getOperation()))) << joinedErrors();
  // The text is copied out before the erase below, because op refers to a dead operation
  // afterwards.
  std::string text = print(op.getOperation());
  EXPECT_EQ(text, "spirv.SpecConstant @sc = 1 : i32 {spec_id = \"five\"}");
  op->erase();
  // The text is a lone operation, so it goes through parseModule to get a module around it.
  Operation *reparsed = parseModule(text);
  ASSERT_TRUE(reparsed) << joinedErrors();
  Operation *specConstant = find(reparsed, "spirv.SpecConstant");
  // Both attributes belong to the same context, so the one read from text can be compared directly
  // with one the builder makes.
  EXPECT_EQ(specConstant->getDiscardableAttr("spec_id"), b.getStringAttr("five"));
}

TEST_F(ConstantOpsSpecTest, AvailabilityOfTheSpecializationConstants) {
  SpecConstantOp scalar = SpecConstantOp::create(b, loc(), "sc", int32(1));
  auto replicate = EXTSpecConstantCompositeReplicateOp::create(b, loc(), VectorType::get({2}, i32()), "splat",
                                                               FlatSymbolRefAttr::get(getContext(), "sc"));
  // Empty lists mean that the scalar constant asks for nothing beyond the version range checked
  // below.
  EXPECT_TRUE(scalar.getCapabilities().empty());
  EXPECT_TRUE(scalar.getExtensions().empty());
  EXPECT_EQ(scalar.getMinVersion(), Version::V_1_0);
  EXPECT_EQ(scalar.getMaxVersion(), Version::V_1_6);
  auto capabilities = replicate.getCapabilities();
  // The answer is a list of lists. The size is asserted first so that a wrong answer stops the
  // test before element 0 is read. The inner list is then copied into a vector for comparison.
  ASSERT_EQ(capabilities.size(), 1u);
  EXPECT_EQ(std::vector<Capability>(capabilities[0].begin(), capabilities[0].end()),
            std::vector<Capability>{Capability::ReplicatedCompositesEXT});
  auto extensions = replicate.getExtensions();
  ASSERT_EQ(extensions.size(), 1u);
  EXPECT_EQ(std::vector<Extension>(extensions[0].begin(), extensions[0].end()),
            std::vector<Extension>{Extension::SPV_EXT_replicated_composites});
  EXPECT_TRUE(tarn::succeeded(verify(module))) << joinedErrors();
}

TEST_F(ConstantOpsSpecTest, NestedReplicateConstituentPrintsButDoesNotReadBack) {
  SpecConstantOp::create(b, loc(), "sc", int32(1));
  // Builds the two-level reference @outer::@sc. The builder takes it and the printer writes it,
  // while the parser accepts a flat name there, so the text is refused with a single error.
  auto nested = SymbolRefAttr::get(getContext(), "outer", {FlatSymbolRefAttr::get(getContext(), "sc")});
  EXTSpecConstantCompositeReplicateOp::create(b, loc(), VectorType::get({2}, i32()), "splat", nested);
  std::string text = printModule();
  EXPECT_NE(text.find("spirv.EXT.SpecConstantCompositeReplicate @splat (@outer::@sc) : vector<2xi32>"),
            std::string::npos)
      << text;
  EXPECT_FALSE(parse(text));
  EXPECT_EQ(errors(), (std::vector<std::string>{"invalid kind of attribute specified"}));
}

//===----------------------------------------------------------------------===//
// spirv.SpecConstantOperation
//===----------------------------------------------------------------------===//

const char kComputed[] = "spirv.SpecConstant @sc = 3 : i32\n"
                         "spirv.func @f(%arg0: i32) -> i32 \"None\" {\n"
                         "  %0 = spirv.Constant 1 : i32\n"
                         "  %1 = spirv.vexo.referenceof @sc : i32\n"
                         "  %2 = spirv.SpecConstantOperation wraps \"sctest.iadd\"(%0, %1) : (i32, i32) -> i32\n"
                         "  %3 = spirv.SpecConstantOperation wraps \"sctest.iadd\"(%2, %0) : (i32, i32) -> i32 "
                         "{note = 1 : i32}\n"
                         "  spirv.ReturnValue %3 : i32\n"
                         "}";

// The first computation takes a constant and a reference to a specialization constant. The second
// takes the first one's result, so a computed value counts as a constant operand too.
TEST_F(ConstantOpsSpecTest, WrapsAMarkedOperationOfConstantOperands) {
  Operation *parsed = parseModule(kComputed);
  ASSERT_TRUE(parsed) << joinedErrors();
  ASSERT_TRUE(tarn::succeeded(verify(parsed))) << joinedErrors();
  // The search yields the first match, which is the one written as %2 in the source text.
  auto computed = tarn::cast<SpecConstantOperationOp>(find(parsed, "spirv.SpecConstantOperation"));
  Block &body = computed.getBody().front();
  // The text names just the wrapped operation. The second one is the yield, which the parser adds
  // to hand the wrapped result out of the region.
  ASSERT_EQ(body.getOperations().size(), 2u);
  EXPECT_EQ(body.front().getName().getStringRef(), "sctest.iadd");
  auto yield = tarn::dyn_cast<YieldOp>(&body.back());
  ASSERT_TRUE(yield);
  EXPECT_EQ(yield.getOperand(), body.front().getResult(0));
  EXPECT_EQ(computed.getResult().getType(), i32());
  // Printing shows neither the yield nor the result type, and keeps the
  // operation's own attributes.
  std::string text = print(parsed);
  // Values are renamed on printing. The constant suggests cst1_i32 for itself, so the reference
  // becomes %0 and the first computation %1, although the source called them %1 and %2.
  EXPECT_NE(text.find("%1 = spirv.SpecConstantOperation wraps \"sctest.iadd\"(%cst1_i32, %0) : (i32, i32) -> i32\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("wraps \"sctest.iadd\"(%1, %cst1_i32) : (i32, i32) -> i32 {note = 1 : i32}\n"),
            std::string::npos)
      << text;
  // This text already contains its module, so it goes to parse and not to parseModule. Printing
  // the result again must give the same text, character for character.
  Operation *reparsed = parse(text);
  ASSERT_TRUE(reparsed) << joinedErrors();
  EXPECT_EQ(print(reparsed), text);
}

TEST_F(ConstantOpsSpecTest, TakesTheLocationOfTheWrappedOperation) {
  Operation *parsed = parseModule(kComputed);
  ASSERT_TRUE(parsed) << joinedErrors();
  Operation *computed = find(parsed, "spirv.SpecConstantOperation");
  auto where = tarn::dyn_cast<FileLineColLoc>(computed->getLoc());
  ASSERT_TRUE(where);
  // The first one, on line 6 (after the module's line); the wrapped
  // operation's name starts after "  %2 = spirv.SpecConstantOperation wraps ".
  EXPECT_EQ(where.getLine(), 6u);
  EXPECT_EQ(where.getColumn(), 42u);
  // The wrapped operation is the first one in the region's first block, and the outer operation
  // has to share its location exactly.
  EXPECT_EQ(computed->getLoc(), computed->getRegion(0).front().front().getLoc());
}

TEST_F(ConstantOpsSpecTest, OperandsMustComeFromConstantOperations) {
  struct Case {
    const char *what;
    const char *operands;
  };
  // A function argument has no defining operation at all, while spirv.Undef defines its value but
  // is not a constant operation. The bad operand comes first in one case and second in the other,
  // so both positions are exercised.
  const Case cases[] = {
      {"a function argument", "%arg0, %0"},
      {"an undefined value", "%0, %u"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = std::string("spirv.func @g(%arg0: i32) -> i32 \"None\" {\n"
                                   "  %0 = spirv.Constant 1 : i32\n"
                                   "  %u = spirv.Undef : i32\n"
                                   "  %1 = spirv.SpecConstantOperation wraps \"sctest.iadd\"(") +
                       c.operands + ") : (i32, i32) -> i32\n  spirv.ReturnValue %1 : i32\n}";
    Operation *parsed = parseModule(text);
    // The text itself is well formed and must parse. Refusing the operand is left to the verifier.
    ASSERT_TRUE(parsed) << joinedErrors();
    EXPECT_TRUE(tarn::failed(verify(parsed)));
    EXPECT_EQ(errors(), (std::vector<std::string>{"'spirv.SpecConstantOperation' op invalid operand, must be "
                                                  "defined by a constant operation"}));
    parsed->erase();
  }
}

TEST_F(ConstantOpsSpecTest, BuildersLeaveTheBodyToTheCaller) {
  Operation *func = find(parseModule("spirv.func @h() \"None\" {\n  spirv.Return\n}"), "spirv.func");
  ASSERT_TRUE(func) << joinedErrors();
  Block &entry = func->getRegion(0).front();
  // Moves the builder from the module's block to the start of the function, ahead of spirv.Return,
  // so that the new operation sits inside a function body.
  b.setInsertionPoint(&entry, entry.begin());
  // This builder is given a result type and nothing else. The region exists but has no block,
  // which the verifier refuses because it wants exactly one.
  SpecConstantOperationOp computed = SpecConstantOperationOp::create(b, loc(), i32());
  ASSERT_TRUE(computed);
  EXPECT_TRUE(computed.getBody().empty());
  EXPECT_TRUE(tarn::failed(verify(computed.getOperation())));
  EXPECT_EQ(errors(), (std::vector<std::string>{"'spirv.SpecConstantOperation' op region #0 ('body') failed to "
                                                "verify constraint: region with 1 blocks"}));
  // The custom form cannot show an empty body: the generic form after the
  // name stands in for it and reads back.
  std::string text = print(computed.getOperation());
  EXPECT_EQ(text, "%0 = spirv.SpecConstantOperation() ({\n}) : () -> i32");
  // Parsing does not run into the one-block rule: the empty region and the i32 result both survive
  // the round trip.
  Operation *reparsed = parse(text);
  ASSERT_TRUE(reparsed) << joinedErrors();
  ASSERT_TRUE(tarn::isa<SpecConstantOperationOp>(reparsed));
  EXPECT_TRUE(reparsed->getRegion(0).empty());
  EXPECT_EQ(reparsed->getResult(0).getType(), i32());
}

} // namespace
