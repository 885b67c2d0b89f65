// Folding and canonicalization through the API: what the fold hooks answer
// (nothing, a value, the operation's own result, an attribute), the pattern
// sets that the canonicalization hooks and the clamp population fill, and
// the match-failure reasons and fused locations of the generated-style
// patterns (negated comparisons, clamps).
#include "ConstraintTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVArithmeticOps.h.inc"
#include "spirv/SPIRVCastAndCompositeOps.h.inc"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVGLCanonicalization.h"
#include "spirv/SPIRVLogicalOps.h.inc"
#include "spirv/SPIRVMemoryOps.h.inc"
#include "spirv/SPIRVStructuredControlFlowOps.h.inc"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/PatternMatch.h"
#include "vexo/Transforms/Canonicalize.h"
#include "vexo/Transforms/FoldUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Drives fold hooks, single rewrite patterns and the greedy driver directly on small parsed IR, so
// that each layer is checked apart from the others. The fold tests look operations up by name and
// hand each hook an adaptor with the operand constants filled in by hand. The pattern tests either
// flatten a filled set into comparable rows or run one pattern by its index, so the order in which
// a set is filled matters to them. A listener on the rewriter collects the reasons for failed
// matches, and the clamp tests build on the same fixture with the clamp patterns already taken out
// of their set.
class CanonicalizationTest : public ::testing::Test, public IRFixture<> {
protected:
  // The first operation named `name` from `op` on, in the block of `op`.
  static Operation *next(Operation *op, tarn::StringRef name) {
    // The search includes op itself, so finding the second operation of a name means starting from
    // the node after the first. A null op, such as the node after the last one, goes straight to
    // the failure below.
    for (; op; op = op->getNextNode())
      if (op->getName().getStringRef() == name)
        return op;
    // ADD_FAILURE marks the test as failed but does not leave it, so the caller carries on with
    // the null that follows.
    ADD_FAILURE() << "no " << name.str();
    return nullptr;
  }

  IntegerAttr i32(int64_t value) { return IntegerAttr::get(IntegerType::get(getContext(), 32), value); }
};

//===----------------------------------------------------------------------===//
// Fold answers
//===----------------------------------------------------------------------===//

TEST_F(CanonicalizationTest, FoldAnswersNothingAValueTheOwnResultOrAnAttribute) {
  // The two additions mirror each other, with zero on the left and then on the right. The casts go
  // from f32 over vector<2xi16> to i32, each 32 bits wide, so the pair can become a single cast
  // from f32 to i32.
  Operation *first = parse("%x = \"test.value\"() : () -> i32\n"
                           "%zero = spirv.Constant 0 : i32\n"
                           "%0 = spirv.IAdd %zero, %x : i32\n"
                           "%1 = spirv.IAdd %x, %zero : i32\n"
                           "%2 = spirv.ISub %zero, %zero : i32\n"
                           "%f = \"test.value\"() : () -> f32\n"
                           "%3 = spirv.Bitcast %f : f32 to vector<2xi16>\n"
                           "%4 = spirv.Bitcast %3 : vector<2xi16> to i32\n");
  ASSERT_NE(first, nullptr) << joinedErrors();
  Value x = first->getResult(0);
  auto zeroLeft = tarn::cast<IAddOp>(next(first, "spirv.IAdd"));
  auto zeroRight = tarn::cast<IAddOp>(next(zeroLeft->getNextNode(), "spirv.IAdd"));
  auto sub = tarn::cast<ISubOp>(next(first, "spirv.ISub"));
  auto inner = tarn::cast<BitcastOp>(next(first, "spirv.Bitcast"));
  auto outer = tarn::cast<BitcastOp>(next(inner->getNextNode(), "spirv.Bitcast"));

  // 0 on the left of a non-constant: the hook itself answers nothing (the
  // commutative fold of the framework has its turn after it).
  Attribute zeroLeftOperands[] = {i32(0), Attribute()};
  // The adaptor takes one attribute for each operand, in operand order, and a null attribute
  // stands for an operand that is not a constant.
  EXPECT_TRUE(zeroLeft.fold(IAddOp::FoldAdaptor(zeroLeftOperands, zeroLeft)).isNull());

  Attribute zeroRightOperands[] = {Attribute(), i32(0)};
  OpFoldResult value = zeroRight.fold(IAddOp::FoldAdaptor(zeroRightOperands, zeroRight));
  // The kind is asserted before get, which may only be asked for the alternative that the result
  // holds. Here x + 0 is the existing value x, so no constant has to be made.
  ASSERT_TRUE(value.is<Value>());
  EXPECT_EQ(value.get<Value>(), x);

  Attribute subOperands[] = {i32(0), i32(0)};
  // Both operands are known, so 0 - 0 is computed and comes back as an attribute. The hook creates
  // no operation; turning the attribute into a constant is left to whoever called it.
  OpFoldResult zero = sub.fold(ISubOp::FoldAdaptor(subOperands, sub));
  ASSERT_TRUE(zero.is<Attribute>());
  EXPECT_EQ(zero.get<Attribute>(), Attribute(i32(0)));

  // A chain of casts to a third type: the outer cast now reads the first
  // value and answers its own result; the inner one keeps no use.
  Value f = inner->getOperand(0);
  // The operand is no constant, so the adaptor tells the hook nothing and it has to look at the
  // operation that defines the operand. The value f was read from the inner cast before the fold,
  // to compare with afterwards.
  Attribute castOperands[] = {Attribute()};
  OpFoldResult self = outer.fold(BitcastOp::FoldAdaptor(castOperands, outer));
  ASSERT_TRUE(self.is<Value>());
  // An operation that answers its own result has been changed in place: there is nothing to
  // replace, and the change shows only in its operand, which has moved from the inner cast's
  // result to f.
  EXPECT_EQ(self.get<Value>(), outer->getResult(0));
  EXPECT_EQ(outer->getOperand(0), f);
  EXPECT_TRUE(inner->getResult(0).use_empty());
}

