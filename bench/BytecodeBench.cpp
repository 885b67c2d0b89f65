// Bytecode reading against text parsing of the same IR, and bytecode
// writing. The workload is one function-like op holding N operations in the
// generic form: constants with distinct values, and arithmetic on earlier
// results, as a straight-line program. Items per second are operations.
#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace vexo;

namespace {

// `numOps` operations: every fourth a constant, the others arithmetic on
// the two previous results.
std::string makeStraightLineText(int64_t numOps) {
  std::string text;
  text.reserve(size_t(numOps) * 64);
  text += "\"bench.func\"() ({\n^bb0(%arg0: i32, %arg1: i32):\n";
  static const char *kArith[] = {"bench.add", "bench.mul", "bench.sub"};
  for (int64_t i = 0; i < numOps; ++i) {
    std::string lhs = i >= 1 ? "%" + std::to_string(i - 1) : "%arg0";
    std::string rhs = i >= 2 ? "%" + std::to_string(i - 2) : "%arg1";
    if (i % 4 == 0)
      text += "  %" + std::to_string(i) + " = \"bench.constant\"() {value = " + std::to_string(i) +
              " : i32} : () -> i32\n";
    else
      text += "  %" + std::to_string(i) + " = \"" + kArith[i % 3] + "\"(" + lhs + ", " + rhs +
              ") : (i32, i32) -> i32\n";
  }
  text += "  \"bench.return\"(%" + std::to_string(numOps - 1) + ") : (i32) -> ()\n}) : () -> ()\n";
  return text;
}

struct Workload {
  explicit Workload(int64_t numOps) : context(std::make_unique<VEXOContext>()) {
    context->allowUnregisteredDialects();
    text = makeStraightLineText(numOps);
    Block block;
    if (tarn::failed(parseSourceString(text, &block, ParserConfig(context.get()), "bench.vexo")))
      return;
    tarn::raw_string_ostream os(bytecode);
    if (tarn::failed(writeBytecodeToFile(&block.front(), os)))
      bytecode.clear();
    os.flush();
  }

  std::unique_ptr<VEXOContext> context;
  std::string text;
  std::string bytecode;
};

Workload &getWorkload(int64_t numOps) {
  static std::unique_ptr<Workload> cached;
  static int64_t cachedSize = -1;
  if (cachedSize != numOps) {
    cached = std::make_unique<Workload>(numOps);
    cachedSize = numOps;
  }
  return *cached;
}

void BM_ParseText(benchmark::State &state) {
  Workload &workload = getWorkload(state.range(0));
  for (auto _ : state) {
    Block block;
    if (tarn::failed(parseSourceString(workload.text, &block, ParserConfig(workload.context.get()), "bench.vexo")))
      state.SkipWithError("the text does not parse");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * int64_t(workload.text.size()));
}

void BM_ReadBytecode(benchmark::State &state) {
  Workload &workload = getWorkload(state.range(0));
  if (workload.bytecode.empty()) {
    state.SkipWithError("no bytecode to read");
    return;
  }
  for (auto _ : state) {
    Block block;
    if (tarn::failed(readBytecodeFile(workload.bytecode, &block, ParserConfig(workload.context.get()))))
      state.SkipWithError("the bytecode does not read");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * int64_t(workload.bytecode.size()));
}

void BM_WriteBytecode(benchmark::State &state) {
  Workload &workload = getWorkload(state.range(0));
  Block block;
  if (tarn::failed(parseSourceString(workload.text, &block, ParserConfig(workload.context.get()), "bench.vexo"))) {
    state.SkipWithError("the text does not parse");
    return;
  }
  for (auto _ : state) {
    std::string bytes;
    tarn::raw_string_ostream os(bytes);
    if (tarn::failed(writeBytecodeToFile(&block.front(), os)))
      state.SkipWithError("the IR does not write");
    os.flush();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ParseText)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytecode)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytecode)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
