// Verification and printing of the driver's two SPIR-V workloads, the text
// that bench/make-workloads writes for the driver comparison (see
// SPIRVWorkloadBench.cpp): one spirv.func of N operations, either
//   arith:     integer arithmetic (IAdd, ISub, IMul, BitwiseXor in turn),
//              each op on the two previous results, or
//   constants: N distinct `spirv.Constant K : i32`,
// then a spirv.ReturnValue. Counters: operations per second, and for the
// generic print the heap the context keeps afterwards per operation (what
// a print leaves behind for the rest of the context's life; it should be
// none).
#include "spirv/SPIRVDialect.h"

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

#include <memory>
#include <string>

using namespace vexo;

namespace {

enum class Workload { Arith, Constants };

using Session = bench::Session<spirv::SPIRVDialect>;

// A session holding the workload `state` names, or null (with the
// benchmark marked as failed).
std::unique_ptr<Session> prepare(benchmark::State &state) {
  std::string text = bench::driverWorkloadText(Workload(state.range(0)) == Workload::Arith ? "arith" : "constants",
                                               state.range(1));
  if (text.empty()) {
    state.SkipWithError("the workload has no text (its generator could not run)");
    return nullptr;
  }
  auto session = std::make_unique<Session>();
  if (!session->parse(text)) {
    state.SkipWithError("the workload text does not parse");
    return nullptr;
  }
  return session;
}

void reportRates(benchmark::State &state) {
  state.counters["ops_per_second"] =
      benchmark::Counter(double(state.range(1)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Verification of the whole module (every op's verified mark cleared first).
void BM_SPIRVVerify(benchmark::State &state) {
  std::unique_ptr<Session> session = prepare(state);
  if (!session)
    return;
  Operation *module = session->module.getOperation();
  for (auto _ : state) {
    state.PauseTiming();
    module->walk([](Operation *op) { op->setKnownVerified(false); });
    state.ResumeTiming();
    if (tarn::failed(verify(module)))
      state.SkipWithError("verify failed");
  }
  reportRates(state);
}

// The custom form of verified IR (as the driver prints after verifying),
// through a buffered stream to /dev/null.
void BM_SPIRVPrint(benchmark::State &state) {
  std::unique_ptr<Session> session = prepare(state);
  if (!session || tarn::failed(verify(session->module.getOperation())))
    return state.SkipWithError("verify failed");
  std::string error;
  tarn::raw_fd_ostream sink("/dev/null", error);
  OpPrintingFlags flags = OpPrintingFlags().assumeVerified();
  for (auto _ : state) {
    printTopLevelOperations(*session->module.getBody(), sink, flags);
    sink.flush();
  }
  reportRates(state);
}

// The generic form (what `--no-verify` prints): operation properties print
// as a dictionary.
void BM_SPIRVPrintGeneric(benchmark::State &state) {
  std::unique_ptr<Session> session = prepare(state);
  if (!session)
    return;
  std::string error;
  tarn::raw_fd_ostream sink("/dev/null", error);
  OpPrintingFlags flags = OpPrintingFlags().printGenericOpForm();
  size_t before = bench::heapInUse();
  size_t keptPerOp = 0;
  bool first = true;
  for (auto _ : state) {
    printTopLevelOperations(*session->module.getBody(), sink, flags);
    sink.flush();
    if (first) {
      state.PauseTiming();
      size_t after = bench::heapInUse();
      keptPerOp = after > before ? (after - before) / size_t(state.range(1)) : 0;
      first = false;
      state.ResumeTiming();
    }
  }
  reportRates(state);
  state.counters["kept_heap_bytes_per_op"] = double(keptPerOp);
}

void workloads(benchmark::internal::Benchmark *bench) {
  bench->ArgNames({"workload", "ops"})->Unit(benchmark::kMillisecond);
  for (Workload workload : {Workload::Arith, Workload::Constants})
    for (int64_t numOps : {50000, 200000, 800000})
      bench->Args({int64_t(workload), numOps});
}

} // namespace

BENCHMARK(BM_SPIRVVerify)->Apply(workloads);
BENCHMARK(BM_SPIRVPrint)->Apply(workloads);
BENCHMARK(BM_SPIRVPrintGeneric)->Apply(workloads);
