// The hand-written C++ of the arithmetic operations: the shared functions
// that the generated members of the extended forms (carry, borrow and the
// wide multiplications, whose result is a struct of two members of the
// operand type: one syntax, one struct check, one builder) and of the shifts
// (the base check) call, and the vector times scalar type check.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVArithmeticOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/OpAsmPrinter.h"

#include "tarn/SmallVector.h"

using namespace vexo;
using namespace vexo::spirv;

//===----------------------------------------------------------------------===//
// Extended binary operations
//===----------------------------------------------------------------------===//

// `{attrs} %a, %b : !spirv.struct<(T, T)>`: both operands take the struct's
// first member type; any other type than a two-member struct is refused.
tarn::ParseResult vexo::spirv::parseArithmeticExtendedBinaryOp(OpAsmParser &parser, OperationState &state) {
  tarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> operands;
  if (parseCheckedAttrDict(parser, state) || parser.parseOperandList(operands) || parser.parseColon())
    return tarn::failure();
  tarn::SMLoc typeLoc = parser.getCurrentLocation();
  Type resultType;
  if (parser.parseType(resultType))
    return tarn::failure();
  auto structType = tarn::dyn_cast<StructType>(resultType);
  if (!structType || structType.getNumElements() != 2)
    return parser.emitError(typeLoc, "expected spirv.struct type with two members");
  Type memberType = structType.getElementType(0);
  Type operandTypes[] = {memberType, memberType};
  if (parser.resolveOperands(operands, TypeRange(operandTypes), typeLoc, state.operands))
    return tarn::failure();
  state.addTypes(resultType);
  return tarn::success();
}

// The dictionary, when there is one, brings its own leading blank.
void vexo::spirv::printArithmeticExtendedBinaryOp(Operation *op, OpAsmPrinter &printer) {
  printer.printOptionalAttrDict(op);
  printer << " " << op->getOperands() << " : " << op->getResultTypes();
}

// The result is a struct of exactly two members, both of the operand type.
tarn::LogicalResult vexo::spirv::verifyArithmeticExtendedBinaryOp(Operation *op) {
  auto resultType = tarn::cast<StructType>(op->getResult(0).getType());
  if (resultType.getNumElements() != 2)
    return op->emitOpError("expected result struct type containing two members");
  Type type = op->getOperand(0).getType();
  if (op->getOperand(1).getType() != type || resultType.getElementType(0) != type ||
      resultType.getElementType(1) != type)
    return op->emitOpError("expected all operand types and struct member types are the same");
  return tarn::success();
}

// The literal struct of two members of `operand1`'s type.
void vexo::spirv::buildArithmeticExtendedBinaryOp(OpBuilder &, OperationState &state, Value operand1,
                                                  Value operand2) {
  Type type = operand1.getType();
  state.addOperands({operand1, operand2});
  state.addTypes(StructType::get({type, type}));
}

//===----------------------------------------------------------------------===//
// Shifts
//===----------------------------------------------------------------------===//

// The result has the base's type. Reported without the operation prefix.
tarn::LogicalResult vexo::spirv::verifyShiftOp(Operation *op) {
  Type baseType = op->getOperand(0).getType();
  Type resultType = op->getResult(0).getType();
  if (baseType != resultType)
    return op->emitError("expected the same type for the first operand and result, but provided ")
           << baseType << " and " << resultType;
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.VectorTimesScalar
//===----------------------------------------------------------------------===//

// The generated checks have made the vector a vector type.
tarn::LogicalResult VectorTimesScalarOp::verify() {
  Type vectorType = getVector().getType();
  if (vectorType != getType())
    return emitOpError("vector operand and result type mismatch");
  if (tarn::cast<VectorType>(vectorType).getElementType() != getScalar().getType())
    return emitOpError("scalar operand and result element type match");
  return tarn::success();
}
