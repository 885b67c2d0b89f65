// The structured loop and selection and their merge through their API: the
// builds (the if-then selection among them), the members that add the entry
// and merge blocks and the block accessors, availability per control bit,
// and the two region helpers.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVControlFlowOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVStructuredControlFlowOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/ControlFlowInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// The copy turns the range into a vector, so EXPECT_EQ compares length, order and each type in one
// step, and the result no longer depends on the op that the range looks into.
std::vector<Type> typesOf(TypeRange types) { return std::vector<Type>(types.begin(), types.end()); }

// Walks the operations directly in the block, in order, without entering their regions. Comparing
// the result with a one-element vector therefore also proves that nothing else stands in the
// block, which is what lets tests use front() on it afterwards.
std::vector<std::string> opNames(Block *block) {
  std::vector<std::string> names;
  for (Operation &op : *block)
    names.push_back(op.getName().getStringRef().str());
  return names;
}

// Each test gets a function with one i1 argument and a builder b standing in front of its
// spirv.Return, so an op built through b has a real parent and can be verified with the whole
// function.
class StructuredControlFlowOpsTest : public FunctionBodyFixture {
protected:
  // The base constructor has to run first: it sets up entry, from which the argument is read here.
  // The argument must stay an i1, since it serves as the condition of a conditional branch.
  StructuredControlFlowOpsTest() : FunctionBodyFixture(returningFunction("%arg0: i1")) { condition = entry->getArgument(0); }

  // Only the line varies, so a test gives an op a line of its own and can then tell whether ops
  // built inside it took over that location.
  Location namedLoc(unsigned line) { return FileLineColLoc::get(getContext(), "built.vexo", line, 1); }

  // The region of `op` with the layout the loop's verifier asks for: the
  // entry branching to the header, the header to the continue block, which
  // branches back to the header; the merge block last.
  void fillLoop(LoopOp loop) {
    // This comes first because the entry and merge accessors used below need their blocks to exist
    // already. It also puts the merge op into the last block, so that block needs no terminator
    // here.
    loop.addEntryAndMergeBlock(b);
    OpBuilder inner(getContext());
    Block *merge = loop.getMergeBlock();
    // createBlock inserts in front of the given block. Inserting twice in front of the merge gives
    // entry, header, continue, merge. Swapping these two lines would swap the roles of the two
    // middle blocks, since the accessors go by position.
    Block *header = inner.createBlock(merge);
    Block *continueBlock = inner.createBlock(merge);
    // createBlock left the builder in the continue block, so the insertion point is set anew for
    // each branch. The branches come after all blocks exist because the header's branch names a
    // block behind it.
    inner.setInsertionPointToEnd(loop.getEntryBlock());
    BranchOp::create(inner, loc(), header);
    inner.setInsertionPointToEnd(header);
    BranchOp::create(inner, loc(), continueBlock);
    // The branch built here is the back edge. The continue block goes to the header and not to the
    // merge, which makes the region a loop.
    inner.setInsertionPointToEnd(continueBlock);
    BranchOp::create(inner, loc(), header);
  }

  // The function's i1 argument, used as the branch condition of the if-then builds and as an
  // operand of a merge.
  Value condition;
};

//===----------------------------------------------------------------------===//
// Builds
//===----------------------------------------------------------------------===//

