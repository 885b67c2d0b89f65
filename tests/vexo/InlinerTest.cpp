// The inliner interface's defaults and inlineCall on the test dialect.
#include "RewriteTestDialect.h"

#include "vexo/IR/Verifier.h"
#include "vexo/Transforms/InliningUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace vexo;
using namespace vexo::rwtest;

namespace {

// Builds small callers and callees in the test dialect, inlines through inlineCall or inlineCalls,
// and compares the op names left in the blocks, in order, with what is expected. All helpers share
// the one builder in `ir`: makeFunc leaves it inside the new function's body, so the ops created
// next land there and the order of the helper calls decides where they go. The dialect's interface
// keeps a log of the questions the inliner asks; tests clear it after building the IR and before
// inlining, so it holds one run. Callees are handed over directly by inlineInto, whereas
// inlineCalls finds them by symbol name and reports kept calls as warnings.
class InlinerTest : public ::testing::Test {
protected:
  RewriteTestIR ir;
  // Members are initialised in declaration order: `ctx` points into `ir`, and `inliner` is built
  // from `ctx`, so neither may move above the one it depends on.
  VEXOContext *ctx = &ir.context;
  InlinerInterface inliner{ctx};

  // The inliner hands out its interfaces as const, but the tests must clear the log, hence the
  // const_cast. The static_cast holds as long as the interface registered for "rwtest" is a
  // TestInlinerInterface.
  TestInlinerInterface &dialectInterface() {
    auto *interface = inliner.getInterfaceFor(ctx->getLoadedDialect("rwtest"));
    return *const_cast<TestInlinerInterface *>(static_cast<const TestInlinerInterface *>(interface));
  }

  // @neg(x) { return neg(x) }
  FuncOp makeNegCallee() {
    // The builder now stands in the body of @neg, which is why the two creates below need no
    // insertion point of their own.
    FuncOp callee = ir.makeFunc("neg", {ir.i32()}, {ir.i32()});
    Value result = NegOp::create(ir.builder, ir.unknownLoc, callee.getBody().getArgument(0));
    ReturnOp::create(ir.builder, ir.unknownLoc, result);
    return callee;
  }

  // @caller(a) { r = call @name(a); print(r); return }
  CallOp makeCaller(tarn::StringRef name, Type resultType = Type()) {
    FuncOp caller = ir.makeFunc("caller", {ir.i32()});
    TypeRange results = resultType ? TypeRange(resultType) : TypeRange();
    CallOp call = CallOp::create(ir.builder, ir.unknownLoc, name, results, caller.getBody().getArgument(0));
    PrintOp::create(ir.builder, ir.unknownLoc, call->getResults());
    ReturnOp::create(ir.builder, ir.unknownLoc, {});
    return call;
  }

