// Constant folding rules, constant matchers, the fold glue and the folder.
#include "RewriteTestDialect.h"

#include "vexo/Dialect/CommonFolders.h"
#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/PatternMatch.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Transforms/FoldUtils.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vexo;
using namespace vexo::rwtest;
using tarn::APInt;

namespace {

// googletest builds a fresh fixture object for each test, so IR and context made in one test do
// not reach the next. The helpers create their attributes in that same context, so results can be
// compared directly with expected values.
class FoldTest : public ::testing::Test {
protected:
  // Must stay the first member. Members are initialized in declaration order, ctx points into ir,
  // and b is built from ctx, so moving ir down would leave both reading an object not yet
  // constructed.
  RewriteTestIR ir;
  VEXOContext *ctx = &ir.context;
  Builder b{ctx};

  IntegerAttr i8(int64_t v) { return b.getIntegerAttr(b.getI8Type(), v); }
  IntegerAttr i32(int64_t v) { return b.getIntegerAttr(b.getI32Type(), v); }
  VectorType v2i32() { return VectorType::get({2}, b.getI32Type()); }
  // Callers must pass exactly two values, because the type is fixed at two i32 elements. The
  // ArrayRef only views the by-value vector, which lives until the call has returned.
  DenseElementsAttr vec(std::vector<int32_t> values) {
    return DenseElementsAttr::get(v2i32(), tarn::ArrayRef<int32_t>(values.data(), values.size()));
  }
  // The ArrayRef here has one element while the type has two. The single value stands for both, so
  // splat(3) means {3, 3}, held in splat form.
  DenseElementsAttr splat(int32_t value) { return DenseElementsAttr::get(v2i32(), tarn::ArrayRef<int32_t>(value)); }
  Attribute poison() { return ub::PoisonAttr::get(ctx); }
};

//===----------------------------------------------------------------------===//
// Constant folding rules
//===----------------------------------------------------------------------===//

TEST_F(FoldTest, BinaryRuleTriesPoisonTypesScalarsSplatsAndElementsInOrder) {
  // APInt addition needs equal widths and wraps modulo 2^width: at 8 bits 127 + 1 gives 128, which
  // reads back as -128. The parameter b hides the fixture's builder inside the lambda.
  auto add = [](const APInt &a, const APInt &b) { return a + b; };
  struct Case {
    const char *what;
    Attribute lhs, rhs, expected;
  };
  // A null Attribute() as an operand means no constant is known, and as the expected value it
  // means the rule refuses. The third row has both a null and a poison operand and expects poison,
  // so poison has to be looked for before a missing operand causes a refusal.
  std::vector<Case> cases = {
      {"left poison wins", poison(), i32(1), poison()},
      {"right poison", i32(1), poison(), poison()},
      {"poison with no other constant", Attribute(), poison(), poison()},
      {"a missing constant", i32(1), Attribute(), Attribute()},
      {"different types", i32(1), i8(1), Attribute()},
      {"integers wrap at their width", i8(127), i8(1), i8(-128)},
      {"splats give a splat", splat(1), splat(2), splat(3)},
      {"a splat and a dense constant", splat(1), vec({1, 2}), vec({2, 3})},
      {"dense constants element-wise", vec({1, 2}), vec({3, 40}), vec({4, 42})},
      {"an integer and a splat differ in type", i32(1), splat(1), Attribute()},
      {"floats are not integers", b.getF32FloatAttr(1), b.getF32FloatAttr(2), Attribute()},
      {"strings are not integers", b.getStringAttr("a"), b.getStringAttr("b"), Attribute()},
  };
  for (const Case &c : cases) {
    Attribute lhs = c.lhs, rhs = c.rhs;
    EXPECT_EQ(constFoldBinaryOp<IntegerAttr>({lhs, rhs}, add), c.expected) << c.what;
  }
  // The table only compares for equality with splat(3). This asks the result itself whether it is
  // still held as one repeated value.
  Attribute folded = constFoldBinaryOp<IntegerAttr>({splat(1), splat(2)}, add);
  EXPECT_TRUE(tarn::cast<DenseElementsAttr>(folded).isSplat());
}

TEST_F(FoldTest, NoValueFromTheElementFunctionRefusesTheWholeFold) {
  // The return type has to be spelled out, since the two return statements have different types
  // and deduction would fail. The divisor is tested before udiv because a zero divisor has no
  // quotient.
  auto divide = [](const APInt &a, const APInt &b) -> std::optional<APInt> {
    if (b.isZero())
      return std::nullopt;
    return a.udiv(b);
  };
  EXPECT_EQ(constFoldBinaryOp<IntegerAttr>({i32(6), i32(3)}, divide), i32(2));
  EXPECT_FALSE(constFoldBinaryOp<IntegerAttr>({i32(6), i32(0)}, divide));
  // The first pair gives 6 / 3 = 2, but the second pair divides 8 by 0 and gives nothing. The
  // result is null, not a vector with one element filled in.
  EXPECT_FALSE(constFoldBinaryOp<IntegerAttr>({vec({6, 8}), vec({3, 0})}, divide)) << "one zero element refuses all";
  // Were the element function asked first, the zero divisor would refuse the fold. Getting poison
  // back shows that the poison check runs ahead of it.
  EXPECT_EQ(constFoldBinaryOp<IntegerAttr>({poison(), i32(0)}, divide), poison()) << "poison comes first";
}

TEST_F(FoldTest, TypedBinaryRuleBuildsInTheResultTypeAndPassesNoPoison) {
  // The operands are 32 bits wide but the answer is one bit, matching the i1 element type handed
  // to the rule. Without that explicit type the result would have to take the operands' type.
  auto less = [](const APInt &a, const APInt &b) { return APInt(1, a.slt(b) ? 1 : 0); };
  Type i1 = b.getI1Type();
  // For vector operands the caller passes the whole result type, with the operands' shape and the
  // new element type, not just i1.
  VectorType v2i1 = VectorType::get({2}, i1);
  EXPECT_EQ(constFoldBinaryOp<IntegerAttr>({i32(1), i32(2)}, i1, less), b.getBoolAttr(true));
  EXPECT_EQ(constFoldBinaryOp<IntegerAttr>({i32(-1), i32(-2)}, i1, less), b.getBoolAttr(false));
  // Element by element: 1 < 2 is true and 5 < 4 is false.
  Attribute elementWise = constFoldBinaryOp<IntegerAttr>({vec({1, 5}), vec({2, 4})}, v2i1, less);
  EXPECT_EQ(elementWise, DenseElementsAttr::get(v2i1, tarn::ArrayRef<bool>({true, false})));
  Attribute splatResult = constFoldBinaryOp<IntegerAttr>({splat(1), splat(2)}, v2i1, less);
  EXPECT_EQ(splatResult, DenseElementsAttr::get(v2i1, tarn::ArrayRef<bool>({true, true})));
  // The form without a result type would answer poison here. This form answers null, so a caller
  // that wants poison carried through has to handle it separately.
  EXPECT_FALSE(constFoldBinaryOp<IntegerAttr>({poison(), i32(2)}, i1, less));
  EXPECT_FALSE(constFoldBinaryOp<IntegerAttr>({i32(1), i8(2)}, i1, less));
  // A null result type is a permitted input and makes the rule refuse, even though both operands
  // are good constants.
  EXPECT_FALSE(constFoldBinaryOp<IntegerAttr>({i32(1), i32(2)}, Type(), less));
}

TEST_F(FoldTest, UnaryRuleFollowsTheSameSteps) {
  // Negation wraps too: at 8 bits the negative of -128 would be 128, which does not fit and comes
  // back as -128. The i8 case below expects exactly that.
  auto negate = [](const APInt &a) { return -a; };
  EXPECT_EQ(constFoldUnaryOp<IntegerAttr>({poison()}, negate), poison());
  EXPECT_EQ(constFoldUnaryOp<IntegerAttr>({i8(-128)}, negate), i8(-128));
  EXPECT_EQ(constFoldUnaryOp<IntegerAttr>({i32(5)}, negate), i32(-5));
  EXPECT_EQ(constFoldUnaryOp<IntegerAttr>({splat(3)}, negate), splat(-3));
  EXPECT_EQ(constFoldUnaryOp<IntegerAttr>({vec({1, -2})}, negate), vec({-1, 2}));
  EXPECT_FALSE(constFoldUnaryOp<IntegerAttr>({b.getF32FloatAttr(1)}, negate));
  EXPECT_FALSE(constFoldUnaryOp<IntegerAttr>({Attribute()}, negate));
  // The form with a result type exists for unary rules as well, and it likewise refuses poison
  // where the plain form passes it on.
  auto isZero = [](const APInt &a) { return APInt(1, a.isZero()); };
  EXPECT_EQ(constFoldUnaryOp<IntegerAttr>({i32(0)}, b.getI1Type(), isZero), b.getBoolAttr(true));
  EXPECT_FALSE(constFoldUnaryOp<IntegerAttr>({poison()}, b.getI1Type(), isZero));
}

//===----------------------------------------------------------------------===//
// Constant matchers
//===----------------------------------------------------------------------===//

TEST_F(FoldTest, ConstantMatchersLookAtTheDefiningConstantOp) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Value arg = func.getBody().getArgument(0);
  Value five = ir.constant(5, ir.i32());
  // Gives the third kind of value to try. The argument has no defining op at all, while this one
  // has a defining op that is not a constant, even though one of its operands is.
  Value sum = AddOp::create(ir.builder, ir.unknownLoc, arg, five);

