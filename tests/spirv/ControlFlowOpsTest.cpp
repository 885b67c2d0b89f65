// The unstructured control-flow operations through their API: the builders
// of the branches, the switch and the call, the operands each branch
// forwards to each successor, the switch's constant-selector answer, branch
// weights, operand segments kept in step by the mutable ranges, the call
// interface, and the availability of every operation.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVControlFlowOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/CallInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// The text the tests run on. The entry block of f holds only a Return, which the tests replace
// with the operation under test. The other blocks differ in their parameters (bb1 takes two i32,
// bb2 none, bb3 one i32), and the expected verifier messages quote those counts. Argument order
// matters too, since the expected text names %arg0 to %arg2. callee has to stay last, because a
// call test compares the resolved symbol with the last operation of the module.
const char *const kFunctions = R"(spirv.func @f(%arg0: i1, %arg1: i32, %arg2: f32, %arg3: i8) "None" {
  spirv.Return
^bb1(%arg4: i32, %arg5: i32):
  spirv.Return
^bb2:
  spirv.Return
^bb3(%arg6: i32):
  spirv.Return
}
spirv.func @callee(%arg0: i32, %arg1: f32) -> i32 "None" {
  spirv.ReturnValue %arg0 : i32
})";

// Gives each test handles to the blocks and entry arguments of f. A test creates operations in
// front of the entry's Return, then makes one of them the terminator with verifyAsEntryTerminator,
// and compares the reported errors and the printed text.
class ControlFlowOpsTest : public FunctionBodyFixture {
protected:
  ControlFlowOpsTest() : FunctionBodyFixture(kFunctions) {
    module = tarn::cast<spirv::ModuleOp>(function->getParentOp());
    // Skips the entry block, so the three steps that follow bind bb1, bb2 and bb3 in the order
    // kFunctions writes them. Adding or reordering blocks there shifts these handles.
    auto it = std::next(function.getBody().begin());
    bb1 = &*it++;
    bb2 = &*it++;
    bb3 = &*it;
    cond = entry->getArgument(0);
    i32 = entry->getArgument(1);
    f32 = entry->getArgument(2);
    i8 = entry->getArgument(3);
  }

  // Makes `op` the terminator of the entry block and verifies the
  // function; the errors reported.
  // The builder then inserts before `op`.
  Strings verifyAsEntryTerminator(Operation *op) {
    // The operation under test stands just before the old terminator, so removing the last
    // operation leaves `op` last. With anything between the two, the check below fails. A second
    // call for the same `op` would erase `op` itself; verifyErrors is for checking again after a
    // change.
    entry->back().erase();
    EXPECT_EQ(&entry->back(), op);
    // Keeps the builder off the erased operation. It also allows chaining: the next operation
    // created lands right before `op`, and verifying that one as terminator then removes `op`.
    b.setInsertionPoint(op);
    // Drops what building or parsing reported, so the result holds only errors of this
    // verification.
    clear();
    (void)vexo::verify(function);
    return errors();
  }

  // The printed operations of the entry block, as the function prints
  // them, without the function's indentation.
  std::string entryText() {
    // Prints the whole function rather than the single operation, so block and value names such as
    // ^bb1 and %arg1 come out as they are numbered within the function.
    std::string text = print(function);
    std::string out;
    // Starts after the first line, which is the function's header.
    size_t start = text.find('\n') + 1;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // A block label or the closing brace at the very start of a line ends the entry block. A
      // caret further in, as in "  default: ^bb2", does not stop the loop, so a switch spread over
      // several lines is kept whole.
      if (line.rfind("^", 0) == 0 || line == "}")
        break;
      // Removes two columns of indentation and keeps the rest: "    default: ^bb2," becomes "
      // default: ^bb2,". The minimum matters for lines shorter than two characters, where substr
      // would throw for a start beyond the end.
      out += (out.empty() ? "" : "\n") + line.substr(std::min<size_t>(2, line.size()));
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
    return out;
  }

  // Verifies the function as it stands; the errors reported.
  Strings verifyErrors() {
    // Unlike verifyAsEntryTerminator this erases nothing, so it can be repeated after an operation
    // already in place has been changed.
    clear();
    (void)vexo::verify(function);
    return errors();
  }

  spirv::ModuleOp module;
  Block *bb1, *bb2, *bb3;
  // The entry arguments in order, so they print as %arg0, %arg1, %arg2 and %arg3.
  Value cond, i32, f32, i8;
};

//===----------------------------------------------------------------------===//
// spirv.Branch
//===----------------------------------------------------------------------===//