  // Passes the callee's own region as the source and looks nothing up by name. With `clone` false
  // the callee's blocks are moved rather than copied, and the callee is left without a body.
  tarn::LogicalResult inlineInto(CallOp call, FuncOp callee, bool clone = true) {
    return inlineCall(inliner, CallOpInterface(call.getOperation()), CallableOpInterface(callee.getOperation()),
                      callee.getCallableRegion(), clone);
  }
};

TEST_F(InlinerTest, DialectInterfaceDefaultsRefuseEverythingAndChangeNothing) {
  ir.makeFunc("f", {ir.i32()});
  Operation *op = ForbiddenOp::create(ir.builder, ir.unknownLoc);
  // A value with an ordinary type; the conversion is asked for the very type it already has, and
  // the default still makes nothing.
  Value argument = ir.constant(1, ir.i32());
  DialectInlinerInterface defaults(ctx->getLoadedDialect("rwtest"));
  IRMapping mapping;
  Region *region = op->getParentRegion();
  // The three legality questions (call into callable, region into region, op into region) each get
  // a no, so a dialect must override them before anything of its own is inlined.
  EXPECT_FALSE(defaults.isLegalToInline(op, op, true));
  EXPECT_FALSE(defaults.isLegalToInline(region, region, true, mapping));
  EXPECT_FALSE(defaults.isLegalToInline(op, region, true, mapping));
  EXPECT_TRUE(defaults.shouldAnalyzeRecursively(op));
  // Null means that no conversion op was made. The two handlers below differ: they give back the
  // value they were passed, so the inliner can use their answer without a check for a default.
  EXPECT_EQ(defaults.materializeCallConversion(ir.builder, argument, ir.i32(), ir.unknownLoc), nullptr);
  EXPECT_EQ(defaults.handleArgument(ir.builder, op, op, argument, DictionaryAttr()), argument);
  EXPECT_EQ(defaults.handleResult(ir.builder, op, op, argument, DictionaryAttr()), argument);
  EXPECT_TRUE(defaults.allowSingleBlockOptimization(tarn::make_range(region->begin(), region->end())));
  EXPECT_EQ(defaults.getID(), DialectInlinerInterface::getInterfaceID());
}

TEST_F(InlinerTest, SingleBlockBodyGoesBeforeTheCallAndItsReturnReplacesTheResults) {
  FuncOp callee = makeNegCallee();
  CallOp call = makeCaller("neg", ir.i32());
  Block *callerBody = call->getBlock();
  Value a = callerBody->getArgument(0);
  // Drops what was logged so far, so that the exact comparison below sees the questions of this
  // one inlining.
  dialectInterface().log.clear();

  ASSERT_TRUE(tarn::succeeded(inlineInto(call, callee)));
  // The order is from the outside in: first the call, then the region as a whole, then the body's
  // ops one by one, the return included. The terminator's values are handed over last, once
  // everything has been agreed to.
  EXPECT_EQ(dialectInterface().log,
            (std::vector<std::string>{"call rwtest.call", "region rwtest.func", "op rwtest.neg", "op rwtest.return",
                                      "terminator-values rwtest.return"}));
  // The call is gone and @neg's return was not copied: the return's operand stands in for the
  // call's result, and the return seen here is the caller's own.
  EXPECT_EQ(RewriteTestIR::opNames(*callerBody),
            (std::vector<std::string>{"rwtest.neg", "rwtest.print", "rwtest.return"}));
  Operation *neg = &callerBody->front();
  EXPECT_EQ(neg->getOperand(0), a) << "the callee's argument became the call's operand";
  // The next op is the print, which used to read the call's result and now reads the negation.
  EXPECT_EQ(neg->getNextNode()->getOperand(0), neg->getResult(0));
  EXPECT_EQ(RewriteTestIR::opNames(callee.getBody()), (std::vector<std::string>{"rwtest.neg", "rwtest.return"}))
      << "the callee was cloned";
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));
}

TEST_F(InlinerTest, SeveralBlocksContinueInANewBlockThatTakesTheResults) {
  // @pick(c) { cond_br c, ^one, ^two  ^one: return 1  ^two: return 2 }
  FuncOp callee = ir.makeFunc("pick", {ir.i32()}, {ir.i32()});
  Region &body = callee->getRegion(0);
  // Pushing a block into the region gives the region ownership, so neither is deleted here. It
  // does not move the builder, so the conditional branch below still goes into the entry block.
  Block *one = new Block(), *two = new Block();
  body.push_back(one);
  body.push_back(two);
  CondBranchOp::create(ir.builder, ir.unknownLoc, callee.getBody().getArgument(0), one, two);
  ir.builder.setInsertionPointToEnd(one);
  ReturnOp::create(ir.builder, ir.unknownLoc, ir.constant(1, ir.i32()));
  ir.builder.setInsertionPointToEnd(two);
  ReturnOp::create(ir.builder, ir.unknownLoc, ir.constant(2, ir.i32()));

  CallOp call = makeCaller("pick", ir.i32());
  Block *callBlock = call->getBlock();
  Region *callerRegion = callBlock->getParent();
  dialectInterface().log.clear();
  ASSERT_TRUE(tarn::succeeded(inlineInto(call, callee)));

  // Four blocks: the one that held the call, the two arms copied from @pick, and the continuation.
  // @pick's entry adds no block, because its ops are placed in the call's block.
  ASSERT_EQ(callerRegion->size(), 4u);
  Block *inlinedOne = callBlock->getNextNode();
  Block *inlinedTwo = inlinedOne->getNextNode();
  Block *continuation = inlinedTwo->getNextNode();
  // The caller's print and return have moved out to the continuation, so the branch copied from
  // @pick's entry ends this block.
  EXPECT_EQ(RewriteTestIR::opNames(*callBlock), (std::vector<std::string>{"rwtest.cond_br"}));
  EXPECT_EQ(callBlock->back().getSuccessor(0), inlinedOne);
  EXPECT_EQ(callBlock->back().getSuccessor(1), inlinedTwo);
  // Each arm's return became a branch to the continuation that passes the returned constant along:
  // 1 from the first arm, 2 from the second.
  for (Block *arm : {inlinedOne, inlinedTwo}) {
    EXPECT_EQ(RewriteTestIR::opNames(*arm), (std::vector<std::string>{"rwtest.constant", "rwtest.br"}));
    EXPECT_EQ(arm->back().getSuccessor(0), continuation);
    EXPECT_EQ(arm->back().getOperand(0), arm->front().getResult(0));
  }
  // One block argument for each result of the call; it merges the values of the two arms, and the
  // print reads it in place of the call's result.
  ASSERT_EQ(continuation->getNumArguments(), 1u);
  EXPECT_EQ(RewriteTestIR::opNames(*continuation), (std::vector<std::string>{"rwtest.print", "rwtest.return"}));
  EXPECT_EQ(continuation->front().getOperand(0), continuation->getArgument(0));
  // Every inlined terminator is handed over, in block order.
  std::vector<std::string> &log = dialectInterface().log;
  // The iterator arithmetic on the next line needs three entries, so a shorter log has to end the
  // test here.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"terminator-block rwtest.cond_br", "terminator-block rwtest.return",
                                      "terminator-block rwtest.return"}));
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));
}