  EXPECT_TRUE(matchPattern(five, m_Constant()));
  EXPECT_FALSE(matchPattern(arg, m_Constant())) << "a block argument is never a constant";
  EXPECT_FALSE(matchPattern(sum, m_Constant()));

  IntegerAttr bound;
  EXPECT_TRUE(matchPattern(five, m_Constant(&bound)));
  EXPECT_EQ(bound, IntegerAttr::get(ir.i32(), 5));
  // The type of the bound pointer is part of the pattern. An integer constant does not match a
  // FloatAttr pointer, and the failed match leaves the variable null.
  FloatAttr wrongKind;
  EXPECT_FALSE(matchPattern(five, m_Constant(&wrongKind)));
  EXPECT_FALSE(wrongKind);

  APInt value;
  EXPECT_TRUE(matchPattern(five, m_ConstantInt(&value)));
  EXPECT_EQ(value.getZExtValue(), 5u);
  EXPECT_FALSE(matchPattern(sum, m_ConstantInt(&value)));
}

TEST_F(FoldTest, IntegerMatchersAcceptScalarsAndSplatsOfIntegerHolders) {
  ir.makeFunc("f", {});
  struct Case {
    const char *what;
    Type type;
    Attribute value;
    bool isInt, isZero, isOne, isAllOnes;
  };
  IntegerType i128 = b.getIntegerType(128);
  // This is 2^64 + 1, whose low 64 bits equal 1. A matcher that read only the low word would
  // wrongly take it for one.
  APInt wide = APInt::getOneBitSet(128, 64) + APInt(128, 1);
  // The flags give the expected answers of m_ConstantInt, m_Zero, m_One and m_AllOnes in that
  // order. The last row pairs an f32 result type with an i32 zero: the attribute alone would
  // match, so the refusal shows that the op's type counts as well.
  std::vector<Case> cases = {
      {"zero", ir.i32(), i32(0), true, true, false, false},
      {"one", ir.i32(), i32(1), true, false, true, false},
      {"all ones", b.getI8Type(), i8(-1), true, false, false, true},
      {"high bits count: 2^64 + 1 is not one", i128, IntegerAttr::get(i128, wide), true, false, false, false},
      {"splat of zeros", v2i32(), splat(0), true, true, false, false},
      {"splat of ones", v2i32(), splat(1), true, false, true, false},
      {"a vector that is not a splat", v2i32(), vec({0, 1}), false, false, false, false},
      {"index", b.getIndexType(), b.getIndexAttr(1), true, false, true, false},
      {"a float", b.getF32Type(), b.getF32FloatAttr(0), false, false, false, false},
      {"an integer held by a float-typed op", b.getF32Type(), i32(0), false, false, false, false},
  };
  for (const Case &c : cases) {
    Value v = ConstantOp::create(ir.builder, ir.unknownLoc, c.type, c.value)->getResult(0);
    // Declared inside the loop so that no row starts with an integer bound by the row before.
    APInt bound;
    EXPECT_EQ(matchPattern(v, m_ConstantInt(&bound)), c.isInt) << c.what;
    EXPECT_EQ(matchPattern(v, m_Zero()), c.isZero) << c.what;
    EXPECT_EQ(matchPattern(v, m_One()), c.isOne) << c.what;
    EXPECT_EQ(matchPattern(v, m_AllOnes()), c.isAllOnes) << c.what;
  }
  // The attribute forms need no op.
  EXPECT_TRUE(matchPattern(Attribute(splat(0)), m_Zero()));
  EXPECT_FALSE(matchPattern(Attribute(i32(2)), m_One()));
}