TEST_F(CanonicalizationTest, ConstantFoldsGiveAttributesOfTheResultType) {
  Operation *first = parse("%a = spirv.Constant 7 : i32\n"
                           "%b = spirv.Constant 9 : i32\n"
                           "%0 = spirv.ISub %a, %b : i32\n"
                           "%1 = spirv.SLessThan %a, %b : i32\n");
  ASSERT_NE(first, nullptr) << joinedErrors();
  auto sub = tarn::cast<ISubOp>(next(first, "spirv.ISub"));
  auto less = tarn::cast<SLessThanOp>(next(first, "spirv.SLessThan"));
  // One array serves both hooks, since both operations read %a and %b in the same order. The
  // difference 7 - 9 is -2 and stays i32, while 7 < 9 is true.
  Attribute operands[] = {i32(7), i32(9)};
  OpFoldResult difference = sub.fold(ISubOp::FoldAdaptor(operands, sub));
  ASSERT_TRUE(difference.is<Attribute>());
  EXPECT_EQ(difference.get<Attribute>(), Attribute(i32(-2)));
  OpFoldResult truth = less.fold(SLessThanOp::FoldAdaptor(operands, less));
  ASSERT_TRUE(truth.is<Attribute>());
  // The comparison's answer is a one-bit integer, the type of its result and not that of its i32
  // operands; an i32 attribute holding 1 would not do.
  EXPECT_EQ(truth.get<Attribute>(), Attribute(IntegerAttr::get(IntegerType::get(getContext(), 1), 1)));
}

// A splat of cooperative matrices folds, but no constant can hold it: the
// fold is dropped and the addition stays.
TEST_F(CanonicalizationTest, AnAnswerThatCannotBeMaterialisedLeavesTheIR) {
  // The type is spliced into each line of the IR and into the expected attribute, so they cannot
  // drift apart.
  const std::string matrix = "!spirv.coopmatrix<8x16xi32, Subgroup, MatrixA>";
  Operation *first = parse("%a = spirv.Constant dense<2> : " + matrix + "\n" +
                           "%b = spirv.Constant dense<3> : " + matrix + "\n" +
                           "%0 = spirv.IAdd %a, %b : " + matrix + "\n" +
                           "\"test.keep\"(%0) : (" + matrix + ") -> ()\n");
  ASSERT_NE(first, nullptr) << joinedErrors();
  auto add = tarn::cast<IAddOp>(next(first, "spirv.IAdd"));
  Operation *keep = next(first, "test.keep");
  // The operands come from the parsed constants themselves: first is %a and the node after it is
  // %b.
  Attribute operands[] = {tarn::cast<ConstantOp>(first).getValue(),
                          tarn::cast<ConstantOp>(first->getNextNode()).getValue()};
  OpFoldResult sum = add.fold(IAddOp::FoldAdaptor(operands, add));
  ASSERT_TRUE(sum.is<Attribute>());
  // At the level of attributes the fold works: a splat of 2 plus a splat of 3 is a splat of 5. It
  // is only when this has to become an operation that the answer is of no use.
  EXPECT_EQ(sum.get<Attribute>(), attr("dense<5> : " + matrix));

  (void)canonicalize(first->getParentOp());
  // Read again through the operand of keep instead of through add, because the driver may replace
  // or erase operations and an old pointer to one could dangle.
  Operation *kept = keep->getOperand(0).getDefiningOp();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->getName().getStringRef(), "spirv.IAdd");
}

// The op a spec constant operation wraps would fold (to a constant, to an
// operand), but it is part of the op's fixed shape: neither the folder nor
// the greedy driver takes it out of its region, and the IR stays valid. The
// same ops outside fold, and a spec constant operation nobody uses goes as
// a whole.
TEST_F(CanonicalizationTest, TheWrappedOpOfASpecConstantOperationStaysInPlace) {
  // In %x the wrapped extract takes index 1 of [1.0, 2.0], which is 2.0. In %y the wrapped sum is
  // 0 + 0, a constant, and in %z it is %y + 0, which is the operand %y. %unused has no user, and
  // %w repeats the extract of %x outside any wrapper, as the control case.
  Operation *first = parse("spirv.module Logical GLSL450 {\n"
                           "  spirv.func @spec() -> i32 \"None\" {\n"
                           "    %v = spirv.Constant dense<[1.0, 2.0]> : vector<2xf32>\n"
                           "    %zero = spirv.Constant 0 : i32\n"
                           "    %x = spirv.SpecConstantOperation wraps \"spirv.CompositeExtract\"(%v) "
                           "<{indices = [1 : i32]}> : (vector<2xf32>) -> f32\n"
                           "    %y = spirv.SpecConstantOperation wraps \"spirv.IAdd\"(%zero, %zero) "
                           ": (i32, i32) -> i32\n"
                           "    %z = spirv.SpecConstantOperation wraps \"spirv.IAdd\"(%y, %zero) "
                           ": (i32, i32) -> i32\n"
                           "    %unused = spirv.SpecConstantOperation wraps \"spirv.ISub\"(%y, %zero) "
                           ": (i32, i32) -> i32\n"
                           "    %w = spirv.CompositeExtract %v[1 : i32] : vector<2xf32>\n"
                           "    \"spirv.Keep\"(%x, %w) : (f32, f32) -> ()\n"
                           "    spirv.ReturnValue %z : i32\n"
                           "  }\n"
                           "}\n");
  ASSERT_NE(first, nullptr) << joinedErrors();
  ASSERT_TRUE(tarn::succeeded(verify(first))) << joinedErrors();
  std::vector<SpecConstantOperationOp> specs;
  first->walk([&](SpecConstantOperationOp op) { specs.push_back(op); });
  // The four are %x, %y, %z and %unused. Asserted because the loop below would check nothing on an
  // empty list and specs[0] is used after it.
  ASSERT_EQ(specs.size(), 4u);

  // The folder asked directly: each wrapped op would fold, and is refused.
  OperationFolder folder(getContext());
  for (SpecConstantOperationOp spec : specs) {
    Operation *wrapped = &spec.getBody().front().front();
    EXPECT_TRUE(tarn::failed(folder.tryToFold(wrapped))) << wrapped->getName().getStringRef().str();
    // A body holds two operations, the wrapped one in front and the terminator after it. A count
    // of 2 therefore shows that nothing was taken out and that no constant was put in beside it.
    EXPECT_EQ(spec.getBody().front().getOperations().size(), 2u);
  }
  EXPECT_TRUE(tarn::succeeded(verify(first))) << joinedErrors();
  // Nor does it make constants for use inside one.
  EXPECT_FALSE(folder.getOrCreateConstant(&specs[0].getBody().front(), getContext()->getLoadedDialect("spirv"),
                                          i32(7), IntegerType::get(getContext(), 32), UnknownLoc::get(getContext())));

  // Starts as false, so the expectation after the run can hold only if the driver sets it.
  bool changed = false;
  EXPECT_TRUE(tarn::succeeded(canonicalize(first, GreedyRewriteConfig(), &changed)));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(tarn::succeeded(verify(first))) << joinedErrors();
  // The names are gathered by a new walk because the handles in specs are stale by now: the unused
  // operation has been erased. The list follows the order of the text, %x, %y and %z, with no
  // spirv.ISub left.
  std::vector<std::string> wrapped;
  first->walk([&](SpecConstantOperationOp op) {
    EXPECT_EQ(op.getBody().front().getOperations().size(), 2u);
    wrapped.push_back(op.getBody().front().front().getName().getStringRef().str());
  });
  EXPECT_EQ(wrapped, (std::vector<std::string>{"spirv.CompositeExtract", "spirv.IAdd", "spirv.IAdd"}));
  // The extract outside became the constant 2.0.
  Operation *keep = nullptr;
  // A walk is needed here since next looks through a single block only, and this operation is
  // nested in a function inside the module.
  first->walk([&](Operation *op) {
    if (op->getName().getStringRef() == "spirv.Keep")
      keep = op;
  });
  ASSERT_NE(keep, nullptr);
  EXPECT_TRUE(tarn::isa<SpecConstantOperationOp>(keep->getOperand(0).getDefiningOp()));
  // The _or_null form covers a value without a defining operation, such as a block argument: the
  // cast then gives null and the assertion reports it.
  auto folded = tarn::dyn_cast_or_null<ConstantOp>(keep->getOperand(1).getDefiningOp());
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded.getValue(), attr("2.0 : f32"));
}