// Whether OpT has the typed build from the operands and then the successor.
template <typename OpT>
constexpr bool kHasTypedBranchBuild = requires(OpBuilder &builder, OperationState &state, Block *target) {
  // Only tested for being well formed, never run. A missing overload makes the constant false
  // instead of breaking the compilation.
  OpT::build(builder, state, ValueRange(), target);
};

// The conditional branch is the counterexample: it has the generic build, which shows that the
// false answer for BranchOp comes from the operation and not from a check that can never succeed.
TEST(BranchBuilders, BranchHasOnlyItsBuildFromTargetAndOperands) {
  EXPECT_FALSE(kHasGenericBuild<BranchOp>);
  EXPECT_FALSE(kHasTypedBranchBuild<BranchOp>);
  EXPECT_TRUE(kHasGenericBuild<BranchConditionalOp>);
}

TEST_F(ControlFlowOpsTest, BranchForwardsAllItsOperandsToItsOneSuccessor) {
  BranchOp branch = BranchOp::create(b, loc(), bb1, ValueRange{i32, i32});
  ASSERT_TRUE(branch);
  EXPECT_EQ(branch.getTarget(), bb1);
  EXPECT_EQ(branch->getNumSuccessors(), 1u);
  EXPECT_EQ(values(branch.getTargetOperands()), (std::vector<Value>{i32, i32}));
  // Start and length of operand group 0: the single group begins at operand 0 and covers both
  // values.
  EXPECT_EQ(branch.getQYTOperandIndexAndLength(0), (std::pair<unsigned, unsigned>(0, 2)));
  EXPECT_TRUE(branch->getAttrs().empty());
  // Whatever the index, the one successor gets every operand.
  for (unsigned index : {0u, 1u, 7u}) {
    // Index 7 names no successor of this branch, yet the answer is the same because the index
    // plays no part in it.
    SuccessorOperands forwarded = branch.getSuccessorOperands(index);
    EXPECT_EQ(forwarded.getProducedOperandCount(), 0u);
    EXPECT_EQ(values(forwarded.getForwardedOperands()), (std::vector<Value>{i32, i32}));
  }
  EXPECT_EQ(verifyAsEntryTerminator(branch), Strings{});
  EXPECT_EQ(entryText(), "spirv.Branch ^bb1(%arg1, %arg1 : i32, i32)");
  // The branch is already the terminator, so the change acts on the function in place. Three
  // operands now face the two parameters of bb1, which is the mismatch reported below.
  branch.getTargetOperandsMutable().append(i32);
  EXPECT_EQ(branch->getNumOperands(), 3u);
  EXPECT_EQ(verifyErrors(), Strings{"'spirv.Branch' op branch has 3 operands for successor #0, but target block has 2"});
}

//===----------------------------------------------------------------------===//
// spirv.BranchConditional
//===----------------------------------------------------------------------===//

TEST_F(ControlFlowOpsTest, ConditionalBranchOrdersItsOperandGroupsAndKeepsTheSegmentsInStep) {
  // The operands are laid out as condition, true operands, false operands. Two values for bb1 and
  // none for bb2 give the sizes {1, 2, 0}, so group 2 starts at 1 + 2 = 3 with length 0.
  auto branch = BranchConditionalOp::create(b, loc(), cond, bb1, ValueRange{i32, i32}, bb2, ValueRange{});
  ASSERT_TRUE(branch);
  EXPECT_EQ(values(branch->getOperands()), (std::vector<Value>{cond, i32, i32}));
  EXPECT_EQ(branch.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 2, 0}));
  EXPECT_FALSE(branch.getBranchWeights());
  EXPECT_EQ(branch.getTrueTarget(), bb1);
  EXPECT_EQ(branch.getFalseTarget(), bb2);
  EXPECT_EQ(branch.getQYTOperandIndexAndLength(2), (std::pair<unsigned, unsigned>(3, 0)));
  EXPECT_EQ(values(branch.getSuccessorOperands(0).getForwardedOperands()), (std::vector<Value>{i32, i32}));
  EXPECT_TRUE(branch.getSuccessorOperands(1).getForwardedOperands().empty());
  EXPECT_EQ(verifyAsEntryTerminator(branch), Strings{});
  EXPECT_EQ(entryText(), "spirv.BranchConditional %arg0, ^bb1(%arg1, %arg1 : i32, i32), ^bb2");

  // Growing the false operands and shrinking the true ones moves the sizes.
  branch.getFalseTargetOperandsMutable().append(i32);
  // The range is fetched anew after the append, when the sizes are {1, 2, 1}; dropping the first
  // true operand gives {1, 1, 1}. The function is not verified again, since bb1 would now get one
  // value for two parameters and bb2 one value for none.
  branch.getTrueTargetOperandsMutable().erase(0);
  EXPECT_EQ(branch.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(values(branch.getFalseTargetOperands()), (std::vector<Value>{i32}));
  EXPECT_EQ(values(branch.getSuccessorOperands(1).getForwardedOperands()), (std::vector<Value>{i32}));
}