//===----------------------------------------------------------------------===//
// The fold glue
//===----------------------------------------------------------------------===//

// The operand constants of `op`, as the folder computes them.
std::vector<Attribute> operandConstants(Operation *op) {
  // The list gets one entry per operand, in operand order, with null for an operand that is not
  // constant. Skipping such operands would shift the later constants to the wrong positions.
  std::vector<Attribute> constants;
  for (Value operand : op->getOperands()) {
    Attribute value;
    constants.push_back(matchPattern(operand, m_Constant(&value)) ? value : Attribute());
  }
  return constants;
}

TEST_F(FoldTest, FoldGlueGivesTheHookAnswerOrMovesCommutativeConstantsLast) {
  FuncOp func = ir.makeFunc("f", {ir.i32(), ir.i32()});
  Value x = func.getBody().getArgument(0), y = func.getBody().getArgument(1);
  Value zero = ir.constant(0, ir.i32()), one = ir.constant(1, ir.i32()), two = ir.constant(2, ir.i32());

  // A fold to an operand.
  Operation *addZero = AddOp::create(ir.builder, ir.unknownLoc, x, zero);
  tarn::SmallVector<OpFoldResult, 1> results;
  // Success has two forms. A filled results list names the replacement, here the value x for x +
  // 0; an empty one means the op itself was changed. The size is asserted before results[0] is
  // read, since indexing an empty list is invalid.
  ASSERT_TRUE(tarn::succeeded(foldOperation(addZero, operandConstants(addZero), results)));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].dyn_cast<Value>(), x);

  // The hook answers nothing for a constant on the left; the commutative
  // fold moves it right, in place.
  Operation *oneAdd = AddOp::create(ir.builder, ir.unknownLoc, one, x);
  // Cleared so that the emptiness check after the call speaks of this fold and not of the x left
  // by the previous one.
  results.clear();
  ASSERT_TRUE(tarn::succeeded(foldOperation(oneAdd, operandConstants(oneAdd), results)));
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(oneAdd->getOperand(0), x);
  EXPECT_EQ(oneAdd->getOperand(1), one);
  results.clear();
  // The constants are computed again because the swap changed the operands: the list was {1, null}
  // and is now {null, 1}. Failure at this point matters to a caller that folds until nothing
  // changes, as a repeated success would keep it looping.
  EXPECT_TRUE(tarn::failed(foldOperation(oneAdd, operandConstants(oneAdd), results))) << "nothing left to move";

  // Constants keep their order among themselves, as do the others.
  Operation *sum = SumOp::create(ir.builder, ir.unknownLoc, {two, x, one, y});
  results.clear();
  ASSERT_TRUE(tarn::succeeded(foldOperation(sum, operandConstants(sum), results)));
  std::vector<Value> operands(sum->getOperands().begin(), sum->getOperands().end());
  EXPECT_EQ(operands, (std::vector<Value>{x, y, two, one}));

  // No hook and no commutativity: nothing.
  Operation *doubled = DoubleOp::create(ir.builder, ir.unknownLoc, one);
  results.clear();
  EXPECT_TRUE(tarn::failed(foldOperation(doubled, operandConstants(doubled), results)));
}

