// A dialect for the parser and printer tests: `ptest.hook`, whose custom
// syntax and result-name hints are whatever a test installs, and dialect
// type and attribute hooks that run test callbacks too.
#ifndef VEXO_TESTS_VEXO_PARSERTESTDIALECT_H
#define VEXO_TESTS_VEXO_PARSERTESTDIALECT_H

#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/DialectImplementation.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/OpImplementation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Interfaces/OpAsmInterface.h"
#include "vexo/Parser/Parser.h"

#include <functional>
#include <string>
#include <vector>

namespace vexo::ptest {

class ParserTestDialect : public Dialect {
public:
  explicit ParserTestDialect(VEXOContext *context);
  static constexpr tarn::StringLiteral getDialectNamespace() { return "ptest"; }

  Type parseType(DialectAsmParser &parser) const override;
  Attribute parseAttribute(DialectAsmParser &parser, Type type) const override;

  static std::function<Type(DialectAsmParser &)> typeHook;
  static std::function<Attribute(DialectAsmParser &, Type)> attributeHook;
};

// "ptest.hook": any operands, results, regions and successors.
class HookOp : public Op<HookOp, OpTrait::VariadicRegions, OpTrait::VariadicResults, OpTrait::VariadicSuccessors,
                         OpTrait::VariadicOperands, OpAsmOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "ptest.hook"; }

  static tarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer);
  void getAsmResultNames(OpAsmSetValueNameFn setName);

  static std::function<tarn::ParseResult(OpAsmParser &, OperationState &)> parseHook;
  static std::function<void(HookOp, OpAsmPrinter &)> printHook;
  // Hints for results 0, 1, ... (an empty string gives none).
  static std::vector<std::string> resultNames;
};

// "ptest.isolated": regions isolated from above; generic form only.
class IsolatedOp : public Op<IsolatedOp, OpTrait::VariadicRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                             OpTrait::ZeroOperands, OpTrait::IsIsolatedFromAbove> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "ptest.isolated"; }
};

// Clears every installed callback.
void resetHooks();

// A context with the builtin, ub and ptest dialects (and unregistered ops
// allowed), a module to parse into, and the diagnostics it reported.
class ParseFixture {
public:
  ParseFixture();
  ~ParseFixture();

  tarn::LogicalResult parse(tarn::StringRef text);
  // The parsed ops, printed as the top level of a file.
  std::string print(const OpPrintingFlags &flags = OpPrintingFlags());
  // "LINE:COL: MESSAGE" of every error, in order.
  std::vector<std::string> errors() const;
  Block &body() { return *module.getBody(); }
  VEXOContext &getContext() { return context; }

private:
  VEXOContext context;
  CapturingDiagnosticHandler diagnostics;
  ModuleOp module;
};

} // namespace vexo::ptest

#endif