TEST_F(ControlFlowOpsTest, WeightsAreStoredAsSigned32BitIntegers) {
  // 4294967295 is 2^32 - 1. All 32 bits are set, so as a signed 32-bit integer the weight reads
  // and prints as -1.
  auto branch = BranchConditionalOp::create(b, loc(), cond, bb2, ValueRange{}, bb2, ValueRange{},
                                            std::make_pair(4294967295u, 1u));
  ASSERT_TRUE(branch.getBranchWeights());
  EXPECT_EQ(*branch.getBranchWeights(), tarn::cast<ArrayAttr>(attr("[-1 : i32, 1 : i32]")));
  EXPECT_EQ(verifyAsEntryTerminator(branch), Strings{});
  EXPECT_EQ(entryText(), "spirv.BranchConditional %arg0 [-1, 1], ^bb2, ^bb2");
}

// A single zero weight and a negative weight are accepted; only two zeros together are refused.
// The last row has the right count but one 64-bit element, so it fails the attribute's type
// constraint instead of the count check.
TEST_F(ControlFlowOpsTest, WeightChecks) {
  const struct {
    const char *weights;
    Strings errors;
  } cases[] = {
      {"[0 : i32, 5 : i32]", {}},
      {"[-3 : i32, 0 : i32]", {}},
      {"[0 : i32, 0 : i32]", {"'spirv.BranchConditional' op branch weights cannot both be zero"}},
      {"[1 : i32, 2 : i32, 3 : i32]", {"'spirv.BranchConditional' op must have exactly two branch weights"}},
      {"[1 : i32]", {"'spirv.BranchConditional' op must have exactly two branch weights"}},
      {"[1 : i64, 2 : i32]",
       {"'spirv.BranchConditional' op attribute 'branch_weights' failed to satisfy constraint: 32-bit integer "
        "array attribute"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.weights);
    auto weights = tarn::cast<ArrayAttr>(attr(c.weights));
    // After the first round the builder still refers to the branch erased at the end of the
    // previous one, so it has to be pointed at the current Return before anything is created.
    b.setInsertionPoint(&entry->back());
    // This overload takes both operand groups and a ready attribute before the targets, so
    // malformed weight lists can be passed in; the pair form used above always supplies two.
    auto branch = BranchConditionalOp::create(b, loc(), cond, ValueRange{}, ValueRange{}, weights, bb2, bb2);
    EXPECT_EQ(verifyAsEntryTerminator(branch), c.errors);
    // The builder stands before the branch, so the new Return lands in front of it and becomes the
    // last operation once the branch is erased. The next round then starts with the same entry
    // block as this one.
    ReturnOp::create(b, loc());
    branch->erase();
  }
}

//===----------------------------------------------------------------------===//
// spirv.Switch
//===----------------------------------------------------------------------===//

TEST_F(ControlFlowOpsTest, SwitchBuildsFromEachFormOfLiterals) {
  auto vector2 = VectorType::get({2}, i32.getType());
  DenseIntElementsAttr expected = tarn::cast<DenseIntElementsAttr>(attr("dense<[1, 5]> : vector<2xi32>"));
  // Confirms that the literals read from text have the type vector<2xi32>, one element for each of
  // the two cases, before the builders are compared against them.
  ASSERT_EQ(tarn::cast<DenseElementsAttr>(expected).getType(), vector2);
  tarn::SmallVector<tarn::APInt, 2> apints{tarn::APInt(32, 1), tarn::APInt(32, 5)};
  int32_t raw[] = {1, 5};
  // Ranges over initializer lists would not outlive their statement.
  tarn::SmallVector<Value, 2> first{i32};
  ValueRange caseOperands[] = {first, ValueRange()};
  // Case i pairs literal, target and operand range by position: 1 goes to bb3 with one i32, 5 goes
  // to bb2 with nothing, matching the parameters of those blocks.
  Block *targetBlocks[] = {bb3, bb2};
  BlockRange targets(targetBlocks);
  const struct {
    const char *form;
    // Building is deferred so that each switch is created in its own round, directly before the
    // Return. Creating all four up front would leave other switches between the one under test and
    // the terminator.
    std::function<SwitchOp()> build;
  } forms[] = {
      {"attribute", [&] { return SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, expected, targets, caseOperands); }},
      {"APInt", [&] { return SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, tarn::ArrayRef<tarn::APInt>(apints),
                                              targets, caseOperands); }},
      {"int32", [&] { return SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, tarn::ArrayRef<int32_t>(raw), targets,
                                              caseOperands); }},
      {"operands first", [&] { return SwitchOp::create(b, loc(), i32, ValueRange{}, caseOperands, expected, bb2,
                                                       targets); }},
  };
  for (const auto &form : forms) {
    SCOPED_TRACE(form.form);
    b.setInsertionPoint(&entry->back());
    SwitchOp op = form.build();
    ASSERT_TRUE(op);
    EXPECT_EQ(op.getLiterals(), std::optional<DenseIntElementsAttr>(expected));
    // Two levels of sizes: this list has one entry per case, while operandSegmentSizes counts the
    // selector, the default operands and all case operands together. Here the cases {1, 0} add up
    // to the last 1 in {1, 0, 1}.
    EXPECT_EQ(op.getCaseOperandSegments().asArrayRef(), (tarn::ArrayRef<int32_t>{1, 0}));
    EXPECT_EQ(op.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 0, 1}));
    EXPECT_EQ(op.getDefaultTarget(), bb2);
    EXPECT_EQ(std::vector<Block *>(op.getCaseTargets().begin(), op.getCaseTargets().end()),
              (std::vector<Block *>{bb3, bb2}));
    EXPECT_EQ(verifyAsEntryTerminator(op), Strings{});
    EXPECT_EQ(entryText(), "spirv.Switch %arg1 : i32, [\n  default: ^bb2,\n  1: ^bb3(%arg1 : i32),\n  5: ^bb2\n]");
    // Puts a terminator back before the switch goes, as the weight checks do, so the next form
    // meets the same block.
    ReturnOp::create(b, loc());
    op->erase();
  }
}