// Rewriting an op with fixed region contents itself, or one of its
// regions, changes nothing inside it.
TEST_F(CanonicalizationTest, ASpecConstantOperationAsTheScopeKeepsItsWrappedOp) {
  Operation *first = parse("spirv.module Logical GLSL450 {\n"
                           "  spirv.func @spec() -> i32 \"None\" {\n"
                           "    %zero = spirv.Constant 0 : i32\n"
                           "    %y = spirv.SpecConstantOperation wraps \"spirv.IAdd\"(%zero, %zero) "
                           ": (i32, i32) -> i32\n"
                           "    spirv.ReturnValue %y : i32\n"
                           "  }\n"
                           "}\n");
  ASSERT_NE(first, nullptr) << joinedErrors();
  SpecConstantOperationOp spec;
  // Each visit overwrites spec, so the last one would win; the text has just one such operation,
  // and the assertion below catches none.
  first->walk([&](SpecConstantOperationOp op) { spec = op; });
  ASSERT_TRUE(spec);
  RewritePatternSet patterns(getContext());
  populateCanonicalizationPatterns(getContext(), patterns);
  // Freezing takes over the patterns by move, so the set is spent afterwards; the frozen form
  // serves both runs below.
  FrozenRewritePatternSet frozen(std::move(patterns));
  // Starts as true, the opposite of what is expected, so that the check proves the driver wrote
  // false. It is set back to true before the second run for the same reason.
  bool changed = true;
  EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(spec.getOperation(), frozen, GreedyRewriteConfig(), &changed)));
  EXPECT_FALSE(changed);
  changed = true;
  // The first run was given the operation and this one is given its region. They are separate ways
  // into the driver, and the wrapped 0 + 0, which would fold elsewhere, has to survive both.
  EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(spec.getBody(), frozen, GreedyRewriteConfig(), &changed)));
  EXPECT_FALSE(changed);
  EXPECT_EQ(spec.getBody().front().getOperations().size(), 2u);
  EXPECT_TRUE(tarn::succeeded(verify(first))) << joinedErrors();
}

// The greedy driver over structured constructs whose blocks fold: an
// addition of constants, and a constant that the folder files. Whatever op
// or region is the root, the result verifies, and a loop's entry block,
// which holds only its branch, never takes a constant: with the loop as the
// root, what stands right in its blocks does not fold to a constant, and
// what stands in a selection inside it has its constants in the selection's
// header. Each row names the root (the outermost op of that name, or its
// body) and the op that defines the kept value afterwards.
struct ConstructScopeRow {
  std::string name;
  // Spliced into the function after %one and before the return, so the text may use %one and the
  // condition %arg0.
  std::string body;
  std::string root;
  // True hands the root's region 0 to the driver, false the root operation itself.
  bool rootIsRegion;
  std::string kept;
};

