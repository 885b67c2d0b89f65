// Patterns, pattern sets, the rewriter, the greedy driver and
// canonicalization.
#include "RewriteTestDialect.h"

#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/PatternMatch.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Transforms/Canonicalize.h"
#include "vexo/Transforms/FoldUtils.h"
#include "vexo/Transforms/GreedyPatternRewriteDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::rwtest;

namespace {

// Rewrites double(x) to add(x, x).
struct DoubleToAdd : public OpRewritePattern<DoubleOp> {
  using OpRewritePattern::OpRewritePattern;
  // The operand is read before the replacement, after which op must not be used any more. The new
  // add takes the input twice, so x gains two uses where double had one.
  tarn::LogicalResult matchAndRewrite(DoubleOp op, PatternRewriter &rewriter) const override {
    Value input = op->getOperand(0);
    rewriter.replaceOpWithNewOp<AddOp>(op, input, input);
    return tarn::success();
  }
};

// Rewrites double(x) to neg(x): a competitor of DoubleToAdd.
struct DoubleToNeg : public RewritePattern {
  // Names its root op as a string and declares rwtest.neg as the op it generates. The benefit is a
  // parameter so that a test can make this pattern beat DoubleToAdd, which has benefit 1, or tie
  // with it.
  DoubleToNeg(VEXOContext *context, PatternBenefit benefit)
      : RewritePattern(DoubleOp::getOperationName(), benefit, context, {"rwtest.neg"}) {}
  tarn::LogicalResult matchAndRewrite(Operation *op, PatternRewriter &rewriter) const override {
    rewriter.replaceOpWithNewOp<NegOp>(op, op->getOperand(0));
    return tarn::success();
  }
};

// Fails on every op with a reason, counting the ops it is tried on.
struct CountingFailure : public RewritePattern {
  // The tag stands in for a root op name, so the pattern is offered for ops of any kind.
  CountingFailure(VEXOContext *context, int *tries)
      : RewritePattern(Pattern::MatchAnyOpTypeTag(), PatternBenefit(1), context), tries(tries) {}
  tarn::LogicalResult matchAndRewrite(Operation *op, PatternRewriter &rewriter) const override {
    ++*tries;
    // The reason is passed as a callback, so its text is built just when a listener wants it. The
    // call returns failure, which is what the pattern reports.
    return rewriter.notifyMatchFailure(op, [&](Diagnostic &diag) { diag << "never matches " << op->getName(); });
  }
  // Points to a counter in the test: matchAndRewrite is const, and the pattern itself moves into a
  // set the test no longer reaches. The counter has to outlive the runs of the driver.
  int *tries;
};

// Succeeds every time without telling anyone: the driver never reaches a
// fixed point.
struct AlwaysSucceeds : public OpRewritePattern<PrintOp> {
  AlwaysSucceeds(VEXOContext *context, int *tries) : OpRewritePattern(context), tries(tries) {}
  // Reports success with the IR untouched. The driver goes by the returned result, so it counts a
  // rewrite and starts another round.
  tarn::LogicalResult matchAndRewrite(PrintOp, PatternRewriter &) const override {
    ++*tries;
    return tarn::success();
  }
  int *tries;
};

// Records every notification as text.
struct RecordingListener : public RewriterBase::Listener {
  void notifyOperationInserted(Operation *op, Block *, Block::iterator) override { record("insert", op); }
  void notifyOperationModified(Operation *op) override { record("modify", op); }
  void notifyOperationReplaced(Operation *op, ValueRange) override { record("replace", op); }
  void notifyOperationErased(Operation *op) override { record("erase", op); }
  void notifyBlockErased(Block *) override { events.push_back("erase block"); }
  // A reason can only be written into a Diagnostic, so one is made at an unknown location just to
  // take its text. The "failure" prefix lets a test tell these events from real changes.
  void notifyMatchFailure(Location, tarn::function_ref<void(Diagnostic &)> reasonCallback) override {
    Diagnostic diag(UnknownLoc::get(context), DiagnosticSeverity::Remark);
    reasonCallback(diag);
    events.push_back("failure " + diag.str());
  }
  // Copies the name into a string at once: an op reported as erased cannot be asked for its name
  // later.
  void record(const char *what, Operation *op) {
    events.push_back(std::string(what) + " " + op->getName().getStringRef().str());
  }
  explicit RecordingListener(VEXOContext *context) : context(context) {}
  VEXOContext *context;
  std::vector<std::string> events;
};

class RewriteTest : public ::testing::Test {
protected:
  RewriteTestIR ir;
  // Initialized from ir, so ir has to stay declared before it.
  VEXOContext *ctx = &ir.context;
};

//===----------------------------------------------------------------------===//
// Patterns and pattern sets
//===----------------------------------------------------------------------===//

TEST_F(RewriteTest, PatternsKnowTheirRootBenefitAndGeneratedOps) {
  DoubleToNeg pattern(ctx, 3);
  // Asserted rather than expected, because the next line dereferences the root kind.
  ASSERT_TRUE(pattern.getRootKind());
  EXPECT_EQ(pattern.getRootKind()->getStringRef(), "rwtest.double");
  EXPECT_EQ(pattern.getBenefit().getBenefit(), 3);
  EXPECT_EQ(pattern.getContext(), ctx);
  ASSERT_EQ(pattern.getGeneratedOps().size(), 1u);
  EXPECT_EQ(pattern.getGeneratedOps()[0].getStringRef(), "rwtest.neg");
  EXPECT_TRUE(pattern.getDebugName().empty()) << "only sets name their patterns";

  // A typed pattern takes its root from the op class, and its benefit is 1 when none is given.
  DoubleToAdd typed(ctx);
  EXPECT_EQ(typed.getRootKind()->getStringRef(), "rwtest.double");
  EXPECT_EQ(typed.getBenefit(), PatternBenefit(1));
  EXPECT_TRUE(PatternBenefit(2) > PatternBenefit(1));
  EXPECT_TRUE(PatternBenefit::impossibleToMatch().isImpossibleToMatch());
}

TEST_F(RewriteTest, SetsNamePatternsAfterTheirClassAndKeepTheOrderOfAdding) {
  RewritePatternSet patterns(ctx);
  // add returns the set, so calls can be chained; the arguments after the template parameter go to
  // the pattern's constructor.
  patterns.add<DoubleToAdd>(ctx).add<DoubleToNeg>(ctx, PatternBenefit(1));
  patterns.addWithLabel<DoubleToAdd>({"label"}, ctx);
  ASSERT_EQ(patterns.size(), 3u);
  EXPECT_EQ(patterns.getContext(), ctx);
  EXPECT_EQ(patterns.getNativePatterns()[0]->getDebugName(), "(anonymous namespace)::DoubleToAdd");
  EXPECT_EQ(patterns.getNativePatterns()[1]->getDebugName(), "(anonymous namespace)::DoubleToNeg");
  ASSERT_EQ(patterns.getNativePatterns()[2]->getDebugLabels().size(), 1u);
  EXPECT_EQ(patterns.getNativePatterns()[2]->getDebugLabels()[0], "label");

  // A name set before the pattern is added is kept, instead of being replaced by the class name.
  auto named = std::make_unique<DoubleToAdd>(ctx);
  named->setDebugName("mine");
  patterns.add(std::move(named));
  EXPECT_EQ(patterns.getNativePatterns()[3]->getDebugName(), "mine");
  // Compilers spell the unnamed namespace differently in type names. The "{anonymous}" spelling is
  // turned into "(anonymous namespace)" wherever it occurs, also inside template arguments, so
  // that names compare equal across compilers.
  EXPECT_EQ(detail::normalizePatternTypeName("{anonymous}::A<{anonymous}::B>"),
            "(anonymous namespace)::A<(anonymous namespace)::B>");
}

TEST_F(RewriteTest, FrozenSetsOfferPatternsByBenefitThenOrderOfAdding) {
  int tries = 0;
  RewritePatternSet patterns(ctx);
  patterns.add<DoubleToNeg>(ctx, PatternBenefit(1));
  patterns.add<CountingFailure>(ctx, &tries);
  patterns.add<DoubleToNeg>(ctx, PatternBenefit(5));
  // Index 3 in the order of adding; it is the one the frozen set leaves out.
  patterns.add<DoubleToNeg>(ctx, PatternBenefit::impossibleToMatch());
  patterns.add<DoubleToAdd>(ctx);
  // Raw pointers are collected before the set is moved from. The patterns live on the heap, so
  // their addresses stay the same in the frozen set and can identify them below.
  std::vector<const RewritePattern *> added;
  for (auto &pattern : patterns.getNativePatterns())
    added.push_back(pattern.get());

  FrozenRewritePatternSet frozen(std::move(patterns));
  EXPECT_EQ(frozen.getPatterns().size(), 4u) << "a pattern that can never match is dropped";
  std::vector<const RewritePattern *> forDouble = frozen.getPatternsFor(OperationName("rwtest.double", ctx));
  // Benefit 5 at index 2 comes first. Indices 0, 1 and 4 all have benefit 1 and keep the order of
  // adding, so the any-op pattern stands between two patterns for double instead of after them.
  EXPECT_EQ(forDouble, (std::vector<const RewritePattern *>{added[2], added[0], added[1], added[4]}));
  std::vector<const RewritePattern *> forNeg = frozen.getPatternsFor(OperationName("rwtest.neg", ctx));
  EXPECT_EQ(forNeg, (std::vector<const RewritePattern *>{added[1]})) << "the any-op pattern only";
}

//===----------------------------------------------------------------------===//
// The rewriter
//===----------------------------------------------------------------------===//

TEST_F(RewriteTest, RewriterTellsItsListenerOfEveryChange) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Block &body = func.getBody();
  Value x = body.getArgument(0);
  Operation *doubled = DoubleOp::create(ir.builder, ir.unknownLoc, x);
  // Uses the result twice, so replacing double has two uses to update.
  Operation *printer = PrintOp::create(ir.builder, ir.unknownLoc, {doubled->getResult(0), doubled->getResult(0)});
  RegionOp region = RegionOp::create(ir.builder, ir.unknownLoc);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  // The outer return is already in place; from here on the ops go into the region.
  ir.builder.setInsertionPointToEnd(&region.getBody());
  NegOp::create(ir.builder, ir.unknownLoc, x);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});

  RecordingListener listener(ctx);
  IRRewriter rewriter(ctx, &listener);
  // Puts the add in front of double, and so in front of the print that will use it.
  rewriter.setInsertionPoint(doubled);
  AddOp sum = rewriter.replaceOpWithNewOp<AddOp>(doubled, x, x);
  EXPECT_EQ(printer->getOperand(0), sum->getResult(0));
  // Changes the second operand alone, so the print still uses the add and the add stays alive.
  rewriter.modifyOpInPlace(printer, [&] { printer->setOperand(1, x); });
  rewriter.eraseOp(region);
  // Replacing double gives the first five events: the insert, the replace, one modify for each of
  // the two uses, then the erase. The sixth is modifyOpInPlace. Erasing the region op reports its
  // contents from the last op to the first, return before neg, so that users go before what they
  // use; then comes the block and finally the op itself.
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"insert rwtest.add", "replace rwtest.double", "modify rwtest.print",
                                      "modify rwtest.print", "erase rwtest.double", "modify rwtest.print",
                                      "erase rwtest.return", "erase rwtest.neg", "erase block",
                                      "erase rwtest.region"}));
  EXPECT_EQ(RewriteTestIR::opNames(body),
            (std::vector<std::string>{"rwtest.add", "rwtest.print", "rwtest.return"}));
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));
}

