// What the fuzz targets share: a context set up as the driver sets up its
// own, and the work the driver does on whatever was read (verification and
// printing), so that IR a reader lets through cannot crash what follows.
#ifndef VEXO_FUZZ_FUZZSUPPORT_H
#define VEXO_FUZZ_FUZZSUPPORT_H

#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/IR/Verifier.h"

#ifdef VEXO_HAVE_SPIRV
#include "spirv/SPIRVDialect.h"
#endif

#include "tarn/raw_ostream.h"

#include <memory>

namespace vexo::fuzz {

// A fresh context now and then keeps what earlier inputs uniqued (names,
// attributes, locations) from piling up.
inline constexpr unsigned kInputsPerContext = 1024;

// The context for the next input: the driver's dialects loaded, unregistered
// ones allowed (they reach the generic paths), one thread.
inline VEXOContext *getContextForNextInput() {
  static std::unique_ptr<VEXOContext> context;
  static unsigned inputs = 0;
  if (context && ++inputs % kInputsPerContext != 0)
    return context.get();
  context = std::make_unique<VEXOContext>();
  context->disableMultithreading();
  context->allowUnregisteredDialects();
  context->getOrLoadDialect<BuiltinDialect>();
  context->getOrLoadDialect<ub::UBDialect>();
#ifdef VEXO_HAVE_SPIRV
  context->getOrLoadDialect<spirv::SPIRVDialect>();
#endif
  return context.get();
}

// The op that the driver treats as what was read into `module`: a file
// that is one explicit module is that module.
inline Operation *getTopOp(ModuleOp module) {
  Block *body = module.getBody();
  if (!body->empty() && &body->front() == &body->back() && tarn::isa<ModuleOp>(&body->front()))
    return &body->front();
  return module.getOperation();
}

// Verifies the ops of `module` as the driver does and prints them as the
// driver would, with or without verification (unverified ops then print in
// the generic form), and in the generic form.
inline void verifyAndPrint(ModuleOp module) {
  Operation *top = getTopOp(module);
  bool verified = tarn::succeeded(verify(top));
  tarn::raw_null_ostream os;
  top->print(os, OpPrintingFlags().assumeVerified(verified));
  top->print(os, OpPrintingFlags().printGenericOpForm());
}

// Runs `read(module)` into a fresh implicit module with diagnostics
// silenced, then verifies and prints what was read.
template <typename ReadFn> void readVerifyAndPrint(ReadFn read) {
  VEXOContext *context = getContextForNextInput();
  ScopedDiagnosticHandler silence(context, [](Diagnostic &) { return tarn::success(); });
  ModuleOp module = ModuleOp::create(UnknownLoc::get(context));
  if (tarn::succeeded(read(module)))
    verifyAndPrint(module);
  module->erase();
}

} // namespace vexo::fuzz

#endif
