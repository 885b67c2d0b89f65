// The hand-written members of the OpenCL.std operations: the operand-shape
// check of ldexp, pown and rootn, and the syntax of printf, whose arguments
// and their types are optional.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVCLOps.h.inc"

#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/OpImplementation.h"

#include "tarn/SmallVector.h"

using namespace vexo;
using namespace vexo::spirv;

namespace {

// The float operand and the integer operand: both scalars or both vectors of
// one length. Checks the counts first for a call on an operation whose
// generated checks have not run.
tarn::LogicalResult verifyFloatAndIntegerOperands(Operation *op) {
  if (tarn::failed(OpTrait::impl::verifyNOperands(op, 2)))
    return tarn::failure();
  return verifyFloatIntegerBuiltin(op, op->getOperand(0).getType(), op->getOperand(1).getType());
}

} // namespace

tarn::LogicalResult CLLdexpOp::verify() { return verifyFloatAndIntegerOperands(getOperation()); }

tarn::LogicalResult CLPownOp::verify() { return verifyFloatAndIntegerOperands(getOperation()); }

tarn::LogicalResult CLRootnOp::verify() { return verifyFloatAndIntegerOperands(getOperation()); }

//===----------------------------------------------------------------------===//
// spirv.CL.printf
//===----------------------------------------------------------------------===//

// `%format %a, %b {attrs} : P, A, B -> R`; without arguments
// `%format {attrs} : P -> R`. What that form cannot hold (no format, not
// exactly one integer result) is the generic form after the name.
tarn::ParseResult CLPrintfOp::parse(OpAsmParser &parser, OperationState &state) {
  tarn::SMLoc genericLoc = parser.getCurrentLocation();
  if (tarn::succeeded(parser.parseOptionalLParen()))
    return parseGenericFormAfterParen(parser, state, genericLoc);
  OpAsmParser::UnresolvedOperand format;
  if (parser.parseOperand(format))
    return tarn::failure();
  tarn::SMLoc argumentsLoc = parser.getCurrentLocation();
  tarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> arguments;
  Type formatType;
  tarn::SmallVector<Type, 4> argumentTypes;
  IntegerType resultType;
  if (parser.parseOperandList(arguments) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColon() || parser.parseType(formatType))
    return tarn::failure();
  // A comma after the format type starts one or more argument types.
  if (tarn::succeeded(parser.parseOptionalComma()) && parser.parseCommaSeparatedList([&]() -> tarn::ParseResult {
        return parser.parseType(argumentTypes.emplace_back());
      }))
    return tarn::failure();
  if (parser.parseArrow() || parser.parseType(resultType))
    return tarn::failure();
  state.addTypes(resultType);
  if (parser.resolveOperand(format, formatType, state.operands) ||
      parser.resolveOperands(arguments, TypeRange(argumentTypes), argumentsLoc, state.operands))
    return tarn::failure();
  return tarn::success();
}

void CLPrintfOp::print(OpAsmPrinter &printer) {
  Operation *op = getOperation();
  if (op->getNumOperands() == 0 || op->getNumResults() != 1 ||
      !tarn::isa<IntegerType>(op->getResult(0).getType())) {
    printer.printGenericOp(op, /*printOpName=*/false);
    return;
  }
  auto arguments = op->getOperands().drop_front();
  printer << " " << op->getOperand(0);
  if (!arguments.empty()) {
    printer << " ";
    printer.printOperands(arguments);
  }
  printer.printOptionalAttrDict(op);
  printer << " : " << op->getOperand(0).getType();
  for (Value argument : arguments)
    printer << ", " << argument.getType();
  printer << " -> " << op->getResult(0).getType();
}