TEST_F(StructuredControlFlowOpsTest, LoopBuildsSetTheControlAndTheResultsAndOneEmptyRegion) {
  Type i32 = b.getI32Type(), f32 = b.getF32Type();
  LoopControlAttr unroll = LoopControlAttr::get(getContext(), LoopControl::Unroll);
  LoopOp::Properties properties;
  // Two bits in one attribute show that the properties build passes the whole value through, not
  // just a single flag.
  properties.loop_control = LoopControlAttr::get(getContext(), LoopControl::DontUnroll | LoopControl::PeelCount);
  // The build is stored as a function and not as a finished op, so each op comes into being inside
  // the checking loop, after the op of the case before it has been erased.
  struct Case {
    const char *name;
    std::function<LoopOp()> build;
    LoopControl control;
    std::vector<Type> results;
  };
  // The lambdas capture the builder, the types and the attributes by reference, so the table must
  // not outlive this scope.
  const Case cases[] = {
      {"no arguments", [&] { return LoopOp::create(b, loc()); }, LoopControl::None, {}},
      {"control", [&] { return LoopOp::create(b, loc(), LoopControl::PartialCount); }, LoopControl::PartialCount, {}},
      {"types and control", [&] { return LoopOp::create(b, loc(), TypeRange{i32, f32}, LoopControl::Unroll); },
       LoopControl::Unroll, {i32, f32}},
      {"types and attribute", [&] { return LoopOp::create(b, loc(), TypeRange{f32}, unroll); }, LoopControl::Unroll,
       {f32}},
      {"generic", [&] { return LoopOp::create(b, loc(), TypeRange{i32}, ValueRange{}, {b.getNamedAttr("loop_control", unroll)}); },
       LoopControl::Unroll, {i32}},
      {"generic with properties", [&] { return LoopOp::create(b, loc(), TypeRange{}, ValueRange{}, properties); },
       LoopControl::DontUnroll | LoopControl::PeelCount, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LoopOp loop = c.build();
    // A failed build stops the test here, because the lines below reach through the handle.
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop.getLoopControl(), c.control);
    EXPECT_EQ(typesOf(loop->getResultTypes()), c.results);
    EXPECT_EQ(loop->getNumRegions(), 1u);
    // The one region holds no block at all at this point. Entry and merge blocks appear only when
    // addEntryAndMergeBlock is called.
    EXPECT_TRUE(loop.getBody().empty());
    // The control is the property, never a discardable attribute.
    EXPECT_TRUE(loop->getDiscardableAttrs().empty());
    // A loop with an empty region passes the verifier. The layout rules apply once there are
    // blocks.
    EXPECT_EQ(verifyErrors(loop), std::vector<std::string>{});
    loop->erase();
  }
}

TEST_F(StructuredControlFlowOpsTest, SelectionBuildsSetTheControlAndTheResultsAndOneEmptyRegion) {
  Type i32 = b.getI32Type();
  // This attribute is shared by two cases: once it is handed over directly, and once it goes in by
  // name through the generic build, which has to move it into the property.
  SelectionControlAttr flatten = SelectionControlAttr::get(getContext(), SelectionControl::Flatten);
  SelectionOp::Properties properties;
  properties.selection_control = SelectionControlAttr::get(getContext(), SelectionControl::DontFlatten);
  struct Case {
    const char *name;
    std::function<SelectionOp()> build;
    SelectionControl control;
    std::vector<Type> results;
  };
  // Unlike the loop's table, this one has no case without arguments: its shortest build takes the
  // control. Result types cover none, one and two equal ones, so a dropped duplicate would show
  // up.
  const Case cases[] = {
      {"control", [&] { return SelectionOp::create(b, loc(), SelectionControl::Flatten); }, SelectionControl::Flatten,
       {}},
      {"types and control", [&] { return SelectionOp::create(b, loc(), TypeRange{i32, i32}, SelectionControl::None); },
       SelectionControl::None, {i32, i32}},
      {"types and attribute", [&] { return SelectionOp::create(b, loc(), TypeRange{i32}, flatten); },
       SelectionControl::Flatten, {i32}},
      {"generic", [&] { return SelectionOp::create(b, loc(), TypeRange{}, ValueRange{}, {b.getNamedAttr("selection_control", flatten)}); },
       SelectionControl::Flatten, {}},
      {"generic with properties", [&] { return SelectionOp::create(b, loc(), TypeRange{i32}, ValueRange{}, properties); },
       SelectionControl::DontFlatten, {i32}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SelectionOp selection = c.build();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection.getSelectionControl(), c.control);
    EXPECT_EQ(typesOf(selection->getResultTypes()), c.results);
    EXPECT_EQ(selection->getNumRegions(), 1u);
    EXPECT_TRUE(selection.getBody().empty());
    // As with the loop, a control that was passed by name must not stay behind as a discardable
    // attribute.
    EXPECT_TRUE(selection->getDiscardableAttrs().empty());
    EXPECT_EQ(verifyErrors(selection), std::vector<std::string>{});
    selection->erase();
  }
}