// Operation::fold does what the glue does, and collects the operand
// constants itself when none are given.
TEST_F(FoldTest, OperationFoldCollectsTheOperandConstantsAndFoldsAsTheGlueDoes) {
  FuncOp func = ir.makeFunc("f", {ir.i32(), ir.i32()});
  Value x = func.getBody().getArgument(0), y = func.getBody().getArgument(1);
  Value one = ir.constant(1, ir.i32()), two = ir.constant(2, ir.i32());
  Value poisoned = ub::PoisonOp::create(ir.builder, ir.unknownLoc, ir.i32());

  Operation *sum = SumOp::create(ir.builder, ir.unknownLoc, {two, x, poisoned, y});
  tarn::SmallVector<Attribute, 4> constants;
  // A leftover entry put in on purpose. If the function appended instead of refilling, the list
  // would hold five entries and the comparison below would fail.
  constants.push_back(i32(5));
  getOperandConstants(sum, constants);
  EXPECT_EQ(std::vector<Attribute>(constants.begin(), constants.end()),
            (std::vector<Attribute>{i32(2), Attribute(), poison(), Attribute()}))
      << "the list is refilled, with null where no constant defines the operand";
  EXPECT_EQ(getConstantValue(one.getDefiningOp()), Attribute(i32(1)));
  EXPECT_EQ(getConstantValue(sum), Attribute()) << "not ConstantLike";

  // The hook first: x + 0 folds to x.
  Operation *addZero = AddOp::create(ir.builder, ir.unknownLoc, x, ir.constant(0, ir.i32()));
  tarn::SmallVector<OpFoldResult, 1> results;
  ASSERT_TRUE(tarn::succeeded(addZero->fold(results)));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].dyn_cast<Value>(), x);

  // 1 + 2 folds to 3 with the constants collected; given none, the hook
  // has nothing to compute and nothing moves.
  Operation *onePlusTwo = AddOp::create(ir.builder, ir.unknownLoc, one, two);
  results.clear();
  ASSERT_TRUE(tarn::succeeded(onePlusTwo->fold(results)));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].dyn_cast<Attribute>(), Attribute(i32(3)));
  results.clear();
  // A list given by the caller is taken as it stands. Both operands are defined by constant ops,
  // yet two nulls make the fold treat them as unknown, so 1 + 2 is not computed.
  Attribute unknown[] = {Attribute(), Attribute()};
  EXPECT_TRUE(tarn::failed(onePlusTwo->fold(unknown, results)));
  EXPECT_TRUE(results.empty());

  // Then the commutative fold, in place.
  Operation *oneAdd = AddOp::create(ir.builder, ir.unknownLoc, one, x);
  results.clear();
  ASSERT_TRUE(tarn::succeeded(oneAdd->fold(results)));
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(oneAdd->getOperand(0), x);
  EXPECT_EQ(oneAdd->getOperand(1), one);
  EXPECT_TRUE(tarn::failed(oneAdd->fold(results))) << "nothing left to move";

  // A constant op folds to its value.
  results.clear();
  ASSERT_TRUE(tarn::succeeded(one.getDefiningOp()->fold(results)));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].dyn_cast<Attribute>(), Attribute(i32(1)));
}

