// The hand-written member of the mesh-shader output operations: the check
// that a task payload lives where the mesh stage can read it.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVMiscellaneousOps.h.inc"

using namespace vexo;
using namespace vexo::spirv;

//===----------------------------------------------------------------------===//
// spirv.EXT.EmitMeshTasks
//===----------------------------------------------------------------------===//

// Only the pointer's storage class is examined, not what defines it. The
// invariants have made the payload, when there is one, a pointer.
tarn::LogicalResult EXTEmitMeshTasksOp::verify() {
  Value payload = getPayload();
  if (!payload)
    return tarn::success();
  auto pointerType = tarn::dyn_cast<PointerType>(payload.getType());
  if (pointerType && pointerType.getStorageClass() == StorageClass::TaskPayloadWorkgroupEXT)
    return tarn::success();
  return emitOpError("payload must be a variable with a storage class of TaskPayloadWorkgroupEXT");
}