TEST_F(CanonicalizationTest, StructuredConstructsAsTheScopeStayValid) {
  // A loop, or a selection, around `inner`, which stands in its second block.
  auto loopAround = [](const std::string &inner) {
    // The entry block holds only the branch to the header, and inner lands in the header. When one
    // construct is put inside another, the labels ^header and ^merge occur at both levels; this
    // works because each region has its own labels.
    return "    spirv.vexo.loop {\n"
           "      spirv.Branch ^header\n"
           "    ^header:\n" +
           inner +
           "      spirv.BranchConditional %arg0, ^continue, ^merge\n"
           "    ^continue:\n"
           "      spirv.Branch ^header\n"
           "    ^merge:\n"
           "      spirv.vexo.merge\n"
           "    }\n";
  };
  auto selectionAround = [](const std::string &inner) {
    // Unlike the loop's entry block, the first block here is the header itself and ends in the
    // conditional branch. It comes before ^then on every path, so a constant placed there can be
    // used by inner.
    return "    spirv.vexo.selection {\n"
           "      spirv.BranchConditional %arg0, ^then, ^merge\n"
           "    ^then:\n" +
           inner +
           "      spirv.Branch ^merge\n"
           "    ^merge:\n"
           "      spirv.vexo.merge\n"
           "    }\n";
  };
  // The sum is 1 + 2, with %one defined outside the construct and %two within it, so the folder
  // meets a constant from each side. The use in test.keep stops the sum from being dropped as dead
  // and gives the test a fixed place to look for it.
  const std::string folds = "      %two = spirv.Constant 2 : i32\n"
                            "      %sum = spirv.IAdd %one, %two : i32\n"
                            "      \"test.keep\"(%sum) : (i32) -> ()\n";
  const std::string loop = loopAround(folds);
  const std::string selection = selectionAround(folds);
  // The kept value is a constant where the scope has a block that may take one, and the addition
  // otherwise. In the row with a loop in a loop, the sum stands two loops deep and still stays an
  // addition, while a selection around the loop, or inside it, is enough to let it fold.
  const std::vector<ConstructScopeRow> rows = {
      {"loop, function root", loop, "spirv.func", false, "spirv.Constant"},
      {"loop, module root", loop, "spirv.module", false, "spirv.Constant"},
      {"loop, loop root", loop, "spirv.vexo.loop", false, "spirv.IAdd"},
      {"loop, loop body root", loop, "spirv.vexo.loop", true, "spirv.IAdd"},
      {"loop in loop, outer loop root", loopAround(loop), "spirv.vexo.loop", false, "spirv.IAdd"},
      {"selection, function root", selection, "spirv.func", false, "spirv.Constant"},
      {"selection, selection root", selection, "spirv.vexo.selection", false, "spirv.Constant"},
      {"selection, selection body root", selection, "spirv.vexo.selection", true, "spirv.Constant"},
      {"loop in selection, selection root", selectionAround(loop), "spirv.vexo.selection", false,
       "spirv.Constant"},
      {"selection in loop, loop root", loopAround(selection), "spirv.vexo.loop", false, "spirv.Constant"},
  };
  // Filled and frozen once, outside the loop over the rows, since the runs only read the patterns.
  RewritePatternSet patterns(getContext());
  populateCanonicalizationPatterns(getContext(), patterns);
  FrozenRewritePatternSet frozen(std::move(patterns));
  for (const ConstructScopeRow &row : rows) {
    SCOPED_TRACE(row.name);
    // The driver changes the IR in place, so each row parses a module of its own and no row sees
    // what another one left behind.
    Operation *module = parse("spirv.module Logical GLSL450 {\n"
                              "  spirv.func @f(%arg0: i1) \"None\" {\n"
                              "    %one = spirv.Constant 1 : i32\n" +
                              row.body +
                              "    spirv.Return\n"
                              "  }\n"
                              "}\n");
    ASSERT_NE(module, nullptr) << joinedErrors();
    ASSERT_TRUE(tarn::succeeded(verify(module))) << joinedErrors();
    Operation *root = nullptr;
    Operation *keep = nullptr;
    // The walk is post-order: the outermost op of the name comes last.
    module->walk([&](Operation *op) {
      if (op->getName().getStringRef() == row.root)
        root = op;
      if (op->getName().getStringRef() == "test.keep")
        keep = op;
    });
    ASSERT_NE(root, nullptr);
    ASSERT_NE(keep, nullptr);
    // What the driver returns is left unchecked on purpose of scope: the verifier and the
    // operation that now defines the kept value decide the row.
    if (row.rootIsRegion)
      (void)applyPatternsGreedily(root->getRegion(0), frozen);
    else
      (void)applyPatternsGreedily(root, frozen);
    EXPECT_TRUE(tarn::succeeded(verify(module))) << joinedErrors();
    // Looked up after the run, through keep, because the addition seen before it may have been
    // replaced.
    Operation *kept = keep->getOperand(0).getDefiningOp();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getName().getStringRef().str(), row.kept);
    // The loops' entry blocks hold their branch alone.
    module->walk([&](LoopOp op) {
      // The entry block exists only if the body has blocks, so this test has to come before
      // getEntryBlock. The walk reaches nested loops as well, so the rule is checked at each
      // level.
      if (!op.getBody().empty()) {
        EXPECT_EQ(op.getEntryBlock()->getOperations().size(), 1u);
      }
    });
  }
}

//===----------------------------------------------------------------------===//
// Pattern sets
//===----------------------------------------------------------------------===//

struct PatternRow {
  std::string debugName;
  // Empty for a pattern that is not tied to one kind of operation.
  std::string root;
  unsigned benefit;
  // The operations that the pattern declares it may create, in the order it declares them; empty
  // when it declares none.
  std::vector<std::string> generated;

  // Compares member by member. The comparison of whole vectors of rows builds on it, so a
  // difference in order or in number counts as a mismatch too.
  bool operator==(const PatternRow &) const = default;
};

// GoogleTest finds this operator through the row's namespace and uses it to print rows that
// differ, instead of their raw bytes. The label check in rowsOf streams a row as well.
std::ostream &operator<<(std::ostream &os, const PatternRow &row) {
  os << row.debugName << " on " << row.root << " benefit " << row.benefit << " makes";
  for (const std::string &name : row.generated)
    os << " " << name;
  return os;
}

// Flattens a set into plain values that can be compared and printed. The rows keep the order of
// the set, on which the tests that pick a pattern by index depend.
std::vector<PatternRow> rowsOf(const RewritePatternSet &patterns) {
  std::vector<PatternRow> rows;
  for (const std::unique_ptr<RewritePattern> &pattern : patterns.getNativePatterns()) {
    PatternRow row{pattern->getDebugName().str(),
                   pattern->getRootKind() ? pattern->getRootKind()->getStringRef().str() : "",
                   pattern->getBenefit().getBenefit(),
                   {}};
    for (OperationName name : pattern->getGeneratedOps())
      row.generated.push_back(name.getStringRef().str());
    // Labels are not part of a row, so a pattern that carries one is reported here and not by the
    // comparison in the caller.
    EXPECT_TRUE(pattern->getDebugLabels().empty()) << row;
    rows.push_back(row);
  }
  return rows;
}

