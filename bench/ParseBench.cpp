// Text parsing, verification and printing of a generated function of N
// straight-line operations in generic form:
//   "bench.func"() ({
//   ^bb0(%arg0: i32, %arg1: i32):
//     %0 = "bench.add"(%arg0, %arg1) : (i32, i32) -> i32
//     ...
//     "bench.return"(%N) : (i32) -> ()
//   }) : () -> ()
// Counters: operations per second and heap bytes per operation kept by the
// parsed IR. Two sizes ten times apart show that the cost is linear.
#include "vexo/IR/Block.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace vexo;

namespace {

std::string makeFunction(int64_t numOps) {
  std::string text = "\"bench.func\"() ({\n^bb0(%arg0: i32, %arg1: i32):\n";
  text.reserve(size_t(numOps) * 56);
  std::string previous = "%arg0";
  for (int64_t i = 0; i < numOps; ++i) {
    std::string name = "%" + std::to_string(i);
    text += "  " + name + " = \"bench.add\"(" + previous + ", %arg1) : (i32, i32) -> i32\n";
    previous = name;
  }
  text += "  \"bench.return\"(" + previous + ") : (i32) -> ()\n}) : () -> ()\n";
  return text;
}

// A context ready to parse the workload, and a module to parse it into.
struct Workload {
  VEXOContext context;
  ModuleOp module;
  Workload() {
    context.loadDialect<BuiltinDialect>();
    context.allowUnregisteredDialects();
    // One thread, as in the driver: no locking in the uniquers.
    context.disableMultithreading();
    module = ModuleOp::create(UnknownLoc::get(&context));
  }
  ~Workload() { module.getOperation()->erase(); }
  bool parse(const std::string &text) {
    return tarn::succeeded(parseSourceString(text, module.getBody(), ParserConfig(&context), "bench"));
  }
};

void reportRates(benchmark::State &state, int64_t numOps) {
  state.counters["ops_per_second"] =
      benchmark::Counter(double(numOps) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Parse(benchmark::State &state) {
  std::string text = makeFunction(state.range(0));
  double bytesPerOp = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto workload = std::make_unique<Workload>();
    size_t before = bench::heapInUse();
    state.ResumeTiming();
    if (!workload->parse(text))
      state.SkipWithError("parse failed");
    state.PauseTiming();
    bytesPerOp = double(bench::heapInUse() - before) / double(state.range(0));
    workload.reset();
    state.ResumeTiming();
  }
  reportRates(state, state.range(0));
  state.counters["heap_bytes_per_op"] = bytesPerOp;
}

void BM_ParseAndVerify(benchmark::State &state) {
  std::string text = makeFunction(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto workload = std::make_unique<Workload>();
    state.ResumeTiming();
    if (!workload->parse(text) || tarn::failed(verify(workload->module.getOperation())))
      state.SkipWithError("parse or verify failed");
    state.PauseTiming();
    workload.reset();
    state.ResumeTiming();
  }
  reportRates(state, state.range(0));
}

void BM_Print(benchmark::State &state) {
  std::string text = makeFunction(state.range(0));
  Workload workload;
  if (!workload.parse(text)) {
    state.SkipWithError("parse failed");
    return;
  }
  OpPrintingFlags flags = OpPrintingFlags().printGenericOpForm();
  std::string output;
  tarn::raw_string_ostream check(output);
  printTopLevelOperations(*workload.module.getBody(), check, flags);
  if (output != text) {
    state.SkipWithError("the printed text differs from the parsed text");
    return;
  }
  // A buffered stream, as the driver writes to.
  std::string error;
  tarn::raw_fd_ostream sink("/dev/null", error);
  for (auto _ : state) {
    printTopLevelOperations(*workload.module.getBody(), sink, flags);
    sink.flush();
  }
  reportRates(state, state.range(0));
}

// The same print with the default flags on IR that has not been verified:
// the printer verifies it first (once per print), as for built IR.
void BM_PrintVerifyingFirst(benchmark::State &state) {
  std::string text = makeFunction(state.range(0));
  Workload workload;
  if (!workload.parse(text)) {
    state.SkipWithError("parse failed");
    return;
  }
  std::string error;
  tarn::raw_fd_ostream sink("/dev/null", error);
  for (auto _ : state) {
    state.PauseTiming();
    workload.module.getOperation()->walk([](Operation *op) { op->setKnownVerified(false); });
    state.ResumeTiming();
    printTopLevelOperations(*workload.module.getBody(), sink, OpPrintingFlags());
    sink.flush();
  }
  if (!workload.module.getBody()->front().isKnownVerified())
    state.SkipWithError("the print did not verify");
  reportRates(state, state.range(0));
}

} // namespace

BENCHMARK(BM_Parse)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndVerify)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintVerifyingFirst)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
