// The hand-written parts of the qyt test dialect: the dialect, its two enum
// attributes, and the members its definitions mark as hand-written.
#include "TestDialect.h"

#include "vexo/IR/AttributeSupport.h"
#include "vexo/IR/Builders.h"
#include "vexo/IR/DialectImplementation.h"
#include "vexo/IR/OpAsmPrinter.h"

namespace vexo::qytest {

//===----------------------------------------------------------------------===//
// Dialect
//===----------------------------------------------------------------------===//

QytTestDialect::QytTestDialect(VEXOContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<QytTestDialect>()) {
  addAttributes<ModeAttr, FlagsAttr>();
  registerTestOperations(*this);
}

Attribute QytTestDialect::parseAttribute(DialectAsmParser &parser, Type type) const {
  tarn::StringRef mnemonic;
  tarn::SMLoc loc = parser.getCurrentLocation();
  if (parser.parseKeyword(&mnemonic))
    return {};
  if (mnemonic == ModeAttr::mnemonic)
    return ModeAttr::parse(parser, type);
  if (mnemonic == FlagsAttr::mnemonic)
    return FlagsAttr::parse(parser, type);
  parser.emitError(loc, "unknown qytest attribute: ") << mnemonic;
  return {};
}

void QytTestDialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  if (auto mode = tarn::dyn_cast<ModeAttr>(attr)) {
    printer << ModeAttr::mnemonic;
    mode.print(printer);
    return;
  }
  if (auto flags = tarn::dyn_cast<FlagsAttr>(attr)) {
    printer << FlagsAttr::mnemonic;
    flags.print(printer);
  }
}

//===----------------------------------------------------------------------===//
// Enum attributes
//===----------------------------------------------------------------------===//

ModeAttr ModeAttr::get(VEXOContext *context, Mode value) { return Base::get(context, uint32_t(value)); }
Mode ModeAttr::getValue() const { return Mode(getImpl()->value); }

Attribute ModeAttr::parse(AsmParser &parser, Type) {
  std::string keyword;
  tarn::SMLoc loc = parser.getCurrentLocation();
  if (parser.parseLess() || parser.parseKeywordOrString(&keyword))
    return {};
  std::optional<Mode> value = symbolizeMode(keyword);
  if (!value) {
    parser.emitError(loc, "unknown Mode keyword: ") << keyword;
    return {};
  }
  if (parser.parseGreater())
    return {};
  return ModeAttr::get(parser.getContext(), *value);
}

void ModeAttr::print(AsmPrinter &printer) const { printer << "<" << stringifyMode(getValue()) << ">"; }

FlagsAttr FlagsAttr::get(VEXOContext *context, Flags value) { return Base::get(context, uint32_t(value)); }
Flags FlagsAttr::getValue() const { return Flags(getImpl()->value); }

Attribute FlagsAttr::parse(AsmParser &parser, Type) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  if (parser.parseLess())
    return {};
  uint32_t bits = 0;
  do {
    std::string keyword;
    if (parser.parseKeywordOrString(&keyword))
      return {};
    std::optional<Flags> bit = symbolizeFlags(keyword);
    if (!bit) {
      parser.emitError(loc, "unknown Flags keyword: ") << keyword;
      return {};
    }
    bits |= uint32_t(*bit);
  } while (tarn::succeeded(parser.parseOptionalVerticalBar()));
  if (parser.parseGreater())
    return {};
  return FlagsAttr::get(parser.getContext(), Flags(bits));
}

void FlagsAttr::print(AsmPrinter &printer) const { printer << "<" << stringifyFlags(getValue()) << ">"; }

//===----------------------------------------------------------------------===//
// The custom directive of PairOp
//===----------------------------------------------------------------------===//

tarn::ParseResult parsePair(OpAsmParser &parser, IntegerAttr &first, IntegerAttr &second) {
  Type i32 = parser.getBuilder().getI32Type();
  if (parser.parseLSquare() || parser.parseAttribute(first, i32))
    return tarn::failure();
  if (tarn::succeeded(parser.parseOptionalComma()) && parser.parseAttribute(second, i32))
    return tarn::failure();
  return parser.parseRSquare();
}