TEST_F(RewriteTest, MatchFailureReasonsReachOnlyRewriteListeners) {
  ir.makeFunc("f", {});
  Operation *op = ForbiddenOp::create(ir.builder, ir.unknownLoc);
  // Counts how often the reason is built, which shows whether the callback was run at all.
  int calls = 0;
  auto reason = [&](Diagnostic &diag) {
    ++calls;
    diag << "because";
  };

  IRRewriter withoutListener(ctx);
  EXPECT_TRUE(tarn::failed(withoutListener.notifyMatchFailure(op, reason)));
  // A builder listener has no notifyMatchFailure, so the rewriter must tell it from a rewrite
  // listener and skip the reason.
  OpBuilder::Listener plainListener;
  IRRewriter withPlainListener(ctx, &plainListener);
  EXPECT_TRUE(tarn::failed(withPlainListener.notifyMatchFailure(op, reason)));
  EXPECT_EQ(calls, 0) << "no rewrite listener, so the reason is never built";

  RecordingListener listener(ctx);
  IRRewriter withRewriteListener(ctx, &listener);
  EXPECT_TRUE(tarn::failed(withRewriteListener.notifyMatchFailure(op, reason)));
  // This form takes a location and a finished text instead of a callback, so calls stays at 1
  // while the listener still gets an event.
  EXPECT_TRUE(tarn::failed(withRewriteListener.notifyMatchFailure(op->getLoc(), "a plain message")));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"failure because", "failure a plain message"}));
}