TEST_F(ControlFlowOpsTest, SwitchWithoutLiteralListsHasNoLiterals) {
  // An empty list of literals is stored as no attribute at all, which differs from the attribute
  // with zero elements tried further down.
  SwitchOp fromInts = SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, tarn::ArrayRef<int32_t>(), BlockRange{});
  SwitchOp fromAPInts =
      SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, tarn::ArrayRef<tarn::APInt>(), BlockRange{});
  for (SwitchOp op : {fromInts, fromAPInts}) {
    EXPECT_FALSE(op.getLiterals());
    EXPECT_TRUE(op.getCaseOperandSegments().asArrayRef().empty());
  }
  // This switch stands between fromInts and the Return, so it must go before fromInts can become
  // the last operation.
  fromAPInts->erase();
  EXPECT_EQ(verifyAsEntryTerminator(fromInts), Strings{});
  EXPECT_EQ(entryText(), "spirv.Switch %arg1 : i32, [\n  default: ^bb2]");

  // Literals present but empty (only from a builder or the generic form)
  // verify without case targets and end with a line break.
  auto empty = tarn::cast<DenseIntElementsAttr>(attr("dense<> : tensor<0xi32>"));
  // Created in front of fromInts, where the last verification left the builder; the next one then
  // erases fromInts and makes this the terminator.
  SwitchOp withEmpty = SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, empty, BlockRange{});
  EXPECT_EQ(verifyAsEntryTerminator(withEmpty), Strings{});
  EXPECT_EQ(withEmpty.getLiterals(), std::optional<DenseIntElementsAttr>(empty));
  // Differs from the text above only in the line break before the bracket, so the printed form
  // tells empty literals from absent ones.
  EXPECT_EQ(entryText(), "spirv.Switch %arg1 : i32, [\n  default: ^bb2\n]");
}

TEST_F(ControlFlowOpsTest, SwitchCaseSegmentsBySetter) {
  ValueRange caseOperands[] = {ValueRange(), ValueRange()};
  SwitchOp op = SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, tarn::ArrayRef<int32_t>({1, 2}),
                                 BlockRange{bb2, bb2}, caseOperands);
  EXPECT_EQ(verifyAsEntryTerminator(op), Strings{});
  // The setter writes the case sizes only and adds no operand. The sizes now sum to 0 + 1 = 1
  // while the group of case operands still holds 0, which the verifier reports.
  op.setCaseOperandSegments({0, 1});
  EXPECT_EQ(op.getCaseOperandSegmentsAttr(), tarn::cast<DenseI32ArrayAttr>(attr("array<i32: 0, 1>")));
  EXPECT_EQ(verifyErrors(), Strings{"'spirv.Switch' op targetOperands count (0) does not match with the total size (1) "
                                    "specified in attribute 'case_operand_segments'"});
}

