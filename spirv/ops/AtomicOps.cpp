// The hand-written C++ of the atomic and barrier operations: the update
// check that the read-modify-write operations and increment and decrement
// share (the pointee's kind, then the ordering bits of the semantics), and
// the ordering-bit check of the control, memory and named barriers.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVAtomicOps.h.inc"

using namespace vexo;
using namespace vexo::spirv;

namespace {

// `kind` names what the pointee must be in the message ("integer" or
// "float"). The invariants have made `pointer` a pointer and `semantics`
// present; through the full verifier the pointee test therefore passes, and
// it matters only when the check is run by itself.
tarn::LogicalResult verifyAtomicUpdate(Operation *op, Value pointer, MemorySemanticsAttr semantics,
                                       tarn::StringRef kind, bool (*isKind)(Type)) {
  auto pointerType = tarn::dyn_cast<PointerType>(pointer.getType());
  if (!pointerType)
    return op->emitOpError("operand #0 must be any SPIR-V pointer type, but got ") << pointer.getType();
  Type pointee = pointerType.getPointeeType();
  if (!isKind(pointee))
    return op->emitOpError("pointer operand must point to an ") << kind << " value, found " << pointee;
  if (!semantics)
    return op->emitOpError("requires attribute 'semantics'");
  return verifyMemorySemantics(op, semantics.getValue());
}

} // namespace

tarn::LogicalResult vexo::spirv::verifyAtomicIntegerUpdateOp(Operation *op, Value pointer,
                                                             MemorySemanticsAttr semantics) {
  return verifyAtomicUpdate(op, pointer, semantics, "integer", [](Type type) { return tarn::isa<IntegerType>(type); });
}

tarn::LogicalResult vexo::spirv::verifyAtomicFloatUpdateOp(Operation *op, Value pointer,
                                                           MemorySemanticsAttr semantics) {
  return verifyAtomicUpdate(op, pointer, semantics, "float", [](Type type) { return tarn::isa<FloatType>(type); });
}

// At most one of the four ordering bits; the invariants have made the
// property present.
tarn::LogicalResult vexo::spirv::verifyBarrierSemantics(Operation *op, MemorySemanticsAttr memorySemantics) {
  if (!memorySemantics)
    return op->emitOpError("requires attribute 'memory_semantics'");
  return verifyMemorySemantics(op, memorySemantics.getValue());
}