TEST_F(FoldTest, ConstantLikeOpsFoldToTheirValue) {
  ir.makeFunc("f", {});
  // Poison comes from an op of another dialect, yet m_Constant matches it and binds its
  // PoisonAttr. That is how a poison operand reaches the folding rules as an ordinary constant.
  Operation *poisonOp = ub::PoisonOp::create(ir.builder, ir.unknownLoc, ir.i32());
  Attribute value;
  EXPECT_TRUE(matchPattern(poisonOp, m_Constant(&value)));
  EXPECT_TRUE(tarn::isa<ub::PoisonAttr>(value));
  Operation *constant = ir.constant(9, ir.i32()).getDefiningOp();
  tarn::SmallVector<OpFoldResult, 1> results;
  // A constant op has no operands, so the empty list is the complete list of operand constants.
  ASSERT_TRUE(tarn::succeeded(foldOperation(constant, {}, results)));
  EXPECT_EQ(results[0].dyn_cast<Attribute>(), Attribute(i32(9)));
}

//===----------------------------------------------------------------------===//
// OperationFolder
//===----------------------------------------------------------------------===//

// Counts what the folder tells its listener.
struct CountingListener : public RewriterBase::Listener {
  void notifyOperationInserted(Operation *, Block *, Block::iterator) override { ++inserted; }
  void notifyOperationErased(Operation *) override { ++erased; }
  void notifyOperationModified(Operation *) override { ++modified; }
  // Running totals that nothing resets. A test interested in a single step has to save the count
  // beforehand and compare the difference.
  int inserted = 0, erased = 0, modified = 0;
};

