// The builtin dialect: the builtin types, attributes and locations, and the
// `module` op. Every context loads it first.
#ifndef VEXO_IR_BUILTINDIALECT_H
#define VEXO_IR_BUILTINDIALECT_H

#include "vexo/IR/Dialect.h"

namespace vexo {

class BuiltinDialect : public Dialect {
public:
  explicit BuiltinDialect(VEXOContext *context);
  ~BuiltinDialect() override;
  static constexpr tarn::StringLiteral getDialectNamespace() { return "builtin"; }
};

} // namespace vexo

VEXO_DECLARE_EXPLICIT_TYPE_ID(vexo::BuiltinDialect)

#endif
