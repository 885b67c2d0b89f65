// The hand-written members of the cast operations: the bit cast's rules, the
// width rule of the width conversions, the pointer-integer conversions with
// the addressing model of their module, and the Generic storage-class casts.
#include "spirv/SPIRVOpsBase.h"

#include "spirv/SPIRVCastAndCompositeOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"

#include "vexo/IR/Block.h"

using namespace vexo;
using namespace vexo::spirv;

namespace {

//===----------------------------------------------------------------------===//
// Shared rules
//===----------------------------------------------------------------------===//

// The nearest "spirv.module" around `op` by its blocks' parent operations;
// null when the chain of blocks ends before one.
ModuleOp getEnclosingModule(Operation *op) {
  for (Operation *current = op;;) {
    Block *block = current->getBlock();
    if (!block)
      return {};
    current = block->getParentOp();
    if (!current)
      return {};
    if (auto module = tarn::dyn_cast<ModuleOp>(current))
      return module;
  }
}

// Whether a pointer of `pointerType` may be turned into an integer and back
// under the addressing model of the module around `op`. Outside any module
// nothing decides, so the cast is allowed.
bool isPhysicalPointer(Operation *op, PointerType pointerType) {
  ModuleOp module = getEnclosingModule(op);
  if (!module)
    return true;
  switch (module.getAddressingModel()) {
  case AddressingModel::Logical:
    return false;
  case AddressingModel::Physical32:
  case AddressingModel::Physical64:
    return true;
  case AddressingModel::PhysicalStorageBuffer64:
    return pointerType.getStorageClass() == StorageClass::PhysicalStorageBuffer;
  }
  return false;
}

// The storage classes that a Generic pointer may be cast from and to.
bool isGenericCastable(StorageClass storageClass) {
  return storageClass == StorageClass::Workgroup || storageClass == StorageClass::CrossWorkgroup ||
         storageClass == StorageClass::Function;
}

tarn::LogicalResult verifySamePointee(Operation *op, PointerType operandType, PointerType resultType) {
  Type operandPointee = operandType.getPointeeType();
  Type resultPointee = resultType.getPointeeType();
  if (operandPointee != resultPointee)
    return op->emitOpError("pointer operand's pointee type must have the same as the op result type, but found ")
           << operandPointee << " vs " << resultPointee;
  return tarn::success();
}

tarn::LogicalResult verifyGenericCastToPtr(Operation *op) {
  auto operandType = tarn::cast<PointerType>(op->getOperand(0).getType());
  auto resultType = tarn::cast<PointerType>(op->getResult(0).getType());
  if (operandType.getStorageClass() != StorageClass::Generic)
    return op->emitError("pointer type must be of storage class Generic");
  if (!isGenericCastable(resultType.getStorageClass()))
    return op->emitError("result must point to the Workgroup, CrossWorkgroup, or Function Storage Class");
  return verifySamePointee(op, operandType, resultType);
}

} // namespace

namespace vexo::spirv {

// The width conversions change the width of each element and keep the
// shape, which the same-shape trait has checked before. A scalar operand
// with a vector or matrix result only meets this check when it is called
// without the trait checks; it is refused before any width is read.
static tarn::LogicalResult verifyCastOp(Operation *op) {
  Type operandType = op->getOperand(0).getType();
  Type resultType = op->getResult(0).getType();
  auto isContainer = [](Type type) { return tarn::isa<VectorType, CooperativeMatrixType>(type); };
  Type operandElement = operandType;
  Type resultElement = resultType;
  if (auto operandVector = tarn::dyn_cast<VectorType>(operandType)) {
    auto resultVector = tarn::dyn_cast<VectorType>(resultType);
    if (!resultVector)
      return op->emitOpError("incompatible operand and result types");
    operandElement = operandVector.getElementType();
    resultElement = resultVector.getElementType();
  } else if (auto operandMatrix = tarn::dyn_cast<CooperativeMatrixType>(operandType)) {
    auto resultMatrix = tarn::dyn_cast<CooperativeMatrixType>(resultType);
    if (!resultMatrix)
      return op->emitOpError("incompatible operand and result types");
    operandElement = operandMatrix.getElementType();
    resultElement = resultMatrix.getElementType();
  } else if (isContainer(resultType)) {
    return op->emitOpError("incompatible operand and result types");
  }
  if (getBitWidth(operandElement) == getBitWidth(resultElement))
    return op->emitOpError("expected the different bit widths for operand type and result type, but provided ")
           << operandElement << " and " << resultElement;
  return tarn::success();
}

} // namespace vexo::spirv