TEST_F(CanonicalizationTest, HooksFillTheirPatternsInOrder) {
  using Hook = void (*)(RewritePatternSet &, VEXOContext *);
  // The expected names are full class names with namespace and template arguments, so renaming a
  // pattern class, or moving it out of its unnamed namespace, changes the row that belongs here.
  const std::string anon = "(anonymous namespace)::";
  struct Case {
    Hook hook;
    std::vector<PatternRow> rows;
  };
  // Order within a case is significant. The four LogicalNot patterns are picked by index in later
  // tests, where 0 is the one that turns a negated IEqual into INotEqual. They are also the only
  // rows here with benefit 2 and with declared operations.
  const Case cases[] = {
      {IAddCarryOp::getCanonicalizationPatterns,
       {{anon + "ArithmeticExtendedBinaryFold<vexo::spirv::IAddCarryOp>", "spirv.IAddCarry", 1, {}}}},
      {ISubBorrowOp::getCanonicalizationPatterns,
       {{anon + "ArithmeticExtendedBinaryFold<vexo::spirv::ISubBorrowOp>", "spirv.ISubBorrow", 1, {}}}},
      {SMulExtendedOp::getCanonicalizationPatterns,
       {{anon + "MulExtendedFold<vexo::spirv::SMulExtendedOp, true>", "spirv.SMulExtended", 1, {}}}},
      {UMulExtendedOp::getCanonicalizationPatterns,
       {{anon + "MulExtendedFold<vexo::spirv::UMulExtendedOp, false>", "spirv.UMulExtended", 1, {}},
        {anon + "UMulExtendedOpXOne", "spirv.UMulExtended", 1, {}}}},
      {UModOp::getCanonicalizationPatterns, {{anon + "UModSimplification", "spirv.UMod", 1, {}}}},
      {AccessChainOp::getCanonicalizationPatterns,
       {{anon + "CombineChainedAccessChain", "spirv.AccessChain", 1, {}}}},
      {LogicalNotOp::getCanonicalizationPatterns,
       {{anon + "ConvertLogicalNotOfIEqual", "spirv.LogicalNot", 2, {"spirv.INotEqual"}},
        {anon + "ConvertLogicalNotOfINotEqual", "spirv.LogicalNot", 2, {"spirv.IEqual"}},
        {anon + "ConvertLogicalNotOfLogicalEqual", "spirv.LogicalNot", 2, {"spirv.LogicalNotEqual"}},
        {anon + "ConvertLogicalNotOfLogicalNotEqual", "spirv.LogicalNot", 2, {"spirv.LogicalEqual"}}}},
      {SelectionOp::getCanonicalizationPatterns,
       {{anon + "ConvertSelectionOpToSelect", "spirv.vexo.selection", 1, {}}}},
  };
  for (const Case &c : cases) {
    // A new set for each hook, so that the rows hold what this hook added and nothing from the
    // case before.
    RewritePatternSet patterns(getContext());
    c.hook(patterns, getContext());
    EXPECT_EQ(rowsOf(patterns), c.rows);
  }
}

//===----------------------------------------------------------------------===//
// Match-failure reasons and fused locations
//===----------------------------------------------------------------------===//

// Records each match-failure reason with its location.
struct ReasonListener : public RewriterBase::Listener {
  explicit ReasonListener(VEXOContext *context) : context(context) {}
  void notifyMatchFailure(Location loc, tarn::function_ref<void(Diagnostic &)> reasonCallback) override {
    // The reason arrives as a callback that writes into a diagnostic. This one is only a container
    // for the text: it is never reported, its own location means nothing, and the location that
    // counts is loc, stored beside the text.
    Diagnostic diag(UnknownLoc::get(context), DiagnosticSeverity::Remark);
    reasonCallback(diag);
    reasons.push_back({loc, diag.str()});
  }
  VEXOContext *context;
  // Grows with each failed match until it is cleared, so a test that reuses the listener has to
  // clear it before the next match.
  std::vector<std::pair<Location, std::string>> reasons;
};

// A plain builder listener: reasons never reach it.
struct PlainListener : public OpBuilder::Listener {};

TEST_F(CanonicalizationTest, NegatedComparisonPatternsReportWhyTheyDoNotMatch) {
  // The two negations fail in different ways: %0 negates an argument, which no operation defines,
  // and %1 negates %0, whose defining operation is not a comparison.
  Operation *module = parse("spirv.module Logical GLSL450 {\n"
                            "  spirv.func @f(%p: i1) -> i1 \"None\" {\n"
                            "    %0 = spirv.LogicalNot %p : i1\n"
                            "    %1 = spirv.LogicalNot %0 : i1\n"
                            "    spirv.ReturnValue %1 : i1\n"
                            "  }\n"
                            "}");
  ASSERT_NE(module, nullptr) << joinedErrors();
  Operation *ofArgument = find(module, "spirv.LogicalNot");
  Operation *ofNot = next(ofArgument->getNextNode(), "spirv.LogicalNot");
  RewritePatternSet patterns(getContext());
  LogicalNotOp::getCanonicalizationPatterns(patterns, getContext());
  // Indexed together with the patterns, so it has to keep the order in which the hook adds them
  // and needs an entry for each of the four.
  const char *kinds[] = {"IEqualOp", "INotEqualOp", "LogicalEqualOp", "LogicalNotEqualOp"};

  ReasonListener listener(getContext());
  IRRewriter rewriter(getContext(), &listener);
  for (size_t i = 0; i != patterns.size(); ++i) {
    const RewritePattern &pattern = *patterns.getNativePatterns()[i];
    listener.reasons.clear();
    // Outside a driver the insertion point has to be set by hand before each call, as a rewrite
    // would create its operations there.
    rewriter.setInsertionPoint(ofArgument);
    EXPECT_TRUE(tarn::failed(pattern.matchAndRewrite(ofArgument, rewriter)));
    // Asserted, because the lines below read reasons[0]. A count of one also shows that matching
    // stops at the first failure.
    ASSERT_EQ(listener.reasons.size(), 1u);
    EXPECT_EQ(listener.reasons[0].first, ofArgument->getLoc());
    EXPECT_EQ(listener.reasons[0].second, "There's no operation that defines operand 0 of castedOp0");

    listener.reasons.clear();
    rewriter.setInsertionPoint(ofNot);
    EXPECT_TRUE(tarn::failed(pattern.matchAndRewrite(ofNot, rewriter)));
    ASSERT_EQ(listener.reasons.size(), 1u);
    // Reported at the operation that defines the operand.
    EXPECT_EQ(listener.reasons[0].first, ofArgument->getLoc());
    // For i = 0 the whole text is "castedOp1 is not ::vexo::spirv::IEqualOp type", so each pattern
    // has to name the comparison it looks for.
    EXPECT_EQ(listener.reasons[0].second, std::string("castedOp1 is not ::vexo::spirv::") + kinds[i] + " type");
  }

  // Without a rewrite listener nothing is reported, and the match still fails.
  PlainListener plain;
  IRRewriter quiet(getContext(), &plain);
  quiet.setInsertionPoint(ofNot);
  EXPECT_TRUE(tarn::failed(patterns.getNativePatterns()[0]->matchAndRewrite(ofNot, quiet)));
  // The operand still comes from the first negation, which shows that the failed match left the IR
  // alone.
  EXPECT_EQ(ofNot->getOperand(0).getDefiningOp(), ofArgument);
}