TEST_F(RewriteTest, RewriterMovesBlocksIntoOthers) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Block &body = func.getBody();
  Value x = body.getArgument(0);
  // The region takes ownership of the block with push_back below.
  Block *other = new Block();
  BlockArgument argument = other->addArgument(ir.i32(), ir.unknownLoc);
  func->getRegion(0).push_back(other);
  // Adding a block does not move the builder, so this return still goes into the entry block,
  // where it serves as the point to inline before.
  Operation *terminator = ReturnOp::create(ir.builder, ir.unknownLoc, {});
  ir.builder.setInsertionPointToEnd(other);
  Operation *neg = NegOp::create(ir.builder, ir.unknownLoc, argument);
  PrintOp::create(ir.builder, ir.unknownLoc, neg->getResult(0));

  RecordingListener listener(ctx);
  IRRewriter rewriter(ctx, &listener);
  // The value list replaces the block's arguments one for one, here x for argument. That modifies
  // neg; the print uses neg's result and is not modified. The two ops then move in front of the
  // return, which the listener sees as inserts, and the emptied block is erased.
  rewriter.inlineBlockBefore(other, terminator, {x});
  EXPECT_EQ(neg->getOperand(0), x);
  EXPECT_EQ(RewriteTestIR::opNames(body),
            (std::vector<std::string>{"rwtest.neg", "rwtest.print", "rwtest.return"}));
  EXPECT_TRUE(func->getRegion(0).hasOneBlock());
  EXPECT_EQ(listener.events, (std::vector<std::string>{"modify rwtest.neg", "insert rwtest.neg",
                                                       "insert rwtest.print", "erase block"}));
}

