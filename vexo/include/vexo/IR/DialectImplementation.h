// The printer that a dialect's `printType` and `printAttribute` hooks
// receive. The framework has written `!dialect.` or `#dialect.` before the
// hook runs; the hook writes the rest (`ptr<f32, Function>`).
#ifndef VEXO_IR_DIALECTIMPLEMENTATION_H
#define VEXO_IR_DIALECTIMPLEMENTATION_H

#include "vexo/IR/OpImplementation.h"

namespace vexo {

class DialectAsmPrinter : public AsmPrinter {
public:
  using AsmPrinter::AsmPrinter;
  ~DialectAsmPrinter() override;
};

} // namespace vexo

#include "vexo/IR/AsmParser.h"

#endif
