// The verifier: trait order with first-failure stop, the separate region
// pass, dominance across blocks and regions, terminators, and discardable
// attributes handed to the dialect's hook.
#include "TestDialect.h"

#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/InferTypeOpInterface.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace vexo;

namespace {

class VerifierTest : public ::testing::Test {
protected:
  VerifierTest() {
    context.loadDialect<test::TestDialect>();
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module.getBody());
    test::verificationLog().clear();
  }
  ~VerifierTest() override { module->erase(); }

  Operation *makeOrdered(std::initializer_list<const char *> flags, bool withRegion = false) {
    OperationState state(loc, "test.ordered");
    for (const char *flag : flags)
      state.addAttribute(flag, builder.getUnitAttr());
    if (withRegion)
      state.addRegion()->push_back(new Block());
    return builder.create(state);
  }
  Value constant(int64_t value) {
    return builder.create<test::ConstantOp>(loc, builder.getI32IntegerAttr(int32_t(value)))->getResult(0);
  }
  // A test.region op with `count` empty blocks in one region.
  Operation *makeRegionOp(unsigned count) {
    OperationState state(loc, "test.region");
    Region *region = state.addRegion();
    for (unsigned i = 0; i < count; ++i)
      region->push_back(new Block());
    return builder.create(state);
  }

  // A test.isolated op with one empty block.
  Operation *makeIsolated() {
    OperationState state(loc, "test.isolated");
    state.addRegion()->push_back(new Block());
    return builder.create(state);
  }

  std::vector<std::string> verifyAndCollect() {
    CapturingDiagnosticHandler handler(&context);
    lastResult = verify(module);
    return handler.getMessages();
  }

  VEXOContext context;
  Location loc = UnknownLoc::get(&context);
  OpBuilder builder{&context};
  ModuleOp module;
  tarn::LogicalResult lastResult = tarn::success();
};

TEST_F(VerifierTest, TraitsRunInDeclarationOrderThenVerifyThenRegionPass) {
  makeOrdered({});
  EXPECT_TRUE(verifyAndCollect().empty());
  EXPECT_TRUE(tarn::succeeded(lastResult));
  EXPECT_EQ(test::verificationLog(), (std::vector<std::string>{"first", "second", "verify", "region", "regions"}));
}

TEST_F(VerifierTest, FirstFailureStopsTheOpButSiblingsGoOn) {
  makeOrdered({"fail_first"});
  makeOrdered({});
  std::vector<std::string> messages = verifyAndCollect();
  EXPECT_TRUE(tarn::failed(lastResult));
  EXPECT_EQ(messages, std::vector<std::string>{"'test.ordered' op first check failed"});
  EXPECT_EQ(test::verificationLog(),
            (std::vector<std::string>{"first", "first", "second", "verify", "region", "regions"}));
}

TEST_F(VerifierTest, RegionPassRunsAfterNestedOpsAndIsSkippedOnTheirFailure) {
  Operation *outer = makeOrdered({}, /*withRegion=*/true);
  {
    OpBuilder::InsertionGuard guard(builder);
    builder.setInsertionPointToEnd(&outer->getRegion(0).front());
    makeOrdered({"fail_second"});
  }
  std::vector<std::string> messages = verifyAndCollect();
  EXPECT_EQ(messages, std::vector<std::string>{"'test.ordered' op second check failed"});
  // Outer op checks, then the nested op fails: no region pass for the outer.
  EXPECT_EQ(test::verificationLog(), (std::vector<std::string>{"first", "second", "verify", "first", "second"}));

  test::verificationLog().clear();
  outer->getRegion(0).front().front().removeDiscardableAttr("fail_second");
  EXPECT_TRUE(verifyAndCollect().empty());
  EXPECT_EQ(test::verificationLog(), (std::vector<std::string>{"first", "second", "verify", "first", "second",
                                                               "verify", "region", "regions", "region", "regions"}));
  test::verificationLog().clear();
  outer->setDiscardableAttr("fail_region", builder.getUnitAttr());
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.ordered' op region check failed"});
}

