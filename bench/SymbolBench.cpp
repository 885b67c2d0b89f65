// Symbol lookups during verification: a spirv.module with N symbols and N
// operations that refer to them, parsed and verified. Two workloads:
//   addressof: N spirv.GlobalVariable and N spirv.vexo.addressof users in
//              one function;
//   composites: N spirv.SpecConstant and N spirv.SpecConstantComposite of
//               two of them each.
// Every reference is looked up in the module's table; the cost per
// operation must not grow with N.
#include "spirv/SPIRVDialect.h"

#include "vexo/IR/Block.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Parser/Parser.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace vexo;

namespace {

enum class Workload { AddressOf, Composites };

std::string makeModule(Workload workload, int64_t count) {
  std::string text = "spirv.module Logical GLSL450 {\n";
  text.reserve(size_t(count) * 140);
  if (workload == Workload::AddressOf) {
    for (int64_t i = 0; i < count; ++i)
      text += "  spirv.GlobalVariable @g" + std::to_string(i) + " : !spirv.ptr<i32, Private>\n";
    text += "  spirv.func @f() \"None\" {\n";
    for (int64_t i = 0; i < count; ++i)
      text += "    %" + std::to_string(i) + " = spirv.vexo.addressof @g" + std::to_string(i) +
              " : !spirv.ptr<i32, Private>\n";
    text += "    spirv.Return\n  }\n}\n";
    return text;
  }
  for (int64_t i = 0; i < count; ++i)
    text += "  spirv.SpecConstant @sc" + std::to_string(i) + " = " + std::to_string(i) + " : i32\n";
  for (int64_t i = 0; i < count; ++i)
    text += "  spirv.SpecConstantComposite @c" + std::to_string(i) + " (@sc" + std::to_string(i) + ", @sc" +
            std::to_string((i + 1) % count) + ") : vector<2xi32>\n";
  text += "}\n";
  return text;
}

using Session = bench::Session<spirv::SPIRVDialect>;

void BM_ParseAndVerifySymbolUsers(benchmark::State &state, Workload workload) {
  std::string text = makeModule(workload, state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<Session>();
    state.ResumeTiming();
    if (tarn::failed(parseSourceString(text, session->module.getBody(), ParserConfig(&session->context), "bench")) ||
        tarn::failed(verify(session->module.getOperation())))
      state.SkipWithError("parse or verify failed");
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  // Symbols and their users.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

} // namespace

BENCHMARK_CAPTURE(BM_ParseAndVerifySymbolUsers, addressof, Workload::AddressOf)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseAndVerifySymbolUsers, composites, Workload::Composites)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
