// The dialect's answers to the inliner, asked directly: which calls,
// destination regions and body operations may be inlined, and how the
// callee's returns are rewritten for a body of one block and of several.
#include "ConstraintTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVControlFlowOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"

#include "vexo/IR/IRMapping.h"
#include "vexo/Transforms/InliningUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Every construct the legality answers tell apart, each operation named by
// a discardable "tag" attribute.
const char *const kConstructs = R"(spirv.module Logical GLSL450 {
  spirv.func @callee() "None" {
    spirv.Kill {tag = "kill"}
  }
  spirv.func @constructs(%arg0: i1, %arg1: i32) -> i32 "None" {
    spirv.FunctionCall @callee() {tag = "call"} : () -> ()
    spirv.vexo.selection attributes {tag = "selection returning"} {
      spirv.BranchConditional %arg0, ^bb1, ^bb2
    ^bb1:
      spirv.Return
    ^bb2:
      spirv.vexo.merge
    }
    spirv.vexo.selection attributes {tag = "selection returning a value"} {
      spirv.BranchConditional %arg0, ^bb1, ^bb2
    ^bb1:
      spirv.ReturnValue %arg1 : i32
    ^bb2:
      spirv.vexo.merge
    }
    spirv.vexo.selection attributes {tag = "selection merging"} {
      spirv.BranchConditional %arg0, ^bb1, ^bb2
    ^bb1:
      spirv.Branch ^bb2
    ^bb2:
      spirv.vexo.merge
    }
    spirv.vexo.selection attributes {tag = "selection around a returning loop"} {
      spirv.Branch ^bb1
    ^bb1:
      spirv.vexo.loop attributes {tag = "loop returning"} {
        spirv.Branch ^bb1
      ^bb1:
        spirv.BranchConditional %arg0, ^bb2, ^bb4
      ^bb2:
        spirv.ReturnValue %arg1 : i32
      ^bb3:
        spirv.Branch ^bb1
      ^bb4:
        spirv.vexo.merge
      }
      spirv.Branch ^bb2
    ^bb2:
      spirv.vexo.merge
    }
    spirv.vexo.loop attributes {tag = "loop merging"} {
      spirv.Branch ^bb1
    ^bb1:
      spirv.Branch ^bb2
    ^bb2:
      spirv.Branch ^bb1
    ^bb3:
      spirv.vexo.merge
    }
    %0 = spirv.Constant 1 : i32 {tag = "constant"}
    spirv.ReturnValue %0 {tag = "return value"} : i32
  }
})";

// Each test gets a freshly parsed module, so it may rewrite operations without affecting the
// others. The tests reach into the module by tag and question the inliner interface without
// running an inlining pass.
class InlinerInterfaceTest : public ::testing::Test, public IRFixture<> {
protected:
  InlinerInterfaceTest() {
    root = parse(kConstructs);
    // EXPECT is used because the fatal assertions of GoogleTest cannot appear in a constructor.
    EXPECT_TRUE(root) << joinedErrors();
    spirvModule = tarn::cast<spirv::ModuleOp>(root);
    // The pointer is null if the dialect registers no inliner interface. The first test asserts
    // that it is not; the others use it directly.
    inliner = getContext()->getLoadedDialect<SPIRVDialect>()->getRegisteredInterface<DialectInlinerInterface>();
  }

  // The operation tagged `tag`.
  Operation *tagged(const std::string &tag) {
    // The walk does not stop at a match and the last one wins, so a tag must be unique under root.
    // An unknown tag records a failure and returns null.
    Operation *found = nullptr;
    root->walk([&](Operation *op) {
      auto attr = tarn::dyn_cast_or_null<StringAttr>(op->getDiscardableAttr("tag"));
      if (attr && attr.getValue() == tag)
        found = op;
    });
    EXPECT_TRUE(found) << tag;
    return found;
  }

  Location loc() { return UnknownLoc::get(getContext()); }

  // The tag lookup starts here. A test that parses its own function points root at it to look up
  // tags there.
  Operation *root = nullptr;
  spirv::ModuleOp spirvModule;
  const DialectInlinerInterface *inliner = nullptr;
};