TEST_F(VerifierTest, DiscardableDialectAttributesGoToTheHookInSortedOrder) {
  OperationState state(loc, "test.ordered");
  state.addAttribute("test.zeta", builder.getUnitAttr());
  state.addAttribute("plain", builder.getUnitAttr());
  state.addAttribute("test.alpha", builder.getUnitAttr());
  state.addAttribute("nodialect.x", builder.getUnitAttr());
  builder.create(state);
  module->setDiscardableAttr("test.on_module", builder.getUnitAttr());
  EXPECT_TRUE(verifyAndCollect().empty());
  ASSERT_GE(test::verificationLog().size(), 3u);
  EXPECT_EQ(std::vector<std::string>(test::verificationLog().begin(), test::verificationLog().begin() + 3),
            (std::vector<std::string>{"attr:test.on_module", "attr:test.alpha", "attr:test.zeta"}));

  test::verificationLog().clear();
  OperationState bad(loc, "test.ordered");
  bad.addAttribute("test.bad", builder.getUnitAttr());
  builder.create(bad);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"bad test attribute"});
  // The hook failure stops the op before its traits.
  EXPECT_EQ(test::verificationLog().back(), "attr:test.bad");
}

// The region check of result-type inference compares the inferred types
// with the op's, and reports an inference that fails as well: the hooks
// themselves fail without a message.
TEST_F(VerifierTest, InferredResultTypeCheckReportsMismatchesAndFailedInference) {
  OperationState state(loc, "test.ordered");
  state.addTypes(builder.getI32Type());
  Operation *op = builder.create(state);
  auto capture = [&](detail::InferReturnTypesFn infer) {
    CapturingDiagnosticHandler handler(&context);
    lastResult = detail::verifyInferredResultTypes(op, infer);
    return handler.getMessages();
  };
  auto fails = [](VEXOContext *, std::optional<Location>, ValueRange, DictionaryAttr, PropertyRef, RegionRange,
                  tarn::SmallVectorImpl<Type> &) { return tarn::failure(); };
  auto infersI32 = [](VEXOContext *context, std::optional<Location>, ValueRange, DictionaryAttr, PropertyRef,
                      RegionRange, tarn::SmallVectorImpl<Type> &inferred) {
    inferred.assign(1, IntegerType::get(context, 32));
    return tarn::success();
  };
  auto infersTwo = [](VEXOContext *context, std::optional<Location>, ValueRange, DictionaryAttr, PropertyRef,
                      RegionRange, tarn::SmallVectorImpl<Type> &inferred) {
    inferred.assign(2, IntegerType::get(context, 64));
    return tarn::success();
  };

  EXPECT_TRUE(capture(infersI32).empty());
  EXPECT_TRUE(tarn::succeeded(lastResult));
  EXPECT_EQ(capture(fails), std::vector<std::string>{"'test.ordered' op failed to infer result type(s)"});
  EXPECT_TRUE(tarn::failed(lastResult));
  EXPECT_EQ(capture(infersTwo), std::vector<std::string>{"'test.ordered' op inferred type(s) 'i64', 'i64' are "
                                                         "incompatible with return type(s) of operation 'i32'"});
  EXPECT_TRUE(tarn::failed(lastResult));
}

TEST_F(VerifierTest, BlocksOfRegisteredOpsNeedTerminators) {
  makeRegionOp(1);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.region' op block with no terminator"});
  module->erase();
  module = ModuleOp::create(loc);
  builder.setInsertionPointToEnd(module.getBody());
  Operation *op = makeRegionOp(1);
  builder.setInsertionPointToEnd(&op->getRegion(0).front());
  constant(1);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.constant' op block with no terminator"});
  builder.create<test::ReturnOp>(loc);
  EXPECT_TRUE(verifyAndCollect().empty());
  // A terminator must be last.
  builder.setInsertionPointToEnd(&op->getRegion(0).front());
  builder.create<test::ReturnOp>(loc);
  builder.setInsertionPoint(&op->getRegion(0).front().back());
  builder.create<test::ReturnOp>(loc);
  EXPECT_FALSE(verifyAndCollect().empty());
}

