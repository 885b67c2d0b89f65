// libFuzzer target of the bytecode reader: any input must be read or
// refused with a diagnostic, never crash, hang or exhaust memory. What is
// read is verified and printed too.
#include "FuzzSupport.h"

#include "vexo/Bytecode/BytecodeReader.h"

#include <cstddef>
#include <cstdint>

using namespace vexo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tarn::StringRef buffer(reinterpret_cast<const char *>(data), size);
  fuzz::readVerifyAndPrint([&](ModuleOp module) {
    return readBytecodeFile(buffer, module.getBody(), ParserConfig(module->getContext()), "fuzz-input");
  });
  return 0;
}