void printPair(OpAsmPrinter &printer, Operation *, IntegerAttr first, IntegerAttr second) {
  printer << "[";
  printer.printAttributeWithoutType(first);
  if (second) {
    printer << ", ";
    printer.printAttributeWithoutType(second);
  }
  printer << "]";
}

//===----------------------------------------------------------------------===//
// Hand-written members
//===----------------------------------------------------------------------===//

void AddressOfOp::build(OpBuilder &builder, OperationState &state, StringAttr name) {
  build(builder, state, builder.getI32Type(), FlatSymbolRefAttr::get(name));
}

void JumpOp::build(OpBuilder &, OperationState &state, Block *dest, ValueRange destArgs) {
  state.addSuccessors(dest);
  state.addOperands(destArgs);
}

// `qytest.call @callee(%a, %b) {attrs} : (i32, i32) -> i32`; the inherent
// attributes go to the state's attribute list under their names.
tarn::ParseResult CallLikeOp::parse(OpAsmParser &parser, OperationState &result) {
  FlatSymbolRefAttr callee;
  tarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> operands;
  tarn::SMLoc operandsLoc;
  FunctionType type;
  if (parser.parseAttribute(callee, Type(), "callee", result.attributes))
    return tarn::failure();
  operandsLoc = parser.getCurrentLocation();
  if (parser.parseOperandList(operands, OpAsmParser::Delimiter::Paren) ||
      parser.parseOptionalAttrDict(result) || parser.parseColon() || parser.parseType(type))
    return tarn::failure();
  result.addTypes(type.getResults());
  return parser.resolveOperands(operands, type.getInputs(), operandsLoc, result.operands);
}

void CallLikeOp::print(OpAsmPrinter &printer) {
  printer << " ";
  printer.printAttributeWithoutType(getCalleeAttr());
  printer << "(";
  printer.printOperands(getArgs());
  printer << ")";
  tarn::StringRef elided[] = {"callee"};
  printer.printOptionalAttrDict(getOperation()->getAttrs(), elided);
  printer << " : ";
  printer.printFunctionalType(getOperation()->getOperandTypes(), getOperation()->getResultTypes());
}

tarn::LogicalResult CallLikeOp::verify() {
  if (getLabel().empty())
    return emitOpError("requires a non-empty label");
  return tarn::success();
}

tarn::ParseResult BareOp::parse(OpAsmParser &parser, OperationState &result) {
  return parser.parseOptionalAttrDict(result);
}

void BareOp::print(OpAsmPrinter &printer) { printer.printOptionalAttrDict(getOperation()->getAttrs()); }

//===----------------------------------------------------------------------===//
// Shared functions: members of several operations call them
//===----------------------------------------------------------------------===//

tarn::LogicalResult verifySameOperandTypes(Operation *op, Value lhs, Value rhs) {
  if (lhs.getType() != rhs.getType())
    return op->emitOpError("operands differ: ") << lhs.getType() << " and " << rhs.getType();
  return tarn::success();
}

// `%a, %b {attrs} : T -> R`: both operands of type T.
tarn::ParseResult parseBinaryArrow(OpAsmParser &parser, OperationState &state) {
  tarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> operands;
  tarn::SMLoc operandsLoc = parser.getCurrentLocation();
  Type operandType, resultType;
  if (parser.parseOperandList(operands, 2) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColonType(operandType) || parser.parseArrow() || parser.parseType(resultType))
    return tarn::failure();
  state.addTypes(resultType);
  Type types[] = {operandType, operandType};
  return parser.resolveOperands(operands, TypeRange(types), operandsLoc, state.operands);
}

void printBinaryArrow(Operation *op, OpAsmPrinter &printer) {
  printer << " " << op->getOperands();
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : " << op->getOperand(0).getType() << " -> " << op->getResult(0).getType();
}

// The value twice; the result takes its type.
void buildFromOneValue(OpBuilder &, OperationState &state, Value both) {
  state.addOperands({both, both});
  state.addTypes(both.getType());
}

} // namespace vexo::qytest

