// The operation classes of the SPIR-V dialect: every class generated from the
// subsystem definitions under spirv/defs/ops/, and the function through which
// the dialect registers them.
#ifndef SPIRV_SPIRVOPS_H
#define SPIRV_SPIRVOPS_H

#include "spirv/SPIRVOpsBase.h"

#include "spirv/SPIRVOpHeaders.h.inc"

namespace vexo::spirv {

// Registers every operation class, in ascending byte-wise order of class
// name (generated).
void registerSPIRVOperations(Dialect &dialect);

} // namespace vexo::spirv

#endif // SPIRV_SPIRVOPS_H
