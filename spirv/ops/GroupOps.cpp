// The hand-written members of the group operations: the component count of
// the broadcast's `localid`, the pointee rule and the write syntax of the
// subgroup block read and write, and the cluster-size rule that all sixteen
// non-uniform reductions share.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVGroupOps.h.inc"
#include "spirv/SPIRVNonUniformReductionOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/BuiltinAttributes.h"

#include "vexo/IR/OpAsmPrinter.h"

#include "tarn/SmallVector.h"

using namespace vexo;
using namespace vexo::spirv;

//===----------------------------------------------------------------------===//
// spirv.GroupBroadcast
//===----------------------------------------------------------------------===//

// A vector `localid` names an invocation by two or three coordinates.
tarn::LogicalResult GroupBroadcastOp::verify() {
  auto vector = tarn::dyn_cast<VectorType>(getLocalid().getType());
  if (!vector)
    return tarn::success();
  int64_t count = vector.getNumElements();
  if (count == 2 || count == 3)
    return tarn::success();
  return emitOpError("localid is a vector and can be with only  2 or 3 components, actual number is ") << count;
}

//===----------------------------------------------------------------------===//
// spirv.INTEL.SubgroupBlockRead, spirv.INTEL.SubgroupBlockWrite
//===----------------------------------------------------------------------===//

// The value is of the pointee type, or a vector of it; only a vector is
// unwrapped, one level. The invariants have made `ptr` a pointer.
tarn::LogicalResult vexo::spirv::verifySubgroupBlockValueType(Operation *op, Value ptr, Value value) {
  Type type = value.getType();
  if (auto vector = tarn::dyn_cast<VectorType>(type))
    type = vector.getElementType();
  if (type != tarn::cast<PointerType>(ptr.getType()).getPointeeType())
    return op->emitOpError("mismatch in result type and pointer type");
  return tarn::success();
}

// `"StorageClass" %ptr, %value : T`: the pointer type is rebuilt from the
// storage class and T (its element type for a vector). No dictionary.
tarn::ParseResult INTELSubgroupBlockWriteOp::parse(OpAsmParser &parser, OperationState &state) {
  tarn::SMLoc loc = parser.getCurrentLocation();
  StorageClass storageClass{};
  tarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> operands;
  Type type;
  if (parseEnumStrAttr(storageClass, parser, attributeName<StorageClass>()) ||
      parser.parseOperandList(operands, 2) || parser.parseColonType(type))
    return tarn::failure();
  Type element = type;
  if (auto vector = tarn::dyn_cast<VectorType>(type))
    element = vector.getElementType();
  Type types[] = {PointerType::get(element, storageClass), type};
  return parser.resolveOperands(operands, TypeRange(types), loc, state.operands);
}

void INTELSubgroupBlockWriteOp::print(OpAsmPrinter &printer) {
  auto pointer = tarn::cast<PointerType>(getPtr().getType());
  printer << " \"" << stringifyStorageClass(pointer.getStorageClass()) << "\" ";
  printer.printOperand(getPtr());
  printer << ", ";
  printer.printOperand(getValue());
  printer << " : " << getValue().getType();
}

//===----------------------------------------------------------------------===//
// Non-uniform reductions
//===----------------------------------------------------------------------===//

// `ClusteredReduce` needs a cluster size; a cluster size, with any group
// operation, is a constant power of two. Relies on the invariants for
// everything else, but refuses a missing group operation rather than read it.
tarn::LogicalResult vexo::spirv::verifyGroupNonUniformArithmeticOp(Operation *op, GroupOperationAttr groupOperation) {
  if (!groupOperation)
    return op->emitOpError("requires attribute 'group_operation'");
  if (op->getNumOperands() < 2) {
    if (groupOperation.getValue() == GroupOperation::ClusteredReduce)
      return op->emitOpError("cluster size operand must be provided for 'ClusteredReduce' group operation");
    return tarn::success();
  }
  return verifyClusterSize(op, op->getOperand(1));
}