TEST_F(StructuredControlFlowOpsTest, ControlSettersStoreTheAttributeOfTheValue) {
  LoopOp loop = LoopOp::create(b, loc());
  // The bits are given here in the opposite order to the expectation below. Or-ing gives the same
  // value either way, and equal attributes are uniqued in the context, so the two compare equal.
  loop.setLoopControl(LoopControl::DependencyLength | LoopControl::Unroll);
  EXPECT_EQ(loop.getLoopControlAttr(),
            LoopControlAttr::get(getContext(), LoopControl::Unroll | LoopControl::DependencyLength));
  // The printed order follows the bits and not the call: DependencyLength was named first in the
  // setter, yet Unroll is printed first.
  EXPECT_EQ(print(loop), "spirv.vexo.loop control(Unroll|DependencyLength) {\n}");
  SelectionOp selection = SelectionOp::create(b, loc(), SelectionControl::Flatten);
  // Setting None over Flatten shows that the setter replaces the value. If it added bits to the
  // old ones, Flatten would remain.
  selection.setSelectionControl(SelectionControl::None);
  EXPECT_EQ(selection.getSelectionControlAttr(), SelectionControlAttr::get(getContext(), SelectionControl::None));
  // With None the control clause is left out of the text altogether, where the loop above prints
  // its control in parentheses.
  EXPECT_EQ(print(selection), "spirv.vexo.selection {\n}");
}

TEST_F(StructuredControlFlowOpsTest, MergeBuildsTakeNoOperandsOrTheGivenOnes) {
  // A second value of a type other than i1 makes the two operands distinguishable, so a swapped
  // order would fail the operand checks below.
  Value i32Value = ConstantOp::create(b, loc(), b.getI32Type(), b.getI32IntegerAttr(3));
  MergeOp none = MergeOp::create(b, loc());
  MergeOp some = MergeOp::create(b, loc(), ValueRange{i32Value, condition});
  EXPECT_EQ(none->getNumOperands(), 0u);
  EXPECT_EQ(some->getNumOperands(), 2u);
  EXPECT_EQ(some->getOperand(0), i32Value);
  EXPECT_EQ(some->getOperand(1), condition);
  // As the terminator of its region it passes every operand out.
  EXPECT_TRUE(some->hasTrait<OpTrait::IsTerminator>());
  EXPECT_EQ(RegionBranchTerminatorOpInterface(some.getOperation()).getSuccessorOperands().size(), 2u);
  // Outside a loop or a selection a merge has no place.
  EXPECT_EQ(verifyErrors(none), std::vector<std::string>{"'spirv.vexo.merge' op expects parent op to be one of "
                                                         "'spirv.vexo.selection, spirv.vexo.loop'"});
}

//===----------------------------------------------------------------------===//
// Blocks of a loop
//===----------------------------------------------------------------------===//