//===----------------------------------------------------------------------===//
// The greedy driver
//===----------------------------------------------------------------------===//

FrozenRewritePatternSet freeze(RewritePatternSet &&patterns) { return FrozenRewritePatternSet(std::move(patterns)); }

// Folding, the pattern and the removal of dead ops feed each other here: double(plusZero) ends up
// as add(x, x) only when the fold and the rewrite have both happened, in whichever order.
TEST_F(RewriteTest, DriverFoldsRewritesAndRemovesDeadOpsToAFixedPoint) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Block &body = func.getBody();
  Value x = body.getArgument(0);
  Value zero = ir.constant(0, ir.i32());
  Value two = ir.constant(2, ir.i32());
  Value three = ir.constant(3, ir.i32());
  // add(0, x) folds to x once the commutative fold moved 0 right.
  Value plusZero = AddOp::create(ir.builder, ir.unknownLoc, zero, x);
  // double(double(x)) becomes add(add(x, x), add(x, x)) by the pattern.
  Value doubled = DoubleOp::create(ir.builder, ir.unknownLoc, plusZero);
  Value quadrupled = DoubleOp::create(ir.builder, ir.unknownLoc, doubled);
  // 2 + 3 folds to 5; unused pure ops disappear, also once their user did.
  Value five = AddOp::create(ir.builder, ir.unknownLoc, two, three);
  // Has a user at first, the neg after it, and is dead only once that one has been erased.
  Value unused = NegOp::create(ir.builder, ir.unknownLoc, x);
  NegOp::create(ir.builder, ir.unknownLoc, unused);
  PrintOp::create(ir.builder, ir.unknownLoc, {quadrupled, five});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});

  RewritePatternSet patterns(ctx);
  patterns.add<DoubleToAdd>(ctx);
  bool changed = false;
  EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(ir.module, freeze(std::move(patterns)), {}, &changed)));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));

  // The constant left over is the folded 5: 0, 2 and 3 lost their users and are gone. The two adds
  // are what became of the two doubles.
  EXPECT_EQ(RewriteTestIR::opNames(body),
            (std::vector<std::string>{"rwtest.constant", "rwtest.add", "rwtest.add", "rwtest.print",
                                      "rwtest.return"}));
  // The block ends in the return, so the op before it is the print; the rest is reached through
  // operands.
  Operation *printer = body.back().getPrevNode();
  Operation *outer = printer->getOperand(0).getDefiningOp();
  Operation *inner = outer->getOperand(0).getDefiningOp();
  // Both operands are the same inner add, so the rewrite shares one op rather than making two.
  EXPECT_EQ(outer->getOperand(1), inner->getResult(0));
  EXPECT_EQ(inner->getOperand(0), x);
  EXPECT_EQ(inner->getOperand(1), x);
  auto constant = printer->getOperand(1).getDefiningOp<ConstantOp>();
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant.getValue(), Attribute(IntegerAttr::get(ir.i32(), 5)));

  // A second run finds nothing to do.
  RewritePatternSet again(ctx);
  // Freezing moved the patterns out of the first set, so the second run needs a new one.
  again.add<DoubleToAdd>(ctx);
  EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(ir.module, freeze(std::move(again)), {}, &changed)));
  // The first run left changed at true, so this also shows that the driver resets it when nothing
  // happens.
  EXPECT_FALSE(changed);
}

