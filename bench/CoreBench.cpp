// Building and erasing operations: a chain of N ops (a registered poison
// constant with properties, then binary ops using the two latest values)
// built into a module and erased with it, and regions nested N deep. The
// cost per op must not grow with N.
#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Verifier.h"

#include <benchmark/benchmark.h>

using namespace vexo;

namespace {

// `addName` is used as given, or looked up by text for every op (as
// generated `create` functions do) when `byName` is set.
ModuleOp buildChain(VEXOContext &context, OperationName addName, int64_t count, bool byName = false) {
  Location loc = UnknownLoc::get(&context);
  ModuleOp module = ModuleOp::create(loc);
  OpBuilder builder = OpBuilder::atBlockEnd(module.getBody());
  Type i32 = builder.getI32Type();
  Value previous = ub::PoisonOp::create(builder, loc, i32);
  Value latest = previous;
  for (int64_t i = 1; i < count; ++i) {
    OperationState state = byName ? OperationState(loc, addName.getStringRef()) : OperationState(loc, addName);
    state.addOperands({previous, latest});
    state.addTypes(i32);
    Value next = builder.create(state)->getResult(0);
    previous = latest;
    latest = next;
  }
  return module;
}

void BM_BuildAndEraseOps(benchmark::State &state) {
  VEXOContext context;
  context.loadDialect<ub::UBDialect>();
  context.allowUnregisteredDialects();
  OperationName addName("bench.add", &context);
  for (auto _ : state) {
    ModuleOp module = buildChain(context, addName, state.range(0));
    module->erase();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildAndEraseOps)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_BuildByNameAndEraseOps(benchmark::State &state) {
  VEXOContext context;
  context.loadDialect<ub::UBDialect>();
  context.allowUnregisteredDialects();
  OperationName addName("bench.add", &context);
  for (auto _ : state) {
    ModuleOp module = buildChain(context, addName, state.range(0), /*byName=*/true);
    module->erase();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildByNameAndEraseOps)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// N ops each holding the next in its one region, every block also using
// a value from outside, erased from the top: erasing visits each op a
// bounded number of times, however deep it nests.
void BM_EraseNestedRegions(benchmark::State &state) {
  VEXOContext context;
  context.loadDialect<ub::UBDialect>();
  context.allowUnregisteredDialects();
  Location loc = UnknownLoc::get(&context);
  OperationName regionName("bench.region", &context), addName("bench.add", &context);
  for (auto _ : state) {
    state.PauseTiming();
    ModuleOp module = ModuleOp::create(loc);
    OpBuilder builder = OpBuilder::atBlockEnd(module.getBody());
    Type i32 = builder.getI32Type();
    Value outer = ub::PoisonOp::create(builder, loc, i32);
    Operation *top = nullptr;
    for (int64_t level = 0; level < state.range(0); ++level) {
      OperationState nest(loc, regionName);
      nest.addRegion();
      Operation *op = builder.create(nest);
      if (!top)
        top = op;
      builder.createBlock(&op->getRegion(0));
      OperationState add(loc, addName);
      add.addOperands({outer, outer});
      add.addTypes(i32);
      builder.create(add);
    }
    state.ResumeTiming();
    top->erase();
    state.PauseTiming();
    module->erase();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EraseNestedRegions)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_VerifyOps(benchmark::State &state) {
  VEXOContext context;
  context.loadDialect<ub::UBDialect>();
  context.allowUnregisteredDialects();
  OperationName addName("bench.add", &context);
  ModuleOp module = buildChain(context, addName, state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(verify(module).succeeded());
  module->erase();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_VerifyOps)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