// Runs one refusal per level: the callable itself, an op directly in its body, and an op nested
// inside another op. For each, both the caller's block and the callee's body must list the same
// ops as before.
TEST_F(InlinerTest, AnyNoLeavesTheIRUntouched) {
  struct Case {
    const char *what;
    // Changes a fresh @neg so that inlining it is refused. It may move the shared builder freely,
    // since makeCaller sets it again.
    std::function<void(RewriteTestIR &, FuncOp)> spoil;
  };
  std::vector<Case> cases = {
      {"the callable refuses", [](RewriteTestIR &, FuncOp callee) { callee->setAttr("rwtest.noinline", UnitAttr::get(callee->getContext())); }},
      {"a body op refuses",
       [](RewriteTestIR &t, FuncOp callee) {
         // Puts the forbidden op ahead of the negation and the return that makeNegCallee made, so
         // the return stays last.
         t.builder.setInsertionPointToStart(&callee.getBody());
         ForbiddenOp::create(t.builder, t.unknownLoc);
       }},
      {"a nested op refuses",
       [](RewriteTestIR &t, FuncOp callee) {
         t.builder.setInsertionPointToStart(&callee.getBody());
         // The region op itself is acceptable; the refusal has to come from looking inside it, one
         // level further down.
         RegionOp region = RegionOp::create(t.builder, t.unknownLoc);
         t.builder.setInsertionPointToEnd(&region.getBody());
         ForbiddenOp::create(t.builder, t.unknownLoc);
         ReturnOp::create(t.builder, t.unknownLoc, {});
       }},
  };
  for (const Case &c : cases) {
    FuncOp callee = makeNegCallee();
    c.spoil(ir, callee);
    CallOp call = makeCaller("neg", ir.i32());
    // Names are compared rather than pointers; a leftover copy, a missing call or a changed order
    // would show up.
    std::vector<std::string> before = RewriteTestIR::opNames(*call->getBlock());
    std::vector<std::string> calleeBefore = RewriteTestIR::opNames(callee.getBody());
    EXPECT_TRUE(tarn::failed(inlineInto(call, callee))) << c.what;
    EXPECT_EQ(RewriteTestIR::opNames(*call->getBlock()), before) << c.what;
    EXPECT_EQ(RewriteTestIR::opNames(callee.getBody()), calleeBefore) << c.what;
    // The caller and the callee are both removed, so that the next case can define @caller and
    // @neg again in the same module without duplicate symbols. The caller, which refers to @neg,
    // goes first.
    call->getParentOp()->erase();
    callee->erase();
  }
}

// The same nested forbidden op that causes a refusal in the test above does no harm here, because
// the attribute on the region op makes the dialect decline to have its inside analysed.
TEST_F(InlinerTest, OpsWhoseDialectSaysSoAreNotLookedInto) {
  FuncOp callee = makeNegCallee();
  ir.builder.setInsertionPointToStart(&callee.getBody());
  RegionOp opaque = RegionOp::create(ir.builder, ir.unknownLoc);
  opaque->setAttr("rwtest.opaque", UnitAttr::get(ctx));
  ir.builder.setInsertionPointToEnd(&opaque.getBody());
  ForbiddenOp::create(ir.builder, ir.unknownLoc);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  CallOp call = makeCaller("neg", ir.i32());
  dialectInterface().log.clear();
  ASSERT_TRUE(tarn::succeeded(inlineInto(call, callee)));
  std::vector<std::string> &log = dialectInterface().log;
  // The first check shows that the question was asked about the region op, the second that its
  // answer was obeyed: the op inside was not offered for a decision.
  EXPECT_NE(std::find(log.begin(), log.end(), "recurse rwtest.region"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "op rwtest.forbidden"), log.end());
}

