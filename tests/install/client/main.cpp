// Uses the installed libraries through their public headers: the support
// library, and the dialect with every operation class through the clients'
// umbrella header spirv/SPIRVOps.h; parses a module into an owning handle
// and prints it.
#include "spirv/SPIRVOps.h"

#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/OwningOpRef.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Parser/Parser.h"

#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"
#include "tarn/raw_ostream.h"

int main() {
  tarn::SmallVector<tarn::StringRef, 4> pieces;
  tarn::StringRef("a|b|").split(pieces, "|");
  tarn::outs() << "pieces: " << unsigned(pieces.size()) << "\n";

  vexo::VEXOContext context;
  context.getOrLoadDialect<vexo::spirv::SPIRVDialect>();
  bool registered =
      vexo::RegisteredOperationName::lookup(vexo::spirv::IAddOp::getOperationName(), &context).has_value();
  tarn::outs() << "spirv.IAdd registered: " << (registered ? "yes" : "no") << "\n";

  vexo::OwningOpRef<vexo::ModuleOp> module =
      vexo::parseSourceString("spirv.module Logical GLSL450 {\n}", vexo::ParserConfig(&context), "client");
  if (module)
    module->print(tarn::outs());
  return pieces.size() == 3 && registered && module ? 0 : 1;
}