TEST_F(ControlFlowOpsTest, SwitchForwardsEachSuccessorItsOwnOperands) {
  tarn::SmallVector<Value, 2> one{i32}, two{i32, i32};
  ValueRange caseOperands[] = {one, two};
  SwitchOp op = SwitchOp::create(b, loc(), i32, bb3, ValueRange{i32}, tarn::ArrayRef<int32_t>({1, 5}),
                                 BlockRange{bb3, bb1}, caseOperands);
  // Operand 0 is the selector, 1 belongs to the default, 2 to the first case, and 3 and 4 to the
  // second, so the case group has 1 + 2 = 3 operands. Successor 0 is the default and successor i +
  // 1 is case i.
  EXPECT_EQ(op.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 1, 3}));
  EXPECT_EQ(op.getSuccessorOperands(0).getForwardedOperands().getBeginOperandIndex(), 1u);
  EXPECT_EQ(op.getSuccessorOperands(1).getForwardedOperands().getBeginOperandIndex(), 2u);
  EXPECT_EQ(op.getSuccessorOperands(2).getForwardedOperands().getBeginOperandIndex(), 3u);
  EXPECT_EQ(op.getSuccessorOperands(2).size(), 2u);
  EXPECT_EQ(verifyAsEntryTerminator(op), Strings{});

  // Growing case 0 moves the case sizes and the group sizes together.
  op.getTargetOperandsMutable()[0].append(i32);
  // The first case grows from 1 to 2 and the group from 3 to 4, which pushes the second case from
  // operand 3 to operand 4. bb3 takes one value, hence the error for successor #1.
  EXPECT_EQ(op.getCaseOperandSegments().asArrayRef(), (tarn::ArrayRef<int32_t>{2, 2}));
  EXPECT_EQ(op.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 1, 4}));
  EXPECT_EQ(op.getSuccessorOperands(2).getForwardedOperands().getBeginOperandIndex(), 4u);
  EXPECT_EQ(verifyErrors(), Strings{"'spirv.Switch' op branch has 2 operands for successor #1, but target block has 1"});
}

// Where each successor's operands start and how many there are.
std::vector<std::pair<unsigned, unsigned>> spans(tarn::ArrayRef<SuccessorOperands> all) {
  // One pair per successor, in the order given, so that the two ways of finding the operands can
  // be compared as plain numbers.
  std::vector<std::pair<unsigned, unsigned>> out;
  for (const SuccessorOperands &operands : all)
    out.emplace_back(operands.getMutableForwardedOperands().getStart(), operands.size());
  return out;
}

// The operands of every successor found together are those found one at a
// time, also for case segments that do not pair up with the case targets
// (the verifier refuses them afterwards, without reading past either).
TEST_F(ControlFlowOpsTest, SwitchGivesTheOperandsOfAllSuccessorsAtOnce) {
  struct Case {
    std::vector<int32_t> segments;
    std::vector<std::pair<unsigned, unsigned>> spans;
    std::string error;
  };
  // The operands stay the same in each row: selector at 0, default at 1, case values at 2 to 4.
  // With {3} the first case takes all three values and the second, having no size, is empty at 5.
  // With {1, 2, 0} the surplus size has no target and adds no span; the operand counts fit the
  // blocks, so the error comes from comparing the list lengths.
  const Case cases[] = {
      {{1, 2}, {{1, 1}, {2, 1}, {3, 2}}, ""},
      {{3}, {{1, 1}, {2, 3}, {5, 0}},
       "'spirv.Switch' op branch has 3 operands for successor #1, but target block has 1"},
      {{1, 2, 0}, {{1, 1}, {2, 1}, {3, 2}},
       "'spirv.Switch' op number of case operand segments (3) should match number of targets (2)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.segments));
    tarn::SmallVector<Value, 2> one{i32}, two{i32, i32};
    ValueRange caseOperands[] = {one, two};
    SwitchOp op = SwitchOp::create(b, loc(), i32, bb3, ValueRange{i32}, tarn::ArrayRef<int32_t>({1, 5}),
                                   BlockRange{bb3, bb1}, caseOperands);
    // Overwrites the matching sizes {1, 2} from the builder without touching the operands or
    // targets, which is how the lists get out of step.
    op.setCaseOperandSegments(c.segments);
    tarn::SmallVector<SuccessorOperands, 2> all = BranchOpInterface(op.getOperation()).getAllSuccessorOperands();
    tarn::SmallVector<SuccessorOperands, 2> each;
    for (unsigned i = 0; i != op->getNumSuccessors(); ++i)
      each.push_back(op.getSuccessorOperands(i));
    EXPECT_EQ(spans(all), c.spans);
    EXPECT_EQ(spans(each), c.spans);
    // Also clears up after the previous round: this switch was created right before the previous
    // one, which is now the last operation and gets erased.
    EXPECT_EQ(verifyAsEntryTerminator(op), c.error.empty() ? Strings{} : Strings{c.error});
  }

  // A range of the ranges changes the sizes it was found with.
  tarn::SmallVector<Value, 2> one{i32}, two{i32, i32};
  ValueRange caseOperands[] = {one, two};
  SwitchOp op = SwitchOp::create(b, loc(), i32, bb3, ValueRange{i32}, tarn::ArrayRef<int32_t>({1, 5}),
                                 BlockRange{bb3, bb1}, caseOperands);
  // Both ranges are taken before the change. Appending through the second must still update the
  // case sizes, {1, 2} to {1, 3}, and the operand groups, whose last size goes from 3 to 4.
  tarn::SmallVector<MutableOperandRange, 2> ranges = op.getTargetOperandsMutable().getRanges();
  ASSERT_EQ(ranges.size(), 2u);
  ranges[1].append(i32);
  EXPECT_EQ(op.getCaseOperandSegments().asArrayRef(), (tarn::ArrayRef<int32_t>{1, 3}));
  EXPECT_EQ(op.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 1, 4}));
  EXPECT_EQ(spans(BranchOpInterface(op.getOperation()).getAllSuccessorOperands()),
            (std::vector<std::pair<unsigned, unsigned>>{{1, 1}, {2, 1}, {3, 3}}));
}

