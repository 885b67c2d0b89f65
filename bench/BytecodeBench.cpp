// Bytecode reading against text parsing of the same IR, and bytecode
// writing. Two workloads of N operations in one function-like op, in the
// generic form:
//   chain: each op adds the previous result (the workload of ParseBench);
//   mixed: every fourth op a constant of its own value, the others
//          arithmetic on the two previous results.
// Each iteration reads into a fresh context, as a tool reading a file does,
// so uniquing creates every location and constant anew. Items per second
// are operations.
#include "BenchSupport.h"

#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/VEXOContext.h"

#include <memory>
#include <string>

using namespace vexo;

namespace {

enum class Shape { Chain, Mixed };

std::string makeText(Shape shape, int64_t numOps) {
  std::string text;
  text.reserve(size_t(numOps) * 64);
  text += "\"bench.func\"() ({\n^bb0(%arg0: i32, %arg1: i32):\n";
  static const char *kArith[] = {"bench.add", "bench.mul", "bench.sub"};
  for (int64_t i = 0; i < numOps; ++i) {
    std::string result = "%" + std::to_string(i);
    std::string previous = i >= 1 ? "%" + std::to_string(i - 1) : "%arg0";
    if (shape == Shape::Chain) {
      text += "  " + result + " = \"bench.add\"(" + previous + ", %arg1) : (i32, i32) -> i32\n";
      continue;
    }
    std::string beforePrevious = i >= 2 ? "%" + std::to_string(i - 2) : "%arg1";
    if (i % 4 == 0)
      text += "  " + result + " = \"bench.constant\"() {value = " + std::to_string(i) + " : i32} : () -> i32\n";
    else
      text += "  " + result + " = \"" + kArith[i % 3] + "\"(" + previous + ", " + beforePrevious +
              ") : (i32, i32) -> i32\n";
  }
  text += "  \"bench.return\"(%" + std::to_string(numOps - 1) + ") : (i32) -> ()\n}) : () -> ()\n";
  return text;
}

std::unique_ptr<VEXOContext> makeContext() {
  auto context = std::make_unique<VEXOContext>();
  context->loadDialect<BuiltinDialect>();
  context->allowUnregisteredDialects();
  // One thread, as in the driver: no locking in the uniquers.
  context->disableMultithreading();
  return context;
}

bench::ReadInputs &getWorkload(Shape shape, int64_t numOps) {
  return bench::cachedInputs(shape, numOps, makeText, makeContext);
}

template <Shape shape> void BM_ParseText(benchmark::State &state) {
  bench::benchParse(state, getWorkload(shape, state.range(0)));
}

template <Shape shape> void BM_ReadBytecode(benchmark::State &state) {
  bench::benchReadBytecode(state, getWorkload(shape, state.range(0)));
}

template <Shape shape> void BM_WriteBytecode(benchmark::State &state) {
  bench::benchWriteBytecode(state, getWorkload(shape, state.range(0)));
}

} // namespace

BENCHMARK(BM_ParseText<Shape::Chain>)->Name("BM_ParseText/chain")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytecode<Shape::Chain>)->Name("BM_ReadBytecode/chain")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseText<Shape::Mixed>)->Name("BM_ParseText/mixed")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytecode<Shape::Mixed>)->Name("BM_ReadBytecode/mixed")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytecode<Shape::Mixed>)->Name("BM_WriteBytecode/mixed")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