// Erasing an op that is still used leaves its users with null operands: IR
// that does not verify, which no fold or pattern is written for. The folder
// refuses such an op and the driver leaves it as it is, though a dead one
// still goes.
TEST_F(RewriteTest, DriverAndFolderLeaveOpsWithNullOperandsAlone) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Block &body = func.getBody();
  Value x = body.getArgument(0);
  Value zero = ir.constant(0, ir.i32());
  Value gone = NegOp::create(ir.builder, ir.unknownLoc, x);
  // With a defined operand, add(0, y) folds to y, double(y) is rewritten
  // and neg(y) is dead.
  Value plusZero = AddOp::create(ir.builder, ir.unknownLoc, zero, gone);
  Value doubled = DoubleOp::create(ir.builder, ir.unknownLoc, gone);
  NegOp::create(ir.builder, ir.unknownLoc, gone);
  PrintOp::create(ir.builder, ir.unknownLoc, {plusZero, doubled});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  // Sets the operands of its three users to null: operand 1 of the add, and the sole operand of
  // double and of neg.
  gone.getDefiningOp()->erase();

  OperationFolder folder(ctx);
  // The first operand is the constant 0, so this add would be open to the commutative fold if its
  // other operand were defined.
  EXPECT_TRUE(tarn::failed(folder.tryToFold(plusZero.getDefiningOp())));

  RewritePatternSet patterns(ctx);
  patterns.add<DoubleToAdd>(ctx);
  bool changed = false;
  EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(ir.module, freeze(std::move(patterns)), {}, &changed)));
  // The removal of the dead neg is the one change made.
  EXPECT_TRUE(changed);
  EXPECT_EQ(RewriteTestIR::opNames(body),
            (std::vector<std::string>{"rwtest.constant", "rwtest.add", "rwtest.double", "rwtest.print",
                                      "rwtest.return"}));
  // Operand 1 is still the null one. Had the commutative fold swapped the operands, the constant 0
  // would stand here.
  EXPECT_FALSE(plusZero.getDefiningOp()->getOperand(1));
  EXPECT_FALSE(doubled.getDefiningOp()->getOperand(0));
}

TEST_F(RewriteTest, DriverTriesTheBestPatternFirstWithTheInsertionPointBeforeTheOp) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Block &body = func.getBody();
  Value doubled = DoubleOp::create(ir.builder, ir.unknownLoc, body.getArgument(0));
  PrintOp::create(ir.builder, ir.unknownLoc, doubled);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});

  RewritePatternSet patterns(ctx);
  patterns.add<DoubleToAdd>(ctx);
  // Added second, but benefit 2 goes before the 1 of DoubleToAdd, so double becomes neg.
  patterns.add<DoubleToNeg>(ctx, PatternBenefit(2));
  EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(ir.module, freeze(std::move(patterns)))));
  EXPECT_EQ(RewriteTestIR::opNames(body), (std::vector<std::string>{"rwtest.neg", "rwtest.print", "rwtest.return"}));

  // Equal benefits: the first added wins.
  FuncOp second = ir.makeFunc("g", {ir.i32()});
  Value doubledAgain = DoubleOp::create(ir.builder, ir.unknownLoc, second.getBody().getArgument(0));
  PrintOp::create(ir.builder, ir.unknownLoc, doubledAgain);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  RewritePatternSet tied(ctx);
  tied.add<DoubleToAdd>(ctx);
  tied.add<DoubleToNeg>(ctx, PatternBenefit(1));
  // Runs on the second function alone; the first already holds its result.
  EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(second, freeze(std::move(tied)))));
  EXPECT_EQ(RewriteTestIR::opNames(second.getBody()),
            (std::vector<std::string>{"rwtest.add", "rwtest.print", "rwtest.return"}));
}