TEST_F(ControlFlowOpsTest, SwitchChoosesTheSuccessorOfAConstantSelector) {
  tarn::SmallVector<Value, 2> one{i32}, two{i32, i32};
  ValueRange caseOperands[] = {two, one};
  // The switches in this test are only asked questions and never become the terminator, so both
  // can stand in front of the Return without the function being verified.
  SwitchOp withCases = SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, tarn::ArrayRef<int32_t>({1, 5}),
                                        BlockRange{bb1, bb3}, caseOperands);
  SwitchOp withoutCases = SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, tarn::ArrayRef<int32_t>(), BlockRange{});
  // The same value as `five` but 64 bits wide. It matches no 32-bit literal, so the default block
  // is expected rather than bb3.
  Attribute five = attr("5 : i32"), seven = attr("7 : i32"), fiveWide = attr("5 : i64");
  const struct {
    const char *name;
    SwitchOp op;
    std::vector<Attribute> constants;
    Block *expected;
  } cases[] = {
      {"matching case", withCases, {five}, bb3},
      {"no matching case", withCases, {seven}, bb2},
      {"another width", withCases, {fiveWide}, bb2},
      {"unknown selector", withCases, {Attribute()}, nullptr},
      {"not an integer", withCases, {attr("\"5\"")}, nullptr},
      {"no literals, unknown selector", withoutCases, {Attribute()}, bb2},
      {"no literals", withoutCases, {five}, bb2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SwitchOp op = c.op;
    // The list holds one entry for the selector, with a null attribute meaning its value is
    // unknown. Null is the answer when the choice cannot be made, as for an unknown or non-integer
    // selector. Without literals the default is the only way out, so it is returned even for an
    // unknown selector.
    EXPECT_EQ(op.getSuccessorForOperands(c.constants), c.expected);
    EXPECT_EQ(BranchOpInterface(op.getOperation()).getSuccessorForOperands(c.constants), c.expected);
  }
}

// Without its sizes, no case has operands of its own.
TEST_F(ControlFlowOpsTest, SwitchWithoutTheCaseSegmentsHasNoCaseOperands) {
  // Built through a raw state because the typed builders fill in the case sizes, and this test
  // needs them unset.
  OperationState state(loc(), SwitchOp::getOperationName());
  SwitchOp::build(b, state, TypeRange{}, ValueRange{i32}, tarn::ArrayRef<NamedAttribute>());
  // The generic build receives no successors, so the default target is added by hand.
  state.addSuccessors(bb2);
  auto op = tarn::cast<SwitchOp>(b.create(state));
  EXPECT_EQ(op.getTargetOperandsMutable().size(), 0u);
  op->erase();
}

//===----------------------------------------------------------------------===//
// spirv.FunctionCall
//===----------------------------------------------------------------------===//