TEST_F(VerifierTest, DominanceWithinABlock) {
  Value later;
  Operation *add;
  {
    Value a = constant(1);
    add = builder.create<test::AddOp>(loc, a, a);
    later = constant(2);
  }
  add->setOperand(1, later);
  std::vector<std::string> messages = verifyAndCollect();
  // The module body is a graph region: no order inside it.
  EXPECT_TRUE(messages.empty());

  Operation *region = makeRegionOp(1);
  builder.setInsertionPointToEnd(&region->getRegion(0).front());
  Value x = constant(1);
  Operation *use = builder.create<test::AddOp>(loc, x, x);
  Value y = constant(2);
  builder.create<test::ReturnOp>(loc);
  use->setOperand(0, y);
  messages = verifyAndCollect();
  EXPECT_EQ(messages, std::vector<std::string>{"'test.add' op operand #0 does not dominate this use"});
  use->setOperand(0, x);
  EXPECT_TRUE(verifyAndCollect().empty());
}

// Operands left null by erasing a still-used operation, and types of another
// context, are reported before any check that would follow them.
TEST_F(VerifierTest, NullOperandsAndForeignTypesAreReported) {
  Value a = constant(1);
  Operation *add = builder.create<test::AddOp>(loc, a, a);
  a.getDefiningOp()->erase();
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.add' op operand #0 is null"});
  EXPECT_TRUE(tarn::failed(lastResult));
  add->erase();

  VEXOContext other;
  OperationState state(loc, "test.ordered");
  state.addTypes({IntegerType::get(&other, 32)});
  builder.create(state);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.ordered' op result #0 has a type of another context"});
}

// A builder given a null type makes a result without a type, and each use
// of it an operand without one: the verifier reports both instead of
// following them, and the printer, which then prints the generic form,
// shows them (and operands left null by an erased definition) as
// placeholders.
TEST_F(VerifierTest, NullValuesAndTypesAreReportedAndPrintAsPlaceholders) {
  auto print = [&] {
    std::string text;
    tarn::raw_string_ostream os(text);
    module->print(os);
    os.flush();
    return text;
  };
  Value a = constant(1);
  builder.create<test::AddOp>(loc, a, a);
  a.getDefiningOp()->erase();
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.add' op operand #0 is null"});
  EXPECT_EQ(print(), "\"builtin.module\"() ({\n"
                     "  %0 = \"test.add\"(<<NULL VALUE>>, <<NULL VALUE>>) : (<<NULL TYPE>>, <<NULL TYPE>>) -> i32\n"
                     "}) : () -> ()\n");
  module.getBody()->front().erase();

  OperationState typeless(loc, "test.ordered");
  typeless.addTypes({Type()});
  Value untyped = builder.create(typeless)->getResult(0);
  OperationState user(loc, "test.ordered");
  user.addOperands({untyped});
  builder.create(user);
  EXPECT_EQ(verifyAndCollect(), (std::vector<std::string>{"'test.ordered' op result #0 has a null type",
                                                          "'test.ordered' op operand #0 has a null type"}));
  EXPECT_TRUE(tarn::failed(lastResult));
  EXPECT_EQ(print(), "\"builtin.module\"() ({\n"
                     "  %0 = \"test.ordered\"() : () -> <<NULL TYPE>>\n"
                     "  \"test.ordered\"(%0) : (<<NULL TYPE>>) -> ()\n"
                     "}) : () -> ()\n");
}

// A successful verify marks each op verified; any change of an op clears
// the mark on it and on its ancestors (whose verification covered it), so a
// printer never trusts a stale mark.
TEST_F(VerifierTest, ChangesClearTheVerifiedMark) {
  Operation *region = makeRegionOp(1);
  builder.setInsertionPointToEnd(&region->getRegion(0).front());
  Value x = constant(1), y = constant(2);
  Operation *add = builder.create<test::AddOp>(loc, x, x);
  builder.create<test::ReturnOp>(loc);
  auto verifyAll = [&] {
    EXPECT_TRUE(verifyAndCollect().empty());
    EXPECT_TRUE(add->isKnownVerified() && region->isKnownVerified() && module->isKnownVerified());
  };
  auto expectCleared = [&](const char *what, bool addCleared) {
    EXPECT_EQ(add->isKnownVerified(), !addCleared) << what;
    EXPECT_FALSE(region->isKnownVerified()) << what;
    EXPECT_FALSE(module->isKnownVerified()) << what;
  };
  struct Change {
    const char *what;
    std::function<void()> apply;
    bool clearsAdd;
  };
  std::vector<Change> changes = {
      {"operand", [&] { add->setOperand(1, y); }, true},
      {"replaced uses", [&] { x.replaceAllUsesWith(y); }, true},
      {"discardable attribute", [&] { add->setAttr("note", builder.getUnitAttr()); }, true},
      {"removed attribute", [&] { add->removeAttr("note"); }, true},
      {"result type", [&] { y.setType(builder.getI32Type()); }, true},
      {"op inserted beside", [&] { builder.setInsertionPoint(add); constant(3); }, false},
      {"op removed", [&] { add->getPrevNode()->erase(); }, false},
      {"block added", [&] { region->getRegion(0).push_back(new Block()); }, false},
  };
  for (const Change &change : changes) {
    verifyAll();
    change.apply();
    expectCleared(change.what, change.clearsAdd);
    if (change.what == std::string("block added"))
      region->getRegion(0).back().erase();
  }
}

