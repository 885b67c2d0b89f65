// The hand-written members of the GLSL.std.450 operations: the shared syntax
// of the clamps and the fused multiply-add (a short form of one type and a
// parenthesised form with a function type) and the verifiers of Ldexp and
// FrexpStruct.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVGLOps.h.inc"

#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/OpImplementation.h"

#include "tarn/SmallVector.h"

using namespace vexo;
using namespace vexo::spirv;

namespace {

// `%a, %b, %c {attrs} : T`, every operand and the one result of type T, or
// `(%a, %b, %c) {attrs} : (T0, T1, T2) -> R`. Counts are left to verification.
tarn::ParseResult parseOneResultSameOperandTypeOp(OpAsmParser &parser, OperationState &state) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  if (tarn::succeeded(parser.parseOptionalLParen()))
    return parseGenericFormAfterParen(parser, state, loc);
  tarn::SmallVector<OpAsmParser::UnresolvedOperand, 3> operands;
  if (parser.parseOperandList(operands))
    return tarn::failure();
  Type type;
  if (parser.parseOptionalAttrDict(state.attributes) || parser.parseColon() || parser.parseType(type) ||
      parser.resolveOperands(operands, type, state.operands))
    return tarn::failure();
  state.addTypes(type);
  return tarn::success();
}

// The short form when there is exactly one result and every operand has its
// type; otherwise the generic form after the name, which the parenthesised
// form reads back.
void printOneResultOp(Operation *op, OpAsmPrinter &printer) {
  bool shortForm = op->getNumResults() == 1;
  if (shortForm) {
    Type type = op->getResult(0).getType();
    for (Value operand : op->getOperands())
      shortForm = shortForm && operand.getType() == type;
  }
  if (!shortForm) {
    printer.printGenericOp(op, /*printOpName=*/false);
    return;
  }
  printer << " ";
  printer.printOperands(op->getOperands());
  printer.printOptionalAttrDict(op);
  printer << " : " << op->getResult(0).getType();
}

// The framework's count checks, for a verifier called by itself on an
// operation whose generated checks have not run.
tarn::LogicalResult verifyShape(Operation *op, unsigned operands) {
  if (tarn::failed(OpTrait::impl::verifyNOperands(op, operands)))
    return tarn::failure();
  return OpTrait::impl::verifyOneResult(op);
}

// Reported without the operation prefix, in the words callers match.
tarn::LogicalResult verifyFrexpStruct(Operation *op) {
  if (tarn::failed(verifyShape(op, 1)))
    return tarn::failure();
  auto structType = tarn::dyn_cast<StructType>(op->getResult(0).getType());
  if (!structType || structType.getNumElements() != 2)
    return op->emitError("result type must be a struct type with two memebers");
  Type operandType = op->getOperand(0).getType();
  Type significand = structType.getElementType(0);
  Type exponent = structType.getElementType(1);
  if (significand != operandType)
    return op->emitError("member zero of the resulting struct type must be the same type as the operand");
  auto exponentVector = tarn::dyn_cast<VectorType>(exponent);
  if (exponentVector) {
    auto element = tarn::dyn_cast<IntegerType>(exponentVector.getElementType());
    if (!element || element.getWidth() != 32)
      return op->emitError("member one of the resulting struct type mustbe a scalar or vector of 32 bit integer type");
  } else {
    auto scalar = tarn::dyn_cast<IntegerType>(exponent);
    if (!scalar || scalar.getWidth() != 32)
      return op->emitError("member one of the resulting struct type must be a scalar or vector of 32 bit integer type");
  }
  auto operandVector = tarn::dyn_cast<VectorType>(operandType);
  if (operandVector && exponentVector && operandVector.getNumElements() == exponentVector.getNumElements())
    return tarn::success();
  if (tarn::isa<FloatType>(operandType) && tarn::isa<IntegerType>(exponent))
    return tarn::success();
  return op->emitError("member one of the resulting struct type must have the same number of components as the "
                       "operand type");
}

} // namespace

//===----------------------------------------------------------------------===//
// Clamps and fused multiply-add
//===----------------------------------------------------------------------===//

#define DEFINE_ONE_RESULT_SAME_OPERAND_TYPE_MEMBERS(Class)                                                 \
  tarn::ParseResult Class::parse(OpAsmParser &parser, OperationState &state) {                             \
    return parseOneResultSameOperandTypeOp(parser, state);                                                 \
  }                                                                                                        \
  void Class::print(OpAsmPrinter &printer) { printOneResultOp(getOperation(), printer); }

DEFINE_ONE_RESULT_SAME_OPERAND_TYPE_MEMBERS(GLFClampOp)
DEFINE_ONE_RESULT_SAME_OPERAND_TYPE_MEMBERS(GLFmaOp)
DEFINE_ONE_RESULT_SAME_OPERAND_TYPE_MEMBERS(GLSClampOp)
DEFINE_ONE_RESULT_SAME_OPERAND_TYPE_MEMBERS(GLUClampOp)

#undef DEFINE_ONE_RESULT_SAME_OPERAND_TYPE_MEMBERS

//===----------------------------------------------------------------------===//
// Exponents
//===----------------------------------------------------------------------===//

tarn::LogicalResult GLLdexpOp::verify() {
  if (tarn::failed(verifyShape(getOperation(), 2)))
    return tarn::failure();
  return verifyFloatIntegerBuiltin(getOperation(), getOperation()->getOperand(0).getType(),
                                   getOperation()->getOperand(1).getType());
}

tarn::LogicalResult GLFrexpStructOp::verify() { return verifyFrexpStruct(getOperation()); }
