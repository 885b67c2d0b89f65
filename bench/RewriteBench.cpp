// Canonicalization cost: the greedy driver over a function that is already
// canonical (a run that changes nothing, which must stay linear: compare the
// sizes ten times apart), and over one whose constants all fold away.
#include "vexo/Dialect/CommonFolders.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/PatternMatch.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"
#include "vexo/Transforms/Canonicalize.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace vexo;

namespace {

// Measures the greedy rewrite driver on a chain of additions built from a tiny dialect that exists
// only for these benchmarks. The dialect's fold hooks do the rewriting: a constant yields its
// attribute, an addition folds when its operands allow it, and the dialect turns a folded
// attribute back into an op. Workload owns a context and a module holding the chain, and its flag
// decides whether the first addend is a constant or a block argument. One benchmark reuses a
// single workload, since its runs must change nothing; the other rebuilds it for every iteration
// because folding consumes it.
struct BenchFoldAdaptor {
  BenchFoldAdaptor(tarn::ArrayRef<Attribute> operands, Operation *) : operands(operands) {}
  // A view, not a copy: it is valid only as long as the array passed to the constructor.
  tarn::ArrayRef<Attribute> operands;
};

// Leaves the effects list empty, which tells the driver that an op without uses can be erased.
template <typename ConcreteOp> class BenchNoEffects {
public:
  void getEffects(tarn::SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &) {}
};

class BenchConstantOp : public Op<BenchConstantOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                                  OpTrait::ZeroOperands, OpTrait::ConstantLike, MemoryEffectOpInterface::Trait>,
                        public BenchNoEffects<BenchConstantOp> {
public:
  using Op::Op;
  using FoldAdaptor = BenchFoldAdaptor;
  static constexpr tarn::StringLiteral getOperationName() { return "rwbench.constant"; }
  // Folding to its own attribute is how matchers such as m_Zero and the folding of users see the
  // constant's value.
  OpFoldResult fold(FoldAdaptor) { return getOperation()->getAttr("value"); }
};

// Commutative addition folding x + 0 and constants.
class BenchAddOp : public Op<BenchAddOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                             OpTrait::NOperands<2>::Impl, OpTrait::IsCommutative, MemoryEffectOpInterface::Trait>,
                   public BenchNoEffects<BenchAddOp> {
public:
  using Op::Op;
  using FoldAdaptor = BenchFoldAdaptor;
  static constexpr tarn::StringLiteral getOperationName() { return "rwbench.add"; }
  OpFoldResult fold(FoldAdaptor adaptor) {
    // Tested first because it needs only the right operand to be constant: x + 0 becomes x even
    // when x is a block argument.
    if (matchPattern(getOperation()->getOperand(1), m_Zero()))
      return getOperation()->getOperand(0);
    // Needs both operands constant, for example 2 + 2 gives 4. With a block argument on the left
    // nothing folds.
    return constFoldBinaryOp<IntegerAttr>(adaptor.operands,
                                          [](const tarn::APInt &a, const tarn::APInt &b) { return a + b; });
  }
};

class BenchDialect : public Dialect {
public:
  explicit BenchDialect(VEXOContext *context) : Dialect(getDialectNamespace(), context, TypeID::get<BenchDialect>()) {
    addOperations<BenchConstantOp, BenchAddOp>();
  }
  static constexpr tarn::StringLiteral getDialectNamespace() { return "rwbench"; }
  // Stores the attribute under "value", the same name that BenchConstantOp::fold reads, so a
  // materialized constant can take part in the next fold.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type, Location loc) override {
    OperationState state(loc, BenchConstantOp::getOperationName());
    state.addType(type);
    state.addAttribute(builder.getStringAttr("value"), value);
    return builder.create(state);
  }
};

// A module whose one op holds a chain of `numOps` additions. When
// `foldable`, every addend is a constant and the chain folds to one
// constant; otherwise the chain adds a non-constant value to constants
// placed last, which is already canonical.
struct Workload {
  explicit Workload(int64_t numOps, bool foldable) {
    // Needed for bench.holder and bench.sink, which no loaded dialect registers.
    context.allowUnregisteredDialects();
    context.getOrLoadDialect<BenchDialect>();
    Location loc = UnknownLoc::get(&context);
    module = ModuleOp::create(loc).getOperation();
    OpBuilder builder(&context);
    builder.setInsertionPointToEnd(&module->getRegion(0).front());
    IntegerType i32 = builder.getI32Type();
    OperationState holderState(loc, "bench.holder");
    holderState.addRegion()->push_back(new Block());
    Operation *holder = builder.create(holderState);
    Block &body = holder->getRegion(0).front();
    BlockArgument argument = body.addArgument(i32, loc);
    // From here on, the constants, additions and sink go inside the holder, not beside it in the
    // module.
    builder.setInsertionPointToEnd(&body);

    auto constant = [&](int64_t value) {
      OperationState state(loc, BenchConstantOp::getOperationName());
      state.addType(i32);
      state.addAttribute(builder.getStringAttr("value"), builder.getI32IntegerAttr(int32_t(value)));
      return builder.create(state)->getResult(0);
    };
    Value addends[4] = {constant(1), constant(2), constant(3), constant(4)};
    Value sum = foldable ? addends[0] : Value(argument);
    // With four foldable additions the values run 1+1=2, 2+2=4, 4+3=7, 7+4=11, so one constant 11
    // is left for the sink.
    for (int64_t i = 0; i < numOps; ++i) {
      OperationState state(loc, BenchAddOp::getOperationName());
      state.addOperands({sum, addends[i % 4]});
      state.addType(i32);
      sum = builder.create(state)->getResult(0);
    }
    // Uses the last sum. Without this use the whole chain would be dead and could be erased rather
    // than folded.
    OperationState sink(loc, "bench.sink");
    sink.addOperands(sum);
    builder.create(sink);
  }
  // Runs before the members are destroyed, so the IR goes while its context is still alive.
  ~Workload() { module->destroy(); }

  VEXOContext context;
  Operation *module;
};

FrozenRewritePatternSet canonicalizationPatterns(VEXOContext *context) {
  RewritePatternSet patterns(context);
  populateCanonicalizationPatterns(context, patterns);
  return FrozenRewritePatternSet(std::move(patterns));
}

void BM_CanonicalizeUnchanged(benchmark::State &state) {
  Workload workload(state.range(0), /*foldable=*/false);
  FrozenRewritePatternSet patterns = canonicalizationPatterns(&workload.context);
  for (auto _ : state) {
    // Starts as true, so the check below passes only if the driver itself reports that nothing
    // changed.
    bool changed = true;
    tarn::LogicalResult result = applyPatternsGreedily(workload.module, patterns, {}, &changed);
    if (tarn::failed(result) || changed)
      state.SkipWithError("an unchanged workload changed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CanonicalizeUnchanged)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_CanonicalizeFoldingAway(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto workload = std::make_unique<Workload>(state.range(0), /*foldable=*/true);
    // Built anew each time, as the patterns belong to this iteration's context.
    FrozenRewritePatternSet patterns = canonicalizationPatterns(&workload->context);
    state.ResumeTiming();
    if (tarn::failed(applyPatternsGreedily(workload->module, patterns)))
      state.SkipWithError("folding did not reach a fixed point");
    state.PauseTiming();
    workload.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CanonicalizeFoldingAway)->RangeMultiplier(10)->Range(10000, 100000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