// Appending an op at the end of a block, as the readers build blocks, keeps
// what any insert keeps: the ancestors verify again, and a valid op
// numbering goes on from the last op (an invalid one stays invalid).
TEST_F(VerifierTest, AppendingAnOpClearsTheMarkAndKeepsTheNumbering) {
  Operation *region = makeRegionOp(1);
  Block &body = region->getRegion(0).front();
  builder.setInsertionPointToEnd(&body);
  Value x = constant(1);
  builder.create<test::AddOp>(loc, x, x);
  Operation *ret = builder.create<test::ReturnOp>(loc);
  ASSERT_TRUE(verifyAndCollect().empty());
  ASSERT_TRUE(region->isKnownVerified() && module->isKnownVerified());
  body.recomputeOpOrder();

  auto detachedConstant = [&](int32_t value) {
    OpBuilder detached(&context);
    Operation *op = detached.create<test::ConstantOp>(loc, detached.getI32IntegerAttr(value)).getOperation();
    EXPECT_EQ(op->getBlock(), nullptr);
    return op;
  };
  Operation *appended = detachedConstant(2);
  body.push_back(appended);
  EXPECT_EQ(appended->getBlock(), &body);
  EXPECT_EQ(&body.back(), appended);
  EXPECT_EQ(appended->getPrevNode(), ret);
  EXPECT_EQ(ret->getNextNode(), appended);
  EXPECT_FALSE(region->isKnownVerified());
  EXPECT_FALSE(module->isKnownVerified());
  EXPECT_TRUE(body.isOpOrderValid());
  EXPECT_TRUE(ret->isBeforeInBlock(appended));
  EXPECT_FALSE(appended->isBeforeInBlock(ret));

  body.invalidateOpOrder();
  Operation *second = detachedConstant(3);
  body.push_back(second);
  EXPECT_FALSE(body.isOpOrderValid());
  EXPECT_TRUE(appended->isBeforeInBlock(second));
  EXPECT_TRUE(body.isOpOrderValid());

  // insert() at the end appends, numbering and all; before an op it links
  // the op in and leaves the numbering to be recomputed.
  Operation *atEnd = detachedConstant(5);
  body.getOperations().insert(body.end(), atEnd);
  EXPECT_EQ(&body.back(), atEnd);
  EXPECT_EQ(atEnd->getPrevNode(), second);
  EXPECT_TRUE(body.isOpOrderValid());
  EXPECT_TRUE(second->isBeforeInBlock(atEnd));
  Operation *inside = detachedConstant(6);
  body.getOperations().insert(Block::iterator(atEnd, &body.getOperations()), inside);
  EXPECT_EQ(inside->getPrevNode(), second);
  EXPECT_EQ(inside->getNextNode(), atEnd);
  EXPECT_EQ(second->getNextNode(), inside);
  EXPECT_EQ(atEnd->getPrevNode(), inside);
  EXPECT_FALSE(body.isOpOrderValid());
  EXPECT_TRUE(second->isBeforeInBlock(inside));
  EXPECT_TRUE(inside->isBeforeInBlock(atEnd));

  // Into an empty block: the op is both ends of the list.
  Block *empty = new Block();
  region->getRegion(0).push_back(empty);
  Operation *only = detachedConstant(4);
  empty->push_back(only);
  EXPECT_EQ(&empty->front(), only);
  EXPECT_EQ(&empty->back(), only);
  EXPECT_EQ(only->getPrevNode(), nullptr);
  EXPECT_EQ(only->getNextNode(), nullptr);
}

