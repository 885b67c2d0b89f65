// Making and finding uniqued attributes and locations, as the readers do:
// N distinct one-word integer attributes, N distinct file locations and N
// distinct string attributes (the general table), each made in a fresh
// context and then found again. The `/locked` cases leave threading on, so
// that every lookup takes the uniquer's lock; the others disable it, as the
// driver does.
//
//   BM_UniqueIntegers/<N>     IntegerAttr::get(i32, k), k < N, made
//   BM_FindIntegers/<N>       the same values again, found
//   BM_UniqueLocations/<N>    FileLineColLoc::get(file, k, 1), made
//   BM_FindLocations/<N>      found again
//   BM_UniqueStrings/<N>      StringAttr::get("sK"), made (general table)
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/VEXOContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace vexo;

namespace {

enum class Kind { Integers, Locations, Strings };

std::unique_ptr<VEXOContext> makeContext(bool locked) {
  auto context = std::make_unique<VEXOContext>();
  if (!locked)
    context->disableMultithreading();
  return context;
}

// Makes (or finds) key `k` of `kind` in `context`.
const void *makeOne(VEXOContext &context, Kind kind, IntegerType i32, StringAttr file, const std::string &text,
                    int64_t k) {
  switch (kind) {
  case Kind::Integers:
    return IntegerAttr::get(i32, k).getAsOpaquePointer();
  case Kind::Locations:
    return FileLineColLoc::get(file, unsigned(k), 1).getAsOpaquePointer();
  case Kind::Strings:
    return StringAttr::get(&context, text).getAsOpaquePointer();
  }
  return nullptr;
}

// `find`: the keys are made once before the timed loop, which then finds
// them; otherwise each iteration makes them in a new context (not timed).
template <Kind kind, bool find, bool locked> void BM_Uniquing(benchmark::State &state) {
  int64_t count = state.range(0);
  std::vector<std::string> texts;
  if (kind == Kind::Strings)
    for (int64_t k = 0; k < count; ++k)
      texts.push_back("s" + std::to_string(k));
  std::string none;
  std::unique_ptr<VEXOContext> context;
  auto fill = [&] {
    IntegerType i32 = IntegerType::get(context.get(), 32);
    StringAttr file = StringAttr::get(context.get(), "bench.vexo");
    for (int64_t k = 0; k < count; ++k)
      benchmark::DoNotOptimize(makeOne(*context, kind, i32, file, kind == Kind::Strings ? texts[size_t(k)] : none, k));
  };
  if (find) {
    context = makeContext(locked);
    fill();
  }
  for (auto _ : state) {
    if (!find) {
      state.PauseTiming();
      context = makeContext(locked);
      state.ResumeTiming();
    }
    fill();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void sizes(benchmark::internal::Benchmark *b) { b->Arg(50000)->Arg(800000)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_Uniquing<Kind::Integers, false, false>)->Name("BM_UniqueIntegers")->Apply(sizes);
BENCHMARK(BM_Uniquing<Kind::Integers, true, false>)->Name("BM_FindIntegers")->Apply(sizes);
BENCHMARK(BM_Uniquing<Kind::Integers, false, true>)->Name("BM_UniqueIntegers/locked")->Apply(sizes);
BENCHMARK(BM_Uniquing<Kind::Locations, false, false>)->Name("BM_UniqueLocations")->Apply(sizes);
BENCHMARK(BM_Uniquing<Kind::Locations, true, false>)->Name("BM_FindLocations")->Apply(sizes);
BENCHMARK(BM_Uniquing<Kind::Locations, false, true>)->Name("BM_UniqueLocations/locked")->Apply(sizes);
BENCHMARK(BM_Uniquing<Kind::Strings, false, false>)->Name("BM_UniqueStrings")->Apply(sizes);
BENCHMARK(BM_Uniquing<Kind::Strings, false, true>)->Name("BM_UniqueStrings/locked")->Apply(sizes);

} // namespace