TEST_F(RewriteTest, DriverTellsTheConfiguredListenerOfEachChange) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Value x = func.getBody().getArgument(0);
  Value doubled = DoubleOp::create(ir.builder, ir.unknownLoc, x);
  NegOp::create(ir.builder, ir.unknownLoc, x);
  PrintOp::create(ir.builder, ir.unknownLoc, doubled);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});

  int tries = 0;
  RewritePatternSet patterns(ctx);
  patterns.add<DoubleToAdd>(ctx);
  // Fails on the ops it is tried on, which fills the listener with failure events besides the
  // changes.
  patterns.add<CountingFailure>(ctx, &tries);
  RecordingListener listener(ctx);
  GreedyRewriteConfig config;
  // The config holds a plain pointer, so the listener must outlive the run.
  config.listener = &listener;
  EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(func, freeze(std::move(patterns)), config)));
  std::vector<std::string> changes;
  // rfind with position 0 matches at the start only, so this drops the events that begin with
  // "failure" and keeps the changes in order.
  for (const std::string &event : listener.events)
    if (event.rfind("failure", 0) != 0)
      changes.push_back(event);
  // The print uses double once, hence one modify. The unused neg is erased without a replace, as
  // dead ops have nothing to put in their place.
  EXPECT_EQ(changes, (std::vector<std::string>{"insert rwtest.add", "replace rwtest.double", "modify rwtest.print",
                                               "erase rwtest.double", "erase rwtest.neg"}));
  EXPECT_NE(std::find(listener.events.begin(), listener.events.end(), "failure never matches rwtest.print"),
            listener.events.end());
}

TEST_F(RewriteTest, DriverStopsAfterTenRoundsWithoutAFixedPoint) {
  ir.makeFunc("f", {});
  // Has no operands and no results, yet is not removed as dead, so it is there to be matched in
  // each round.
  PrintOp::create(ir.builder, ir.unknownLoc, {});
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  int tries = 0;
  RewritePatternSet patterns(ctx);
  patterns.add<AlwaysSucceeds>(ctx, &tries);
  // Kept in a variable because a frozen set can be applied repeatedly: the three runs below share
  // it.
  FrozenRewritePatternSet frozen = freeze(std::move(patterns));
  bool changed = false;
  EXPECT_TRUE(tarn::failed(applyPatternsGreedily(ir.module, frozen, {}, &changed)));
  EXPECT_TRUE(changed);
  // One matching op means one try per round, so the counter gives the number of rounds: 10 by
  // default.
  EXPECT_EQ(tries, 10);

  tries = 0;
  GreedyRewriteConfig config;
  config.maxIterations = 3;
  EXPECT_TRUE(tarn::failed(applyPatternsGreedily(ir.module, frozen, config)));
  EXPECT_EQ(tries, 3);

  tries = 0;
  // With the limit on rounds lifted, the limit on rewrites is what ends the run, after 4 of them
  // and again with failure.
  config.maxIterations = GreedyRewriteConfig::kNoLimit;
  config.maxNumRewrites = 4;
  EXPECT_TRUE(tarn::failed(applyPatternsGreedily(ir.module, frozen, config)));
  EXPECT_EQ(tries, 4);
}

TEST_F(RewriteTest, DriverWorkIsLinearWhenNothingChanges) {
  // Each op is visited once per round, and a run that changes nothing has
  // one round: ten times the ops, ten times the visits.
  auto visitsFor = [&](unsigned numOps) {
    // Builds its own context and module, so the two measurements do not add to each other or to
    // the fixture's IR.
    RewriteTestIR fresh;
    FuncOp func = fresh.makeFunc("f", {fresh.i32(), fresh.i32()});
    Value value = func.getBody().getArgument(0), other = func.getBody().getArgument(1);
    // Each add uses the one before it and the print uses the last, so none is dead; the operands
    // are not constants, so none folds.
    for (unsigned i = 0; i < numOps; ++i)
      value = AddOp::create(fresh.builder, fresh.unknownLoc, value, other);
    PrintOp::create(fresh.builder, fresh.unknownLoc, value);
    ReturnOp::create(fresh.builder, fresh.unknownLoc, {});
    int tries = 0;
    RewritePatternSet patterns(&fresh.context);
    patterns.add<CountingFailure>(&fresh.context, &tries);
    // Starts as true, so the check for false below proves that the driver wrote it.
    bool changed = true;
    EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(fresh.module, freeze(std::move(patterns)), {}, &changed)));
    EXPECT_FALSE(changed);
    return tries;
  };
  int small = visitsFor(1000);
  int large = visitsFor(10000);
  // The 3 are the function, the print and the return. The module is the scope of the run and is
  // not visited itself.
  EXPECT_EQ(small, 1000 + 3);
  EXPECT_EQ(large, 10000 + 3);
}

