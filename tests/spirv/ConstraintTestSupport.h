// Shared by the tests of the shared operation constraints and helpers: a
// context with the builtin and SPIR-V dialects (plus the test's own
// dialects), IR and types read from text, the errors reported meanwhile,
// and printing.
#ifndef TESTS_SPIRV_CONSTRAINTTESTSUPPORT_H
#define TESTS_SPIRV_CONSTRAINTTESTSUPPORT_H

#include "spirv/SPIRVDialect.h"

#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/SymbolTable.h"
#include "vexo/Interfaces/FunctionInterfaces.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo::spirv::test {

// "placetest.func": a function-like operation with one region.
class PlaceTestFuncOp : public Op<PlaceTestFuncOp, OpTrait::OneRegion, OpTrait::ZeroResults, OpTrait::ZeroOperands,
                                  FunctionOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "placetest.func"; }
  FunctionType getFunctionType() { return FunctionType::get(getContext(), {}, {}); }
};

// "placetest.table": a symbol table that is not a module.
class PlaceTestTableOp
    : public Op<PlaceTestTableOp, OpTrait::OneRegion, OpTrait::ZeroResults, OpTrait::ZeroOperands, OpTrait::SymbolTable> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "placetest.table"; }
};

// "placetest.func_table": function-like and a symbol table at once.
class PlaceTestFuncTableOp : public Op<PlaceTestFuncTableOp, OpTrait::OneRegion, OpTrait::ZeroResults,
                                       OpTrait::ZeroOperands, OpTrait::SymbolTable, FunctionOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "placetest.func_table"; }
  FunctionType getFunctionType() { return FunctionType::get(getContext(), {}, {}); }
};

// The operations around which placement is tested.
class PlaceTestDialect : public Dialect {
public:
  explicit PlaceTestDialect(VEXOContext *context)
      : Dialect(getDialectNamespace(), context, TypeID::get<PlaceTestDialect>()) {
    addOperations<PlaceTestFuncOp, PlaceTestTableOp, PlaceTestFuncTableOp>();
  }
  static constexpr tarn::StringLiteral getDialectNamespace() { return "placetest"; }
};

// Whether OpT has the generated generic build (result types, operands,
// named attributes), which an operation without default builders lacks.
template <typename OpT>
constexpr bool kHasGenericBuild = requires(OpBuilder &builder, OperationState &state) {
  OpT::build(builder, state, TypeRange(), ValueRange(), tarn::ArrayRef<NamedAttribute>());
};

template <typename... TestDialects> class IRFixture {
public:
  IRFixture() : diagnostics(&context) {
    context.loadDialect<BuiltinDialect, SPIRVDialect, TestDialects...>();
    context.allowUnregisteredDialects();
    module = ModuleOp::create(UnknownLoc::get(&context));
  }
  ~IRFixture() { module.getOperation()->erase(); }

  VEXOContext *getContext() { return &context; }

  // Parses `text` after what was parsed before; the first of its top-level
  // operations, or null when the text does not parse. Clears the errors.
  Operation *parse(const std::string &text) {
    clear();
    Block &body = *module.getBody();
    Operation *last = body.empty() ? nullptr : &body.back();
    if (tarn::failed(parseSourceString(text, &body, ParserConfig(&context), "t.vexo")))
      return nullptr;
    return last ? last->getNextNode() : (body.empty() ? nullptr : &body.front());
  }

  // The type written as `text`; a test failure when it does not parse.
  Type type(const std::string &text) {
    Operation *op = parse("\"test.type\"() : () -> (" + text + ")");
    if (!op || op->getNumResults() != 1) {
      ADD_FAILURE() << "cannot read the type " << text << ": " << joinedErrors();
      return Type();
    }
    Type result = op->getResult(0).getType();
    op->erase();
    return result;
  }

  // The attribute written as `text`; a test failure when it does not parse.
  Attribute attr(const std::string &text) {
    Operation *op = parse("\"test.attr\"() {a = " + text + "} : () -> ()");
    if (!op) {
      ADD_FAILURE() << "cannot read the attribute " << text << ": " << joinedErrors();
      return Attribute();
    }
    Attribute result = op->getAttr("a");
    op->erase();
    return result;
  }

  // The errors that verifying `op` reports.
  std::vector<std::string> verifyErrors(Operation *op) {
    clear();
    (void)vexo::verify(op);
    return errors();
  }

  // The text of the operation two levels around `op` (the module of its
  // function), after checking that it reads back, unverified, to an
  // operation of `op`'s name, operand count and result types.
  std::string printAndReadBack(Operation *op) {
    Operation *module = op->getParentOp()->getParentOp();
    std::string text = print(module);
    Operation *read = parse(text);
    EXPECT_TRUE(read) << joinedErrors();
    if (!read)
      return text;
    Operation *found = nullptr;
    read->walk([&](Operation *candidate) {
      if (candidate->getName() == op->getName() && candidate->getNumOperands() == op->getNumOperands() &&
          TypeRange(candidate->getResultTypes()) == TypeRange(op->getResultTypes()))
        found = candidate;
    });
    EXPECT_TRUE(found) << text;
    read->erase();
    return text;
  }

  // The first operation named `name` inside `root` (pre-order), or null.
  static Operation *find(Operation *root, tarn::StringRef name) {
    Operation *found = nullptr;
    root->walk<WalkOrder::PreOrder>([&](Operation *op) {
      if (!found && op->getName().getStringRef() == name)
        found = op;
    });
    return found;
  }

  // The errors reported since the last parse or clear, in order.
  std::vector<std::string> errors() const {
    std::vector<std::string> messages;
    for (const CapturedDiagnostic &diag : diagnostics.getDiagnostics())
      if (diag.severity == DiagnosticSeverity::Error)
        messages.push_back(diag.message);
    return messages;
  }
  // The columns of those errors, counted from 1 on their line.
  std::vector<unsigned> errorColumns() const {
    std::vector<unsigned> columns;
    for (const CapturedDiagnostic &diag : diagnostics.getDiagnostics())
      if (diag.severity == DiagnosticSeverity::Error)
        columns.push_back(diag.column);
    return columns;
  }
  std::string joinedErrors() const {
    std::string joined;
    for (const std::string &message : errors())
      joined += (joined.empty() ? "" : " | ") + message;
    return joined;
  }
  void clear() { diagnostics.clear(); }

  // The custom form of `op`, verified or not, without a final line break.
  static std::string print(Operation *op) {
    std::string text;
    tarn::raw_string_ostream os(text);
    op->print(os, OpPrintingFlags().assumeVerified());
    os.flush();
    while (!text.empty() && text.back() == '\n')
      text.pop_back();
    return text;
  }
  static std::string print(Type type) {
    std::string text;
    tarn::raw_string_ostream os(text);
    type.print(os);
    os.flush();
    return text;
  }
  static std::string print(Attribute attr) {
    std::string text;
    tarn::raw_string_ostream os(text);
    attr.print(os);
    os.flush();
    return text;
  }

private:
  VEXOContext context;
  CapturingDiagnosticHandler diagnostics;
  ModuleOp module;
};

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_CONSTRAINTTESTSUPPORT_H
