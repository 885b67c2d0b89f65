// The hand-written part of the non-uniform vote, ballot, broadcast, shuffle,
// quad swap and rotate operations: the rule on a broadcast's invocation id,
// which depends on the target version, and the shared rule on the second
// operand of the shuffles. The cluster-size rule of rotate is shared with the
// non-uniform reductions and lives with the other verification helpers.
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVNonUniformOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/TargetAndABI.h"

#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"

using namespace vexo;
using namespace vexo::spirv;

// Before v1.5 the invocation id of a broadcast must be a constant. The
// version is that of the innermost "spirv.module" around the operation (the
// module's own environment or the nearest one outside it); without such a
// module the default environment applies.
tarn::LogicalResult GroupNonUniformBroadcastOp::verify() {
  TargetEnvAttr env = getDefaultTargetEnv(getContext());
  for (Operation *parent = getOperation()->getParentOp(); parent; parent = parent->getParentOp()) {
    if (auto module = tarn::dyn_cast<ModuleOp>(parent)) {
      env = lookupTargetEnvOrDefault(module);
      break;
    }
  }
  if (static_cast<uint32_t>(env.getVersion()) > static_cast<uint32_t>(Version::V_1_4))
    return tarn::success();
  Operation *definition = getId().getDefiningOp();
  if (tarn::isa_and_nonnull<ConstantOp, ReferenceOfOp>(definition))
    return tarn::success();
  return emitOpError("id must be the result of a constant op");
}

tarn::LogicalResult vexo::spirv::verifyShuffleSecondOperand(Operation *op, Value second) {
  if (second.getType().isSignedInteger())
    return op->emitOpError("second operand must be a singless/unsigned integer");
  return tarn::success();
}