TEST_F(InlinerTest, BodiesGoOnlyWhereTheDestinationAllows) {
  // A call directly in the module: the builtin dialect has no inliner
  // interface, so its region takes no body.
  FuncOp callee = ir.makeFunc("leaf", {}, {});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  // makeFunc left the builder in the body of @leaf; this moves it to the module's own block, so
  // that the call sits outside any function.
  ir.builder.setInsertionPointToEnd(&ir.module->getRegion(0).front());
  CallOp call = CallOp::create(ir.builder, ir.unknownLoc, "leaf", {}, {});
  EXPECT_TRUE(tarn::failed(inlineInto(call, callee)));
  // A call that had been replaced would no longer be in a block.
  EXPECT_TRUE(call->getBlock());

  // Inside "rwtest.region" it may.
  ir.makeFunc("caller", {});
  RegionOp region = RegionOp::create(ir.builder, ir.unknownLoc);
  // Made before the builder enters the region op, so this return closes @caller, while the one
  // after the nested call closes the region.
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  ir.builder.setInsertionPointToEnd(&region.getBody());
  CallOp nested = CallOp::create(ir.builder, ir.unknownLoc, "leaf", {}, {});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  EXPECT_TRUE(tarn::succeeded(inlineInto(nested, callee)));
  // @leaf holds nothing but a return, which is not copied. What is left is the region's own
  // return, and the call has vanished without a trace.
  EXPECT_EQ(RewriteTestIR::opNames(region.getBody()), (std::vector<std::string>{"rwtest.return"}));
}

// Two refusals that come from the shape of the call and not from an answer of the dialect. Types
// of arguments may be converted, as the next test shows, but a result of another type ends the
// attempt.
TEST_F(InlinerTest, MismatchedCallsAreRefused) {
  FuncOp callee = makeNegCallee();
  // The call claims an i8 result; results are never converted.
  CallOp wrongResult = makeCaller("neg", ir.builder.getI8Type());
  EXPECT_TRUE(tarn::failed(inlineInto(wrongResult, callee)));
  // A recursive call inside its own callee.
  ir.builder.setInsertionPointToStart(&callee.getBody());
  // Its types do match, so the refusal comes from its place: the body to copy would contain the
  // very spot it is copied to.
  CallOp recursive =
      CallOp::create(ir.builder, ir.unknownLoc, "neg", {ir.i32()}, callee.getBody().getArgument(0));
  EXPECT_TRUE(tarn::failed(inlineInto(recursive, callee)));
}

TEST_F(InlinerTest, ArgumentsOfAnotherTypeAreConvertedOrTheCallIsLeftAlone) {
  // @take(x: i32, y: i32) { print(x, y); return }
  FuncOp callee = ir.makeFunc("take", {ir.i32(), ir.i32()});
  PrintOp::create(ir.builder, ir.unknownLoc, ValueRange(callee.getBody().getArguments()));
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  FuncOp caller = ir.makeFunc("caller", {ir.builder.getI8Type()});
  Value narrow = caller.getBody().getArgument(0);
  Value wide = ir.constant(1, ir.i32());
  // The first operand is i8 where @take wants i32, the second has the right type already. One call
  // thus covers an argument that needs a conversion and one that does not.
  CallOp call = CallOp::create(ir.builder, ir.unknownLoc, "take", {}, {narrow, wide});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  ASSERT_TRUE(tarn::succeeded(inlineInto(call, callee)));
  Block &body = caller.getBody();
  // There is a single cast, for the narrow operand, and it stands where the call stood. The
  // constant goes to the print directly, as the checks below show.
  EXPECT_EQ(RewriteTestIR::opNames(body),
            (std::vector<std::string>{"rwtest.constant", "rwtest.cast", "rwtest.print", "rwtest.return"}));
  Operation *cast = body.front().getNextNode();
  Operation *printer = cast->getNextNode();
  EXPECT_EQ(cast->getOperand(0), narrow);
  EXPECT_EQ(printer->getOperand(0), cast->getResult(0));
  EXPECT_EQ(printer->getOperand(1), wide);
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));

  // The second argument cannot be converted to index: the first conversion
  // is undone and the call stays.
  FuncOp indexCallee = ir.makeFunc("index", {ir.i32(), ir.builder.getIndexType()});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  FuncOp other = ir.makeFunc("other", {ir.builder.getI8Type()});
  Value otherNarrow = other.getBody().getArgument(0);
  // Passes the i8 value twice: i8 to i32 works for the first parameter, i8 to index fails for the
  // second. The failure thus comes when a conversion op has already been made.
  CallOp refused = CallOp::create(ir.builder, ir.unknownLoc, "index", {}, {otherNarrow, otherNarrow});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  dialectInterface().log.clear();
  EXPECT_TRUE(tarn::failed(inlineInto(refused, indexCallee)));
  // Both conversions were attempted, so the missing cast in the next check means that the first
  // one was removed again, not that it was skipped.
  EXPECT_EQ(std::count(dialectInterface().log.begin(), dialectInterface().log.end(), "convert"), 2);
  EXPECT_EQ(RewriteTestIR::opNames(other.getBody()), (std::vector<std::string>{"rwtest.call", "rwtest.return"}));
}