TEST_F(CanonicalizationTest, NegatedComparisonFusesTheNegationsLocationFirst) {
  Operation *first = parse("%a = \"test.value\"() : () -> i32\n"
                           "%b = \"test.value\"() : () -> i32\n"
                           "%0 = spirv.IEqual %a, %b : i32\n"
                           "%1 = spirv.LogicalNot %0 : i1\n"
                           "\"test.keep\"(%1) : (i1) -> ()\n");
  ASSERT_NE(first, nullptr) << joinedErrors();
  Operation *equal = next(first, "spirv.IEqual");
  Operation *negation = next(first, "spirv.LogicalNot");
  Operation *keep = next(first, "test.keep");
  // Copied before the rewrite, since the negation is replaced by it and cannot be asked for its
  // location afterwards.
  Location equalLoc = equal->getLoc(), negationLoc = negation->getLoc();
  RewritePatternSet patterns(getContext());
  LogicalNotOp::getCanonicalizationPatterns(patterns, getContext());

  IRRewriter rewriter(getContext());
  rewriter.setInsertionPoint(negation);
  // Pattern 0 is the one for a negated IEqual, so not (a == b) should become a != b.
  ASSERT_TRUE(tarn::succeeded(patterns.getNativePatterns()[0]->matchAndRewrite(negation, rewriter)));
  // The new operation is reached through its user: keep read the negation's result before and
  // reads the replacement now.
  Operation *created = keep->getOperand(0).getDefiningOp();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->getName().getStringRef(), "spirv.INotEqual");
  auto fused = tarn::dyn_cast<FusedLoc>(created->getLoc());
  ASSERT_TRUE(fused);
  std::vector<Location> locations(fused.getLocations().begin(), fused.getLocations().end());
  // Vectors are compared element by element, so the order of the fused locations is checked along
  // with their presence.
  EXPECT_EQ(locations, (std::vector<Location>{negationLoc, equalLoc}));
  // The comparison stays for the driver to remove once unused.
  EXPECT_EQ(created->getOperand(0), equal->getOperand(0));
  EXPECT_EQ(created->getOperand(1), equal->getOperand(1));
}

//===----------------------------------------------------------------------===//
// Clamp patterns
//===----------------------------------------------------------------------===//

TEST_F(CanonicalizationTest, ClampPopulationAppendsTwelvePatternsShape1First) {
  RewritePatternSet patterns(getContext());
  populateSPIRVGLCanonicalizationPatterns(patterns);
  std::vector<PatternRow> expected;
  // Each comparison with the clamp it leads to: ordered float comparisons to FClamp, signed ones
  // to SClamp and unsigned ones to UClamp.
  const std::pair<const char *, const char *> rows[] = {
      {"FOrdLessThanOp", "spirv.GL.FClamp"}, {"FOrdLessThanEqualOp", "spirv.GL.FClamp"},
      {"SLessThanOp", "spirv.GL.SClamp"},    {"SLessThanEqualOp", "spirv.GL.SClamp"},
      {"ULessThanOp", "spirv.GL.UClamp"},    {"ULessThanEqualOp", "spirv.GL.UClamp"},
  };
  // The shape is the outer loop, so two shapes of six comparisons give twelve rows, with shape 1
  // at 0 to 5 and shape 2 at 6 to 11. ULessThanEqualOp, the sixth comparison, is thus 5 in shape 1
  // and 11 in shape 2.
  for (const char *shape : {"1", "2"})
    for (auto [compare, clamp] : rows)
      expected.push_back({std::string("(anonymous namespace)::ConvertComparisonIntoClamp") + shape + "_SPIRV_" +
                              compare,
                          "spirv.Select",
                          4,
                          {clamp}});
  EXPECT_EQ(rowsOf(patterns), expected);
}

// Keeps the clamp patterns ready by index and offers a function to match them in, with one helper
// that runs a single pattern and returns its complaints.
class ClampPatternTest : public CanonicalizationTest {
protected:
  // The twelve clamp patterns, in the order of the population.
  void SetUp() override {
    RewritePatternSet all(getContext());
    populateSPIRVGLCanonicalizationPatterns(all);
    // The loop variable is a reference, so that ownership can be moved out of the set. The
    // patterns then outlive the local set, which is left with empty pointers.
    for (std::unique_ptr<RewritePattern> &pattern : all.getNativePatterns())
      patterns.push_back(std::move(pattern));
  }

  // A module of one function @f(%x, %lo, %hi: f32, %c: i1) with `body`.
  Operation *function(const std::string &body) {
    // The body has to bring its own terminator, since only the closing braces are added after it.
    Operation *module = parse("spirv.module Logical GLSL450 {\n"
                              "  spirv.func @f(%x: f32, %lo: f32, %hi: f32, %c: i1) -> f32 \"None\" {\n" +
                              body + "  }\n}");
    // ASSERT_NE returns without a value and so cannot be used in a function that returns one. The
    // null is passed on, and the callers assert on it.
    EXPECT_NE(module, nullptr) << joinedErrors();
    return module;
  }

  // The reasons that clamp pattern `index` gives for not matching `op`.
  std::vector<std::pair<Location, std::string>> reasonsOf(size_t index, Operation *op) {
    ReasonListener listener(getContext());
    IRRewriter rewriter(getContext(), &listener);
    rewriter.setInsertionPoint(op);
    EXPECT_TRUE(tarn::failed(patterns[index]->matchAndRewrite(op, rewriter)));
    // Returned as a copy, because the listener ends with this call.
    return listener.reasons;
  }

