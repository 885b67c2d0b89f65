// libFuzzer target of the text parser: any input must be parsed or refused
// with a diagnostic, never crash, hang or exhaust memory. What parses is
// verified and printed too.
#include "FuzzSupport.h"

#include "vexo/Parser/Parser.h"

#include <cstddef>
#include <cstdint>

using namespace vexo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tarn::StringRef text(reinterpret_cast<const char *>(data), size);
  fuzz::readVerifyAndPrint([&](ModuleOp module) {
    return parseSourceString(text, module.getBody(), ParserConfig(module->getContext()), "fuzz-input");
  });
  return 0;
}
