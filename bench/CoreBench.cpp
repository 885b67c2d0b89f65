// Building and erasing operations: a chain of N ops (a registered poison
// constant with properties, then binary ops using the two latest values)
// built into a module and erased with it. The cost per op must not grow
// with N.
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
