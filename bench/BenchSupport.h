// Shared by the benchmarks: contexts made as the driver makes them, the heap
// in use, a module to parse into, and the read and write benchmarks over a
// text and its bytecode.
#ifndef BENCH_BENCHSUPPORT_H
#define BENCH_BENCHSUPPORT_H

#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace vexo::bench {

// A fresh context with the dialects a workload needs loaded, on one thread
// as in the driver (no locking in the uniquers).
using ContextFactory = std::unique_ptr<VEXOContext> (*)();

// Heap bytes in use, as malloc counts them.
inline size_t heapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A context with `DialectTs` loaded and a module to parse into; the module
// is erased before the context goes.
template <typename... DialectTs> struct Session {
  VEXOContext context;
  ModuleOp module;
  Session() {
    context.loadDialect<BuiltinDialect, DialectTs...>();
    context.disableMultithreading();
    module = ModuleOp::create(UnknownLoc::get(&context));
  }
  ~Session() { module.getOperation()->erase(); }
  bool parse(const std::string &text) {
    return tarn::succeeded(parseSourceString(text, module.getBody(), ParserConfig(&context), "bench"));
  }
};

// The text of a workload and its bytecode, and how to make a context that
// reads them. `error` says why the inputs cannot be used (no text, a text
// that does not parse, IR that does not write); it is empty when they can.
struct ReadInputs {
  ReadInputs(std::string workloadText, ContextFactory factory)
      : text(std::move(workloadText)), makeContext(factory) {
    if (text.empty()) {
      error = "the workload has no text (its generator could not run)";
      return;
    }
    std::unique_ptr<VEXOContext> context = makeContext();
    Block block;
    if (tarn::failed(parseSourceString(text, &block, ParserConfig(context.get()), "bench"))) {
      error = "the workload text does not parse";
      return;
    }
    tarn::raw_string_ostream os(bytecode);
    if (tarn::failed(writeBytecodeToFile(&block, os)))
      error = "the workload does not write as bytecode";
    os.flush();
  }
  std::string text;
  std::string bytecode;
  std::string error;
  ContextFactory makeContext;
};

// Marks `state` as failed when `inputs` cannot be used; true when they can.
inline bool usable(benchmark::State &state, const ReadInputs &inputs) {
  if (inputs.error.empty())
    return true;
  state.SkipWithError(inputs.error.c_str());
  return false;
}

// The text of the driver's workload `name` ("arith" or "constants") at
// `numOps` operations, as `bench/make-workloads --print` writes it (the one
// generator of that text); empty when the script cannot be run or fails.
inline std::string driverWorkloadText(const char *name, int64_t numOps) {
  std::string command =
      std::string(VEXO_BENCH_MAKE_WORKLOADS) + " --print " + name + " -n " + std::to_string(numOps);
  std::string text;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return text;
  char buffer[1 << 16];
  for (size_t read; (read = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
    text.append(buffer, read);
  if (pclose(pipe) != 0)
    text.clear();
  return text;
}

// The inputs of workload `key` at `numOps` operations, made by `makeText`;
// the last ones asked for are kept, as a benchmark runs one size at a time.
template <typename Key>
ReadInputs &cachedInputs(Key key, int64_t numOps, std::string (*makeText)(Key, int64_t), ContextFactory factory) {
  static std::unique_ptr<ReadInputs> cached;
  static std::pair<Key, int64_t> cachedKey = {key, -1};
  if (cachedKey != std::make_pair(key, numOps)) {
    cached.reset();
    cached = std::make_unique<ReadInputs>(makeText(key, numOps), factory);
    cachedKey = {key, numOps};
  }
  return *cached;
}

// Times `read` into a fresh context and block per iteration; making the
// context and destroying the IR are not timed. `heap_bytes_per_op` is the
// heap the read IR keeps once the reader is gone, per operation.
template <typename ReadFn> void timeReads(benchmark::State &state, ContextFactory makeContext, ReadFn read) {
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

// Text to IR.
inline void benchParse(benchmark::State &state, const ReadInputs &inputs) {
  if (!usable(state, inputs))
    return;
  timeReads(state, inputs.makeContext, [&](VEXOContext *context, Block *block) {
    return tarn::succeeded(parseSourceString(inputs.text, block, ParserConfig(context), "bench"));
  });
}

// Bytecode of the same IR to IR.
inline void benchReadBytecode(benchmark::State &state, const ReadInputs &inputs) {
  if (!usable(state, inputs))
    return;
  timeReads(state, inputs.makeContext, [&](VEXOContext *context, Block *block) {
    return tarn::succeeded(readBytecodeFile(inputs.bytecode, block, ParserConfig(context), "bench"));
  });
  state.counters["file_bytes_per_op"] = double(inputs.bytecode.size()) / double(state.range(0));
}

// IR to bytecode in memory.
inline void benchWriteBytecode(benchmark::State &state, const ReadInputs &inputs) {
  if (!usable(state, inputs))
    return;
  std::unique_ptr<VEXOContext> context = inputs.makeContext();
  Block block;
  if (tarn::failed(parseSourceString(inputs.text, &block, ParserConfig(context.get()), "bench"))) {
    state.SkipWithError("the workload text does not parse");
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

} // namespace vexo::bench

#endif // BENCH_BENCHSUPPORT_H