TEST_F(StructuredControlFlowOpsTest, EntryAndMergeBlocksOfANewLoopNeedTheHeaderAndContinueBlocks) {
  LoopOp loop = LoopOp::create(b, namedLoc(7));
  // Block and point are both remembered, because a builder could return to the right block but to
  // another place in it.
  Block *before = b.getInsertionBlock();
  Block::iterator point = b.getInsertionPoint();
  // Filling the new blocks must not leave the caller's builder inside the loop, or the next op
  // built through b would land in the loop's region.
  loop.addEntryAndMergeBlock(b);
  EXPECT_EQ(b.getInsertionBlock(), before);
  EXPECT_EQ(b.getInsertionPoint(), point);

  Region &body = loop.getBody();
  ASSERT_EQ(body.size(), 2u);
  EXPECT_TRUE(body.front().empty());
  EXPECT_EQ(body.front().getNumArguments(), 0u);
  EXPECT_EQ(body.back().getNumArguments(), 0u);
  // An assertion and not an expectation, since the two lines after it take the front op of this
  // block.
  ASSERT_EQ(opNames(&body.back()), std::vector<std::string>{"spirv.vexo.merge"});
  EXPECT_EQ(body.back().front().getNumOperands(), 0u);
  EXPECT_EQ(body.back().front().getLoc(), namedLoc(7));

  // The empty entry block lacks its terminator for the framework; the
  // loop's own region check reports the missing header.
  clear();
  // The region check is called directly on the op, so its message is the one collected. With two
  // blocks, the block after the entry is already the merge, which leaves no place for a header.
  EXPECT_TRUE(tarn::failed(loop.verifyRegions()));
  EXPECT_EQ(errors(),
            std::vector<std::string>{"'spirv.vexo.loop' op must have a loop header block branched from the entry block"});
  loop->erase();
}

TEST_F(StructuredControlFlowOpsTest, AddingBlocksWithoutAnInsertionPointLeavesNone) {
  // A builder made from the context alone has no block. Ops created through it belong to no
  // parent, and restoring its insertion point means going back to none.
  OpBuilder detached(getContext());
  LoopOp loop = LoopOp::create(detached, loc());
  loop.addEntryAndMergeBlock(detached);
  EXPECT_EQ(detached.getInsertionBlock(), nullptr);
  SelectionOp selection = SelectionOp::create(detached, loc(), SelectionControl::None);
  selection.addMergeBlock(detached);
  EXPECT_EQ(detached.getInsertionBlock(), nullptr);
  // The missing insertion point does not keep the blocks from being added: two for the loop, and
  // one for the selection, which gets no separate entry.
  EXPECT_EQ(loop.getBody().size(), 2u);
  EXPECT_EQ(selection.getBody().size(), 1u);
  // No block owns these two ops, so the test has to free them itself.
  loop->destroy();
  selection->destroy();
}

TEST_F(StructuredControlFlowOpsTest, LoopBlockAccessorsFollowTheLayout) {
  LoopOp loop = LoopOp::create(b, loc());
  fillLoop(loop);
  Region &body = loop.getBody();
  // Guards the indices 0 to 3 used below.
  ASSERT_EQ(body.size(), 4u);
  // Collected in region order, so an index is a position in the layout. The pointers stay valid
  // when another block is inserted later, but the indices then no longer match the positions.
  std::vector<Block *> blocks;
  for (Block &block : body)
    blocks.push_back(&block);
  EXPECT_EQ(loop.getEntryBlock(), blocks[0]);
  EXPECT_EQ(loop.getHeaderBlock(), blocks[1]);
  EXPECT_EQ(loop.getContinueBlock(), blocks[2]);
  EXPECT_EQ(loop.getMergeBlock(), blocks[3]);
  // Verifying the function checks the loop in its place, together with the terminators of its
  // blocks.
  EXPECT_EQ(verifyErrors(function), std::vector<std::string>{});

  // A body block between header and continue block moves nothing but the
  // continue block's place.
  OpBuilder inner(getContext());
  // Goes in front of the continue block and moves the builder into the new block, so the branch
  // built next ends that block. The region is now entry, header, body, continue, merge.
  Block *bodyBlock = inner.createBlock(blocks[2]);
  BranchOp::create(inner, loc(), blocks[2]);
  // The header still jumped straight to the continue block. Redirecting its single successor puts
  // the new block on the path; without this nothing would branch to it.
  blocks[1]->back().setSuccessor(bodyBlock, 0);
  EXPECT_EQ(loop.getHeaderBlock(), blocks[1]);
  // blocks[2] is the old pointer, while the block now stands at position 3 of 5. The accessor thus
  // finds it by its place in front of the merge and not by a count from the start.
  EXPECT_EQ(loop.getContinueBlock(), blocks[2]);
  EXPECT_EQ(verifyErrors(function), std::vector<std::string>{});
}

