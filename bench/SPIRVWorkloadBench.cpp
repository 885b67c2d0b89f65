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
#include "BenchSupport.h"

#include "spirv/SPIRVDialect.h"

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

bench::ReadInputs &getInputs(Workload workload, int64_t numOps) {
  return bench::cachedInputs(workload, numOps, makeText, makeContext);
}

template <Workload workload> void BM_SPIRVParse(benchmark::State &state) {
  bench::benchParse(state, getInputs(workload, state.range(0)));
}

template <Workload workload> void BM_SPIRVReadBytecode(benchmark::State &state) {
  bench::benchReadBytecode(state, getInputs(workload, state.range(0)));
}

template <Workload workload> void BM_SPIRVWriteBytecode(benchmark::State &state) {
  bench::benchWriteBytecode(state, getInputs(workload, state.range(0)));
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