  std::vector<std::unique_ptr<RewritePattern>> patterns;
};

// Shape 1 of FOrdLessThan is pattern 0; shape 2 of it is pattern 6.
TEST_F(ClampPatternTest, EachFailedStepGivesItsReasonAtItsOperation) {
  // One function holds several near misses. %3 is a clamp of shape 1 whose inner comparison is of
  // another kind, %4 selects on an argument, %6 has an argument where shape 2 wants the inner
  // select, and %7 has a select there whose condition is again an argument.
  Operation *module = function("    %0 = spirv.FOrdLessThanEqual %lo, %x : f32\n"
                               "    %1 = spirv.Select %0, %x, %lo : i1, f32\n"
                               "    %2 = spirv.FOrdLessThan %1, %hi : f32\n"
                               "    %3 = spirv.Select %2, %1, %hi : i1, f32\n"
                               "    %4 = spirv.Select %c, %3, %hi : i1, f32\n"
                               "    %5 = spirv.FOrdLessThan %hi, %x : f32\n"
                               "    %6 = spirv.Select %5, %hi, %x : i1, f32\n"
                               "    %7 = spirv.Select %5, %hi, %4 : i1, f32\n"
                               "    spirv.ReturnValue %7 : f32\n");
  ASSERT_NE(module, nullptr);
  Operation *mixed = find(module, "spirv.FOrdLessThanEqual");
  // The names follow the text line by line: %0 is mixed, %1 inner, %2 outerCompare, %3 shape1Root,
  // %4 argumentRoot, %5 shape2Compare, %6 shape2NoInner and %7 shape2Root. A line added in the
  // middle of the text would shift all names after it.
  Operation *inner = mixed->getNextNode(), *outerCompare = inner->getNextNode();
  Operation *shape1Root = outerCompare->getNextNode(), *argumentRoot = shape1Root->getNextNode();
  Operation *shape2Compare = argumentRoot->getNextNode();
  Operation *shape2NoInner = shape2Compare->getNextNode(), *shape2Root = shape2NoInner->getNextNode();
  using Reasons = std::vector<std::pair<Location, std::string>>;

  // The outer comparison fits pattern 0, so matching gets as far as the inner one, which is
  // FOrdLessThanEqual. A clamp needs the same kind of comparison in both places.
  EXPECT_EQ(reasonsOf(0, shape1Root),
            (Reasons{{mixed->getLoc(), "castedOp3 is not ::vexo::spirv::FOrdLessThanOp type"}}));
  // Pattern 1 looks for FOrdLessThanEqual and stops at the outer comparison, although the inner
  // one would have suited it.
  EXPECT_EQ(reasonsOf(1, shape1Root),
            (Reasons{{outerCompare->getLoc(), "castedOp1 is not ::vexo::spirv::FOrdLessThanEqualOp type"}}));
  EXPECT_EQ(reasonsOf(0, argumentRoot),
            (Reasons{{argumentRoot->getLoc(), "There's no operation that defines operand 0 of castedOp0"}}));
  // Shape 1 reads the outer comparison's first operand, an argument here.
  EXPECT_EQ(reasonsOf(0, shape2Root),
            (Reasons{{shape2Compare->getLoc(), "There's no operation that defines operand 0 of castedOp1"}}));
  // Shape 2: the root's false value is an argument, then a select whose
  // condition is an argument.
  EXPECT_EQ(reasonsOf(6, shape2NoInner),
            (Reasons{{shape2NoInner->getLoc(), "There's no operation that defines operand 2 of castedOp0"}}));
  EXPECT_EQ(reasonsOf(6, shape2Root),
            (Reasons{{argumentRoot->getLoc(), "There's no operation that defines operand 0 of castedOp1"}}));
  // Pattern 11 is shape 2 of ULessThanEqual. The select in the root's false value would fail it
  // too, but only the comparison is reported, so the root's condition is examined first.
  EXPECT_EQ(reasonsOf(11, shape2Root),
            (Reasons{{shape2Compare->getLoc(), "castedOp1 is not ::vexo::spirv::ULessThanEqualOp type"}}));

  // Without a rewrite listener the same failure reports nothing.
  PlainListener plain;
  IRRewriter quiet(getContext(), &plain);
  quiet.setInsertionPoint(shape1Root);
  EXPECT_TRUE(tarn::failed(patterns[0]->matchAndRewrite(shape1Root, quiet)));
}