TEST_F(FoldTest, FolderMaterializesUniqueConstantsAtTheEntryBlockStart) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Block &body = func.getBody();
  Value x = body.getArgument(0);
  Value two = ir.constant(2, ir.i32());
  Value three = ir.constant(3, ir.i32());
  // Stands between the constants and the sums so that the position of a new constant shows: one
  // created next to a sum would come after this print.
  PrintOp::create(ir.builder, ir.unknownLoc, x);
  Operation *sum = AddOp::create(ir.builder, ir.unknownLoc, two, three);
  Operation *sameSum = AddOp::create(ir.builder, ir.unknownLoc, three, two);
  PrintOp::create(ir.builder, ir.unknownLoc, {sum->getResult(0), sameSum->getResult(0)});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});

  CountingListener listener;
  OperationFolder folder(ctx, &listener);
  // Filing the constants reports failure because nothing was folded, so a failed result does not
  // mean that the folder ignored the op.
  EXPECT_TRUE(tarn::failed(folder.tryToFold(two.getDefiningOp()))) << "a constant is filed, not folded";
  EXPECT_TRUE(tarn::failed(folder.tryToFold(three.getDefiningOp())));
  EXPECT_TRUE(folder.isKnownConstant(two.getDefiningOp()));
  // After this success the op has been erased, and so has sameSum after the next line. Both
  // pointers dangle from then on, which is why the checks below go through the block.
  EXPECT_TRUE(tarn::succeeded(folder.tryToFold(sum)));
  EXPECT_TRUE(tarn::succeeded(folder.tryToFold(sameSum)));
  EXPECT_EQ(listener.inserted, 1) << "one new constant for both sums";
  EXPECT_EQ(listener.erased, 2);

  // Both sums are gone. The new 5 stands third, behind the filed 2 and 3 and ahead of the first
  // print, so it precedes its uses.
  EXPECT_EQ(RewriteTestIR::opNames(body),
            (std::vector<std::string>{"rwtest.constant", "rwtest.constant", "rwtest.constant", "rwtest.print",
                                      "rwtest.print", "rwtest.return"}));
  Operation *five = body.front().getNextNode()->getNextNode();
  EXPECT_EQ(tarn::cast<ConstantOp>(five).getValue(), Attribute(i32(5)));
  // The block ends with the return, so the op before it is the second print, the one that used
  // both sums.
  Operation *printer = body.back().getPrevNode();
  EXPECT_EQ(printer->getOperand(0), five->getResult(0));
  EXPECT_EQ(printer->getOperand(1), five->getResult(0));
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));
}