// The caller ends up exactly as it does when the body is cloned; the difference is on the callee's
// side, whose region has no blocks left to serve a second call.
TEST_F(InlinerTest, MovingTheBodyEmptiesTheCallee) {
  FuncOp callee = makeNegCallee();
  CallOp call = makeCaller("neg", ir.i32());
  Block *callerBody = call->getBlock();
  ASSERT_TRUE(tarn::succeeded(inlineInto(call, callee, /*clone=*/false)));
  EXPECT_TRUE(callee->getRegion(0).empty());
  EXPECT_EQ(RewriteTestIR::opNames(*callerBody),
            (std::vector<std::string>{"rwtest.neg", "rwtest.print", "rwtest.return"}));
  EXPECT_EQ(callerBody->front().getOperand(0), callerBody->getArgument(0));
}

TEST_F(InlinerTest, InlineCallsResolvesCalleesThroughTheSymbolTable) {
  makeNegCallee();
  CallOp known = makeCaller("neg", ir.i32());
  Block *callerBody = known->getBlock();
  // Places the unresolvable call before the caller's return, which has to stay last in the block.
  ir.builder.setInsertionPoint(&callerBody->back());
  CallOp::create(ir.builder, ir.unknownLoc, "missing", {}, {});
  // Counts the calls inlined, not those looked at: @neg is found, "missing" names no symbol, and
  // its call is left in place without stopping the run.
  EXPECT_EQ(inlineCalls(ir.module, inliner), 1u);
  EXPECT_EQ(RewriteTestIR::opNames(*callerBody),
            (std::vector<std::string>{"rwtest.neg", "rwtest.print", "rwtest.call", "rwtest.return"}));
}

// @name(x) { r = call @callee(x); return r }
static FuncOp makeForwarder(RewriteTestIR &ir, tarn::StringRef name, tarn::StringRef callee) {
  FuncOp func = ir.makeFunc(name, {ir.i32()}, {ir.i32()});
  CallOp call = CallOp::create(ir.builder, ir.unknownLoc, callee, TypeRange(ir.i32()), func.getBody().getArgument(0));
  ReturnOp::create(ir.builder, ir.unknownLoc, call->getResults());
  return func;
}

// Walks everything nested in `root`, so calls inside functions and inside nested regions are
// counted as well.
static unsigned countCalls(Operation *root) {
  unsigned count = 0;
  root->walk([&](Operation *op) { count += tarn::isa<CallOp>(op) ? 1 : 0; });
  return count;
}

TEST_F(InlinerTest, InlineCallsFollowsTheCallsThatBodiesBringInWhateverTheOrder) {
  // Callers before their callees, then the other way round.
  makeForwarder(ir, "top", "mid");
  makeForwarder(ir, "mid", "neg");
  makeNegCallee();
  makeForwarder(ir, "mid2", "neg");
  makeForwarder(ir, "top2", "mid2");
  // Callees go first, so each top call takes in a body that calls nothing
  // any more: two calls inlined per chain, none left.
  EXPECT_EQ(inlineCalls(ir.module, inliner), 4u);
  EXPECT_EQ(countCalls(ir.module), 0u);
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));
}