// Steps 7 to 10 compare the bound values; each mismatch is reported at the
// root select. Pattern 0 is shape 1 of FOrdLessThan, pattern 6 its shape 2.
TEST_F(ClampPatternTest, MismatchedBindingsAreReportedAtTheRoot) {
  struct Case {
    size_t pattern;
    const char *inner; // the inner comparison and select, %0 and %1
    const char *outer; // the outer comparison and the root, %2 and %3
    const char *reason;
  };
  // Each row is a complete clamp with one operand exchanged. Shape 1 in full is lo < x ? x : lo,
  // called %1, and then %1 < hi ? %1 : hi; the first row ends in lo where hi belongs, so max
  // differs. Shape 2 in full is x < lo ? lo : x, called %1, and then hi < x ? hi : %1; the last
  // row selects lo in place of hi.
  const Case cases[] = {
      {0, "%0 = spirv.FOrdLessThan %lo, %x : f32\n %1 = spirv.Select %0, %x, %lo : i1, f32\n",
       "%2 = spirv.FOrdLessThan %1, %hi : f32\n %3 = spirv.Select %2, %1, %lo : i1, f32\n",
       "Operands 'max' and 'max0' must be equal"},
      {0, "%0 = spirv.FOrdLessThan %lo, %x : f32\n %1 = spirv.Select %0, %hi, %lo : i1, f32\n",
       "%2 = spirv.FOrdLessThan %1, %hi : f32\n %3 = spirv.Select %2, %1, %hi : i1, f32\n",
       "Operands 'input' and 'input0' must be equal"},
      {0, "%0 = spirv.FOrdLessThan %lo, %x : f32\n %1 = spirv.Select %0, %x, %hi : i1, f32\n",
       "%2 = spirv.FOrdLessThan %1, %hi : f32\n %3 = spirv.Select %2, %1, %hi : i1, f32\n",
       "Operands 'min' and 'min0' must be equal"},
      {0, "%0 = spirv.FOrdLessThan %lo, %x : f32\n %1 = spirv.Select %0, %x, %lo : i1, f32\n",
       "%2 = spirv.FOrdLessThan %1, %hi : f32\n %3 = spirv.Select %2, %x, %hi : i1, f32\n",
       "entities 'middle0, middle1' failed to satisfy constraint: ''"},
      {6, "%0 = spirv.FOrdLessThan %x, %lo : f32\n %1 = spirv.Select %0, %hi, %x : i1, f32\n",
       "%2 = spirv.FOrdLessThan %hi, %x : f32\n %3 = spirv.Select %2, %hi, %1 : i1, f32\n",
       "Operands 'min' and 'min0' must be equal"},
      {6, "%0 = spirv.FOrdLessThan %x, %lo : f32\n %1 = spirv.Select %0, %lo, %lo : i1, f32\n",
       "%2 = spirv.FOrdLessThan %hi, %x : f32\n %3 = spirv.Select %2, %hi, %1 : i1, f32\n",
       "Operands 'input' and 'input0' must be equal"},
      {6, "%0 = spirv.FOrdLessThan %hi, %lo : f32\n %1 = spirv.Select %0, %lo, %x : i1, f32\n",
       "%2 = spirv.FOrdLessThan %hi, %x : f32\n %3 = spirv.Select %2, %hi, %1 : i1, f32\n",
       "Operands 'input' and 'input1' must be equal"},
      {6, "%0 = spirv.FOrdLessThan %x, %lo : f32\n %1 = spirv.Select %0, %lo, %x : i1, f32\n",
       "%2 = spirv.FOrdLessThan %hi, %x : f32\n %3 = spirv.Select %2, %lo, %1 : i1, f32\n",
       "Operands 'max' and 'max0' must be equal"},
  };
  for (const Case &c : cases) {
    Operation *module = function(std::string(c.inner) + c.outer + "    spirv.ReturnValue %3 : f32\n");
    ASSERT_NE(module, nullptr);
    // The root is found through the return that uses it, which works for both shapes without
    // counting operations.
    Operation *root = find(module, "spirv.ReturnValue")->getOperand(0).getDefiningOp();
    using Reasons = std::vector<std::pair<Location, std::string>>;
    // Expects a single entry, so the first mismatch has to end the match. The reason is streamed
    // as well, to tell which row failed.
    EXPECT_EQ(reasonsOf(c.pattern, root), (Reasons{{root->getLoc(), c.reason}})) << c.reason;
    module->erase();
  }
}

TEST_F(ClampPatternTest, ClampsFuseTheFourLocationsInEachShapesOrder) {
  // Holds a full clamp of each shape, rooted at %3 and %7. The addition uses both, so each
  // replacement can be found as one of its operands.
  Operation *module = function("    %0 = spirv.FOrdLessThan %lo, %x : f32\n"
                               "    %1 = spirv.Select %0, %x, %lo : i1, f32\n"
                               "    %2 = spirv.FOrdLessThan %1, %hi : f32\n"
                               "    %3 = spirv.Select %2, %1, %hi : i1, f32\n"
                               "    %4 = spirv.FOrdLessThan %x, %lo : f32\n"
                               "    %5 = spirv.Select %4, %lo, %x : i1, f32\n"
                               "    %6 = spirv.FOrdLessThan %hi, %x : f32\n"
                               "    %7 = spirv.Select %6, %hi, %5 : i1, f32\n"
                               "    %8 = spirv.FAdd %3, %7 : f32\n"
                               "    spirv.ReturnValue %8 : f32\n");
  ASSERT_NE(module, nullptr);
  Operation *ops[8];
  ops[0] = find(module, "spirv.FOrdLessThan");
  // Follows the text, so ops[i] is the operation that defines %i; the indices in the expected
  // locations below count the same way.
  for (int i = 1; i != 8; ++i)
    ops[i] = ops[i - 1]->getNextNode();
  // Taken before the rewrites, because the way to it leads through ops[7], which the second
  // rewrite replaces.
  Operation *sum = ops[7]->getNextNode();
  Location locs[8];
  // All locations are copied up front, as the roots are gone once their clamps have been made.
  for (int i = 0; i != 8; ++i)
    locs[i] = ops[i]->getLoc();
  Value x = find(module, "spirv.func")->getRegion(0).front().getArgument(0);

  IRRewriter rewriter(getContext());
  rewriter.setInsertionPoint(ops[3]);
  ASSERT_TRUE(tarn::succeeded(patterns[0]->matchAndRewrite(ops[3], rewriter)));
  rewriter.setInsertionPoint(ops[7]);
  // Patterns 0 and 6 are the two shapes of the same comparison, FOrdLessThan. The first rewrite
  // replaces only %3, which shape 2 does not read, so the second match still finds its four
  // operations.
  ASSERT_TRUE(tarn::succeeded(patterns[6]->matchAndRewrite(ops[7], rewriter)));

  struct Expect {
    // The operand of the addition that holds the clamp: 0 for shape 1 and 1 for shape 2.
    unsigned operand;
    std::vector<Location> fused;
  };
  // Shape 1: root, inner comparison, inner select, outer comparison.
  // Shape 2: root, outer comparison, inner comparison, inner select.
  const Expect expects[] = {{0, {locs[3], locs[0], locs[1], locs[2]}}, {1, {locs[7], locs[6], locs[4], locs[5]}}};
  for (const Expect &e : expects) {
    Operation *clamp = sum->getOperand(e.operand).getDefiningOp();
    ASSERT_NE(clamp, nullptr);
    EXPECT_EQ(clamp->getName().getStringRef(), "spirv.GL.FClamp");
    // The clamped value comes first in both shapes, although shape 2 has x on the left of its
    // inner comparison and shape 1 has it on the right.
    EXPECT_EQ(clamp->getOperand(0), x);
    auto fused = tarn::dyn_cast<FusedLoc>(clamp->getLoc());
    ASSERT_TRUE(fused);
    EXPECT_EQ(std::vector<Location>(fused.getLocations().begin(), fused.getLocations().end()), e.fused);
  }
}

} // namespace