TEST_F(FoldTest, FolderHoistsAndDeduplicatesConstantsMetInNestedRegions) {
  FuncOp func = ir.makeFunc("f", {});
  Block &body = func.getBody();
  Value seven = ir.constant(7, ir.i32());
  RegionOp region = RegionOp::create(ir.builder, ir.unknownLoc);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  // The function's return is created before this move, because the builder inserts at its current
  // point. From here on, new ops go into the nested region.
  ir.builder.setInsertionPointToEnd(&region.getBody());
  Value innerSeven = ir.constant(7, ir.i32());
  Value innerEight = ir.constant(8, ir.i32());
  PrintOp::create(ir.builder, ir.unknownLoc, {innerSeven, innerEight});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});

  OperationFolder folder(ctx);
  // The result tells whether the op was replaced by a constant already filed. True means that the
  // op is gone and its value must not be used again; false means that it was kept, though possibly
  // moved.
  EXPECT_FALSE(folder.insertKnownConstant(seven.getDefiningOp()));
  EXPECT_TRUE(folder.insertKnownConstant(innerSeven.getDefiningOp())) << "a duplicate is replaced";
  EXPECT_FALSE(folder.insertKnownConstant(innerEight.getDefiningOp()));

  // 8 moved up to the function's entry, after 7; the region kept its print.
  EXPECT_EQ(RewriteTestIR::opNames(body), (std::vector<std::string>{"rwtest.constant", "rwtest.constant",
                                                                     "rwtest.region", "rwtest.return"}));
  EXPECT_EQ(RewriteTestIR::opNames(region.getBody()), (std::vector<std::string>{"rwtest.print", "rwtest.return"}));
  Operation *printer = &region.getBody().front();
  EXPECT_EQ(printer->getOperand(0), seven);
  // The 8 was moved, not recreated, so the value taken before the call is still valid and still
  // the print's operand.
  EXPECT_EQ(printer->getOperand(1), innerEight);
  EXPECT_EQ(innerEight.getDefiningOp()->getBlock(), &body);
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));
}

TEST_F(FoldTest, FolderDropsAFoldTheDialectCannotMaterialize) {
  FuncOp func = ir.makeFunc("f", {});
  Block &body = func.getBody();
  Type index = b.getIndexType();
  // The index constants are built directly, without asking the dialect. Adding them gives an index
  // 3 that the folder would need the dialect to materialize, and that request is refused.
  Value one = ir.constant(1, index), two = ir.constant(2, index);
  Operation *sum = AddOp::create(ir.builder, ir.unknownLoc, one, two);
  PrintOp::create(ir.builder, ir.unknownLoc, sum->getResult(0));
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  std::vector<std::string> before = RewriteTestIR::opNames(body);

  CountingListener listener;
  OperationFolder folder(ctx, &listener);
  EXPECT_TRUE(tarn::failed(folder.tryToFold(sum)));
  EXPECT_EQ(RewriteTestIR::opNames(body), before);
  EXPECT_EQ(sum->getOperand(0), one);
  // The counters only go up from zero, so a zero sum means that each one is zero. A failed fold
  // must not report any change to the listener.
  EXPECT_EQ(listener.inserted + listener.erased + listener.modified, 0);
}

TEST_F(FoldTest, FolderMaterializesPoisonThroughTheDialect) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Block &body = func.getBody();
  Value poisonValue = ub::PoisonOp::create(ir.builder, ir.unknownLoc, ir.i32())->getResult(0);
  // The add belongs to rwtest but folds to a poison attribute of the ub dialect, so its
  // replacement has to be a ub poison op and not an rwtest constant.
  Operation *sum = AddOp::create(ir.builder, ir.unknownLoc, body.getArgument(0), poisonValue);
  PrintOp::create(ir.builder, ir.unknownLoc, sum->getResult(0));
  ReturnOp::create(ir.builder, ir.unknownLoc, {});

  OperationFolder folder(ctx);
  ASSERT_TRUE(tarn::succeeded(folder.tryToFold(sum)));
  Operation *printer = body.back().getPrevNode();
  // The typed lookup gives null when another kind of op defines the operand, hence the assertion
  // before made is used.
  auto made = printer->getOperand(0).getDefiningOp<ub::PoisonOp>();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getBlock(), &body);
  // Only the sum was passed to the folder, so the poison op already in the block was never filed.
  // A new one is therefore created ahead of it instead of the old one being reused.
  EXPECT_EQ(&body.front(), made.getOperation()) << "new constants go to the entry block's start";
}