//===----------------------------------------------------------------------===//
// Blocks of a selection and the if-then build
//===----------------------------------------------------------------------===//

TEST_F(StructuredControlFlowOpsTest, MergeBlockOfASelectionNeedsAHeaderInFrontOfIt) {
  SelectionOp selection = SelectionOp::create(b, namedLoc(3), SelectionControl::Flatten);
  selection.addMergeBlock(b);
  ASSERT_EQ(selection.getBody().size(), 1u);
  // With a single block, the first and the last block are the same, so both accessors return it.
  // Code that asks for the header must not take the answer as proof that a separate header exists.
  EXPECT_EQ(selection.getHeaderBlock(), selection.getMergeBlock());
  ASSERT_EQ(opNames(selection.getMergeBlock()), std::vector<std::string>{"spirv.vexo.merge"});
  EXPECT_EQ(selection.getMergeBlock()->front().getLoc(), namedLoc(3));
  EXPECT_EQ(verifyErrors(selection),
            std::vector<std::string>{"'spirv.vexo.selection' op must have a selection header block"});

  OpBuilder inner(getContext());
  // The new block goes in front of the merge and thereby becomes the first block, which is all it
  // takes to be the header. No setter is involved.
  Block *header = inner.createBlock(selection.getMergeBlock());
  BranchOp::create(inner, loc(), selection.getMergeBlock());
  EXPECT_EQ(selection.getHeaderBlock(), header);
  EXPECT_NE(selection.getMergeBlock(), header);
  EXPECT_EQ(verifyErrors(function), std::vector<std::string>{});
}

TEST_F(StructuredControlFlowOpsTest, IfThenWithAnEmptyCallbackIsAValidSelectionOfThreeBlocks) {
  Block *outer = b.getInsertionBlock();
  // The callback builds nothing, so whatever the then block holds afterwards comes from
  // createIfThen itself.
  SelectionOp selection = SelectionOp::createIfThen(namedLoc(5), condition, [](OpBuilder &) {}, b);
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection.getSelectionControl(), SelectionControl::None);
  EXPECT_EQ(selection->getNumResults(), 0u);
  EXPECT_EQ(selection->getLoc(), namedLoc(5));

  Region &body = selection.getBody();
  // Needed before the neighbour lookup below: with exactly three blocks, the one after the front
  // is neither missing nor the merge.
  ASSERT_EQ(body.size(), 3u);
  Block *header = &body.front();
  Block *thenBlock = header->getNextNode();
  Block *merge = &body.back();
  EXPECT_EQ(selection.getHeaderBlock(), header);
  EXPECT_EQ(selection.getMergeBlock(), merge);

  // The name check has to hold before the cast in the next line, which requires an op of that
  // kind.
  ASSERT_EQ(opNames(header), std::vector<std::string>{"spirv.BranchConditional"});
  auto branch = tarn::cast<BranchConditionalOp>(&header->front());
  EXPECT_EQ(branch.getCondition(), condition);
  EXPECT_EQ(branch.getTrueTarget(), thenBlock);
  // A false condition goes straight to the merge, so there is no else block: true takes header,
  // then block, merge, and false takes header, merge.
  EXPECT_EQ(branch.getFalseTarget(), merge);
  EXPECT_TRUE(branch.getTrueTargetOperands().empty());
  EXPECT_TRUE(branch.getFalseTargetOperands().empty());
  EXPECT_FALSE(branch.getBranchWeights());
  EXPECT_EQ(branch->getLoc(), namedLoc(5));

  ASSERT_EQ(opNames(thenBlock), std::vector<std::string>{"spirv.Branch"});
  // The then block got its branch without any help from the callback. An empty then block would
  // lack a terminator and fail verification.
  EXPECT_EQ(tarn::cast<BranchOp>(&thenBlock->front()).getTarget(), merge);
  EXPECT_TRUE(tarn::cast<BranchOp>(&thenBlock->front()).getTargetOperands().empty());
  EXPECT_EQ(opNames(merge), std::vector<std::string>{"spirv.vexo.merge"});

  // The builder inserts after the selection, as before the call.
  EXPECT_EQ(b.getInsertionBlock(), outer);
  // The block alone does not show where in it the builder stands. Building an op and finding it
  // directly behind the selection does.
  Operation *next = ConstantOp::create(b, loc(), b.getI32Type(), b.getI32IntegerAttr(0));
  EXPECT_EQ(selection->getNextNode(), next);
  EXPECT_EQ(verifyErrors(function), std::vector<std::string>{});
}