//===----------------------------------------------------------------------===//
// spirv.Bitcast
//===----------------------------------------------------------------------===//

tarn::LogicalResult BitcastOp::verify() {
  Type operandType = getOperand().getType();
  Type resultType = getType();
  if (operandType == resultType)
    return emitError("result type must be different from operand type");

  auto operandMatrix = tarn::dyn_cast<CooperativeMatrixType>(operandType);
  auto resultMatrix = tarn::dyn_cast<CooperativeMatrixType>(resultType);
  if (operandMatrix && resultMatrix) {
    if (operandMatrix.getRows() != resultMatrix.getRows() || operandMatrix.getColumns() != resultMatrix.getColumns())
      return emitError("cooperative matrix dimensions must match");
    if (operandMatrix.getScope() != resultMatrix.getScope())
      return emitError("cooperative matrix scope must match");
    if (operandMatrix.getUse() != resultMatrix.getUse())
      return emitError("cooperative matrix use must match");
    if (getBitWidth(operandMatrix.getElementType()) != getBitWidth(resultMatrix.getElementType()))
      return emitOpError("mismatch in result and operand type bitwidth");
    return tarn::success();
  }
  if (operandMatrix || resultMatrix)
    return emitError("unhandled bit cast conversion from cooperative matrix type to non-cooperative matrix type");

  bool operandIsPointer = tarn::isa<PointerType>(operandType);
  bool resultIsPointer = tarn::isa<PointerType>(resultType);
  if (operandIsPointer && !resultIsPointer)
    return emitError("unhandled bit cast conversion from pointer type to non-pointer type");
  if (!operandIsPointer && resultIsPointer)
    return emitError("unhandled bit cast conversion from non-pointer type to pointer type");

  uint32_t operandWidth = getBitWidth(operandType);
  uint32_t resultWidth = getBitWidth(resultType);
  if (operandWidth != resultWidth)
    return emitOpError("mismatch in result type bitwidth ") << resultWidth << " and operand type bitwidth "
                                                             << operandWidth;
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// Numeric conversions
//===----------------------------------------------------------------------===//

// The float-integer conversions have no rule beyond their constraints.
tarn::LogicalResult ConvertFToSOp::verify() { return tarn::success(); }

tarn::LogicalResult ConvertFToUOp::verify() { return tarn::success(); }

tarn::LogicalResult ConvertSToFOp::verify() { return tarn::success(); }

tarn::LogicalResult ConvertUToFOp::verify() { return tarn::success(); }

tarn::LogicalResult FConvertOp::verify() { return verifyCastOp(getOperation()); }

tarn::LogicalResult SConvertOp::verify() { return verifyCastOp(getOperation()); }

tarn::LogicalResult UConvertOp::verify() { return verifyCastOp(getOperation()); }

//===----------------------------------------------------------------------===//
// Pointer conversions
//===----------------------------------------------------------------------===//

// The integer side is signless; signed and unsigned types pass the
// constraint and are refused here.
tarn::LogicalResult ConvertPtrToUOp::verify() {
  if (!getType().isSignlessInteger())
    return emitError("result must be a scalar type of unsigned integer");
  if (!isPhysicalPointer(getOperation(), tarn::cast<PointerType>(getOperand().getType())))
    return emitError("operand must be a physical pointer");
  return tarn::success();
}

tarn::LogicalResult ConvertUToPtrOp::verify() {
  if (!getOperand().getType().isSignlessInteger())
    return emitError("operand must be a scalar type of unsigned integer");
  if (!isPhysicalPointer(getOperation(), tarn::cast<PointerType>(getType())))
    return emitError("result must be a physical pointer");
  return tarn::success();
}

tarn::LogicalResult PtrCastToGenericOp::verify() {
  auto operandType = tarn::cast<PointerType>(getOperand().getType());
  auto resultType = tarn::cast<PointerType>(getType());
  if (!isGenericCastable(operandType.getStorageClass()))
    return emitError("pointer must point to the Workgroup, CrossWorkgroup, or Function Storage Class");
  if (resultType.getStorageClass() != StorageClass::Generic)
    return emitError("result type must be of storage class Generic");
  return verifySamePointee(getOperation(), operandType, resultType);
}

tarn::LogicalResult GenericCastToPtrOp::verify() { return verifyGenericCastToPtr(getOperation()); }

tarn::LogicalResult GenericCastToPtrExplicitOp::verify() { return verifyGenericCastToPtr(getOperation()); }