// @ping and @pong call each other and @self calls itself. @entry is in no cycle, yet its call is
// kept too, because what counts is whether the callee is recursive.
TEST_F(InlinerTest, InlineCallsKeepsTheCallsOfRecursiveCallablesAndSaysSo) {
  CapturingDiagnosticHandler diagnostics(ctx);
  makeForwarder(ir, "entry", "ping");
  makeForwarder(ir, "ping", "pong");
  makeForwarder(ir, "pong", "ping");
  makeForwarder(ir, "self", "self");
  EXPECT_EQ(inlineCalls(ir.module, inliner), 0u);
  EXPECT_EQ(countCalls(ir.module), 4u);
  // One warning for each of the four kept calls; @ping is named twice because both @entry and
  // @pong call it.
  EXPECT_EQ(diagnostics.getMessages(),
            (std::vector<std::string>{"call not inlined: @ping is recursive", "call not inlined: @pong is recursive",
                                      "call not inlined: @ping is recursive", "call not inlined: @self is recursive"}));
  for (const CapturedDiagnostic &diag : diagnostics.getDiagnostics())
    EXPECT_EQ(diag.severity, DiagnosticSeverity::Warning);
}

// A body a block of which ends in an op of no registered class: the
// inliner cannot tell whether it returns, so the call stays, through
// inlineCall (which fails and changes nothing) and through inlineCalls
// (which says so at the call, once, and goes on with the other calls).
TEST_F(InlinerTest, BodiesEndingInAnUnknownOpAreLeftCalled) {
  CapturingDiagnosticHandler diagnostics(ctx);
  FuncOp mystery = ir.makeFunc("mystery", {ir.i32()}, {ir.i32()});
  Value negated = NegOp::create(ir.builder, ir.unknownLoc, mystery.getBody().getArgument(0));
  // Built from a bare name, since there is no op class to create it with. It is the last op of the
  // block, in the place where a return would be.
  OperationState state(ir.unknownLoc, "rwtest.mystery");
  state.addOperands(negated);
  ir.builder.create(state);
  // @branches(c) { cond_br c, ^a, ^b  ^a: return  ^b: "rwtest.other"() }
  FuncOp branches = ir.makeFunc("branches", {ir.i32()});
  Block *a = new Block(), *b = new Block();
  branches->getRegion(0).push_back(a);
  branches->getRegion(0).push_back(b);
  CondBranchOp::create(ir.builder, ir.unknownLoc, branches.getBody().getArgument(0), a, b);
  ir.builder.setInsertionPointToEnd(a);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  ir.builder.setInsertionPointToEnd(b);
  ir.builder.create(OperationState(ir.unknownLoc, "rwtest.other"));
  makeNegCallee();

  FuncOp caller = ir.makeFunc("caller", {ir.i32()});
  Value x = caller.getBody().getArgument(0);
  CallOp first = CallOp::create(ir.builder, ir.loc(1), "mystery", TypeRange(ir.i32()), x);
  PrintOp::create(ir.builder, ir.unknownLoc, first->getResults());
  CallOp second = CallOp::create(ir.builder, ir.loc(2), "branches", {}, x);
  CallOp third = CallOp::create(ir.builder, ir.loc(3), "neg", TypeRange(ir.i32()), x);
  PrintOp::create(ir.builder, ir.unknownLoc, third->getResults());
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  Block &callerBody = caller.getBody();

  EXPECT_TRUE(tarn::failed(inlineInto(first, mystery)));
  EXPECT_TRUE(tarn::failed(inlineInto(second, branches)));
  // @branches has three blocks; had the refusal come after the caller was split, more than one
  // block would be here.
  EXPECT_EQ(caller->getRegion(0).getBlocks().size(), 1u);
  EXPECT_EQ(RewriteTestIR::opNames(callerBody),
            (std::vector<std::string>{"rwtest.call", "rwtest.print", "rwtest.call", "rwtest.call", "rwtest.print",
                                      "rwtest.return"}));
  // inlineCall reports its refusal through its result alone. The warnings checked below therefore
  // all stem from inlineCalls.
  EXPECT_TRUE(diagnostics.getMessages().empty());

  // The one is the call to @neg, which comes after the two kept calls: a refusal does not end the
  // run.
  EXPECT_EQ(inlineCalls(ir.module, inliner), 1u);
  EXPECT_EQ(RewriteTestIR::opNames(callerBody),
            (std::vector<std::string>{"rwtest.call", "rwtest.print", "rwtest.call", "rwtest.neg", "rwtest.print",
                                      "rwtest.return"}));
  EXPECT_EQ(diagnostics.getMessages(),
            (std::vector<std::string>{
                "call not inlined: @mystery ends a block with 'rwtest.mystery', which the inliner does not know",
                "call not inlined: @branches ends a block with 'rwtest.other', which the inliner does not know"}));
  ASSERT_EQ(diagnostics.getDiagnostics().size(), 2u);
  EXPECT_EQ(diagnostics.getDiagnostics()[0].line, 1u);
  EXPECT_EQ(diagnostics.getDiagnostics()[1].line, 2u);
  for (const CapturedDiagnostic &diag : diagnostics.getDiagnostics())
    EXPECT_EQ(diag.severity, DiagnosticSeverity::Warning);
}