TEST_F(VerifierTest, DominanceAcrossBlocksAndRegions) {
  // entry -> (left | right) -> join; a value of `left` used in `join`
  // does not dominate it, one of `entry` does.
  Operation *op = makeRegionOp(0);
  Region &region = op->getRegion(0);
  Block *entry = builder.createBlock(&region);
  Block *left = builder.createBlock(&region);
  Block *right = builder.createBlock(&region);
  Block *join = builder.createBlock(&region);
  auto branchTo = [&](Block *from, Block *to) {
    builder.setInsertionPointToEnd(from);
    OperationState br(loc, "test.br");
    br.addSuccessors(to);
    builder.create(br);
  };
  builder.setInsertionPointToEnd(entry);
  Value inEntry = constant(1);
  OperationState cond(loc, "test.br");
  cond.addSuccessors(left);
  builder.create(cond);
  // Make `right` reachable too: entry's terminator goes to left only, so
  // left branches to right, and both reach join.
  builder.setInsertionPointToEnd(left);
  Value inLeft = constant(2);
  OperationState toRight(loc, "test.br");
  toRight.addSuccessors(right);
  builder.create(toRight);
  branchTo(right, join);
  builder.setInsertionPointToEnd(join);
  Operation *use = builder.create<test::AddOp>(loc, inEntry, inLeft);
  builder.create<test::ReturnOp>(loc);
  // left dominates right and join here (a chain): accepted.
  EXPECT_TRUE(verifyAndCollect().empty());

  // Add an edge entry -> join through a second path: make entry branch to
  // right instead, so left no longer dominates join.
  entry->back().setSuccessor(right, 0);
  left->back().setSuccessor(join, 0);
  std::vector<std::string> messages = verifyAndCollect();
  EXPECT_EQ(messages, std::vector<std::string>{"'test.add' op operand #1 does not dominate this use"});
  use->setOperand(1, inEntry);
  EXPECT_TRUE(verifyAndCollect().empty());

  // A value defined in a nested region is not visible outside it.
  builder.setInsertionPoint(use);
  Operation *inner = makeRegionOp(1);
  builder.setInsertionPointToEnd(&inner->getRegion(0).front());
  Value nested = constant(3);
  // A use of an outer value from inside the nested region is fine.
  builder.create<test::AddOp>(loc, inEntry, nested);
  builder.create<test::ReturnOp>(loc);
  EXPECT_TRUE(verifyAndCollect().empty());
  use->setOperand(0, nested);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.add' op operand #0 does not dominate this use"});
  use->setOperand(0, inEntry);
}

