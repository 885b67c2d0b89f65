// libFuzzer target of the bytecode reader: any input must be read or
// refused with a diagnostic. What is read is verified and printed too, so
// that IR the reader lets through cannot crash what runs after it.
#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/IR/Verifier.h"

#include "tarn/raw_ostream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#ifdef VEXO_HAVE_SPIRV
#include "spirv/SPIRVDialect.h"
#endif

using namespace vexo;

namespace {
// A fresh context now and then keeps the uniqued attributes and names of
// earlier inputs from piling up.
constexpr unsigned kInputsPerContext = 1024;

std::unique_ptr<VEXOContext> makeContext() {
  auto context = std::make_unique<VEXOContext>();
  context->allowUnregisteredDialects();
#ifdef VEXO_HAVE_SPIRV
  context->getOrLoadDialect<spirv::SPIRVDialect>();
#endif
  return context;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::unique_ptr<VEXOContext> context;
  static unsigned inputs = 0;
  if (!context || ++inputs % kInputsPerContext == 0)
    context = makeContext();

  ScopedDiagnosticHandler silence(context.get(), [](Diagnostic &) { return tarn::success(); });
  Block block;
  tarn::StringRef buffer(reinterpret_cast<const char *>(data), size);
  if (tarn::failed(readBytecodeFile(buffer, &block, ParserConfig(context.get()), "fuzz-input")))
    return 0;
  for (Operation &op : block) {
    bool verified = tarn::succeeded(verify(&op));
    tarn::raw_null_ostream os;
    op.print(os, OpPrintingFlags().printGenericOpForm(!verified));
  }
  return 0;
}