TEST_F(ControlFlowOpsTest, CallBuildsWithAndWithoutAResult) {
  FlatSymbolRefAttr callee = FlatSymbolRefAttr::get(getContext(), "callee");
  // One dictionary per argument: an empty one for the i32 and {a} for the f32.
  ArrayAttr argAttrs = tarn::cast<ArrayAttr>(attr("[{}, {a}]"));
  auto withResult = FunctionCallOp::create(b, loc(), i32.getType(), callee, ValueRange{i32, f32});
  // A null result type stands for a call without a result. The missing arguments do not matter
  // here, since the function is only printed and not verified.
  auto withoutResult = FunctionCallOp::create(b, loc(), Type(), callee, ValueRange{});
  auto byName = FunctionCallOp::create(b, loc(), i32.getType(), tarn::StringRef("callee"), ValueRange{i32, f32},
                                       argAttrs, ArrayAttr());
  auto byTypes = FunctionCallOp::create(b, loc(), TypeRange{}, tarn::StringRef("g"), ValueRange{}, ArrayAttr(),
                                        ArrayAttr());
  EXPECT_EQ(withResult->getNumResults(), 1u);
  EXPECT_TRUE(withResult.getReturnValue());
  EXPECT_EQ(withoutResult->getNumResults(), 0u);
  EXPECT_FALSE(withoutResult.getReturnValue());
  EXPECT_FALSE(withResult.getArgAttrs());
  EXPECT_EQ(byName.getCallee(), "callee");
  EXPECT_EQ(byName.getArgAttrs(), std::optional<ArrayAttr>(argAttrs));
  EXPECT_FALSE(byName.getResAttrs());
  EXPECT_EQ(byTypes.getCallee(), "g");
  EXPECT_EQ(byTypes->getNumResults(), 0u);
  // The calls print in the order they were created, all before the Return. Only those with a
  // result take a number, so the third call is %1.
  EXPECT_EQ(entryText(), "%0 = spirv.FunctionCall @callee(%arg1, %arg2) : (i32, f32) -> i32\n"
                         "spirv.FunctionCall @callee() : () -> ()\n"
                         "%1 = spirv.FunctionCall @callee(%arg1, %arg2) {arg_attrs = [{}, {a}]} : (i32, f32) -> i32\n"
                         "spirv.FunctionCall @g() : () -> ()\n"
                         "spirv.Return");
}

TEST_F(ControlFlowOpsTest, CallInterfaceReadsAndWritesTheCallee) {
  auto call = FunctionCallOp::create(b, loc(), i32.getType(), FlatSymbolRefAttr::get(getContext(), "callee"),
                                     ValueRange{i32, f32});
  CallOpInterface asCall(call.getOperation());
  ASSERT_TRUE(asCall);
  EXPECT_EQ(asCall.getCallableForCallee().getSymbol(), SymbolRefAttr(FlatSymbolRefAttr::get(getContext(), "callee")));
  EXPECT_EQ(values(asCall.getArgOperands()), (std::vector<Value>{i32, f32}));
  // Resolving goes from the symbol name to the function itself, which is the last operation in the
  // module of kFunctions.
  EXPECT_EQ(asCall.resolveCallable(), &module.getBody()->back());

  asCall.setCalleeFromCallable(SymbolRefAttr(FlatSymbolRefAttr::get(getContext(), "other")));
  EXPECT_EQ(call.getCallee(), "other");
  // Shows that the setter wrote the callee into the operation's properties and left no discardable
  // attribute of the same name behind.
  EXPECT_TRUE(call->getDiscardableAttrs().empty());
  // Removes the f32 through the interface; the operation's own accessor must then see the i32
  // alone.
  asCall.getArgOperandsMutable().erase(1);
  EXPECT_EQ(values(call.getArguments()), (std::vector<Value>{i32}));

  // Without the property a discardable attribute of that name stands in;
  // anything but a symbol reference gives no callee.
  call.getProperties().callee = FlatSymbolRefAttr();
  EXPECT_FALSE(asCall.getCallableForCallee());
  call->setDiscardableAttr("callee", FlatSymbolRefAttr::get(getContext(), "loose"));
  EXPECT_EQ(asCall.getCallableForCallee().getSymbol(), SymbolRefAttr(FlatSymbolRefAttr::get(getContext(), "loose")));
  // Replaces the symbol with an integer under the same name, while the property is still null.
  call->setDiscardableAttr("callee", attr("1 : i32"));
  EXPECT_FALSE(asCall.getCallableForCallee());
  call->erase();
}