TEST_F(InlinerInterfaceTest, TheDialectAnswersForItsOperations) {
  ASSERT_NE(inliner, nullptr);
  InlinerInterface all(getContext());
  // The collection built from the context must route a SPIR-V operation to the same interface
  // object that the dialect handed out.
  EXPECT_EQ(all.getInterfaceFor(tagged("kill")), inliner);
}

TEST_F(InlinerInterfaceTest, EveryCallMayBeInlined) {
  Operation *call = tagged("call");
  Operation *callee = &spirvModule.getBody()->front();
  // The flag tells whether the callee's body would be copied or moved into the caller; the answer
  // has to be yes for both.
  for (bool wouldBeCloned : {true, false})
    EXPECT_TRUE(inliner->isLegalToInline(call, callee, wouldBeCloned));
}

TEST_F(InlinerInterfaceTest, OnlyFunctionsSelectionsAndLoopsTakeABody) {
  // The same callee body is offered in every case, so the answer can depend only on the operation
  // that owns the destination.
  Region *source = &tarn::cast<FuncOp>(&spirvModule.getBody()->front()).getBody();
  // Written in the generic form, this operation belongs to no SPIR-V construct but still has a
  // region to offer as a destination.
  Operation *other = parse("\"test.region\"() ({\n  \"test.end\"() : () -> ()\n}) : () -> ()");
  ASSERT_TRUE(other);
  const struct {
    const char *owner;
    Region *destination;
    bool legal;
  } cases[] = {
      {"function", &tagged("call")->getParentOfType<FuncOp>().getBody(), true},
      {"selection", &tagged("selection merging")->getRegion(0), true},
      {"loop", &tagged("loop merging")->getRegion(0), true},
      {"module", &spirvModule->getRegion(0), false},
      {"other operation", &other->getRegion(0), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.owner);
    IRMapping mapping;
    EXPECT_EQ(inliner->isLegalToInline(c.destination, source, true, mapping), c.legal);
    EXPECT_EQ(inliner->isLegalToInline(c.destination, source, false, mapping), c.legal);
  }
  // Erased only after the loop, since the last case holds a pointer to its region.
  other->erase();
}

TEST_F(InlinerInterfaceTest, KillsAndConstructsThatReturnStayOut) {
  // A function body is a legal destination according to the previous test, so the answers below
  // turn on the operation alone.
  Region *destination = &tagged("call")->getParentOfType<FuncOp>().getBody();
  // A return at the top level of the body is fine, because handleTerminator rewrites it. A return
  // inside a selection or loop makes the construct illegal, while a construct that only branches
  // and merges is accepted.
  const struct {
    const char *tag;
    bool legal;
  } cases[] = {
      {"kill", false},
      {"selection returning", false},
      {"selection returning a value", false},
      {"loop returning", false},
      {"selection merging", true},
      {"loop merging", true},
      // Only the construct's own blocks count; the loop inside is asked on its own.
      {"selection around a returning loop", true},
      {"constant", true},
      {"return value", true},
      {"call", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tag);
    IRMapping mapping;
    EXPECT_EQ(inliner->isLegalToInline(tagged(c.tag), destination, true, mapping), c.legal);
  }
}

