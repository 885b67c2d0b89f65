// libFuzzer target of the transforms: text that parses and verifies goes
// through the inliner and then the greedy pattern driver with every
// canonicalization pattern and the GLSL clamp patterns, as `vexo-spirv
// --inline --canonicalize --gl-clamp` runs them. IR that verified must
// still verify afterwards, and its printed form must read back and verify;
// either fault stops the run (a trap), as a crash does.
#include "FuzzSupport.h"

#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/Interfaces/CallInterfaces.h"
#include "vexo/Parser/Parser.h"
#include "vexo/Transforms/Canonicalize.h"
#include "vexo/Transforms/InliningUtils.h"

#ifdef VEXO_HAVE_SPIRV
#include "spirv/SPIRVGLCanonicalization.h"
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace vexo;

namespace {

// Inlining a chain of callables that each call the next twice doubles the
// IR per link: inputs with more calls than this are canonicalized without
// inlining, which keeps each run small.
constexpr unsigned kMaxCallsToInline = 16;

unsigned countCalls(Operation *top) {
  unsigned calls = 0;
  top->walk([&](Operation *op) {
    if (tarn::isa<CallOpInterface>(op))
      ++calls;
  });
  return calls;
}

// Prints `top` as the driver prints what it read: the ops of the implicit
// module one per line, without a `module` around them (which would nest
// everything one level deeper than it was read, past the nesting limit for
// input at the limit), or the one module the text held.
std::string print(ModuleOp module, Operation *top, OpPrintingFlags flags) {
  std::string text;
  tarn::raw_string_ostream os(text);
  if (top == module.getOperation())
    printTopLevelOperations(*module.getBody(), os, flags);
  else
    top->print(os, flags);
  return os.str();
}

// Says what went wrong with the text involved, then traps, so that the
// fuzzer keeps the input.
[[noreturn]] void fault(const char *what, tarn::StringRef text) {
  std::fprintf(stderr, "TransformFuzz: %s\n%.*s\n", what, int(text.size()), text.data());
  __builtin_trap();
}

void transform(Operation *top, VEXOContext *context) {
  if (countCalls(top) <= kMaxCallsToInline) {
    InlinerInterface inliner(context);
    inlineCalls(top, inliner);
  }
  RewritePatternSet patterns(context);
  populateCanonicalizationPatterns(context, patterns);
#ifdef VEXO_HAVE_SPIRV
  spirv::populateSPIRVGLCanonicalizationPatterns(patterns);
#endif
  (void)applyPatternsGreedily(top, FrozenRewritePatternSet(std::move(patterns)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tarn::StringRef text(reinterpret_cast<const char *>(data), size);
  VEXOContext *context = fuzz::getContextForNextInput();
  ScopedDiagnosticHandler silence(context, [](Diagnostic &) { return tarn::success(); });
  ModuleOp module = ModuleOp::create(UnknownLoc::get(context));
  ModuleOp reread = ModuleOp::create(UnknownLoc::get(context));
  ParserConfig config(context);
  if (tarn::succeeded(parseSourceString(text, module.getBody(), config, "fuzz-input")) &&
      tarn::succeeded(verify(fuzz::getTopOp(module)))) {
    Operation *top = fuzz::getTopOp(module);
    transform(top, context);
    if (tarn::failed(verify(top)))
      fault("the transforms made valid IR invalid:", print(module, top, OpPrintingFlags().printGenericOpForm()));
    std::string printed = print(module, top, OpPrintingFlags().assumeVerified(true));
    if (tarn::failed(parseSourceString(printed, reread.getBody(), config, "transformed")) ||
        tarn::failed(verify(fuzz::getTopOp(reread))))
      fault("the transformed IR does not read back:", printed);
  }
  reread->erase();
  module->erase();
  return 0;
}