// Dominance on random control flow: loops, self edges, blocks that no path
// reaches and uses nested in a region inside the using block. For every
// pair of blocks, a use in one of the other's value verifies exactly when
// the defining block dominates the using one, as a search that removes the
// defining block finds: the entry dominates every reachable block, a block
// dominates itself, and an unreachable block is dominated by all (its uses
// are not checked) but dominates no reachable block.
TEST_F(VerifierTest, DominanceMatchesReachabilityOnRandomControlFlow) {
  context.allowUnregisteredDialects();
  std::mt19937 rng(5);
  for (int round = 0; round < 150; ++round) {
    unsigned count = 2 + rng() % 15;
    builder.setInsertionPointToEnd(module.getBody());
    Operation *op = makeRegionOp(0);
    Region &region = op->getRegion(0);
    std::vector<Block *> blocks;
    for (unsigned i = 0; i < count; ++i)
      blocks.push_back(builder.createBlock(&region));
    // Edges to any block but the entry (which has no predecessors).
    std::vector<std::vector<unsigned>> successors(count);
    for (unsigned i = 0; i < count; ++i)
      for (unsigned k = rng() % 4; k > 0; --k)
        successors[i].push_back(1 + rng() % (count - 1));
    std::vector<Value> values;
    std::vector<Operation *> uses;
    for (unsigned i = 0; i < count; ++i) {
      builder.setInsertionPointToEnd(blocks[i]);
      values.push_back(constant(i));
      Operation *nest = nullptr;
      if (rng() % 3 == 0) {
        nest = makeRegionOp(1);
        builder.setInsertionPointToEnd(&nest->getRegion(0).front());
      }
      uses.push_back(builder.create<test::AddOp>(loc, values[i], values[i]));
      if (nest) {
        builder.create<test::ReturnOp>(loc);
        builder.setInsertionPointToEnd(blocks[i]);
      }
      OperationState branch(loc, "cfg.branch");
      for (unsigned to : successors[i])
        branch.addSuccessors(blocks[to]);
      builder.create(branch);
    }
    // Whether `target` is reached from the entry without passing `removed`.
    auto reaches = [&](unsigned target, std::optional<unsigned> removed) {
      std::vector<bool> seen(count);
      std::vector<unsigned> work;
      if (removed != 0u) {
        seen[0] = true;
        work.push_back(0);
      }
      while (!work.empty()) {
        unsigned at = work.back();
        work.pop_back();
        for (unsigned to : successors[at])
          if (!seen[to] && removed != to) {
            seen[to] = true;
            work.push_back(to);
          }
      }
      return bool(seen[target]);
    };
    ASSERT_TRUE(verifyAndCollect().empty()) << "round " << round;
    for (unsigned def = 0; def < count; ++def)
      for (unsigned user = 0; user < count; ++user) {
        bool dominates = def == user || !reaches(user, std::nullopt) || !reaches(user, def);
        uses[user]->setOperand(1, values[def]);
        std::vector<std::string> messages = verifyAndCollect();
        uses[user]->setOperand(1, values[user]);
        std::vector<std::string> expected;
        if (!dominates)
          expected.push_back("'test.add' op operand #1 does not dominate this use");
        EXPECT_EQ(messages, expected) << "round " << round << ": block " << def << " for block " << user;
      }
    op->erase();
  }
}

TEST_F(VerifierTest, IsolatedFromAboveAndSymbolChecks) {
  Value outside = constant(1);
  OperationState state(loc, "test.isolated");
  state.addRegion()->push_back(new Block());
  Operation *isolated = builder.create(state);
  builder.setInsertionPointToEnd(&isolated->getRegion(0).front());
  Operation *use = builder.create<test::AddOp>(loc, outside, outside);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.add' op using value defined outside the region"});
  use->erase();
  EXPECT_TRUE(verifyAndCollect().empty());

  // Symbols: results forbidden, a SymbolTable parent required.
  builder.setInsertionPointToEnd(module.getBody());
  OperationState symbol(loc, "test.symbol");
  symbol.addAttribute("sym_name", builder.getStringAttr("s"));
  symbol.addTypes(builder.getI32Type());
  Operation *withResult = builder.create(symbol);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.symbol' op symbols must not have results"});
  withResult->erase();
  OperationState region(loc, "test.region");
  region.addRegion()->push_back(new Block());
  Operation *notATable = builder.create(region);
  builder.setInsertionPointToEnd(&notATable->getRegion(0).front());
  OperationState nestedSymbol(loc, "test.symbol");
  nestedSymbol.addAttribute("sym_name", builder.getStringAttr("t"));
  builder.create(nestedSymbol);
  builder.create<test::ReturnOp>(loc);
  EXPECT_EQ(verifyAndCollect(),
            std::vector<std::string>{"'test.symbol' op symbol's parent must have the SymbolTable trait"});
}