TEST_F(RewriteTest, DriverLeavesOpsOutsideItsScopeAlone) {
  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Value x = func.getBody().getArgument(0);
  RegionOp region = RegionOp::create(ir.builder, ir.unknownLoc);
  // Matches DoubleToAdd and would be rewritten if the driver looked beyond the region.
  Value outside = DoubleOp::create(ir.builder, ir.unknownLoc, x);
  PrintOp::create(ir.builder, ir.unknownLoc, outside);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  // The region is filled last, when the ops around it are complete.
  ir.builder.setInsertionPointToEnd(&region.getBody());
  // The two constants lose their only user when 1 + 2 folds to 3, so one constant remains in the
  // region.
  Value one = ir.constant(1, ir.i32()), two = ir.constant(2, ir.i32());
  Value inside = AddOp::create(ir.builder, ir.unknownLoc, one, two);
  PrintOp::create(ir.builder, ir.unknownLoc, inside);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});

  RewritePatternSet patterns(ctx);
  patterns.add<DoubleToAdd>(ctx);
  EXPECT_TRUE(tarn::succeeded(applyPatternsGreedily(region, freeze(std::move(patterns)))));
  // The constant 3 stays inside the region: it is the scope.
  EXPECT_EQ(RewriteTestIR::opNames(region.getBody()),
            (std::vector<std::string>{"rwtest.constant", "rwtest.print", "rwtest.return"}));
  // The double next to the region is unchanged, although a pattern for it was in the set.
  EXPECT_EQ(RewriteTestIR::opNames(func.getBody()),
            (std::vector<std::string>{"rwtest.region", "rwtest.double", "rwtest.print", "rwtest.return"}));
  EXPECT_TRUE(tarn::succeeded(verify(ir.module)));
}

//===----------------------------------------------------------------------===//
// Canonicalization
//===----------------------------------------------------------------------===//

TEST_F(RewriteTest, CanonicalizeCollectsPatternsOfOpClassesAndDialects) {
  RewritePatternSet patterns(ctx);
  populateCanonicalizationPatterns(ctx, patterns);
  std::vector<std::string> names;
  for (auto &pattern : patterns.getNativePatterns())
    names.push_back(pattern->getDebugName().str());
  // The test adds no pattern of its own, so these two come from what is registered in the context,
  // the op class's pattern ahead of the dialect's.
  EXPECT_EQ(names, (std::vector<std::string>{"(anonymous namespace)::SumOfOne", "(anonymous namespace)::DoubleToAdd"}));

  FuncOp func = ir.makeFunc("f", {ir.i32()});
  Value x = func.getBody().getArgument(0);
  // A sum of one value, which becomes that value. Both collected patterns have to apply: sum(x)
  // gives x, and double(x) gives add(x, x).
  Value sum = SumOp::create(ir.builder, ir.unknownLoc, {x});
  Value doubled = DoubleOp::create(ir.builder, ir.unknownLoc, sum);
  PrintOp::create(ir.builder, ir.unknownLoc, doubled);
  ReturnOp::create(ir.builder, ir.unknownLoc, {});
  bool changed = false;
  // Takes no pattern set: it gathers the canonicalization patterns by itself.
  EXPECT_TRUE(tarn::succeeded(canonicalize(ir.module, {}, &changed)));
  EXPECT_TRUE(changed);
  EXPECT_EQ(RewriteTestIR::opNames(func.getBody()),
            (std::vector<std::string>{"rwtest.add", "rwtest.print", "rwtest.return"}));
  Operation *add = &func.getBody().front();
  // The add uses x directly, so the sum between them is really gone and not merely moved.
  EXPECT_EQ(add->getOperand(0), x);
  EXPECT_EQ(add->getOperand(1), x);
}

} // namespace