// A single block that does not end in a return (here an op that is no
// terminator at all) keeps its end: the call's results come from a
// continuation block instead of from the block's last op.
TEST_F(InlinerTest, ASingleBlockThatEndsInNoReturnContinuesInABlockOfItsOwn) {
  FuncOp callee = ir.makeFunc("stop", {ir.i32()}, {ir.i32()});
  // The last op made in @stop: although the function declares an i32 result, no return supplies
  // one.
  PrintOp::create(ir.builder, ir.unknownLoc, callee.getBody().getArgument(0));
  CallOp call = makeCaller("stop", ir.i32());
  Block *callBlock = call->getBlock();
  ASSERT_TRUE(tarn::succeeded(inlineInto(call, callee)));
  // The print is @stop's, copied to where the call was. No branch to the continuation is added
  // after it, as there is no return to turn into one.
  EXPECT_EQ(RewriteTestIR::opNames(*callBlock), (std::vector<std::string>{"rwtest.print"}));
  Block *continuation = callBlock->getNextNode();
  ASSERT_NE(continuation, nullptr);
  // The call's result still needs a value for the caller's print to read, and the argument
  // provides it, even though no op passes anything to it.
  EXPECT_EQ(continuation->getNumArguments(), 1u);
  EXPECT_EQ(RewriteTestIR::opNames(*continuation), (std::vector<std::string>{"rwtest.print", "rwtest.return"}));
  EXPECT_EQ(continuation->front().getOperand(0), Value(continuation->getArgument(0)));
}

// `depth` "rwtest.region" ops, each in the one before; the builder then
// inserts in the innermost.
static void nestRegions(RewriteTestIR &ir, unsigned depth) {
  for (unsigned i = 0; i != depth; ++i) {
    RegionOp region = RegionOp::create(ir.builder, ir.unknownLoc);
    // Moving inside after each op is what nests the next one. With a depth of 0 the builder stays
    // where it was.
    ir.builder.setInsertionPointToStart(&region.getBody());
  }
}

// The call sits in 100 regions inside the function inside the module (102
// regions around it); a body whose ops reach `calleeDepth` regions below
// it goes in while the sum stays within the readers' limit of 256.
TEST_F(InlinerTest, InlineCallsKeepsACallWhoseBodyWouldNestTooDeep) {
  struct Row {
    unsigned calleeDepth;
    bool inlined;
  };
  // 102 regions around the call plus 154 below it give 256, exactly the limit; 155 gives 257 and
  // the call must stay.
  for (Row row : {Row{154, true}, Row{155, false}}) {
    // Each row has a context and module of its own, since both define @deep and @caller; the
    // fixture's IR is not used here.
    RewriteTestIR local;
    InlinerInterface localInliner(&local.context);
    CapturingDiagnosticHandler diagnostics(&local.context);
    FuncOp deep = local.makeFunc("deep", {});
    nestRegions(local, row.calleeDepth);
    PrintOp::create(local.builder, local.unknownLoc, {});
    // Back out of the nested regions: the return has to close @deep itself.
    local.builder.setInsertionPointToEnd(&deep.getBody());
    ReturnOp::create(local.builder, local.unknownLoc, {});
    local.makeFunc("caller", {});
    nestRegions(local, 100);
    CallOp::create(local.builder, local.loc(7), "deep", {}, {});

    EXPECT_EQ(inlineCalls(local.module, localInliner), row.inlined ? 1u : 0u) << row.calleeDepth;
    EXPECT_EQ(countCalls(local.module), row.inlined ? 0u : 1u) << row.calleeDepth;
    unsigned deepest = 0;
    local.module->walk([&](Operation *op) {
      unsigned depth = 0;
      for (Operation *parent = op->getParentOp(); parent; parent = parent->getParentOp())
        ++depth;
      // The ancestors of an op are the regions around it, and an op with regions reaches one level
      // further, even if they are empty. For the print in the first row: the module, @caller, 100
      // and 154 regions, so 256.
      deepest = std::max(deepest, depth + (op->getNumRegions() ? 1u : 0u));
    });
    EXPECT_LE(deepest, 256u) << row.calleeDepth;
    if (row.inlined) {
      // Equality shows that the limit itself is reached, so the first row is the last depth that
      // fits.
      EXPECT_EQ(deepest, 256u);
      EXPECT_TRUE(diagnostics.getMessages().empty());
      continue;
    }
    EXPECT_EQ(diagnostics.getMessages(),
              (std::vector<std::string>{"call not inlined: the body of @deep would nest regions deeper than 256 levels"}));
    ASSERT_EQ(diagnostics.getDiagnostics().size(), 1u);
    EXPECT_EQ(diagnostics.getDiagnostics()[0].line, 7u);
    EXPECT_EQ(diagnostics.getDiagnostics()[0].severity, DiagnosticSeverity::Warning);
  }
}

