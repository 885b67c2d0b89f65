/*
 * Sends the custom parsing and printing of the ptest dialect to callbacks a test installs, and
 * gives the tests a fixture that parses text into a module and returns printed text or errors. The
 * callbacks are static, so two live fixtures share them, and the fixture's destructor clears them:
 * a test installs its hooks while its fixture is alive. Repeated parses add to one module body and
 * one list of diagnostics.
 */
#include "ParserTestDialect.h"

#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/Operation.h"

#include "tarn/raw_ostream.h"

using namespace vexo;
using namespace vexo::ptest;

std::function<Type(DialectAsmParser &)> ParserTestDialect::typeHook;
std::function<Attribute(DialectAsmParser &, Type)> ParserTestDialect::attributeHook;
std::function<tarn::ParseResult(OpAsmParser &, OperationState &)> HookOp::parseHook;
std::function<void(HookOp, OpAsmPrinter &)> HookOp::printHook;
std::vector<std::string> HookOp::resultNames;

ParserTestDialect::ParserTestDialect(VEXOContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<ParserTestDialect>()) {
  addOperations<HookOp, IsolatedOp>();
  // Unknown `ptest.*` ops read and print in the generic form.
  allowUnknownOperations();
}

Type ParserTestDialect::parseType(DialectAsmParser &parser) const {
  return typeHook ? typeHook(parser) : Type();
}

Attribute ParserTestDialect::parseAttribute(DialectAsmParser &parser, Type type) const {
  return attributeHook ? attributeHook(parser, type) : Attribute();
}

// Calling an empty std::function throws, so a missing hook becomes a parse error at the op's name.
tarn::ParseResult HookOp::parse(OpAsmParser &parser, OperationState &state) {
  if (!parseHook)
    return parser.emitError(parser.getNameLoc(), "no parse hook installed");
  return parseHook(parser, state);
}

void HookOp::print(OpAsmPrinter &printer) {
  if (printHook)
    printHook(*this, printer);
}

// Stops at the shorter of the two lists: with two results and the names {"", "a"}, result 1 gets
// the hint "a" and result 0 none.
void HookOp::getAsmResultNames(OpAsmSetValueNameFn setName) {
  for (unsigned i = 0; i < getOperation()->getNumResults() && i < resultNames.size(); ++i)
    if (!resultNames[i].empty())
      setName(getOperation()->getResult(i), resultNames[i]);
}

void vexo::ptest::resetHooks() {
  ParserTestDialect::typeHook = nullptr;
  ParserTestDialect::attributeHook = nullptr;
  HookOp::parseHook = nullptr;
  HookOp::printHook = nullptr;
  HookOp::resultNames.clear();
}

ParseFixture::ParseFixture() : diagnostics(&context) {
  context.loadDialect<BuiltinDialect, ub::UBDialect, ParserTestDialect>();
  context.allowUnregisteredDialects();
  module = ModuleOp::create(UnknownLoc::get(&context));
}

// The module is erased explicitly while the context, a member, still exists: members are destroyed
// after this body has run.
ParseFixture::~ParseFixture() {
  module.getOperation()->erase();
  resetHooks();
}

tarn::LogicalResult ParseFixture::parse(tarn::StringRef text) {
  return parseSourceString(text, module.getBody(), ParserConfig(&context), "t.vexo");
}

std::string ParseFixture::print(const OpPrintingFlags &flags) {
  std::string text;
  tarn::raw_string_ostream os(text);
  printTopLevelOperations(*module.getBody(), os, flags);
  return text;
}

std::vector<std::string> ParseFixture::errors() const {
  std::vector<std::string> result;
  for (const CapturedDiagnostic &diag : diagnostics.getDiagnostics())
    if (diag.severity == DiagnosticSeverity::Error)
      result.push_back(std::to_string(diag.line) + ":" + std::to_string(diag.column) + ": " + diag.message);
  return result;
}
