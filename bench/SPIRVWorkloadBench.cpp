// The driver's two workloads in the SPIR-V dialect, N operations in one
// `spirv.func` inside a `spirv.module` (bench/make-workloads writes the same
// functions as files, for the driver and the standard tools):
//   arith:     integer arithmetic (IAdd, ISub, IMul, BitwiseXor in turn),
//              each op on the two previous results;
//   constants: N distinct `spirv.Constant K : i32`.
// Each iteration reads into a fresh context with the dialects loaded, as the
// driver does; making the context and destroying the IR are not timed.
//
//   BM_SPIRVParse/<workload>/N         text to IR
//   BM_SPIRVReadBytecode/<workload>/N  bytecode of the same IR to IR
//   BM_SPIRVWriteBytecode/<workload>/N IR to bytecode in memory
//
// `heap_bytes_per_op` is the heap that the read IR keeps once the reader is
// gone (mallinfo2; the context's start-up tables excluded), per operation.
// Peak resident memory is the driver's: bench/driver-compare reports it.
#include "spirv/SPIRVDialect.h"

#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

using namespace vexo;

namespace {

enum class Workload { Arith, Constants };

std::string makeText(Workload workload, int64_t numOps) {
  std::string text = "spirv.module Logical GLSL450 requires #spirv.vce<v1.0, [Shader, Linkage], []> {\n";
  text.reserve(size_t(numOps) * 48);
  auto name = [](int64_t i) { return i < 0 ? std::string(i == -2 ? "%arg0" : "%arg1") : "%" + std::to_string(i); };
  if (workload == Workload::Arith) {
    static const char *kOps[] = {"IAdd", "ISub", "IMul", "BitwiseXor"};
    text += "  spirv.func @f(%arg0: i32, %arg1: i32) -> i32 \"None\" {\n";
    for (int64_t i = 0; i < numOps; ++i)
      text += "    " + name(i) + " = spirv." + kOps[i % 4] + " " + name(i - 2) + ", " + name(i - 1) + " : i32\n";
    text += "    spirv.ReturnValue " + name(numOps - 1) + " : i32\n";
  } else {
    text += "  spirv.func @f() -> i32 \"None\" {\n";
    for (int64_t i = 0; i < numOps; ++i)
      text += "    %cst" + std::to_string(i) + "_i32 = spirv.Constant " + std::to_string(i) + " : i32\n";
    text += "    spirv.ReturnValue %cst" + std::to_string(numOps - 1) + "_i32 : i32\n";
  }
  text += "  }\n}\n";
  return text;
}

std::unique_ptr<VEXOContext> makeContext() {
  auto context = std::make_unique<VEXOContext>();
  context->loadDialect<BuiltinDialect, spirv::SPIRVDialect>();
  context->disableMultithreading();
  return context;
}

size_t heapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The text of a workload and its bytecode, made once per workload and size.
struct Inputs {
  Inputs(Workload workload, int64_t numOps) : text(makeText(workload, numOps)) {
    std::unique_ptr<VEXOContext> context = makeContext();
    Block block;
    if (tarn::failed(parseSourceString(text, &block, ParserConfig(context.get()), "bench")))
      return;
    tarn::raw_string_ostream os(bytecode);
    if (tarn::failed(writeBytecodeToFile(&block, os)))
      bytecode.clear();
    os.flush();
  }
  std::string text;
  std::string bytecode;
};

Inputs &getInputs(Workload workload, int64_t numOps) {
  static std::unique_ptr<Inputs> cached;
  static std::pair<Workload, int64_t> cachedKey = {Workload::Arith, -1};
  if (cachedKey != std::make_pair(workload, numOps)) {
    cached.reset();
    cached = std::make_unique<Inputs>(workload, numOps);
    cachedKey = {workload, numOps};
  }
  return *cached;
}

// Times `read` into a fresh context and block per iteration.
template <typename ReadFn> void timeReads(benchmark::State &state, ReadFn read) {
  size_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<VEXOContext> context = makeContext();
    auto block = std::make_unique<Block>();
    size_t before = heapInUse();
    state.ResumeTiming();
    if (!read(context.get(), block.get()))
      state.SkipWithError("the workload does not read");
    state.PauseTiming();
    kept = heapInUse() - before;
    block.reset();
    context.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["heap_bytes_per_op"] = double(kept) / double(state.range(0));
}

template <Workload workload> void BM_SPIRVParse(benchmark::State &state) {
  Inputs &inputs = getInputs(workload, state.range(0));
  timeReads(state, [&](VEXOContext *context, Block *block) {
    return tarn::succeeded(parseSourceString(inputs.text, block, ParserConfig(context), "bench"));
  });
}

template <Workload workload> void BM_SPIRVReadBytecode(benchmark::State &state) {
  Inputs &inputs = getInputs(workload, state.range(0));
  timeReads(state, [&](VEXOContext *context, Block *block) {
    return tarn::succeeded(readBytecodeFile(inputs.bytecode, block, ParserConfig(context), "bench"));
  });
  state.counters["file_bytes_per_op"] = double(inputs.bytecode.size()) / double(state.range(0));
}

template <Workload workload> void BM_SPIRVWriteBytecode(benchmark::State &state) {
  Inputs &inputs = getInputs(workload, state.range(0));
  std::unique_ptr<VEXOContext> context = makeContext();
  Block block;
  if (tarn::failed(parseSourceString(inputs.text, &block, ParserConfig(context.get()), "bench"))) {
    state.SkipWithError("the text does not parse");
    return;
  }
  for (auto _ : state) {
    std::string bytes;
    tarn::raw_string_ostream os(bytes);
    if (tarn::failed(writeBytecodeToFile(&block, os)))
      state.SkipWithError("the IR does not write");
    os.flush();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark *bench) {
  bench->Arg(50000)->Arg(200000)->Arg(800000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_SPIRVParse<Workload::Arith>)->Name("BM_SPIRVParse/arith")->Apply(sizes);
BENCHMARK(BM_SPIRVReadBytecode<Workload::Arith>)->Name("BM_SPIRVReadBytecode/arith")->Apply(sizes);
BENCHMARK(BM_SPIRVWriteBytecode<Workload::Arith>)->Name("BM_SPIRVWriteBytecode/arith")->Apply(sizes);
BENCHMARK(BM_SPIRVParse<Workload::Constants>)->Name("BM_SPIRVParse/constants")->Apply(sizes);
BENCHMARK(BM_SPIRVReadBytecode<Workload::Constants>)->Name("BM_SPIRVReadBytecode/constants")->Apply(sizes);
BENCHMARK(BM_SPIRVWriteBytecode<Workload::Constants>)->Name("BM_SPIRVWriteBytecode/constants")->Apply(sizes);