TEST_F(FoldTest, FolderReplacesAValueFoldAndReportsAFoldInPlace) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Block &body = func.getBody();
  Value x = body.getArgument(0);
  Operation *inner = NegOp::create(ir.builder, ir.unknownLoc, x);
  Operation *outer = NegOp::create(ir.builder, ir.unknownLoc, inner->getResult(0));
  Operation *narrow = CastOp::create(ir.builder, ir.unknownLoc, b.getI8Type(), x);
  Operation *wide = CastOp::create(ir.builder, ir.unknownLoc, b.getI16Type(), narrow->getResult(0));
  PrintOp::create(ir.builder, ir.unknownLoc, {outer->getResult(0), wide->getResult(0)});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});

  CountingListener listener;
  OperationFolder folder(ctx, &listener);
  // Starts as true so that finding false afterwards proves that the folder wrote the flag.
  bool inPlace = true;
  ASSERT_TRUE(tarn::succeeded(folder.tryToFold(outer, &inPlace)));
  EXPECT_FALSE(inPlace);
  Operation *printer = body.back().getPrevNode();
  EXPECT_EQ(printer->getOperand(0), x) << "neg(neg(x)) is x";
  // Only the outer negation was erased. The inner one stays in the block although the print no
  // longer uses it.
  EXPECT_EQ(listener.erased, 1);

  // Replacing the outer negation changed the print's operand and may already have counted as a
  // modification, so the next check measures from here.
  int modifiedBefore = listener.modified;
  ASSERT_TRUE(tarn::succeeded(folder.tryToFold(wide, &inPlace)));
  EXPECT_TRUE(inPlace);
  EXPECT_EQ(wide->getOperand(0), x) << "the cast now casts x directly";
  // The narrow cast has lost its only user but is not erased: the folder leaves dead operands
  // behind, and narrow remains a valid pointer.
  EXPECT_TRUE(narrow->use_empty());
  EXPECT_EQ(listener.modified, modifiedBefore + 1) << "a fold in place is reported as a modification";
  EXPECT_EQ(listener.erased, 1) << "nothing erased by a fold in place";
}

TEST_F(FoldTest, FolderGivesOneConstantPerDialectValueAndType) {
  FuncOp func = ir.makeFunc("f", {});
  // The block holds nothing but the return, so each constant found at the end was made by the
  // folder.
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  Block &body = func.getBody();
  Dialect *dialect = ctx->getLoadedDialect("rwtest");
  OperationFolder folder(ctx);
  Value a = folder.getOrCreateConstant(&body, dialect, i32(4), ir.i32(), ir.unknownLoc);
  Value again = folder.getOrCreateConstant(&body, dialect, i32(4), ir.i32(), ir.unknownLoc);
  Value other = folder.getOrCreateConstant(&body, dialect, i8(4), b.getI8Type(), ir.unknownLoc);
  // Asserted before the comparisons because two null values would compare equal and prove nothing.
  ASSERT_TRUE(a && other);
  EXPECT_EQ(a, again);
  // Both hold the number 4, but one is i32 and the other i8, so they need separate ops.
  EXPECT_NE(a, other);
  EXPECT_FALSE(folder.getOrCreateConstant(&body, dialect, b.getIndexAttr(4), b.getIndexType(), ir.unknownLoc));
  // Four requests left two constants: the repeated i32 request reused the first op, and the
  // refused index request left nothing in the block.
  EXPECT_EQ(RewriteTestIR::opNames(body),
            (std::vector<std::string>{"rwtest.constant", "rwtest.constant", "rwtest.return"}));
}

} // namespace