// The walk that verifies the nested ops also answers the region pass's
// isolation and symbol-use checks; the first fault reported stays the one
// those checks find in their own order.
TEST_F(VerifierTest, RegionPassChecksReportTheirFirstFaultInTheirOwnOrder) {
  Value outside = constant(1);
  Operation *isolated = makeIsolated();
  Block &body = isolated->getRegion(0).front();
  builder.setInsertionPointToEnd(&body);
  // Two uses from outside: the one in a nested region comes first in the
  // body, but the isolation check looks at the ops of a region before the
  // regions nested in them.
  Operation *region = makeRegionOp(1);
  builder.setInsertionPointToEnd(&region->getRegion(0).front());
  builder.create<test::AddOp>(loc, outside, outside);
  builder.create<test::ReturnOp>(loc);
  builder.setInsertionPointToEnd(&body);
  OperationState operandOnly(loc, "test.region");
  operandOnly.addOperands(outside);
  Operation *later = builder.create(operandOnly);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.region' op using value defined outside the region"});
  later->erase();
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.add' op using value defined outside the region"});
  region->erase();
  EXPECT_TRUE(verifyAndCollect().empty());

  // A symbol fault of a table and an isolation fault in it: the isolated op's
  // own region pass comes first, then the table's symbol uses.
  builder.setInsertionPointToEnd(module.getBody());
  OperationState table(loc, "test.table");
  table.addRegion()->push_back(new Block());
  Operation *tableOp = builder.create(table);
  builder.setInsertionPointToEnd(&tableOp->getRegion(0).front());
  OperationState use(loc, "test.use");
  use.addAttribute("callee", FlatSymbolRefAttr::get(&context, "missing"));
  builder.create(use);
  Value innerOutside = constant(2);
  Operation *inner = makeIsolated();
  builder.setInsertionPointToEnd(&inner->getRegion(0).front());
  Operation *add = builder.create<test::AddOp>(loc, innerOutside, innerOutside);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.add' op using value defined outside the region"});
  add->erase();
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.use' op 'missing' does not reference a valid symbol"});
}

// A check that an op hands over to the walk over its body is made on what
// the walk met, and still reports before the faults of the body, and before
// the op's region pass, as it did when the op made it before the walk.
TEST_F(VerifierTest, AHandedOverCheckReportsBeforeTheBodyItWaitsFor) {
  Operation *ordered = makeOrdered({"check_returns"}, /*withRegion=*/true);
  Block &body = ordered->getRegion(0).front();
  builder.setInsertionPointToEnd(&body);
  Operation *region = makeRegionOp(1);
  builder.setInsertionPointToEnd(&region->getRegion(0).front());
  Operation *returnOp = builder.create<test::ReturnOp>(loc);
  auto logged = [](const char *entry) {
    const std::vector<std::string> &log = test::verificationLog();
    return std::count(log.begin(), log.end(), entry);
  };
  EXPECT_TRUE(verifyAndCollect().empty());
  EXPECT_EQ(logged("returns:handed"), 1);
  EXPECT_EQ(logged("returns:own"), 0);

  returnOp->setAttr("bad", builder.getUnitAttr());
  test::verificationLog().clear();
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.return' op is bad"});
  EXPECT_EQ(logged("returns:handed"), 1);
  // The op's region pass comes after the check, which failed.
  EXPECT_EQ(logged("regions"), 0);

  // A fault of the body before the return: the check, made on the returns
  // it finds, reports first, and the fault is not reported.
  builder.setInsertionPointToStart(&body);
  makeOrdered({"fail_first"});
  test::verificationLog().clear();
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.return' op is bad"});
  EXPECT_EQ(logged("returns:own"), 1);
  EXPECT_EQ(logged("returns:handed"), 0);
  returnOp->removeAttr("bad");
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.ordered' op first check failed"});

  // Without the walk, the op makes the check itself.
  returnOp->setAttr("bad", builder.getUnitAttr());
  test::verificationLog().clear();
  {
    CapturingDiagnosticHandler handler(&context);
    EXPECT_TRUE(tarn::failed(verify(ordered, /*verifyRecursively=*/false)));
    EXPECT_EQ(handler.getMessages(), std::vector<std::string>{"'test.return' op is bad"});
  }
  EXPECT_EQ(logged("returns:own"), 1);

  // Once the check has passed, the body's faults are reported as usual, and
  // the ops after the checked op report theirs.
  returnOp->removeAttr("bad");
  builder.setInsertionPointToEnd(module.getBody());
  makeOrdered({"fail_first"});
  EXPECT_EQ(verifyAndCollect(), (std::vector<std::string>{"'test.ordered' op first check failed",
                                                          "'test.ordered' op first check failed"}));
}