TEST_F(ControlFlowOpsTest, CallArgumentAndResultAttributesThroughTheInterface) {
  auto call = FunctionCallOp::create(b, loc(), i32.getType(), FlatSymbolRefAttr::get(getContext(), "callee"),
                                     ValueRange{i32, f32});
  ArgAndResultAttrsOpInterface attrs(call.getOperation());
  ASSERT_TRUE(attrs);
  auto resAttrs = tarn::cast<ArrayAttr>(attr("[{r}]"));
  // Set through the interface and read back from the properties below, so both must refer to the
  // same storage.
  attrs.setResAttrsAttr(resAttrs);
  EXPECT_EQ(call.getProperties().res_attrs, resAttrs);
  EXPECT_EQ(attrs.getResAttrsAttr(), resAttrs);
  // Removal returns the attribute that was stored and leaves the property null. The argument
  // attributes are a separate property and were never set.
  EXPECT_EQ(attrs.removeResAttrsAttr(), Attribute(resAttrs));
  EXPECT_FALSE(call.getResAttrs());
  EXPECT_FALSE(attrs.getArgAttrsAttr());
  call->erase();
}

TEST_F(ControlFlowOpsTest, CallWithTwoResultsFailsInTheInvariantsBeforeItsOwnCheck) {
  // The overload taking a type range is needed here, as the one taking a single type can give at
  // most one result.
  auto call = FunctionCallOp::create(b, loc(), TypeRange{i32.getType(), i32.getType()},
                                     FlatSymbolRefAttr::get(getContext(), "callee"), ValueRange{i32, f32}, ArrayAttr(),
                                     ArrayAttr());
  clear();
  EXPECT_TRUE(tarn::failed(call.verifyInvariants()));
  EXPECT_EQ(errors(),
            Strings{"'spirv.FunctionCall' op result group starting at #0 requires 0 or 1 element, but found 2"});
  clear();
  // Called directly, because the invariants already refuse this call with a different message. The
  // errors are cleared in between so that each check is matched against its own message alone.
  EXPECT_TRUE(tarn::failed(call.verify()));
  EXPECT_EQ(errors(), Strings{"'spirv.FunctionCall' op expected callee function to have 0 or 1 result, but provided 2"});
  call->erase();
}

TEST_F(ControlFlowOpsTest, SymbolUseCheckOfACallWithoutCalleeReportsIt) {
  OperationState state(loc(), FunctionCallOp::getOperationName());
  // No attributes are passed, so the callee stays unset. The symbol check must then report the
  // missing attribute instead of looking up a name.
  FunctionCallOp::build(b, state, TypeRange{}, ValueRange{}, tarn::ArrayRef<NamedAttribute>());
  auto call = tarn::cast<FunctionCallOp>(b.create(state));
  SymbolTableCollection tables;
  clear();
  EXPECT_TRUE(tarn::failed(call.verifySymbolUses(tables)));
  EXPECT_EQ(errors(), Strings{"'spirv.FunctionCall' op requires attribute 'callee'"});
  call->erase();
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(ControlFlowOpsTest, EveryOperationSpansAllVersionsAndOnlyKillNeedsACapability) {
  // The operations are created while this table is initialized and pile up in the entry block,
  // several terminators in a row. That is fine for availability queries, which look at one
  // operation at a time, but the function must not be verified in this state.
  const struct {
    const char *name;
    Operation *op;
    CapabilityLists capabilities;
  } cases[] = {
      {"branch", BranchOp::create(b, loc(), bb2), {}},
      {"conditional branch", BranchConditionalOp::create(b, loc(), cond, bb2, {}, bb2, {}, std::make_pair(1u, 2u)), {}},
      {"switch", SwitchOp::create(b, loc(), i32, bb2, ValueRange{}, tarn::ArrayRef<int32_t>({1}), BlockRange{bb2}), {}},
      {"return", ReturnOp::create(b, loc()), {}},
      {"return value", ReturnValueOp::create(b, loc(), i32), {}},
      {"unreachable", UnreachableOp::create(b, loc()), {}},
      {"kill", KillOp::create(b, loc()), {{Capability::Shader}}},
      {"call", FunctionCallOp::create(b, loc(), Type(), FlatSymbolRefAttr::get(getContext(), "callee"), {}), {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QueryMinVersionInterface(c.op).getMinVersion(), std::optional<Version>(Version::V_1_0));
    EXPECT_EQ(QueryMaxVersionInterface(c.op).getMaxVersion(), std::optional<Version>(Version::V_1_6));
    // An empty list means that no capability is required. Kill expects one inner list holding
    // Shader alone.
    EXPECT_EQ(toLists(QueryCapabilityInterface(c.op).getCapabilities()), c.capabilities);
    EXPECT_TRUE(QueryExtensionInterface(c.op).getExtensions().empty());
  }
}

} // namespace