// @name(x) { r = call @callee(x); s = call @callee(r); return s }
static FuncOp makeDoubler(RewriteTestIR &ir, tarn::StringRef name, tarn::StringRef callee, unsigned line) {
  FuncOp func = ir.makeFunc(name, {ir.i32()}, {ir.i32()});
  CallOp first = CallOp::create(ir.builder, ir.loc(line), callee, TypeRange(ir.i32()), func.getBody().getArgument(0));
  CallOp second = CallOp::create(ir.builder, ir.loc(line + 1), callee, TypeRange(ir.i32()), first->getResults());
  ReturnOp::create(ir.builder, ir.unknownLoc, second->getResults());
  return func;
}

// Ten functions each calling the next twice ask for 2^9 copies of the
// last. Callees go first: f8 takes two copies of @neg's two ops (4 copied
// in all), f7 two of f8's three (10), f6 two of f7's five (20); f5's first
// call would copy f6's nine and pass a budget of 20. It stays, with every
// call after it, and one warning says so.
TEST_F(InlinerTest, InlineCallsStopsAtItsGrowthBudgetWithOneWarning) {
  CapturingDiagnosticHandler diagnostics(ctx);
  for (unsigned i = 0; i != 9; ++i)
    makeDoubler(ir, "f" + std::to_string(i), i == 8 ? "neg" : "f" + std::to_string(i + 1), 10 * (i + 1));
  makeNegCallee();
  InlinerConfig config;
  config.growthBudget = 20;
  // The six are the two calls each in f8, f7 and f6, which use the budget of 20 up exactly:
  // reaching it is allowed. Of the 18 calls, the 12 in f0 to f5 remain.
  EXPECT_EQ(inlineCalls(ir.module, inliner, config), 6u);
  EXPECT_EQ(countCalls(ir.module), 12u);
  EXPECT_EQ(diagnostics.getMessages(),
            (std::vector<std::string>{"call not inlined: the body of @f6 would take inlining past its budget of 20 "
                                      "copied operations; this call and the calls left are kept"}));
  ASSERT_EQ(diagnostics.getDiagnostics().size(), 1u);
  EXPECT_EQ(diagnostics.getDiagnostics()[0].line, 60u) << "the first call of f5";
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));

  // Under the default budget the whole chain goes in.
  RewriteTestIR full;
  InlinerInterface fullInliner(&full.context);
  CapturingDiagnosticHandler fullDiagnostics(&full.context);
  for (unsigned i = 0; i != 9; ++i)
    makeDoubler(full, "f" + std::to_string(i), i == 8 ? "neg" : "f" + std::to_string(i + 1), 10 * (i + 1));
  FuncOp neg = full.makeFunc("neg", {full.i32()}, {full.i32()});
  Value result = NegOp::create(full.builder, full.unknownLoc, neg.getBody().getArgument(0));
  ReturnOp::create(full.builder, full.unknownLoc, result);
  // All 18 calls go in. The bodies grow to 3, 5, 9 and so on up to 513 ops, and 1040 ops are
  // copied in all, so the default budget has to be at least that.
  EXPECT_EQ(inlineCalls(full.module, fullInliner), 18u);
  EXPECT_EQ(countCalls(full.module), 0u);
  EXPECT_TRUE(fullDiagnostics.getMessages().empty());
}

} // namespace