// A use from outside two nested isolated ops is the inner one's fault; a
// use inside the outer one of its own value is not.
TEST_F(VerifierTest, TheInnermostIsolatedOpReportsAUseFromOutside) {
  Value outside = constant(1);
  Operation *outer = makeIsolated();
  builder.setInsertionPointToEnd(&outer->getRegion(0).front());
  Value own = constant(2);
  Operation *inner = makeIsolated();
  builder.setInsertionPointToEnd(&inner->getRegion(0).front());
  Operation *region = makeRegionOp(1);
  builder.setInsertionPointToEnd(&region->getRegion(0).front());
  Operation *use = builder.create<test::AddOp>(loc, own, own);
  builder.create<test::ReturnOp>(loc);
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.add' op using value defined outside the region"});
  use->setOperands({outside, outside});
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.add' op using value defined outside the region"});
  // Moved into the outer op's block, the same use of its own value is fine,
  // and the use from outside the outer op is its fault.
  use->moveBefore(inner);
  use->setOperands({own, own});
  EXPECT_TRUE(verifyAndCollect().empty());
  use->setOperands({outside, outside});
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.add' op using value defined outside the region"});
}

TEST_F(VerifierTest, UnregisteredOpsGetOnlyAttributeChecksAndNestedOps) {
  context.allowUnregisteredDialects();
  OperationState state(loc, "other.op");
  state.addAttribute("test.alpha", builder.getUnitAttr());
  state.addRegion()->push_back(new Block());
  Operation *unknown = builder.create(state);
  builder.setInsertionPointToEnd(&unknown->getRegion(0).front());
  makeOrdered({"fail_first"});
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.ordered' op first check failed"});
  EXPECT_EQ(test::verificationLog().front(), "attr:test.alpha");
}

} // namespace

namespace {

class FunctionVerifierTest : public VerifierTest {
protected:
  Operation *makeFunc(ArrayAttr argAttrs, ArrayAttr resAttrs) {
    OperationState state(loc, "test.func");
    state.addAttribute("sym_name", builder.getStringAttr("f"));
    Type i32 = builder.getI32Type();
    state.addAttribute("function_type", builder.getTypeAttr(builder.getFunctionType({i32, i32}, {i32})));
    if (argAttrs)
      state.addAttribute("arg_attrs", argAttrs);
    if (resAttrs)
      state.addAttribute("res_attrs", resAttrs);
    state.addRegion();
    return builder.create(state);
  }
  DictionaryAttr dict(tarn::StringRef name) {
    return builder.getDictionaryAttr({builder.getNamedAttr(name, builder.getUnitAttr())});
  }
};

TEST_F(FunctionVerifierTest, ChecksRunInOrderAndReachTheDialectHooks) {
  Operation *func = makeFunc(builder.getArrayAttr({dict("test.a"), builder.getDictionaryAttr({})}),
                             builder.getArrayAttr({dict("test.r")}));
  EXPECT_TRUE(verifyAndCollect().empty());
  EXPECT_EQ(test::verificationLog(),
            (std::vector<std::string>{"type", "arg:0:0:test.a", "result:0:0:test.r", "body"}));
  auto function = tarn::cast<FunctionOpInterface>(func);
  EXPECT_EQ(function.getNumArguments(), 2u);
  EXPECT_EQ(function.getArgAttrDict(0).size(), 1u);
  // Out of range gives an empty dictionary.
  EXPECT_TRUE(function.getArgAttrDict(7).empty());
}

TEST_F(FunctionVerifierTest, ArgumentAttributesMustBeDialectPrefixedDictionaries) {
  makeFunc(builder.getArrayAttr({dict("plain"), builder.getDictionaryAttr({})}), ArrayAttr());
  EXPECT_EQ(verifyAndCollect(), std::vector<std::string>{"'test.func' op arguments may only have dialect attributes"});
  module->erase();
  module = ModuleOp::create(loc);
  builder.setInsertionPointToEnd(module.getBody());
  test::verificationLog().clear();
  makeFunc(builder.getArrayAttr({dict("test.a")}), ArrayAttr());
  std::vector<std::string> messages = verifyAndCollect();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("expects argument attribute array"), std::string::npos) << messages[0];
  // verifyType ran first, the body check never.
  EXPECT_EQ(test::verificationLog(), std::vector<std::string>{"type"});
}

} // namespace