TEST_F(StructuredControlFlowOpsTest, IfThenBranchesToTheMergeAfterWhatTheCallbackBuilt) {
  // The callback receives a builder that already stands in the then block. It builds only the
  // body: the branch to the merge is appended afterwards, so a branch from the callback would
  // leave two terminators.
  SelectionOp selection = SelectionOp::createIfThen(
      loc(), condition,
      [&](OpBuilder &inside) { ConstantOp::create(inside, loc(), inside.getI32Type(), inside.getI32IntegerAttr(9)); },
      b);
  ASSERT_TRUE(selection);
  // The full text pins the order: the constant 9 comes before the branch in ^bb1, both paths end
  // in ^bb2, and the selection stands in front of the function's return. The control is None and
  // so is not printed.
  EXPECT_EQ(print(function), "spirv.func @f(%arg0: i1) \"None\" {\n"
                             "  spirv.vexo.selection {\n"
                             "    spirv.BranchConditional %arg0, ^bb1, ^bb2\n"
                             "  ^bb1:\n"
                             "    %cst9_i32 = spirv.Constant 9 : i32\n"
                             "    spirv.Branch ^bb2\n"
                             "  ^bb2:\n"
                             "    spirv.vexo.merge\n"
                             "  }\n"
                             "  spirv.Return\n"
                             "}");
  EXPECT_EQ(verifyErrors(function), std::vector<std::string>{});
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(StructuredControlFlowOpsTest, LoopNeedsWhatEachControlBitNeeds) {
  // A list of lists: the outer list has one entry for each control bit that needs something, and
  // the inner list names what that bit accepts. Cases with a single such bit share these two
  // constants.
  const CapabilityLists fpga = {{Capability::FPGALoopControlsINTEL}};
  const ExtensionLists fpgaExtension = {{Extension::SPV_INTEL_fpga_loop_controls}};
  struct Case {
    LoopControl control;
    Version minVersion;
    CapabilityLists capabilities;
    ExtensionLists extensions;
  };
  // For several bits the highest version wins: DependencyInfinite alone needs 1.1 and
  // MaxIterations 1.4, so together they need 1.4. Capabilities and extensions are collected
  // instead, and a repeated entry is kept: two INTEL bits give the same list twice.
  const Case cases[] = {
      {LoopControl::None, Version::V_1_0, {}, {}},
      {LoopControl::Unroll | LoopControl::DontUnroll, Version::V_1_0, {}, {}},
      {LoopControl::DependencyInfinite, Version::V_1_1, {}, {}},
      {LoopControl::DependencyLength, Version::V_1_1, {}, {}},
      {LoopControl::MinIterations, Version::V_1_4, {}, {}},
      {LoopControl::MaxIterations, Version::V_1_4, {}, {}},
      {LoopControl::IterationMultiple, Version::V_1_4, {}, {}},
      {LoopControl::PeelCount, Version::V_1_4, {}, {}},
      {LoopControl::Unroll | LoopControl::PartialCount, Version::V_1_4, {}, {}},
      {LoopControl::DependencyInfinite | LoopControl::MaxIterations, Version::V_1_4, {}, {}},
      {LoopControl::InitiationIntervalINTEL, Version::V_1_0, fpga, fpgaExtension},
      {LoopControl::LoopCoalesceINTEL, Version::V_1_0, fpga, fpgaExtension},
      {LoopControl::MaxConcurrencyINTEL, Version::V_1_0, fpga, fpgaExtension},
      {LoopControl::MaxInterleavingINTEL, Version::V_1_0, fpga, fpgaExtension},
      {LoopControl::DependencyArrayINTEL, Version::V_1_0, fpga, fpgaExtension},
      {LoopControl::SpeculatedIterationsINTEL, Version::V_1_0, fpga, fpgaExtension},
      {LoopControl::PipelineEnableINTEL, Version::V_1_0, fpga, fpgaExtension},
      {LoopControl::NoFusionINTEL, Version::V_1_0, fpga, fpgaExtension},
      // One list per bit that has one, in bit order.
      {LoopControl::InitiationIntervalINTEL | LoopControl::NoFusionINTEL,
       Version::V_1_0,
       {{Capability::FPGALoopControlsINTEL}, {Capability::FPGALoopControlsINTEL}},
       {{Extension::SPV_INTEL_fpga_loop_controls}, {Extension::SPV_INTEL_fpga_loop_controls}}},
      {LoopControl::PeelCount | LoopControl::PipelineEnableINTEL, Version::V_1_4, fpga, fpgaExtension},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(stringifyLoopControl(c.control));
    // The ops are built and queried but not verified here, so the table may combine bits freely,
    // such as Unroll with DontUnroll.
    LoopOp loop = LoopOp::create(b, loc(), c.control);
    Operation *op = loop.getOperation();
    EXPECT_EQ(QueryMinVersionInterface(op).getMinVersion(), c.minVersion);
    // The upper bound is the same for every row; control bits raise only the minimum.
    EXPECT_EQ(QueryMaxVersionInterface(op).getMaxVersion(), Version::V_1_6);
    EXPECT_EQ(toLists(QueryCapabilityInterface(op).getCapabilities()), c.capabilities);
    EXPECT_EQ(toLists(QueryExtensionInterface(op).getExtensions()), c.extensions);
    loop->erase();
  }
}

TEST_F(StructuredControlFlowOpsTest, SelectionAndMergeNeedNothingWhateverTheControl) {
  // Plain operation pointers let selections and the merge share one list, since the queries go
  // through interfaces and not through the op classes.
  std::vector<Operation *> ops;
  for (SelectionControl control : {SelectionControl::None, SelectionControl::Flatten, SelectionControl::DontFlatten,
                                   SelectionControl::Flatten | SelectionControl::DontFlatten})
    ops.push_back(SelectionOp::create(b, loc(), control));
  // This merge stands directly in the function, where the verifier would reject it. The
  // availability queries do not look at the parent.
  ops.push_back(MergeOp::create(b, loc()));
  for (Operation *op : ops) {
    SCOPED_TRACE(print(op));
    EXPECT_EQ(QueryMinVersionInterface(op).getMinVersion(), Version::V_1_0);
    EXPECT_EQ(QueryMaxVersionInterface(op).getMaxVersion(), Version::V_1_6);
    EXPECT_EQ(toLists(QueryCapabilityInterface(op).getCapabilities()), CapabilityLists{});
    EXPECT_EQ(toLists(QueryExtensionInterface(op).getExtensions()), ExtensionLists{});
  }
}

//===----------------------------------------------------------------------===//
// The region helpers
//===----------------------------------------------------------------------===//

TEST_F(StructuredControlFlowOpsTest, RegionHelpersLookOnlyAtTheOperationsDirectlyInTheBlocks) {
  // The region text is wrapped in a generic op, so the helpers are tested on layouts that a real
  // loop or selection would not accept, such as an empty region or one without a merge of its own.
  struct Case {
    const char *name;
    const char *region;
    const char *resultTypes;
    // Expected from hasOtherMerge: true when a merge stands directly in a block other than the
    // last. A merge in the last block does not count, and neither does one nested in an inner
    // region.
    bool otherMerge;
    // Expected from returnTypesMatch: the operand types of the first merge found directly in the
    // blocks must equal the holder's result types in number and order. No such merge means false,
    // even when the holder has no results.
    bool typesMatch;
  };
  // In the case where the first merge yields another type, the holder returns i32, the first merge
  // passes an f32 and the last an i32. The expected false shows that the later, fitting merge is
  // not consulted.
  const Case cases[] = {
      {"empty", "", "()", false, false},
      {"merge alone", "\"spirv.vexo.merge\"() : () -> ()", "()", false, true},
      {"merge alone, one result", "\"spirv.vexo.merge\"() : () -> ()", "(i32)", false, false},
      {"merge yields the results", "%c = \"test.c\"() : () -> i32\n\"spirv.vexo.merge\"(%c, %c) : (i32, i32) -> ()",
       "(i32, i32)", false, true},
      {"merge yields another type", "%c = \"test.c\"() : () -> i32\n\"spirv.vexo.merge\"(%c) : (i32) -> ()", "(f32)",
       false, false},
      {"merge yields one value too many",
       "%c = \"test.c\"() : () -> i32\n\"spirv.vexo.merge\"(%c, %c) : (i32, i32) -> ()", "(i32)", false, false},
      {"merge in the first of two blocks",
       "\"spirv.vexo.merge\"() : () -> ()\n^bb1:\n\"spirv.vexo.merge\"() : () -> ()", "()", true, true},
      {"merge in a middle block",
       "\"test.br\"()[^bb1] : () -> ()\n^bb1:\n\"spirv.vexo.merge\"() : () -> ()\n^bb2:\n"
       "\"spirv.vexo.merge\"() : () -> ()",
       "()", true, true},
      // The first merge decides the match, wherever it stands.
      {"first merge yields another type",
       "%c = \"test.c\"() : () -> f32\n\"spirv.vexo.merge\"(%c) : (f32) -> ()\n^bb1:\n"
       "%d = \"test.c\"() : () -> i32\n\"spirv.vexo.merge\"(%d) : (i32) -> ()",
       "(i32)", true, false},
      {"merge nested in an inner region",
       "\"test.inner\"() ({\n\"spirv.vexo.merge\"() : () -> ()\n}) : () -> ()\n\"test.br\"()[^bb1] : () -> ()\n"
       "^bb1:\n\"spirv.vexo.merge\"() : () -> ()",
       "()", false, true},
      {"only a nested merge", "\"test.inner\"() ({\n\"spirv.vexo.merge\"() : () -> ()\n}) : () -> ()", "()", false,
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The pieces join to a generic op with one region, for instance a holder returning (i32). A
    // merge under test.holder breaks the merge's parent rule, so parse has to hand the op back
    // without verifying it.
    Operation *holder =
        parse(std::string("\"test.holder\"() ({\n") + c.region + "\n}) : () -> " + c.resultTypes);
    // A typing error in the region text would give no op; the parser's messages are then shown
    // with the case name.
    ASSERT_TRUE(holder) << joinedErrors();
    EXPECT_EQ(hasOtherMerge(holder->getRegion(0)), c.otherMerge);
    // The holder is passed along with its region because the result types to compare with come
    // from the op.
    EXPECT_EQ(returnTypesMatch(holder->getRegion(0), holder), c.typesMatch);
    holder->erase();
  }
}

} // namespace
