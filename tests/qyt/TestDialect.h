// The qyt test dialect: a handful of operations generated from
// tests/qyt/defs that exercise every member of the generated pattern.
#ifndef VEXO_TESTS_QYT_TESTDIALECT_H
#define VEXO_TESTS_QYT_TESTDIALECT_H

#include "TestDialectBase.h"
#include "TestMoreOps.h"
#include "TestOps.h"

namespace vexo::qytest {

class QytTestDialect : public ::vexo::Dialect {
public:
  explicit QytTestDialect(::vexo::VEXOContext *context);
  static constexpr ::tarn::StringLiteral getDialectNamespace() { return "qytest"; }

  ::vexo::Attribute parseAttribute(::vexo::DialectAsmParser &parser, ::vexo::Type type) const override;
  void printAttribute(::vexo::Attribute attr, ::vexo::DialectAsmPrinter &printer) const override;
};

// Registers every operation class, each when first needed, from one
// constant table (generated).
void registerTestOperations(::vexo::Dialect &dialect);

} // namespace vexo::qytest

#endif