// A body of several blocks: its returns become branches to the block after
// the call, in their place and at their location.
TEST_F(InlinerInterfaceTest, ReturnsBecomeBranchesToTheContinuation) {
  // ^bb3 plays the block after the call, and its argument stands for the call's result. Nothing in
  // the parsed body branches to it; the rewritten returns will.
  Operation *op = parse(R"(spirv.func @body(%arg0: i1, %arg1: i32) -> i32 "None" {
  spirv.BranchConditional %arg0, ^bb1, ^bb2
^bb1:
  spirv.Return {tag = "return"}
^bb2:
  spirv.ReturnValue %arg1 {tag = "return value"} : i32
^bb3(%arg2: i32):
  spirv.Kill {tag = "kill"}
})");
  ASSERT_TRUE(op) << joinedErrors();
  // Without this the lookups below would find the operations tagged "return value" and "kill" in
  // the fixture's module instead.
  root = op;
  Region &body = tarn::cast<FuncOp>(op).getBody();
  Block *continuation = &body.back();
  Value returned = body.front().getArgument(1);

  // A plain return hands nothing to the branch, whereas a return with a value passes that value,
  // here %arg1, as the single branch operand.
  const struct {
    const char *tag;
    std::vector<Value> operands;
  } cases[] = {{"return", {}}, {"return value", {returned}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tag);
    Operation *terminator = tagged(c.tag);
    // Block and location are read before the call because the terminator is replaced and must not
    // be touched afterwards.
    Block *block = terminator->getBlock();
    Location location = terminator->getLoc();
    inliner->handleTerminator(terminator, continuation);
    ASSERT_FALSE(block->empty());
    auto branch = tarn::dyn_cast<BranchOp>(&block->back());
    ASSERT_TRUE(branch);
    // Front and back being the same operation proves that the old return is gone and that nothing
    // else was inserted.
    EXPECT_EQ(&block->front(), branch.getOperation());
    EXPECT_EQ(branch.getTarget(), continuation);
    EXPECT_EQ(std::vector<Value>(branch->getOperands().begin(), branch->getOperands().end()), c.operands);
    EXPECT_EQ(branch->getLoc(), location);
    // The return carried a tag, and the branch must not inherit it.
    EXPECT_TRUE(branch->getDiscardableAttrs().empty());
  }
  // Other terminators are left alone.
  Operation *kill = tagged("kill");
  // Kill already ends the continuation block, so it still being the last operation shows that
  // nothing was replaced or appended.
  inliner->handleTerminator(kill, continuation);
  EXPECT_EQ(&continuation->back(), kill);
}

// A body of one block: the call's result takes the returned value; the
// inliner erases the return itself.
TEST_F(InlinerInterfaceTest, ASingleBlockReturnReplacesTheCallResult) {
  Operation *returnValue = tagged("return value");
  // Two operations are parsed and the first is returned. The second consumes the result and so
  // shows whether the replacement took place.
  Operation *call = parse("%0 = \"test.call\"() : () -> i32\n\"test.use\"(%0) : (i32) -> ()");
  ASSERT_TRUE(call) << joinedErrors();
  Value result = call->getResult(0);
  Operation *use = call->getNextNode();
  Value returned = returnValue->getOperand(0);

  // This overload takes the values to replace instead of a continuation block. Every use of the
  // call's result is redirected to the operand of the return.
  inliner->handleTerminator(returnValue, ValueRange(call->getResults()));
  EXPECT_TRUE(result.use_empty());
  EXPECT_EQ(use->getOperand(0), returned);
  // The return still sits next to the constant in its block, so this overload must not erase it.
  EXPECT_EQ(returnValue->getBlock(), tagged("constant")->getBlock());

  // A call without results (none to replace) and a return without a value
  // change nothing.
  inliner->handleTerminator(returnValue, ValueRange());
  EXPECT_EQ(use->getOperand(0), returned);
  // A fresh pair is needed, because the first call's result has no uses left that could show a
  // change.
  Operation *other = parse("%0 = \"test.value\"() : () -> i32\n\"test.use\"(%0) : (i32) -> ()");
  ASSERT_TRUE(other);
  Operation *ret = nullptr;
  // The plain return in this selection carries no tag, so it is found by looking at the last
  // operation of each block.
  for (Block &block : tagged("selection returning")->getRegion(0))
    if (tarn::isa<ReturnOp>(block.back()))
      ret = &block.back();
  ASSERT_TRUE(ret);
  inliner->handleTerminator(ret, ValueRange(other->getResults()));
  // The return has no operand to offer, so the use keeps reading the original result.
  EXPECT_EQ(other->getNextNode()->getOperand(0), other->getResult(0));
  // Users are erased before the operations that define their operands, since an operation must not
  // be erased while its results are in use.
  other->getNextNode()->erase();
  other->erase();
  use->erase();
  call->erase();
}

} // namespace
